// Status reports from real controllers, parsed into values and merged into what is known.
#include "dialogue/statusreport.h"
#include "testsupport.h"


namespace {

// Takes the texts as the controller wrote them and not the parsed values, so a row also checks
// that the decimals are kept: inches stay "0.5000". Only the first count entries are read. A field
// the report lacks gives "-", which cannot be confused with a zero position.
QString axesText(const std::optional<AxisValues> &axes)
{
    if (!axes)
        return QStringLiteral("-");
    QStringList texts;
    for (int i = 0; i < axes->count; ++i)
        texts << axes->texts[size_t(i)];
    return texts.join(QLatin1Char(','));
}

// Feed, rapid, spindle, in the order of the Ov field. A "-" means that the report gave no
// overrides, which is not the same as 100,100,100.
QString overridesText(const std::optional<Overrides> &overrides)
{
    return overrides ? QStringLiteral("%1,%2,%3").arg(overrides->feed).arg(overrides->rapid).arg(overrides->spindle)
                     : QStringLiteral("-");
}

QString optionalText(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("-");
}

// Folds the reports from first to last into a status that starts out default. Each merge works on
// the result of the one before, so the order of the list matters and an earlier report can supply
// what a later one leaves out.
ControllerStatus merged(const QStringList &reports, bool useRotary = false)
{
    ControllerStatus status;
    for (const QString &report : reports)
        status = mergeStatusReport(status, parseStatusReport(report, useRotary));
    return status;
}

} // namespace

