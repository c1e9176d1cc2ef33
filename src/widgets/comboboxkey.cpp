#include "widgets/comboboxkey.h"

#include <QKeyEvent>

namespace {
// User data of the one item the operator typed, which follows the separator.
constexpr int kCustomItemMark = 1;

bool reachesSelector(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_ScrollLock;
}
} // namespace

ComboBoxKey::ComboBoxKey(QWidget *parent)
    : QComboBox(parent)
{
}

void ComboBoxKey::setEditable(bool editable)
{
    if (!editable && isEditable())
        keepTypedTextAsCustomItem();
    QComboBox::setEditable(editable);
}

void ComboBoxKey::keepTypedTextAsCustomItem()
{
    const QString typed = currentText();
    // An empty entry is no value, and it would read back as a separator.
    if (typed.isEmpty() || typed == itemText(currentIndex()))
        return;
    if (count() > 0 && itemData(count() - 1).toInt() == kCustomItemMark) {
        removeItem(count() - 1);
        removeItem(count() - 1);
    }
    insertSeparator(count());
    addItem(typed, kCustomItemMark);
    setCurrentIndex(count() - 1);
}

void ComboBoxKey::selectNextItem()
{
    selectNearestValue(+1);
}

void ComboBoxKey::selectPreviousItem()
{
    selectNearestValue(-1);
}

void ComboBoxKey::selectNearestValue(int step)
{
    // Only a value is selected; when none lies that way (a trailing separator, an empty
    // box) the selection stays where it is.
    for (int index = currentIndex() + step; index >= 0 && index < count(); index += step) {
        if (!itemText(index).isEmpty()) {
            setCurrentIndex(index);
            return;
        }
    }
}

void ComboBoxKey::setItems(const QStringList &items)
{
    if (items.isEmpty())
        return;
    clear();
    bool custom = false;
    for (const QString &item : items) {
        if (item.isEmpty()) {
            insertSeparator(count());
            custom = true;
        } else if (custom) {
            addItem(item, kCustomItemMark);
        } else {
            addItem(item);
        }
    }
}

QStringList ComboBoxKey::items() const
{
    QStringList result;
    for (int index = 0; index < count(); ++index)
        result << itemText(index);
    return result;
}

void ComboBoxKey::keyPressEvent(QKeyEvent *event)
{
    if (isEditable() || reachesSelector(event->key()))
        QComboBox::keyPressEvent(event);
    else
        event->accept();
}

void ComboBoxKey::keyReleaseEvent(QKeyEvent *event)
{
    if (isEditable() || reachesSelector(event->key()))
        QComboBox::keyReleaseEvent(event);
    else
        event->accept();
}
