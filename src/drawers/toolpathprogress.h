#pragma once

#include "parser/pathsegment.h"

#include <QList>
#include <QVector3D>
#include <QVector>

// Where a running job's tool is on the toolpath, for colouring the segments it has passed.
struct ToolpathProgress
{
    bool found = false;     // a segment under the tool was found
    int segmentIndex = 0;   // that segment, or the unchanged start when not found
    QList<int> passed;      // segments before it, to be marked drawn (only when found)
};

// Walks from segment startIndex over the segments of program points up to rowLine + 1 (the
// last processed row's point and the one after it) until one passes through the tool
// position.
ToolpathProgress findToolOnPath(const QVector<PathSegment> &segments, int startIndex, int rowLine,
                                const QVector3D &toolPosition);

// Check mode: the segments from startIndex on that belong to program points up to rowLine,
// which the controller has checked (nothing moves, so the answered rows are the progress).
QList<int> segmentsUpToLine(const QVector<PathSegment> &segments, int startIndex, int rowLine);

// The first segment whose end is a finite point, -1 when there is none.
int firstSegmentWithEnd(const QVector<PathSegment> &segments);
