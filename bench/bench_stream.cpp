// Streaming a program of short moves to a controller at full speed: plain lines over a
// pseudo-terminal and framed packets over loopback TCP. By default the controller is the
// virtual one in this process, its clock 1000 times faster than real time so that it never
// holds a line back; MIRABEL_BENCH_CONTROLLER (`serial:/dev/pts/N` or `tcp:127.0.0.1:PORT`)
// points every benchmark at another controller instead, which is reset before each run.
//
// Measured: the real window's job (Send pressed, job-done box closed), rows per second and
// the share of time the controller's receive buffer held less than half of its 128 bytes
// (counted as the sender counts it: the characters written and not yet answered).
// Baseline: a bare character-counting streamer over the same link to the same controller
// that writes the next line the moment it fits, so the ratio shows what the window's
// sender timing leaves of what link and controller allow.
//
// Also: what an idle window costs (connected, a 100 000-row program loaded, the controller
// polled every 100 ms) against a bare poller of the same controller, and the whole job time
// of the largest program of the shared corpus in check mode.
#include "app/application.h"
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "dialogue/commandqueue.h"
#include "dialogue/controllerframes.h"
#include "grblsimulator.h"
#include "link/machinelink.h"
#include "link/pakt.h"
#include "settings/frmsettings.h"
#include "widgets/glwidget.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <functional>
#include <memory>

namespace {

using mirabel::test::ControllerFixture;

// MIRABEL_BENCH_ROWS shortens the programs for a quick look.
int programRows(int rows)
{
    const int limit = qEnvironmentVariableIntValue("MIRABEL_BENCH_ROWS");
    return limit > 1 ? std::min(limit, rows) : rows;
}
constexpr int streamRows = 20000;
constexpr int idleProgramRows = 100000;
constexpr int idleQueryMs = 100;
constexpr int idleSpanMs = 10000;
constexpr int halfBuffer = 64;               // of the controller's 128-byte receive buffer
constexpr int runTimeoutMs = 15 * 60 * 1000;
constexpr int waitTimeoutMs = 10000;
const char largestCorpusProgram[] = "lcnc_tp_stellabee1_g18_surface_inch_169k.ngc";

enum Transport { PlainPty = 0, FramedTcp = 1 };

std::unique_ptr<QApplication> application;

void startApplication()
{
    static int argc = 1;
    static char name[] = "bench_stream";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
    initMirabelResources();
}

QString otherController()
{
    return qEnvironmentVariable("MIRABEL_BENCH_CONTROLLER");
}

// Processes events until condition() holds or timeoutMs passes; returns the last result.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return condition();
}

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Short moves around a 1 mm square: each line is about 15 characters.
QStringList shortMoves(int rows)
{
    QStringList lines{QStringLiteral("G21 G90 G1 F3000")};
    static const char *const corners[] = {"X1 Y0", "X1 Y1", "X0 Y1", "X0 Y0"};
    while (lines.size() < rows)
        lines << QStringLiteral("G1 %1 Z-0.%2").arg(QLatin1String(corners[lines.size() % 4])).arg(lines.size() % 10);
    return lines;
}

// The first rows of the largest corpus program, empty when the corpus is not beside the checkout.
QStringList largestProgram()
{
    QFile file(QDir::cleanPath(QStringLiteral(MIRABEL_SHARED_DIR "/corpus/") + QLatin1String(largestCorpusProgram)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.mid(0, programRows(lines.size()));
}

// The virtual controller for one run, or the other controller when one is named.
std::unique_ptr<ControllerFixture> startController(benchmark::State &state, Transport transport)
{
    mirabel::sim::SimOptions options;
    options.speed = 1000;
    auto controller = std::make_unique<ControllerFixture>(
        transport == PlainPty ? ControllerFixture::Transport::Serial : ControllerFixture::Transport::Tcp, options);
    QString error;
    if (!controller->start(&error)) {
        state.SkipWithError(qPrintable(QStringLiteral("no controller: ") + error));
        return nullptr;
    }
    return controller;
}

qint64 bytesLost(const ControllerFixture &controller)
{
    return controller.simulator() ? controller.simulator()->bytesLost() : -1;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of this process over a stretch of wall time, as a share of one core.
class CpuShare
{
public:
    CpuShare()
    {
        m_clock.start();
        m_cpuAtStart = processCpuSeconds();
    }
    double ofOneCore() const { return (processCpuSeconds() - m_cpuAtStart) / (m_clock.elapsed() / 1000.0); }

private:
    QElapsedTimer m_clock;
    double m_cpuAtStart = 0;
};

// Samples the unanswered characters every millisecond while a run lasts.
class BufferSampler
{
public:
    explicit BufferSampler(std::function<int()> unanswered)
        : m_unanswered(std::move(unanswered))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++m_samples;
            m_belowHalf += m_unanswered() < halfBuffer;
        });
    }
    void start() { m_timer.start(1); }
    void stop() { m_timer.stop(); }
    double belowHalfShare() const { return m_samples ? double(m_belowHalf) / double(m_samples) : 0; }

private:
    std::function<int()> m_unanswered;
    QTimer m_timer;
    qint64 m_samples = 0;
    qint64 m_belowHalf = 0;
};

