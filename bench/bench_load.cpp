// Loading a program, two ways: Load, every text line read, trimmed, stripped and parsed into
// a row of the program table model, then the view segments built and kept and the time
// estimated (the window's load without the window); Inspector, the mirabel-gcode executable
// run on the file in a child process (MIRABEL_BENCH_INSPECTOR names another one, to measure
// an older build). The baseline reads and trims the same lines and keeps the trimmed text.
// Programs are generated at run time (100 k, 1 M and 10 M lines of finishing passes, 1 M lines
// of arc-fitted output, and one packed line of 10 MB beside the same bytes as short lines)
// and, when the shared corpus is there, its largest files.
#include "benchsupport.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"
#include "tables/gcodetablemodel.h"
#include "tables/programfile.h"
#include "tables/programloader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <string>

namespace {

// Arc-fitted CAM output: four straight moves to every arc, the arcs of radius 1 to 20 mm
// sweeping up to a full turn either way, wandering within a 200 mm square.
QByteArray arcFittedProgram(int lineCount)
{
    QByteArray text = "G21 G90 G17\nG0 Z5\nM3 S12000\nG1 Z-1 F800\n";
    text.reserve(lineCount * 40);
    quint32 seed = 20261222;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    double x = 100;
    double y = 100;
    for (int i = 4; i < lineCount; ++i) {
        if (i % 5 != 0) {
            x = qBound(0.0, x + (random() - 0.5) * 2, 200.0);
            y = qBound(0.0, y + (random() - 0.5) * 2, 200.0);
            text += "G1 X" + QByteArray::number(x, 'f', 3) + " Y" + QByteArray::number(y, 'f', 3)
                    + "\n";
            continue;
        }
        const double radius = 1 + random() * 19;
        const double toCentre = random() * 2 * M_PI;
        const double sweep = (0.05 + random() * 0.95) * 2 * M_PI;
        const bool clockwise = random() < 0.5;
        const double cx = x + radius * std::cos(toCentre);
        const double cy = y + radius * std::sin(toCentre);
        const double endAngle = toCentre + M_PI + (clockwise ? -sweep : sweep);
        const double ex = cx + radius * std::cos(endAngle);
        const double ey = cy + radius * std::sin(endAngle);
        text += (clockwise ? "G2 X" : "G3 X") + QByteArray::number(ex, 'f', 3) + " Y"
                + QByteArray::number(ey, 'f', 3) + " I" + QByteArray::number(cx - x, 'f', 3)
                + " J" + QByteArray::number(cy - y, 'f', 3) + "\n";
        x = ex;
        y = ey;
    }
    return text;
}

// About 10 MB of short moves, as one line or as one line each.
QByteArray movesProgram(bool packed)
{
    QByteArray text;
    for (int i = 0; text.size() < 10 * 1000 * 1000; ++i) {
        text += "G1X" + QByteArray::number((i % 1000) * 0.1, 'f', 3) + "Y"
                + QByteArray::number((i / 1000) * 0.1, 'f', 3) + "F1200";
        text += packed ? ' ' : '\n';
    }
    return text + '\n';
}

// The baseline: the file's lines read with a default text stream and trimmed, the non-empty
// ones kept as the rows' text.
int readAndTrim(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QTextStream stream(&file);
    QVector<QString> rows;
    int lines = 0;
    while (!stream.atEnd()) {
        QString trimmed = stream.readLine().trimmed();
        ++lines;
        if (!trimmed.isEmpty())
            rows.append(std::move(trimmed));
    }
    benchmark::DoNotOptimize(rows.data());
    return lines;
}

int load(const QString &path)
{
    QByteArray bytes;
    if (!ProgramFile::readAll(path, bytes))
        return 0;
    ProgramFile::LineReader lines(std::move(bytes));
    GcodeLoadPipeline pipeline(300);
    GCodeTableModel model;
    appendProgramRows(model, lines, pipeline);
    model.appendRow(QString(), 0);
    GcodeViewParse view;
    pipeline.buildSegments(view, 0, false);
    benchmark::DoNotOptimize(estimateProgramSeconds(view.segmentList()));
    return lines.lineCount();
}

void runInspectorBenchmark(benchmark::State &state, const QString &path, int lines)
{
    ChildRun run;
    for (auto _ : state) {
        run = runInspector(path);
        state.SetIterationTime(run.seconds);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines"] = lines;
    state.counters["peakBytesPerLine"] = lines > 0 ? double(run.peakBytes) / lines : 0;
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

// "Load/generated_1000k/min_time:1.000" without what Google Benchmark adds to the name.
std::string wayAndProgram(const std::string &name)
{
    const size_t slash = name.find('/');
    return name.substr(0, name.find('/', slash + 1));
}

// Prints, after the usual table, every load's rate as a ratio to its baseline.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end())
                rates[wayAndProgram(run.benchmark_name())] = rate->second;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-60s %14s %16s\n", "load", "lines/s", "time / baseline");
        for (const auto &entry : rates) {
            const std::string &name = entry.first;
            const size_t slash = name.find('/');
            if (name.rfind("ReadAndTrim/", 0) == 0 || slash == std::string::npos)
                continue;
            const auto baseline = rates.find("ReadAndTrim/" + name.substr(slash + 1));
            if (baseline != rates.end() && entry.second > 0)
                std::printf("%-60s %14.0f %15.2fx\n", name.c_str(), double(entry.second),
                            double(baseline->second) / double(entry.second));
        }
        // The same bytes as one line and as short lines, by the bytes each takes per second.
        for (const char *way : {"Load/", "Inspector/"}) {
            const auto packed = rates.find(std::string(way) + "packed_10MB");
            const auto lines = rates.find(std::string(way) + "short_lines_10MB");
            if (packed != rates.end() && lines != rates.end() && packed->second > 0)
                std::printf("%-60s %31.2fx\n", (std::string(way) + "packed ÷ short lines (time)").c_str(),
                            double(lines->second) / double(packed->second) * packedLines / shortLines);
        }
    }

    int packedLines = 1;
    int shortLines = 1;

private:
    std::map<std::string, double> rates;
};

void writeProgram(std::vector<BenchProgram> &programs, const QTemporaryDir &folder,
                  const std::string &name, const QByteArray &text)
{
    const QString path = folder.filePath(QString::fromStdString(name) + QStringLiteral(".nc"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        programs.push_back({name, path});
}

int lineCountOf(const QString &path)
{
    QByteArray bytes;
    return ProgramFile::readAll(path, bytes) ? ProgramFile::LineReader(bytes).lineCount() : 0;
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebugMessages);
    QTemporaryDir folder;
    std::vector<BenchProgram> programs = benchPrograms(folder);
    writeProgram(programs, folder, "generated_10000k", generatedProgram(10000000));
    writeProgram(programs, folder, "arc_fitted_1000k", arcFittedProgram(1000000));
    writeProgram(programs, folder, "packed_10MB", movesProgram(true));
    writeProgram(programs, folder, "short_lines_10MB", movesProgram(false));

    RatioReporter reporter;
    for (const BenchProgram &program : programs) {
        const int lines = lineCountOf(program.path);
        if (program.name == "packed_10MB")
            reporter.packedLines = lines;
        if (program.name == "short_lines_10MB")
            reporter.shortLines = lines;
        const bool huge = lines > 2000000;
        for (const auto &way : {std::make_pair("ReadAndTrim/", readAndTrim), std::make_pair("Load/", load)}) {
            auto *benchmark = benchmark::RegisterBenchmark((way.first + program.name).c_str(), runLoad,
                                                           way.second, program.path);
            benchmark->Unit(benchmark::kMillisecond);
            if (huge)
                benchmark->Iterations(1);
            else
                benchmark->MinTime(1.0);
        }
        benchmark::RegisterBenchmark(("Inspector/" + program.name).c_str(), runInspectorBenchmark,
                                     program.path, lines)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(huge ? 1 : 3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
