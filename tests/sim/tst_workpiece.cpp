// The virtual controller's workpiece: a box of stock with a hole and a boss, met by a probe
// of some radius with G38.2 to G38.5 on any axis, as GRBL answers.
#include "directsimulator.h"
#include "testsupport.h"
#include "workpiece.h"

using mirabel::sim::SimOptions;
using mirabel::sim::Workpiece;
using mirabel::test::DirectSimulator;

namespace {

// Stock from (0, 0, -20) to (50, 40, -10), a hole of radius 5 at (25, 20) and a boss of
// radius 4, 3 high, at (10, 30); the tip's radius is 1.
SimOptions stockOptions()
{
    SimOptions options;
    // Waiting for Idle costs real time in nearly every row, so the simulated moves are run far
    // faster than a machine would.
    options.speed = 500;
    Workpiece piece;
    Workpiece::parseStock(QStringLiteral("50,40,-10:0,0,-20"), piece);
    Workpiece::parseHole(QStringLiteral("25,20,5"), piece);
    Workpiece::parseBoss(QStringLiteral("10,30,4,3"), piece);
    // On X and Y the reported position is the tip's centre, so contact comes 1 before the face:
    // the face at X 0 gives -1, the one at X 50 gives 51.
    piece.probeRadius = 1;
    options.workpiece = piece;
    return options;
}

} // namespace

