// The window's preflight: after a load the rows the controller would refuse are marked and
// counted in the console, the overlay shows the controller's planned time, and "Check
// program" does the same on demand.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "programrun.h"
#include "tables/gcodetablemodel.h"
#include "testsupport.h"
#include "widgets/glwidget.h"
#include "windowdriver.h"
#include "windowlink.h"

#include <QAction>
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

private:
    QTemporaryDir folder;
    std::unique_ptr<frmMain> window;
};

MIRABEL_TEST_MAIN(tst_PreflightWindow)
#include "tst_preflightwindow.moc"
