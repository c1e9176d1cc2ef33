// The state boxes' colours: one per state an operator can tell apart, readable text on each,
// and nothing taken from the desktop's palette.
#include "dialogue/statecolours.h"
#include "dialogue/statusreport.h"

#include <QtTest>

using StateColours::stateColours;

class tst_StateColours : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatios_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(Qt::yellow) << QColor(Qt::yellow) << 1.0;
        QTest::newRow("white on pure red") << QColor(Qt::white) << QColor(Qt::red) << 4.0;
        QTest::newRow("order does not count") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    }

    void contrastRatios()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(StateColours::contrastRatio(first, second) - ratio) < 0.01, qPrintable(QString::number(StateColours::contrastRatio(first, second))));
    }

    void everyStateReadable_data()
    {
        QTest::addColumn<int>("state");
        for (int state = 0; state < controllerStateCount; ++state)
            QTest::newRow(controllerStateInfo(state).name) << state;
    }

    // Text at least 4.5 times as bright as its box, or the other way round, whatever the
    // desktop: a box painted from the palette was grey on a light desktop and dark on a dark one.
    void everyStateReadable()
    {
        QFETCH(int, state);
        const StateColours::Pair pair = stateColours(state);
        QVERIFY(pair.back.isValid() && pair.fore.isValid());
        QVERIFY2(StateColours::contrastRatio(pair.back, pair.fore) >= 4.5, qPrintable(StateColours::stateStyleSheet(state)));
        QVERIFY(!StateColours::stateStyleSheet(state).contains(QLatin1String("palette(")));
    }

    // Two states with different captions never share a colour, nor look alike.
    void statesTellApart()
    {
        for (int first = 0; first < controllerStateCount; ++first) {
            for (int second = first + 1; second < controllerStateCount; ++second) {
                const QColor a = stateColours(first).back;
                const QColor b = stateColours(second).back;
                const double distance = std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
                const bool sameCaption = statusCaption(first) == statusCaption(second);
                QVERIFY2(sameCaption ? distance == 0 : distance >= 60,
                         qPrintable(QStringLiteral("%1 and %2").arg(first).arg(second)));
            }
        }
    }

    void outOfTheTableIsUnknown()
    {
        QCOMPARE(StateColours::stateStyleSheet(-1), StateColours::stateStyleSheet(StateUnknown));
        QCOMPARE(StateColours::stateStyleSheet(controllerStateCount), StateColours::stateStyleSheet(StateUnknown));
    }
};

QTEST_APPLESS_MAIN(tst_StateColours)
#include "tst_statecolours.moc"