class tst_Workpiece : public QObject
{
    Q_OBJECT

private slots:
    void optionsAreRead_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("hole");
        QTest::addColumn<QString>("boss");
        QTest::addColumn<bool>("valid");
        // The larger corner comes first here, yet x0 must come out as 0 and z1 as -10, so the
        // parser has to sort the corners.
        QTest::newRow("corners in any order") << "50,40,-10:0,0,-20" << "25,20,5" << "10,30,4,3" << true;
        QTest::newRow("one corner") << "0,0,-20" << "25,20,5" << "10,30,4,3" << false;
        QTest::newRow("not a number") << "0,0,-20:50,x,-10" << "25,20,5" << "10,30,4,3" << false;
        QTest::newRow("hole without radius") << "0,0,-20:50,40,-10" << "25,20,0" << "10,30,4,3" << false;
        QTest::newRow("boss without height") << "0,0,-20:50,40,-10" << "25,20,5" << "10,30,4" << false;
    }
    void optionsAreRead()
    {
        QFETCH(QString, stock);
        QFETCH(QString, hole);
        QFETCH(QString, boss);
        QFETCH(bool, valid);
        Workpiece piece;
        // The chain stops at the first spec that fails, so each bad row spoils one spec and keeps
        // those before it valid.
        const bool read = Workpiece::parseStock(stock, piece) && Workpiece::parseHole(hole, piece)
                          && Workpiece::parseBoss(boss, piece);
        QCOMPARE(read, valid);
        if (valid) {
            QCOMPARE(piece.x0, 0.0);
            QCOMPARE(piece.z1, -10.0);
            QCOMPARE(piece.bossHeight, 3.0);
        }
    }

    void probeStopsAtTheFirstFace_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("probe");
        QTest::addColumn<QByteArrayList>("expected");
        // A successful probe answers with the contact position, flag 1 and then ok.
        auto touched = [](const char *at) { return QByteArrayList{QByteArray("[PRB:") + at + ":1]", "ok"}; };
        QTest::newRow("low X face") << QByteArray("G0Z-15X-5Y10") << QByteArray("G38.2X10F500") << touched("-1.000,10.000,-15.000");
        QTest::newRow("high X face") << QByteArray("G0Z-15X60Y10") << QByteArray("G38.2X-20F500") << touched("51.000,10.000,-15.000");
        QTest::newRow("low Y face") << QByteArray("G0Z-15X20Y-5") << QByteArray("G38.2Y10F500") << touched("20.000,-1.000,-15.000");
        // The radius is not added on Z: contact is reported at -10, the height of the top itself.
        QTest::newRow("top face") << QByteArray("G0X40Y10Z-5") << QByteArray("G38.2Z-10F500") << touched("40.000,10.000,-10.000");
        // G91 makes the move relative. The top lies 5 down of the 10 asked for, so half of X-2 is
        // done and X reads 39.
        QTest::newRow("diagonal onto the top") << QByteArray("G0X40Y10Z-5") << QByteArray("G91G38.2X-2Z-10F500") << touched("39.000,10.000,-10.000");
        // The wall is at 25 + 5 = 30, and the centre stops one radius short of it, at 29.
        QTest::newRow("hole wall from inside") << QByteArray("G0X25Y20Z-15") << QByteArray("G38.2X40F500") << touched("29.000,20.000,-15.000");
        // Z-8 lies between the stock's top at -10 and the boss's top at -7, so the boss alone is
        // in the way: 10 - 4 - 1 = 5.
        QTest::newRow("boss side") << QByteArray("G0X0Y30Z-8") << QByteArray("G38.2X10F500") << touched("5.000,30.000,-8.000");
        QTest::newRow("boss top") << QByteArray("G0X10Y30Z-5") << QByteArray("G38.2Z-20F500") << touched("10.000,30.000,-7.000");
        // A miss under G38.2 raises the alarm, and the stored probe position stays at its initial
        // zeros with flag 0.
        QTest::newRow("through the hole: nothing") << QByteArray("G0X25Y20Z-5") << QByteArray("G38.2Z-30F500")
                                                   << QByteArrayList{"ALARM:5", "[PRB:0.000,0.000,0.000:0]", "ok"};
        // X-1 is already the contact position, so the probe is refused before it moves and no PRB
        // line is sent.
        QTest::newRow("already touching") << QByteArray("G0Z-15X-1Y10") << QByteArray("G38.2X5F500")
                                          << QByteArrayList{"ALARM:4", "ok"};
        QTest::newRow("over the top: nothing") << QByteArray("G0Z-5X-5Y10") << QByteArray("G38.2X3F500")
                                               << QByteArrayList{"ALARM:5", "[PRB:0.000,0.000,0.000:0]", "ok"};
        // G38.3 treats a miss as normal: no alarm, and PRB carries the end of the move with flag
        // 0.
        QTest::newRow("G38.3 without contact") << QByteArray("G0Z-5X-5Y10") << QByteArray("G38.3X3F500")
                                               << QByteArrayList{"[PRB:3.000,10.000,-5.000:0]", "ok"};
        QTest::newRow("G38.3 with contact") << QByteArray("G0Z-15X-5Y10") << QByteArray("G38.3X10F500") << touched("-1.000,10.000,-15.000");
        // G38.4 looks for the loss of contact, which here comes right at the start, so X still
        // reads -1.
        QTest::newRow("G38.4 leaves the face") << QByteArray("G0Z-15X-1Y10") << QByteArray("G38.4X-5F500") << touched("-1.000,10.000,-15.000");
        QTest::newRow("G38.4 not touching") << QByteArray("G0Z-15X-5Y10") << QByteArray("G38.4X-8F500")
                                            << QByteArrayList{"ALARM:4", "ok"};
        // The tip slides from X40 to X35 with stock under it all the way, so contact is never lost
        // and G38.5 ends without an alarm.
        QTest::newRow("G38.5 along the top") << QByteArray("G0X40Y10Z-10") << QByteArray("G91G38.5X-5F500")
                                             << QByteArrayList{"[PRB:35.000,10.000,-10.000:0]", "ok"};
    }
    void probeStopsAtTheFirstFace()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, probe);
        QFETCH(QByteArrayList, expected);
        // A new controller for each row keeps alarms, G91 and the last probe result from leaking
        // into the next one.
        DirectSimulator controller(stockOptions());
        // The ok acknowledges the line, not the end of the motion, so Idle must be seen before the
        // probe starts from the right place.
        QCOMPARE(controller.command(start), QByteArrayList{"ok"});
        QTRY_VERIFY(controller.report().startsWith("<Idle"));
        QCOMPARE(controller.command(probe), expected);
    }

    void touchingShowsInThePins()
    {
        DirectSimulator controller(stockOptions());
        controller.command("G0Z-15X-5Y10");
        QTRY_VERIFY(controller.report().startsWith("<Idle"));
        QVERIFY(!controller.report().contains("Pn:"));
        controller.command("G38.2X10F500");
        QVERIFY(controller.report().contains("|Pn:P"));
        // Backing off by 1 takes the centre from -1 to -2, clear of the face, and the Pn field
        // must vanish again.
        controller.command("G91G0X-1");
        QTRY_VERIFY(controller.report().startsWith("<Idle"));
        QVERIFY(!controller.report().contains("Pn:"));
    }
};

MIRABEL_TEST_MAIN(tst_Workpiece)
#include "tst_workpiece.moc"
