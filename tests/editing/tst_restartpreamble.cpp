// The numbers of the restart preamble as a controller reads them: a controller takes the
// "e" of an exponent for a word of its own, so no form of a number may carry one.
#include "parser/restartpreamble.h"
#include "testsupport.h"

class tst_RestartPreamble : public QObject
{
    Q_OBJECT

private slots:
    void gcodeNumberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 20.0 << "20";
        QTest::newRow("shortest decimals") << 10.5 << "10.5";
        QTest::newRow("inch feed back from millimetres") << 508 / 25.4 << "20";
        QTest::newRow("negative") << -2.54 << "-2.54";
        QTest::newRow("arithmetic dust below zero") << -1.74846e-07 << "0";
        QTest::newRow("arithmetic dust above zero") << 3.2e-06 << "0";
        QTest::newRow("small but real") << 0.00012 << "0.00012";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("large") << 1234567.0 << "1234567";
    }

    void gcodeNumberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(gcodeNumber(value), text);
    }
};

MIRABEL_TEST_MAIN(tst_RestartPreamble)
#include "tst_restartpreamble.moc"
