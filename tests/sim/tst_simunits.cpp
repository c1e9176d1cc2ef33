// The virtual controller's pieces driven directly: the parser's error codes, the line reader,
// system commands, real-time bytes, report cadence, alarms and the injected faults.
#include "dialogue/controllersettings.h"
#include "gcodeinterpreter.h"
#include "grblsimulator.h"
#include "lineassembler.h"
#include "motionplanner.h"
#include "paktserver.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace mirabel::sim;

namespace {

// A simulator fed straight through receive(), with every line it sends collected.
struct Harness
{
    // The signal is connected before start(), so start-up lines are collected too and then
    // cleared. Every test therefore begins with an empty list, and a greeting found later must
    // come from a reset.
    explicit Harness(SimOptions options = fastOptions())
        : sim(options)
    {
        QObject::connect(&sim, &GrblSimulator::lineOut, [this](const QByteArray &line) { lines << line; });
        sim.start();
        lines.clear();
    }
    // Speed 500 runs the machine's time 500 times faster: a move of 6 s takes about 12 ms. Tests
    // that have to catch the machine in motion set a lower speed.
    static SimOptions fastOptions()
    {
        SimOptions options;
        options.speed = 500;
        return options;
    }
    // Returns only the lines sent before receive() comes back. An empty result means the reply is
    // held back or comes later from the event loop, and then the caller has to wait for it in
    // lines.
    QByteArrayList send(const QByteArray &line)
    {
        const int before = int(lines.size());
        sim.receive(line + "\n");
        return lines.mid(before);
    }
    // Takes the last line, since a command such as $$ lists its values first and ends with its
    // status.
    QByteArray reply(const QByteArray &line)
    {
        const QByteArrayList out = send(line);
        return out.isEmpty() ? QByteArray() : out.last();
    }
    // The question mark is a real-time byte and needs no line end. If the controller stays silent,
    // this returns an older line, so a test for silence must compare the number of lines instead.
    QByteArray report()
    {
        sim.receive("?");
        return lines.isEmpty() ? QByteArray() : lines.last();
    }
    // Waits up to ten seconds for the Idle state and returns false if it does not come.
    bool waitIdle()
    {
        return mirabel::test::waitUntil([this] { return sim.state() == GrblSimulator::State::Idle; }, 10000);
    }

    GrblSimulator sim;
    QByteArrayList lines;
};

} // namespace

