// The probing workflows as values: the commands they plan, how they read the controller's
// lines, the failures that end them, and the measured points against the virtual controller
// with a workpiece.
#include "dialogue/controllerframes.h"
#include "directsimulator.h"
#include "probing/probingsequence.h"
#include "testsupport.h"

using mirabel::sim::SimOptions;
using mirabel::sim::Workpiece;
using mirabel::test::DirectSimulator;
using namespace Probing;

// QTest::addColumn and QFETCH carry their data in a QVariant, so the type needs this registration
// at global scope, ahead of the first column that uses it.
Q_DECLARE_METATYPE(Probing::Parameters)
Q_DECLARE_METATYPE(Probing::Sequence::Outcome)

namespace {

// The baseline the tests vary. Fields left unset keep the defaults of Parameters, and rows below
// rely on that: an untouched Edge probes X from the low side, an untouched Corner means low X and
// low Y.
Parameters parameters(Workflow workflow)
{
    Parameters p;
    p.workflow = workflow;
    // Must stay twice the probeRadius in stockOptions(). The tip's centre meets the face X0 at
    // X-1, and half of this diameter brings the result to 0; with another value a measured edge
    // shifts by the difference of the radii.
    p.tipDiameter = 2;
    p.searchDistance = 10;
    p.fastFeed = 300;
    p.slowFeed = 50;
    p.retractDistance = 2;
    p.featureSize = 10;
    p.depth = 5;
    return p;
}

// Stock from (0, 0, -20) to (50, 40, -10), a hole of radius 5 at (25, 20) and a boss of
// radius 4, 3 high, at (10, 30); the tip's diameter is 2.
SimOptions stockOptions()
{
    SimOptions options;
    options.speed = 1000;
    Workpiece piece;
    Workpiece::parseStock(QStringLiteral("0,0,-20:50,40,-10"), piece);
    Workpiece::parseHole(QStringLiteral("25,20,5"), piece);
    Workpiece::parseBoss(QStringLiteral("10,30,4,3"), piece);
    piece.probeRadius = 1;
    options.workpiece = piece;
    return options;
}

// Runs the sequence to its end on the controller, as the window does: one command at a
// time, its reply lines to the sequence, alarms whatever the command. Returns the commands.
QStringList run(Sequence &sequence, DirectSimulator &controller, Sequence::Step &last)
{
    QStringList sent;
    Sequence::Step step = sequence.start();
    // The limit of 100 keeps a sequence that goes on asking from hanging the test. The last step
    // then still says Send, so the caller's check of the outcome fails.
    while (step.outcome == Sequence::Outcome::Send && sent.size() < 100) {
        sent << step.command;
        const QByteArrayList lines = controller.command(step.command.toLatin1());
        QString response;
        Sequence::Step alarm;
        for (const QByteArray &line : lines) {
            // An alarm is no part of the command's answer, so it goes neither to onReplyLine() nor
            // into the response. The lines after it are still delivered.
            if (const std::optional<int> code = alarmFrameNumber(QString::fromLatin1(line))) {
                alarm = sequence.onAlarm(*code);
                continue;
            }
            sequence.onReplyLine(QString::fromLatin1(line));
            // Joins the lines again as one answer, such as "[GC:...]; ok". A lone "ok" gets no
            // separator.
            response += (response.isEmpty() ? QString() : replySeparator()) + QString::fromLatin1(line);
        }
        // The alarm's step has to win: a sequence that has ended answers None, which would hide
        // the failure and its message from the caller.
        step = alarm.outcome == Sequence::Outcome::Failed ? alarm : sequence.onAnswered(response);
    }
    last = step;
    return sent;
}

} // namespace

