// Probing through the real window and dialog against the virtual controller with a workpiece:
// each workflow finds its point and sets the zero there; each refusal and failure ends with
// no further move and the distance mode restored.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "windowlink.h"
#include "workpiece.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <memory>

using mirabel::sim::GrblSimulator;
using mirabel::sim::SimOptions;
using mirabel::sim::Workpiece;
using mirabel::test::ControllerFixture;
using mirabel::test::waitUntil;

namespace {

// Items of the dialog's workflow box.
enum Item { ZPlate, XEdge, YEdge, Corner, Hole, Boss };

// The defaults describe an X edge probed from the low side, so a test sets just what differs.
// Lengths are in millimetres; the feeds, the tip and the retract are the same for all and stand in
// fill().
struct Setup
{
    int item = XEdge;
    // Index in the dialog's side box. For an edge 0 is the low side and 1 the high one; for a
    // corner 1 is high X with low Y.
    int side = 0;
    bool top = false;
    double search = 10;
    double size = 10;
    double depth = 5;
    double thickness = 0;
};

// Stock from (0, 0, -20) to (50, 40, -10), a hole of radius 5 at (25, 20) and a boss of
// radius 4, 3 high, at (10, 30); the tip's diameter is 2.
SimOptions stockOptions(const QString &stock = QStringLiteral("0,0,-20:50,40,-10"))
{
    SimOptions options = ControllerFixture::defaultOptions();
    options.speed = 200;
    Workpiece piece;
    Workpiece::parseStock(stock, piece);
    Workpiece::parseHole(QStringLiteral("25,20,5"), piece);
    Workpiece::parseBoss(QStringLiteral("10,30,4,3"), piece);
    // Half of the tip diameter that fill() enters. If the two differ, measured edges shift by the
    // difference of the radii.
    piece.probeRadius = 1;
    options.workpiece = piece;
    return options;
}

// The prefix tells the sequence's own moves from the rest: the moves these tests send themselves
// start with G90, so they do not count.
bool isMotion(const QByteArray &line)
{
    return line.startsWith("G21G91");
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class tst_ProbingWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;
    std::unique_ptr<mirabel::test::ModalAnswerer> answerer;

    // Looks the widget up anew on each call, so it still works after a test has replaced the
    // window.
    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }
    GrblSimulator *sim() const { return controller->simulator(); }
    QString status() { return widget<QLabel>("lblProbingStatus")->text(); }
    QString console() { return widget<QPlainTextEdit>("txtConsole")->toPlainText(); }
    // Both conditions are needed. The status alone can still read Idle from a report older than
    // the command just sent, while the buffer counts show that something is outstanding.
    bool idle()
    {
        return waitUntil([&] {
            return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Idle")
                   && window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0");
        }, 10000);
    }
    // Counts what reached the controller, not what the window has queued. The console echo can
    // therefore be ahead of it.
    QByteArrayList motions()
    {
        QByteArrayList lines;
        for (const QByteArray &line : sim()->receivedLines())
            if (isMotion(line))
                lines << line;
        return lines;
    }
    // Asks the controller's parser, not the window, so it shows whether the restoring command has
    // really taken effect.
    bool relativeMode() const { return controller->simulator()->parserState().modal.incremental; }

