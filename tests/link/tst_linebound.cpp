// The bound on text from the controller that never reaches its line end.
#include "link/linebound.h"
#include "testsupport.h"

#include <QtTest>

class tst_LineBound : public QObject
{
    Q_OBJECT

private slots:
    void tooLong_data()
    {
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("a report") << qint64(80) << false;
        QTest::newRow("at the bound") << qint64(64 * 1024) << false;
        QTest::newRow("past the bound") << qint64(64 * 1024 + 1) << true;
    }

    void tooLong()
    {
        QFETCH(qint64, waiting);
        QTEST(UnfinishedLineBound::tooLong(waiting), "dropped");
    }

    // One word per dropped line, however many pieces of it are dropped; its tail goes too.
    void oneWordPerDroppedLineAndItsTailDropped()
    {
        UnfinishedLineBound bound;
        QVERIFY(!bound.endsDroppedLine());
        QVERIFY(bound.dropStarts());
        QVERIFY(!bound.dropStarts());
        QVERIFY(bound.endsDroppedLine());
        QVERIFY(!bound.endsDroppedLine());
        QVERIFY(bound.dropStarts());
    }
};

MIRABEL_TEST_MAIN(tst_LineBound)
#include "tst_linebound.moc"
