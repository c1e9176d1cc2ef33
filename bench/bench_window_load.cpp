// The window's load of a program of 1 M and of 10 M lines against figures measured alongside on
// the same file: reading its lines alone (the baseline) and the inspector's work (the shared load
// pipeline, the view segments and the estimate, without a window). The window's load is the real
// one: the file dropped on the main window, the program table model filled, the view parser built
// and the table given its model back; each load is timed against a run of the inspector on the
// same file just before it. Memory: the resident size the loaded program keeps and the peak
// during the load, each per program row, and the peak of a 10 MB program of the shortest rows,
// drawn once.
#include "benchsupport.h"
#include "../tests/support/shortrows.h"
#include "app/application.h"
#include "widgets/glwidget.h"
#include "window/frmmain.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"
#include "tables/programfile.h"

#include <QApplication>
#include <QStandardPaths>
#include <QDropEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <malloc.h>
#include <fstream>
#include <string>

namespace {

constexpr int programLines = 1000000;

// A CAM-like program: mostly short feed moves, an arc every 20 lines, a retract and a
// comment now and then.
QByteArray windowProgram(int lines)
{
    QByteArray text;
    text.reserve(lines * 24);
    text += "G21 G90 G17\nM3 S12000\n";
    for (int i = 2; i < lines; ++i) {
        const double x = (i % 1000) * 0.1;
        const double y = (i / 1000) * 0.1;
        if (i % 100 == 0)
            text += "G0 Z5\n";
        else if (i % 50 == 0)
            text += "(pass " + QByteArray::number(i / 50) + ")\n";
        else if (i % 20 == 0)
            text += "G2 X" + QByteArray::number(x + 1, 'f', 3) + " Y" + QByteArray::number(y, 'f', 3)
                    + " I0.5 J0\n";
        else
            text += "G1 X" + QByteArray::number(x, 'f', 3) + " Y" + QByteArray::number(y, 'f', 3)
                    + " F1200\n";
    }
    return text;
}

QString writtenFile(const QString &name, const QByteArray &content)
{
    static QTemporaryDir folder;
    const QString fileName = folder.filePath(name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0)
        qFatal("cannot write the benchmark program");
    return fileName;
}

QString writtenProgram(const QString &name, int lines)
{
    return writtenFile(name, windowProgram(lines));
}

const QString &programFile(int lines = programLines)
{
    static QMap<int, QString> fileNames;
    if (!fileNames.contains(lines))
        fileNames.insert(lines, writtenProgram(QStringLiteral("program_%1.nc").arg(lines), lines));
    return fileNames[lines];
}

constexpr int shortRowsBytes = 10 * 1000 * 1000;

const QString &shortRowsFile()
{
    static const QString fileName = writtenFile(QStringLiteral("short_rows.nc"), mirabel::test::shortMovingRows(shortRowsBytes));
    return fileName;
}

// Loaded between runs so that each run starts from a nearly empty program.
const QString &tinyProgramFile()
{
    static const QString fileName = writtenProgram(QStringLiteral("tiny.nc"), 3);
    return fileName;
}

QStringList readProgramLines()
{
    const QStringList lines = ProgramFile::readLines(programFile()).lines;
    if (lines.isEmpty())
        qFatal("cannot read the benchmark program");
    return lines;
}

// A field of /proc/self/status in kB (stdio: /proc files claim a size of 0).
qint64 statusKilobytes(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    }
    return 0;
}

// Lets the peak resident size start again from the current one.
void resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

void BM_ReadLines(benchmark::State &state)
{
    for (auto _ : state) {
        QStringList lines = readProgramLines();
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * programLines);
}

// What the inspector does with a file: each line streamed through the pipeline as it is
// decoded, the rows not kept, then the view segments counted into the estimate, not kept. The arc settings are
// the window's defaults (degree mode, precision 0).
void BM_InspectorPipeline(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray bytes;
        if (!ProgramFile::readAll(programFile(), bytes))
            qFatal("cannot read the benchmark program");
        ProgramFile::LineReader reader(std::move(bytes));
        GcodeLoadPipeline pipeline(0);
        QString line;
        QString command;
        while (reader.next(line))
            pipeline.addLine(line, command);
        GcodeViewParse view;
        ProgramTimeEstimate estimate;
        pipeline.streamSegments(view, 0, true, [&estimate](const PathSegment &segment) { estimate.add(segment); });
        benchmark::DoNotOptimize(estimate.seconds());
    }
    state.SetItemsProcessed(state.iterations() * programLines);
}

// The inspector itself, mirabel-gcode run on the file: the time the window's load is held to.
void BM_Inspector(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state)
        state.SetIterationTime(runInspector(programFile(lines)).seconds);
    state.SetItemsProcessed(state.iterations() * lines);
}