// Where a fault or the exact commands matter, the replies are written by hand; where the geometry
// matters, run() takes them from the simulator. Either way the order is start(), the reply lines
// of a command, then onAnswered(), which gives the next step.
class tst_ProbingSequence : public QObject
{
    Q_OBJECT

private slots:
    void plansBoundedRelativeMoves_data()
    {
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<QStringList>("commands");
        Parameters plate = parameters(Workflow::ZPlate);
        // A fast search over the whole 10, back by 2, a slow probe of 4, back by 2. The slow probe
        // starts 2 away from the first contact, so its 4 reach 2 beyond it.
        QTest::newRow("Z plate") << plate
                                 << QStringList{"G21G91G38.2Z-10.000F300", "G21G91G0Z2.000", "G21G91G38.2Z-4.000F50",
                                                "G21G91G0Z2.000"};
        Parameters edge = parameters(Workflow::Edge);
        edge.edgeAxis = axisY;
        // Probing towards lower Y turns the signs round: the searches are negative and the
        // retracts positive.
        edge.edgeDirection = -1;
        QTest::newRow("Y edge from the high side")
            << edge << QStringList{"G21G91G38.2Y-10.000F300", "G21G91G0Y2.000", "G21G91G38.2Y-4.000F50", "G21G91G0Y2.000"};
    }
    void plansBoundedRelativeMoves()
    {
        QFETCH(Parameters, parameters);
        QFETCH(QStringList, commands);
        Sequence sequence(parameters);
        QCOMPARE(sequence.start().command, QStringLiteral("$G"));
        // This line is where the modes to restore come from: G90 and G21 here give "G90G21" at the
        // end. Other tests answer with a bare "ok" and still get their modes back.
        sequence.onReplyLine(QStringLiteral("[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]"));
        QStringList sent;
        Sequence::Step step = sequence.onAnswered(QStringLiteral("[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]; ok"));
        double at = 0;
        while (step.outcome == Sequence::Outcome::Send) {
            sent << step.command;
            if (step.command.contains(QLatin1String("G38.2"))) {
                sequence.onReplyLine(QStringLiteral("[PRB:0.000,0.000,%1:1]").arg(at));
                // The second touch lands 0.01 from the first, as on a real probe. The move count
                // stays the same, so the plan does not depend on the two agreeing exactly.
                at -= 0.01;
            }
            step = sequence.onAnswered(QStringLiteral("ok"));
        }
        QCOMPARE(sent, commands);
        QCOMPARE(step.outcome, Sequence::Outcome::Finished);
        QCOMPARE(sequence.restoreCommand(), QStringLiteral("G90G21"));
        // The preview has two lines beyond the moves, so six for the four moves of either row.
        QCOMPARE(sequence.preview().size(), commands.size() + 2);
    }

    void findsTheFeature_data()
    {
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("expected"); // measured axes with their machine coordinates
        Parameters plate = parameters(Workflow::ZPlate);
        plate.plateThickness = 1.5; // the top at -10 stands for the plate's face
        // From Z-5 the top at -10 is 5 away, within the search of 10. X40 Y10 is clear of both the
        // hole and the boss. Less the plate, -10 - 1.5 = -11.5.
        QTest::newRow("Z plate") << plate << QByteArray("G0X40Y10Z-5") << "Z-11.500";
        Parameters edge = parameters(Workflow::Edge);
        // Z-15 lies between the stock's bottom at -20 and its top at -10, so the tip meets the
        // flank. Its centre stops at X-1, and the radius makes that 0.
        QTest::newRow("X edge from the low side") << edge << QByteArray("G0Z-15X-5Y10") << "X0.000";
        edge.edgeDirection = -1;
        QTest::newRow("X edge from the high side") << edge << QByteArray("G0Z-15X55Y10") << "X50.000";
        // The direction is still -1 from the row before. The centre stops at Y41, less the radius
        // 40.
        edge.edgeAxis = axisY;
        QTest::newRow("Y edge from the high side") << edge << QByteArray("G0Z-15X20Y45") << "Y40.000";
        Parameters corner = parameters(Workflow::Corner);
        QTest::newRow("low X low Y corner") << corner << QByteArray("G0Z-15X-4Y-4") << "X0.000 Y0.000";
        corner.cornerSideX = 1;
        // Stays set for the high X high Y row as well, which is why both expect a Z.
        corner.cornerTop = true;
        QTest::newRow("high X low Y corner with the top") << corner << QByteArray("G0Z-15X54Y-4") << "X50.000 Y0.000 Z-10.000";
        corner.cornerSideY = 1;
        QTest::newRow("high X high Y corner") << corner << QByteArray("G0Z-15X54Y44") << "X50.000 Y40.000 Z-10.000";
        // The start is off centre by 1.5 in X and 1 in Y. The walls lie symmetrically about the
        // centre on either line, so the result must not depend on the start.
        QTest::newRow("hole centre") << parameters(Workflow::HoleCentre) << QByteArray("G0X23.5Y21Z-15") << "X25.000 Y20.000";
        Parameters boss = parameters(Workflow::BossCentre);
        // The boss's top is at Z-7 and the start at Z-6. The baseline depth of 5 would aim at
        // Z-11, inside the stock.
        boss.depth = 3; // from 1 above the boss to 2 below its top, 1 above the stock
        QTest::newRow("boss centre") << boss << QByteArray("G0X11Y29Z-6") << "X10.000 Y30.000";
    }
    void findsTheFeature()
    {
        QFETCH(Parameters, parameters);
        QFETCH(QByteArray, start);
        QFETCH(QString, expected);
        QVERIFY(parameterProblem(parameters).isEmpty());
        DirectSimulator controller(stockOptions());
        controller.command(start);
        Sequence sequence(parameters);
        Sequence::Step last;
        const QStringList sent = run(sequence, controller, last);
        QVERIFY2(last.outcome == Sequence::Outcome::Finished, qPrintable(last.message + QLatin1Char(' ') + sent.join(QLatin1Char(' '))));
        QVERIFY(sequence.result());
        const Result result = *sequence.result();
        QStringList measured;
        // The axis constants double as indices into "XYZ" and the result's arrays, so the text
        // lists the measured axes in that order and leaves out the others.
        for (int axis = axisX; axis <= axisZ; ++axis)
            if (result.measured[axis])
                measured << QStringLiteral("XYZ").mid(axis, 1) + QString::number(result.position.axes[axis], 'f', 3);
        QCOMPARE(measured.join(QLatin1Char(' ')), expected);
        QVERIFY(result.spread < 0.01);
        // The first command is "$G" and is skipped. The rest must name millimetres and relative
        // distance themselves, whatever modes the controller was in.
        for (const QString &command : sent.mid(1))
            QVERIFY2(command.startsWith(QLatin1String("G21G91")), qPrintable(command));
        QCOMPARE(sequence.takeTouchLines().size(), sequence.touches().size());
    }

