// Replies lost on the line: when the watch takes unanswered commands as lost, and what the
// operator is told about them.
#include "dialogue/lostreplies.h"
#include "testsupport.h"

// Checks how lost replies are noticed and what the operator then reads. LostReplyWatch is fed
// status reports and replies and says when unanswered commands count as lost, while ReplyCertainty
// is fed answered rows and idle reports and keeps the last row known to be done. rowsInDoubt()
// turns that row and the last sent one into a range, from which the question texts are built. Time
// comes from the report's own field, so no test waits or depends on a clock. Rows count from 0 in
// the code and from 1 in the texts.
class tst_LostReplies : public QObject
{
    Q_OBJECT

private slots:
    // reports: one letter a status report, the interval apart: I idle, R running, U a state
    // name garbled on the line; o a final reply between two reports.
    void lostOnlyAfterSeveralIdleIntervals_data()
    {
        QTest::addColumn<QString>("reports");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("unanswered");
        QTest::addColumn<double>("dwell");
        QTest::addColumn<int>("lostAtReport");   // 1-based, 0 never
        // Both limits have to be met, five idle reports and one second since the first of them. At
        // 250 ms the fifth report comes at 4 x 250 = 1000 ms, so both are met together.
        QTest::newRow("five idle reports over a second") << "IIIIII" << 250 << 3 << 0.0 << 5;
        // Five reports take only 400 ms here, so the time decides: the eleventh comes at 10 x 100
        // = 1000 ms.
        QTest::newRow("fast polling still waits a second") << "IIIIIIIIIIII" << 100 << 3 << 0.0 << 11;
        // Here the count decides: the fourth report comes at 1500 ms, well past a second, and is
        // still too early.
        QTest::newRow("four are not enough") << "IIII" << 500 << 3 << 0.0 << 0;
        QTest::newRow("nothing unanswered") << "IIIIIIII" << 250 << 0 << 0.0 << 0;
        // The reply discards the three idle reports before it. The count begins again at report 4
        // and reaches five at report 8, as the letter o is not a report.
        QTest::newRow("a reply starts over") << "IIIoIIIII" << 250 << 2 << 0.0 << 8;
        QTest::newRow("motion starts over") << "IIIRIIIII" << 250 << 2 << 0.0 << 9;
        // The five idle reports are 1, 2, 4, 5 and 6. The garbled one is skipped without starting
        // the count again, so noise on the line cannot put off the result for good.
        QTest::newRow("a garbled state neither counts nor breaks") << "IIUIII" << 250 << 2 << 0.0 << 6;
        // The dwell is added to the second of waiting: 3 s + 1 s = 4000 ms, reached at report 17
        // with 16 x 250 ms.
        QTest::newRow("a dwell keeps it idle on purpose") << "IIIIIIIIIIIIIIIIII" << 250 << 1 << 3.0 << 17;
        QTest::newRow("slow check-mode reports") << "IIIII" << 1000 << 1 << 0.0 << 5;
    }

    void lostOnlyAfterSeveralIdleIntervals()
    {
        QFETCH(QString, reports);
        QFETCH(int, intervalMs);
        QFETCH(int, unanswered);
        QFETCH(double, dwell);
        QFETCH(int, lostAtReport);

        LostReplyWatch watch;
        LostReplyWatch::Report report;
        report.unanswered = unanswered;
        report.dwellSeconds = dwell;
        report.intervalMs = intervalMs;
        int reportNumber = 0;
        int lostAt = 0;
        for (const QChar letter : reports) {
            if (letter == QLatin1Char('o')) {
                watch.replyTaken();
                continue;
            }
            ++reportNumber;
            // A garbled state leaves idle false as well, just as motion does. Only stateKnown
            // tells the two apart, and the watch must look at it before it starts over.
            report.idle = letter == QLatin1Char('I');
            report.stateKnown = letter != QLatin1Char('U');
            // onReport() stands first so that it is called for each report, even after a loss was
            // found. The second condition keeps the first such report.
            if (watch.onReport(report) && lostAt == 0)
                lostAt = reportNumber;
            // Time moves on only after a report, so a reply between two reports does not change
            // their distance.
            report.nowMs += intervalMs;
        }
        QCOMPARE(lostAt, lostAtReport);
    }

