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
    const int key = event->key();
    // A full history refuses new entries, so the oldest makes room first. The base class
    // may still store nothing (an empty line, a command already in the history); the
    // oldest entry then goes back rather than being lost.
    QString oldest;
    const bool madeRoom = key == Qt::Key_Return && count() > 0 && count() == maxCount();
    if (madeRoom) {
        oldest = itemText(count() - 1);
        removeItem(count() - 1);
    }
    QComboBox::keyPressEvent(event);
    if (madeRoom && count() < maxCount())
        addItem(oldest);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit returnPressed();
        setCurrentIndex(-1);
    }
}
