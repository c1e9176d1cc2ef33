// The heightmap through the real window: creating a grid over a program, the question before
// probed heights are lost, probing a sloped surface on the virtual controller with capture
// on, applying a heightmap file to the program and taking it off again, and Abort; the panel
// kept across a restart, the interpolation counts, and the Open and Save As buttons.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "filedialoganswerer.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "widgets/combobox.h"
#include "widgets/glwidget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QLCDNumber>
#include <QLineEdit>
#include <QLocalServer>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

#include <memory>

using mirabel::test::ControllerFixture;
using mirabel::test::FileDialogAnswerer;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

namespace {

constexpr int commandColumn = 1;

const QString exampleProgram = QStringLiteral(MIRABEL_SOURCE_DIR "/examples/square_arcs.nc");
const QString exampleMap = QStringLiteral(MIRABEL_SOURCE_DIR "/examples/square_arcs.map");

QStringList commandsOf(const QAbstractItemModel *model)
{
    QStringList commands;
    for (int row = 0; row + 1 < model->rowCount(); ++row)
        commands << model->index(row, commandColumn).data(Qt::EditRole).toString();
    return commands;
}

// The inspector's compensated program for the same files.
QStringList inspectorCompensation(const QString &map, const QString &program)
{
    QProcess process;
    process.start(QStringLiteral(MIRABEL_BINARY_DIR "/bin/mirabel-gcode"), {QStringLiteral("--heightmap"), map, program});
    if (!process.waitForFinished(60000))
        return {QStringLiteral("<the inspector did not finish>")};
    QStringList rows = QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    rows.removeLast();
    return rows;
}

QList<QByteArray> fileLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {"<unreadable>"};
    return file.readAll().split('\n');
}

// The example heightmap with other interpolation counts (its third line).
QString mapWithInterpolation(const QString &folder, int countX, int countY)
{
    QList<QByteArray> lines = fileLines(exampleMap);
    lines[2] = "0;" + QByteArray::number(countX) + ";" + QByteArray::number(countY) + "\r";
    const QString fileName = folder + QStringLiteral("/interpolation.map");
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(lines.join('\n'));
    return fileName;
}

} // namespace

