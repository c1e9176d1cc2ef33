/*
 * Answers file dialogs from a timer, because a modal dialog blocks the test code that opened it.
 * Each poll looks for a visible dialog, notes its title and uses up one queued path; an empty path
 * cancels.
 */
#include "filedialoganswerer.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

namespace mirabel::test {

FileDialogAnswerer::FileDialogAnswerer()
{
    connect(&m_timer, &QTimer::timeout, this, &FileDialogAnswerer::poll);
    m_timer.start(20);
}

void FileDialogAnswerer::poll()
{
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return;
    // Still open after its answer: it gets five seconds, then is rejected so the test can't hang.
    if (dialog == m_answered) {
        if (m_sinceAnswer.elapsed() > 5000) {
            m_titles << QStringLiteral("<stuck>");
            dialog->reject();
        }
        return;
    }
    if (m_answers.isEmpty())
        return;
    m_titles << dialog->windowTitle();
    m_answered = dialog;
    m_sinceAnswer.start();
    const QString path = m_answers.takeFirst();
    if (path.isEmpty()) {
        dialog->reject();
        return;
    }
    // The name goes into the name field itself: selectFile leaves a focused field alone.
    dialog->selectFile(path);
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    // Called by name because QFileDialog's accept is protected.
    QMetaObject::invokeMethod(dialog, "accept");
}

} // namespace mirabel::test
