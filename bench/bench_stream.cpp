// Streaming a 20 000-row program of short moves to the virtual controller at full speed
// (its clock 1000 times faster than real time, so the controller never holds a line back):
// plain lines over a pseudo-terminal and framed packets over loopback TCP.
//
// Measured: the real window's job (Send pressed, job-done box closed), rows per second and
// the share of time the controller's receive buffer held less than half of its 128 bytes
// (counted as the sender counts it: the characters written and not yet answered).
// Baseline: a bare character-counting streamer over the same link to the same controller
// that writes the next line the moment it fits, so the ratio shows what the window's
// sender timing (every 30 ms, at most 4 lines) leaves of what link and controller allow.
#include "app/application.h"
#include "app/frmmain.h"
#include "dialogue/commandqueue.h"
#include "grblsimulator.h"
#include "link/machinelink.h"
#include "link/pakt.h"
#include "ptyfrontend.h"
#include "settings/frmsettings.h"
#include "tcpfrontend.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using mirabel::sim::GrblSimulator;

// MIRABEL_BENCH_ROWS shortens the program for a quick look.
int programRows()
{
    const int rows = qEnvironmentVariableIntValue("MIRABEL_BENCH_ROWS");
    return rows > 1 ? rows : 20000;
}
constexpr int halfBuffer = 64;               // of the controller's 128-byte receive buffer
constexpr int runTimeoutMs = 15 * 60 * 1000;

enum Transport { PlainPty = 0, FramedTcp = 1 };

QApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_stream";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto created = std::make_unique<QApplication>(argc, argv);
        initMirabelResources();
        return created;
    }();
    return *app;
}

// Short moves around a 1 mm square: each line is about 20 characters.
QStringList shortMoves()
{
    QStringList lines{QStringLiteral("G21 G90 G1 F3000")};
    static const char *const corners[] = {"X1 Y0", "X1 Y1", "X0 Y1", "X0 Y0"};
    const int rows = programRows();
    while (lines.size() < rows)
        lines << QStringLiteral("G1 %1 Z-0.%2").arg(QLatin1String(corners[lines.size() % 4])).arg(lines.size() % 10);
    return lines;
}

// The virtual controller and its front end for one run.
struct Controller
{
    explicit Controller(Transport transport)
    {
        mirabel::sim::SimOptions options;
        options.speed = 1000;
        simulator = std::make_unique<GrblSimulator>(options);
        simulator->start();
        if (transport == PlainPty) {
            pty = std::make_unique<mirabel::sim::PtyFrontEnd>(*simulator);
            ok = pty->open();
        } else {
            tcp = std::make_unique<mirabel::sim::TcpFrontEnd>(*simulator);
            ok = tcp->listen(QHostAddress::LocalHost, 0, false);
        }
    }

    std::unique_ptr<GrblSimulator> simulator;
    std::unique_ptr<mirabel::sim::PtyFrontEnd> pty;
    std::unique_ptr<mirabel::sim::TcpFrontEnd> tcp;
    bool ok = false;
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

void report(benchmark::State &state, int rows, double seconds, const BufferSampler &sampler, qint64 bytesLost)
{
    state.SetIterationTime(seconds);
    state.counters["rows_per_s"] = rows / seconds;
    state.counters["below_half_share"] = sampler.belowHalfShare();
    state.counters["bytes_lost"] = double(bytesLost);
}

// ---- The baseline: every line written as soon as the buffer rule lets it

class BareStreamer
{
public:
    BareStreamer(Transport transport, const QStringList &lines)
        : m_transport(transport)
    {
        for (const QString &line : lines)
            m_lists.enqueue(makeCommandEntry(line, PlainCommandMarker, -1));
        m_rows = lines.size();
    }

    int bufferLength() const { return m_lists.bufferLength(); }
    int answered() const { return m_answered; }

    void writeWhatFits()
    {
        while (!m_lists.commandQueue().isEmpty() && m_lists.canSendNext(false)) {
            const QByteArray bytes = commandLineBytes(m_lists.moveNextToSent());
            if (m_transport == FramedTcp)
                sendPacket(Pakt::CommandPacket, 0, bytes.constData(), bytes.size());
            else
                MachineLink::write(bytes);
        }
    }