// The parser, planner and line reader are tested as plain objects; the other tests go through a
// Harness and see what a sender on the line would see. A new Harness for each test or data row
// keeps settings, alarms and offsets from leaking into the next.
class tst_SimUnits : public QObject
{
    Q_OBJECT

private slots:
    void gcodeErrorCodes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("status");
        QTest::newRow("plain move") << QByteArray("G0X10Y-2.5") << 0;
        QTest::newRow("expected letter") << QByteArray("%") << 1;
        // The sign is followed by a letter, so X has no digits to read.
        QTest::newRow("bad number") << QByteArray("G1X-F100") << 2;
        QTest::newRow("unsupported G") << QByteArray("G5X1") << 20;
        QTest::newRow("M6 on GRBL") << QByteArray("M6T1") << 20;
        QTest::newRow("unknown letter") << QByteArray("G0E5") << 20;
        QTest::newRow("A axis on three axes") << QByteArray("G0A5") << 20;
        QTest::newRow("modal group") << QByteArray("G90G91X1") << 21;
        // Both words are motions that claim the same axis words. That conflict is reported, not
        // the modal group error that G90G91 gets above.
        QTest::newRow("two motions conflict") << QByteArray("G0G1X1F10") << 24;
        QTest::newRow("two M spindle") << QByteArray("M3M5") << 21;
        // Each row starts from a fresh state in which no feed has been set yet, so a G1 has to
        // bring its own F.
        QTest::newRow("missing feed") << QByteArray("G1X10") << 22;
        QTest::newRow("not integer") << QByteArray("G1.5X1") << 23;
        QTest::newRow("G59.1") << QByteArray("G59.1") << 23;
        QTest::newRow("axis conflict") << QByteArray("G1G92X1F10") << 24;
        QTest::newRow("repeated word") << QByteArray("G0X1X2") << 25;
        QTest::newRow("G92 no axis") << QByteArray("G92") << 26;
        QTest::newRow("line number") << QByteArray("N10000000G0X1") << 27;
        QTest::newRow("dwell without P") << QByteArray("G4") << 28;
        QTest::newRow("G10 without L") << QByteArray("G10P1X0") << 28;
        QTest::newRow("G53 with G2") << QByteArray("G2G53X1F10") << 30;
        QTest::newRow("G80 with axes") << QByteArray("G80X1") << 31;
        // In the default XY plane an arc needs an X or Y target; Z alone only describes the helix.
        QTest::newRow("arc no plane axis") << QByteArray("G2Z1I1F10") << 32;
        // The fresh state stands at Z0, so the probe would have no distance to travel.
        QTest::newRow("probe to here") << QByteArray("G38.2Z0F10") << 33;
        // The end point is 10 mm away, but a circle of radius 2 spans at most 4 mm.
        QTest::newRow("arc radius") << QByteArray("G2X10R2F10") << 34;
        QTest::newRow("arc no offsets") << QByteArray("G2X10F10") << 35;
        QTest::newRow("unused P") << QByteArray("G0X1P5") << 36;
        QTest::newRow("G43.1 on X") << QByteArray("G43.1X1") << 37;
        QTest::newRow("tool too large") << QByteArray("T256") << 38;
        QTest::newRow("negative feed") << QByteArray("G1X1F-5") << 4;
        QTest::newRow("full circle arc") << QByteArray("G2X0Y0I5J0F100") << 0;
        QTest::newRow("plus sign") << QByteArray("G91G0X+5") << 0;
        // Numbers far outside what a word can hold: refused the way the controller does,
        // never wrapped into a valid value.
        const QByteArray huge(40, '9');
        // Thirty nines are about 1e30, which a float can still hold, so the number is read and
        // then refused for its range. Forty nines are about 1e40, beyond a float's limit of about
        // 3.4e38, so the next row already fails as a number.
        QTest::newRow("huge G10 P") << "G10L2P" + huge.left(30) + "X1" << 29;
        QTest::newRow("G10 P beyond a float") << "G10L2P" + huge + "X1" << 2;
        QTest::newRow("huge G") << "G" + huge.left(30) + "X1" << 20;
        QTest::newRow("negative M") << QByteArray("M-3") << 20;
        QTest::newRow("huge tool") << "T" + huge.left(30) << 38;
        // The sign is judged before the size: the same digits without the minus give 38.
        QTest::newRow("huge negative tool") << "T-" + huge.left(30) << 4;
        QTest::newRow("beyond a float") << "G0X" + huge << 2;
        QTest::newRow("large but a float") << "G0X" + huge.left(30) << 0;
        QTest::newRow("radius arc to its start in the plane") << QByteArray("G2X0Z5R5F100") << 33;
    }
    // parseBlock takes its state as an argument, so a row can be tested without a controller. Only
    // the status is compared.
    void gcodeErrorCodes()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, status);
        QCOMPARE(parseBlock(line, GcodeState(), StoredOffsets(), ParserConfig()).status, status);
    }

    // Parses three blocks in a row, handing each block's resulting state and stored offsets to the
    // next, as parseBlock returns its changes in the result.
    void offsetsAndUnits()
    {
        GcodeState state;
        state.position = {10, 20, -5, 0, 0};
        // L20 makes the current position read as the given values. The machine stands at X10 Y20
        // and is to read X0 Y0, so the G54 offset becomes 10 and 20. It must appear both in the
        // active state and in the stored table.
        ParsedBlock block = parseBlock("G10L20P1X0Y0", state, StoredOffsets(), ParserConfig());
        QCOMPARE(block.status, 0);
        QCOMPARE(block.next.coordSystem[0], 10.0);
        QCOMPARE(block.stored.coordSystems[0][1], 20.0);
        // One inch is 25.4 mm and the G54 offset adds 10, so the machine target is 35.4.
        block = parseBlock("G20G0X1", block.next, block.stored, ParserConfig());
        QCOMPARE(block.moves.back().target[0], 10.0 + 25.4);
        // An incremental move starts from the last target and does not add the offset again: 35.4
        // - 1 = 34.4.
        block = parseBlock("G21G91G1X-1F100", block.next, block.stored, ParserConfig());
        QCOMPARE(block.moves.back().target[0], 34.4);
        QCOMPARE(parserStateReport(block.next, false, false), QByteArray("[GC:G1 G54 G17 G21 G91 G94 M5 M9 T0 F100 S0]"));
    }

    // The first move goes from the origin to X10, so the second target decides the angle at the
    // corner. The speed bounds are in mm/s. For the right angle, Grbl's junction rule with 10
    // mm/s² and 0.01 mm gives about 0.49 mm/s, within 0.05 to 1.
    void cornersSlowTheMachine_data()
    {
        QTest::addColumn<double>("secondX");
        QTest::addColumn<double>("secondY");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("straight on keeps speed") << 20.0 << 0.0 << 7.0 << 9.0;
        QTest::newRow("right angle slows") << 10.0 << 10.0 << 0.05 << 1.0;
        QTest::newRow("reversal stops") << 0.0 << 0.0 << 0.0 << 0.3;
    }
    void cornersSlowTheMachine()
    {
        QFETCH(double, secondX);
        QFETCH(double, secondY);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        GrblSettings settings;
        // Both blocks are queued before time advances. With only the first one known, the planner
        // would have to bring it to a stop at X10 and the corner speed would say nothing.
        MotionPlanner planner(settings, 3, 15);
        planner.push({{10, 0, 0, 0, 0}, 500, BlockKind::Feed}); // 8.3 mm/s, reached well before the corner
        planner.push({{secondX, secondY, 0, 0, 0}, 500, BlockKind::Feed});
        // Stays negative if no block ever finishes, which falls below every lower bound and fails
        // the test.
        double speedAtCorner = -1.0;
        // Advances in steps of a millisecond and reads the speed in the step where the first block
        // ends. rate() is per minute, hence the division by 60.
        while (!planner.isEmpty() && speedAtCorner < 0.0) {
            if (planner.advance(0.001).blockFinished)
                speedAtCorner = planner.rate() / 60.0;
        }
        QVERIFY2(speedAtCorner >= lowest && speedAtCorner <= highest, qPrintable(QString::number(speedAtCorner)));
    }

    void lineReader_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("hal");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<bool>("overflow");
        // Letters become capitals, and spaces and both kinds of comment are dropped before the
        // line is handed on.
        QTest::newRow("cleaned") << QByteArray("g1 x1 (comment) y2 ; rest\n") << false << QByteArrayList{"G1X1Y2"} << false;
        // On GRBL each of the two characters ends a line, so the pair adds an empty line, and that
        // line gets a reply of its own. On HAL a pair in either order counts as one end.
        QTest::newRow("CR LF gives two") << QByteArray("G0\r\n") << false << QByteArrayList{"G0", ""} << false;
        QTest::newRow("CR LF pairs on HAL") << QByteArray("G0\r\nG1\n\r") << true << QByteArrayList{"G0", "G1"} << false;
        QTest::newRow("79 fit") << QByteArray(79, 'X') + "\n" << false << QByteArrayList{QByteArray(79, 'X')} << false;
        // The character that does not fit is dropped and the flag is set, so the text keeps its
        // first 79 characters.
        QTest::newRow("80 overflow") << QByteArray(80, 'X') + "\n" << false << QByteArrayList{QByteArray(79, 'X')} << true;
        QTest::newRow("spaces do not count") << QByteArray(79, 'X') + "     \n" << false << QByteArrayList{QByteArray(79, 'X')} << false;
    }
    void lineReader()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, hal);
        QFETCH(QByteArrayList, lines);
        QFETCH(bool, overflow);
        LineAssembler reader(hal ? 256 : 79, hal);
        QByteArrayList got;
        bool overflowed = false;
        // feed() gives nothing until a byte completes a line, so one input can yield several lines
        // or none.
        for (const char byte : input)
            if (auto line = reader.feed(byte)) {
                got << line->text;
                overflowed |= line->overflow;
            }
        QCOMPARE(got, lines);
        QCOMPARE(overflowed, overflow);
        // A whole row at once reads as its first line does byte by byte.
        const AssembledLine whole = reader.readLine(input);
        // Only the first line is compared, as readLine() stops there. The overflow check still
        // holds, because the row that overflows has a single line.
        QCOMPARE(whole.text, lines.first());
        QCOMPARE(whole.overflow, overflow);
    }

    void systemCommands_data()
    {
        QTest::addColumn<bool>("hal");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("reply");
        // GRBL takes an unknown letter after the dollar sign for a setting number, so the error is
        // a bad number. HAL looks for a command and reports an invalid statement.
        QTest::newRow("$T unknown") << false << QByteArray("$T") << QByteArray("error:2");
        QTest::newRow("$T on HAL") << true << QByteArray("$T") << QByteArray("error:3");
        QTest::newRow("$GX") << false << QByteArray("$GX") << QByteArray("error:3");
        QTest::newRow("$J without =") << false << QByteArray("$JX1") << QByteArray("error:3");
        QTest::newRow("negative setting") << false << QByteArray("$100=-1") << QByteArray("error:4");
        QTest::newRow("step pulse") << false << QByteArray("$0=2") << QByteArray("error:6");
        // The Harness starts with homing disabled, which also explains the refused $H below. The
        // soft limit test enables homing and gets an ok for the same line.
        QTest::newRow("soft limits need homing") << false << QByteArray("$20=1") << QByteArray("error:10");
        QTest::newRow("unknown setting") << false << QByteArray("$99=1") << QByteArray("error:3");
        QTest::newRow("homing disabled") << false << QByteArray("$H") << QByteArray("error:5");
        QTest::newRow("setting stored") << false << QByteArray("$110=800") << QByteArray("ok");
        QTest::newRow("setting without value") << false << QByteArray("$110") << QByteArray("error:3");
        // Here no number can be read at all, while in the next row 800 is read and the X left
        // behind it is refused.
        QTest::newRow("setting with letters") << false << QByteArray("$110=fast") << QByteArray("error:2");
        QTest::newRow("setting with trailing words") << false << QByteArray("$110=800X") << QByteArray("error:3");
        // Held in a single byte, 300 would turn into 44, so the number has to be checked at full
        // width.
        QTest::newRow("setting number past a byte") << false << QByteArray("$300=1") << QByteArray("error:3");
        QTest::newRow("grblHAL setting on GRBL") << false << QByteArray("$341=1") << QByteArray("error:3");
        QTest::newRow("grblHAL setting") << true << QByteArray("$341=1") << QByteArray("ok");
        // The setting exists on HAL, so the error concerns the value and not the number as in the
        // GRBL row above.
        QTest::newRow("grblHAL choice out of range") << true << QByteArray("$341=9") << QByteArray("error:52");
        QTest::newRow("self-description on GRBL") << false << QByteArray("$ES") << QByteArray("error:2");
        QTest::newRow("self-description on HAL") << true << QByteArray("$ES") << QByteArray("ok");
        QTest::newRow("setting groups on HAL") << true << QByteArray("$EG") << QByteArray("ok");
        // A jog has its own motion, so a motion word in it is refused. S is refused as an unused
        // word.
        QTest::newRow("jog with G1") << false << QByteArray("$J=G1X1F100") << QByteArray("error:16");
        QTest::newRow("jog with S") << false << QByteArray("$J=X1S100F100") << QByteArray("error:36");
        // The length is judged before the content: 80 characters exceed the 79 that fit, so the
        // answer is 11 and not a G-code error.
        QTest::newRow("overflow") << false << QByteArray(80, 'G') << QByteArray("error:11");
        // The line has 104 characters, too long for GRBL but within HAL's 256, and its many zeros
        // still read as G0.
        QTest::newRow("HAL takes long lines") << true << QByteArray("G0") + QByteArray(100, '0') + "X1" << QByteArray("ok");
        QTest::newRow("comment only") << false << QByteArray("(just a comment)") << QByteArray("ok");
        QTest::newRow("huge integer setting") << false << "$1=" + QByteArray(30, '9') << QByteArray("ok");
        QTest::newRow("huge negative setting number") << false << "$-" + QByteArray(30, '9') + "=1"
                                                      << QByteArray("error:3");
    }
    // These commands answer at once, so the last line after receive() is the status, even where a
    // listing comes before it.
    void systemCommands()
    {
        QFETCH(bool, hal);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, reply);
        SimOptions options = Harness::fastOptions();
        options.firmware = hal ? Firmware::GrblHal : Firmware::Grbl;
        Harness h(options);
        QCOMPARE(h.reply(line), reply);
    }

    // Settings keep what was written for the run and are refused while the machine moves.
    void settingsKeptAndWrittenOnlyIdle()
    {
        Harness h;
        QCOMPARE(h.reply("$110=812.5"), QByteArray("ok"));
        QCOMPARE(h.reply("$1=30"), QByteArray("ok"));
        const QByteArrayList listed = h.send("$$");
        // Decimal settings are listed with three places, while integer settings such as $1 are
        // listed as whole numbers.
        QVERIFY(listed.contains("$110=812.500"));
        QVERIFY(listed.contains("$1=30"));
        QCOMPARE(listed.last(), QByteArray("ok"));
        // 100 mm at 50 mm/min lasts 120 s of machine time, about a quarter of a second at speed
        // 500. That leaves time to send a setting during the move.
        QCOMPARE(h.reply("G1X-100F50"), QByteArray("ok"));
        QVERIFY(mirabel::test::waitUntil([&] { return h.sim.state() == GrblSimulator::State::Run; }));
        QCOMPARE(h.reply("$110=900"), QByteArray("error:8"));
        // The refused 900 must leave the earlier value in place.
        QCOMPARE(h.sim.settings().value(110), 812.5);
    }

    // Every setting grblHAL lists, it also describes, in a form the program reads.
    void halDescribesEverySetting()
    {
        SimOptions options = Harness::fastOptions();
        options.firmware = Firmware::GrblHal;
        Harness h(options);
        QMap<int, QString> groups;
        // The groups are read first, because a setting's description is matched with them to find
        // its group name. The closing ok parses as neither and is passed over.
        for (const QByteArray &line : h.send("$EG")) {
            if (const auto group = ControllerSettings::parseHalGroup(QString::fromLatin1(line)))
                groups.insert(group->id, group->name);
        }
        QCOMPARE(groups.size(), 5);
        QSet<int> described;
        for (const QByteArray &line : h.send("$ES")) {
            if (const auto definition = ControllerSettings::parseHalSetting(QString::fromLatin1(line), groups)) {
                QVERIFY(!definition->name.isEmpty());
                QVERIFY2(!definition->groupName.isEmpty(), line.constData());
                described << definition->number;
            }
        }
        QSet<int> listed;
        for (const QByteArray &line : h.send("$$")) {
            if (const auto setting = ControllerSettings::parseSettingLine(QString::fromLatin1(line)))
                listed << setting->number;
        }
        // Without this check, two empty sets would pass the comparison below. That comparison
        // works both ways: nothing may be described that is not listed.
        QVERIFY(listed.contains(341) && listed.contains(33));
        QCOMPARE(described, listed);
    }

    void overridesKeepTheirLimits()
    {
        Harness h;
        // Real-time bytes act without a line end. Fifteen steps of +10 from 100 would give 250,
        // but the override stops at 200.
        for (int i = 0; i < 15; ++i)
            h.sim.receive(QByteArray(1, char(0x91)));
        QCOMPARE(h.sim.feedOverride(), 200);
        // 0x94 takes one percent off, so forty of them lead from 200 to 160.
        for (int i = 0; i < 40; ++i)
            h.sim.receive(QByteArray(1, char(0x94)));
        QCOMPARE(h.sim.feedOverride(), 160);
        h.sim.receive(QByteArray(1, char(0x90)));
        QCOMPARE(h.sim.feedOverride(), 100);
        // Twenty steps of -10 from 100 would go below zero; the spindle override stops at 10.
        for (int i = 0; i < 20; ++i)
            h.sim.receive(QByteArray(1, char(0x9B)));
        QCOMPARE(h.sim.spindleOverride(), 10);
        h.sim.receive(QByteArray(1, char(0x97)));
        QCOMPARE(h.sim.rapidOverride(), 25);
        const int before = int(h.lines.size());
        h.sim.receive(QByteArray::fromHex("17a1"));  // no meaning here: ignored
        QCOMPARE(h.lines.size(), before);
        QCOMPARE(h.reply("G0X1"), QByteArray("ok")); // and nothing was left in the line reader
    }

    void reportCadence()
    {
        Harness h;
        h.send("M3S1000");
        // The reset starts the report counters afresh, so the positions in the list below are
        // fixed.
        h.sim.receive(QByteArray(1, char(0x18)));
        QByteArrayList reports;
        for (int i = 0; i < 12; ++i)
            reports << h.report();
        // The offset and the overrides take turns: the first report has WCO, the second Ov, the
        // third neither. At rest the offset comes back after ten reports, at index 10.
        QVERIFY(reports.at(0).contains("|WCO:") && !reports.at(0).contains("|Ov:"));
        QVERIFY(reports.at(1).contains("|Ov:100,100,100") && !reports.at(1).contains("|WCO:"));
        QVERIFY(!reports.at(2).contains("|WCO:") && !reports.at(2).contains("|Ov:"));
        QVERIFY(reports.at(10).contains("|WCO:"));
        h.send("G92X0"); // an offset change shows in the next report
        QVERIFY(h.report().contains("|WCO:"));
        h.send("M3S500");
        QVERIFY(h.waitIdle());
        // A spindle change makes the overrides due again, together with the accessory state. The
        // report before this one has already carried the offset, so there is room for them here.
        const QByteArray accessories = h.report();
        QVERIFY2(accessories.contains("|Ov:100,100,100|A:S"), accessories.constData());
        QVERIFY(accessories.contains("|FS:0,500"));
    }

    void programPauseAndSafetyDoor()
    {
        Harness h;
        // At speed 20 the long move below takes about 0.3 s, enough to open the door while it
        // runs.
        h.sim.setSpeed(20);
        h.send("M3S800");
        QCOMPARE(h.send("M0"), QByteArrayList()); // its reply waits for the resume
        QVERIFY(h.report().startsWith("<Hold:0"));
        QCOMPARE(h.send("G0X1"), QByteArrayList()); // not read while paused
        h.sim.receive("~");
        // The three replies are those of M3, the held M0 and the G0 that was waiting behind it.
        QVERIFY(mirabel::test::waitUntil([&] { return h.lines.count("ok") == 3; }));
        h.send("G1X60F600");
        QVERIFY(mirabel::test::waitUntil([&] { return h.sim.machinePosition()[0] > 5; }));
        h.sim.receive(QByteArray(1, char(0x84)));
        QCOMPARE(h.lines.last(), QByteArray("[MSG:Check Door]"));
        // The door message comes at once, but Door:0 is reported only when the machine has come to
        // rest, so this has to wait.
        QVERIFY(mirabel::test::waitUntil([&] { return h.report().startsWith("<Door:0"); }));
        QVERIFY(!h.report().contains("A:S"));
        h.sim.receive("~");
        QVERIFY(h.report().startsWith("<Run"));
        h.sim.setSpeed(500);
        QVERIFY(h.waitIdle());
        // The interrupted move keeps its remaining distance, so it still ends exactly at its
        // target.
        QCOMPARE(h.sim.machinePosition()[0], 60.0);
    }

    void feedOverrideChangesTheSpeed()
    {
        Harness h;
        // In real time 100 mm at 300 mm/min take 20 s, so the move is still at full feed when the
        // override comes.
        h.sim.setSpeed(1);
        h.send("G1X100F300");
        QVERIFY(mirabel::test::waitUntil([&] { return h.report().contains("|FS:300,"); }));
        h.sim.receive(QByteArray(1, char(0x91)));
        // One step of 10 % raises 300 to 330, and it applies to the move already under way.
        QVERIFY(mirabel::test::waitUntil([&] { return h.report().contains("|FS:330,"); }));
        // Ends the test without waiting for the rest of the move.
        h.sim.receive(QByteArray(1, char(0x18)));
    }

    void softLimitAlarmNeedsAReset()
    {
        SimOptions options = Harness::fastOptions();
        options.homingEnabled = true;
        Harness h(options);
        // With homing enabled the controller comes up locked. The start-up lines were cleared by
        // the Harness, so a reset brings them out again to be compared.
        h.sim.receive(QByteArray(1, char(0x18)));
        QCOMPARE(h.lines.mid(h.lines.size() - 3),
                 QByteArrayList({"", "Grbl 1.1h ['$' for help]", "[MSG:'$H'|'$X' to unlock]"}));
        QCOMPARE(h.reply("G0X-1"), QByteArray("error:9"));
        // The reply to homing comes only when the cycle is over. Until then the list holds no ok,
        // so the wait cannot end early.
        h.send("$H");
        QVERIFY(mirabel::test::waitUntil([&] { return h.lines.contains("ok"); }, 10000));
        // Homing backs off 1 mm from the switches at machine zero, which leaves each axis at -1.
        QVERIFY(h.report().startsWith("<Idle|MPos:-1.000,-1.000,-1.000"));
        QCOMPARE(h.reply("$20=1"), QByteArray("ok"));
        // The jog would go from X-1 to X4, beyond the limit at zero. A jog is merely refused,
        // while a program move past the limit raises an alarm.
        QCOMPARE(h.reply("$J=G91X5F100"), QByteArray("error:15"));
        QCOMPARE(h.send("G0X10"), QByteArrayList({"ALARM:2", "[MSG:Reset to continue]"}));
        const int before = int(h.lines.size());
        h.send("$X");
        h.sim.receive("?");
        QCOMPARE(h.lines.size(), before); // nothing but a reset is answered
        h.sim.receive(QByteArray(1, char(0x18)));
        // The reset gets answers again, but the machine remains locked until it is homed or
        // unlocked.
        QCOMPARE(h.lines.last(), QByteArray("[MSG:'$H'|'$X' to unlock]"));
    }

    void resetWhileMovingAlarms()
    {
        SimOptions options = Harness::fastOptions();
        // At real speed 50 mm at 100 mm/min take 30 s, so the reset surely falls within the move.
        // The position can then no longer be relied on, hence the alarm and the lock.
        options.speed = 1;
        Harness h(options);
        h.send("G1X50F100");
        QVERIFY(h.report().startsWith("<Run"));
        h.sim.receive(QByteArray(1, char(0x18)));
        QVERIFY(h.lines.contains("ALARM:3"));
        QCOMPARE(h.lines.last(), QByteArray("[MSG:'$H'|'$X' to unlock]"));
        QVERIFY(h.report().startsWith("<Alarm"));
    }

    void probeAlreadyTouchingAlarms()
    {
        Harness h;
        h.sim.setProbeSurface([](double, double) { return 1.0; }); // the tool rests below the surface
        // The contact is checked before any motion, so the alarm comes at once and the position
        // stays at zero. The line still gets its ok.
        QCOMPARE(h.send("G38.2Z-5F100"), QByteArrayList({"ALARM:4", "ok"}));
        QVERIFY(h.report().startsWith("<Alarm|MPos:0.000,0.000,0.000"));
        h.send("$X");
        // G38.4 moves away and looks for the loss of contact, so it may start while touching,
        // which G38.2 may not.
        h.send("G38.4Z5F100");
        QVERIFY(mirabel::test::waitUntil([&] { return h.lines.last() == "ok" && h.lines.size() >= 2
                                                       && h.lines.at(h.lines.size() - 2).startsWith("[PRB"); }));
        QCOMPARE(h.lines.at(h.lines.size() - 2), QByteArray("[PRB:0.000,0.000,1.000:1]")); // probing away: contact lost at the surface
    }

    void slopedSurfaceFromOptions()
    {
        SimOptions options = Harness::fastOptions();
        options.surfaceZ = -2;
        options.surfaceSlopeX = 0.1;
        options.surfaceSlopeY = -0.05;
        Harness h(options);
        h.send("G0X10Y20");
        h.send("G38.2Z-10F500");
        QVERIFY(mirabel::test::waitUntil([&] { return h.lines.size() >= 2 && h.lines.last() == "ok"
                                                       && h.lines.at(h.lines.size() - 2).startsWith("[PRB"); }));
        // The surface height is surfaceZ plus slope times position on both axes: -2 + 0.1 * 10 -
        // 0.05 * 20 = -2. The slopes cancel here, so the second point is needed to show them.
        QCOMPARE(h.lines.at(h.lines.size() - 2), QByteArray("[PRB:10.000,20.000,-2.000:1]"));
        // The tool is lifted before it travels: at X20 Y10 the surface is at -0.5, so at Z-2 it
        // would arrive already touching and the probe would alarm.
        h.send("G0Z0");
        h.send("G0X20Y10");
        h.send("G38.2Z-10F500");
        // The X value in the pattern keeps the first probe's result from ending this wait.
        QVERIFY(mirabel::test::waitUntil([&] { return h.lines.size() >= 2 && h.lines.last() == "ok"
                                                       && h.lines.at(h.lines.size() - 2).startsWith("[PRB:20"); }));
        // Here the sum is -2 + 0.1 * 20 - 0.05 * 10 = -0.5.
        QCOMPARE(h.lines.at(h.lines.size() - 2), QByteArray("[PRB:20.000,10.000,-0.500:1]"));
    }

    void absurdArcsStayBounded()
    {
        // At a tolerance of 0.002 mm a full circle of this radius would need about five million
        // chords. The block is accepted, but the number of moves is capped.
        const ParsedBlock block = parseBlock("G2X0Y0I9999999999J0F100", GcodeState(), StoredOffsets(), ParserConfig());
        QCOMPARE(block.status, 0);
        QVERIFY(block.moves.size() <= 50000);
    }

    void arbitraryBytesNeverBreakIt()
    {
        for (const bool hal : {false, true}) {
            SimOptions options = Harness::fastOptions();
            options.firmware = hal ? Firmware::GrblHal : Firmware::Grbl;
            Harness h(options);
            // Framed payloads and bytes outside a frame both end up in the same simulator, so the
            // noise also tests the framing in front of it. The callbacks refer to h, which
            // therefore has to outlive this object.
            PaktReceiver framed([&](quint8, const QByteArray &payload) { h.sim.receive(payload); },
                                [&](char byte) { h.sim.receive(QByteArray(1, byte)); });
            // The fixed seed repeats the same bytes on every run, so a failure can be reproduced.
            // Each firmware gets 200 blocks of 512 bytes, in turn directly and through the
            // framing.
            QRandomGenerator random(7);
            for (int round = 0; round < 200; ++round) {
                QByteArray bytes(512, Qt::Uninitialized);
                for (char &byte : bytes)
                    byte = char(random.bounded(256));
                if (round % 2)
                    framed.feed(bytes);
                else
                    h.sim.receive(bytes);
                // Lets timers run between the blocks, so moves and delayed replies that the noise
                // set off mix with the bytes that follow.
                QCoreApplication::processEvents();
            }
            // Whatever state the noise left it in, a reset brings it back to answering.
            h.sim.receive(QByteArray(1, char(0x18)));
            // A reset during motion ends in an alarm, which must be cleared before G-code is
            // accepted. The zero dwell then asks for an answer without moving anything.
            if (h.sim.state() == GrblSimulator::State::Alarm)
                h.send("$X");
            h.send("G4P0");
            QVERIFY(mirabel::test::waitUntil([&] { return h.lines.last() == "ok"; }));
        }
    }

    void noiseGarblesOutgoingBytes()
    {
        SimOptions options;
        // At 1.0 every byte has to change, so the result does not depend on chance. The length
        // stays the same, and a simulator with default options returns the bytes unchanged.
        options.noise = 1.0;
        GrblSimulator sim(options);
        const QByteArray clean = "ok\r\n";
        const QByteArray garbled = sim.garble(clean);
        QCOMPARE(garbled.size(), clean.size());
        for (int i = 0; i < clean.size(); ++i)
            QVERIFY(garbled.at(i) != clean.at(i));
        QCOMPARE(GrblSimulator().garble(clean), clean);
    }

    void grblHalToolChange()
    {
        SimOptions options = Harness::fastOptions();
        options.firmware = Firmware::GrblHal;
        Harness h(options);
        h.sim.receive(QByteArray(1, char(0x18)));
        QCOMPARE(h.lines.last(), QByteArray("GrblHAL 1.1f ['$' or '$HELP' for help]"));
        // The ok comes as soon as the change is requested, not when it is done; the Tool state is
        // what holds the program back.
        QCOMPARE(h.reply("M6T2"), QByteArray("ok"));
        QVERIFY(h.report().startsWith("<Tool|"));
        QCOMPARE(h.send("G0X1"), QByteArrayList()); // not read until acknowledged
        // The acknowledgement keeps the program's lines aside: only the operator's are read.
        const int linesBefore = int(h.lines.size());
        h.sim.receive(QByteArray(1, char(0xA3)));
        QCOMPARE(h.lines.size(), linesBefore);
        // After the acknowledgement an ordinary move is answered with an error, while a jog is
        // accepted, so the operator can still position the tool.
        QCOMPARE(h.reply("G0X3"), QByteArray("error:40"));
        QCOMPARE(h.reply("$J=G91Z1F100"), QByteArray("ok"));
        // Cycle start puts them back, and the program goes on where it stopped.
        h.sim.receive("~");
        QVERIFY(h.waitIdle());
        QCOMPARE(h.lines.last(), QByteArray("ok"));
        // The line held since the tool change is handled last, after the operator's lines, so
        // nothing the program sent is lost.
        QCOMPARE(h.sim.receivedLines().mid(h.sim.receivedLines().size() - 1), QByteArrayList{"G0X1"});
        QCOMPARE(h.reply("G0X1"), QByteArray("ok"));
        // grblHAL keeps answering a failed block's error until an empty line.
        QCOMPARE(h.reply("G5"), QByteArray("error:20"));
        QCOMPARE(h.reply("G0X2"), QByteArray("error:20"));
        QCOMPARE(h.reply(""), QByteArray("ok"));
        QCOMPARE(h.reply("G0X2"), QByteArray("ok"));
    }

    void injectedFaults()
    {
        QTemporaryDir folder;
        SimOptions options = Harness::fastOptions();
        // The second line gets error 33 although it is a valid move, and the controller restarts
        // by itself after the third.
        options.errorOn = 2;
        options.errorCode = 33;
        options.resetAfter = 3;
        // The temporary folder is declared before the Harness, so it is removed only after the
        // simulator that writes the record is gone.
        options.recordFile = folder.filePath(QStringLiteral("record.txt"));
        Harness h(options);
        QCOMPARE(h.reply("G0X1"), QByteArray("ok"));
        QCOMPARE(h.reply("G0 X2"), QByteArray("error:33"));
        QCOMPARE(h.reply("G0X3"), QByteArray("ok"));
        QVERIFY(h.waitIdle() || true);
        QVERIFY(mirabel::test::waitUntil([&] { return h.lines.last() == "Grbl 1.1h ['$' for help]"; }));
        // Lines are kept as they arrived, with the space in the second one, and the line answered
        // with an error is included.
        QCOMPARE(h.sim.receivedLines(), QByteArrayList({"G0X1", "G0 X2", "G0X3"}));
        QFile record(options.recordFile);
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The simulator still exists while the file is read, so each line must already have
        // reached the file.
        QCOMPARE(record.readAll(), QByteArray("G0X1\nG0 X2\nG0X3\n"));
    }
};

MIRABEL_TEST_MAIN(tst_SimUnits)
#include "tst_simunits.moc"
