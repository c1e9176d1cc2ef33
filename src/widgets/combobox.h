#pragma once

#include <QComboBox>

// The console's command line: an editable combo box whose items are the history of the
// commands entered, newest first, never more than its maximum count.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    // Puts the edit text on top of the history and empties the line.
    void storeText();

signals:
    // Return or Enter was pressed: the entered line is still the current text here, and
    // the line is emptied right after.
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