// Drags the file onto the window and drops it, as the operator does.
void dropFile(frmMain &window, const QString &fileName)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fileName)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    if (!enter.isAccepted())
        qFatal("the window refused the program");
}

double secondsOfDrop(frmMain &window, const QString &fileName)
{
    const auto start = std::chrono::steady_clock::now();
    dropFile(window, fileName);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lets the window forget its program, and the allocator hand the pages back, so that the
// next load starts from a nearly empty window.
void emptyWindow(frmMain &window)
{
    dropFile(window, tinyProgramFile());
    QApplication::processEvents();
    malloc_trim(0);
}

// Each load is timed against a run of the inspector on the same file just before it, so that
// the ratio holds however busy the shared machine is at the time.
void BM_WindowLoad(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString &fileName = programFile(lines);
    frmMain window;
    window.show();
    auto *table = window.findChild<QTableView *>(QStringLiteral("tblProgram"));
    int rows = 0;
    qint64 keptKilobytes = 0;
    qint64 peakKilobytes = 0;
    double windowSeconds = 0;
    double inspectorSeconds = 0;
    bool first = true;
    for (auto _ : state) {
        emptyWindow(window);
        inspectorSeconds += runInspector(fileName).seconds;
        const qint64 before = statusKilobytes("VmRSS:");
        resetPeakMemory();

        const double seconds = secondsOfDrop(window, fileName);
        state.SetIterationTime(seconds);
        windowSeconds += seconds;

        rows = table->model()->rowCount();
        // Memory is told by the first load only: later ones reuse pages the earlier program
        // freed but the allocator kept, which would hide part of what they take.
        if (first) {
            peakKilobytes = statusKilobytes("VmHWM:") - before;
            malloc_trim(0);   // what the load freed (the parser's points, the file's bytes) goes
            keptKilobytes = statusKilobytes("VmRSS:") - before;
            first = false;
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["rows"] = rows;
    state.counters["kept_bytes_per_row"] = rows > 0 ? keptKilobytes * 1024.0 / rows : 0;
    state.counters["peak_bytes_per_row"] = rows > 0 ? peakKilobytes * 1024.0 / rows : 0;
    state.counters["per_inspector"] = inspectorSeconds > 0 ? windowSeconds / inspectorSeconds : 0;
}

// 10 MB of the shortest rows that move: the peak resident size of the whole process (the
// window, Qt and GL included) over the load and the view's first drawing of the path, what an
// operator's window takes for that file.
void BM_WindowLoadShortRows(benchmark::State &state)
{
    const QString &fileName = shortRowsFile();
    frmMain window;
    window.show();
    auto *view = window.findChild<GLWidget *>(QStringLiteral("glwVisualizer"));
    auto *table = window.findChild<QTableView *>(QStringLiteral("tblProgram"));
    QApplication::processEvents();
    int rows = 0;
    qint64 peakKilobytes = 0;
    qint64 emptyKilobytes = 0;
    double inspectorSeconds = 0;
    double windowSeconds = 0;
    for (auto _ : state) {
        emptyWindow(window);
        inspectorSeconds += runInspector(fileName).seconds;
        emptyKilobytes = statusKilobytes("VmRSS:");
        resetPeakMemory();
        const double seconds = secondsOfDrop(window, fileName);
        view->repaint();
        state.SetIterationTime(seconds);
        windowSeconds += seconds;
        rows = table->model()->rowCount();
        peakKilobytes = qMax(peakKilobytes, statusKilobytes("VmHWM:"));
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
    state.counters["peak_resident_mb"] = peakKilobytes / 1024.0;
    state.counters["empty_window_mb"] = emptyKilobytes / 1024.0;
    state.counters["per_inspector"] = inspectorSeconds > 0 ? windowSeconds / inspectorSeconds : 0;
}

} // namespace

// First, before the other programs are made and loaded: its peak is that of a fresh window.
BENCHMARK(BM_WindowLoadShortRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InspectorPipeline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Inspector)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime()->Arg(programLines);
BENCHMARK(BM_Inspector)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime()->Arg(10 * programLines);
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime()->Arg(programLines);
// Ten million rows: the memory per row must stay what it is for one million.
BENCHMARK(BM_WindowLoad)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime()->Arg(10 * programLines);

int main(int argc, char **argv)
{
    // The window needs a display only to exist; without X it is drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    initMirabelResources();
    setupApplication(app);
    // Every run starts from the default window: a size saved by an earlier run would change
    // what the view costs, and the memory figures with it.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini"));
    // Programs are written outside the timed parts (the loads and the inspector runs are
    // timed by hand; the 10 M program is written when first asked for).
    shortRowsFile();
    programFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
