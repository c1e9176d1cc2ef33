#include "parser/programtime.h"

#include <cmath>

qint64 estimateProgramSeconds(const QVector<PathSegment> &segments, double feedFactor,
                              double rapidFactor)
{
    double minutes = 0;
    for (const PathSegment &segment : segments) {
        const double length = segment.length();
        const double feed = segment.feedRate * (segment.rapid ? rapidFactor : feedFactor);
        // A negative or infinite feed (from a malformed F word) would make time run backwards.
        if (std::isnan(length) || !(feed > 0) || !std::isfinite(feed))
            continue;
        minutes += length / feed;
    }
    return qint64(minutes * 60);
}
