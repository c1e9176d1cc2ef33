// The controller settings dialog end to end: the real window opens it, it reads, edits,
// checks and writes the virtual controller's settings over a real pseudo-terminal or
// loopback TCP, and saves and restores them through real files.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "testsupport.h"
#include "window/frmcontrollersettings.h"
#include "windowlink.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using mirabel::sim::GrblSimulator;
using mirabel::test::ControllerFixture;
using mirabel::test::waitUntil;

// Each test drives the real widgets with clicks and key presses, then checks the table's cells,
// the dialog's own maps of values and pending edits, and the lines the simulator received. A test
// calls connectTo() first and openDialog() second, because the other helpers dereference the
// controller, window and dialog that these two set up. Every wait runs through waitUntil(), so
// replies are handled while the test waits. The controller may also be an external one: sim() is
// then null, checks on the simulator are left out or the test is skipped, and tests that wrote
// values end with putBack().
Q_DECLARE_METATYPE(ControllerFixture::Transport)

class tst_ControllerSettings : public QObject
{
    Q_OBJECT

private:
    // Left to themselves, members are destroyed in reverse order, the controller before the
    // window; cleanup() resets them explicitly to get the opposite order.
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;
    // Not owned: it is a child of the window and dies with it. Null until openDialog() has found
    // it.
    frmControllerSettings *dialog = nullptr;
    // A copy, so later refreshes and writes in the dialog do not change it. Tests use it to pick a
    // value that differs from the present one, and putBack() sends it back.
    QMap<int, QString> original;   // the controller's values when the dialog first read them

    // Null when the controller is external, so callers test it before use. Valid only after
    // connectTo() has created the controller.
    GrblSimulator *sim() const { return controller->simulator(); }
    QTableWidget *table() { return mirabel::test::findWidget<QTableWidget>(dialog, "tblControllerSettings"); }
    QPushButton *applyButton() { return mirabel::test::findWidget<QPushButton>(dialog, "btnControllerSettingsApply"); }
    QAction *openAction() { return mirabel::test::findWidget<QAction>(window.get(), "actMachineControllerSettings"); }

    static void addTransports()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::newRow("pty") << ControllerFixture::Transport::Serial;
        QTest::newRow("tcp") << ControllerFixture::Transport::Tcp;
    }

    // QVERIFY returns from the function it stands in without a value, so helpers that use it must
    // return void. Helpers that return something, such as waitForIdleDialog(), leave the QVERIFY
    // to their caller.
    void connectTo(ControllerFixture::Transport transport,
                   const mirabel::sim::SimOptions &options = ControllerFixture::defaultOptions())
    {
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Checked before any link exists, so that finding the action enabled in openDialog() shows
        // that the connection enabled it.
        QVERIFY(!openAction()->isEnabled());
        controller = std::make_unique<ControllerFixture>(transport, options);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        // Only the dialog's commands are in flight from here on.
        window->parserTickTimer().stop();
    }

    void openDialog()
    {
        QVERIFY(openAction()->isEnabled());
        QTest::mouseClick(mirabel::test::findWidget<QToolButton>(window.get(), "btnControllerSettings"), Qt::LeftButton);
        // The button's click has to create or show the dialog before it returns, since the lookup
        // by object name follows at once, with no wait.
        dialog = window->findChild<frmControllerSettings *>(QStringLiteral("frmControllerSettings"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(waitForIdleDialog());
        QVERIFY(dialog->rowOf(110) >= 0);
        // Copied only once the first reading has ended; taken earlier, the map could lack settings
        // that had not arrived yet.
        original = dialog->controllerValues();
    }

    // Both conditions are needed: isBusy() covers the dialog's own sequence of commands,
    // bufferLength() what the window has sent and not yet seen answered. Returns false on timeout.
    bool waitForIdleDialog(int timeoutMs = 10000)
    {
        return waitUntil([&] { return !dialog->isBusy() && window->bufferLength() == 0; }, timeoutMs);
    }

    // A missing row or an empty cell gives "(no row)", so a comparison fails with readable text
    // instead of dereferencing null. The row is tested first because rowOf() is negative for a
    // setting that is not shown.
    QString cell(int number, int column)
    {
        const int row = dialog->rowOf(number);
        return row < 0 || !table()->item(row, column) ? QStringLiteral("(no row)") : table()->item(row, column)->text();
    }
    QString status(int number) { return cell(number, frmControllerSettings::StatusColumn); }

    // Typed into the value cell's editor and committed with Return, as an operator does.
    void typeValue(int number, const QString &text)
    {
        QTableWidgetItem *item = table()->item(dialog->rowOf(number), frmControllerSettings::ValueColumn);
        QVERIFY(item);
        table()->setCurrentItem(item);
        table()->editItem(item);
        const QModelIndex index = table()->model()->index(item->row(), item->column());
        // The open editor is reachable only through its model index. A null result means that the
        // cell did not open as a text field.
        auto *editor = qobject_cast<QLineEdit *>(table()->indexWidget(index));
        QVERIFY(editor);
        // Typing then replaces the old text: "612.5" over "500.000" gives "612.5", not a mixture
        // of both.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the editor's text on its next turn of the event loop.
        QVERIFY(waitUntil([&] { return !table()->indexWidget(index); }));
    }

    // For settings shown as one check box per bit, named "bit0", "bit1" and so on. The click
    // toggles: tickBit(3, 1) turns a value of 0 into 2, but 3 into 1.
    void tickBit(int number, int bit)
    {
        QWidget *editor = table()->cellWidget(dialog->rowOf(number), frmControllerSettings::ValueColumn);
        QVERIFY(editor);
        auto *box = editor->findChild<QCheckBox *>(QStringLiteral("bit%1").arg(bit));
        QVERIFY(box);
        box->click();
    }

    // Keeps lines such as "$110=612.5" and leaves out queries such as "$$" and "$ES". With an
    // external controller the list is always empty, so an expected write may be compared only
    // under if (sim()).
    QByteArrayList writesReceived() const
    {
        QByteArrayList writes;
        if (sim()) {
            for (const QByteArray &line : sim()->receivedLines()) {
                if (line.startsWith('$') && line.contains('='))
                    writes << line;
            }
        }
        return writes;
    }

    void clickApply()
    {
        QVERIFY(applyButton()->isEnabled());
        QTest::mouseClick(applyButton(), Qt::LeftButton);
        // Apply has to turn busy within the click itself. Without this check, the wait below could
        // succeed before any work had begun.
        QVERIFY(dialog->isBusy());
        QVERIFY(waitForIdleDialog());
    }

    // An external controller gets its own values back.
    void putBack(const QList<int> &numbers)
    {
        if (!dialog || !controller || !controller->isExternal())
            return;
        // Goes through the window, not the dialog, one command at a time. Each number must have
        // been in the first reading, since a missing one would be sent as "$n=" with no value. A
        // timeout does not stop the loop, so the remaining settings are still sent.
        for (int number : numbers) {
            window->sendCommand(QStringLiteral("$%1=%2").arg(number).arg(original.value(number)));
            waitUntil([&] { return window->bufferLength() == 0; }, 5000);
        }
    }

private slots:
    // Qt Test calls this before every test function and every data row, thus before connectTo()
    // builds the window.
    void init() { mirabel::test::forgetSavedSettings(); }

    // Runs after failed and skipped tests too. The window goes first, taking the dialog along,
    // while the controller it is linked to still exists.
    void cleanup()
    {
        dialog = nullptr;
        window.reset();
        controller.reset();
    }

    void readsAndGroupsEverySetting_data() { addTransports(); }
    void readsAndGroupsEverySetting()
    {
        QFETCH(ControllerFixture::Transport, transport);
        connectTo(transport);
        openDialog();
        // The built-in definitions are the yardstick for number, name and description; the value
        // cell must show the controller's text unchanged.
        for (const ControllerSettings::Definition &definition : ControllerSettings::grblDefinitions()) {
            QVERIFY2(dialog->rowOf(definition.number) >= 0, qPrintable(QString::number(definition.number)));
            QCOMPARE(cell(definition.number, frmControllerSettings::NumberColumn), QString::number(definition.number));
            QCOMPARE(cell(definition.number, frmControllerSettings::NameColumn), definition.name);
            QCOMPARE(cell(definition.number, frmControllerSettings::DescriptionColumn), definition.summary);
            QCOMPARE(cell(definition.number, frmControllerSettings::ValueColumn), dialog->controllerValues().value(definition.number));
        }
        QCOMPARE(cell(110, frmControllerSettings::UnitColumn), QString("mm/min"));
        QCOMPARE(table()->item(dialog->rowOf(110), frmControllerSettings::NameColumn)->toolTip(), grblDefinition110Details());
        // The motion group's title stands above its first row, and every setting of it follows.
        const int motion = dialog->rowOf(11) - 1;
        QCOMPARE(table()->item(motion, 0)->text(), QString("Motion"));
        QCOMPARE(table()->columnSpan(motion, 0), int(frmControllerSettings::ColumnCount));
        // Rows follow groups, not numbers: $20 stands below $132 because its group comes after the
        // motion group.
        QVERIFY(dialog->rowOf(132) > dialog->rowOf(100));
        QVERIFY(dialog->rowOf(20) > dialog->rowOf(132));
        if (sim()) {
            QCOMPARE(cell(110, frmControllerSettings::ValueColumn), QString("500.000"));
            QVERIFY(sim()->receivedLines().contains("$$"));
            // Opening the dialog may only read.
            QVERIFY(writesReceived().isEmpty());
        }
        QVERIFY(!applyButton()->isEnabled());
    }

    // Apply writes each change on its own, waiting for its reply, and reads everything back.
    void editsAreWrittenOneByOneAndReadBack_data() { addTransports(); }
    void editsAreWrittenOneByOneAndReadBack()
    {
        QFETCH(ControllerFixture::Transport, transport);
        connectTo(transport);
        openDialog();
        // Writing the value already held would be no change, so a second one stands ready: a
        // controller at 612.5 gets 613.5. An external controller may hold either.
        const QString rate = ControllerSettings::sameValue(original.value(110), "612.5") ? "613.5" : "612.5";
        // Flips bit 1, whose weight is 2, to match tickBit(3, 1) below: 0 becomes 2, 3 becomes 1.
        const int direction = original.value(3).toInt() ^ 2;
        const QString hardLimits = original.value(21).toInt() ? "0" : "1";
        typeValue(110, rate);
        tickBit(3, 1);
        // An on/off setting is a checkable item without an editor widget, so its check state is
        // set directly.
        table()->item(dialog->rowOf(21), frmControllerSettings::ValueColumn)
            ->setCheckState(hardLimits == "1" ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(status(110), QString("Changed"));
        QCOMPARE(dialog->pendingEdits(), (QMap<int, QString>{{3, QString::number(direction)}, {21, hardLimits}, {110, rate}}));
        QVERIFY(writesReceived().isEmpty());   // editing alone writes nothing

        QStringList requested;
        bool alone = true;
        // For "$21=1" the buffer must hold exactly 6 characters, 5 for the command and 1 for the
        // line end; more would mean that an earlier command is still unanswered. The count must
        // already include the new command, so the window's own slot has to run before this one. Qt
        // calls directly connected slots in the order of connection.
        connect(dialog, &frmControllerSettings::commandRequested, this, [&](const QString &command) {
            requested << command;
            alone = alone && window->bufferLength() == command.size() + 1;
        });
        clickApply();
        // Writes go out by ascending number, not in the order of editing, which was 110, 3, 21.
        // The single "$$" at the end reads everything back.
        QCOMPARE(requested, (QStringList{"$3=" + QString::number(direction), "$21=" + hardLimits, "$110=" + rate, "$$"}));
        QVERIFY2(alone, "a write went out before the previous one was answered");
        for (int number : {3, 21, 110})
            QCOMPARE(status(number), QString("Written"));
        // Compared as numbers, because the controller may format its reply differently, such as
        // "612.500" for "612.5".
        QVERIFY(ControllerSettings::sameValue(dialog->controllerValues().value(110), rate));
        QVERIFY(ControllerSettings::sameValue(cell(110, frmControllerSettings::ValueColumn), rate));
        QVERIFY(dialog->pendingEdits().isEmpty());
        QVERIFY(!applyButton()->isEnabled());
        if (sim()) {
            QCOMPARE(sim()->settings().value(110), rate.toDouble());
            QCOMPARE(sim()->settings().value(3), double(direction));
            QCOMPARE(sim()->settings().value(21), hardLimits.toDouble());
        }
        putBack({3, 21, 110});
    }

    // One row for each kind of refusal: a limit on one side only, a range with two ends, text that
    // is no number, and a fraction where a whole number is needed.
    void refusesBadValues_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("negative rate") << 110 << "-5" << "Refused: Out of range: at least 0.";
        QTest::newRow("pulse too short") << 0 << "2" << "Refused: Out of range: from 3 to 255.";
        QTest::newRow("not a number") << 120 << "fast" << "Refused: Not a number.";
        QTest::newRow("fraction of a whole number") << 26 << "2.5" << "Refused: A whole number is needed.";
    }
    void refusesBadValues()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        connectTo(ControllerFixture::Transport::Serial);
        openDialog();
        typeValue(number, text);
        QCOMPARE(status(number), reason);
        // A refused entry is dropped at once: the cell returns to the controller's value, and
        // nothing is left for Apply to send.
        QCOMPARE(cell(number, frmControllerSettings::ValueColumn), original.value(number));
        QVERIFY(dialog->pendingEdits().isEmpty());
        QVERIFY(!applyButton()->isEnabled());
        QVERIFY(writesReceived().isEmpty());
    }

    // Held, the controller is not Idle: Apply is off and sends nothing until it is Idle again.
    void writesOnlyWhileIdle()
    {
        connectTo(ControllerFixture::Transport::Serial);
        openDialog();
        typeValue(112, "321");
        // Shows that the edit alone enables Apply, so that the hold is what turns it off below.
        QVERIFY(applyButton()->isEnabled());
        auto *state = mirabel::test::findWidget<QLineEdit>(window.get(), "txtStatus");
        // '!' is Grbl's real-time feed hold and '~' its resume. They bypass the line buffer and
        // get no "ok". The reported state can carry a suffix, as in "Hold:0", hence startsWith().
        window->sendRealtime('!');
        QVERIFY(waitUntil([&] { return state->text().startsWith("Hold"); }));
        QVERIFY(!applyButton()->isEnabled());
        // Called directly because a click on a disabled button does nothing; this reaches the
        // check inside apply() itself.
        dialog->apply();
        QVERIFY(!dialog->isBusy());
        window->sendRealtime('~');
        QVERIFY(waitUntil([&] { return state->text() == "Idle"; }));
        QVERIFY(writesReceived().isEmpty());
        // The edit has survived the hold and is now written, exactly once.
        clickApply();
        QCOMPARE(status(112), QString("Written"));
        if (sim())
            QCOMPARE(writesReceived(), QByteArrayList{"$112=321"});
        putBack({112});
    }

    // Refresh shows the controller's values again; a closed link leaves nothing to write to.
    void refreshAndDisconnect()
    {
        connectTo(ControllerFixture::Transport::Serial);
        openDialog();
        typeValue(122, "55");
        QTest::mouseClick(mirabel::test::findWidget<QPushButton>(dialog, "btnControllerSettingsRefresh"), Qt::LeftButton);
        QVERIFY(waitForIdleDialog());
        QVERIFY(dialog->pendingEdits().isEmpty());
        QCOMPARE(cell(122, frmControllerSettings::ValueColumn), original.value(122));
        // A new edit is needed, since the refresh dropped the first one. Without it Apply would be
        // off anyway, and the check after disconnecting would prove nothing.
        typeValue(122, "55");
        QVERIFY(applyButton()->isEnabled());
        // The same button opens and closes the link. The action's disabling is the sign that the
        // window has noticed the closing.
        QTest::mouseClick(mirabel::test::findWidget<QPushButton>(window.get(), "btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !openAction()->isEnabled(); }));
        QVERIFY(!applyButton()->isEnabled());
        QVERIFY(writesReceived().isEmpty());
    }

    // The controller's refusal stands on its row with the error's text.
    void errorRepliesShownOnTheirRow()
    {
        connectTo(ControllerFixture::Transport::Tcp);
        openDialog();
        // The refusal depends on this: with homing off, Grbl answers "$20=1" with error 10. With
        // homing on, the write would be accepted.
        QVERIFY(original.value(22).toInt() == 0);   // soft limits need homing
        table()->item(dialog->rowOf(20), frmControllerSettings::ValueColumn)->setCheckState(Qt::Checked);
        // A valid change with a higher number, so it is sent after the refused one and shows that
        // a refusal does not stop the rest.
        typeValue(24, "30");
        clickApply();
        QCOMPARE(status(20), QString("error:10 Soft limit error"));
        QCOMPARE(status(24), QString("Written"));
        QCOMPARE(dialog->controllerValues().value(20), QString("0"));
        QVERIFY(mirabel::test::findWidget<QLabel>(dialog, "lblControllerSettingsState")->text().contains("1 changes refused"));
        // The refused change stays for another try.
        QCOMPARE(dialog->pendingEdits(), (QMap<int, QString>{{20, "1"}}));
        // Only $24 changed on the controller; $20 was never taken.
        putBack({24});
    }

    // A write answered "ok" whose value does not come back from "$$" is marked.
    void valueNotTakenIsMarked()
    {
        connectTo(ControllerFixture::Transport::Serial);
        if (!sim())
            QSKIP("needs the virtual controller to lose a written value");
        openDialog();
        // As the "ok" for "$111=700" leaves, the stored value is set to 500, so the write looks
        // accepted but the later "$$" reports 500.000. This works because the dialog sends nothing
        // more before that "ok", which keeps the write the last line received.
        connect(sim(), &GrblSimulator::lineOut, this, [&](const QByteArray &line) {
            if (line == "ok" && sim()->receivedLines().last() == "$111=700")
                sim()->settings().store(111, 500);
        });
        typeValue(111, "700");
        typeValue(121, "20");
        clickApply();
        QCOMPARE(status(111), QString("Not taken: the controller holds 500.000"));
        QCOMPARE(status(121), QString("Written"));
        // The lost value stays pending for another Apply, while $121, which did come back, is
        // cleared.
        QCOMPARE(dialog->pendingEdits(), (QMap<int, QString>{{111, "700"}}));
    }

    // Save writes the file; Restore shows the differences first and writes only what Apply sends.
    void backupAndRestore()
    {
        connectTo(ControllerFixture::Transport::Serial);
        openDialog();
        QTemporaryDir folder;
        const QString fileName = folder.filePath("machine.txt");
        QString error;
        QVERIFY2(dialog->saveBackup(fileName, &error), qPrintable(error));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.close();
        QVERIFY2(lines.first().startsWith("; Controller settings: Grbl 1.1"), qPrintable(lines.first()));
        QVERIFY(lines.first().contains(QDate::currentDate().toString(Qt::ISODate)));
        // One line for each setting plus the header line. The empty part after a final line break
        // was already skipped by split().
        QCOMPARE(lines.size(), original.size() + 1);
        QVERIFY(lines.contains("$110=" + original.value(110)));

        const QString rate = ControllerSettings::sameValue(original.value(110), "444") ? "445" : "444";
        const QString steps = ControllerSettings::sameValue(original.value(101), "80") ? "81" : "80";
        // Anchored at the start and running to the end of the string, so the whole line of just
        // this setting is replaced.
        lines.replaceInStrings(QRegularExpression("^\\$110=.*"), "$110=" + rate);
        lines.replaceInStrings(QRegularExpression("^\\$101=.*"), "$101=" + steps);
        lines.insert(3, "G0 X10");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        file.write(lines.join('\n').toUtf8());
        file.close();

        QVERIFY2(dialog->restoreBackup(fileName, &error), qPrintable(error));
        QDialog *differences = nullptr;
        // restoreBackup() returns before the user has answered, so the window with the differences
        // is waited for and then operated like any other.
        QVERIFY(waitUntil([&] {
            differences = dialog->findChild<QDialog *>("frmControllerSettingsRestore");
            return differences && differences->isVisible();
        }));
        auto *list = mirabel::test::findWidget<QTableWidget>(differences, "tblControllerSettingsDifferences");
        // The file holds all settings, but only the two that differ are listed, by ascending
        // number. Column 0 has the check box, 1 the number and name, 2 the controller's value and
        // 3 the file's.
        QCOMPARE(list->rowCount(), 2);
        QVERIFY(list->item(0, 1)->text().startsWith("$101 "));
        QCOMPARE(list->item(0, 2)->text(), original.value(101));
        QCOMPARE(list->item(0, 3)->text(), steps);
        QVERIFY(list->item(1, 1)->text().startsWith("$110 "));
        QCOMPARE(list->item(1, 3)->text(), rate);
        QVERIFY(mirabel::test::findWidget<QLabel>(differences, "lblControllerSettingsRestore")->text().contains("line 4: G0 X10"));
        QVERIFY(writesReceived().isEmpty());

        list->item(0, 0)->setCheckState(Qt::Unchecked);   // the steps stay as the controller has them
        // OK only turns the ticked rows into pending edits, here $110 alone; sending them is still
        // left to Apply.
        QTest::mouseClick(differences->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(dialog->pendingEdits(), (QMap<int, QString>{{110, rate}}));
        QVERIFY(writesReceived().isEmpty());
        clickApply();
        QCOMPARE(status(110), QString("Written"));
        QVERIFY(ControllerSettings::sameValue(dialog->controllerValues().value(110), rate));
        QCOMPARE(dialog->controllerValues().value(101), original.value(101));
        if (sim())
            QCOMPARE(writesReceived(), QByteArrayList{"$110=" + rate.toLatin1()});
        putBack({110});
    }

    // grblHAL describes itself: its descriptions name and check the settings ours lack.
    void grblHalDescriptionsUsed()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.firmware = mirabel::sim::Firmware::GrblHal;
        connectTo(ControllerFixture::Transport::Tcp, options);
        if (!sim())
            QSKIP("the controller under test is not known to be grblHAL");
        openDialog();
        // grblHAL answers "$ES" with its setting descriptions and "$EG" with its setting groups;
        // the names, units, limits and group titles checked below depend on them.
        QVERIFY(sim()->receivedLines().contains("$ES"));
        QVERIFY(sim()->receivedLines().contains("$EG"));
        QCOMPARE(cell(341, frmControllerSettings::NameColumn), QString("Tool change mode"));
        // $341 is the first row of its group, so the title stands directly above it.
        QCOMPARE(table()->item(dialog->rowOf(341) - 1, 0)->text(), QString("Tool change"));
        QCOMPARE(cell(33, frmControllerSettings::NameColumn), QString("Spindle PWM frequency"));
        QCOMPARE(cell(33, frmControllerSettings::UnitColumn), QString("Hz"));
        QCOMPARE(cell(110, frmControllerSettings::NameColumn), QString("X maximum rate"));
        // The limits come from the controller's description: 50 is below the minimum of 100, and 9
        // below is above the maximum of 4.
        typeValue(33, "50");
        QCOMPARE(status(33), QString("Refused: Out of range: from 100 to 100000."));
        typeValue(341, "9");
        QCOMPARE(status(341), QString("Refused: Out of range: from 0 to 4."));
        // A fraction is accepted here, unlike for $26 in refusesBadValues(), as this setting is
        // not limited to whole numbers.
        typeValue(342, "12.5");
        clickApply();
        QCOMPARE(status(342), QString("Written"));
        QCOMPARE(sim()->settings().value(342), 12.5);
    }

private:
    // Kept out of the "private slots" section because Qt Test runs the functions there as tests.
    // The pointer is dereferenced directly, so $110 must stay in the built-in definitions.
    static QString grblDefinition110Details() { return ControllerSettings::grblDefinition(110)->details; }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file, not
// a header; without it the class's meta-object code would be missing at link time.
MIRABEL_TEST_MAIN(tst_ControllerSettings)
#include "tst_controllersettings.moc"