    void dwellSeconds_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<double>("seconds");
        QTest::newRow("G4 P10") << "G4 P10" << 10.0;
        QTest::newRow("leading zero, no spaces") << "G04P1.5" << 1.5;
        QTest::newRow("lower case") << "g4 p2" << 2.0;
        QTest::newRow("fraction only") << "G4 P.5" << 0.5;
        // The number after G has to be read whole: G40 begins with G4 but is another command, and
        // its P word must not count as a dwell.
        QTest::newRow("G40 is no dwell") << "G40 P3" << 0.0;
        QTest::newRow("a move") << "G1 X4 F100" << 0.0;
        // A dwell inside a comment is not carried out, so counting it would only delay the moment
        // a lost reply is noticed.
        QTest::newRow("in a comment") << "G1 X1 (G4 P9)" << 0.0;
    }

    void dwellSeconds()
    {
        QFETCH(QString, command);
        QFETCH(double, seconds);
        // The leading :: reaches the free function, which this slot's own name hides.
        QCOMPARE(::dwellSeconds(command), seconds);
    }

    // Replies as they come (row answered, then whether the controller reported Idle with
    // nothing in flight) and the last certain row.
    void lastCertainRowIsTheLastOneAnsweredWhileIdleWithNothingInFlight_data()
    {
        QTest::addColumn<int>("rowBeforeStart");
        QTest::addColumn<QList<int>>("answeredRows");
        QTest::addColumn<QList<int>>("idleReportsAfter");
        QTest::addColumn<int>("certain");
        QTest::newRow("job start only") << -1 << QList<int>{} << QList<int>{} << -1;
        // A job sent from row 40 starts with 39 as its certain row, so the doubt cannot reach back
        // to rows this job did not send.
        QTest::newRow("send from row 40") << 39 << QList<int>{} << QList<int>{} << 39;
        QTest::newRow("never idle") << -1 << QList<int>{0, 1, 2, 3} << QList<int>{0, 0, 0, 0} << -1;
        // The one report may predate the controller reading a line a forged reply let out.
        QTest::newRow("idle in one report") << -1 << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 0, 0} << -1;
        QTest::newRow("idle in two reports") << -1 << QList<int>{0, 1, 2, 3} << QList<int>{0, 2, 0, 0} << 1;
        // There are two idle reports in all, but a reply came between them. They have to follow
        // the same reply, so the count starts again with each one.
        QTest::newRow("a reply between the idle reports") << -1 << QList<int>{0, 1, 2} << QList<int>{1, 1, 0} << -1;
        // The row numbers may jump: rows 6 and 7 have no reply of their own, and two idle reports
        // after row 8 make 8 the certain row.
        QTest::newRow("rows passed then idle") << 4 << QList<int>{5, 8} << QList<int>{0, 2} << 8;
    }

    void lastCertainRowIsTheLastOneAnsweredWhileIdleWithNothingInFlight()
    {
        QFETCH(int, rowBeforeStart);
        QFETCH(QList<int>, answeredRows);
        QFETCH(QList<int>, idleReportsAfter);
        ReplyCertainty certainty;
        certainty.jobStarted(rowBeforeStart);
        for (int i = 0; i < answeredRows.size(); ++i) {
            certainty.replyTaken(answeredRows.at(i));
            for (int report = 0; report < idleReportsAfter.at(i); ++report)
                certainty.reported(true);
        }
        QTEST(certainty.lastCertainRow(), "certain");
    }

    void rowsInDoubtAreNamed_data()
    {
        QTest::addColumn<int>("lastCertainRow");
        QTest::addColumn<int>("lastSentRow");
        QTest::addColumn<QStringList>("unanswered");
        QTest::addColumn<int>("programRows");
        QTest::addColumn<QString>("question");
        // The lost rows were 14, 27, 28, 78 and 88; replies came for all but five.
        QTest::newRow("doubt starts after the last certain row")
            << 9 << 88 << QStringList{"G1 X1", "G1 X2", "G1 X3", "G1 X4", "G1 X5"} << 300
            << "no reply came for rows 11 to 89 of the job|up to row 10 was answered for certain"
               "|moves every later one onto the wrong row|from row 90 on";
        // With -1 as the last certain row, the range starts at row 0 and is shown as rows 1 to 10.
        QTest::newRow("from the job's start") << -1 << 9 << QStringList{"G1 X1"} << 300
                                              << "rows 1 to 10|Continue sends the rows after the last one sent";
        QTest::newRow("one row") << 9 << 10 << QStringList{"G1 X1"} << 300 << "row 11 of the job|from row 12 on";
        // The last sent row 299 is the last of 300, so nothing is left to send and the text for
        // Continue has to say so.
        QTest::newRow("the last rows") << 200 << 299 << QStringList{"G1 X1", "G1 X2"} << 300
                                       << "rows 202 to 300|Continue (no rows are left to send)";
        // Rows remain after 41 in the program, but the unanswered M30 ends it, so here too
        // Continue has nothing left to send.
        QTest::newRow("the program end") << 30 << 40 << QStringList{"M30"} << 300
                                         << "rows 32 to 41|Continue (no rows are left to send)";
    }

    void rowsInDoubtAreNamed()
    {
        QFETCH(int, lastCertainRow);
        QFETCH(int, lastSentRow);
        QFETCH(QStringList, unanswered);
        QFETCH(int, programRows);
        QFETCH(QString, question);
        QList<CommandEntry> entries;
        // The entries get the rows from the last sent one backwards, 88 to 84 in the first table
        // row. The text still has to name rows 11 to 89, so the range must not be taken from the
        // entries.
        for (int i = 0; i < unanswered.size(); ++i)
            entries << makeCommandEntry(unanswered.at(i), lastSentRow - i, -1);
        const RowsInDoubt rows = rowsInDoubt(lastCertainRow, lastSentRow, entries);
        // Doubt begins right after the last certain row: 9 gives 10, shown to the operator as row
        // 11.
        QCOMPARE(rows.first, lastCertainRow + 1);
        const QString text = lostRepliesQuestionText(rows, programRows);
        for (const QString &part : question.split(QLatin1Char('|')))
            QVERIFY2(text.contains(part), qPrintable(text));
        // Nothing suggests the rows before the doubt ran for certain except the certain ones.
        QVERIFY2(!text.contains(QLatin1String("Continue from row")), qPrintable(text));
    }

    void surplusReplyNamesTheReplyAndTheRowsInDoubt()
    {
        // The list of unanswered commands is empty and the range is still named, since a reply too
        // many puts the rows in doubt as well: 4 and 40 give rows 6 to 41.
        const RowsInDoubt rows = rowsInDoubt(4, 40, {});
        const QString text = surplusReplyQuestionText(QStringLiteral("ok"), rows, 300);
        for (const char *part : {"sent \"ok\" while no command waited", "The job is held", "rows 6 to 41",
                                 "up to row 5 was answered for certain"})
            QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));
    }

    void outsideAJobTheConsoleNamesTheCommands()
    {
        const QList<CommandEntry> lost{makeCommandEntry("$G", ParserTickMarker, -1),
                                       makeCommandEntry("g0 x1", PlainCommandMarker, 3)};
        // The command typed as g0 x1 is shown in capitals, and both commands are listed in the
        // order they were given.
        QCOMPARE(lostRepliesConsoleText(lost),
                 QStringLiteral("No reply came for 2 command(s) while the controller was idle ($G, G0 X1): "
                                "they are no longer counted."));
        // Outside a job no row is in doubt, even with commands unanswered. The result must be -1
        // and not -1 + 1 = 0, which would name the program's first row.
        QCOMPARE(rowsInDoubt(-1, -1, lost).first, -1);
    }
};

MIRABEL_TEST_MAIN(tst_LostReplies)
#include "tst_lostreplies.moc"
