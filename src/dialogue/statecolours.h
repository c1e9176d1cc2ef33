#pragma once

#include <QColor>
#include <QString>

// The colours of the state boxes, one pair per controller state. Every colour is fixed,
// none taken from the desktop's palette, so the text keeps its contrast on a light and on a
// dark desktop alike; the two hold states share their caption and their colour.
namespace StateColours {

struct Pair
{
    QColor back;
    QColor fore;
};

// The pair of a ControllerState; Unknown's for an index out of the table.
Pair stateColours(int state);

// "background-color: %1; color: %2;" with the state's colours.
QString stateStyleSheet(int state);

// The contrast ratio of two colours by their relative luminance (1 … 21).
double contrastRatio(const QColor &first, const QColor &second);

} // namespace StateColours
