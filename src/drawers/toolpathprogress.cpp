/*
 * Walks the segment list forward from a starting index to tell which segments the tool has passed.
 * The walks end at the first segment whose pathIndex is over the limit, so they rely on the list
 * being in pathIndex order.
 */
#include "drawers/toolpathprogress.h"

#include <cmath>

ToolpathProgress findToolOnPath(const QVector<PathSegment> &segments, int startIndex, int rowLine,
                                const QVector3D &toolPosition)
{
    ToolpathProgress progress;
    progress.segmentIndex = startIndex;
    QList<int> passed;
    // A negative start, such as the -1 of firstSegmentWithEnd, begins at segment 0.
    for (int i = std::max(0, startIndex); i < segments.size() && segments[i].pathIndex <= rowLine + 1; ++i) {
        if (segments[i].passesThrough(toolPosition)) {
            progress.found = true;
            progress.segmentIndex = i;
            // Starting at 5 with the tool on segment 7 gives passed 5 and 6.
            progress.passed = passed;
            break;
        }
        passed.append(i);
    }
    return progress;
}

QList<int> segmentsUpToLine(const QVector<PathSegment> &segments, int startIndex, int rowLine)
{
    QList<int> passed;
    for (int i = std::max(0, startIndex); i < segments.size() && segments[i].pathIndex <= rowLine; ++i)
        passed.append(i);
    return passed;
}

int firstSegmentWithEnd(const QVector<PathSegment> &segments)
{
    for (int i = 0; i < segments.size(); ++i) {
        // One NaN or infinite coordinate makes the length non-finite too.
        if (std::isfinite(segments[i].end.length()))
            return i;
    }
    return -1;
}
