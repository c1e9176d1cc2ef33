// What the operator relies on without looking: the work zero kept across the resets the
// window sends, the tool change that waits with the manual controls at hand, the touch-off
// that leaves the distance mode as it was, the wheel that scrolls instead of turning a
// slider, the settings dialog that keeps or drops an edit as asked, and controls enabled
// only where the controller takes them. The real window against the virtual controller.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "windowlink.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QWheelEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>

#include <memory>

using mirabel::sim::GrblSimulator;
using mirabel::test::ControllerFixture;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

namespace {

// Drives the real main window with clicks, drops and typed commands against a virtual controller,
// then compares what the window shows with what the controller recorded. A test opens the window
// first; connectTo() then starts the controller and links the two, and sim() has something to
// return only from then on. Work passes between window and controller through the event loop, so
// tests wait for a condition with waitUntil() and call settle() before they read positions or
// claim that a line was not sent. The record of received lines grows through a test, so a test
// notes its size first and looks only at what follows.
enum class ResetBy { ResetButton, StopDuringJob, LeavingCheckMode };

} // namespace

// Lets QTest carry a ResetBy in a data column and fetch it again. The macro specialises a template
// of Qt's, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ResetBy)

class tst_OperatorSafety : public QObject
{
    Q_OBJECT

private:
    // Left to themselves the members would be destroyed in reverse order, the controller before
    // the window; cleanup() resets them by hand to get the other order.
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;
    std::unique_ptr<ModalAnswerer> answerer;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    // The fixture owns the simulator, so the pointer is good until cleanup() resets the
    // controller.
    GrblSimulator *sim() const { return controller->simulator(); }
    frmSettings *settings() { return window->findChild<frmSettings *>(); }
    QString status() { return widget<QLineEdit>("txtStatus")->text(); }
    QAbstractButton *button(const char *name) { return widget<QAbstractButton>(name); }
    QString console() { return widget<QPlainTextEdit>("txtConsole")->toPlainText(); }

    void openWindow()
    {
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Needs an open window. The controller is started before the window is pointed at it, and the
    // options count only at that start, so a test that wants others passes them here.
    void connectTo(const mirabel::sim::SimOptions &options = ControllerFixture::defaultOptions())
    {
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Serial, options);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        if (controller->isExternal())
            QSKIP("these checks read the virtual controller's records");
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        // With the tick stopped, the window adds no lines of its own accord to the buffer that
        // settle() waits on or to the record the tests search. A test that depends on the tick
        // starts it again.
        window->parserTickTimer().stop();
    }

    // Both halves are needed: the machine can be idle while the window still has lines unanswered,
    // and the window's buffer can be empty while the last move is still running.
    bool settled() { return sim()->state() == GrblSimulator::State::Idle && window->bufferLength() == 0; }

    // Returns true once everything sent before the call has reached the controller and been
    // carried out. An idle machine alone does not prove that, since a command just given may not
    // have arrived yet. The marker goes in behind the earlier lines, so its arrival shows that
    // they arrived too. The time limit applies to each of the two waits, so a call can last twice
    // timeoutMs.
    bool settle(int timeoutMs = 10000)
    {
        // A command given while a reset is still unanswered is not sent: the reset goes first.
        if (!waitUntil([&] { return window->bufferLength() == 0; }, timeoutMs))
            return false;
        // Markers of earlier calls stay in the record, so it is the count that must rise. A second
        // call in a test starts at 1 and waits for 2; looking for just any marker would succeed at
        // once.
        const int markers = sim()->receivedLines().count(syncMarker);
        window->sendCommand(QString::fromLatin1(syncMarker));
        return waitUntil([&] { return sim()->receivedLines().count(syncMarker) > markers && settled(); }, timeoutMs);
    }

    // Grbl answers this with its build information. It moves nothing and changes neither offsets
    // nor modes, so settle() can put it between the steps of a test.
    static constexpr const char *syncMarker = "$I";

