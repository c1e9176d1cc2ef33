// The decisions of job control, one table per rule.
#include "dialogue/jobrules.h"
#include "testsupport.h"

using namespace JobRules;

// addColumn() and QFETCH carry a type only if Qt's meta-type system knows it, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(JobStart)
Q_DECLARE_METATYPE(AfterProcessedRow)
Q_DECLARE_METATYPE(AbortFollowUp::ReportedState)
Q_DECLARE_METATYPE(AbortFollowUp::Action)
Q_DECLARE_METATYPE(ParserTickInputs)
Q_DECLARE_METATYPE(JobStopReason)

namespace {

// One status report and the action it must lead to. The data rows fill it by position, so the
// order of the fields matters. jobRunning and controllerReady are separate columns because they
// hold for all steps of a data row.
struct AbortStep
{
    AbortFollowUp::ReportedState state;
    double x, y, z;
    bool resetPending;
    AbortFollowUp::Action expected;
};

struct DoneStep
{
    bool transferred;
    bool idle;
    bool check;
    bool lastWasRun;
    bool expectedDone;
};

} // namespace

Q_DECLARE_METATYPE(QList<AbortStep>)
Q_DECLARE_METATYPE(QList<DoneStep>)

class tst_JobRules : public QObject
{
    Q_OBJECT

private slots:
    void jobStart_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<bool>("linkOpen");
        QTest::addColumn<bool>("controllerReady");
        QTest::addColumn<bool>("abortPending");
        QTest::addColumn<JobStart>("expected");
        // Tells whether the refusal has a text for the operator. Start and NothingToSend have
        // none.
        QTest::addColumn<bool>("says");
        // The row count includes the empty row at the table's end, so 2 means a single program
        // row.
        QTest::newRow("one program row") << 2 << true << true << false << JobStart::Start << false;
        QTest::newRow("only the empty row") << 1 << true << true << false << JobStart::NothingToSend << false;
        // An empty program is found before the controller's state is looked at, so this stays
        // silent and does not become ControllerNotReady.
        QTest::newRow("empty row, not ready") << 1 << true << false << false << JobStart::NothingToSend << false;
        QTest::newRow("not connected") << 5 << false << true << false << JobStart::NotConnected << true;
        QTest::newRow("reset not answered") << 5 << true << false << false << JobStart::ControllerNotReady << true;
        QTest::newRow("abort still stopping") << 5 << true << true << true << JobStart::StillAborting << true;
    }

    void jobStart()
    {
        QFETCH(int, rowCount);
        QFETCH(bool, linkOpen);
        QFETCH(bool, controllerReady);
        QFETCH(bool, abortPending);
        QFETCH(JobStart, expected);
        QFETCH(bool, says);
        const JobStart decision = jobStartDecision(rowCount, linkOpen, controllerReady, abortPending);
        QCOMPARE(decision, expected);
        QCOMPARE(!jobStartRefusalText(decision).isEmpty(), says);
    }

    void afterProcessedRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("programEnd");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("nextJobRow");
        QTest::addColumn<bool>("programEndQueued");
        QTest::addColumn<bool>("errorBoxOpen");
        QTest::addColumn<AfterProcessedRow>("expected");
        // rowCount counts the trailing empty row: 10 rows hold program rows 0 to 8.
        QTest::newRow("middle row") << 3 << false << 10 << 9 << false << false << AfterProcessedRow::QueueMore;
        // The last program row is rowCount - 2: 10 - 2 = 8 here, and 2 - 2 = 0 for the one-line
        // program.
        QTest::newRow("last program row") << 8 << false << 10 << 9 << false << false << AfterProcessedRow::Transferred;
        QTest::newRow("one-line program") << 0 << false << 2 << 1 << false << false << AfterProcessedRow::Transferred;
        // The program end completes the transfer at row 4, although rows 5 to 8 are still in the
        // table.
        QTest::newRow("program end in the middle") << 4 << true << 10 << 9 << true << false << AfterProcessedRow::Transferred;
        // The program end is already queued but the answer is for row 3, so nothing more is queued
        // and the transfer is not complete yet.
        QTest::newRow("program end written ahead") << 3 << false << 10 << 9 << true << false << AfterProcessedRow::Nothing;
        // An open error box stops further queueing. The next case shows that it does not hold back
        // completion once the last row is answered.
        QTest::newRow("error box holds the job") << 3 << false << 10 << 9 << false << true << AfterProcessedRow::Nothing;
        QTest::newRow("last row while the box is open") << 8 << false << 10 << 9 << false << true << AfterProcessedRow::Transferred;
    }

    void afterProcessedRow()
    {
        QFETCH(int, row);
        QFETCH(bool, programEnd);
        QFETCH(int, rowCount);
        QFETCH(int, nextJobRow);
        QFETCH(bool, programEndQueued);
        QFETCH(bool, errorBoxOpen);
        QFETCH(AfterProcessedRow, expected);
        ProcessedRow processed;
        processed.row = row;
        processed.commandIsProgramEnd = programEnd;
        processed.rowCount = rowCount;
        processed.nextJobRow = nextJobRow;
        processed.programEndQueued = programEndQueued;
        processed.errorBoxOpen = errorBoxOpen;
        // Qualified because the test slot has the same name and would hide the function.
        QCOMPARE(JobRules::afterProcessedRow(processed), expected);
    }

    void parserStateToStore_data()
    {
        QTest::addColumn<QString>("parserLine");
        QTest::addColumn<QString>("stored");
        // G0, M5, F0 and S0 are left out, while the coolant word M9 and the tool word T0 stay.
        QTest::newRow("after reset") << "[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]"
                                     << "G54 G17 G21 G90 G94 M9 T0";
        // A running spindle is dropped like a stopped one, and F and S go whatever form their
        // number has, be it 250.5 or 12000 with a trailing dot.
        QTest::newRow("inch, incremental, spindle on") << "[GC:G1 G55 G18 G20 G91 G93 M3 M8 T2 F250.5 S12000.]"
                                                       << "G55 G18 G20 G91 G93 M8 T2";
        // Words are compared whole: G2 goes but G21 stays. M0 goes too, since replaying it would
        // pause the machine.
        QTest::newRow("arc mode and program pause") << "[GC:G2 G54 G17 G21 G90 G94 M0 M4 M7 T0 F100 S300]"
                                                    << "G54 G17 G21 G90 G94 M7 T0";
        // A replayed probe mode fails without axis words and takes the whole line with it.
        QTest::newRow("after a probe") << "[GC:G38.2 G54 G17 G21 G91 G94 M5 M9 T0 F50 S0]"
                                       << "G54 G17 G21 G91 G94 M9 T0";
        QTest::newRow("G40 and G43 stay") << "[GC:G80 G54 G17 G21 G90 G94 G40 G43.1 M5 M9 T0 F0 S0]"
                                          << "G80 G54 G17 G21 G90 G94 G40 G43.1 M9 T0";
        QTest::newRow("nothing seen yet") << "" << "";
    }

    void parserStateToStore()
    {
        QFETCH(QString, parserLine);
        QFETCH(QString, stored);
        QCOMPARE(JobRules::parserStateToStore(parserLine), stored);
    }

    void jobDone_data()
    {
        QTest::addColumn<QList<DoneStep>>("steps");
        // transferred, idle, check, lastWasRun -> done
        QTest::newRow("Idle after Run")
            << QList<DoneStep>{{false, false, false, false, false}, {true, false, false, false, false},
                               {true, true, false, true, true}};
        QTest::newRow("still streaming") << QList<DoneStep>{{false, true, false, true, false}};
        // In check mode nothing moves, so no Idle or Run is waited for and the complete transfer
        // is enough.
        QTest::newRow("check mode") << QList<DoneStep>{{true, false, true, false, true}};
        // The first Idle after the transfer may have been taken before the last rows began to
        // move, so without a Run before it a second Idle is required.
        QTest::newRow("no Run seen after the last reply: second Idle")
            << QList<DoneStep>{{true, true, false, false, false}, {true, true, false, false, true}};
        // The first Idle comes before the transfer is complete and is not counted. The two that
        // are needed are the second and third reports.
        QTest::newRow("Idle before the transfer does not count")
            << QList<DoneStep>{{false, true, false, false, false}, {true, true, false, false, false},
                               {true, true, false, false, true}};
        // The two Idle reports must follow each other: the report that is not Idle starts the
        // count again, so only the fourth one shows the job done.
        QTest::newRow("held after the last reply")
            << QList<DoneStep>{{true, true, false, false, false}, {true, false, false, false, false},
                               {true, true, false, false, false}, {true, true, false, false, true}};
    }

    void jobDone()
    {
        QFETCH(QList<DoneStep>, steps);
        // One watch sees all steps of a data row, because its answer depends on what earlier
        // reports showed. jobStarted() is called before the first of them.
        JobDoneWatch watch;
        watch.jobStarted();
        for (int i = 0; i < steps.size(); ++i) {
            const DoneStep &step = steps.at(i);
            QVERIFY2(watch.reportShowsJobDone(step.transferred, step.idle, step.check, step.lastWasRun)
                         == step.expectedDone,
                     qPrintable(QStringLiteral("report %1").arg(i)));
        }
    }

    void elapsedTime_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        // Parts of a second are cut off, not rounded: 999 ms is still 0 s, and the 61500 ms below
        // give 61 s.
        QTest::newRow("below a second") << qint64(999) << "00:00:00";
        QTest::newRow("minutes") << qint64(61 * 1000 + 500) << "00:01:01";
        QTest::newRow("hours") << qint64((3 * 3600 + 25 * 60 + 7) * 1000LL) << "03:25:07";
        // Hours run on past 24 and do not wrap: 93605 s is 26 h and 5 s, not 02:00:05.
        QTest::newRow("past a day") << qint64((26 * 3600 + 5) * 1000LL) << "26:00:05";
    }

    void elapsedTime()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(elapsedTimeText(ms), text);
        QCOMPARE(jobDoneText(ms), QStringLiteral("Job done.\nTime elapsed: ") + text);
    }

    void abortFollowUp_data()
    {
        using S = AbortFollowUp::ReportedState;
        using A = AbortFollowUp::Action;
        QTest::addColumn<QList<AbortStep>>("steps");
        QTest::addColumn<bool>("jobRunning");
        QTest::addColumn<bool>("controllerReady");
        // The first report has nothing to compare with, and the second has moved from 10 to 10.5
        // in X. The third repeats the position, so the machine stands still and the reset may go
        // out.
        QTest::newRow("stops, then reset, then Idle")
            << QList<AbortStep>{{S::Holding, 10, 5, -1, false, A::None},
                                {S::Holding, 10.5, 5, -1, false, A::None},
                                {S::Holding, 10.5, 5, -1, false, A::ResetController},
                                {S::Idle, 10.5, 5, -1, false, A::Finish}}
            << false << true;
        QTest::newRow("moving position never resets")
            << QList<AbortStep>{{S::Holding, 1, 0, 0, false, A::None},
                                {S::Holding, 2, 0, 0, false, A::None},
                                {S::Holding, 2, 1, 0, false, A::None},
                                {S::Holding, 2, 1, 0.5, false, A::None}}
            << false << true;
        // The second report repeats the position, but a reset is already pending. The position is
        // kept, so the third can act at once.
        QTest::newRow("reset pending: remembers, does not reset")
            << QList<AbortStep>{{S::Holding, 3, 3, 3, false, A::None},
                                {S::Holding, 3, 3, 3, true, A::None},
                                {S::Holding, 3, 3, 3, false, A::ResetController}}
            << false << true;
        // The reset clears the remembered position, so two equal reports are needed again: the
        // second and the fourth act.
        QTest::newRow("position forgotten after the reset")
            << QList<AbortStep>{{S::Holding, 4, 4, 4, false, A::None},
                                {S::Holding, 4, 4, 4, false, A::ResetController},
                                {S::Holding, 4, 4, 4, false, A::None},
                                {S::Holding, 4, 4, 4, false, A::ResetController}}
            << false << true;
        // The report in between neither clears the position nor counts as a comparison, so the
        // third is held against the first.
        QTest::newRow("other states change nothing")
            << QList<AbortStep>{{S::Holding, 7, 7, 7, false, A::None},
                                {S::Other, 7, 7, 7, false, A::None},
                                {S::Holding, 7, 7, 7, false, A::ResetController}}
            << false << true;
        QTest::newRow("Idle while the job runs") << QList<AbortStep>{{S::Idle, 0, 0, 0, false, A::None}} << true << true;
        // An alarm with the job still running needs no second report at the same position. The
        // second alarm asks for nothing because a reset is already pending.
        QTest::newRow("alarm during the job resets at once")
            << QList<AbortStep>{{S::Alarm, 1, 1, 1, false, A::ResetController}, {S::Alarm, 1, 1, 1, true, A::None}}
            << true << true;
        // With the job no longer running, the alarm leads to no further reset, and the Idle after
        // it finishes the abort.
        QTest::newRow("alarm after the reset waits for the unlock")
            << QList<AbortStep>{{S::Alarm, 1, 1, 1, false, A::None}, {S::Idle, 1, 1, 1, false, A::Finish}}
            << false << true;
        // controllerReady is false here, so Idle does not finish the abort even with no job
        // running.
        QTest::newRow("Idle before the banner") << QList<AbortStep>{{S::Idle, 0, 0, 0, false, A::None}} << false << false;
    }

    void abortFollowUp()
    {
        QFETCH(QList<AbortStep>, steps);
        QFETCH(bool, jobRunning);
        QFETCH(bool, controllerReady);
        // One object serves all steps of a row, since it keeps the last position between reports.
        // A new one for each step could never see two equal positions.
        AbortFollowUp followUp;
        for (int i = 0; i < steps.size(); ++i) {
            const AbortStep &step = steps.at(i);
            AbortFollowUp::Report report;
            report.state = step.state;
            report.x = step.x;
            report.y = step.y;
            report.z = step.z;
            report.resetPending = step.resetPending;
            report.jobRunning = jobRunning;
            report.controllerReady = controllerReady;
            QVERIFY2(followUp.onReport(report) == step.expected, qPrintable(QStringLiteral("report %1").arg(i)));
        }
    }

    void parserTick_data()
    {
        QTest::addColumn<ParserTickInputs>("inputs");
        QTest::addColumn<QString>("expected");   // one letter per tick: n nothing, s spindle, g $G, b both
        ParserTickInputs open;
        open.linkOpen = true;
        QTest::newRow("every other tick") << open << "gngngn";
        ParserTickInputs stale = open;
        stale.parserStateRefresh = true;
        QTest::newRow("stale state every tick") << stale << "gggg";
        ParserTickInputs spindle = open;
        spindle.spindleSpeedPending = true;
        // The speed goes out on each tick while it is pending; only $G keeps to every other one.
        QTest::newRow("spindle speed") << spindle << "bsbs";
        ParserTickInputs closed;
        closed.parserStateRefresh = true;
        QTest::newRow("link closed") << closed << "nnn";
        // This and the next two cases start from stale, which would ask on each tick, so the one
        // blocking input added is what silences them.
        ParserTickInputs homing = stale;
        homing.homingInProgress = true;
        QTest::newRow("homing") << homing << "nnn";
        ParserTickInputs paused = stale;
        paused.paused = true;
        QTest::newRow("paused") << paused << "nnn";
        ParserTickInputs busy = stale;
        busy.commandQueueEmpty = false;
        QTest::newRow("queue not empty") << busy << "nnn";
    }

    void parserTick()
    {
        QFETCH(ParserTickInputs, inputs);
        QFETCH(QString, expected);
        ParserTick tick;
        QString seen;
        for (int i = 0; i < expected.size(); ++i) {
            const ParserTickActions actions = tick.tick(inputs);
            seen += actions.sendSpindleSpeed ? (actions.queryParserState ? 'b' : 's')
                                             : (actions.queryParserState ? 'g' : 'n');
        }
        QCOMPARE(seen, expected);
    }

    void parserTickToggleWaitsWhileSkipped()
    {
        // Skipped ticks do not turn the toggle: the first open tick after a busy spell asks.
        ParserTick tick;
        ParserTickInputs open;
        open.linkOpen = true;
        QVERIFY(tick.tick(open).queryParserState);
        ParserTickInputs busy = open;
        busy.commandQueueEmpty = false;
        QVERIFY(!tick.tick(busy).queryParserState);
        // This is the second tick that counts and so the silent one. Had the busy tick turned the
        // toggle, this one would ask.
        QVERIFY(!tick.tick(open).queryParserState);
        QVERIFY(tick.tick(open).queryParserState);
    }

    void jobStoppedText_data()
    {
        QTest::addColumn<JobStopReason>("reason");
        // Index of the last answered row, with -1 for none. The text counts from 1, so 41 reads as
        // 42.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("link lost") << JobStopReason::LinkLost << 41 << "G1 X10" << "Last row answered: 42 (G1 X10).";
        QTest::newRow("restart, nothing answered") << JobStopReason::ControllerRestarted << -1 << QString()
                                                   << "No row was answered.";
        QTest::newRow("closed by the operator") << JobStopReason::Disconnected << 0 << "G0 Z5"
                                                << "Last row answered: 1 (G0 Z5).";
        QTest::newRow("alarm") << JobStopReason::ControllerAlarm << 9 << "G38.2 Z-5 F50"
                               << "raised ALARM:5 (Probe fail: no contact within the travel). No more rows are sent.";
    }

    void jobStoppedText()
    {
        QFETCH(JobStopReason, reason);
        QFETCH(int, row);
        QFETCH(QString, command);
        QFETCH(QString, mentions);
        const QString text = JobRules::jobStoppedText(reason, row, command, reason == JobStopReason::ControllerAlarm ? 5 : 0);
        QVERIFY2(text.contains(mentions), qPrintable(text));
    }

    void errorBoxTextIsBounded_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("lineLength");
        // The heading counts as one line, so 12 errors give 13. Of 300 errors 12 are shown, plus
        // one line for the other 288, which makes 14.
        QTest::addColumn<int>("linesShown");
        QTest::addColumn<bool>("counted");
        QTest::newRow("one error") << 1 << 30 << 2 << false;
        QTest::newRow("twelve errors") << 12 << 30 << 13 << false;
        QTest::newRow("three hundred errors") << 300 << 30 << 14 << true;
        QTest::newRow("one very long error") << 1 << 5000 << 2 << false;
    }

    // However many rows were refused, the box keeps a size that leaves its buttons on the screen.
    void errorBoxTextIsBounded()
    {
        QFETCH(int, errors);
        QFETCH(int, lineLength);
        QFETCH(int, linesShown);
        QFETCH(bool, counted);
        QString lines;
        // Each error ends with a line break, and the break after the last one must not show as an
        // empty line: one error gives two lines.
        for (int i = 0; i < errors; ++i)
            lines += QStringLiteral("%1: ").arg(i + 1) + QString(lineLength, 'G') + QLatin1Char('\n');
        const QString text = JobRules::jobErrorBoxText(lines);
        QVERIFY(text.startsWith(QLatin1String("Error message(s) received:\n1: ")));
        QCOMPARE(text.split(QLatin1Char('\n')).size(), linesShown);
        for (const QString &line : text.split(QLatin1Char('\n')))
            QVERIFY(line.size() <= 120);
        // For 300 errors the text must hold "... and 288 more". With 1 or 12 errors there is no
        // such line.
        QCOMPARE(text.contains(QStringLiteral("... and %1 more").arg(errors - 12)), counted);
    }
};

MIRABEL_TEST_MAIN(tst_JobRules)
#include "tst_jobrules.moc"
