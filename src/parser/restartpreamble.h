#pragma once

#include <QString>
#include <QStringList>

class GcodeViewParse;

// What "Send from current line" sends before the start row, so that the machine stands
// where the program would stand there and in the program's modes: the spindle, a rapid rise
// to a clearance height, the rapid move over the start point, the feed down to it, the
// units, distance and motion modes with the feed, and the arc plane.
struct RestartPreamble
{
    enum class Outcome {
        Built,
        NoMotionBefore,   // the start row comes before the program's first move: nothing to restore
        NumberOutOfRange, // a value is not a finite number; nothing would be safe to send
    };

    Outcome outcome = Outcome::NoMotionBefore;
    QStringList commands;   // empty unless Built
};

// Where the start row sits in the parser's points: its own lastPointIndex ("line") and that
// of the row before it (-1 for the first row).
struct RestartRow
{
    int line = -1;
    int previousLine = -1;
};

// view: the program's segments; spindleSliderValue: the spindle slider box's value.
RestartPreamble buildRestartPreamble(const GcodeViewParse &view, const RestartRow &row,
                                     double spindleSliderValue);

// The console line telling why a row gets no preamble (row: 0-based table row); empty for Built.
QString restartPreambleRefusalText(RestartPreamble::Outcome outcome, int row);

// A number as a controller reads it: the shortest form, never with an exponent (which a
// controller would take for a word of its own) and never "-0".
QString gcodeNumber(double value);
