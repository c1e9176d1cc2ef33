// The virtual controller end to end: a sender on a real pseudo-terminal (plain protocol) or a
// real loopback socket (packet framing) sees what it would see from a GRBL 1.1 controller.
#include "controllerclient.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "tcpfrontend.h"
#include "link/pakt.h"
#include "testsupport.h"

#include <QtTest>

using mirabel::sim::GrblSimulator;
using mirabel::test::ControllerFixture;

namespace {
const QByteArray banner = "Grbl 1.1h ['$' for help]";
// These tests are about the virtual controller: another one named in the environment is not it.
constexpr auto ownSimulator = ControllerFixture::Source::OwnSimulator;

// Starts the fixture while MIRABEL_TEST_CONTROLLER names address, then gives the variable back,
// so that a run against another controller goes on as it began.
bool startNaming(ControllerFixture &fixture, const QByteArray &address, QString *error = nullptr)
{
    // An unset variable has to be removed again afterwards, not left behind with an empty value.
    const bool wasSet = qEnvironmentVariableIsSet("MIRABEL_TEST_CONTROLLER");
    const QByteArray before = qgetenv("MIRABEL_TEST_CONTROLLER");
    qputenv("MIRABEL_TEST_CONTROLLER", address);
    const bool started = fixture.start(error);
    if (wasSet)
        qputenv("MIRABEL_TEST_CONTROLLER", before);
    else
        qunsetenv("MIRABEL_TEST_CONTROLLER");
    return started;
}

// Reads one number of a status report: from "<Idle|MPos:1.000,2.000,3.000|FS:0,0>", name "MPos"
// and index 1 give 2.0. A missing field gives NaN, which fails comparisons such as "> 5"; an index
// past the last number gives 0.
double field(const QByteArray &report, const QByteArray &name, int index)
{
    const int start = report.indexOf(name + ":");
    if (start < 0)
        return qQNaN();
    const QByteArray rest = report.mid(start + name.size() + 1);
    const QByteArray value = rest.left(rest.indexOf(rest.contains('|') ? '|' : '>'));
    const QByteArray clean = value.endsWith('>') ? value.chopped(1) : value;
    return clean.split(',').value(index).toDouble();
}
} // namespace

// A test paired with a _data function runs once per row, and the row's framed column selects
// terminal or TCP. connect() fetches that column, so it can be called only from such a test; the
// others set up their own controller.
class tst_GrblSimulator : public QObject
{
    Q_OBJECT

    // One controller and one connected client for the current test row.
    struct Bench
    {
        // The client is declared after the fixture and is therefore destroyed first, closing its
        // connection while the controller still exists.
        std::unique_ptr<ControllerFixture> fixture;
        std::unique_ptr<ControllerClient> client;
        GrblSimulator *sim() const { return fixture->simulator(); }
    };

    // Starts a controller, connects a client and hands both over with an empty line list. Inside
    // this class the name hides QObject::connect(), which would have to be called with its class
    // name.
    Bench connect(const mirabel::sim::SimOptions &options = ControllerFixture::defaultOptions())
    {
        QFETCH(bool, framed);
        Bench bench;
        bench.fixture = std::make_unique<ControllerFixture>(framed ? ControllerFixture::Transport::Tcp
                                                                   : ControllerFixture::Transport::Serial,
                                                            options, ownSimulator);
        QString error;
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // Bench; qFatal ends the run instead.
        if (!bench.fixture->start(&error))
            qFatal("controller did not start: %s", qPrintable(error));
        bench.client = std::make_unique<ControllerClient>();
        if (!bench.client->connectTo(*bench.fixture))
            qFatal("cannot connect to %s", qPrintable(bench.fixture->address()));
        // The reset puts the controller into a known state, and the awaited banner proves that
        // both directions work.
        bench.client->sendRealtime(0x18);
        if (!mirabel::test::waitUntil([&] { return bench.client->lines.contains(banner); }))
            qFatal("no banner after a reset");
        // Tests compare lines from index 0, so the reset's own output must be gone before they
        // send their first command.
        bench.client->lines.clear();
        return bench;
    }