    // Returns true once every line is answered.
    bool readReplies()
    {
        QStringList lines;
        if (m_transport == FramedTcp) {
            for (const Pakt::ReceiveSlot &packet : takeArrivedPackets())
                lines << packet.payloadText().trimmed();
        } else {
            while (MachineLink::canReadLine())
                lines << QString::fromLatin1(MachineLink::readLine()).trimmed();
        }
        for (const QString &line : lines) {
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
    Transport m_transport;
    CommandLists m_lists;
    int m_rows = 0;
    int m_answered = 0;
};

bool openLink(Transport transport, const Controller &controller)
{
    if (transport == FramedTcp) {
        resetPacketState();
        return MachineLink::connectTcp(QStringLiteral("127.0.0.1"), controller.tcp->port());
    }
    return MachineLink::openSerial(controller.pty->devicePath(), 115200);
}

void BM_StreamBare(benchmark::State &state)
{
    application();
    const auto transport = Transport(state.range(0));
    const QStringList program = shortMoves();
    for (auto _ : state) {
        Controller controller(transport);
        if (!controller.ok || !openLink(transport, controller)) {
            state.SkipWithError("the virtual controller could not be reached");
            return;
        }
        BareStreamer streamer(transport, program);
        BufferSampler sampler([&] { return streamer.bufferLength(); });
        QEventLoop loop;
        QObject::connect(MachineLink::events(), &MachineLinkEvents::dataArrived, &loop, [&] {
            if (streamer.readReplies())
                loop.quit();
        });
        QTimer::singleShot(runTimeoutMs, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        sampler.start();
        streamer.writeWhatFits();
        loop.exec();
        sampler.stop();
        const double seconds = clock.elapsed() / 1000.0;
        QObject::disconnect(MachineLink::events(), &MachineLinkEvents::dataArrived, &loop, nullptr);
        MachineLink::close();
        if (streamer.answered() != program.size())
            state.SkipWithError("not every line was answered");
        report(state, streamer.answered(), seconds, sampler, controller.simulator->bytesLost());
    }
}

// ---- The window's job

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

bool connectWindow(frmMain &window, Transport transport, const Controller &controller)
{
    auto *interface = widget<QComboBox>(&window, "comboInterface");
    if (transport == PlainPty) {
        interface->addItem(controller.pty->devicePath());
        interface->setCurrentText(controller.pty->devicePath());
        widget<QComboBox>(&window, "comboProtocol")->setCurrentIndex(0);
    } else {
        interface->setCurrentText(QStringLiteral("ETHERNET"));
        window.findChild<frmSettings *>()->setIpAddress(QStringLiteral("127.0.0.1"));
        window.setControllerTcpPort(controller.tcp->port());
    }
    widget<QPushButton>(&window, "btnConnect")->click();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (widget<QLineEdit>(&window, "txtStatus")->text() == QLatin1String("Idle"))
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
    return widget<QLineEdit>(&window, "txtStatus")->text() == QLatin1String("Idle");
}

void BM_StreamWindowJob(benchmark::State &state)
{
    application();
    const auto transport = Transport(state.range(0));
    const QStringList program = shortMoves();
    for (auto _ : state) {
        Controller controller(transport);
        frmMain window;
        window.show();
        dropProgram(window, program);
        if (!controller.ok || !connectWindow(window, transport, controller)) {
            state.SkipWithError("the virtual controller could not be reached");
            return;
        }
        BufferSampler sampler([&] { return window.bufferLength(); });
        QEventLoop loop;
        bool done = false;
        // The job ends with its box; closing it is the operator's Ok.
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
        QElapsedTimer clock;
        clock.start();
        sampler.start();
        watcher.start(5);
        widget<QAbstractButton>(&window, "cmdFileSend")->click();
        loop.exec();
        sampler.stop();
        const double seconds = clock.elapsed() / 1000.0;
        MachineLink::close();
        if (!done)
            state.SkipWithError("the job did not end");
        report(state, program.size(), seconds, sampler, controller.simulator->bytesLost());
    }
}

} // namespace

BENCHMARK(BM_StreamBare)->ArgName("framedTcp")->Arg(PlainPty)->Arg(FramedTcp)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_StreamWindowJob)->ArgName("framedTcp")->Arg(PlainPty)->Arg(FramedTcp)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
