#pragma once

// Toolpaths for drawer tests: hand-made segment lists and real programs run through the
// same load pipeline the window uses.
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/pathsegment.h"
#include "tables/programfile.h"

#include <QStringList>

namespace toolpath {

inline PathSegment segment(const QVector3D &from, const QVector3D &to, bool rapid = false, bool zOnly = false)
{
    PathSegment s;
    s.start = from;
    s.end = to;
    s.rapid = rapid;
    s.zOnly = zOnly;
    return s;
}

// Parses the lines and builds their segments into view (cleared first).
inline void load(const QStringList &lines, GcodeViewParse &view, double arcPrecision = 0.1)
{
    view.clear();
    GcodeLoadPipeline pipeline(2000);
    GcodeProgramRow row;
    for (const QString &line : lines)
        pipeline.addLine(line, row);
    pipeline.buildSegments(view, arcPrecision, false);
}

inline QStringList readLines(const QString &fileName)
{
    return ProgramFile::readLines(fileName).lines;
}

} // namespace toolpath
