// Refusals the operator must see: a line in the console, which may be on another tab, and a
// box beside the window that does not stop anything meanwhile.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include <QApplication>
#include <QMessageBox>

void frmMain::showRefusal(const QString &text)
{
    appendConsoleLine(text);
    if (!refusalBox) {
        refusalBox = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), QString(),
                                     QMessageBox::Ok, this);
        refusalBox->setObjectName(QStringLiteral("refusalBox"));
        refusalBox->setModal(false);
    }
    refusalBox->setText(text);
    refusalBox->show();
    refusalBox->raise();
}

QString frmMain::lastRefusal() const
{
    return refusalBox && refusalBox->isVisible() ? refusalBox->text() : QString();
}