// Counts the frames the 3D view paints.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *view) { view->installEventFilter(this); }
    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        frames += event->type() == QEvent::Paint;
        return false;
    }
};

void report(benchmark::State &state, int rows, double seconds, const BufferSampler &sampler, qint64 lost)
{
    state.SetIterationTime(seconds);
    state.counters["rows_per_s"] = rows / seconds;
    state.counters["below_half_share"] = sampler.belowHalfShare();
    if (lost >= 0)
        state.counters["bytes_lost"] = double(lost);
}

// ---- The bare link: the baselines

class BareLink
{
public:
    explicit BareLink(Transport transport)
        : m_transport(transport)
    {
    }

    bool open(const ControllerFixture &controller)
    {
        if (m_transport == FramedTcp) {
            resetPacketState();
            return MachineLink::connectTcp(controller.host(), controller.port());
        }
        return MachineLink::openSerial(controller.devicePath(), 115200);
    }

    // Lines gathered to be written at once: bare on the plain link, each in its packet on the
    // framed one.
    void appendLine(QByteArray &lines, const QByteArray &bytes) const
    {
        lines += m_transport == FramedTcp ? Pakt::encodePacket(Pakt::CommandPacket, 0, bytes) : bytes;
    }
    void writeLines(const QByteArray &lines) { MachineLink::write(lines); }
    void requestStatus() { send(Pakt::ControlPacket, QByteArray(1, '?')); }

    QStringList readLines()
    {
        QStringList lines;
        if (m_transport == FramedTcp) {
            for (const Pakt::ReceiveSlot &packet : takeArrivedPackets())
                lines << packet.payloadText().trimmed();
        } else {
            while (MachineLink::canReadLine())
                lines << receivedLineText(MachineLink::readLine());
        }
        return lines;
    }

    // A soft reset, and every line up to the controller's banner dropped.
    bool resetController()
    {
        send(Pakt::ControlPacket, QByteArray(1, '\x18'));
        bool banner = false;
        waitFor([&] {
            for (const QString &line : readLines())
                banner = banner || isResetBanner(line);
            return banner;
        }, waitTimeoutMs);
        return banner;
    }

private:
    // Bare bytes on the plain link; packets of the given type on the framed one.
    void send(quint8 packetType, const QByteArray &bytes)
    {
        if (m_transport == FramedTcp)
            sendPacket(packetType, 0, bytes.constData(), bytes.size());
        else
            MachineLink::write(bytes);
    }

    Transport m_transport;
};

// Every line written as soon as the buffer rule lets it.
class BareStreamer
{
public:
    BareStreamer(BareLink &link, const QStringList &lines)
        : m_link(link)
    {
        for (const QString &line : lines)
            m_lists.enqueue(makeCommandEntry(line, PlainCommandMarker, -1));
        m_rows = lines.size();
    }

    int bufferLength() const { return m_lists.bufferLength(); }
    int answered() const { return m_answered; }

    // The lines of one pass leave in one write, as the window's sender writes them.
    void writeWhatFits()
    {
        QByteArray lines;
        while (!m_lists.commandQueue().isEmpty() && m_lists.canSendNext(false))
            m_link.appendLine(lines, commandLineBytes(m_lists.moveNextToSent()));
        if (!lines.isEmpty())
            m_link.writeLines(lines);
    }