    void transports()
    {
        QTest::addColumn<bool>("framed");
        QTest::newRow("pty") << false;
        QTest::newRow("tcp") << true;
    }

private slots:
    void resetAnswersWithTheBanner_data() { transports(); }
    void resetAnswersWithTheBanner()
    {
        Bench b = connect();
        // Sets an offset, so that the reset below has something to clear.
        b.client->sendLine("G92X5");
        QVERIFY(b.client->waitForLine("ok"));
        b.client->sendRealtime(0x18);
        QVERIFY(b.client->waitForLine(banner));
        // The list is now "ok", an empty line and the banner, so the banner is at index 2 and the
        // entry before it is the empty one.
        const int at = int(b.client->lines.indexOf(banner));
        QCOMPARE(b.client->lines.at(at - 1), QByteArray()); // an empty line comes first
        // A reset clears G92 but keeps the machine position.
        b.client->sendLine("$#");
        QVERIFY(b.client->waitForLine("[G92:0.000,0.000,0.000]"));
    }

    void characterCountingStreamsWithoutLoss_data() { transports(); }
    void characterCountingStreamsWithoutLoss()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 2000;
        Bench b = connect(options);
        QByteArrayList program;
        // X steps through seven values and Y through five, so the pattern repeats only after 35
        // lines and neighbouring lines differ. A lost or swapped line then shows up in the
        // comparison with the received lines.
        for (int i = 0; i < 300; ++i)
            program << QByteArray("G1X%1Y%2F3000").replace("%1", QByteArray::number((i % 7) * 1.5))
                           .replace("%2", QByteArray::number((i % 5) * 0.5));
        int next = 0;
        QVERIFY(mirabel::test::waitUntil(
            [&] {
                // Every unanswered line still takes room in the controller's buffer.
                int inBuffer = 0;
                // Replies come in the order of the lines, so the number of replies is also the
                // index of the first unanswered line. The extra 1 is the CR. "G1X1.5Y1.5F3000"
                // takes 15 + 1 = 16 bytes, and eight such lines fill the 128 bytes exactly.
                for (int i = b.client->replies(); i < next; ++i)
                    inBuffer += int(program.at(i).size()) + 1;
                while (next < program.size() && inBuffer + program.at(next).size() + 1 <= 128) {
                    b.client->sendLine(program.at(next));
                    inBuffer += int(program.at(next).size()) + 1;
                    ++next;
                }
                return b.client->replies() == program.size();
            },
            60000));
        // replies() counts errors too, so this comparison is what shows that no line was refused.
        QCOMPARE(b.client->count("ok"), program.size());
        QCOMPARE(b.sim()->bytesLost(), 0);
        QByteArrayList received = b.sim()->receivedLines();
        QCOMPARE(received, program);
        // An "ok" says that a move was accepted, not that it has ended; the idle report shows that
        // the queue has run empty.
        QVERIFY(!b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Idle"); }).isEmpty());
    }

