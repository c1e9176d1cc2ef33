// Replies per second over the framed protocol on real loopback TCP, with the window's
// dialogue timing (sender every 30 ms with at most 4 lines and the 125-character rule,
// receiver every 10 ms). Baseline: the receiver advancing one state per tick and taking one
// packet; measured: every packet complete in the tick taken at once.
#include "dialogue/commandqueue.h"
#include "link/machinelink.h"
#include "link/pakt.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Timers and sockets need an application object, and BENCHMARK_MAIN leaves no place to create one.
// QCoreApplication keeps references to argc and argv, so these are static too and live as long as
// it does.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_framed_replies";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A controller that answers every command packet with an "ok" packet at once.
class AnsweringPeer
{
public:
    AnsweringPeer()
    {
        // Port 0 lets the system pick a free port, which port() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this]() {
            m_socket = m_server.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, [this]() { answer(); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // TCP may split a packet or join several in one read. Bytes and receiver are members, so an
    // unfinished packet waits for the next readyRead, while one call may send several replies.
    void answer()
    {
        m_bytes.append(m_socket->readAll());
        const QByteArray ok = Pakt::encodePacket(Pakt::CommandPacket, 0, QByteArray("ok"));
        for (const Pakt::ReceiveSlot &packet : m_receiver.takeArrived(m_bytes)) {
            if (packet.type() == Pakt::CommandPacket)
                m_socket->write(ok);
        }
    }

    QTcpServer m_server;
    // Owned by the server as its Qt child, so it is not deleted here.
    QTcpSocket *m_socket = nullptr;
    Pakt::BufferSource m_bytes;
    Pakt::Receiver m_receiver;
};

enum ReceiveMode { OneStepPerTick = 0, EveryArrivedPacket = 1 };

// At four lines every 30 ms, sending takes at least 50 passes, or 1.5 s. Taking one packet per 10
// ms tick needs at least 2 s, so there the receiver sets the pace.
constexpr int repliesPerRun = 200;

void BM_FramedReplies(benchmark::State &state)
{
    application();
    const auto mode = ReceiveMode(state.range(0));
    AnsweringPeer peer;
    if (!MachineLink::connectTcp(QStringLiteral("127.0.0.1"), peer.port())) {
        state.SkipWithError("no loopback connection");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        // The receiving functions used below take no receiver argument, so their state outlives a
        // run and must be cleared before the next.
        resetPacketState();
        CommandLists lists;
        for (int i = 0; i < repliesPerRun; ++i)
            lists.enqueue(makeCommandEntry(QStringLiteral("G4P0"), PlainCommandMarker, -1));
        int answered = 0;
        QEventLoop loop;
        QTimer sender;
        QObject::connect(&sender, &QTimer::timeout, [&]() {
            for (int pass = 0; pass < maxCommandsPerSendPass && !lists.commandQueue().isEmpty(); ++pass) {
                // A line that may not go yet stays in the queue for a later tick, after
                // takeAnswered has cleared some of the sent ones.
                if (!lists.canSendNext(false))
                    break;
                // The entry joins the sent list before its bytes leave, so it is there when the
                // reply is matched.
                const QByteArray line = commandLineBytes(lists.moveNextToSent());
                sendPacket(Pakt::CommandPacket, 0, line.constData(), line.size());
            }
        });
        QTimer receiver;
        QObject::connect(&receiver, &QTimer::timeout, [&]() {
            QList<Pakt::ReceiveSlot> packets;
            if (mode == OneStepPerTick) {
                pollReceiver();
                Pakt::ReceiveSlot packet;
                if (takePacket(packet))
                    packets.append(packet);
            } else {
                packets = takeArrivedPackets();
            }
            // A packet counts only while a sent line is waiting. Stray packets therefore cannot
            // push the count past repliesPerRun, and the equality test that ends the loop is not
            // skipped over.
            for (int i = 0; i < packets.size() && !lists.sentCommands().isEmpty(); ++i) {
                lists.takeAnswered();
                ++answered;
            }
            if (answered == repliesPerRun)
                loop.quit();
        });
        // Ends the run if a reply is lost, since the loop would otherwise wait for ever. With the
        // loop as context, the shot is dropped once the loop is destroyed.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        sender.start(30);
        receiver.start(10);
        loop.exec();
        seconds = clock.elapsed() / 1000.0;
        // The run's length is reported by hand because it is mostly waiting on timers, which
        // processor time would not show.
        state.SetIterationTime(seconds);
        if (answered != repliesPerRun)
            state.SkipWithError("not every reply arrived");
    }
    state.counters["replies_per_s"] = repliesPerRun / seconds;
    MachineLink::close();
}

} // namespace

BENCHMARK(BM_FramedReplies)
    ->ArgName("everyArrivedPacket")
    ->Arg(OneStepPerTick)
    ->Arg(EveryArrivedPacket)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