    // Whatever goes wrong, the sequence ends there and asks for nothing more.
    void endsAtTheFirstFault_data()
    {
        QTest::addColumn<QStringList>("lines");   // after "$G" is answered, for the first probe
        QTest::addColumn<QString>("message");
        // The alarm comes first and ends the sequence; the report and the "ok" that follow must
        // not change the message.
        QTest::newRow("no contact") << QStringList{"ALARM:5", "[PRB:0.000,0.000,0.000:0]", "ok"} << "ALARM:5";
        QTest::newRow("already touching") << QStringList{"ALARM:4", "ok"} << "ALARM:4";
        // The final 0 of the report says there was no contact, and that alone has to be enough for
        // a failure.
        QTest::newRow("failed probe without alarm") << QStringList{"[PRB:0.000,0.000,0.000:0]", "ok"} << "No contact";
        QTest::newRow("no result") << QStringList{"ok"} << "did not report";
        QTest::newRow("error") << QStringList{"error:9"} << "refused";
    }
    void endsAtTheFirstFault()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        Sequence sequence(parameters(Workflow::ZPlate));
        sequence.start();
        sequence.onReplyLine(QStringLiteral("[GC:G0 G54 G17 G20 G91 G94 M5 M9 T0 F0 S0]"));
        QCOMPARE(sequence.onAnswered(QStringLiteral("ok")).outcome, Sequence::Outcome::Send);
        Sequence::Step failed;
        QString response;
        for (const QString &line : lines) {
            if (const std::optional<int> code = alarmFrameNumber(line)) {
                failed = sequence.onAlarm(*code);
                continue;
            }
            sequence.onReplyLine(line);
            response += line;
        }
        const Sequence::Step answered = sequence.onAnswered(response);
        // The failure comes from onAlarm() or from onAnswered(), not from both: after an alarm the
        // late answer must yield None.
        if (failed.outcome == Sequence::Outcome::None)
            failed = answered;
        else
            QCOMPARE(answered.outcome, Sequence::Outcome::None);
        QCOMPARE(failed.outcome, Sequence::Outcome::Failed);
        QVERIFY2(failed.message.contains(message), qPrintable(failed.message));
        QVERIFY(!sequence.isRunning());
        QCOMPARE(sequence.abandon(QStringLiteral("Stop")).outcome, Sequence::Outcome::None);
        // The modes read at the start outlive the failure, so the caller can still put G91 and G20
        // back.
        QCOMPARE(sequence.restoreCommand(), QStringLiteral("G91G20"));
        QVERIFY(!sequence.result());
    }

    // A controller reporting in inches: the touches are read in millimetres.
    void inchReportsAreMeasuredInMillimetres()
    {
        Sequence sequence(parameters(Workflow::ZPlate), true);
        sequence.start();
        sequence.onReplyLine(QStringLiteral("[GC:G0 G54 G17 G20 G90 G94 M5 M9 T0 F0 S0]"));
        Sequence::Step step = sequence.onAnswered(QStringLiteral("ok"));
        while (step.outcome == Sequence::Outcome::Send) {
            // The same point for both touches, so that the result is the plain conversion: -0.5
            // inch is -12.7 mm.
            if (step.command.contains(QLatin1String("G38.2")))
                sequence.onReplyLine(QStringLiteral("[PRB:1.0000,2.0000,-0.5000:1]"));
            step = sequence.onAnswered(QStringLiteral("ok"));
        }
        QCOMPARE(step.outcome, Sequence::Outcome::Finished);
        QCOMPARE(sequence.result()->position.axes[axisZ], -12.7);
        QCOMPARE(sequence.restoreCommand(), QStringLiteral("G90G20"));
    }

    void travelThatMeetsSomethingFails()
    {
        // A boss larger than given: going down beside it lands on it.
        Parameters boss = parameters(Workflow::BossCentre);
        // The real boss is 8 across. With 2 given, the tip does not move out far enough before it
        // goes down.
        boss.featureSize = 2;
        DirectSimulator controller(stockOptions());
        controller.command("G0X10Y30Z-5");
        Sequence sequence(boss);
        Sequence::Step last;
        const QStringList sent = run(sequence, controller, last);
        QCOMPARE(last.outcome, Sequence::Outcome::Failed);
        QVERIFY2(last.message.contains(QLatin1String("met something")), qPrintable(last.message));
        // G38.3 raises no alarm when it meets nothing, which suits travel that should stay free; a
        // contact is the fault here. From Z-5 the boss's top at -7 stops the tip after 2 of the 5.
        QCOMPARE(sent.last(), QStringLiteral("G21G91G38.3Z-5.000F300"));
    }

    void parametersAreChecked_data()
    {
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<bool>("usable");
        QTest::newRow("defaults") << parameters(Workflow::HoleCentre) << true;
        Parameters p = parameters(Workflow::ZPlate);
        p.slowFeed = 0;
        QTest::newRow("no slow feed") << p << false;
        // Built afresh for each case, so that a row has one bad value and nothing left from the
        // row before.
        p = parameters(Workflow::Edge);
        p.searchDistance = -1;
        QTest::newRow("negative search") << p << false;
        p = parameters(Workflow::HoleCentre);
        // The tip is 2 across and would not fit into a hole of 1.
        p.featureSize = 1;
        QTest::newRow("hole smaller than the tip") << p << false;
        p = parameters(Workflow::BossCentre);
        p.depth = 0;
        QTest::newRow("boss without depth") << p << false;
    }
    void parametersAreChecked()
    {
        QFETCH(Parameters, parameters);
        QFETCH(bool, usable);
        QCOMPARE(parameterProblem(parameters).isEmpty(), usable);
    }

    void zeroIsWrittenForTheMeasuredAxes_data()
    {
        QTest::addColumn<bool>("inches");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The machine's position less the measured zero: -10 - (-20) = 10 in X and 0 - 5 = -5 in
        // Y.
        QTest::newRow("mm") << false << 10.0 << -5.0;
        QTest::newRow("inch") << true << 10 / 25.4 << -5 / 25.4;
    }
    void zeroIsWrittenForTheMeasuredAxes()
    {
        QFETCH(bool, inches);
        QFETCH(double, x);
        QFETCH(double, y);
        Result result;
        // Z has a coordinate in the result but is not measured, so it must come back empty instead
        // of as 10.
        result.measured = {true, true, false};
        result.position.axes = {-20, 5, -3};
        Position machine;
        machine.axes = {-10, 0, 7};
        const std::array<std::optional<double>, 3> positions = zeroPositions(result, machine, inches);
        QVERIFY(positions[0] && positions[1] && !positions[2]);
        QCOMPARE(*positions[0], x);
        QCOMPARE(*positions[1], y);
    }
};

MIRABEL_TEST_MAIN(tst_ProbingSequence)
#include "tst_probingsequence.moc"