    void overrunningTheBufferLosesBytes_data() { transports(); }
    void overrunningTheBufferLosesBytes()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 1; // slow moves keep the planner full while the burst arrives
        Bench b = connect(options);
        QByteArray burst;
        // The burst is 30 lines of 10 bytes and 30 of 9, 570 bytes in all. The 15 moves that fit
        // the planner use up 143 of them and the receive buffer holds 128, so much of the rest has
        // nowhere to go.
        for (int i = 0; i < 60; ++i)
            burst += "G1X" + QByteArray::number(i % 2 ? 0 : 10) + "F100\r";
        if (b.client->framed()) {
            // split() leaves an empty piece after the last CR, which would otherwise go out as a
            // line of its own.
            for (const QByteArray &line : burst.split('\r'))
                if (!line.isEmpty())
                    b.client->sendLine(line);
        } else {
            b.client->writeRaw(burst);
        }
        QVERIFY(mirabel::test::waitUntil([&] { return b.sim()->bytesLost() > 0; }));
        QVERIFY(b.client->waitForReplies(15));
        // This must be checked before a block ends and frees a place. The first move is 10 mm at
        // 100 mm/min, six seconds at speed 1.
        QCOMPARE(b.client->replies(), 15); // the planner holds 15 blocks; the rest waits or is lost
    }

    void fullPlannerHoldsBackTheReply_data() { transports(); }
    void fullPlannerHoldsBackTheReply()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 1;
        Bench b = connect(options);
        for (int i = 0; i < 17; ++i)
            b.client->sendLine(i % 2 ? "G1X0F60" : "G1X10F60"); // ten seconds a block
        // Fifteen lines fill the planner. The sixteenth has been read but waits unanswered for a
        // free place, and the seventeenth is still in the receive buffer.
        QVERIFY(mirabel::test::waitUntil([&] { return b.sim()->receivedLines().size() == 16; }));
        QVERIFY(b.client->waitForReplies(15));
        QCOMPARE(b.sim()->queuedBlocks(), 15);
        QCOMPARE(b.client->replies(), 15);
        // The last two replies need two blocks to finish. That is 20 seconds at speed 1, longer
        // than waitForReplies() allows by default, but 40 ms at speed 500.
        b.sim()->setSpeed(500);
        QVERIFY(b.client->waitForReplies(17));
        QCOMPARE(b.client->count("ok"), 17);
    }

    void feedHoldAndResume_data() { transports(); }
    void feedHoldAndResume()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        // 100 mm at 600 mm/min take ten seconds, at speed 5 still two: enough time to see the move
        // under way and to hold it before its end.
        options.speed = 5;
        Bench b = connect(options);
        b.client->sendLine("G1X100F600");
        QVERIFY(b.client->waitForLine("ok"));
        QVERIFY(!b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Run") && field(r, "MPos", 0) > 5; }).isEmpty());
        b.client->writeRaw("!"); // the pause button writes it bare, also when framed
        // "Hold:0" is reported once the machine has come to rest, "Hold:1" while it still slows
        // down; the position is therefore read only after the stop.
        const QByteArray held = b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Hold:0"); });
        QVERIFY(!held.isEmpty());
        const double stoppedAt = field(held, "MPos", 0);
        QVERIFY(stoppedAt > 0.0 && stoppedAt < 100.0);
        // A second report with the same position shows that the axis really stands still during
        // the hold.
        const QByteArray later = b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Hold:0"); });
        QCOMPARE(field(later, "MPos", 0), stoppedAt);
        b.client->sendLine("G4P0"); // not read while held
        b.client->writeRaw("~");
        QVERIFY(!b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Run"); }).isEmpty());
        b.sim()->setSpeed(200);
        const QByteArray done = b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Idle"); });
        // The resumed move still ends at its programmed target, so the hold has cost no distance.
        QCOMPARE(field(done, "MPos", 0), 100.0);
        // The first reply was for G1, the second is for the G4P0 sent during the hold: the line
        // was kept and answered after the resume.
        QVERIFY(b.client->waitForReplies(2));
    }

    void checkModeParsesWithoutMoving_data() { transports(); }
    void checkModeParsesWithoutMoving()
    {
        Bench b = connect();
        b.client->sendLine("$C");
        QVERIFY(b.client->waitForLine("[MSG:Enabled]"));
        b.client->sendLine("G0X50");
        // Check mode still judges the lines: this one is refused with error:20, and the M30 after
        // it is answered as usual.
        b.client->sendLine("G5");
        b.client->sendLine("M30");
        // Four commands give four replies but six lines, since $C and M30 each send a message
        // ahead of their "ok".
        QVERIFY(b.client->waitForReplies(4));
        QCOMPARE(b.client->lines.mid(0, 6), QByteArrayList({"[MSG:Enabled]", "ok", "ok", "error:20", "[MSG:Pgm End]", "ok"}));
        const QByteArray report = b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Check"); });
        QCOMPARE(field(report, "MPos", 0), 0.0);
        // Removes the first $C's output and the polled reports, so that the comparison from index
        // 0 sees the second $C.
        b.client->lines.clear();
        b.client->sendLine("$C");
        // Leaving check mode resets the controller, which is why a banner follows the "ok".
        QVERIFY(b.client->waitForLine(banner));
        QCOMPARE(b.client->lines.mid(0, 2), QByteArrayList({"[MSG:Disabled]", "ok"}));
        QVERIFY(!b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Idle"); }).isEmpty());
    }

    void probingFindsASlopedSurface_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QByteArray>("move");
        QTest::addColumn<QByteArray>("expected");
        // The expected heights follow from the surface set in the test, -5 + 0.1x + 0.05y: at
        // 20,10 that is -5 + 2 + 0.5 = -2.5, and at -40,-20 it is -5 - 4 - 1 = -10. The final 1
        // stands for a contact.
        QTest::newRow("pty origin") << false << QByteArray("G0X0Y0") << QByteArray("[PRB:0.000,0.000,-5.000:1]");
        QTest::newRow("pty x20 y10") << false << QByteArray("G0X20Y10") << QByteArray("[PRB:20.000,10.000,-2.500:1]");
        QTest::newRow("tcp x-40 y-20") << true << QByteArray("G0X-40Y-20") << QByteArray("[PRB:-40.000,-20.000,-10.000:1]");
    }
    void probingFindsASlopedSurface()
    {
        QFETCH(QByteArray, move);
        QFETCH(QByteArray, expected);
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 200;
        Bench b = connect(options);
        b.sim()->setProbeSurface([](double x, double y) { return -5.0 + 0.1 * x + 0.05 * y; });
        b.client->sendLine(move);
        // The target of -30 lies below the surface at all three points, so contact comes before
        // the end of the move.
        b.client->sendLine("G38.2Z-30F200");
        QVERIFY(b.client->waitForReplies(2));
        // The probe result is sent ahead of the probing line's own "ok", so two replies guarantee
        // that all three lines are there.
        QCOMPARE(b.client->lines.mid(0, 3), QByteArrayList({"ok", expected, "ok"}));
        const QByteArray report = b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Idle"); });
        // The tool stops on the surface, so the probe pin is still reported as active.
        QVERIFY(report.contains("|Pn:P"));
    }

    void probeWithoutContactAlarms_data() { transports(); }
    void probeWithoutContactAlarms()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 200;
        Bench b = connect(options);
        b.client->sendLine("G38.2Z-5F300"); // the default surface lies at -15
        QVERIFY(b.client->waitForReplies(1));
        // The alarm is not counted by replies(), so the single awaited reply is the final "ok".
        // The 0 at the end of the probe line stands for no contact.
        QCOMPARE(b.client->lines.mid(0, 3), QByteArrayList({"ALARM:5", "[PRB:0.000,0.000,0.000:0]", "ok"}));
        // The alarm locks the controller: G-code gets error:9 until $X unlocks it.
        b.client->sendLine("G0X1");
        QVERIFY(b.client->waitForLine("error:9"));
        b.client->sendLine("$X");
        QVERIFY(b.client->waitForLine("[MSG:Caution: Unlocked]"));
    }

    void jogAndCancel_data() { transports(); }
    void jogAndCancel()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        // 100 mm at 3000 mm/min take two seconds, at speed 2 one second. The report, the refused
        // line and the cancel all have to fit into that time.
        options.speed = 2;
        Bench b = connect(options);
        b.client->sendLine("$J=G91X-100F3000");
        QVERIFY(b.client->waitForLine("ok"));
        QVERIFY(!b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Jog") && field(r, "MPos", 0) < -2; }).isEmpty());
        b.client->sendLine("G0X5"); // G-code while jogging is refused
        QVERIFY(b.client->waitForLine("error:9"));
        // The jog cancel byte. It drops the rest of the jog, and the controller goes back to idle
        // without needing a resume.
        b.client->sendRealtime(char(0x85));
        const QByteArray idle = b.client->waitForReport([](const QByteArray &r) { return r.startsWith("<Idle"); });
        const double x = field(idle, "MPos", 0);
        // Strictly between start and target: the jog had begun and did not run to its end.
        QVERIFY2(x < 0.0 && x > -100.0, idle.constData());
        b.client->sendLine("$G"); // the jog's G91 left the parser's modes alone
        QVERIFY(b.client->waitForLine("[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]"));
        // A jog needs its own feed rate. The F3000 of the earlier jog is not carried over, as the
        // F0 in the reply to $G already shows, hence error:22.
        b.client->sendLine("$J=G91X5");
        QVERIFY(b.client->waitForLine("error:22"));
    }

    void framingKnownVectorAndBrokenPackets()
    {
        // The program's status request, byte for byte.
        QCOMPARE(mirabel::sim::pakt::encode(0, "?"), QByteArray::fromHex("55010000000" "1CA003F"));
        // The customary check string for CRCs; its result pins down which variant both sides must
        // compute.
        QCOMPARE(mirabel::sim::pakt::crc8("123456789"), quint8(0x4B));
        ControllerFixture fixture(ControllerFixture::Transport::Tcp, ControllerFixture::defaultOptions(), ownSimulator);
        QVERIFY(fixture.start());
        ControllerClient client;
        QVERIFY(client.connectTo(fixture));
        // Noise and malformed packets go out ahead of a valid request, and the receiver has to
        // find the next good packet by itself. None of these bytes may be a "?", since a bare one
        // is answered too and would spoil the report counts below.
        QByteArray broken = QByteArray::fromHex("00ff13") + QByteArray("noise");
        broken += QByteArray::fromHex("55020000000100" "0047"); // version 2
        broken += QByteArray::fromHex("55010700000100" "0047"); // type 7
        broken += QByteArray::fromHex("550103000200000000");   // length over 256 ("?"-free payload follows)
        broken += QByteArray::fromHex("5501030000030000") + "G0\r"; // bad checksum
        client.writeRaw(broken);
        client.writeRaw(QByteArray::fromHex("55010000000" "1CA003F"));
        QVERIFY(mirabel::test::waitUntil([&] { return client.countStartingWith("<Idle") == 1; }));
        client.writeRaw("?"); // bare between packets
        QVERIFY(mirabel::test::waitUntil([&] { return client.countStartingWith("<Idle") == 2; }));
        // The packet with the bad checksum carried "G0", so an empty list shows that its payload
        // was dropped and not run.
        QVERIFY(fixture.simulator()->receivedLines().isEmpty());
        // A normal packet after all this shows that the receiver is still in step with the stream.
        client.sendLine("G0X1");
        QVERIFY(client.waitForLine("ok"));
    }

    // ControllerClient uses the simulator's own packet code, where a mistake made in both
    // directions would cancel out. Here the Pakt classes encode the requests and decode the
    // replies instead.
    void programFramingAgainstTheController()
    {
        // The program's own framing, written independently, understood both ways.
        ControllerFixture fixture(ControllerFixture::Transport::Tcp, ControllerFixture::defaultOptions(), ownSimulator);
        QVERIFY(fixture.start());
        QTcpSocket socket;
        socket.connectToHost(fixture.host(), fixture.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(Pakt::encodePacket(Pakt::ControlPacket, 0, QByteArray(1, 0x18)));
        socket.write(Pakt::encodePacket(Pakt::CommandPacket, 0, QByteArray("$G\r")));
        // Raises the feed override by ten percent. It draws no reply of its own, so its effect is
        // read from the simulator at the end.
        socket.write(Pakt::encodePacket(Pakt::RealtimePacket, 0, QByteArray(1, char(0x91))));
        socket.write(Pakt::encodePacket(Pakt::ControlPacket, 0, QByteArray("?")));
        Pakt::BufferSource source;
        Pakt::Receiver receiver;
        QStringList texts;
        QVERIFY(mirabel::test::waitUntil([&] {
            source.append(socket.readAll());
            for (const Pakt::ReceiveSlot &slot : receiver.takeArrived(source))
                texts << slot.payloadText();
            // The five texts are the empty line and the banner from the reset, the parser state
            // and its "ok", and the status report.
            return texts.size() >= 5;
        }));
        QCOMPARE(texts.mid(0, 4), QStringList({QString(), QString::fromLatin1(banner), "[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]", "ok"}));
        QVERIFY2(texts.at(4).startsWith("<Idle|MPos:0.000,0.000,0.000|FS:0,0|WCO:"), qPrintable(texts.at(4)));
        // 100 percent plus the one step of ten. The status request was sent after the override
        // byte, so its report shows that the byte has been handled.
        QCOMPARE(fixture.simulator()->feedOverride(), 110);
    }

    void droppedLinkClosesTheConnection()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        // The controller closes the connection after two lines.
        options.dropAfter = 2;
        ControllerFixture fixture(ControllerFixture::Transport::Tcp, options, ownSimulator);
        QVERIFY(fixture.start());
        QTcpSocket socket;
        socket.connectToHost(fixture.host(), fixture.port());
        QVERIFY(socket.waitForConnected(5000));
        // Both packets go out in one write, so the second is on its way before the connection can
        // close.
        socket.write(mirabel::sim::pakt::encode(3, "G0X1\r") + mirabel::sim::pakt::encode(3, "G0X2\r"));
        QVERIFY(mirabel::test::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
        // The controller lives on: a new connection is served.
        ControllerClient client;
        QVERIFY(client.connectTo(fixture));
        client.sendLine("G0X3");
        QVERIFY(client.waitForLine("ok"));
        // The list spans both connections: the drop ended the link but did not reset what the
        // simulator had recorded.
        QCOMPARE(fixture.simulator()->receivedLines(), QByteArrayList({"G0X1", "G0X2", "G0X3"}));
    }

    // Built from the simulator and a TcpFrontEnd without the fixture, because the test watches the
    // front end's unsentBytes() and holdsInput().
    void clientThatNeverReadsCannotGrowTheOutput()
    {
        mirabel::sim::GrblSimulator sim(ControllerFixture::defaultOptions());
        mirabel::sim::TcpFrontEnd frontEnd(sim);
        QVERIFY(frontEnd.listen(QHostAddress::LocalHost, 0, false));
        sim.start();
        QTcpSocket socket;
        socket.setReadBufferSize(1); // the client reads nothing: the replies pile up in the kernel
        socket.connectToHost(QHostAddress::LocalHost, frontEnd.port());
        QVERIFY(socket.waitForConnected(5000));
        // Far more replies than the loopback's buffers take: the output has to wait somewhere.
        constexpr int requests = 300000;
        // A report has at least 36 characters, so the requests call for more than 10 MB of
        // replies.
        socket.write(mirabel::sim::pakt::encode(0, "?").repeated(requests));
        qint64 mostUnsent = 0;
        QVERIFY(mirabel::test::waitUntil([&] {
            // Keeps the peak rather than the last value, as the backlog may already have shrunk
            // when the wait ends.
            mostUnsent = std::max(mostUnsent, frontEnd.unsentBytes());
            // The front end has stopped taking requests while replies are waiting; this is what
            // bounds the backlog.
            return frontEnd.holdsInput();
        }, 30000));
        QVERIFY2(mostUnsent < 256 * 1024, qPrintable(QString::number(mostUnsent)));

        // Once the client reads, the controller goes on: every request is answered, none lost.
        int reports = 0;
        mirabel::sim::PaktReceiver receiver([&](quint8, const QByteArray &line) { reports += line.startsWith('<'); },
                                            [](char) {});
        // Zero lifts the limit on the socket's read buffer, so the replies held back so far can
        // flow again.
        socket.setReadBufferSize(0);
        QVERIFY(mirabel::test::waitUntil([&] {
            receiver.feed(socket.readAll());
            // A single missing report would keep the count below the number of requests and let
            // the wait time out.
            return reports == requests;
        }, 60000));
    }

    void ownSimulatorWhateverTheEnvironmentSays()
    {
        ControllerFixture fixture(ControllerFixture::Transport::Serial, ControllerFixture::defaultOptions(),
                                  ownSimulator);
        // The variable names a TCP controller, while the fixture asks for its own simulator on a
        // terminal; the checks below show that the fixture's choice wins.
        QVERIFY(startNaming(fixture, "tcp:127.0.0.1:30999"));
        QVERIFY(!fixture.isExternal());
        QVERIFY(fixture.simulator());
        QCOMPARE(fixture.transport(), ControllerFixture::Transport::Serial);
    }

    void externalControllerFromTheEnvironment()
    {
        // No source is given here, so the variable decides: it replaces the simulator and also
        // turns the requested serial transport into TCP.
        ControllerFixture fixture(ControllerFixture::Transport::Serial);
        QVERIFY(startNaming(fixture, "tcp:127.0.0.1:30999"));
        QVERIFY(fixture.isExternal());
        QVERIFY(!fixture.simulator());
        QCOMPARE(fixture.transport(), ControllerFixture::Transport::Tcp);
        QCOMPARE(fixture.address(), QStringLiteral("tcp:127.0.0.1:30999"));
        ControllerFixture remote(ControllerFixture::Transport::Tcp);
        QString error;
        // The address comes from a range reserved for documentation and is not a loopback one, so
        // start() has to refuse it.
        QVERIFY(!startNaming(remote, "tcp:192.0.2.1:30501", &error)); // tests talk to loopback only
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// it; without that its meta-object code would be missing at link time.
MIRABEL_TEST_MAIN(tst_GrblSimulator)
#include "tst_grblsimulator.moc"