    // Buttons follow the controller's reported state and may still be disabled just after a
    // command. A disabled button swallows a click without an error, so the test would go on as if
    // it had been pressed.
    void clickWhenEnabled(const char *name)
    {
        QVERIFY2(waitUntil([&] { return button(name)->isEnabled(); }, 10000), name);
        QTest::mouseClick(button(name), Qt::LeftButton);
    }

    // The program arrives as dropped text, which needs neither a file on disk nor a file dialog.
    void loadProgram(const QStringList &lines)
    {
        QMimeData data;
        data.setText(lines.join(QLatin1Char('\n')));
        mirabel::test::dropOnWindow(window.get(), data);
    }

    // Returns with the job still running, which its callers depend on. The moves alternate between
    // X0 (even i) and X20 (odd i); 20 mm at 200 mm/min takes 6 s, so thirty of them come to nearly
    // three minutes of machine time.
    void startSlowJob()
    {
        QStringList program{QStringLiteral("G21 G90"), QStringLiteral("G1 F200")};
        for (int i = 0; i < 30; ++i)
            program << QStringLiteral("G1 X%1").arg(i % 2 ? 20 : 0);
        loadProgram(program);
        QTest::mouseClick(button("cmdFileSend"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Run"); }, 10000));
    }

    // The machine at X12 Y-3 with the work zero set there on X and Y.
    void zeroXYAwayFromMachineZero()
    {
        // Away from machine zero the offsets to be kept are 12 and -3. Zeroing at the origin would
        // give offsets of 0, and losing those would not show.
        window->sendCommand(QStringLiteral("G0X12Y-3"));
        QVERIFY(settle());
        clickWhenEnabled("cmdZeroX");
        clickWhenEnabled("cmdZeroY");
        QVERIFY(settle());
        // The tooltip shows the offsets the window itself has kept. A reset before it has them
        // would leave the window with nothing to restore, so the wait belongs to the setup.
        QVERIFY(waitUntil([&] { return button("cmdRestoreOrigin")->toolTip().contains(QLatin1String("12, -3")); }));
    }

    // Returns once the reset has been asked for, not once the controller has recovered; the caller
    // waits for that.
    void resetBy(ResetBy how)
    {
        switch (how) {
        case ResetBy::ResetButton:
            QTest::mouseClick(button("cmdReset"), Qt::LeftButton);
            break;
        case ResetBy::StopDuringJob:
            startSlowJob();
            QTest::mouseClick(button("cmdFileAbort"), Qt::LeftButton);
            // The Stop button goes dark when the window regards the job as ended, the same sign
            // jobRunning() uses.
            QVERIFY(waitUntil([&] { return !button("cmdFileAbort")->isEnabled(); }, 20000));
            break;
        case ResetBy::LeavingCheckMode:
            QVERIFY(waitUntil([&] { return widget<QCheckBox>("chkTestMode")->isEnabled(); }));
            widget<QCheckBox>("chkTestMode")->click();
            // The second click must find the controller in check mode. Grbl resets itself when
            // that mode is switched off, and this is the reset the row is about.
            QVERIFY(waitUntil([&] { return sim()->state() == GrblSimulator::State::Check; }));
            widget<QCheckBox>("chkTestMode")->click();
            break;
        }
    }

    // Returns null if no prompt shows within ten seconds. The lookup is repeated on each poll
    // because the prompt may not exist before the job reaches the tool change. The window keeps
    // ownership.
    QWidget *visiblePrompt()
    {
        QWidget *prompt = nullptr;
        waitUntil([&] {
            prompt = window->findChild<QWidget *>(QStringLiteral("toolChangePrompt"));
            return prompt && prompt->isVisible();
        }, 10000);
        // The result of the wait is not used; this second look decides, so a prompt that exists
        // but is hidden counts as none.
        return prompt && prompt->isVisible() ? prompt : nullptr;
    }

    bool jobRunning() { return button("cmdFileAbort")->isEnabled(); }

    // Compares whole lines, spaces included: "G92Z0" is not found in "G92 Z0" or "G92Z0.5". The
    // from argument is a size of the record noted earlier, which leaves out lines the setup sent.
    bool received(const QByteArray &line, int from)
    {
        return sim()->receivedLines().mid(from).contains(line);
    }

    // Compares X and Y only, with a small tolerance because work positions come from subtracting
    // offsets. Tests that care about Z read it themselves.
    bool workZeroAt(double x, double y)
    {
        const auto work = sim()->workPosition();
        return qAbs(work[0] - x) < 1e-6 && qAbs(work[1] - y) < 1e-6;
    }

private slots:
    // Runs before every data row too. The settings go before a window exists, so that no row
    // starts with what an earlier one saved.
    void init()
    {
        mirabel::test::forgetSavedSettings();
        answerer = std::make_unique<ModalAnswerer>();
    }

    void cleanup()
    {
        // The window goes before the controller, so it never outlives the other end of its
        // connection. Tests that did not connect have a null controller here, which reset()
        // accepts.
        answerer.reset();
        window.reset();
        controller.reset();
    }

    void workZeroSurvivesResets_data()
    {
        QTest::addColumn<ResetBy>("how");
        QTest::newRow("Reset") << ResetBy::ResetButton;
        QTest::newRow("Stop during a job") << ResetBy::StopDuringJob;
        QTest::newRow("leaving check mode") << ResetBy::LeavingCheckMode;
    }

    void workZeroSurvivesResets()
    {
        QFETCH(ResetBy, how);
        openWindow();
        connectTo();
        // An offset of the coordinate system beneath stays in force as well.
        window->sendCommand(QStringLiteral("G10L2P1Z-2"));
        zeroXYAwayFromMachineZero();
        // Serves the failure message below, which then lists the lines from the reset onwards
        // without the setup.
        const int from = sim()->receivedLines().size();
        resetBy(how);
        QVERIFY(waitUntil([&] { return console().contains(QLatin1String("Work zero restored after the reset")); },
                          20000));
        // The console message is the window's account. Settling afterwards makes sure the
        // controller has carried out the restoring lines before its position is read.
        QVERIFY(settle(20000));
        const auto machine = sim()->machinePosition();
        // Work position is machine position minus offset, here 12 and -3, hence the plus on Y. The
        // test does not expect 0,0, because a stopped job leaves the machine anywhere along X: at
        // machine X20 the work position must be 8.
        QVERIFY2(workZeroAt(machine[0] - 12, machine[1] + 3), sim()->receivedLines().mid(from).join(' '));
        // The coordinate system's Z offset is -2, so work Z is machine Z + 2. A restore that
        // folded this offset into the work zero would change the sum.
        QCOMPARE(sim()->workPosition()[2], machine[2] + 2);
        // Nothing moved to restore it.
        QCOMPARE(sim()->machinePosition(), machine);
    }

    // A zero written with G10 is stored in the coordinate system and outlives a reset, whereas
    // Grbl drops a G92 offset. The window therefore has nothing to send afterwards and must not
    // claim to have restored anything.
    void coordinateSystemZeroNeedsNoRestore()
    {
        openWindow();
        // Has to be chosen before the zero buttons are clicked, since it decides which command
        // they send.
        settings()->setZeroingMethod(ManualCommands::ZeroingMethod::CoordinateSystem);
        connectTo();
        zeroXYAwayFromMachineZero();
        QVERIFY(sim()->receivedLines().contains("G10L20P0X0"));
        QVERIFY(button("cmdRestoreOrigin")->toolTip().contains(QLatin1String("coordinate system")));
        QTest::mouseClick(button("cmdReset"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return window->isControllerReady() && status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(settle());
        QVERIFY(workZeroAt(0, 0));
        // Checked after settling, when a restore sent after the reset would already have been
        // seen.
        QVERIFY(!console().contains(QLatin1String("Work zero restored")));

        // Restore origin writes the kept offsets back into the active system.
        window->sendCommand(QStringLiteral("G10L20P0X5Y5"));
        // At machine X12 Y-3, calling the position X5 Y5 makes the stored offsets 7 and -8. The
        // zero is now really lost, so the restore below has something to put right.
        QVERIFY(settle());
        const int from = sim()->receivedLines().size();
        clickWhenEnabled("cmdRestoreOrigin");
        QVERIFY(settle());
        // L2 writes the offsets themselves, whereas L20 works them out from the current position.
        // With 12 and -3 written back, the machine standing at X12 Y-3 reads 0,0 again.
        QVERIFY2(sim()->receivedLines().mid(from).contains("G10L2P0X12Y-3Z0"),
                 sim()->receivedLines().mid(from).join(' '));
        QVERIFY(workZeroAt(0, 0));
    }

    // The job holds at the tool change while the operator jogs, zeroes Z and types a command;
    // Continue then runs the rest, Abort ends the job as Stop does.
    void toolChangeLeavesTheManualControlsAtHand_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("jobGoesOn");
        QTest::newRow("Continue") << "btnToolChangeContinue" << true;
        QTest::newRow("Abort") << "btnToolChangeAbort" << false;
    }

    void toolChangeLeavesTheManualControlsAtHand()
    {
        QFETCH(QString, answer);
        QFETCH(bool, jobGoesOn);
        openWindow();
        settings()->setUseM6(true);
        connectTo();
        // Queued for Continue alone: an aborted job does not reach its end, so no such box would
        // come to use up the answer.
        if (jobGoesOn)
            answerer->answer(QMessageBox::Ok);   // "Job done."
        loadProgram({QStringLiteral("G21G90 T4"), QStringLiteral("G0X1"), QStringLiteral("M6"),
                     QStringLiteral("G0X2")});
        QTest::mouseClick(button("cmdFileSend"), Qt::LeftButton);
        QWidget *prompt = visiblePrompt();
        QVERIFY(prompt);
        // A modal prompt would block the jog, zero and command controls that the rest of the test
        // uses.
        QVERIFY(!prompt->isModal());
        const QString text = prompt->findChild<QLabel *>(QStringLiteral("lblToolChangePrompt"))->text();
        // Rows count from 1, so M6 is row 3. The tool number comes from the T word two rows
        // earlier.
        QVERIFY2(text.contains(QLatin1String("row 3: put in tool T4")), qPrintable(text));

        // Taken while the job is held, so G0X1 lies before this point and G0X2 can appear after it
        // only if the job goes on.
        const int from = sim()->receivedLines().size();
        QVERIFY(waitUntil([&] { return button("cmdZPlus")->isEnabled() && button("cmdZeroZ")->isEnabled(); }));
        QTest::mousePress(button("cmdZPlus"), Qt::LeftButton);
        QTest::mouseRelease(button("cmdZPlus"), Qt::LeftButton);
        // A jog line also carries distance and feed, so the lines are joined and searched for the
        // prefix; received() would need the exact text.
        QVERIFY(waitUntil([&] { return sim()->receivedLines().mid(from).join(' ').contains("$J="); }));
        // The jog has to end first, because zeroing is offered only when the machine is at rest.
        QVERIFY(waitUntil([&] { return settled() && status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(button("cmdZeroZ")->isEnabled());
        QTest::mouseClick(button("cmdZeroZ"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return received("G92Z0", from); }));
        // A dwell of zero seconds shows that typed commands get through without moving the
        // machine.
        mirabel::test::typeCommand(*window, QStringLiteral("G4P0"));
        QVERIFY(waitUntil([&] { return received("G4P0", from); }));
        QVERIFY(!received("G0X2", from));
        QVERIFY(jobRunning());

        QTest::mouseClick(mirabel::test::findWidget<QAbstractButton>(prompt, qPrintable(answer)), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !jobRunning(); }, 20000));
        QVERIFY(!prompt->isVisible());
        QVERIFY(settle());
        // Read after settling, so that in the Abort row a remaining move sent late would be in the
        // record.
        QCOMPARE(received("G0X2", from), jobGoesOn);
        // G92Z0 shifts Z alone, so machine X still equals programmed X: 1 from the row before the
        // tool change, 2 once the last row has run.
        QCOMPARE(sim()->machinePosition()[0], jobGoesOn ? 2.0 : 1.0);
    }

    // Starts the controller and clicks Connect itself instead of calling connectTo(), because it
    // has to look at the window while the alarm is still in force.
    void controlsFollowTheControllerState()
    {
        openWindow();
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.homingEnabled = true;   // starts in Alarm
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Serial, options);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        if (controller->isExternal())
            QSKIP("needs the virtual controller's alarm at power-up");
        mirabel::test::chooseController(*window, *controller);
        QTest::mouseClick(button("btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Alarm"); }, 10000));
        // In Alarm the controller refuses motion commands, and homing and unlocking are the two
        // ways out. Hence jog and zero are off while those two are on.
        QVERIFY(!button("cmdXPlus")->isEnabled());
        QVERIFY(!button("cmdZeroX")->isEnabled());
        QVERIFY(button("cmdHome")->isEnabled());
        QVERIFY(button("cmdUnlock")->isEnabled());
        QTest::mouseClick(button("cmdUnlock"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(waitUntil([&] { return button("cmdXPlus")->isEnabled() && button("cmdZeroX")->isEnabled(); }));

        // Stops the tick here, as connectTo() does elsewhere. Anything it had already sent is
        // waited out before the job is loaded.
        window->parserTickTimer().stop();
        QVERIFY(waitUntil([&] { return window->bufferLength() == 0; }));
        startSlowJob();
        // The buttons change with a later status report, so the first is waited for; the next two
        // are then read directly.
        QVERIFY(waitUntil([&] { return !button("cmdUnlock")->isEnabled(); }));
        QVERIFY(!button("cmdHome")->isEnabled());
        QVERIFY(!button("cmdXPlus")->isEnabled());
    }

    // Relies on the default options leaving homing off. The Home button stays enabled all the
    // same, and the controller's refusal is what the window has to put into words.
    void homeWithHomingOffSaysWhy()
    {
        openWindow();
        connectTo();
        clickWhenEnabled("cmdHome");
        QVERIFY(waitUntil([&] { return window->lastRefusal().contains(QLatin1String("$22")); }, 10000));
        QVERIFY(console().contains(QLatin1String("homing is off on the controller ($22=0)")));
    }

    // After the touch-off, succeeded or failed, a typed move runs in the mode it ran before.
    void touchOffLeavesTheDistanceModeAsItWas_data()
    {
        // The first column is the command put into the touch-off's second probe field, the second
        // the distance mode in force beforehand.
        QTest::addColumn<QString>("secondProbe");
        QTest::addColumn<QString>("mode");
        QTest::newRow("succeeded, absolute") << "G38.2Z-2F300" << "G90";
        // After the 1 mm lift (in G91), a 0.5 mm probe finds nothing and alarms.
        QTest::newRow("failed after the lift, absolute") << "G38.2Z-0.5F300" << "G90";
        QTest::newRow("succeeded, relative") << "G38.2Z-2F300" << "G91";
    }

    void touchOffLeavesTheDistanceModeAsItWas()
    {
        QFETCH(QString, secondProbe);
        QFETCH(QString, mode);
        openWindow();
        connectTo();
        mirabel::test::typeCommand(*window, mode);
        // The tick that would ask for the parser state is stopped, so the test asks. The window
        // must know the mode before the touch-off begins, or it could not put it back.
        mirabel::test::typeCommand(*window, QStringLiteral("$G"));
        QVERIFY(waitUntil([&] { return window->parserState().contains(mode); }));
        widget<QLineEdit>("lineEdit_8")->setText(secondProbe);
        QTest::mouseClick(widget<QAbstractButton>("pushButton"), Qt::LeftButton);
        // This text appears whether the probing succeeded or failed, so it marks the end in every
        // row.
        QVERIFY(waitUntil([&] { return !widget<QLabel>("label_37")->text().isEmpty(); }, 10000));
        // The window learns of an alarm from a report and can lag behind the simulator, so either
        // one showing it is enough to unlock.
        if (status() == QLatin1String("Alarm") || sim()->state() == GrblSimulator::State::Alarm)
            QTest::mouseClick(button("cmdUnlock"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return settled() && status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(settle());
        const double before = sim()->workPosition()[2];
        mirabel::test::typeCommand(*window, QStringLiteral("G0Z5"));
        QVERIFY(settle());
        // The same typed move tells the modes apart. From Z1, G0Z5 ends at 6 in G91 and at 5 in
        // G90.
        const double expected = mode == QLatin1String("G91") ? before + 5 : 5.0;
        QVERIFY2(qAbs(sim()->workPosition()[2] - expected) < 1e-6,
                 qPrintable(QStringLiteral("Z %1, expected %2").arg(sim()->workPosition()[2]).arg(expected)));
    }

    // A wheel turned over a control nobody clicked into leaves it as it is.
    void wheelOverAnUnfocusedControlChangesNothing_data()
    {
        QTest::addColumn<QString>("parentName");   // the control, or the box holding it
        QTest::newRow("spindle slider") << "slbSpindle";
        QTest::newRow("feed override slider") << "slbFeedOverride";
    }

    void wheelOverAnUnfocusedControlChangesNothing()
    {
        QFETCH(QString, parentName);
        openWindow();
        connectTo();
        QWidget *holder = widget<QWidget>(qPrintable(parentName));
        QWidget *control = holder;
        // Events are sent straight to one object, so they have to go to the slider itself and not
        // to the box around it.
        if (auto *slider = holder->findChild<QAbstractSlider *>())
            control = slider;
        // Reads sliders, spin boxes and combo boxes alike. The last cast is not checked, so a new
        // data row must name one of these three kinds.
        const auto valueOf = [&] {
            if (auto *slider = qobject_cast<QAbstractSlider *>(control))
                return double(slider->value());
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(control))
                return spin->value();
            return double(qobject_cast<QComboBox *>(control)->currentIndex());
        };
        const double before = valueOf();
        const int from = sim()->receivedLines().size();
        const QPoint centre = control->rect().center();
        for (int turn = 0; turn < 3; ++turn) {
            // 120 is one notch of an ordinary wheel, and the minus sign turns it towards the user.
            QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &wheel);
        }
        QVERIFY(!control->hasFocus());
        // sendEvent() returns after the event has been handled, so the value can be compared
        // without waiting.
        QCOMPARE(valueOf(), before);
        // The parser tick (stopped here) would send a changed speed: it is not even pending.
        window->parserTickTimer().start();
        QVERIFY(settle());
        // A spindle speed command begins with S, and the marker settle() sends does not.
        for (const QByteArray &line : sim()->receivedLines().mid(from))
            QVERIFY2(!line.startsWith('S'), line.constData());
    }

    // Cancel and the close button drop every edit and apply nothing; OK applies and saves.
    void settingsDialogKeepsOrDropsTheEdits_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Cancel") << "cmdCancel" << false;
        // An empty name stands for closing the dialog itself, with no button clicked.
        QTest::newRow("close button") << "" << false;
        QTest::newRow("OK") << "cmdOK" << true;
    }

    void settingsDialogKeepsOrDropsTheEdits()
    {
        QFETCH(QString, close);
        QFETCH(bool, kept);
        openWindow();
        frmSettings *dialog = settings();
        // Set before the dialog opens, so this is the value that Cancel has to bring back.
        dialog->setIpAddress(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(widget<QAbstractButton>("btnHandwheel_2"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const int queryTime = dialog->queryStateTime();
        dialog->setIpAddress(QStringLiteral("10.0.0.7"));
        dialog->setQueryStateTime(queryTime + 77);
        // Flipped, not set to a fixed value, so that it is a real edit whatever the setting was.
        // Dropping it must therefore give the opposite of uiCommands.
        dialog->setShowUICommands(!dialog->showUICommands());
        const bool uiCommands = dialog->showUICommands();
        dialog->setZeroingMethod(ManualCommands::ZeroingMethod::CoordinateSystem);
        if (close.isEmpty())
            dialog->close();
        else
            QTest::mouseClick(mirabel::test::findWidget<QAbstractButton>(dialog, qPrintable(close)), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !dialog->isVisible(); }));
        QCOMPARE(dialog->ipAddress(), kept ? QStringLiteral("10.0.0.7") : QStringLiteral("127.0.0.1"));
        QCOMPARE(dialog->queryStateTime(), kept ? queryTime + 77 : queryTime);
        QCOMPARE(dialog->showUICommands(), kept ? uiCommands : !uiCommands);
        // With the saved settings forgotten in init(), the method before the edit is the default,
        // G92.
        QCOMPARE(dialog->zeroingMethod(), kept ? ManualCommands::ZeroingMethod::CoordinateSystem
                                               : ManualCommands::ZeroingMethod::G92);
        // Reads the file through a separate object, so it checks what was saved, not what the
        // dialog holds. A missing key reads as 0, which does not match and counts as not saved.
        const QSettings saved(mirabel::test::settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("queryStateTime")).toInt() == queryTime + 77, kept);
    }

    void setToDefaultsKeepsTheControllerAddress()
    {
        openWindow();
        frmSettings *dialog = settings();
        dialog->setIpAddress(QStringLiteral("127.0.0.1"));
        // Any value other than the default of 40 would do; without it the wait below could succeed
        // before the defaults were applied.
        dialog->setQueryStateTime(333);
        QTest::mouseClick(widget<QAbstractButton>("btnHandwheel_2"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Queued before the click, because the question is modal and the click does not return
        // until it is answered.
        answerer->answer(QMessageBox::Yes);
        QTest::mouseClick(mirabel::test::findWidget<QAbstractButton>(dialog, "cmdDefaults"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answerer->pendingAnswers() == 0 && dialog->queryStateTime() == 40; }));
        QCOMPARE(dialog->ipAddress(), QStringLiteral("127.0.0.1"));
        QTest::mouseClick(mirabel::test::findWidget<QAbstractButton>(dialog, "cmdOK"), Qt::LeftButton);
    }

    void consoleKeepsItsHistoryAcrossResets()
    {
        openWindow();
        connectTo();
        // The controller does not support this command, so its error gives the console a line
        // worth keeping.
        mirabel::test::typeCommand(*window, QStringLiteral("G5"));
        QVERIFY(waitUntil([&] { return console().contains(QLatin1String("error:")); }));
        const QString before = console();
        QTest::mouseClick(button("cmdReset"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return window->isControllerReady() && status() == QLatin1String("Idle"); }, 10000));
        // The earlier text must still be there unchanged from its first character; a search for
        // the error alone would miss lines lost before it.
        QVERIFY(console().startsWith(before));
        // Counts over the whole console, so connecting must not print this line and one reset must
        // print it once.
        QCOMPARE(console().count(QLatin1String("controller reset")), 1);
    }

    // "?" shows the report that answers it; a built-in button's error names its command.
    void consoleSaysWhatAnswersWhat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::newRow("status query") << "?" << "" << "<Idle|";
        // The two literals join into "($H)", the command in brackets as the error line shows it.
        QTest::newRow("HOME with homing off") << "" << "cmdHome" << "(" "$H)";
    }

    void consoleSaysWhatAnswersWhat()
    {
        QFETCH(QString, typed);
        // This local hides the member function button() inside the test; clickWhenEnabled() still
        // reaches it.
        QFETCH(QString, button);
        QFETCH(QString, shown);
        openWindow();
        // Commands sent by buttons are kept out of the console, so $H can be seen there only if
        // the error names it.
        settings()->setShowUICommands(false);
        connectTo();
        if (!typed.isEmpty())
            mirabel::test::typeCommand(*window, typed);
        else
            clickWhenEnabled(qPrintable(button));
        QVERIFY2(waitUntil([&] { return console().contains(shown); }), qPrintable(console()));
    }

    void autoscrollShowsOnAFirstStart()
    {
        openWindow();   // no settings file: the splitter has no saved sizes
        // isVisible() is true only when the widget's parents are shown as well, so a hidden panel
        // around the box would fail this.
        QVERIFY(waitUntil([&] { return widget<QCheckBox>("chkAutoScroll")->isVisible(); }));
    }
};

// The class is defined in a .cpp file, so the generated moc code has to be included after it.
MIRABEL_TEST_MAIN(tst_OperatorSafety)
#include "tst_operatorsafety.moc"