    // Returns true once every line is answered.
    bool readReplies()
    {
        for (const QString &line : m_link.readLines()) {
            if ((line == QLatin1String("ok") || line.startsWith(QLatin1String("error:")))
                && !m_lists.sentCommands().isEmpty()) {
                m_lists.takeAnswered();
                ++m_answered;
            }
        }
        writeWhatFits();
        return m_answered == m_rows;
    }

private:
    BareLink &m_link;
    CommandLists m_lists;
    int m_rows = 0;
    int m_answered = 0;
};

// One run per iteration: a controller, the bare link to it opened and the controller reset,
// then run(link, controller); the link is closed afterwards.
void runWithBareLink(benchmark::State &state,
                     const std::function<void(BareLink &, const ControllerFixture &)> &run)
{
    const auto transport = Transport(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<ControllerFixture> controller = startController(state, transport);
        if (!controller)
            return;
        BareLink link(transport);
        if (link.open(*controller) && link.resetController())
            run(link, *controller);
        else
            state.SkipWithError("the controller could not be reached");
        MachineLink::close();
    }
}

// Writes every line as soon as it fits until all are answered or the run's time is up; returns
// the seconds taken.
double streamAll(BareStreamer &streamer)
{
    QEventLoop loop;
    QObject::connect(MachineLink::events(), &MachineLinkEvents::dataArrived, &loop, [&] {
        if (streamer.readReplies())
            loop.quit();
    });
    QTimer::singleShot(runTimeoutMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    streamer.writeWhatFits();
    loop.exec();
    QObject::disconnect(MachineLink::events(), &MachineLinkEvents::dataArrived, &loop, nullptr);
    return clock.elapsed() / 1000.0;
}

void BM_StreamBare(benchmark::State &state)
{
    const QStringList program = shortMoves(programRows(streamRows));
    runWithBareLink(state, [&](BareLink &link, const ControllerFixture &controller) {
        BareStreamer streamer(link, program);
        BufferSampler sampler([&] { return streamer.bufferLength(); });
        sampler.start();
        const double seconds = streamAll(streamer);
        sampler.stop();
        if (streamer.answered() != program.size())
            state.SkipWithError("not every line was answered");
        report(state, streamer.answered(), seconds, sampler, bytesLost(controller));
    });
}

// The same program as the window's check-mode job, its non-empty lines trimmed as the table
// holds them, streamed by the bare streamer after "$C".
void BM_CheckModeBare(benchmark::State &state)
{
    QStringList program;
    for (const QString &line : largestProgram()) {
        if (!line.trimmed().isEmpty())
            program << line.trimmed();
    }
    if (program.isEmpty()) {
        state.SkipWithError("the shared program corpus is not beside this checkout");
        return;
    }
    runWithBareLink(state, [&](BareLink &link, const ControllerFixture &) {
        BareStreamer enter(link, {QStringLiteral("$C")});
        if (streamAll(enter) > runTimeoutMs / 1000.0 || enter.answered() != 1) {
            state.SkipWithError("the controller did not enter check mode");
            return;
        }
        BareStreamer streamer(link, program);
        const double seconds = streamAll(streamer);
        if (streamer.answered() != program.size())
            state.SkipWithError("not every line was answered");
        state.SetIterationTime(seconds);
        state.counters["rows"] = program.size();
        state.counters["rows_per_s"] = streamer.answered() / seconds;
    });
}

// The controller asked for a report every 100 ms and its lines read, nothing else.
void BM_IdlePoller(benchmark::State &state)
{
    runWithBareLink(state, [&](BareLink &link, const ControllerFixture &) {
        int reports = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { link.requestStatus(); });
        QObject::connect(MachineLink::events(), &MachineLinkEvents::dataArrived, &poll, [&] {
            for (const QString &line : link.readLines())
                reports += line.startsWith(QLatin1Char('<'));
        });
        poll.start(idleQueryMs);
        const CpuShare cpu;
        runEventsFor(idleSpanMs);
        state.SetIterationTime(idleSpanMs / 1000.0);
        state.counters["cpu_share"] = cpu.ofOneCore();
        state.counters["reports"] = reports;
    });
}