class tst_HeightmapWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ModalAnswerer> answerer;
    std::unique_ptr<ControllerFixture> controller;
    QTemporaryDir folder;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    QDoubleSpinBox *box(const char *name) { return widget<QDoubleSpinBox>(name); }
    QAbstractItemModel *programTable() { return widget<QTableView>("tblProgram")->model(); }
    QAbstractItemModel *heightTable() { return widget<QTableView>("tblHeightMap")->model(); }
    double height(int yIndex, int xIndex) { return heightTable()->index(yIndex, xIndex).data(Qt::UserRole).toDouble(); }

    void dropFile(const QString &fileName)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fileName)});
        mirabel::test::dropOnWindow(window.get(), data);
    }

    void dropText(const QStringList &lines)
    {
        QMimeData data;
        data.setText(lines.join(QLatin1Char('\n')));
        mirabel::test::dropOnWindow(window.get(), data);
    }

    void click(const char *name) { QTest::mouseClick(widget<QAbstractButton>(name), Qt::LeftButton); }

    // Sets a spin box as an operator does: typed and confirmed with Return.
    void enter(QDoubleSpinBox *spinBox, double value)
    {
        spinBox->selectAll();
        QTest::keyClicks(spinBox, QString::number(value));
        QTest::keyClick(spinBox, Qt::Key_Return);
    }

    void createHeightmapOverProgram(int columns, int rows)
    {
        click("cmdHeightMapCreate");
        click("cmdHeightMapBorderAuto");
        enter(box("txtHeightMapGridX"), columns);
        enter(box("txtHeightMapGridY"), rows);
        QCOMPARE(heightTable()->columnCount(), columns);
        QCOMPARE(heightTable()->rowCount(), rows);
    }

    void leaveHeightmapMode() { widget<QAbstractButton>("cmdHeightMapMode")->click(); }
    void enterHeightmapMode() { widget<QAbstractButton>("cmdHeightMapMode")->click(); }

    void startWindow()
    {
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    QList<QAction *> sendMenuActions()
    {
        QMenu *menu = widget<QAbstractButton>("cmdFileSend")->findChild<QMenu *>();
        return menu ? menu->actions() : QList<QAction *>();
    }

    // The message boxes among the modal windows the answerer saw (the file dialogs have no text).
    QStringList boxTexts()
    {
        QStringList texts;
        for (const ModalAnswerer::Seen &seen : answerer->seen()) {
            if (!seen.text.isEmpty())
                texts << seen.text;
        }
        return texts;
    }

    // Vertices of what the view shows, painted now.
    int viewVertices()
    {
        auto *view = widget<GLWidget>("glwVisualizer");
        view->repaint();
        return view->drawnVertexCount();
    }

    void connectWindow()
    {
        auto *interface = widget<QComboBox>("comboInterface");
        if (interface->findText(controller->devicePath()) < 0)
            interface->addItem(controller->devicePath());
        interface->setCurrentText(controller->devicePath());
        widget<QComboBox>("comboProtocol")->setCurrentIndex(0);
        click("btnConnect");
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Idle"); }, 10000));
    }

    void typeCommand(const QString &text)
    {
        auto *command = widget<ComboBox>("cboCommand");
        QTest::keyClicks(command->lineEdit(), text);
        QTest::keyClick(command->lineEdit(), Qt::Key_Return);
    }

private slots:
    void init()
    {
        mirabel::test::forgetSavedSettings();
        startWindow();
        answerer = std::make_unique<ModalAnswerer>();
        dropFile(exampleProgram);
        QCOMPARE(programTable()->rowCount(), 29);
    }

    void cleanup()
    {
        answerer.reset();
        window.reset();
        controller.reset();
    }

    void createMakesProbingProgramOverProgram()
    {
        window->findChild<frmSettings *>()->setHeightmapProbingFeed(10);
        createHeightmapOverProgram(3, 2);
        QCOMPARE(widget<QLineEdit>("txtHeightMap")->text(), QStringLiteral("Untitled"));
        QCOMPARE(widget<QAbstractButton>("cmdFileSend")->text(), QStringLiteral("Probe"));
        QVERIFY(widget<QTableView>("tblHeightMap")->isVisible());
        QVERIFY(!widget<QTableView>("tblProgram")->isVisible());
        QVERIFY(!widget<QCheckBox>("chkHeightMapUse")->isEnabled());
        QCOMPARE(box("txtHeightMapBorderWidth")->value(), 40.0);
        QCOMPARE(box("txtHeightMapBorderHeight")->value(), 40.0);

        const QStringList probe = commandsOf(programTable());
        QCOMPARE(probe.size(), 4 + 3 * 6);
        QCOMPARE(probe.first(), QStringLiteral("G21G90F10G0Z1"));
        QCOMPARE(probe.mid(4, 3), (QStringList{"G0X0.000Y0.000", "G38.2Z-1", "G0Z1"}));
        QCOMPARE(probe.at(13), QStringLiteral("G0X40.000Y40.000"));
        QCOMPARE(answerer->seen().size(), 0);

        leaveHeightmapMode();
        QCOMPARE(widget<QAbstractButton>("cmdFileSend")->text(), QStringLiteral("Send"));
        QCOMPARE(commandsOf(programTable()).size(), 28);
        QVERIFY(widget<QCheckBox>("chkHeightMapUse")->isEnabled());
    }

    void refusingToLoseHeightsPutsTheOldValueBack()
    {
        createHeightmapOverProgram(3, 2);
        // The top row of the table is the highest Y.
        QVERIFY(heightTable()->setData(heightTable()->index(0, 1), 0.25, Qt::EditRole));
        QCOMPARE(height(1, 1), 0.25);

        answerer->answer(QMessageBox::No);
        enter(box("txtHeightMapGridX"), 4);
        QCOMPARE(answerer->seen().size(), 1);
        QCOMPARE(answerer->seen().first().text, QStringLiteral("Changing grid settings will reset probe data. Continue?"));
        QCOMPARE(box("txtHeightMapGridX")->value(), 3.0);
        QCOMPARE(heightTable()->columnCount(), 3);
        QCOMPARE(height(1, 1), 0.25);

        // The same value again asks nothing; a real change asked and agreed regenerates.
        enter(box("txtHeightMapGridX"), 3);
        QCOMPARE(answerer->seen().size(), 1);
        answerer->answer(QMessageBox::Yes);
        enter(box("txtHeightMapGridX"), 4);
        QCOMPARE(heightTable()->columnCount(), 4);
        QVERIFY(qIsNaN(height(1, 1)));
    }

    void probingFillsGridFromSlopedSurface()
    {
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Serial);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        mirabel::sim::GrblSimulator *sim = controller->simulator();
        if (!sim)
            QSKIP("the surface is set on the virtual controller");
        // Machine Z of the surface; the work zero is 2 mm above machine zero.
        sim->setProbeSurface([](double x, double y) { return -2.5 + 0.01 * x + 0.02 * y; });
        connectWindow();
        typeCommand(QStringLiteral("G10 L20 P1 Z2"));
        QVERIFY(waitUntil([&] { return widget<QLCDNumber>("txtWPosZ")->value() == 2; }, 5000));

        window->findChild<frmSettings *>()->setHeightmapProbingFeed(100);
        createHeightmapOverProgram(3, 3);
        widget<QCheckBox>("chkHeightMapProbeCapture")->setChecked(true);
        answerer->answer(QMessageBox::Ok);
        click("cmdFileSend");
        QVERIFY(waitUntil([&] { return answerer->pendingAnswers() == 0 && !widget<QAbstractButton>("cmdFileAbort")->isEnabled(); },
                          60000));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const double expected = -0.5 + 0.01 * (c * 20) + 0.02 * (r * 20);
                QVERIFY2(qAbs(height(r, c) - expected) < 0.01,
                         qPrintable(QStringLiteral("(%1, %2): %3 for %4").arg(r).arg(c).arg(height(r, c)).arg(expected)));
            }
        }
    }

    void probingWithoutFeedDoesNotStart()
    {
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Serial);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        connectWindow();
        window->findChild<frmSettings *>()->setHeightmapProbingFeed(0);
        createHeightmapOverProgram(2, 2);
        click("cmdFileSend");
        QVERIFY(!widget<QAbstractButton>("cmdFileAbort")->isEnabled());
        QVERIFY(widget<QPlainTextEdit>("txtConsole")->toPlainText().contains(
            QStringLiteral("The heightmap probing feed is 0")));
        // Seen where the operator looks, not only on the Console tab.
        QVERIFY(window->lastRefusal().contains(QStringLiteral("The heightmap probing feed is 0")));
        if (mirabel::sim::GrblSimulator *sim = controller->simulator())
            QVERIFY(!sim->receivedLines().contains(QByteArray("G38.2Z-1")));
    }

    void useHeightmapAppliesItAsTheInspectorDoes()
    {
        click("cmdHeightMapCreate");
        dropFile(exampleMap);
        QCOMPARE(widget<QLineEdit>("txtHeightMap")->text(), QStringLiteral("square_arcs.map"));
        QCOMPARE(heightTable()->columnCount(), 5);
        QCOMPARE(height(4, 0), -0.08);
        leaveHeightmapMode();

        const QStringList program = commandsOf(programTable());
        auto *use = widget<QCheckBox>("chkHeightMapUse");
        use->click();
        const QStringList compensated = commandsOf(programTable());
        QCOMPARE(compensated, inspectorCompensation(exampleMap, exampleProgram));
        QVERIFY(widget<QWidget>("grpHeightMap")->property("overrided").toBool());
        // The retract before any X and Y, and the first move to X and Y, stay as written; the
        // plunge after them moves only Z, raised where the tool stands.
        QCOMPARE(compensated.mid(3, 4), (QStringList{"G0 Z5.000", "G0 X5.000 Y0.000", "M3 S10000", "G1F200Z-0.487"}));

        use->click();
        QCOMPARE(commandsOf(programTable()), program);
        QVERIFY(!widget<QWidget>("grpHeightMap")->property("overrided").toBool());
        use->click();
        QCOMPARE(commandsOf(programTable()), compensated);

        // Entering heightmap mode shows the probing program, leaving it the compensation again.
        widget<QAbstractButton>("cmdHeightMapMode")->click();
        QVERIFY(commandsOf(programTable()).first().startsWith(QLatin1String("G21G90F")));
        leaveHeightmapMode();
        QCOMPARE(commandsOf(programTable()), compensated);
    }

    // A changed heightmap is saved, or let go, before another one is loaded over it.
    void changedHeightmapIsSavedOnQuestion()
    {
        const QString first = folder.filePath(QStringLiteral("first.map"));
        const QString second = folder.filePath(QStringLiteral("second.map"));
        QFile::remove(first);
        QFile::remove(second);
        QVERIFY(QFile::copy(exampleMap, first));
        QVERIFY(QFile::copy(exampleMap, second));
        click("cmdHeightMapCreate");
        dropFile(first);
        QCOMPARE(answerer->seen().size(), 0);

        // The top left cell of the table is the highest Y's first point.
        QVERIFY(heightTable()->setData(heightTable()->index(0, 0), 0.5, Qt::EditRole));
        answerer->answer(QMessageBox::Yes);
        dropFile(second);
        QCOMPARE(answerer->seen().size(), 1);
        QCOMPARE(answerer->seen().last().text, QStringLiteral("Heightmap file was changed. Save?"));
        QCOMPARE(widget<QLineEdit>("txtHeightMap")->text(), QStringLiteral("second.map"));
        QFile saved(first);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = saved.readAll().split('\n');
        QCOMPARE(lines.at(0), QByteArray("0.00;0.00;40.00;40.00\r"));
        QCOMPARE(lines.at(7), QByteArray("0.5;-0.05;-0.02;0.01;0.04\r"));

        // No lets the change go, and nothing is asked again until the next change.
        QVERIFY(heightTable()->setData(heightTable()->index(0, 0), 0.25, Qt::EditRole));
        answerer->answer(QMessageBox::No);
        dropFile(first);
        QCOMPARE(answerer->seen().size(), 2);
        dropFile(second);
        QCOMPARE(answerer->seen().size(), 2);
        QCOMPARE(height(4, 0), -0.08);
    }

    // A map whose heights no probe of its own range measured is not loaded.
    void absurdHeightsAreRefused()
    {
        const QString map = folder.filePath(QStringLiteral("deep.map"));
        QFile file(map);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("0;0;10;10\r\n2;2;-1;1\r\n0;2;2\r\n0;0.5\r\n-30;0\r\n");
        file.close();
        click("cmdHeightMapCreate");
        answerer->answer(QMessageBox::Ok);
        dropFile(map);
        QCOMPARE(answerer->seen().size(), 1);
        QVERIFY2(answerer->seen().last().text.contains(QStringLiteral("line 5, field 1")), qPrintable(answerer->seen().last().text));
        QVERIFY(widget<QLineEdit>("txtHeightMap")->text() != QStringLiteral("deep.map"));
    }

    void abortDuringApplicationLeavesProgramAsItWas()
    {
        QStringList lines;
        for (int i = 0; i < 12000; ++i)
            lines << QStringLiteral("G1 X%1 Y%2 F500").arg(i % 2 ? 40 : 0).arg(i % 40);
        dropText(lines);
        click("cmdHeightMapCreate");
        dropFile(exampleMap);
        leaveHeightmapMode();

        answerer->answer(QStringLiteral("Cancel"));
        auto *use = widget<QCheckBox>("chkHeightMapUse");
        use->click();
        QCOMPARE(answerer->pendingAnswers(), 0);
        QVERIFY(!use->isChecked());
        QCOMPARE(commandsOf(programTable()), lines);

        // Nothing of the abandoned result stays: the next application starts afresh.
        use->click();
        QVERIFY(use->isChecked());
        QVERIFY(commandsOf(programTable()).size() > lines.size());
        // The first row tells where the tool stands and is kept; the next ones are bent.
        QCOMPARE(commandsOf(programTable()).first(), lines.first());
        QVERIFY(commandsOf(programTable()).at(1).startsWith(QLatin1String("G1F500X")));
    }

    // The send button's menu starts a job from the selected row of the program: in heightmap
    // mode the table shows the probing program, which has no such row to start from.
    void sendFromLineIsOffInHeightmapMode()
    {
        QVERIFY(!sendMenuActions().isEmpty());
        for (QAction *action : sendMenuActions())
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        createHeightmapOverProgram(2, 2);
        for (QAction *action : sendMenuActions())
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        leaveHeightmapMode();
        for (QAction *action : sendMenuActions())
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    }

    // Every box of the panel comes back after a restart; the probing program made then starts
    // from the kept Z top and probes down to the kept Z bottom.
    void panelIsKeptAcrossARestart()
    {
        const QList<QPair<const char *, double>> boxes = {
            {"txtHeightMapBorderX", 1.5},          {"txtHeightMapBorderY", -2.25},
            {"txtHeightMapBorderWidth", 30.5},     {"txtHeightMapBorderHeight", 20.75},
            {"txtHeightMapGridX", 4},              {"txtHeightMapGridY", 3},
            {"txtHeightMapGridZTop", 2.5},         {"txtHeightMapGridZBottom", -1.75},
            {"txtHeightMapInterpolationStepX", 7}, {"txtHeightMapInterpolationStepY", 9}};
        const char *const checks[] = {"chkHeightMapBorderShow", "chkHeightMapGridShow", "chkHeightMapInterpolationShow",
                                      "chkHeightMapProbeCapture"};
        for (const auto &[name, value] : boxes)
            box(name)->setValue(value);
        for (const char *name : checks)
            widget<QCheckBox>(name)->setChecked(true);
        answerer.reset();
        window.reset();   // settings are written when the window goes

        startWindow();
        answerer = std::make_unique<ModalAnswerer>();
        for (const auto &[name, value] : boxes)
            QVERIFY2(box(name)->value() == value, qPrintable(QStringLiteral("%1: %2").arg(name).arg(box(name)->value())));
        for (const char *name : checks)
            QVERIFY2(widget<QCheckBox>(name)->isChecked(), name);

        dropFile(exampleProgram);
        window->findChild<frmSettings *>()->setHeightmapProbingFeed(10);
        click("cmdHeightMapCreate");
        const QStringList probe = commandsOf(programTable());
        QCOMPARE(probe.first(), QStringLiteral("G21G90F10G0Z2.5"));
        QVERIFY2(probe.contains(QStringLiteral("G38.2Z-1.75")), qPrintable(probe.join(QLatin1Char(' '))));
        QCOMPARE(probe.at(4), QStringLiteral("G0X1.500Y-2.250"));
    }

    // A changed interpolation count shows at once in the view, and the compensated program
    // made for the old count is made again for the new one.
    void interpolationCountsRemakeTheSurfaceAndTheCompensation_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<int>("countX");
        QTest::addColumn<int>("countY");
        QTest::newRow("along X") << "txtHeightMapInterpolationStepX" << 9 << 41;
        QTest::newRow("along Y") << "txtHeightMapInterpolationStepY" << 41 << 5;
    }

    void interpolationCountsRemakeTheSurfaceAndTheCompensation()
    {
        QFETCH(QString, boxName);
        QFETCH(int, countX);
        QFETCH(int, countY);
        widget<QCheckBox>("chkHeightMapInterpolationShow")->setChecked(true);
        click("cmdHeightMapCreate");
        dropFile(exampleMap);
        QCOMPARE(box("txtHeightMapInterpolationStepX")->value(), 41.0);
        leaveHeightmapMode();
        auto *use = widget<QCheckBox>("chkHeightMapUse");
        use->click();
        QCOMPARE(commandsOf(programTable()), inspectorCompensation(exampleMap, exampleProgram));

        enterHeightmapMode();
        const int verticesBefore = viewVertices();
        auto *changed = window->findChild<QDoubleSpinBox *>(boxName);
        enter(changed, changed == box("txtHeightMapInterpolationStepX") ? countX : countY);
        QVERIFY2(viewVertices() < verticesBefore, "the surface is drawn with the new counts");
        leaveHeightmapMode();
        QVERIFY(use->isChecked());
        QCOMPARE(commandsOf(programTable()),
                 inspectorCompensation(mapWithInterpolation(folder.path(), countX, countY), exampleProgram));
    }

    void openButtonLoadsTheChosenHeightmap()
    {
        FileDialogAnswerer files;
        const QString chosen = folder.filePath(QStringLiteral("chosen.map"));
        QFile::remove(chosen);
        QVERIFY(QFile::copy(exampleMap, chosen));
        click("cmdHeightMapCreate");

        // Cancelled, nothing changes.
        files.answer(QString());
        click("cmdHeightMapLoad");
        QCOMPARE(files.titles(), QStringList{"Open"});
        QCOMPARE(widget<QLineEdit>("txtHeightMap")->text(), QStringLiteral("Untitled"));

        files.answer(chosen);
        click("cmdHeightMapLoad");
        QCOMPARE(files.titles(), (QStringList{"Open", "Open"}));
        QCOMPARE(widget<QLineEdit>("txtHeightMap")->text(), QStringLiteral("chosen.map"));
        QCOMPARE(heightTable()->columnCount(), 5);
        QCOMPARE(height(4, 0), -0.08);
        QCOMPARE(height(0, 4), 0.12);
        QCOMPARE(boxTexts(), QStringList());
    }

    // Asked to save an untitled heightmap, the window asks for a name; the file it writes is
    // the one Open reads back.
    void saveAsNamesAndWritesAnUntitledHeightmap()
    {
        FileDialogAnswerer files;
        const QString saved = folder.filePath(QStringLiteral("saved.map"));
        QFile::remove(saved);
        createHeightmapOverProgram(3, 2);
        QVERIFY(heightTable()->setData(heightTable()->index(0, 1), 0.25, Qt::EditRole));

        answerer->answer(QMessageBox::Yes);
        files.answer(saved);
        files.answer(QString());   // the Open that asked, cancelled
        click("cmdHeightMapLoad");
        QCOMPARE(boxTexts(), QStringList{"Heightmap file was changed. Save?"});
        QCOMPARE(files.titles(), (QStringList{"Save file as", "Open"}));
        QCOMPARE(widget<QLineEdit>("txtHeightMap")->text(), QStringLiteral("saved.map"));
        const QList<QByteArray> lines = fileLines(saved);
        QCOMPARE(lines.value(0), QByteArray("0.00;0.00;40.00;40.00\r"));
        QCOMPARE(lines.value(1), QByteArray("3;2;-1.00;1.00\r"));
        QCOMPARE(lines.value(3), QByteArray("nan;nan;nan\r"));
        QCOMPARE(lines.value(4), QByteArray("nan;0.25;nan\r"));   // the table's top row is the highest Y

        // Nothing is asked again: the heightmap is saved.
        files.answer(saved);
        click("cmdHeightMapLoad");
        QCOMPARE(boxTexts().size(), 1);
        QCOMPARE(height(1, 1), 0.25);
        QVERIFY(qIsNaN(height(0, 0)));
    }

    // A file that is there but cannot be read (a socket here, unreadable even for root) is
    // said so, and the heightmap shown stays.
    void fileThatCannotBeOpenedIsSaidSo()
    {
        FileDialogAnswerer files;
        QLocalServer socket;
        const QString path = folder.filePath(QStringLiteral("socket.map"));
        QFile::remove(path);
        QVERIFY2(socket.listen(path), qPrintable(socket.errorString()));
        click("cmdHeightMapCreate");
        dropFile(exampleMap);

        answerer->answer(QMessageBox::Ok);
        files.answer(path);
        click("cmdHeightMapLoad");
        QCOMPARE(files.titles(), QStringList{"Open"});
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Can't open file:\n") + path});
        QCOMPARE(widget<QLineEdit>("txtHeightMap")->text(), QStringLiteral("square_arcs.map"));
        QCOMPARE(height(4, 0), -0.08);
    }
};

MIRABEL_TEST_MAIN(tst_HeightmapWindow)
#include "tst_heightmapwindow.moc"
