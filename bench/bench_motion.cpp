// The planned time against the virtual controller's own run of the same program, and the cost
// of planning against the inspector's parse of it.
#include "benchsupport.h"
#include "grblsimulator.h"
#include "programrun.h"
#include "timedrun.h"

#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace mirabel::sim;

namespace {

// The rows as the window sends them: every line trimmed, empty lines left out.
QByteArrayList programRows(const QByteArray &text)
{
    ProgramFile::LineReader reader(text);
    GcodeLoadPipeline pipeline(0);
    QByteArrayList rows;
    QString line;
    QString command;
    // Lines for which addLine returns false give no row; for the others it leaves the row's text
    // in command.
    while (reader.next(line))
        if (pipeline.addLine(line, command))
            rows << command.toUtf8();
    return rows;
}

// Moves are relative: X advances by step while Y swings between 0 and -0.05. The step sets how
// sharp the corners are: about 53 degrees of turn at 0.1 mm, but only about 3 degrees at 2 mm. G1
// and F are modal, so the later lines need only axis words.
QByteArray zigzag(int moves, double step, double feed)
{
    QByteArray text = "G21 G91 G1 F" + QByteArray::number(feed) + "\n";
    for (int i = 0; i < moves; ++i)
        text += "X" + QByteArray::number(step) + (i % 2 ? " Y0.05\n" : " Y-0.05\n");
    return text;
}

// The last side returns to the start at X = radius, Y = 0. With 720 sides and radius 20, each side
// is about 0.17 mm long and turns by half a degree. Fixed notation matters here: the sine of a
// half turn comes out near 1e-16, and an exponent is not valid in G-code.
QByteArray polygon(int sides, double radius, double feed)
{
    QByteArray text = "G21 G90 G0 X" + QByteArray::number(radius) + " Y0\nG1 F" + QByteArray::number(feed) + "\n";
    for (int i = 1; i <= sides; ++i)
        text += "X" + QByteArray::number(radius * std::cos(2 * M_PI * i / sides), 'f', 4) + " Y"
                + QByteArray::number(radius * std::sin(2 * M_PI * i / sides), 'f', 4) + "\n";
    return text;
}

// Holes lie ten to a row, 5 mm apart: hole 13 is at X-15 Y-5. Each one takes 0.9 s to plunge at
// F200 and dwells for 0.3 s, so much of the time does not depend on acceleration.
QByteArray drilling(int holes)
{
    QByteArray text = "G21 G90 M3 S10000\n";
    for (int i = 0; i < holes; ++i)
        text += "G0 X-" + QByteArray::number(5 * (i % 10)) + " Y-" + QByteArray::number(5 * (i / 10))
                + "\nG1 Z-3 F200\nG4 P0.3\nG0 Z0\n";
    return text + "M5\nM30\n";
}

// Each turn starts and ends at X10 Y0 and makes two full circles about the origin. The first is
// two halves given by centre offsets, the second a quarter and a three-quarter arc given by
// radius. The negative R selects the longer arc; R10 would give a quarter about X10 Y10 instead.
QByteArray arcs(int turns)
{
    QByteArray text = "G21 G90 G0 X10 Y0\nG1 F1200\n";
    for (int i = 0; i < turns; ++i)
        text += "G2 X-10 Y0 I-10 J0\nG2 X10 Y0 I10 J0\nG3 X0 Y10 R10\nG3 X10 Y0 R-10\n";
    return text;
}

// Z is raised before each sideways move. G38.3 does not raise an alarm when nothing is touched, so
// the program carries on; such a probe runs its full 10 mm, 6 s at F100.
QByteArray probing(int points)
{
    QByteArray text = "G21 G90\n";
    for (int i = 0; i < points; ++i)
        text += "G0 Z0\nG0 X-" + QByteArray::number(10 * i) + "\nG38.3 Z-10 F100\n";
    return text;
}

// A file that cannot be opened gives empty text, which the caller reports as a skipped benchmark.
QByteArray examples(const char *name)
{
    QFile file(QStringLiteral(MIRABEL_SOURCE_DIR "/examples/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One run each: the planned time, the controller's time in simulated 1 ms steps, their ratio.
void plannedAgainstController(benchmark::State &state, const QByteArray &text)
{
    const QByteArrayList rows = programRows(text);
    if (rows.isEmpty()) {
        state.SkipWithError("no program");
        return;
    }
    double planned = 0;
    double ran = 0;
    for (auto _ : state) {
        // Timer and controller are new in each pass, so no position or modal state carries over.
        // Both use their default settings, and changing the defaults of one alone shifts the
        // ratio.
        ProgramTimer timer{motion::MachineLimits()};
        for (const QByteArray &row : rows)
            timer.addRow(row);
        planned = timer.finish();
        GrblSimulator controller;
        controller.start();
        const TimedRun run = runTimed(controller, rows, 0.001, 1e6);
        // An unfinished run counts as 0, which also makes the ratio 0 instead of comparing against
        // a partial time.
        ran = run.finished ? run.seconds : 0;
    }
    state.counters["planned_s"] = planned;
    state.counters["controller_s"] = ran;
    // Above 1 the plan is longer than the run: 66 s planned against 60 s run gives 1.1.
    state.counters["ratio"] = ran > 0 ? planned / ran : 0;
}
// The captured expressions are evaluated when the benchmark runs, ahead of its timed loop, so
// files are not read at start-up. The counters are the result here, and one pass is enough for
// them.
BENCHMARK_CAPTURE(plannedAgainstController, pocket, examples("pocket.nc"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, raster, examples("raster.nc"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, square_arcs, examples("square_arcs.nc"))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, zigzag_0_1mm, zigzag(3000, 0.1, 3000))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, zigzag_2mm, zigzag(1000, 2, 1500))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, polygon_720, polygon(720, 20, 2500))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, drilling, drilling(40))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, arcs, arcs(10))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, probing, probing(20))->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plannedAgainstController, generated_20k, generatedProgram(20000))->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the inspector's reading of the program for its summary: every line through the
// load pipeline, then the view segments and the length-over-feed estimate.
void inspectorParse(benchmark::State &state)
{
    const QByteArray text = generatedProgram(int(state.range(0)));
    for (auto _ : state) {
        ProgramFile::LineReader reader(text);
        GcodeLoadPipeline pipeline(0);
        QString line;
        QString command;
        while (reader.next(line))
            pipeline.addLine(line, command);
        GcodeViewParse view;
        ProgramTimeEstimate estimate;
        // Segments go straight into the estimate as they are produced, through a callback that is
        // finished with when the call returns.
        pipeline.streamSegments(view, 0, false, [&estimate](const PathSegment &s) { estimate.add(s); });
        benchmark::DoNotOptimize(estimate.seconds());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(inspectorParse)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Planning the same program's rows: the controller's interpreter and planner for every row.
void planProgram(benchmark::State &state)
{
    // Rows are prepared before timing, so only interpreting and planning are measured, whereas
    // inspectorParse also pays for reading the lines.
    const QByteArrayList rows = programRows(generatedProgram(int(state.range(0))));
    for (auto _ : state) {
        ProgramTimer timer{motion::MachineLimits()};
        for (const QByteArray &row : rows)
            timer.addRow(row);
        benchmark::DoNotOptimize(timer.finish());
    }
    // Counts the requested lines, as inspectorParse does, so the two rates can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(planProgram)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