// ---- The window

template<typename T>
T *widget(QWidget *window, const char *name)
{
    return window->findChild<T *>(QString::fromLatin1(name));
}

void dropProgram(frmMain &window, const QStringList &lines)
{
    QMimeData data;
    data.setText(lines.join(QLatin1Char('\n')));
    // A drop goes to the widget that accepted the drag's entry, as in a real drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

QString windowStatus(frmMain &window)
{
    return widget<QLineEdit>(&window, "txtStatus")->text();
}

// Connects (which resets the controller) and waits for it to report Idle; another controller
// left in Alarm by an earlier run is unlocked.
bool connectWindow(frmMain &window, const ControllerFixture &controller)
{
    auto *interface = widget<QComboBox>(&window, "comboInterface");
    if (controller.transport() == ControllerFixture::Transport::Serial) {
        interface->addItem(controller.devicePath());
        interface->setCurrentText(controller.devicePath());
        widget<QComboBox>(&window, "comboProtocol")->setCurrentIndex(0);
    } else {
        interface->setCurrentText(QStringLiteral("ETHERNET"));
        window.findChild<frmSettings *>()->setIpAddress(controller.host());
        window.setControllerTcpPort(controller.port());
    }
    widget<QPushButton>(&window, "btnConnect")->click();
    const auto readyState = [&] {
        return windowStatus(window) == QLatin1String("Idle") || windowStatus(window) == QLatin1String("Alarm");
    };
    if (!waitFor(readyState, waitTimeoutMs))
        return false;
    if (windowStatus(window) == QLatin1String("Alarm"))
        window.sendCommand(QStringLiteral("$X"));
    return waitFor([&] { return windowStatus(window) == QLatin1String("Idle"); }, waitTimeoutMs);
}

// One run per iteration: a controller, a window with the program connected to it, then
// run(window, controller); the link is closed afterwards.
void runWithWindow(benchmark::State &state, const QStringList &program,
                   const std::function<void(frmMain &, const ControllerFixture &)> &run)
{
    const auto transport = Transport(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<ControllerFixture> controller = startController(state, transport);
        if (!controller)
            return;
        frmMain window;
        window.show();
        dropProgram(window, program);
        if (connectWindow(window, *controller))
            run(window, *controller);
        else
            state.SkipWithError("the controller could not be reached");
        MachineLink::close();
    }
}

// Send pressed and the job followed to its box, which is closed as the operator's Ok.
// Returns false when the job did not end.
bool runJob(frmMain &window)
{
    QEventLoop loop;
    bool done = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &loop, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->text().startsWith(QLatin1String("Job done."))) {
            done = true;
            box->accept();
            loop.quit();
        }
    });
    QTimer::singleShot(runTimeoutMs, &loop, &QEventLoop::quit);
    watcher.start(5);
    widget<QAbstractButton>(&window, "cmdFileSend")->click();
    loop.exec();
    return done;
}

void BM_StreamWindowJob(benchmark::State &state)
{
    const QStringList program = shortMoves(programRows(streamRows));
    runWithWindow(state, program, [&](frmMain &window, const ControllerFixture &controller) {
        PaintCounter paints(widget<QWidget>(&window, "glwVisualizer"));
        BufferSampler sampler([&] { return window.bufferLength(); });
        const CpuShare cpu;
        QElapsedTimer clock;
        clock.start();
        sampler.start();
        const bool done = runJob(window);
        sampler.stop();
        const double seconds = clock.elapsed() / 1000.0;
        state.counters["cpu_share"] = cpu.ofOneCore();
        state.counters["frames_per_s"] = paints.frames / seconds;
        if (!done)
            state.SkipWithError("the job did not end");
        report(state, program.size(), seconds, sampler, bytesLost(controller));
    });
}

