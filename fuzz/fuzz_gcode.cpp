// Program text of any kind through the whole load: it must never crash, hang, leave a
// segment that cannot be drawn, or cut arcs into more pieces than the budget allows (a
// budget far below the window's, so that small inputs reach it). Seeds: seeds/fuzz_gcode/.
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"

#include <QtGlobal>

#include <cmath>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

bool isFinite(const QVector3D &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qInstallMessageHandler(quiet);
    if (size < 1)
        return 0;
    // The first byte picks the arc settings, the rest is the program.
    const double precision = (data[0] & 0x7f) / 16.0;
    const bool degreeMode = data[0] & 0x80;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data) + 1,
                                             int(size - 1));

    GcodeLoadPipeline pipeline(300);
    QString command;
    for (const QString &line : text.split(QLatin1Char('\n')))
        pipeline.addLine(line, command);
    // Small enough that one arc of the most pieces passes it, and that a 4 KiB input of arcs
    // reaches the halved arcs past a third more, so that no input spends long cutting arcs
    // finely before it is over its budget.
    constexpr int Budget = 2000;
    GcodeViewParse view;
    view.setSegmentBudget(Budget);
    pipeline.buildSegments(view, precision, degreeMode);
    for (const PathSegment &segment : view.segmentList()) {
        if (!isFinite(segment.start) || !isFinite(segment.end))
            std::abort();
    }
    // Past the budget every arc is cut into at most eight pieces.
    const qint64 points = qint64(pipeline.parser().points().size());
    if (view.segmentList().size() > Budget + 8 * points)
        std::abort();
    estimateProgramSeconds(view.segmentList(), 0.5, 2.0);
    return 0;
}
