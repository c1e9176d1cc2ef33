// The 3D view inside the real main window: the promoted view with its buttons, a dropped
// program drawn and fitted, and the tool following the virtual controller's reports.
#include "app/frmmain.h"
#include "grblsimulator.h"
#include "ptyfrontend.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "viewtestsupport.h"
#include "widgets/combobox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QWheelEvent>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using mirabel::test::waitUntil;

namespace {

const QColor toolpathColor(0, 0, 0);
const QColor toolColor(255, 153, 0);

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
        mirabel::sim::SimOptions options;
        options.speed = 20;
        mirabel::sim::GrblSimulator simulator(options);
        mirabel::sim::PtyFrontEnd pty(simulator);
        QString error;
        QVERIFY2(pty.open(&error), qPrintable(error));
        simulator.start();

        QTest::mouseClick(widget<QToolButton>("cmdTop"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !view()->animating(); }, 3000));

        auto *interface = widget<QComboBox>("comboInterface");
        interface->addItem(pty.devicePath());
        interface->setCurrentText(pty.devicePath());
        widget<QComboBox>("comboProtocol")->setCurrentIndex(0);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Idle"); }, 5000));

        typeCommand(QStringLiteral("G0 X30 Y20"));
        const QPoint target = toScreen(*view(), QVector3D(30, 20, 0));
        const QRect around(target - QPoint(6, 6), QSize(13, 13));
        QVERIFY(waitUntil([&] { return countPixels(paintAndRead(*view()), near(toolColor), around) > 5; }, 10000));
        // Nothing of the tool is left at the origin.
        const QPoint origin = toScreen(*view(), QVector3D(0, 0, 0));
        QCOMPARE(countPixels(paintAndRead(*view()), near(toolColor), QRect(origin - QPoint(6, 6), QSize(13, 13))), 0);
    }
};

MIRABEL_TEST_MAIN(tst_ViewWiring)
#include "tst_viewwiring.moc"
