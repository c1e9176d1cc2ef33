// Loading a program: every text line read, trimmed, stripped, split and parsed into a row
// (what the program table keeps), then the view segments built and the time estimated.
// The baseline reads and trims the same lines and keeps the trimmed text. Programs are
// generated (100 k and 1 M lines) and, when the shared corpus is there, its largest files.
#include "benchsupport.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"
#include "tables/programfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <string>

namespace {

// The window reads every line of the file first, then loads them.
QStringList readLines(const QString &path)
{
    return ProgramFile::readLines(path).lines;
}

// The baseline: read and trim, keeping the non-empty lines as the rows' text.
int readAndTrim(const QString &path)
{
    const QStringList lines = readLines(path);
    QVector<QString> rows;
    rows.reserve(lines.size());
    for (const QString &line : lines) {
        QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            rows.append(std::move(trimmed));
    }
    benchmark::DoNotOptimize(rows.data());
    return lines.size();
}

int load(const QString &path)
{
    const QStringList lines = readLines(path);
    GcodeLoadPipeline pipeline(300);
    QVector<GcodeProgramRow> rows;
    rows.reserve(lines.size());
    GcodeProgramRow row;
    for (const QString &line : lines) {
        if (pipeline.addLine(line, row))
            rows.append(row);
    }
    GcodeViewParse view;
    pipeline.buildSegments(view, 0, false);
    benchmark::DoNotOptimize(estimateProgramSeconds(view.segmentList()));
    benchmark::DoNotOptimize(rows.data());
    return lines.size();
}

void runLoad(benchmark::State &state, int (*run)(const QString &), const QString &path)
{
    int lines = 0;
    for (auto _ : state)
        lines = run(path);
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines"] = lines;
    state.counters["peakBytesPerLine"] = peakBytesPerLine(run, path);
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebugMessages);
    QTemporaryDir folder;
    const std::vector<BenchProgram> programs = benchPrograms(folder);
    for (const BenchProgram &program : programs) {
        benchmark::RegisterBenchmark(("ReadAndTrim/" + program.name).c_str(), runLoad, readAndTrim,
                                     program.path)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RegisterBenchmark(("Load/" + program.name).c_str(), runLoad, load, program.path)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("Load/", "ReadAndTrim/", "lines/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
