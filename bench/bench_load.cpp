// Loading a program: every text line read, trimmed, stripped, split and parsed into a row
// (what the program table keeps), then the view segments built and the time estimated.
// The baseline reads and trims the same lines and keeps the trimmed text. Programs are
// generated (100 k and 1 M lines) and, when the shared corpus is there, its largest files.
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"
#include "tables/programfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <string>

namespace {

// A finishing program as CAM writes it: mostly short straight moves, an arc every 20 lines,
// a comment and a retract every 500.
QByteArray generatedProgram(int lineCount)
{
    QByteArray text = "(generated)\nG21 G90 G17\nG0 Z5\nM3 S12000\n";
    for (int i = 4; i < lineCount; ++i) {
        const double x = (i % 1000) * 0.1;
        const double y = (i / 1000) * 0.25;
        if (i % 500 == 0)
            text += "(pass " + QByteArray::number(i / 500) + ")\nG0 Z5\n";
        else if (i % 20 == 0)
            text += "G2 X" + QByteArray::number(x, 'f', 3) + " Y" + QByteArray::number(y, 'f', 3)
                    + " I0.050 J0.000\n";
        else
            text += "G1 X" + QByteArray::number(x, 'f', 3) + " Y" + QByteArray::number(y, 'f', 3)
                    + " Z" + QByteArray::number(-1 - (i % 7) * 0.01, 'f', 3) + " F1200\n";
    }
    return text;
}

struct BenchProgram
{
    std::string name;
    QString path;
};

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

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
long statusBytes(const char *field)
{
    long kilobytes = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, field, length) == 0 && line[length] == ':')
                kilobytes = std::atol(line + length + 1);
        }
        std::fclose(status);
    }
    return kilobytes * 1024;
}

// Growth of the resident set's high-water mark over one run, in a child process: freed
// memory is given back and the mark reset first, so earlier runs leave nothing behind.
double peakBytesPerLine(int (*run)(const QString &), const QString &path)
{
    int channel[2];
    if (pipe(channel) != 0)
        return 0;
    const pid_t child = fork();
    if (child == 0) {
        malloc_trim(0);
        if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear); // resets the high-water mark to the current size
            std::fclose(clear);
        }
        const long before = statusBytes("VmRSS");
        const int lines = run(path);
        const double perLine = lines > 0 ? double(statusBytes("VmHWM") - before) / lines : 0;
        if (write(channel[1], &perLine, sizeof perLine) != sizeof perLine)
            _exit(1);
        _exit(0);
    }
    close(channel[1]);
    double perLine = 0;
    if (child < 0 || read(channel[0], &perLine, sizeof perLine) != sizeof perLine)
        perLine = 0;
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return perLine;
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
                rates[run.benchmark_name()] = rate->second;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-60s %14s %16s\n", "load", "lines/s", "time / baseline");
        for (const auto &entry : rates) {
            const std::string &name = entry.first;
            if (name.rfind("Load/", 0) != 0)
                continue;
            const auto baseline = rates.find("ReadAndTrim/" + name.substr(5));
            if (baseline == rates.end() || entry.second == 0)
                continue;
            std::printf("%-60s %14.0f %15.2fx\n", name.c_str(), double(entry.second),
                        double(baseline->second) / double(entry.second));
        }
    }

private:
    std::map<std::string, double> rates;
};

void quietDebugMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebugMessages);
    QTemporaryDir folder;
    std::vector<BenchProgram> programs;
    for (const int lines : {100000, 1000000}) {
        const QString path = folder.filePath(QStringLiteral("generated_%1.nc").arg(lines));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(generatedProgram(lines)) > 0)
            programs.push_back({"generated_" + std::to_string(lines / 1000) + "k", path});
    }
    // The corpus files above 500 kB, the long programs a load has to cope with, named by
    // their line count (the corpus manifest tells which is which).
    const QDir corpus(QDir::cleanPath(QStringLiteral(MIRABEL_SHARED_DIR "/corpus")));
    for (const QFileInfo &info : corpus.entryInfoList(QDir::Files, QDir::Size)) {
        if (info.size() > 500 * 1024 && info.suffix() != QLatin1String("md")) {
            const int lines = readLines(info.filePath()).size();
            programs.push_back({"corpus_" + std::to_string(lines) + "_lines", info.filePath()});
        }
    }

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
