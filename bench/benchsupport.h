#pragma once

// What the benchmarks share: the generated program the loads are measured on, the peak
// memory of one run measured in a child process, and a run of the inspector executable.
#include "tables/programfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A finishing program as CAM writes it: mostly short straight moves, an arc every 20 lines,
// a comment and a retract every 500.
inline QByteArray generatedProgram(int lineCount)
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

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
inline long statusBytes(const char *field)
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
inline double peakBytesPerLine(int (*run)(const QString &), const QString &path)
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

struct BenchProgram
{
    std::string name;
    QString path;
};

// The generated programs of 100 k and 1 M lines, written into folder, and the corpus files
// above 500 kB, the long programs a load has to cope with, named by their line count (the
// corpus manifest tells which is which).
inline std::vector<BenchProgram> benchPrograms(const QTemporaryDir &folder)
{
    std::vector<BenchProgram> programs;
    for (const int lines : {100000, 1000000}) {
        const QString path = folder.filePath(QStringLiteral("generated_%1.nc").arg(lines));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(generatedProgram(lines)) > 0)
            programs.push_back({"generated_" + std::to_string(lines / 1000) + "k", path});
    }
    const QDir corpus(QDir::cleanPath(QStringLiteral(MIRABEL_SHARED_DIR "/corpus")));
    for (const QFileInfo &info : corpus.entryInfoList(QDir::Files, QDir::Size)) {
        if (info.size() > 500 * 1024 && info.suffix() != QLatin1String("md")) {
            const int lines = ProgramFile::readLines(info.filePath()).lines.size();
            programs.push_back({"corpus_" + std::to_string(lines) + "_lines", info.filePath()});
        }
    }
    return programs;
}

// The mirabel-gcode executable of this build, or the one MIRABEL_BENCH_INSPECTOR names (to
// measure an older build against the same programs).
inline QString inspectorPath()
{
    const QString chosen = qEnvironmentVariable("MIRABEL_BENCH_INSPECTOR");
    return chosen.isEmpty() ? QStringLiteral(MIRABEL_BINARY_DIR "/bin/mirabel-gcode") : chosen;
}

// One run of the inspector on the file, its output thrown away: wall time and peak resident
// size of the child.
struct ChildRun
{
    double seconds = 0;
    long peakBytes = 0;
};

inline ChildRun runInspector(const QString &path)
{
    const QByteArray program = QFile::encodeName(inspectorPath());
    const QByteArray file = QFile::encodeName(path);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(program.constData(), program.constData(), file.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the inspector failed on %s\n", file.constData());
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakBytes = usage.ru_maxrss * 1024;
    return run;
}

// After the usual table, the rate of every run named measured + X against that of the run
// baseline + X, as the ratio of their times per item.
class BaselineRatioReporter : public benchmark::ConsoleReporter
{
public:
    BaselineRatioReporter(std::string measured, std::string baseline, std::string unit)
        : measured(std::move(measured)), baseline(std::move(baseline)), unit(std::move(unit))
    {
    }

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
        std::printf("\n%-60s %14s %16s\n", measured.c_str(), unit.c_str(), "time / baseline");
        for (const auto &entry : rates) {
            const std::string &name = entry.first;
            if (name.rfind(measured, 0) != 0)
                continue;
            const auto base = rates.find(baseline + name.substr(measured.size()));
            if (base == rates.end() || entry.second == 0)
                continue;
            std::printf("%-60s %14.0f %15.2fx\n", name.c_str(), double(entry.second),
                        double(base->second) / double(entry.second));
        }
    }

private:
    std::string measured;
    std::string baseline;
    std::string unit;
    std::map<std::string, double> rates;
};

// The loads' diagnostics would drown the table.
inline void quietDebugMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace
