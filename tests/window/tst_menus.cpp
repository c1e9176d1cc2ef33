// The menu bar against the virtual controller: each entry is enabled exactly when its button
// is, through every state of the window, and runs the button's own slot; File saves and
// lists the recent programs.
#include "window/frmmain.h"
#include "tables/programfile.h"
#include "controllerfixture.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "windowlink.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractItemView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <memory>

using mirabel::test::ControllerFixture;
using mirabel::test::waitUntil;

namespace {

// Pairs the object name of a menu action with that of the button it stands for. Both are resolved
// by name at run time, so a renamed widget shows up when the tests run, not when they compile.
struct Mirror
{
    const char *action;
    const char *button;
};

// The rows are shared by the state test and the trigger test. cmdFileOpen appears three times
// because the two save entries borrow its enabled state, though they don't click it.
// actJobSendFromLine is absent, since its state depends on two conditions and is worked out in
// entriesOutOfStep().
const Mirror mirrors[] = {
    {"actFileOpen", "cmdFileOpen"},         {"actMachineConnect", "btnConnect"},
    {"actMachineHome", "cmdHome"},          {"actMachineUnlock", "cmdUnlock"},
    {"actMachineReset", "cmdReset"},        {"actMachineCheckMode", "chkTestMode"},
    {"actMachineSafePosition", "cmdSafePosition"}, {"actJobSend", "cmdFileSend"},
    {"actJobPause", "cmdFilePause"},        {"actJobStop", "cmdFileAbort"},
    {"actViewIsometric", "cmdIsometric"},   {"actViewTop", "cmdTop"},
    {"actViewFront", "cmdFront"},           {"actViewLeft", "cmdLeft"},
    {"actViewFit", "cmdFit"},               {"actFileSave", "cmdFileOpen"},
    {"actFileSaveAs", "cmdFileOpen"},
};

// Builds a program of the given number of rows, counting the two setup lines; a number below 2
// still yields both.
QStringList shuttleProgram(int rows)
{
    QStringList lines{QStringLiteral("G21 G90"), QStringLiteral("G1 F300")};
    // Starts at i = 2, after the setup lines. Rows 2 to 5 give X0 Y10, X20 Y10, X0 Y0, X20 Y0, and
    // then the pattern repeats. Consecutive targets differ, so no move has zero length.
    for (int i = lines.size(); i < rows; ++i)
        lines << QStringLiteral("G1 X%1 Y%2").arg(i % 2 ? 20 : 0).arg(i % 4 < 2 ? 0 : 10);
    return lines;
}

// Closes whatever modal dialog the slot under test opens (a file dialog, a question).
void closeModalsFor(QObject *context)
{
    // Call this before the step that opens the dialog: a modal dialog blocks its caller in a
    // nested event loop, where the timer still fires. As a child of the context, the timer ends
    // with it.
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The timer repeats, so a second dialog opened after the first is closed as well.
    timer->start(20);
}

} // namespace

// Drives a real window, partly against a virtual controller. init() gives each test or data row a
// new window without stored settings, connectWindow() adds the controller, and startJob() then
// needs that connection. cleanup() stops a job still running before it takes both down.
class tst_Menus : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that implicit destruction also ends the window first, as
    // cleanup() does.
    std::unique_ptr<ControllerFixture> controller;
    std::unique_ptr<frmMain> window;
    // Shared by all tests of the run; files of the same name, such as small.nc, are simply
    // overwritten.
    QTemporaryDir folder;

    template<typename T>
    T *find(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }
    QAction *action(const char *name) { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    QAbstractButton *button(const char *name) { return find<QAbstractButton>(name); }
    // Looked up anew on each call; value(0) gives null, not an out-of-range access, if the menu is
    // empty.
    QAction *sendFromLineEntry() { return find<QToolButton>("cmdFileSend")->menu()->actions().value(0); }
    // Reads the job state off the window's own Abort button, so the waits below follow what the
    // window knows, not what the controller is doing.
    bool jobRunning() { return button("cmdFileAbort")->isEnabled(); }

    void connectWindow()
    {
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Tcp);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        // The qualification is needed: inside the class the plain name means this member, which
        // takes no arguments.
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
    }

    // Replaces a file of the same name. The lines are joined with a bare line feed and no final
    // one, which matters when saveWritesTheProgramBack() compares line ends. The local QFile
    // closes on return, so the caller finds the content on disk.
    QString writeProgram(const QString &name, const QStringList &lines)
    {
        const QString fileName = folder.filePath(name);
        QFile file(fileName);
        if (file.open(QIODevice::WriteOnly))
            file.write(lines.join(QLatin1Char('\n')).toUtf8());
        return fileName;
    }

    // Needs a connected window. Replaces the loaded program with 400 rows, long enough for the job
    // to be observed, held and resumed before it runs out.
    void startJob()
    {
        window->openStartupFile(writeProgram(QStringLiteral("shuttle.nc"), shuttleProgram(400)));
        button("cmdFileSend")->click();
        QVERIFY(waitUntil([&] { return jobRunning(); }, 5000));
    }

    // Every entry against its button, in the window's present state.
    QStringList entriesOutOfStep()
    {
        QStringList wrong;
        for (const Mirror &mirror : mirrors) {
            QAction *entry = action(mirror.action);
            QAbstractButton *mirrored = button(mirror.button);
            // isHidden() reads the button's own state; isVisible() would also be false for a
            // button whose parent panel isn't shown. isEnabled(), in contrast, already includes
            // disabled parents.
            const bool usable = mirrored->isEnabled() && !mirrored->isHidden();
            // A missing action is listed as out of step and not dereferenced.
            if (!entry || entry->isEnabled() != usable)
                wrong << QString::fromLatin1(mirror.action);
        }
        // This entry has to be usable exactly when both the Send button and the first action of
        // its menu are.
        const bool fromLine = button("cmdFileSend")->isEnabled() && sendFromLineEntry()->isEnabled();
        if (action("actJobSendFromLine")->isEnabled() != fromLine)
            wrong << QStringLiteral("actJobSendFromLine");
        return wrong;
    }

private slots:
    void init()
    {
        // Has to come before the window is built, or the settings and recent files of the previous
        // test would be loaded.
        QFile::remove(mirabel::test::settingsFilePath());
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Also runs after a failed test, which may have left a job running or no window at all.
        if (window && jobRunning()) {
            closeModalsFor(window.get());
            button("cmdFileAbort")->click();
            waitUntil([&] { return !jobRunning(); }, 5000);
        }
        // The window goes first, so its connection is torn down while the controller still exists.
        window.reset();
        controller.reset();
    }

    void entriesFollowTheirButtonsThroughEveryState()
    {
        // Handles pending events first, so that queued updates have reached the actions. The
        // state's name leads the failure message, as in "job held: actJobPause".
        auto expectInStep = [&](const char *state) {
            QApplication::processEvents();
            const QStringList wrong = entriesOutOfStep();
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(state), wrong.join(", "))));
        };
        expectInStep("disconnected");
        window->openStartupFile(writeProgram(QStringLiteral("small.nc"), shuttleProgram(10)));
        expectInStep("disconnected with a program");
        connectWindow();
        expectInStep("connected");
        // Being in step would also hold if entry and button were both disabled; this proves that
        // the connection really enables sending.
        QVERIFY(action("actJobSend")->isEnabled());
        startJob();
        expectInStep("job running");
        // The state area shows the job's progress while it runs.
        auto *progress = find<QLabel>("lblJobProgress");
        QVERIFY(progress->isVisible());
        // Waits past "Rows 0 /", so the label must have counted at least one row, not merely
        // appeared.
        QVERIFY(waitUntil([&] { return progress->text().startsWith(QStringLiteral("Rows ")) && !progress->text().startsWith(QStringLiteral("Rows 0 /")); }, 5000));
        // 400 is the row count from startJob(), setup lines included.
        QVERIFY2(progress->text().contains(QStringLiteral(" / 400 (")) && progress->text().contains(QStringLiteral("Remaining ")),
                 qPrintable(progress->text()));
        QVERIFY(action("actJobStop")->isEnabled());
        QVERIFY(!action("actFileOpen")->isEnabled());
        // Holds through the button and resumes through the menu action, which covers both
        // directions of the checked state.
        button("cmdFilePause")->click();
        QVERIFY(waitUntil([&] { return button("cmdFilePause")->isChecked(); }, 5000));
        expectInStep("job held");
        QVERIFY(action("actJobPause")->isChecked());
        QCOMPARE(button("cmdFilePause")->text(), QStringLiteral("Resume"));
        action("actJobPause")->trigger();
        QVERIFY(waitUntil([&] { return !button("cmdFilePause")->isChecked(); }, 5000));
        QVERIFY(button("cmdFilePause")->text() != QLatin1String("Resume"));
        // Armed before the click, as aborting may ask a question that would block the test.
        closeModalsFor(window.get());
        button("cmdFileAbort")->click();
        QVERIFY(waitUntil([&] { return !jobRunning(); }, 10000));
        expectInStep("job stopped");
        QVERIFY(!progress->isVisible());
        // The controller is still connected here, so the check mode entry is disabled by the
        // heightmap mode and not by a lost connection.
        find<QAbstractButton>("cmdHeightMapCreate")->click();
        expectInStep("heightmap mode");
        QVERIFY(!action("actMachineCheckMode")->isEnabled());
    }

    // Qt Test calls this once to fill the table for the test of the same name, which then runs per
    // row with its own init() and cleanup(). Of the 17 mirrors, 15 become rows.
    void entriesRunTheirButtonsSlot_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<bool>("duringJob");
        for (const Mirror &mirror : mirrors) {
            // The save entries share only the enabled state of cmdFileOpen; triggering them
            // doesn't click it.
            if (QByteArray(mirror.action).startsWith("actFileSave"))
                continue;
            // Pause and abort are usable only while a job runs; the other rows get an idle window
            // with a small program loaded. Wrapping in QByteArray compares the text, not the
            // pointers.
            const bool duringJob = QByteArray(mirror.button) == "cmdFilePause" || QByteArray(mirror.button) == "cmdFileAbort";
            QTest::newRow(mirror.action) << QString::fromLatin1(mirror.action) << QString::fromLatin1(mirror.button)
                                         << duringJob;
        }
    }

    void entriesRunTheirButtonsSlot()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, buttonName);
        QFETCH(bool, duringJob);
        connectWindow();
        if (duringJob)
            startJob();
        else
            window->openStartupFile(writeProgram(QStringLiteral("small.nc"), shuttleProgram(10)));
        // Must precede the trigger: the entry for opening a file would otherwise sit in its dialog
        // and never return.
        closeModalsFor(window.get());
        QAbstractButton *mirrored = button(qPrintable(buttonName));
        // Spying on the button shows that the action goes through it. Exactly one click rules out
        // both a missing and a doubled connection.
        QSignalSpy clicks(mirrored, &QAbstractButton::clicked);
        QAction *entry = action(qPrintable(actionName));
        QVERIFY(entry->isEnabled());
        entry->trigger();
        QCOMPARE(clicks.count(), 1);
    }

    void sendFromLineRunsTheSendMenusEntry()
    {
        connectWindow();
        window->openStartupFile(writeProgram(QStringLiteral("small.nc"), shuttleProgram(10)));
        closeModalsFor(window.get());
        // Watches the action inside the Send button's menu, since this menu bar entry has no
        // button of its own to click.
        QSignalSpy triggered(sendFromLineEntry(), &QAction::triggered);
        action("actJobSendFromLine")->trigger();
        QCOMPARE(triggered.count(), 1);
    }

    void saveWritesTheProgramBack()
    {
        const QString fileName = writeProgram(QStringLiteral("kept.nc"), {QStringLiteral("G0 X1"), QStringLiteral("G0 Y2")});
        window->openStartupFile(fileName);
        // Changes the file behind the window's back, so the old lines can return only from the
        // program held in memory.
        writeProgram(QStringLiteral("kept.nc"), {QStringLiteral("changed meanwhile")});
        action("actFileSave")->trigger();
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file was written with "\n" but is saved with "\r\n". It is read without text mode,
        // so the carriage return stays visible; trimmed() drops a line end after the last row.
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), QStringLiteral("G0 X1\r\nG0 Y2"));
    }

    void theTitleNamesTheProgramAndMarksItsChanges()
    {
        const QString fileName = writeProgram(QStringLiteral("part.nc"), {QStringLiteral("G0 X1")});
        window->openStartupFile(fileName);
        // windowTitle() returns the raw text, with Qt's [*] placeholder that is displayed as a
        // mark only while the window is modified.
        QVERIFY2(window->windowTitle().startsWith(QStringLiteral("part.nc[*] - ")), qPrintable(window->windowTitle()));
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(MIRABEL_VERSION)));
        QVERIFY(!window->isWindowModified());
        QAbstractItemModel *table = find<QAbstractItemView>("tblProgram")->model();
        // Column 1 holds the program text; editing it through the model takes the same route as an
        // edit in the table.
        QVERIFY(table->setData(table->index(0, 1), QStringLiteral("G0 X2")));
        QVERIFY(window->isWindowModified());
        // No modal closer is armed, so saving must write to the opened file without asking for a
        // name.
        action("actFileSave")->trigger();
        QVERIFY(!window->isWindowModified());
    }

    void theOpenFilterListsEveryProgramExtension()
    {
        const QString filter = ProgramFile::openDialogFilter();
        for (const char *pattern : {"*.nc", "*.ncc", "*.ngc", "*.tap", "*.gcode", "*.txt", "All files (*)"})
            QVERIFY2(filter.contains(QLatin1String(pattern)), pattern);
    }

    void recentFilesAreListedNewestFirstAndOpen()
    {
        QMenu *recent = window->findChild<QMenu *>(QStringLiteral("menuRecentFiles"));
        QVERIFY(recent);
        // The list is filled when the menu is about to show; emitting the signal does that without
        // popping it up. With no history it holds a single disabled entry.
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 1);
        QVERIFY(!recent->actions().first()->isEnabled());
        // Destroying the window writes its settings, so it has to be gone before the file is
        // prepared below.
        window.reset();

        const QString first = writeProgram(QStringLiteral("first.nc"), {QStringLiteral("G0 X1")});
        const QString second = writeProgram(QStringLiteral("second.nc"), {QStringLiteral("G0 X2"), QStringLiteral("G0 X3")});
        {
            // The inner scope makes QSettings write to disk before the new window reads the file.
            QSettings settings(mirabel::test::settingsFilePath(), QSettings::IniFormat);
            // Stored oldest first; the menu shows the reverse.
            settings.setValue(QStringLiteral("recentFiles"), QStringList{first, second});
        }
        window = std::make_unique<frmMain>();
        window->show();
        // Fetched again, because the earlier menu died with its window.
        recent = window->findChild<QMenu *>(QStringLiteral("menuRecentFiles"));
        emit recent->aboutToShow();
        QStringList names;
        for (QAction *entry : recent->actions())
            names << entry->text();
        QCOMPARE(names, (QStringList{QStringLiteral("second.nc"), QStringLiteral("first.nc")}));
        // Index 1 is first.nc. Its first row is G0 X1 and that of second.nc is G0 X2, so the table
        // tells which one was opened.
        recent->actions().at(1)->trigger();
        QCOMPARE(find<QAbstractItemView>("tblProgram")->model()->index(0, 1).data().toString(), QStringLiteral("G0 X1"));
    }
};

MIRABEL_TEST_MAIN(tst_Menus)
#include "tst_menus.moc"