    void connectTo(const SimOptions &options)
    {
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Tcp, options);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        if (!sim())
            QSKIP("needs the virtual controller's workpiece and records");
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
    }

    // Moves the tip by a typed command and waits until the window shows it there and Idle.
    void moveTo(const QString &command, const QString &machineX)
    {
        mirabel::test::typeCommand(*window, command);
        QVERIFY(idle());
        // The window's position comes from status reports and may lag behind. Starting before it
        // has caught up would leave the dialog with an old position. The text is compared as
        // shown, with three decimals.
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtMPosX")->text() == machineX; }));
    }

    // Opens the dialog from the Control panel and fills it in as an operator does.
    void choose(const Setup &setup)
    {
        QTest::mouseClick(widget<QToolButton>("btnProbing"), Qt::LeftButton);
        QVERIFY(widget<QDialog>("dlgProbing")->isVisible());
        fill(setup);
    }

    // Needs no open dialog, since the widgets are found by name in the window; parametersAreKept()
    // uses it that way.
    void fill(const Setup &setup)
    {
        auto *dialog = widget<QDialog>("dlgProbing");
        mirabel::test::findWidget<QComboBox>(dialog, "cboProbingWorkflow")->setCurrentIndex(setup.item);
        // Hole, boss and plate have no side to choose, so for them the box is left alone.
        if (setup.item == XEdge || setup.item == YEdge || setup.item == Corner)
            mirabel::test::findWidget<QComboBox>(dialog, "cboProbingSide")->setCurrentIndex(setup.side);
        mirabel::test::findWidget<QCheckBox>(dialog, "chkProbingTop")->setChecked(setup.top);
        auto set = [dialog](const char *name, double value) {
            mirabel::test::findWidget<QDoubleSpinBox>(dialog, name)->setValue(value);
        };
        set("txtProbingTipDiameter", 2);
        set("txtProbingSearch", setup.search);
        set("txtProbingFastFeed", 300);
        set("txtProbingSlowFeed", 50);
        set("txtProbingRetract", 2);
        set("txtProbingSize", setup.size);
        set("txtProbingDepth", setup.depth);
        set("txtProbingPlateThickness", setup.thickness);
        // The preview must show a plan before Start is pressed, a sign that the values entered
        // were accepted.
        QVERIFY(mirabel::test::findWidget<QPlainTextEdit>(dialog, "txtProbingPreview")->toPlainText().contains(QLatin1String("Probe")));
    }

    // A long sequence, running: the tip in the hole, three moves received.
    void startHoleCentreAndWait()
    {
        connectTo(stockOptions());
        moveTo(QStringLiteral("G90G0X23.5Y21Z-15"), QStringLiteral("23.500"));
        Setup hole;
        hole.item = Hole;
        choose(hole);
        clickDialog("btnProbingStart");
        // After three moves the controller is in relative mode and the sequence has more to do, so
        // an interruption from here on has modes to restore and moves to hold back.
        QVERIFY(waitUntil([&] { return motions().size() >= 3; }, 10000));
    }

    void clickDialog(const char *button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }

    // True for success and for failure alike, so callers check the status afterwards. False means
    // that neither came within 20 s.
    bool ended() { return waitUntil([&] { return status() == QLatin1String("Probing done.") || status().startsWith(QLatin1String("Probing failed")); }, 20000); }

