// The job's progress line: rows, percent and the time left, corrected by the pace so far.
#include "dialogue/jobprogress.h"

#include <QtTest>

class tst_JobProgress : public QObject
{
    Q_OBJECT

private slots:
    void remainingTime_data()
    {
        QTest::addColumn<qint64>("estimateMs");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("remainingMs");
        QTest::newRow("not started: the estimate") << qint64(60000) << qint64(0) << 0 << 100 << qint64(60000);
        QTest::newRow("nothing answered yet") << qint64(60000) << qint64(5000) << 0 << 100 << qint64(55000);
        QTest::newRow("on the estimate's pace") << qint64(60000) << qint64(30000) << 50 << 100 << qint64(30000);
        // Half done in 60 s of a 60 s estimate: 30 s left by the estimate, 60 s by the pace.
        QTest::newRow("twice as slow") << qint64(60000) << qint64(60000) << 50 << 100 << qint64(45000);
        // Late in the job the pace counts: 10 s by the pace, 1 s by the estimate.
        QTest::newRow("almost done, slower") << qint64(10000) << qint64(90000) << 90 << 100 << qint64(9100);
        QTest::newRow("done") << qint64(60000) << qint64(70000) << 100 << 100 << qint64(0);
        QTest::newRow("over the estimate, nothing answered") << qint64(1000) << qint64(5000) << 0 << 10 << qint64(0);
        QTest::newRow("empty program") << qint64(0) << qint64(0) << 0 << 0 << qint64(0);
    }

    void remainingTime()
    {
        QFETCH(qint64, estimateMs);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(qint64, remainingMs);
        QCOMPARE(JobProgress::remainingMs(estimateMs, elapsedMs, done, total), remainingMs);
    }

    void text()
    {
        const JobProgress::Snapshot job{120, 400, 65000, 300000};
        QCOMPARE(JobProgress::progressText(job),
                 QStringLiteral("Rows 120 / 400 (30%)  Elapsed 00:01:05  Remaining 00:03:12"));
        // The controller model's time for the rows left replaces the corrected estimate.
        JobProgress::Snapshot planned = job;
        planned.plannedLeftMs = 95000;
        QCOMPARE(JobProgress::progressText(planned),
                 QStringLiteral("Rows 120 / 400 (30%)  Elapsed 00:01:05  Remaining 00:01:35"));
    }
};

QTEST_GUILESS_MAIN(tst_JobProgress)
#include "tst_jobprogress.moc"
