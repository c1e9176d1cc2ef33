// The 3D view inside the real main window: the promoted view with its buttons, a dropped
// program drawn and fitted, and the tool following the virtual controller's reports; the
// overlay's texts, panning, the flat drawing modes and the program under a heightmap.
#include "window/frmmain.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "ptyfrontend.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "viewtestsupport.h"
#include "widgets/combobox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QWheelEvent>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using mirabel::test::waitUntil;

namespace {

const QColor toolpathColor(0, 0, 0);
const QColor drawnColor(217, 217, 217);
const QColor toolColor(255, 153, 0);

// The virtual controller on a pseudo-terminal, counting the status reports it sends.
struct PtyController
{
    PtyController()
        : simulator(options())
        , pty(simulator)
    {
        QObject::connect(&simulator, &mirabel::sim::GrblSimulator::lineOut, [this](const QByteArray &line) {
            reports += line.startsWith('<');
        });
    }

    static mirabel::sim::SimOptions options()
    {
        mirabel::sim::SimOptions options;
        options.speed = 20;
        return options;
    }

    mirabel::sim::GrblSimulator simulator;
    mirabel::sim::PtyFrontEnd pty;
    int reports = 0;
};

} // namespace

class tst_ViewWiring : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    GLWidget *view() { return widget<GLWidget>("glwVisualizer"); }

    void dropProgram(const QString &text)
    {
        QMimeData data;
        data.setText(text);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the window: the application only routes drops of a real drag.
        static_cast<QObject *>(window.get())->event(&drop);
    }

    void typeCommand(const QString &text) { mirabel::test::typeCommand(*window, text); }

    QString status() { return widget<QLineEdit>("txtStatus")->text(); }

    void connectTo(PtyController &controller)
    {
        QString error;
        QVERIFY2(controller.pty.open(&error), qPrintable(error));
        controller.simulator.start();
        auto *interface = widget<QComboBox>("comboInterface");
        interface->addItem(controller.pty.devicePath());
        interface->setCurrentText(controller.pty.devicePath());
        widget<QComboBox>("comboProtocol")->setCurrentIndex(0);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 5000));
    }

    void waitForReports(PtyController &controller, int count)
    {
        const int until = controller.reports + count;
        QVERIFY(waitUntil([&] { return controller.reports >= until; }, 10000));
    }

    // Pixels of colour around the middle of each side of the 40 x 30 square at (10, 10), away
    // from the origin's axes.
    int onEverySide(const QImage &image, const QColor &colour)
    {
        int sidesWithColour = 0;
        for (const QVector3D &middle : {QVector3D(30, 10, 0), QVector3D(50, 25, 0), QVector3D(30, 40, 0),
                                        QVector3D(10, 25, 0)}) {
            const QPoint centre = toScreen(*view(), middle);
            sidesWithColour += countPixels(image, near(colour), QRect(centre - QPoint(3, 3), QSize(7, 7))) > 0;
        }
        return sidesWithColour;
    }

    QStringList overlayRight() { return view()->overlayTexts().right; }

    void showTopView()
    {
        QTest::mouseClick(widget<QToolButton>("cmdTop"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !view()->animating(); }, 3000));
    }

    void sendMouse(QEvent::Type type, const QPoint &position, int button, int held, int modifiers)
    {
        QMouseEvent event(type, position, view()->mapToGlobal(position), Qt::MouseButton(button),
                          Qt::MouseButtons(held), Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(view(), &event);
    }

    // Pixels of the colour around each machine point; closer than near(): the drawn grey is
    // near the white background.
    int pixelsAround(const QImage &image, const QColor &colour, const QList<QVector3D> &points)
    {
        const auto matches = [colour](QRgb pixel) {
            return std::abs(qRed(pixel) - colour.red()) < 12 && std::abs(qGreen(pixel) - colour.green()) < 12
                && std::abs(qBlue(pixel) - colour.blue()) < 12;
        };
        int count = 0;
        for (const QVector3D &point : points) {
            const QPoint centre = toScreen(*view(), point);
            count += countPixels(image, matches, QRect(centre - QPoint(3, 3), QSize(7, 7)));
        }
        return count;
    }

private slots:
    void init()
    {
        window = std::make_unique<frmMain>();
        window->resize(1280, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() { window.reset(); }

    void viewButtonsSitOverTheViewsCorner()
    {
        const int width = view()->width();
        auto *isometric = widget<QToolButton>("cmdIsometric");
        auto *top = widget<QToolButton>("cmdTop");
        auto *left = widget<QToolButton>("cmdLeft");
        auto *front = widget<QToolButton>("cmdFront");
        auto *fit = widget<QToolButton>("cmdFit");
        for (QToolButton *button : {isometric, top, left, front, fit}) {
            QCOMPARE(button->parentWidget(), view());
            QVERIFY(button->isVisible());
        }
        QCOMPARE(isometric->geometry().topLeft(), QPoint(width - 30 - 8, 8));
        QCOMPARE(top->geometry().topLeft(), QPoint(width - 30 - 8 - 30 - 8, 8));
        QCOMPARE(left->geometry().topLeft(), QPoint(width - 30 - 8, 8 + 29 + 8));
        QCOMPARE(front->geometry().topLeft(), QPoint(width - 2 * (30 + 8), 8 + 29 + 8));
        QCOMPARE(fit->geometry().topLeft(), QPoint(width - 30 - 8, 45 + 29 + 8));

        window->resize(1000, 800);
        QVERIFY(waitUntil([&] { return isometric->x() == view()->width() - 38; }, 2000));
    }

    void viewButtonsStartTheirViews()
    {
        QTest::mouseClick(widget<QToolButton>("cmdTop"), Qt::LeftButton);
        QVERIFY(view()->animating());
        QVERIFY(waitUntil([&] { return !view()->animating(); }, 3000));
        QCOMPARE(view()->camera().elevation, 90.0);

        QTest::mouseClick(widget<QToolButton>("cmdLeft"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !view()->animating(); }, 3000));
        QCOMPARE(view()->camera().elevation, 0.0);
        QCOMPARE(view()->camera().azimuth, 90.0);

        QWheelEvent wheel(QPointF(10, 10), view()->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &wheel);
        QVERIFY(view()->camera().zoom > 1);
        QTest::mouseClick(widget<QToolButton>("cmdFit"), Qt::LeftButton);
        QCOMPARE(view()->camera().zoom, 1.0);
        QCOMPARE(view()->camera().panX, 0.0);
    }

    void droppedProgramIsDrawnAndFitted()
    {
        dropProgram(QStringLiteral("G0 X0 Y0\nG1 X40 Y0 F600\nG1 Y30\nG1 X0\nG1 Y0\n"));
        QCOMPARE(view()->extentMax(), QVector3D(40, 30, 0));
        QVERIFY(view()->camera().distance != 200);
        QCOMPARE(view()->elapsedTime(), QTime(0, 0, 0));

        QTest::mouseClick(widget<QToolButton>("cmdTop"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !view()->animating(); }, 3000));
        QCOMPARE(view()->camera().elevation, 90.0);

        const QImage image = paintAndRead(*view());
        const QPoint corner = toScreen(*view(), QVector3D(40, 30, 0));
        const QRect around(corner - QPoint(5, 5), QSize(11, 11));
        QVERIFY2(countPixels(image, near(toolpathColor), around) > 5, "the far corner of the square is drawn");
        QVERIFY(view()->drawnVertexCount() > 8);
    }

    void toolFollowsTheControllersReports()
    {
        PtyController controller;
        QTest::mouseClick(widget<QToolButton>("cmdTop"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !view()->animating(); }, 3000));
        connectTo(controller);

        typeCommand(QStringLiteral("G0 X30 Y20"));
        const QPoint target = toScreen(*view(), QVector3D(30, 20, 0));
        const QRect around(target - QPoint(6, 6), QSize(13, 13));
        QVERIFY(waitUntil([&] { return countPixels(paintAndRead(*view()), near(toolColor), around) > 5; }, 10000));
        // Nothing of the tool is left at the origin.
        const QPoint origin = toScreen(*view(), QVector3D(0, 0, 0));
        QCOMPARE(countPixels(paintAndRead(*view()), near(toolColor), QRect(origin - QPoint(6, 6), QSize(13, 13))), 0);
    }

    void viewPaintsOnlyWhenSomethingChanged()
    {
        PtyController controller;
        dropProgram(QStringLiteral("G0 X0 Y0\nG1 X40 Y0 F600\nG1 Y30\nG1 X0\nG1 Y0\n"));
        connectTo(controller);
        // The parser query would show in the buffer line now and then.
        window->parserTickTimer().stop();
        // Settled once three reports pass without a frame: what connecting changed is shown.
        // Frames the view asks for are counted: windows of other tests on the same display
        // may uncover it, and the window system's repaints are not the view's doing.
        int framesWhileIdle = -1;
        for (int attempt = 0; attempt < 10 && framesWhileIdle != view()->requestedFrameCount(); ++attempt) {
            framesWhileIdle = view()->requestedFrameCount();
            waitForReports(controller, 3);
        }
        waitForReports(controller, 6);
        QCOMPARE(view()->requestedFrameCount(), framesWhileIdle);

        const int paintedWhileIdle = view()->paintedFrameCount();
        typeCommand(QStringLiteral("G0 X10"));
        QVERIFY(waitUntil([&] { return view()->requestedFrameCount() > framesWhileIdle; }, 5000));
        QVERIFY(waitUntil([&] { return view()->paintedFrameCount() > paintedWhileIdle; }, 5000));
    }

    void checkModeColoursTheCheckedRows()
    {
        PtyController controller;
        QTest::mouseClick(widget<QToolButton>("cmdTop"), Qt::LeftButton);
        dropProgram(QStringLiteral("G0 X10 Y10\nG1 X50 F600\nG1 Y40\nG1 X10\nG1 Y10\n"));
        connectTo(controller);
        QTest::mouseClick(widget<QCheckBox>("chkTestMode"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Check"); }, 10000));
        QVERIFY(waitUntil([&] { return !view()->animating(); }, 3000));
        QCOMPARE(onEverySide(paintAndRead(*view()), toolpathColor), 4);

        mirabel::test::ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        QTest::mouseClick(widget<QAbstractButton>("cmdFileSend"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answerer.pendingAnswers() == 0; }, 20000));

        // Nothing moved, yet every checked row is drawn as passed.
        const QImage image = paintAndRead(*view());
        QCOMPARE(onEverySide(image, drawnColor), 4);
        QCOMPARE(onEverySide(image, toolpathColor), 0);
    }

    // Extents to three decimals, the job times as hours, minutes and seconds, and the
    // controller's buffer as the sender counts it.
    void overlayShowsExtentsTimesAndBuffer()
    {
        QCOMPARE(view()->overlayTexts().extents,
                 (QStringList{"X: 0.000 ... 0.000", "Y: 0.000 ... 0.000", "Z: 0.000 ... 0.000", "0.000 / 0.000 / 0.000"}));
        QCOMPARE(overlayRight().value(0), QStringLiteral("00:00:00 / 00:00:00"));

        dropProgram(QStringLiteral("G0 X0 Y0 Z0\nG1 X41.5 Y30.25 Z-1.125 F600\nG1 X-2.5\nG1 X100 Y0 Z0 F1\n"));
        QCOMPARE(view()->overlayTexts().extents,
                 (QStringList{"X: -2.500 ... 100.000", "Y: 0.000 ... 30.250", "Z: -1.125 ... 0.000",
                              "102.500 / 30.250 / 1.125"}));
        const QString times = overlayRight().value(0);
        QVERIFY2(QRegularExpression(QStringLiteral("^00:00:00 / 01:4\\d:\\d\\d$")).match(times).hasMatch(), qPrintable(times));

        PtyController controller;
        connectTo(controller);
        window->parserTickTimer().stop();
        QCOMPARE(overlayRight().value(1), QStringLiteral("Buffer: 0 / 0 / 0"));
        // Three seconds of moves, more than the controller plans at once: the elapsed time
        // passes a second and rows wait in the buffer. The dropped program before is let go.
        QStringList moves;
        for (int i = 0; i < 30; ++i)
            moves << QStringLiteral("G1 X%1 F1200").arg(i % 2 ? 0 : 40);
        mirabel::test::ModalAnswerer answerer;
        answerer.answer(QMessageBox::No);
        dropProgram(moves.join(QLatin1Char('\n')));
        const QRegularExpression notStarted(QStringLiteral("^00:00:00 / 00:0[01]:\\d\\d$"));
        QVERIFY2(notStarted.match(overlayRight().value(0)).hasMatch(), qPrintable(overlayRight().value(0)));
        answerer.answer(QMessageBox::Ok);
        QTest::mouseClick(widget<QAbstractButton>("cmdFileSend"), Qt::LeftButton);
        // While the rows stream, the overlay counts them as the sender does.
        bool streamingShown = false;
        QStringList mismatches;
        QVERIFY2(waitUntil([&] {
            const QString shown = overlayRight().value(1);
            if (shown != window->bufferStateText())
                mismatches << shown;
            streamingShown = streamingShown || shown != QLatin1String("Buffer: 0 / 0 / 0");
            return streamingShown && overlayRight().value(0).startsWith(QLatin1String("00:00:01 / 00:0"));
        }, 20000), qPrintable(overlayRight().join(QLatin1String(", "))));
        QCOMPARE(mismatches, QStringList());
        QVERIFY(waitUntil([&] { return answerer.pendingAnswers() == 0; }, 30000));
        QCOMPARE(overlayRight().value(1), QStringLiteral("Buffer: 0 / 0 / 0"));
    }

    // The scene follows the mouse when panned: right, and down, by as many pixels.
    void panningMovesTheSceneWithTheMouse_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("drag");
        // Left and down: where either sign wrong would put the square's top right corner, none
        // of the square is drawn.
        QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::NoModifier) << QPoint(-50, 30);
        QTest::newRow("middle button with shift") << int(Qt::MiddleButton) << int(Qt::ShiftModifier) << QPoint(-40, 35);
    }

    void panningMovesTheSceneWithTheMouse()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(QPoint, drag);
        dropProgram(QStringLiteral("G0 X0 Y0\nG1 X40 Y0 F600\nG1 Y30\nG1 X0\nG1 Y0\n"));
        showTopView();
        // Zoomed out about the view's middle, the square leaves room around it.
        const QPoint middle(view()->width() / 2, view()->height() / 2);
        for (int notch = 0; notch < 6; ++notch) {
            QWheelEvent wheel(middle, view()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view(), &wheel);
        }
        const QPoint corner = toScreen(*view(), QVector3D(40, 30, 0));
        QVERIFY2(corner.y() > 50 && corner.x() + 100 < view()->width(), "room around the corner");
        const auto drawnAround = [](const QImage &image, const QPoint &point) {
            return countPixels(image, near(toolpathColor), QRect(point - QPoint(4, 4), QSize(9, 9)));
        };
        QVERIFY(drawnAround(paintAndRead(*view()), corner) > 5);

        const QPoint start(view()->width() / 2, view()->height() / 2);
        sendMouse(QEvent::MouseButtonPress, start, button, button, modifiers);
        sendMouse(QEvent::MouseMove, start + drag / 2, Qt::NoButton, button, modifiers);
        sendMouse(QEvent::MouseMove, start + drag, Qt::NoButton, button, modifiers);
        sendMouse(QEvent::MouseButtonRelease, start + drag, button, Qt::NoButton, modifiers);

        const QImage panned = paintAndRead(*view());
        QVERIFY2(drawnAround(panned, corner + drag) > 5, "the corner moved with the mouse");
        QCOMPARE(drawnAround(panned, corner + QPoint(-drag.x(), drag.y())), 0);
        QCOMPARE(drawnAround(panned, corner + QPoint(drag.x(), -drag.y())), 0);
        QCOMPARE(view()->camera().elevation, 90.0);
    }

    // The raster and the greyscale modes draw the program flat: its extents, and the tool,
    // lie in the work plane.
    void flatDrawingModesIgnoreZ_data()
    {
        QTest::addColumn<bool>("vectors");
        QTest::addColumn<bool>("greyscale");
        QTest::addColumn<bool>("flat");
        QTest::newRow("vectors") << true << false << false;
        QTest::newRow("raster") << false << false << true;
        QTest::newRow("greyscale vectors") << true << true << true;
        QTest::newRow("greyscale raster") << false << true << true;
    }

    void flatDrawingModesIgnoreZ()
    {
        QFETCH(bool, vectors);
        QFETCH(bool, greyscale);
        QFETCH(bool, flat);
        auto *settings = window->findChild<frmSettings *>();
        settings->setDrawModeVectors(vectors);
        settings->setGrayscaleSegments(greyscale);
        QTest::mouseClick(widget<QPushButton>("btnHandwheel_2"), Qt::LeftButton);
        QVERIFY(settings->isVisible());
        QTest::mouseClick(settings->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!settings->isVisible());

        dropProgram(QStringLiteral("G0 X0 Y0 Z5\nG1 X40 Y30 Z-2 F600\n"));
        QCOMPARE(view()->extentMax(), QVector3D(40, 30, flat ? 0 : 5));
        QCOMPARE(view()->extentMin(), QVector3D(0, 0, flat ? 0 : -2));
    }

    // In heightmap mode the program is drawn in the drawn colour under the grid, and in its
    // own colour again once the mode is left.
    void heightmapModeDrawsTheProgramAsDrawn()
    {
        // A cross, away from the border and the probing moves between the grid's corners.
        dropProgram(QStringLiteral("G0 X0 Y20\nG1 X40 F600\nG0 X20 Y0\nG1 Y40\n"));
        showTopView();
        const QList<QVector3D> onThePath{QVector3D(10, 20, 0), QVector3D(30, 20, 0), QVector3D(20, 10, 0),
                                         QVector3D(20, 30, 0)};
        QVERIFY(pixelsAround(paintAndRead(*view()), toolpathColor, onThePath) > 5);

        widget<QAbstractButton>("cmdHeightMapCreate")->click();
        widget<QAbstractButton>("cmdHeightMapBorderAuto")->click();
        // The drawer recolours at its next tick.
        QVERIFY(waitUntil([&] { return pixelsAround(paintAndRead(*view()), drawnColor, onThePath) > 5; }, 5000));
        QCOMPARE(pixelsAround(paintAndRead(*view()), toolpathColor, onThePath), 0);

        widget<QAbstractButton>("cmdHeightMapMode")->click();
        QVERIFY(waitUntil([&] { return pixelsAround(paintAndRead(*view()), toolpathColor, onThePath) > 5; }, 5000));
    }
};

MIRABEL_TEST_MAIN(tst_ViewWiring)
#include "tst_viewwiring.moc"
