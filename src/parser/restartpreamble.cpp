#include "parser/restartpreamble.h"

#include "parser/gcodeviewparse.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Decimal places where the shortest form would need an exponent: a tenth of a micrometre.
constexpr int fixedDecimals = 4;

// Segment position of the last piece drawn up to and including point `line`, -1 when none is.
int lastSegmentUpTo(const GcodeViewParse &view, int line)
{
    return view.segmentsByPoint(line).last - 1;
}

// The nearest piece at or before `from` that is not a rapid: its feed is the one to cut with.
const PathSegment &feedSegment(const QVector<PathSegment> &segments, int from)
{
    int index = from;
    while (segments.at(index).rapid && index > 0)
        --index;
    return segments.at(index);
}

// The highest Z the program reaches before the piece at `boundary`, the target included.
double clearanceHeight(const QVector<PathSegment> &segments, int boundary, double targetZ)
{
    double highest = targetZ;
    for (int i = 0; i < boundary; ++i)
        highest = std::max(highest, double(segments.at(i).end.z()));
    return highest;
}

QString planeCommand(int plane)
{
    return plane == 0 ? QStringLiteral("G17") : plane == 1 ? QStringLiteral("G18") : QStringLiteral("G19");
}

} // namespace

QString gcodeNumber(double value)
{
    QString text = QString::number(value);
    if (!text.contains(QLatin1Char('e')))
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    text = QString::number(value, 'f', fixedDecimals);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

RestartPreamble buildRestartPreamble(const GcodeViewParse &view, const RestartRow &row,
                                     double spindleSliderValue)
{
    RestartPreamble preamble;
    const QVector<PathSegment> &segments = view.segmentList();
    // A row without a piece of its own (a comment, an M code, a move out of range) restores
    // the modes of the nearest earlier piece.
    const int lastIndex = lastSegmentUpTo(view, row.line);
    if (lastIndex < 0)
        return preamble;

    // The machine must stand where the program stands before the start row: the start of the
    // row's first piece, or, for a row that makes none, the end of the piece before it. The
    // start of that earlier piece would send the row's next move from the wrong place.
    const int boundary = row.previousLine >= 0 ? lastSegmentUpTo(view, row.previousLine) + 1 : 0;
    const QVector3D target = boundary <= lastIndex ? segments.at(boundary).start : segments.at(lastIndex).end;
    const PathSegment &last = segments.at(lastIndex);
    const PathSegment &feed = feedSegment(segments, lastIndex);
    const double spindle = std::max(spindleSliderValue, double(last.spindleSpeed));
    const double clearance = clearanceHeight(segments, boundary, target.z());
    const double modeFeed = last.metric ? feed.feedRate : feed.feedRate / 25.4;

    for (const double value : {spindle, double(target.x()), double(target.y()), double(target.z()), clearance,
                               feed.feedRate, modeFeed}) {
        if (!std::isfinite(value)) {
            preamble.outcome = RestartPreamble::Outcome::NumberOutOfRange;
            return preamble;
        }
    }

    preamble.outcome = RestartPreamble::Outcome::Built;
    preamble.commands << QStringLiteral("M3 S%1").arg(gcodeNumber(spindle))
                      // After an aborted job the tool is usually down in the stock: it rises
                      // before any move across the work.
                      << QStringLiteral("G21 G90 G0 Z%1").arg(gcodeNumber(clearance))
                      << QStringLiteral("G21 G90 G0 X%1 Y%2").arg(gcodeNumber(target.x()), gcodeNumber(target.y()))
                      << QStringLiteral("G1 Z%1 F%2").arg(gcodeNumber(target.z()), gcodeNumber(feed.feedRate))
                      << QStringLiteral("%1 %2 %3 F%4")
                             .arg(last.metric ? QStringLiteral("G21") : QStringLiteral("G20"),
                                  last.absolute ? QStringLiteral("G90") : QStringLiteral("G91"),
                                  last.rapid ? QStringLiteral("G0") : QStringLiteral("G1"), gcodeNumber(modeFeed));
    if (last.isArc)
        preamble.commands << planeCommand(last.plane);
    return preamble;
}

QString restartPreambleRefusalText(RestartPreamble::Outcome outcome, int row)
{
    switch (outcome) {
    case RestartPreamble::Outcome::Built:
        break;
    case RestartPreamble::Outcome::NoMotionBefore:
        return QCoreApplication::translate("RestartPreamble",
                                           "No commands before row %1: it comes before the program's first move.")
            .arg(row + 1);
    case RestartPreamble::Outcome::NumberOutOfRange:
        return QCoreApplication::translate("RestartPreamble",
                                           "No commands before row %1: the program's position there is out of range.")
            .arg(row + 1);
    }
    return QString();
}
