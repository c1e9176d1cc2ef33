// The toolpath's cost in the 3D view: building vertices for a million segments, recolouring
// 10 000 of them in place, and painting the view (under Xvfb the GL is software, so frame
// times are read as ratios to an empty view's frame).
#include "app/application.h"
#include "drawers/gcodedrawer.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "widgets/glwidget.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int rows = 1000;
constexpr int movesPerRow = 997; // with the row's rapid, plunge and retract: 1000 segments a row
constexpr int pendingCount = 10000;

// A zigzag engraving of short feed moves: 1 000 000 segments over 100 x 200 mm.
GcodeViewParse &millionSegments()
{
    // The program is built on the first call and then shared by every benchmark here. Callers ask
    // for it before their timing loop, so the build is never timed. It is never deleted, and every
    // drawer points at this one object, so a change made through one shows in all.
    static GcodeViewParse *segments = [] {
        auto *view = new GcodeViewParse;
        GcodeLoadPipeline pipeline(2000);
        GcodeProgramRow row;
        pipeline.addLine(QStringLiteral("G21 G90 G94"), row);
        for (int r = 0; r < rows; ++r) {
            const bool forward = r % 2 == 0;
            // Even rows run from X0 to X99.7 and odd rows back again, so each rapid starts at the
            // X where the last row ended. Row 0 ends at X99.7 and row 1 starts at X99.7 Y0.2, a
            // sideways step of 0.2 mm. The last row lies at Y199.8.
            pipeline.addLine(QStringLiteral("G0 X%1 Y%2").arg(forward ? 0.0 : 99.7).arg(r * 0.2), row);
            pipeline.addLine(QStringLiteral("G1 Z-0.5 F300"), row);
            for (int m = 1; m <= movesPerRow; ++m) {
                const double x = forward ? m * 0.1 : 99.7 - m * 0.1;
                // One fixed decimal keeps rounding noise such as 0.30000000000000004 out of the
                // text. The S word changes with every move and wraps after 255, so neighbouring
                // segments carry different values.
                pipeline.addLine(QStringLiteral("G1 X%1 F1000 S%2").arg(x, 0, 'f', 1).arg(m % 256), row);
            }
            pipeline.addLine(QStringLiteral("G0 Z2"), row);
        }
        pipeline.buildSegments(*view, 0.1, false);
        return view;
    }();
    return *segments;
}

// Every drawer gets the same colours and the same segments, so results differ only by the settings
// a benchmark adds afterwards.
void configure(GcodeDrawer &drawer, GcodeViewParse &segments)
{
    drawer.setViewParser(&segments);
    drawer.setColorNormal(Qt::black);
    drawer.setColorDrawn(Qt::gray);
    drawer.setColorZMovement(Qt::red);
    drawer.setColorStart(Qt::green);
    drawer.setColorEnd(Qt::yellow);
}

// The indexes run 1, 101, 201 up to 9999 * 100 + 1 = 999901, without repeats and spread over the
// whole path. A larger pendingCount would step past the million segments, since the next index is
// 1000001.
QList<int> everyHundredth()
{
    QList<int> indexes;
    for (int i = 0; i < pendingCount; ++i)
        indexes.append(i * 100 + 1);
    return indexes;
}

