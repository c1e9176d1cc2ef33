// The virtual controller's hot paths: a program streamed through it in check mode (line reader,
// parser, replies) and the planner following a program in simulated time, each beside a baseline.
#include "gcodeinterpreter.h"
#include "grblsettings.h"
#include "grblsimulator.h"
#include "lineassembler.h"
#include "motionplanner.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace mirabel::sim;

namespace {

QByteArray program(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "G1 X" + QByteArray::number(10 * std::cos(i * 0.01), 'f', 3) + " Y"
                + QByteArray::number(10 * std::sin(i * 0.01), 'f', 3) + " F1500\n";
    return text;
}

// Baseline: only the line reader's cleaning, byte by byte.
void lineReaderOnly(benchmark::State &state)
{
    const QByteArray text = program(int(state.range(0)));
    for (auto _ : state) {
        LineAssembler reader;
        int lines = 0;
        for (const char byte : text)
            lines += reader.feed(byte).has_value();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(lineReaderOnly)->Arg(10000);

// The whole controller in check mode: every line read, parsed and answered.
void streamInCheckMode(benchmark::State &state)
{
    const QByteArray text = program(int(state.range(0)));
    for (auto _ : state) {
        GrblSimulator sim;
        int replies = 0;
        QObject::connect(&sim, &GrblSimulator::lineOut, [&replies](const QByteArray &) { ++replies; });
        sim.receive("$C\n");
        sim.receive(text);
        benchmark::DoNotOptimize(replies);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(streamInCheckMode)->Arg(10000);

// The planner following 10000 short moves at full speed, fed as blocks finish.
void plannerFollowsProgram(benchmark::State &state)
{
    GrblSettings settings;
    for (auto _ : state) {
        MotionPlanner planner(settings, 3, 15);
        planner.setSubstep(0.01);
        int next = 0;
        const int total = int(state.range(0));
        while (next < total || !planner.isEmpty()) {
            while (next < total && !planner.isFull()) {
                Axes target{10 * std::cos(next * 0.01), 10 * std::sin(next * 0.01), 0, 0, 0};
                planner.push({target, 1500, BlockKind::Feed});
                ++next;
            }
            planner.advance(1.0);
        }
        benchmark::DoNotOptimize(planner.position());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(plannerFollowsProgram)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
