/*
 * Adds up length over feed in minutes, one piece at a time, and rounds to seconds only when asked,
 * so that rounding errors do not pile up over many short pieces.
 */
#include "parser/programtime.h"

#include <cmath>

void ProgramTimeEstimate::add(const PathSegment &segment)
{
    const double length = segment.length();
    // 100 mm at feed 600 and factor 0.5 takes a third of a minute, 20 seconds.
    const double feed = segment.feedRate * (segment.rapid ? m_rapidFactor : m_feedFactor);
    // A negative or infinite feed (from a malformed F word) would make time run backwards.
    if (std::isnan(length) || !(feed > 0) || !std::isfinite(feed))
        return;
    m_minutes += length / feed;
}

qint64 ProgramTimeEstimate::seconds() const
{
    const double seconds = m_minutes * 60;
    // Compared as a double before the conversion; an infinite sum fails the test and gives the
    // maximum.
    return seconds < double(maximumSeconds) ? qint64(std::round(seconds)) : maximumSeconds;
}

qint64 estimateProgramSeconds(const QVector<PathSegment> &segments, double feedFactor,
                              double rapidFactor)
{
    ProgramTimeEstimate estimate(feedFactor, rapidFactor);
    for (const PathSegment &segment : segments)
        estimate.add(segment);
    return estimate.seconds();
}
