#pragma once

#include "parser/pathsegment.h"

#include <QVector>

#include <cmath>

// Estimated run time of a segment list to the nearest second: every piece at its own
// feed, feed moves scaled by feedFactor and rapid moves by rapidFactor (1 = no override,
// 0.5 = an override of 50 %). Pieces without a usable length or feed do not count.
// The same estimate, summed one segment at a time.
class ProgramTimeEstimate
{
public:
    explicit ProgramTimeEstimate(double feedFactor = 1.0, double rapidFactor = 1.0)
        : m_feedFactor(feedFactor), m_rapidFactor(rapidFactor) {}
    void add(const PathSegment &segment);
    // Rounded, and never beyond maximumSeconds: the pieces' single-precision ends leave a whole
    // minute a hair short of itself, and a feed of almost nothing makes the sum overflow any integer.
    qint64 seconds() const;
    static constexpr qint64 maximumSeconds = qint64(1000) * 365 * 24 * 60 * 60;

private:
    double m_feedFactor;
    double m_rapidFactor;
    double m_minutes = 0;
};

qint64 estimateProgramSeconds(const QVector<PathSegment> &segments, double feedFactor = 1.0,
                              double rapidFactor = 1.0);
