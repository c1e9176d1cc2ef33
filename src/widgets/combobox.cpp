#include "widgets/combobox.h"

#include <QKeyEvent>

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void ComboBox::storeText()
{
    if (count() == maxCount())
        removeItem(count() - 1);
    insertItem(0, currentText());
    setCurrentIndex(-1);
}

void ComboBox::keyPressEvent(QKeyEvent *event)
{
    const bool entered = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A full history refuses new entries, so the oldest makes room first. The base class
    // may still store nothing (an empty line, a command already in the history); the
    // oldest entry then goes back rather than being lost.
    QString oldest;
    const bool madeRoom = entered && count() > 0 && count() == maxCount();
    if (madeRoom) {
        oldest = itemText(count() - 1);
        removeItem(count() - 1);
    }
    QComboBox::keyPressEvent(event);
    if (madeRoom && count() < maxCount())
        addItem(oldest);
    if (entered) {
        emit returnPressed();
        setCurrentIndex(-1);
    }
}
