// The window's preflight: after a load the rows the controller would refuse are marked and
// counted in the console, the overlay shows the controller's planned time, and "Check
// program" does the same on demand.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "programrun.h"
#include "tables/gcodetablemodel.h"
#include "testsupport.h"
#include "widgets/glwidget.h"
#include "windowdriver.h"
#include "windowlink.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

class tst_PreflightWindow : public QObject
{
    Q_OBJECT

    GCodeTableModel &model() const
    {
        return *qobject_cast<GCodeTableModel *>(window->findChild<QTableView *>("tblProgram")->model());
    }
    QString console() const { return window->findChild<QPlainTextEdit *>("txtConsole")->toPlainText(); }
    QTime overlayEstimate() const { return window->findChild<GLWidget *>("glwVisualizer")->estimatedTime(); }

    void open(const QByteArrayList &rows)
    {
        const QString path = folder.filePath("program.nc");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rows.join('\n') + '\n');
        file.close();
        window->openStartupFile(path);
    }

    static double plannedFor(const QByteArrayList &rows)
    {
        mirabel::sim::ProgramTimer timer{motion::MachineLimits()};
        for (const QByteArray &row : rows)
            timer.addRow(row);
        return timer.finish();
    }

private slots:
    void init()
    {
        QFile::remove(mirabel::test::settingsFilePath());
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() { window.reset(); }

    void refusedRowsAreMarkedAfterALoad()
    {
        const QByteArrayList rows{"G21 G90", "G1 X10", "G1 X10 F600", "G1 X20 E5", "G4 P1", "G0 X0", "M30"};
        open(rows);
        QVERIFY(mirabel::test::waitUntil([this] { return console().contains("Check program:"); }));
        QVERIFY(console().contains("Check program: 2 rows the controller would refuse"));
        const QStringList expected{"", "Refused: error:22 Undefined feed rate", "", "Refused: error:20 Unsupported command",
                                   "", "", ""};
        for (int row = 0; row < rows.size(); ++row)
            QCOMPARE(model().response(row), expected.at(row));
        const int planned = int(std::lround(plannedFor(rows)));
        QCOMPARE(overlayEstimate(), QTime(0, 0, 0).addSecs(planned));
        // The time left after each row runs down to nothing at the end.
        QCOMPARE(window->plannedSecondsLeft(0), plannedFor(rows));
        QCOMPARE(window->plannedSecondsLeft(rows.size()), 0.0);
        for (int row = 1; row <= rows.size(); ++row)
            QVERIFY(window->plannedSecondsLeft(row) <= window->plannedSecondsLeft(row - 1));
    }

    void checkProgramOnDemand()
    {
        const QByteArrayList rows{"G21 G1 X25.4 F254", "G0 X0"};
        open(rows);
        QVERIFY(mirabel::test::waitUntil([this] { return window->plannedSecondsLeft(0) >= 0; }));
        QVERIFY(!console().contains("Check program:")); // nothing refused: nothing said
        auto *check = window->findChild<QAction *>("actJobCheckProgram");
        QVERIFY(check);
        QCOMPARE(check->text(), QStringLiteral("Check program"));
        QVERIFY(check->isEnabled());
        check->trigger();
        QVERIFY(mirabel::test::waitUntil([this] { return console().contains("Check program: 0 rows"); }));
        // 6.4 s for the feed move and 3.9 s for the rapid back, both with their ramps.
        QCOMPARE(overlayEstimate(), QTime(0, 0, 0).addSecs(int(std::lround(plannedFor(rows)))));
        QCOMPARE(overlayEstimate(), QTime(0, 0, 10));
    }

    // Once the controller has listed its settings, the plan takes its rates and accelerations.
    void plannedWithTheControllersSettings()
    {
        using mirabel::test::ControllerFixture;
        ControllerFixture controller(ControllerFixture::Transport::Tcp);
        QString error;
        QVERIFY2(controller.start(&error), qPrintable(error));
        if (!controller.simulator())
            QSKIP("sets the virtual controller's own settings");
        controller.simulator()->settings().store(110, 100);
        controller.simulator()->settings().store(120, 100);
        open({"G21 G0 X-100"});
        // 100 mm at 500 mm/min, and 0.83 s of ramps at 10 mm/s².
        QVERIFY(mirabel::test::waitUntil([this] { return overlayEstimate() == QTime(0, 0, 13); }));
        QVERIFY(mirabel::test::connectWindow(*window, controller));
        mirabel::test::typeCommand(*window, "$$");
        // 100 mm at 100 mm/min.
        QVERIFY(mirabel::test::waitUntil([this] { return overlayEstimate() == QTime(0, 1, 0); }));
    }

    // On a controller of real firmware, the example programs run as long as planned. The
    // machine moves: run it only where it may.
    void runTimeOnTheControllerMatchesThePlan_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &name : QDir(MIRABEL_SOURCE_DIR "/examples").entryList({"*.nc"}))
            QTest::newRow(qPrintable(name)) << QStringLiteral(MIRABEL_SOURCE_DIR "/examples/") + name;
    }
    void runTimeOnTheControllerMatchesThePlan()
    {
        QFETCH(QString, path);
        using mirabel::test::ControllerFixture;
        ControllerFixture controller(ControllerFixture::Transport::Tcp);
        QString error;
        QVERIFY2(controller.start(&error), qPrintable(error));
        if (!controller.isExternal())
            QSKIP("measures a controller's real run time: runs only with MIRABEL_TEST_CONTROLLER");
        QVERIFY(mirabel::test::connectWindow(*window, controller));
        mirabel::test::typeCommand(*window, "$$");
        QVERIFY(mirabel::test::waitUntil([this] { return console().contains("$120="); }, 10000));
        // A controller whose clock is scaled (a virtual one) cannot be timed against the plan.
        if (runJob({"G4 P2"}) < 1.5)
            QSKIP("the controller's clock does not run in real time");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const double ran = runJob(file.readAll().trimmed().split('\n'));
        QVERIFY2(std::fabs(ran - lastPlanned) <= 0.03 * lastPlanned,
                 qPrintable(QStringLiteral("planned %1 s, ran %2 s").arg(lastPlanned).arg(ran)));
        qInfo("planned %.1f s, ran %.1f s", lastPlanned, ran);
    }

private:
    // Loads the rows, runs them as a job and returns how long it took in seconds (-1 when it
    // did not end within twice its planned time).
    double runJob(const QByteArrayList &rows)
    {
        open(rows);
        if (!mirabel::test::waitUntil([this] { return window->plannedSecondsLeft(0) >= 0; }))
            return -1;
        lastPlanned = window->plannedSecondsLeft(0);
        mirabel::test::ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        auto *send = window->findChild<QAbstractButton *>("cmdFileSend");
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(send, Qt::LeftButton);
        const bool done = mirabel::test::waitUntil(
            [&] { return !answerer.seen().isEmpty() && send->isEnabled(); }, int(lastPlanned * 2000) + 30000);
        return done ? clock.elapsed() / 1000.0 : -1;
    }

    double lastPlanned = 0;
    QTemporaryDir folder;
    std::unique_ptr<frmMain> window;
};

MIRABEL_TEST_MAIN(tst_PreflightWindow)
#include "tst_preflightwindow.moc"