// A large program (MIRABEL_BENCH_SEGMENTS rows, 100 000 by default) streamed while the view
// shows the tool and the passed segments: the stream's rate and the frames the view painted.
void BM_StreamWindowJobLiveView(benchmark::State &state)
{
    const int segments = qEnvironmentVariableIsSet("MIRABEL_BENCH_SEGMENTS")
                             ? qEnvironmentVariableIntValue("MIRABEL_BENCH_SEGMENTS")
                             : 100000;
    const QStringList program = shortMoves(segments);
    runWithWindow(state, program, [&](frmMain &window, const ControllerFixture &controller) {
        PaintCounter paints(widget<QWidget>(&window, "glwVisualizer"));
        BufferSampler sampler([&] { return window.bufferLength(); });
        QElapsedTimer clock;
        clock.start();
        sampler.start();
        const bool done = runJob(window);
        sampler.stop();
        const double seconds = clock.elapsed() / 1000.0;
        state.counters["view_fps"] = paints.frames / seconds;
        state.counters["frames_painted"] = paints.frames;
        state.counters["image_builds"] = widget<GLWidget>(&window, "glwVisualizer")->cachedImageBuildCount();
        if (!done)
            state.SkipWithError("the job did not end");
        report(state, program.size(), seconds, sampler, bytesLost(controller));
    });
}

void BM_IdleWindow(benchmark::State &state)
{
    runWithWindow(state, shortMoves(programRows(idleProgramRows)), [&](frmMain &window, const ControllerFixture &) {
        window.findChild<frmSettings *>()->setQueryStateTime(idleQueryMs);
        // What connecting changed is shown first.
        runEventsFor(1000);
        PaintCounter paints(widget<QWidget>(&window, "glwVisualizer"));
        const CpuShare cpu;
        runEventsFor(idleSpanMs);
        state.SetIterationTime(idleSpanMs / 1000.0);
        state.counters["cpu_share"] = cpu.ofOneCore();
        state.counters["frames_painted"] = paints.frames;
    });
}

void BM_CheckModeJob(benchmark::State &state)
{
    const QStringList program = largestProgram();
    if (program.isEmpty()) {
        state.SkipWithError("the shared program corpus is not beside this checkout");
        return;
    }
    runWithWindow(state, program, [&](frmMain &window, const ControllerFixture &) {
        // A check run is there to find the rows the controller refuses: they are only listed.
        window.findChild<frmSettings *>()->setIgnoreErrors(true);
        widget<QCheckBox>(&window, "chkTestMode")->click();
        if (!waitFor([&] { return windowStatus(window) == QLatin1String("Check"); }, waitTimeoutMs)) {
            state.SkipWithError("the controller did not enter check mode");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const bool done = runJob(window);
        const double seconds = clock.elapsed() / 1000.0;
        if (!done)
            state.SkipWithError("the job did not end");
        state.SetIterationTime(seconds);
        state.counters["rows"] = program.size();
        state.counters["rows_per_s"] = program.size() / seconds;
    });
}

// With another controller only the link it speaks is measured.
void registerBenchmarks()
{
    QList<Transport> transports{PlainPty, FramedTcp};
    const QString other = otherController();
    if (!other.isEmpty())
        transports = {other.startsWith(QLatin1String("tcp:")) ? FramedTcp : PlainPty};
    const std::pair<const char *, void (*)(benchmark::State &)> benchmarks[] = {
        {"BM_StreamBare", BM_StreamBare},   {"BM_StreamWindowJob", BM_StreamWindowJob},
        {"BM_StreamWindowJobLiveView", BM_StreamWindowJobLiveView},
        {"BM_IdlePoller", BM_IdlePoller},   {"BM_IdleWindow", BM_IdleWindow},
        {"BM_CheckModeBare", BM_CheckModeBare}, {"BM_CheckModeJob", BM_CheckModeJob}};
    for (const auto &[name, function] : benchmarks) {
        for (Transport transport : transports) {
            benchmark::RegisterBenchmark(name, function)
                ->ArgName("framedTcp")
                ->Arg(transport)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kSecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The fixture takes another controller from the tests' variable; the benchmark's own one
    // is handed to it, and a test setting never redirects the benchmark.
    if (otherController().isEmpty())
        qunsetenv("MIRABEL_TEST_CONTROLLER");
    else
        qputenv("MIRABEL_TEST_CONTROLLER", otherController().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    startApplication();
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Ended here, not by the exit handlers: by then Qt's own statics are gone, and the
    // application's destructor would crash after the figures have been printed.
    MachineLink::resetState();
    application.reset();
    return 0;
}