private slots:
    void init()
    {
        // Has to come before the window is built: a window takes up the saved settings, and
        // parameters kept by an earlier test would otherwise leak into this one.
        mirabel::test::forgetSavedSettings();
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        answerer = std::make_unique<mirabel::test::ModalAnswerer>();
    }

    void cleanup()
    {
        // The window goes before the controller, so that it is gone before the other end of its
        // link is taken away.
        answerer.reset();
        window.reset();
        controller.reset();
    }

    void findsThePointAndSetsTheZero_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("startX");
        QTest::addColumn<QVector<double>>("zero"); // machine X, Y, Z of the work zero; NaN: not set
        // Zero cannot stand for "not set", because it is a true result for the low X edge and the
        // corner's Y.
        const double none = qQNaN();
        Setup plate;
        plate.item = ZPlate;
        plate.thickness = 1.5; // the top at -10 stands for the plate's face
        QTest::newRow("Z plate") << plate << "G90G0X40Y10Z-5" << "40.000" << QVector<double>{none, none, -11.5};
        Setup edge;
        QTest::newRow("X edge from the low side") << edge << "G90G0Z-15X-5Y10" << "-5.000" << QVector<double>{0, none, none};
        edge.item = YEdge;
        edge.side = 1;
        // The tip's centre stops at Y41 on the high face; less the radius of 1 that is 40.
        QTest::newRow("Y edge from the high side") << edge << "G90G0Z-15X20Y45" << "20.000" << QVector<double>{none, 40, none};
        Setup corner;
        corner.item = Corner;
        corner.side = 1; // high X, low Y
        corner.top = true;
        QTest::newRow("corner with the top") << corner << "G90G0Z-15X54Y-4" << "54.000" << QVector<double>{50, 0, -10};
        Setup hole;
        hole.item = Hole;
        QTest::newRow("hole centre") << hole << "G90G0X23.5Y21Z-15" << "23.500" << QVector<double>{25, 20, none};
        Setup boss;
        boss.item = Boss;
        // From Z-6 down to Z-9: below the boss's top at -7 and above the stock at -10. The default
        // of 5 would run into the stock.
        boss.depth = 3;
        QTest::newRow("boss centre") << boss << "G90G0X11Y29Z-6" << "11.000" << QVector<double>{10, 30, none};
    }
    void findsThePointAndSetsTheZero()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, start);
        QFETCH(QString, startX);
        QFETCH(QVector<double>, zero);
        connectTo(stockOptions());
        moveTo(start, startX);
        choose(setup);
        // Taken after the positioning move, so the later comparison shows that Start itself caused
        // moves.
        const int before = motions().size();
        clickDialog("btnProbingStart");
        QVERIFY(ended());
        QCOMPARE(status(), QStringLiteral("Probing done."));
        QVERIFY(motions().size() > before);
        QVERIFY(console().contains(QLatin1String("Touch 1 ")));
        // The modes are restored before the zero can be set.
        QVERIFY(waitUntil([&] { return widget<QPushButton>("btnProbingSetZero")->isEnabled(); }));
        QVERIFY(idle());
        QVERIFY(!relativeMode());
        clickDialog("btnProbingSetZero");
        QVERIFY(idle());
        // Reads the parser state at each call. A value fetched once would not change while
        // waitUntil() polls for the new offset.
        const auto offset = [&](int axis) { return sim()->parserState().workOffset()[axis]; };
        for (int axis = 0; axis < 3; ++axis) {
            // An axis that was not measured must keep its offset of 0; setting the zero may touch
            // the measured axes alone.
            if (std::isnan(zero[axis]))
                QCOMPARE(offset(axis), 0.0);
            else
                QVERIFY2(waitUntil([&] { return std::fabs(offset(axis) - zero[axis]) < 0.01; }),
                         qPrintable(QStringLiteral("axis %1: %2").arg(axis).arg(offset(axis))));
        }
    }

    void probeAlreadyTouchingIsRefused()
    {
        connectTo(stockOptions());
        // With a tip radius of 1, the centre at X-1 puts the tip right on the face at X0.
        moveTo(QStringLiteral("G90G0Z-15X-1Y10"), QStringLiteral("-1.000")); // the flank on the X face
        choose(Setup());
        clickDialog("btnProbingStart");
        // No waiting here: the refusal must be in the status as soon as the click returns. "Pn: P"
        // is the probe input as the controller's status report names it.
        QVERIFY2(status().contains(QLatin1String("Pn: P")), qPrintable(status()));
        QVERIFY(idle());
        QVERIFY(motions().isEmpty());
        // Refusing must happen before anything is sent, so there is no alarm to unlock.
        QVERIFY(!sim()->receivedLines().contains("$X"));
    }

    void refusedUnlessIdleWithoutJob()
    {
        connectTo(stockOptions());
        choose(Setup());
        // 200 mm at 100 mm/min is two minutes of machine time, long enough for the controller to
        // be still moving when Start is clicked.
        window->sendCommand(QStringLiteral("G90G1X-200F100"));
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Run"); }));
        clickDialog("btnProbingStart");
        QVERIFY2(status().contains(QLatin1String("not Idle")), qPrintable(status()));
        QVERIFY(motions().isEmpty());
    }

    // A failure ends the sequence at its failing move; the modes come back once the operator
    // has unlocked the controller.
    void failureEndsAtOnce_data()
    {
        QTest::addColumn<QString>("stock");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("startX");
        QTest::addColumn<int>("moves");          // received, the failing one last
        QTest::addColumn<QString>("lastMove");
        Setup edge;
        // The tip would touch at X-1, 19 away, but the search ends after 10 at X-10. The first
        // move is therefore also the last.
        QTest::newRow("no contact within the distance")
            << "0,0,-20:50,40,-10" << edge << "G90G0Z-15X-20Y10" << "-20.000" << 1 << "G21G91G38.2X10.000F300";
        Setup corner;
        corner.item = Corner;
        // A stock 4 wide: past its X face the tip finds no Y face to touch.
        QTest::newRow("alarm mid-sequence")
            << "0,0,-20:4,40,-10" << corner << "G90G0Z-15X-4Y-4" << "-4.000" << 8 << "G21G91G38.2Y10.000F300";
    }
    void failureEndsAtOnce()
    {
        QFETCH(QString, stock);
        QFETCH(Setup, setup);
        QFETCH(QString, start);
        QFETCH(QString, startX);
        QFETCH(int, moves);
        QFETCH(QString, lastMove);
        connectTo(stockOptions(stock));
        moveTo(start, startX);
        choose(setup);
        clickDialog("btnProbingStart");
        QVERIFY(ended());
        QVERIFY2(status().contains(QLatin1String("ALARM:5")), qPrintable(status()));
        QVERIFY(console().contains(QLatin1String("Probing failed")));
        // The window must show the alarm before Unlock is clicked. Until it is unlocked the
        // controller refuses G-code, so the modes can come back only afterwards.
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Alarm"); }));
        QTest::mouseClick(widget<QAbstractButton>("cmdUnlock"), Qt::LeftButton);
        QVERIFY(idle());
        QVERIFY(waitUntil([&] { return !relativeMode(); }));
        // Checked after the restoring, so a move sent late, once the controller was unlocked,
        // would be counted too.
        QCOMPARE(motions().size(), moves);
        QCOMPARE(QString::fromLatin1(motions().last()), lastMove);
        QVERIFY(!widget<QPushButton>("btnProbingSetZero")->isEnabled());
    }

    void stopHoldsAndEndsTheSequence()
    {
        startHoleCentreAndWait();
        // The console shows a move once it is queued. Counting before the click gives the most
        // that the controller may receive.
        const int echoed = console().count(QLatin1String("G21G91"));
        clickDialog("btnProbingStop");
        QVERIFY2(status().contains(QLatin1String("stopped")), qPrintable(status()));
        QVERIFY(idle());
        QVERIFY(waitUntil([&] { return !relativeMode(); }));
        // Nothing was queued after Stop, and what the controller got was queued before it.
        QCOMPARE(console().count(QLatin1String("G21G91")), echoed);
        QVERIFY(motions().size() <= echoed);
        // The feed hold is a realtime byte outside the line stream, so it stops a move already
        // under way. The final Idle shows that the controller is not left in hold.
        QVERIFY(sim()->realtimeBytesReceived().contains('!'));
        QCOMPARE(sim()->state(), GrblSimulator::State::Idle);
    }

    void resetEndsTheSequence()
    {
        startHoleCentreAndWait();
        QTest::mouseClick(widget<QAbstractButton>("cmdReset"), Qt::LeftButton);
        QVERIFY2(status().contains(QLatin1String("controller was reset")), qPrintable(status()));
        // Counted right after the reset, so a move that arrives during the recovery shows up as a
        // difference at the end.
        const int received = motions().size();
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() != QLatin1String("Run"); }, 10000));
        // A reset during motion may leave the controller locked or not, depending on the moment,
        // so Unlock is clicked just when the alarm is there.
        if (widget<QLineEdit>("txtStatus")->text() == QLatin1String("Alarm"))
            QTest::mouseClick(widget<QAbstractButton>("cmdUnlock"), Qt::LeftButton);
        QVERIFY(idle());
        QVERIFY(waitUntil([&] { return !relativeMode(); }));
        QCOMPARE(motions().size(), received);
    }

    void lostLinkEndsTheSequence()
    {
        startHoleCentreAndWait();
        // The controller drops the connection from its side. The window learns of it through the
        // event loop, so the status is waited for, unlike after a click.
        emit sim()->dropLinkRequested();
        QVERIFY(waitUntil([&] { return status().contains(QLatin1String("link was lost")); }));
        const int received = motions().size();
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        QVERIFY(idle());
        QVERIFY(waitUntil([&] { return !relativeMode(); }));
        // Connecting again must not resume the sequence: the modes are put back, but no further
        // move arrives.
        QCOMPARE(motions().size(), received);
    }

    void parametersAreKept()
    {
        Setup corner;
        corner.item = Corner;
        // Side 3 and a search of 7.5 differ from the values in Setup, so finding them in the new
        // window shows that they went through the settings.
        corner.side = 3;
        corner.search = 7.5;
        fill(corner);
        window.reset(); // saves the settings
        window = std::make_unique<frmMain>();
        QCOMPARE(widget<QComboBox>("cboProbingWorkflow")->currentIndex(), int(Corner));
        QCOMPARE(widget<QComboBox>("cboProbingSide")->currentIndex(), 3);
        QCOMPARE(widget<QDoubleSpinBox>("txtProbingSearch")->value(), 7.5);
        QVERIFY(window->probingAction());
        QCOMPARE(window->probingAction()->objectName(), QStringLiteral("actMachineProbing"));
    }
};

MIRABEL_TEST_MAIN(tst_ProbingWindow)
#include "tst_probingwindow.moc"
