#pragma once

#include "parser/pathsegment.h"

#include <QVector>

// Estimated run time of a segment list in whole seconds (truncated): every piece at its own
// feed, feed moves scaled by feedFactor and rapid moves by rapidFactor (1 = no override,
// 0.5 = an override of 50 %). Pieces without a usable length or feed do not count.
qint64 estimateProgramSeconds(const QVector<PathSegment> &segments, double feedFactor = 1.0,
                              double rapidFactor = 1.0);
