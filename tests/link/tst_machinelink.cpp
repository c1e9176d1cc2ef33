// The link over a real pseudo-terminal and a real loopback TCP server, and the module-level
// framing written and read through it.
#include "link/machinelink.h"
#include "link/pakt.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The controller's end of a pseudo-terminal; the link opens the other end by name.
class PseudoTerminal
{
public:
    // If openpty fails, the name stays empty and both descriptors stay -1, so a test can tell from
    // name() that it has no terminal.
    PseudoTerminal()
    {
        char name[256] = {};
        termios raw{};
        // Raw mode turns off echo, line buffering and the translation of CR and LF. Without it
        // "$X\r" or "ok\r\n" could reach the other end changed, and the byte-for-byte comparisons
        // would fail.
        cfmakeraw(&raw);
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) == 0) {
            m_name = QString::fromLocal8Bit(name);
            // The flag is added to those already set. With it a read on an empty terminal returns
            // -1 at once; a blocking read inside the wait in receive() would hold up the event
            // loop that the link needs to do its own work.
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PseudoTerminal()
    {
        // -1 stands for never opened or already closed by hangUp(), so a descriptor is not closed
        // a second time, when its number might already belong to something else.
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    QString name() const { return m_name; }
    // The device goes away as an unplugged adapter does.
    void hangUp()
    {
        ::close(m_master);
        m_master = -1;
    }
    // The bytes must go out in one write; a short or failed one is recorded as a test failure.
    void send(const QByteArray &bytes) { QCOMPARE(::write(m_master, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size())); }

    // Bytes the link wrote, waiting up to a bound for count of them.
    QByteArray receive(int count)
    {
        QByteArray received;
        // Each pass reads at most 512 bytes and appends them, so a reply arriving in pieces is put
        // together. After 3 s whatever has come is returned, and the caller's comparison shows
        // what is missing. Bytes beyond count are kept too, so surplus output also fails the
        // comparison.
        mirabel::test::waitUntil([&]() {
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, int(n));
            return received.size() >= count;
        }, 3000);
        return received;
    }

    // The same without running the event loop: what the link handed to the device itself.
    QByteArray receiveWithoutEvents(int count)
    {
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        // The loop sleeps in poll() on the descriptor and lets no Qt event through. Bytes that the
        // link had only queued for a later turn of the event loop would therefore not show up
        // here.
        while (received.size() < count && clock.elapsed() < 3000) {
            pollfd readable{m_master, POLLIN, 0};
            if (::poll(&readable, 1, int(3000 - clock.elapsed())) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, int(n));
        }
        return received;
    }

private:
    int m_master = -1;
    // Held open next to the descriptor the link opens by name. On Linux, reading the master fails
    // with EIO once no descriptor for the other end is left, so this one keeps the terminal usable
    // before the link opens it and after the link closes it.
    int m_slave = -1;
    QString m_name;
};

// A loopback server holding the one connection the link makes.
class LoopbackController
{
public:
    // Port 0 lets the system pick a free port, so tests do not collide over a fixed number; port()
    // tells which one it was.
    LoopbackController() { QVERIFY(m_server.listen(QHostAddress::LocalHost, 0)); }

    quint16 port() const { return m_server.serverPort(); }
    QTcpSocket *peer()
    {
        // The connection is taken from the server once and remembered; later calls return the same
        // socket without waiting. If none arrives within 3 s the result is null, which tests check
        // before using the socket.
        if (!m_peer && mirabel::test::waitUntil([&]() { return m_server.hasPendingConnections(); }, 3000))
            m_peer = m_server.nextPendingConnection();
        return m_peer;
    }
    QByteArray receive(int count)
    {
        QByteArray received;
        QTcpSocket *socket = peer();
        if (socket)
            mirabel::test::waitUntil([&]() {
                received += socket->readAll();
                return received.size() >= count;
            }, 3000);
        return received;
    }

private:
    QTcpServer m_server;
    // Owned by the server, as its child object, and deleted with it; nothing here deletes it.
    QTcpSocket *m_peer = nullptr;
};

} // namespace

