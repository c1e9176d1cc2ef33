// Applying a heightmap to a program as "Use heightmap" does: the path cut into interpolation
// cells, every piece end raised, the rows rewritten and the compensated model filled. The
// baseline is loading the same program as the window does (rows and segments). The surface
// is a 20 × 20 grid with 100 × 100 interpolation points over the program's extents.
#include "benchsupport.h"
#include "heightmap/heightmapcompensation.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "tables/gcodetablemodel.h"
#include "tables/programfile.h"
#include "tables/programloader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct LoadedProgram
{
    GCodeTableModel model;
    GcodeViewParse view;
    int lines = 0;
};

std::unique_ptr<LoadedProgram> loadProgram(const QString &path)
{
    auto program = std::make_unique<LoadedProgram>();
    QByteArray bytes;
    ProgramFile::readAll(path, bytes);
    ProgramFile::LineReader reader(std::move(bytes));
    program->lines = reader.lineCount();
    GcodeLoadPipeline pipeline(300);
    appendProgramRows(program->model, reader, pipeline);
    program->model.appendRow(QString(), 0);
    pipeline.buildSegments(program->view, 0, false);
    return program;
}

// A warped board: a tilt and a bow of a few tenths of a millimetre over the extents.
Heightmap::Surface surfaceOver(const GcodeViewParse &view)
{
    const QVector3D low = view.minimumCorner();
    const QVector3D high = view.maximumCorner();
    const QRectF border(low.x(), low.y(), std::max(1.0f, high.x() - low.x()), std::max(1.0f, high.y() - low.y()));
    constexpr int points = 20;
    HeightGrid heights(points, QVector<double>(points));
    for (int r = 0; r < points; ++r) {
        for (int c = 0; c < points; ++c)
            heights[r][c] = 0.01 * c - 0.005 * r + 0.2 * std::sin(c * 0.3) * std::cos(r * 0.2);
    }
    return {border, heights, 100, 100};
}

// The window's application: the stages on the program's segments, then the compensated
// model's rows.
int applyHeightmap(LoadedProgram &program, const Heightmap::Surface &surface)
{
    QVector<PathSegment> &segments = program.view.segmentList();
    Heightmap::subdivideSegments(segments, surface);
    const QVector<quint8> marks = Heightmap::raiseSegments(segments, surface);
    const Heightmap::RewriteResult result = Heightmap::rewriteProgram(program.model, segments, marks);
    GCodeTableModel compensated;
    compensated.reserveRows(result.commands.size() + 1, 0);
    for (const QString &command : result.commands)
        compensated.appendRow(command, 0);
    compensated.appendRow(QString(), 0);
    benchmark::DoNotOptimize(compensated.rowCount());
    return result.commands.size();
}

int loadOnly(const QString &path)
{
    return loadProgram(path)->lines;
}

int loadAndApply(const QString &path)
{
    const std::unique_ptr<LoadedProgram> program = loadProgram(path);
    applyHeightmap(*program, surfaceOver(program->view));
    return program->lines;
}

void Load(benchmark::State &state, QString path)
{
    int lines = 0;
    for (auto _ : state)
        lines = loadOnly(path);
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["peakBytesPerLine"] = peakBytesPerLine(loadOnly, path);
}

// Each application needs the program as loaded, since the stages work on it in place; the
// load is not timed.
void Apply(benchmark::State &state, QString path)
{
    int lines = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<LoadedProgram> program = loadProgram(path);
        const Heightmap::Surface surface = surfaceOver(program->view);
        lines = program->lines;
        state.ResumeTiming();
        rows = applyHeightmap(*program, surface);
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["compensatedRows"] = rows;
    // The load and the application together; compare with the load's own peak.
    state.counters["peakBytesPerLine"] = peakBytesPerLine(loadAndApply, path);
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebugMessages);
    QTemporaryDir folder;
    for (const BenchProgram &program : benchPrograms(folder)) {
        if (program.name == "generated_100k")
            continue;
        benchmark::RegisterBenchmark(("Load/" + program.name).c_str(), Load, program.path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Apply/" + program.name).c_str(), Apply, program.path)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    BaselineRatioReporter reporter("Apply/", "Load/", "lines/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
