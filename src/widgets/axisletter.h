#pragma once

#include <QLabel>

// A position box's axis letter, drawn small inside the box's left edge: beside the box it
// would widen the control column past a laptop screen. A line edit keeps its text clear of
// the letter; a seven-digit display keeps its first digit's top clear of it up to 1000.
class AxisLetter : public QLabel
{
    Q_OBJECT

public:
    // Named after the box: txtWPosX gets lblWPosX.
    AxisLetter(const QString &letter, QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