class tst_MachineLink : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The link and the packet receiver are reached through static and free functions, so what
        // one test leaves in them would be there for the next. Both are reset before each test.
        MachineLink::resetState();
        resetPacketState();
    }

    void cleanup()
    {
        // QtTest runs this after a failed test as well, so a link left open by an early return is
        // dropped here.
        MachineLink::resetState();
    }

    void startsClosedOnTheSerialInterface()
    {
        QCOMPARE(MachineLink::linkInterface(), LinkInterface::Serial);
        QVERIFY(!MachineLink::isOpen());
        QVERIFY(!MachineLink::canReadLine());
        // Reading from a closed link yields an empty array and no bytes waiting.
        QCOMPARE(MachineLink::readLine(), QByteArray());
        QCOMPARE(MachineLink::bytesAvailable(), qint64(0));
    }

    void serialLinesBothWays()
    {
        PseudoTerminal terminal;
        QVERIFY(!terminal.name().isEmpty());
        QVERIFY2(MachineLink::openSerial(terminal.name(), 115200), qPrintable(MachineLink::errorString()));
        QVERIFY(MachineLink::isOpen());

        QCOMPARE(MachineLink::write(QByteArray("$X\r")), qint64(3));
        QCOMPARE(terminal.receive(3), QByteArray("$X\r"));

        // The spy has to exist before the bytes are sent, as it records only signals emitted after
        // its creation.
        QSignalSpy arrived(MachineLink::events(), &MachineLinkEvents::dataArrived);
        terminal.send("[MSG:Caution: Unlocked]\r\nok\r\n");
        QVERIFY(mirabel::test::waitUntil([]() { return MachineLink::canReadLine(); }));
        QVERIFY(arrived.count() > 0);
        QCOMPARE(MachineLink::readLine(), QByteArray("[MSG:Caution: Unlocked]\r\n"));
        // Both lines were sent in one write but may arrive apart, so the second is waited for
        // separately. readLine() keeps the "\r\n", as the comparisons show.
        QVERIFY(mirabel::test::waitUntil([]() { return MachineLink::canReadLine(); }));
        QCOMPARE(MachineLink::readLine(), QByteArray("ok\r\n"));
        QVERIFY(!MachineLink::canReadLine());

        MachineLink::close();
        QVERIFY(!MachineLink::isOpen());
    }

    // A reply frees room in the controller's buffer and the next line is written within the
    // same pass: it must reach the device then, not when the event loop next turns.
    void serialWriteReachesTheDeviceAtOnce()
    {
        PseudoTerminal terminal;
        QVERIFY2(MachineLink::openSerial(terminal.name(), 115200), qPrintable(MachineLink::errorString()));
        QCOMPARE(MachineLink::write(QByteArray("G1 X1\r")), qint64(6));
        // Six bytes are five characters and the CR; the next write carries two such lines, hence
        // 12.
        QCOMPARE(terminal.receiveWithoutEvents(6), QByteArray("G1 X1\r"));
        QCOMPARE(MachineLink::write(QByteArray("G1 X2\rG1 X3\r")), qint64(12));
        QCOMPARE(terminal.receiveWithoutEvents(12), QByteArray("G1 X2\rG1 X3\r"));
    }

    void serialPortThatCannotOpen()
    {
        QVERIFY(!MachineLink::openSerial(QStringLiteral("/dev/mirabel-no-such-port"), 115200));
        QVERIFY(!MachineLink::isOpen());
        QVERIFY(!MachineLink::errorString().isEmpty());
    }

    void serialDeviceVanishingIsALostLink()
    {
        PseudoTerminal terminal;
        QVERIFY(MachineLink::openSerial(terminal.name(), 115200));
        QSignalSpy lost(MachineLink::events(), &MachineLinkEvents::linkLost);
        terminal.hangUp();
        // The loss must be reported and the link must then count as closed, without a call to
        // close().
        QVERIFY(mirabel::test::waitUntil([&]() { return lost.count() == 1; }));
        QVERIFY(!MachineLink::isOpen());
    }

    void tcpLinesBothWays()
    {
        LoopbackController controller;
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), controller.port()));
        QVERIFY(MachineLink::isOpen());
        QCOMPARE(MachineLink::linkInterface(), LinkInterface::Ethernet);
        QCOMPARE(MachineLink::host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(MachineLink::port(), controller.port());

        QCOMPARE(MachineLink::write("?", 1), qint64(1));
        QCOMPARE(controller.receive(1), QByteArray("?"));

        controller.peer()->write("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
        QVERIFY(mirabel::test::waitUntil([]() { return MachineLink::canReadLine(); }));
        QCOMPARE(MachineLink::readLine(), QByteArray("<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n"));
    }

    void tcpConnectRefused()
    {
        quint16 closedPort = 0;
        {
            // The server lives only in this block. It obtains a port that was free a moment ago,
            // and its destructor stops listening, so the connection attempt below finds nobody
            // there.
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            closedPort = server.serverPort();
        }
        QVERIFY(!MachineLink::connectTcp(QStringLiteral("127.0.0.1"), closedPort));
        QVERIFY(!MachineLink::isOpen());
        QVERIFY(!MachineLink::errorString().isEmpty());
    }

    // The peer going away closes the link and says so, instead of leaving it "open".
    void peerClosingIsALostLink()
    {
        LoopbackController controller;
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), controller.port()));
        QSignalSpy lost(MachineLink::events(), &MachineLinkEvents::linkLost);
        // Accepts the connection first; until then there is no socket on this side to close.
        QVERIFY(controller.peer());
        controller.peer()->close();
        QVERIFY(mirabel::test::waitUntil([&]() { return lost.count() == 1; }));
        QVERIFY(!MachineLink::isOpen());
    }

    void reconnectingIsNoLostLink()
    {
        LoopbackController first;
        LoopbackController second;
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), first.port()));
        // Created after the first connection, so it watches just the switch. The first server
        // stays alive to the end of the test, and a loss counted here could only come from the
        // link replacing its own connection.
        QSignalSpy lost(MachineLink::events(), &MachineLinkEvents::linkLost);
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), second.port()));
        QVERIFY(MachineLink::isOpen());
        // Waiting for the second connection also runs the event loop, which gives a late loss
        // signal the chance to arrive before the count is checked.
        QVERIFY(second.peer());
        QCOMPARE(lost.count(), 0);
    }

    void closeClosesPortAndSocket()
    {
        PseudoTerminal terminal;
        LoopbackController controller;
        QVERIFY(MachineLink::openSerial(terminal.name(), 115200));
        // The serial port was opened before this and not closed by the test, so the single close()
        // below has to leave neither the port nor the socket open.
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), controller.port()));
        QTcpSocket *peer = controller.peer();
        QVERIFY(peer);
        QSignalSpy lost(MachineLink::events(), &MachineLinkEvents::linkLost);

        MachineLink::close();
        QVERIFY(!MachineLink::isOpen());
        // The far end learns of the close through its own socket events, so its state is waited
        // for. A close asked for by the program is not a lost link, hence the count of 0.
        QVERIFY(mirabel::test::waitUntil([&]() { return peer->state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(lost.count(), 0);
        // The port is free again: it opens, which it would not while still open.
        QVERIFY(MachineLink::openSerial(terminal.name(), 115200));
    }

    void resetStateForgetsEverything()
    {
        LoopbackController controller;
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), controller.port()));
        // Connecting set the interface to Ethernet and stored the host; the reset has to bring
        // back the starting values as well as close the socket.
        MachineLink::resetState();
        QCOMPARE(MachineLink::linkInterface(), LinkInterface::Serial);
        QCOMPARE(MachineLink::host(), QString());
        QVERIFY(!MachineLink::isOpen());
    }

    void framedTrafficOverTcp()
    {
        LoopbackController controller;
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), controller.port()));

        QCOMPARE(sendPacket(Pakt::ControlPacket, 0, "?", 1), 0);
        // Nine bytes for a payload of one: eight of framing, then 3F, the "?" itself.
        QCOMPARE(controller.receive(9), QByteArray::fromHex("550100000001CA003F"));
        // A payload of 257 bytes gives 1 where the packet above gave 0. The temporary array lives
        // until the whole statement ends, so the pointer stays valid during the call.
        QCOMPARE(sendPacket(Pakt::CommandPacket, 0, QByteArray(257, 'G').constData(), 257), 1);

        // The five bytes of noise belong to no packet. The receiver has to pass over them and
        // still find the packet behind them.
        controller.peer()->write(Pakt::encodePacket(Pakt::CommandPacket, 0, QByteArray("ok"))
                                 + QByteArray("noise")
                                 + Pakt::encodePacket(Pakt::CommandPacket, 0, QByteArray("<Idle|MPos:0,0,0>")));
        QStringList received;
        // Packets may be handed over in one batch or several, so the list is kept outside the
        // lambda and grows from pass to pass.
        QVERIFY(mirabel::test::waitUntil([&]() {
            for (const Pakt::ReceiveSlot &slot : takeArrivedPackets())
                received << slot.payloadText();
            return received.size() >= 2;
        }));
        // Comparing the whole list checks the order and also that the noise produced no entry of
        // its own.
        QCOMPARE(received, (QStringList{"ok", "<Idle|MPos:0,0,0>"}));
    }

    // The receiver as it runs without the mend: one state per poll, one take per tick.
    void singleStepsOverTheLink()
    {
        LoopbackController controller;
        QVERIFY(MachineLink::connectTcp(QStringLiteral("127.0.0.1"), controller.port()));
        QVERIFY(controller.peer());
        const QByteArray bytes = Pakt::encodePacket(Pakt::CommandPacket, 0, QByteArray("ok"));
        controller.peer()->write(bytes);
        // The whole packet must be waiting before the first poll; otherwise a poll could find too
        // few bytes and the count of steps below would depend on timing.
        QVERIFY(mirabel::test::waitUntil([&]() { return MachineLink::bytesAvailable() == bytes.size(); }));
        Pakt::ReceiveSlot slot;
        pollReceiver();
        pollReceiver();
        // Two polls are not enough for a packet to be taken; the third completes it.
        QVERIFY(!takePacket(slot));
        pollReceiver();
        QVERIFY(takePacket(slot));
        QCOMPARE(slot.payloadText(), QStringLiteral("ok"));
    }
};

MIRABEL_TEST_MAIN(tst_MachineLink)
#include "tst_machinelink.moc"
