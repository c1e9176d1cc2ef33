// Replies lost on the line: when the watch takes unanswered commands as lost, and what the
// operator is told about them.
#include "dialogue/lostreplies.h"
#include "testsupport.h"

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
        QTest::newRow("five idle reports over a second") << "IIIIII" << 250 << 3 << 0.0 << 5;
        QTest::newRow("fast polling still waits a second") << "IIIIIIIIIIII" << 100 << 3 << 0.0 << 11;
        QTest::newRow("four are not enough") << "IIII" << 500 << 3 << 0.0 << 0;
        QTest::newRow("nothing unanswered") << "IIIIIIII" << 250 << 0 << 0.0 << 0;
        QTest::newRow("a reply starts over") << "IIIoIIIII" << 250 << 2 << 0.0 << 8;
        QTest::newRow("motion starts over") << "IIIRIIIII" << 250 << 2 << 0.0 << 9;
        QTest::newRow("a garbled state neither counts nor breaks") << "IIUIII" << 250 << 2 << 0.0 << 6;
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
            report.idle = letter == QLatin1Char('I');
            report.stateKnown = letter != QLatin1Char('U');
            if (watch.onReport(report) && lostAt == 0)
                lostAt = reportNumber;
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
        QTest::newRow("G40 is no dwell") << "G40 P3" << 0.0;
        QTest::newRow("a move") << "G1 X4 F100" << 0.0;
        QTest::newRow("in a comment") << "G1 X1 (G4 P9)" << 0.0;
    }

    void dwellSeconds()
    {
        QFETCH(QString, command);
        QFETCH(double, seconds);
        QCOMPARE(::dwellSeconds(command), seconds);
    }

    void rowsInDoubtAreNamed_data()
    {
        QTest::addColumn<QList<int>>("markers");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("programRows");
        QTest::addColumn<QString>("question");
        QTest::newRow("rows between parser queries")
            << QList<int>{146, ParserTickMarker, 147, 148} << QStringList{"G1 X1", "$G", "G1 X2", "G1 X3"} << 300
            << "no reply came for rows 147 to 149 of the job|Continue from row 150 or abort the job?";
        QTest::newRow("one row") << QList<int>{9} << QStringList{"G1 X1"} << 300
                                 << "no reply came for row 10 of the job|Continue from row 11";
        QTest::newRow("the last rows") << QList<int>{298, 299} << QStringList{"G1 X1", "G1 X2"} << 300
                                       << "rows 299 to 300|Continue (no rows are left to send)";
        QTest::newRow("the program end") << QList<int>{40} << QStringList{"M30"} << 300
                                         << "row 41|Continue (no rows are left to send)";
    }

    void rowsInDoubtAreNamed()
    {
        QFETCH(QList<int>, markers);
        QFETCH(QStringList, commands);
        QFETCH(int, programRows);
        QFETCH(QString, question);
        QList<CommandEntry> entries;
        for (int i = 0; i < markers.size(); ++i)
            entries << makeCommandEntry(commands.at(i), markers.at(i), -1);
        const QString text = lostRepliesQuestionText(rowsInDoubt(entries), programRows);
        for (const QString &part : question.split(QLatin1Char('|')))
            QVERIFY2(text.contains(part), qPrintable(text));
    }

    void outsideAJobTheConsoleNamesTheCommands()
    {
        const QList<CommandEntry> lost{makeCommandEntry("$G", ParserTickMarker, -1),
                                       makeCommandEntry("g0 x1", PlainCommandMarker, 3)};
        QCOMPARE(lostRepliesConsoleText(lost),
                 QStringLiteral("No reply came for 2 command(s) while the controller was idle ($G, G0 X1): "
                                "they are no longer counted."));
        QCOMPARE(rowsInDoubt(lost).first, -1);
    }
};

MIRABEL_TEST_MAIN(tst_LostReplies)
#include "tst_lostreplies.moc"