// The tests go from the state table to the parser, whose report holds only what its line carried,
// then to the merge, which fills the gaps from the status before, and last to StatusPoll. No
// window, link or clock is involved: the lines are literals and the times plain numbers.
class tst_StatusReport : public QObject
{
    Q_OBJECT

private slots:
    // The indices are written as numbers and not as enumerators, so that a reordered table fails
    // here. Index 0 is where a name ends up that is not recognised.
    void stateTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("styleSheet");
        QTest::newRow("Idle") << "Idle" << 1 << "Idle" << "空闲" << "background-color: #82b1ff; color: black;";
        QTest::newRow("Alarm") << "Alarm" << 2 << "Alarm" << "报警" << "background-color: #d50000; color: white;";
        QTest::newRow("Run") << "Run" << 3 << "Run" << "运行" << "background-color: lime; color: black;";
        // Hold:0 and Hold:1 keep separate indices, 5 and 6, yet share caption, text and colours:
        // the operator sees one hold state.
        QTest::newRow("Hold:0") << "Hold:0" << 5 << "Hold" << "进给保持" << "background-color: yellow; color: black;";
        QTest::newRow("Hold:1") << "Hold:1" << 6 << "Hold" << "进给保持" << "background-color: yellow; color: black;";
        QTest::newRow("Jog") << "Jog" << 10 << "Jog" << "手动进给" << "background-color: #00e676; color: black;";
        QTest::newRow("Tool") << "Tool" << 12 << "Tool Change" << "换刀" << "background-color: #ff80ab; color: black;";
        QTest::newRow("door with sub-state is unknown") << "Door:1" << 0 << "Unknown" << "未知" << "background-color: #795548; color: white;";
        QTest::newRow("Sleep is unknown") << "Sleep" << 0 << "Unknown" << "未知" << "background-color: #795548; color: white;";
        QTest::newRow("names are case-sensitive") << "idle" << 0 << "Unknown" << "未知" << "background-color: #795548; color: white;";
    }

    void stateTable()
    {
        QFETCH(QString, name);
        QFETCH(int, state);
        QFETCH(QString, caption);
        QFETCH(QString, stateText);
        QFETCH(QString, styleSheet);
        QCOMPARE(controllerStateIndex(name), state);
        QCOMPARE(statusCaption(state), caption);
        QCOMPARE(statusStateText(state), stateText);
        QCOMPARE(statusStyleSheet(state), styleSheet);
        QCOMPARE(statusNames().size(), controllerStateCount);
    }

    // Goes through the whole table, so a state added later has to be no hold until it is named
    // here.
    void holdStates()
    {
        for (int state = 0; state < controllerStateCount; ++state)
            QCOMPARE(isHoldState(state), state == StateHold0 || state == StateHold1 || state == StateQueue);
    }

    // A "-" stands for a field the line did not carry. The int() casts are needed because QTest
    // wants a value to have exactly its column's type, and an enumerator is no int. Machine and
    // work position are not derived from each other here: a WPos line leaves the machine column at
    // "-".
    void parsing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("useRotary");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("overrides");
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("accessories");

        QTest::newRow("idle after reset, with offset")
            << "<Idle|MPos:0.000,0.000,0.000|FS:0,0|WCO:-10.000,-20.000,-5.000>" << false << int(StateIdle)
            << "0.000,0.000,0.000" << "-" << "-10.000,-20.000,-5.000" << "0" << "0" << "-" << "-" << "-";
        QTest::newRow("running with overrides and spindle")
            << "<Run|MPos:12.345,-5.500,-1.000|FS:500,12000|Ov:100,100,100|A:S>" << false << int(StateRun)
            << "12.345,-5.500,-1.000" << "-" << "-" << "500" << "12000" << "100,100,100" << "-" << "S";
        QTest::newRow("hold with buffer field")
            << "<Hold:0|MPos:1.000,2.000,3.000|Bf:15,128|FS:0,0>" << false << int(StateHold0)
            << "1.000,2.000,3.000" << "-" << "-" << "0" << "0" << "-" << "-" << "-";
        QTest::newRow("door sub-state")
            << "<Door:1|MPos:0.000,0.000,0.000|FS:0,0|Pn:D>" << false << int(StateUnknown)
            << "0.000,0.000,0.000" << "-" << "-" << "0" << "0" << "-" << "D" << "-";
        QTest::newRow("work positions reported")
            << "<Jog|WPos:1.000,2.000,3.000|FS:300,0|Pn:XZ>" << false << int(StateJog)
            << "-" << "1.000,2.000,3.000" << "-" << "300" << "0" << "-" << "XZ" << "-";
        // F carries the feed alone, so the speed is absent and not "0".
        QTest::newRow("feed only, probe pin")
            << "<Alarm|MPos:0.000,0.000,-2.000|F:0|Pn:P>" << false << int(StateAlarm)
            << "0.000,0.000,-2.000" << "-" << "-" << "0" << "-" << "-" << "P" << "-";
        QTest::newRow("overrides changed, spindle CCW with flood")
            << "<Idle|MPos:0.000,0.000,0.000|FS:0,8000|Ov:120,50,80|A:CF>" << false << int(StateIdle)
            << "0.000,0.000,0.000" << "-" << "-" << "0" << "8000" << "120,50,80" << "-" << "CF";
        QTest::newRow("five axes")
            << "<Idle|MPos:1.000,2.000,3.000,45.000,90.000|FS:0,0|WCO:0.000,0.000,1.000,0.000,10.000>" << true
            << int(StateIdle) << "1.000,2.000,3.000,45.000,90.000" << "-" << "0.000,0.000,1.000,0.000,10.000"
            << "0" << "0" << "-" << "-" << "-";
        QTest::newRow("inches, line number field")
            << "<Run|MPos:0.5000,-0.2500,0.0000|Ln:120|FS:19.7,0>" << false << int(StateRun)
            << "0.5000,-0.2500,0.0000" << "-" << "-" << "19.7" << "0" << "-" << "-" << "-";
        // FS brings three numbers here and the third is ignored. Ov comes after A, so the order of
        // the fields must not matter.
        QTest::newRow("tool change of the extended family")
            << "<Tool|MPos:0.000,0.000,10.000|Bf:35,1023|FS:0,0,0|Pn:P|WCO:0.000,0.000,0.000|A:T|Ov:100,100,100>"
            << false << int(StateTool) << "0.000,0.000,10.000" << "-" << "0.000,0.000,0.000" << "0" << "0"
            << "100,100,100" << "P" << "T";
        // Noise on the link: a field that is no percentage is left out rather than wrapped.
        QTest::newRow("garbled overrides left out")
            << "<Idle|MPos:0.000,0.000,0.000|FS:0,0|Ov:1e40,100,nan|A:S>" << false << int(StateIdle)
            << "0.000,0.000,0.000" << "-" << "-" << "0" << "0" << "-" << "-" << "S";
    }

    void parsing()
    {
        QFETCH(QString, line);
        QFETCH(bool, useRotary);
        const StatusReport report = parseStatusReport(line, useRotary);
        QTEST(report.state, "state");
        QTEST(axesText(report.machinePosition), "machine");
        QTEST(axesText(report.workPosition), "work");
        QTEST(axesText(report.workOffset), "offset");
        QTEST(optionalText(report.feed), "feed");
        QTEST(optionalText(report.spindleSpeed), "speed");
        // All or nothing: in "Ov:1e40,100,nan" the 100 is fine by itself, but the whole triple is
        // left out, while A:S of the same line is still read.
        QTEST(overridesText(report.overrides), "overrides");
        QTEST(optionalText(report.pins), "pins");
        QTEST(optionalText(report.accessories), "accessories");
    }

    // The first Bf number is planner blocks, the second receive bytes. With value_or(-1) a missing
    // field shows as a plain mismatch instead of a read from an empty optional.
    void plannerAndBufferFree()
    {
        const StatusReport report = parseStatusReport("<Idle|MPos:0.000,0.000,0.000|Bf:15,128|FS:0,0>", false);
        QCOMPARE(report.plannerBlocksFree.value_or(-1), 15);
        QCOMPARE(report.rxBytesFree.value_or(-1), 128);
    }

    // In German the comma is the decimal sign and the dot groups thousands, so a parser that
    // followed the default locale would not read "1.500" as 1.5.
    void numbersIgnoreTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German));
        const StatusReport report = parseStatusReport("<Idle|MPos:1.500,-2.250,abc>", false);
        // Set back before the checks, because a failing QCOMPARE leaves the function at once and
        // the tests after it would run in German.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(report.machinePosition->values[0], 1.5);
        QCOMPARE(report.machinePosition->values[1], -2.25);
        // Text that is no number counts as 0 and keeps its place, so the other axes do not shift.
        QCOMPARE(report.machinePosition->values[2], 0.0);
    }

    // The controller sends the offset only now and then: it is kept between reports.
    void workOffsetKeptBetweenReports()
    {
        const ControllerStatus status = merged({
            "<Idle|MPos:0.000,0.000,0.000|FS:0,0|WCO:10.000,20.000,-5.000>",
            "<Hold:0|MPos:15.000,25.000,0.000|FS:0,0>",
        });
        QCOMPARE(status.state, int(StateHold0));
        // Machine minus the kept offset: 15 - 10, 25 - 20 and 0 - (-5) are each 5.
        QCOMPARE(status.workPosition[0], 5.0);
        QCOMPARE(status.workPosition[1], 5.0);
        QCOMPARE(status.workPosition[2], 5.0);
        QCOMPARE(formatPosition(status.workPosition[0], false), QStringLiteral("5.000"));
    }

    void workPositionReportsGiveMachinePositions()
    {
        const ControllerStatus status = merged({
            "<Idle|WPos:0.000,0.000,0.000|FS:0,0|WCO:10.000,20.000,-5.000>",
            "<Idle|WPos:1.000,2.000,3.000|FS:0,0>",
        });
        // Work plus the kept offset: 1 + 10 = 11 and 3 + (-5) = -2.
        QCOMPARE(status.machinePosition.values[0], 11.0);
        QCOMPARE(status.machinePosition.values[2], -2.0);
        QCOMPARE(status.workPosition[1], 2.0);
    }

    void reportWithoutPositionKeepsIt()
    {
        // The second report has no position at all: state and speeds are replaced, the position
        // stays together with its texts.
        const ControllerStatus status = merged({"<Idle|MPos:1.000,2.000,3.000|FS:0,0>", "<Run|FS:100,0>"});
        QVERIFY(status.hasMachinePosition);
        QCOMPARE(status.machinePosition.texts[2], QStringLiteral("3.000"));
        QCOMPARE(status.state, int(StateRun));
        QCOMPARE(speedStateText(status), QStringLiteral("F/S: 100 / 0"));
    }

    void accessoriesAndPins_data()
    {
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<bool>("spindleOn");
        QTest::addColumn<bool>("clockwise");
        QTest::addColumn<QString>("pinText");
        QTest::newRow("clockwise") << QStringList{"<Run|MPos:0,0,0|FS:0,0|Ov:100,100,100|A:S>"} << true << true << "AS: S";
        QTest::newRow("counter-clockwise") << QStringList{"<Run|MPos:0,0,0|FS:0,0|Ov:100,100,100|A:CF>"} << true << false << "AS: CF";
        QTest::newRow("coolant only") << QStringList{"<Run|MPos:0,0,0|FS:0,0|Pn:Z|Ov:100,100,100|A:F>"} << false << false << "PS: Z / AS: F";
        // An Ov field without an A field says that no accessory is on, so the spindle of the first
        // report stops.
        QTest::newRow("overrides without accessories stop the spindle")
            << QStringList{"<Run|MPos:0,0,0|FS:0,0|Ov:100,100,100|A:S>", "<Run|MPos:0,0,0|FS:0,0|Ov:100,100,100>"}
            << false << false << "";
        // Without Ov the missing A says nothing: the spindle, its direction and the pins stay as
        // they were.
        QTest::newRow("report without overrides changes nothing")
            << QStringList{"<Run|MPos:0,0,0|FS:0,0|Pn:P|Ov:100,100,100|A:S>", "<Run|MPos:1,0,0|FS:0,0>"}
            << true << true << "PS: P / AS: S";
    }

    void accessoriesAndPins()
    {
        QFETCH(QStringList, reports);
        const ControllerStatus status = merged(reports);
        QTEST(status.spindleOn, "spindleOn");
        QTEST(status.spindleClockwise, "clockwise");
        QTEST(pinStateText(status), "pinText");
    }

    void rotaryAxesNeedFiveValues()
    {
        const ControllerStatus status = merged({"<Idle|MPos:1.000,2.000,3.000,90.000,45.000|WCO:0,0,0,30,5>"}, true);
        QCOMPARE(status.machinePosition.count, 5);
        // Work is machine minus offset on the rotary axes as well: 90 - 30 = 60 and 45 - 5 = 40.
        QCOMPARE(status.workPosition[3], 60.0);
        QCOMPARE(status.workPosition[4], 40.0);
    }

    void metricAndFormatting()
    {
        // The flag says that the value is in inches: 1 inch is 25.4 mm, and positions get four
        // decimals instead of three.
        QCOMPARE(toMetric(1.0, true), 25.4);
        QCOMPARE(toMetric(1.0, false), 1.0);
        QCOMPARE(formatPosition(-0.5, true), QStringLiteral("-0.5000"));
        QCOMPARE(formatPosition(12.3456, false), QStringLiteral("12.346"));
    }

    // One request outstanding; a lost report is asked again after a few intervals, and the
    // controller counts as silent until a report comes.
    void pollingSurvivesALostReport()
    {
        StatusPoll poll;
        const int interval = 200;
        QVERIFY(poll.shouldRequest(0, interval));
        poll.requested(0);
        QVERIFY(!poll.statusAnswered());
        // One interval is over, but the request of 0 is still open. It is given up after three
        // intervals, 3 * 200 = 600, and from the same moment the controller counts as silent.
        QVERIFY(!poll.shouldRequest(200, interval));
        QVERIFY(!poll.controllerSilent(599, interval));
        QVERIFY(poll.shouldRequest(600, interval));
        QVERIFY(poll.controllerSilent(600, interval));
        poll.requested(600);
        // The repeat was sent only 200 ms ago, so it is not asked again yet.
        QVERIFY(!poll.shouldRequest(800, interval));
        QVERIFY(poll.controllerSilent(800, interval));   // still no report since 0
        poll.answered();
        QVERIFY(!poll.controllerSilent(900, interval));
        // Due again: the answer has come, and 300 ms have passed since the request of 600.
        QVERIFY(poll.shouldRequest(900, interval));
        poll.requested(900);
        poll.reset();
        QVERIFY(poll.statusAnswered());
    }
};

MIRABEL_TEST_MAIN(tst_StatusReport)
#include "tst_statusreport.moc"
