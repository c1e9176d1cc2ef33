// A soft reset that no banner answers: when it is sent again, and when the window gives up.
#include "dialogue/resetwatch.h"
#include "testsupport.h"

class tst_ResetWatch : public QObject
{
    Q_OBJECT

private slots:
    // One letter a second. events: r a reset by the window (connect, the operator), R the
    // watch's own repeat, b the banner, . nothing. actions: what the check at the start of
    // that second says: - nothing, A reset again, G give up.
    void checks_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("actions");
        QTest::newRow("a banner in time") << "r.b...." << "-------";
        QTest::newRow("no banner: again after 3 s") << "r..." << "---A";
        QTest::newRow("three resets unanswered, then the operator is told once") << "r..R..R......"
                                                                               << "---A--A--G---";
        QTest::newRow("a banner after a repeat") << "r..R.b...." << "---A------";
        QTest::newRow("a reset by the operator starts the count over") << "r..R..r..R..r..R.."
                                                                       << "---A--A--A--A--A--";
    }
    void checks()
    {
        QFETCH(QString, events);
        QFETCH(QString, actions);
        ResetWatch watch;
        QString seen;
        for (int second = 0; second < events.size(); ++second) {
            const qint64 now = second * 1000;
            const ResetWatch::Action action = watch.check(now);
            seen += action == ResetWatch::Action::ResetAgain ? QLatin1Char('A')
                  : action == ResetWatch::Action::GiveUp     ? QLatin1Char('G')
                                                             : QLatin1Char('-');
            const QChar event = events[second];
            if (event == QLatin1Char('r') || event == QLatin1Char('R'))
                watch.resetSent(now, event == QLatin1Char('R'));
            else if (event == QLatin1Char('b'))
                watch.bannerReceived();
        }
        QCOMPARE(seen, actions);
    }
};

MIRABEL_TEST_MAIN(tst_ResetWatch)
#include "tst_resetwatch.moc"