// Baseline: the least any vertex build can do, two vertices per segment appended.
void BM_AppendTwoVerticesPerSegment(benchmark::State &state)
{
    const QVector<PathSegment> &segments = millionSegments().segmentList();
    QVector<VertexData> lines;
    for (auto _ : state) {
        lines.clear();
        // Room for both ends of every segment is taken up front, so the baseline does not pay for
        // a list that grows and copies itself.
        lines.reserve(2 * segments.size());
        for (const PathSegment &segment : segments) {
            lines.append(VertexData::solid(segment.start, QVector3D(0, 0, 0)));
            lines.append(VertexData::solid(segment.end, QVector3D(0, 0, 0)));
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * segments.size());
}
BENCHMARK(BM_AppendTwoVerticesPerSegment)->Unit(benchmark::kMillisecond);

// The argument switches simplification off (0) or on (1), with the same precision set in both
// cases.
void BM_PrepareVectors(benchmark::State &state)
{
    GcodeDrawer drawer;
    configure(drawer, millionSegments());
    drawer.setSimplify(state.range(0) != 0);
    drawer.setSimplifyPrecision(1.0);
    for (auto _ : state) {
        // A full rebuild is asked for in every pass; otherwise only the first pass would have the
        // whole path to build.
        drawer.rebuildAll();
        benchmark::DoNotOptimize(drawer.rebuildVertices());
    }
    // Two vertices make a line, so this is the number of lines left, which shows how much
    // simplification removed.
    state.counters["lines"] = drawer.lines().size() / 2;
    state.SetItemsProcessed(state.iterations() * millionSegments().segmentList().size());
}
BENCHMARK(BM_PrepareVectors)->ArgName("simplify")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PrepareRaster(benchmark::State &state)
{
    GcodeDrawer drawer;
    configure(drawer, millionSegments());
    drawer.setDrawMode(GcodeDrawer::Raster);
    for (auto _ : state) {
        drawer.rebuildAll();
        benchmark::DoNotOptimize(drawer.rebuildVertices());
    }
    state.SetItemsProcessed(state.iterations() * millionSegments().segmentList().size());
}
BENCHMARK(BM_PrepareRaster)->Unit(benchmark::kMillisecond);

// Without GL the recolouring goes to the vertex lists only (no buffer to map).
void BM_UpdatePendingInLists(benchmark::State &state)
{
    GcodeDrawer drawer;
    configure(drawer, millionSegments());
    // The first full build happens before timing, which leaves only the recolouring for the loop.
    drawer.rebuildVertices();
    const QList<int> indexes = everyHundredth();
    for (auto _ : state) {
        drawer.updateSegments(indexes);
        benchmark::DoNotOptimize(drawer.rebuildVertices());
    }
    state.SetItemsProcessed(state.iterations() * pendingCount);
}
BENCHMARK(BM_UpdatePendingInLists)->Unit(benchmark::kMicrosecond);

// ---- In the view, with GL

struct View
{
    GLWidget widget;
    GcodeDrawer drawer;

    // The drawer is configured in both cases but handed to the widget only with a toolpath, so the
    // two kinds of view differ in nothing else. The widget receives the drawer's address, so a
    // View has to stay where it was constructed.
    explicit View(bool withToolpath)
    {
        widget.resize(1280, 800);
        widget.setBackgroundColor(Qt::white);
        widget.setTextColor(Qt::black);
        configure(drawer, millionSegments());
        if (withToolpath) {
            widget.appendDrawable(&drawer);
            widget.fitToDrawable(&drawer);
        }
        widget.show();
        // The window has to be shown and its pending events handled first, because repaint does
        // nothing on a hidden widget. Unlike update, repaint paints before it returns, which is
        // what lets the loops below time a frame.
        QCoreApplication::processEvents();
        widget.repaint(); // first build and upload
    }
};

void BM_FrameEmptyView(benchmark::State &state)
{
    View view(false);
    for (auto _ : state)
        view.widget.repaint();
}

void BM_FrameMillionSegments(benchmark::State &state)
{
    View view(true);
    for (auto _ : state)
        view.widget.repaint();
    // Read after the loop, as a check that the frames really contained the toolpath.
    state.counters["vertices"] = view.widget.drawnVertexCount();
}

// The paint that follows loading a program: full build, upload and draw.
void BM_FirstPaintMillionSegments(benchmark::State &state)
{
    View view(true);
    for (auto _ : state) {
        // The constructor has already painted once, so setting up the view is not part of this
        // time.
        view.drawer.rebuildAll();
        view.widget.repaint();
    }
}

// A frame during a job: 10 000 segments recoloured in the mapped buffer, then drawn.
void BM_FrameWithPendingUpdate(benchmark::State &state)
{
    View view(true);
    const QList<int> indexes = everyHundredth();
    for (auto _ : state) {
        // The indexes must be handed over before repaint, which paints at once; later they would
        // only reach the next frame.
        view.drawer.updateSegments(indexes);
        view.drawer.requestUpdate();
        view.widget.repaint();
    }
}

// Needs a running QApplication. The context is declared after the surface and so destroyed before
// it, while the surface it is current on still exists.
bool glAvailable()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    return context.create() && context.makeCurrent(&surface);
}

// These are registered at run time because the BENCHMARK macro registers before main starts, when
// it cannot yet be known whether GL works.
void registerViewBenchmarks()
{
    benchmark::RegisterBenchmark("BM_FrameEmptyView", BM_FrameEmptyView)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FrameMillionSegments", BM_FrameMillionSegments)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FirstPaintMillionSegments", BM_FirstPaintMillionSegments)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_FrameWithPendingUpdate", BM_FrameWithPendingUpdate)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication comes first: the GL check and the widgets depend on it, and it takes Qt's own
    // options out of argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    initMirabelResources();
    // Debug output would otherwise be written during the timed loops and count as their cost.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    if (glAvailable())
        registerViewBenchmarks();
    else
        fprintf(stderr, "no GL context: the view benchmarks are skipped\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
