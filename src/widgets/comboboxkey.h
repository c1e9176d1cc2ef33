#pragma once

#include <QComboBox>
#include <QStringList>

// A selector of values (jog step, jog feed) that may end with a separator and one custom
// value the operator typed. While it is not editable it takes only Up, Down and Scroll
// Lock, so the keys of keyboard jogging neither change it nor leak to the window.
class ComboBoxKey : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)

public:
    explicit ComboBoxKey(QWidget *parent = nullptr);

    // Leaving edit mode keeps a typed value as the one custom item.
    void setEditable(bool editable);

    // Move to the next or previous value, skipping separators; stay at the ends.
    void selectNextItem();
    void selectPreviousItem();

    // Items in order; a separator is an empty string, and what follows it is custom.
    // An empty list leaves the box as it is. setItems(items()) restores the box.
    void setItems(const QStringList &items);
    QStringList items() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void keepTypedTextAsCustomItem();
    void selectNearestValue(int step);
};
