// Manual control end to end: the real window jogs, switches the spindle, steers the
// overrides, runs the user commands and sets up the work coordinates on the virtual
// controller over a real pseudo-terminal (plain lines) and real loopback TCP (framed).
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "dialogue/jogrules.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "widgets/comboboxkey.h"
#include "widgets/sliderbox.h"
#include "windowdriver.h"
#include "windowlink.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSlider>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <memory>

using mirabel::sim::GrblSimulator;
using mirabel::test::ControllerFixture;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

// Qt Test keeps data columns in QVariant, so the enum has to be a declared metatype before
// addColumn() and QFETCH can carry it.
Q_DECLARE_METATYPE(ControllerFixture::Transport)

namespace {

// Tests pass as from the size of the record noted before an action, so older lines don't count. If
// nothing has arrived since, from equals the size and the result is empty.
QByteArrayList linesStartingWith(const QByteArrayList &lines, const QByteArray &start, int from = 0)
{
    QByteArrayList found;
    for (int i = from; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(start))
            found << lines.at(i);
    }
    return found;
}

// The real-time bytes from 0x80 up (the status requests left out).
QByteArrayList repeated(const QByteArray &line, int count)
{
    // Callers pass the size of the list they received, so the comparison checks that each line is
    // the same, however many there are. A count of 0 gives an empty list that equals an empty
    // record, so they first wait for a minimum number of lines.
    QByteArrayList lines;
    for (int i = 0; i < count; ++i)
        lines << line;
    return lines;
}

QList<int> extendedBytes(const QByteArray &bytes, int from = 0)
{
    QList<int> found;
    for (int i = from; i < bytes.size(); ++i) {
        // char may be signed: without the cast a received 0x85 would compare as -123 and never be
        // found. Plain ASCII bytes such as '?' fall below the limit and are skipped.
        if (static_cast<unsigned char>(bytes.at(i)) >= 0x80)
            found << static_cast<unsigned char>(bytes.at(i));
    }
    return found;
}

// Starts from the fixture's defaults and replaces just these two values. The rotary tests need it
// to get five axes.
mirabel::sim::SimOptions options(int axes, double speed)
{
    mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
    options.axes = axes;
    options.speed = speed;
    return options;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each row that its _data slot adds. Helpers stay in the plain private section, since a helper
// among the slots would be run as a test.
class tst_Manual : public QObject
{
    Q_OBJECT

private:
    // All three are built anew for each test or data row: init() makes the answerer, openWindow()
    // the window, connectTo() the controller. They are null before that, so widget() may be used
    // only after openWindow() and sim() only after connectTo().
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;
    std::unique_ptr<ModalAnswerer> answerer;

    // The lookup goes by object name and type, so renaming a widget in the form breaks the tests
    // only at run time, not when they are compiled.
    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    GrblSimulator *sim() const { return controller->simulator(); }
    frmSettings *settings() { return window->findChild<frmSettings *>(); }
    QString status() { return widget<QLineEdit>("txtStatus")->text(); }
    QAbstractButton *button(const char *name) { return widget<QAbstractButton>(name); }

    // Shared by the _data slots of tests that run once per transport. A test using it must fetch a
    // column called "transport".
    static void addTransports()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::newRow("pty") << ControllerFixture::Transport::Serial;
        QTest::newRow("tcp") << ControllerFixture::Transport::Tcp;
    }

    void openWindow()
    {
        // Tests that need saved settings write them before this call and change others through
        // settings() afterwards.
        window = std::make_unique<frmMain>();
        window->show();
        // QVERIFY expands to a plain return on failure, so a helper that uses it has to return
        // void. Helpers with a result, such as settle(), hand back a value for the test to check
        // instead.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void connectTo(ControllerFixture::Transport transport, const mirabel::sim::SimOptions &simOptions
                                                                = ControllerFixture::defaultOptions())
    {
        // The checks read the controller's records: the virtual controller's own, whatever
        // controller the other tests are pointed at.
        controller = std::make_unique<ControllerFixture>(transport, simOptions, ControllerFixture::Source::OwnSimulator);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        // The window must already be open, since it is dereferenced here. Each test therefore
        // calls openWindow() first.
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        // The dialogue's own "$G" queries would mix with the lines the tests count.
        window->parserTickTimer().stop();
    }

    // The machine stands and every command written has its reply.
    bool settled() { return sim()->state() == GrblSimulator::State::Idle && window->bufferLength() == 0; }

    // Everything queued before has reached the controller and is answered: a marker command
    // goes last through the same queue.
    bool settle(int timeoutMs = 10000)
    {
        // The markers are counted rather than just looked for, because earlier calls in the same
        // test leave theirs in the record. With two there already, the wait ends at the third. Its
        // arrival alone isn't enough: settled() also asks for an answered buffer and a machine at
        // rest, so a jog still moving keeps the wait going.
        const int markers = sim()->receivedLines().count(syncMarker);
        window->sendCommand(QString::fromLatin1(syncMarker));
        return waitUntil([&] { return sim()->receivedLines().count(syncMarker) > markers && settled(); }, timeoutMs);
    }

    // The lines a click on the button makes the controller receive, once it is enabled (the
    // Control panel's buttons wait for Idle) and everything is answered.
    QByteArrayList linesSentBy(const char *name)
    {
        // QVERIFY can't be used in a function with a result, so a failure comes back as a line in
        // parentheses. It matches no expected list, and QCOMPARE then reports the lists as
        // different.
        if (!waitUntil([&] { return button(name)->isEnabled(); }, 5000))
            return {"(" + QByteArray(name) + " stayed disabled)"};
        // Noted only after the button is enabled, so lines that arrive during that wait are not
        // taken for the button's own.
        const int from = sim()->receivedLines().size();
        QTest::mouseClick(button(name), Qt::LeftButton);
        if (!settle(20000))
            return {"(no settling after " + QByteArray(name) + ")"};
        return linesSince(from);
    }

    // Press and release are sent one by one because a held button matters to jogging: in step mode
    // the pair gives one jog, while the continuous tests use the two halves separately.
    void clickJog(const char *name)
    {
        QTest::mousePress(button(name), Qt::LeftButton);
        QTest::mouseRelease(button(name), Qt::LeftButton);
    }

    // The lines received from index from on, the sync markers left out.
    QByteArrayList linesSince(int from)
    {
        QByteArrayList lines = sim()->receivedLines().mid(from);
        // Only the marker is dropped. Empty lines stay in, since some tests expect them as
        // commands of their own.
        lines.removeAll(syncMarker);
        return lines;
    }

    void chooseStep(const QString &text)
    {
        auto *step = widget<ComboBoxKey>("cboJogStep");
        // findText() gives -1 for a text that is not in the list, and the step is then typed in.
        // Typing needs an editable selector, which keyboard control switches off, so with it on
        // only listed steps can be chosen.
        const int index = step->findText(text);
        if (index >= 0)
            step->setCurrentIndex(index);
        else
            step->setEditText(text);
    }

    void chooseFeed(const QString &text)
    {
        auto *feed = widget<ComboBoxKey>("cboJogFeed");
        const int index = feed->findText(text);
        // Unlike the step, a feed has to be one of the listed items; anything else fails here.
        QVERIFY(index >= 0);
        feed->setCurrentIndex(index);
    }

    // Keys as they reach the program table when the operator has clicked into it. (The tests
    // share one display, so the window's real focus may be elsewhere meanwhile.)
    void key(QEvent::Type type, Qt::Key code)
    {
        if (type == QEvent::KeyPress)
            QTest::keyPress(widget<QWidget>("tblProgram"), code);
        else
            QTest::keyRelease(widget<QWidget>("tblProgram"), code);
    }

    QByteArrayList jogLines(int from = 0) { return linesStartingWith(sim()->receivedLines(), "$J=", from); }

    // In Grbl this asks for build information and causes no motion, so it can follow any command.
    // linesSince() removes it, so a test can't check for this command through that function.
    static constexpr const char *syncMarker = "$I";

    void loadProgram(const QStringList &lines)
    {
        // The program arrives as dropped text, so no file has to be written or cleaned up.
        QMimeData data;
        data.setText(lines.join(QLatin1Char('\n')));
        mirabel::test::dropOnWindow(window.get(), data);
    }

    // A job of slow moves that is still running when the test looks at it.
    void startSlowJob(const QString &setup = QString())
    {
        QStringList program{QStringLiteral("G21 G90"), QStringLiteral("G1 F200")};
        // The setup line goes before everything else, so a spindle start is already in force when
        // the moves begin.
        if (!setup.isEmpty())
            program.prepend(setup);
        // The moves alternate between X0 and X20. From X0 the first one goes nowhere and the other
        // 29 add up to 580 mm, which at 200 mm/min is nearly three minutes of machine time, enough
        // to outlast the checks.
        for (int i = 0; i < 30; ++i)
            program << QStringLiteral("G1 X%1").arg(i % 2 ? 20 : 0);
        loadProgram(program);
        QTest::mouseClick(button("cmdFileSend"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Run"); }, 10000));
    }

    void abortJob()
    {
        QTest::mouseClick(button("cmdFileAbort"), Qt::LeftButton);
        // Both conditions are needed: the job must be over for the window and the reported state
        // must be back to Idle, or a following settle() would start on a machine still stopping.
        QVERIFY(waitUntil([&] { return !button("cmdFileAbort")->isEnabled() && status() == QLatin1String("Idle"); },
                          20000));
    }

private slots:
    void init()
    {
        // Runs before the test body, so each test starts from defaults and what it writes to the
        // settings file itself is kept.
        mirabel::test::forgetSavedSettings();
        answerer = std::make_unique<ModalAnswerer>();
    }

    void cleanup()
    {
        // The window is destroyed while the controller still exists, so the far end of its
        // connection outlives it.
        answerer.reset();
        window.reset();
        controller.reset();
    }

    void controlsAreSetUpAtStart()
    {
        openWindow();
        // These are the values of a window without saved settings. Other tests lean on them: with
        // step 1 and feed 100 untouched, a jog line ends in F100.
        QCOMPARE(widget<ComboBoxKey>("cboJogStep")->items(), JogRules::defaultStepItems());
        QCOMPARE(widget<ComboBoxKey>("cboJogStep")->currentText(), QStringLiteral("1"));
        QCOMPARE(widget<ComboBoxKey>("cboJogFeed")->currentText(), QStringLiteral("100"));
        QCOMPARE(widget<SliderBox>("slbFeedOverride")->title(), QStringLiteral("Feed rate:"));
        QCOMPARE(widget<SliderBox>("slbRapidOverride")->ratio(), 50);
        QCOMPARE(widget<SliderBox>("slbSpindleOverride")->minimum(), 50);
        QVERIFY(!widget<SliderBox>("slbSpindle")->isCheckable());
        // Typed steps reach the selector only as numbers of two decimals.
        auto *step = widget<ComboBoxKey>("cboJogStep");
        QVERIFY(step->isEditable());
        int position = 0;
        // "1e4" is a number in scientific notation, so a validator that allows that notation would
        // not refuse it. The result must be Invalid, as Intermediate would still let the
        // characters be typed. validate() takes both arguments by reference, hence the named
        // variables.
        QString typed = QStringLiteral("1e4");
        QCOMPARE(step->validator()->validate(typed, position), QValidator::Invalid);
    }

    void scrollLockTogglesKeyboardControl()
    {
        openWindow();
        auto *keyboard = widget<QCheckBox>("chkKeyboardControl");
        QTest::keyClick(window.get(), Qt::Key_ScrollLock);
        QVERIFY(keyboard->isChecked());
        QCOMPARE(widget<QWidget>("grpJog")->property("overrided").toBool(), true);
        // The title gives step and feed of the untouched selectors, 1 and 100.
        QCOMPARE(widget<QGroupBox>("grpJog")->title(), QStringLiteral("Jog (1/100)"));
        // The selectors take no typing while the digits jog.
        QVERIFY(!widget<ComboBoxKey>("cboJogStep")->isEditable());
        QTest::keyClick(window.get(), Qt::Key_ScrollLock);
        QVERIFY(!keyboard->isChecked());
        QCOMPARE(widget<QGroupBox>("grpJog")->title(), QStringLiteral("Jog"));
        QVERIFY(widget<ComboBoxKey>("cboJogStep")->isEditable());
    }

    // Collapsed panels sum up what they hide.
    void collapsedPanelTitles()
    {
        openWindow();
        auto *overriding = widget<QGroupBox>("grpOverriding");
        // Only the spindle box is checked, so in the title the feed and rapid places show a dash
        // and the third shows 80. Expanding the panel takes the summary away again.
        widget<SliderBox>("slbSpindleOverride")->setValue(80);
        widget<SliderBox>("slbSpindleOverride")->setChecked(true);
        QVERIFY(overriding->property("overrided").toBool());
        overriding->setChecked(false);
        QCOMPARE(overriding->title(), QStringLiteral("Overriding (-/-/80)"));
        // isVisibleTo() asks whether the widget would show if the window did, so the answer does
        // not depend on the window really being on screen.
        QVERIFY(!widget<QWidget>("widgetFeed")->isVisibleTo(window.get()));
        overriding->setChecked(true);
        QCOMPARE(overriding->title(), QStringLiteral("Overriding"));

        auto *spindle = widget<QGroupBox>("grpSpindle");
        spindle->setChecked(false);
        // setChecked() emits toggled() but not clicked(), so only what follows the button's state
        // reacts. No controller is connected in this test.
        button("cmdSpindle")->setChecked(true);   // as the status reports check it
        QCOMPARE(spindle->title(), QStringLiteral("Spindle (%1)").arg(widget<SliderBox>("slbSpindle")->value()));
        QVERIFY(spindle->property("overrided").toBool());
        button("cmdSpindle")->setChecked(false);
        QCOMPARE(spindle->title(), QStringLiteral("Spindle"));
    }

    void stepJogsMoveTheStep_data() { addTransports(); }
    void stepJogsMoveTheStep()
    {
        QFETCH(ControllerFixture::Transport, transport);
        openWindow();
        connectTo(transport);
        chooseStep(QStringLiteral("123.45"));
        clickJog("cmdXPlus");
        QVERIFY(settle());
        // G91 makes the distance relative and G21 makes it millimetres. The machine starts at 0,
        // so a single jog of 123.45 must end at exactly that position; a second one would show in
        // both checks.
        QCOMPARE(jogLines(), QByteArrayList{"$J=G21G91X123.45Y0Z0F100"});
        QCOMPARE(sim()->machinePosition()[0], 123.45);
    }

    void keyboardJogs_data()
    {
        QTest::addColumn<bool>("keyboardControl");
        QTest::addColumn<bool>("duringJob");
        QTest::addColumn<QByteArrayList>("expected");
        // Key 6 stands for X plus and key 8 for Y plus. Pressing 6 sends X1Y0, adding 8 sends
        // X1Y1, letting 8 go sends X1Y0 for the key still held, and letting 6 go sends nothing:
        // three lines for four key events.
        QTest::newRow("on: diagonal, then one axis")
            << true << false
            << QByteArrayList{"$J=G21G91X1Y0Z0F100", "$J=G21G91X1Y1Z0F100", "$J=G21G91X1Y0Z0F100"};
        QTest::newRow("off") << false << false << QByteArrayList{};
        QTest::newRow("during a job") << true << true << QByteArrayList{};
    }

    void keyboardJogs()
    {
        QFETCH(bool, keyboardControl);
        QFETCH(bool, duringJob);
        QFETCH(QByteArrayList, expected);
        openWindow();
        connectTo(ControllerFixture::Transport::Serial);
        widget<QCheckBox>("chkKeyboardControl")->setChecked(keyboardControl);
        if (duringJob)
            startSlowJob();
        key(QEvent::KeyPress, Qt::Key_6);
        key(QEvent::KeyPress, Qt::Key_8);
        key(QEvent::KeyRelease, Qt::Key_8);
        key(QEvent::KeyRelease, Qt::Key_6);
        // The job has to end before settle(), which waits for Idle and would otherwise run into
        // its timeout while the slow moves go on.
        if (duringJob)
            abortJob();
        QVERIFY(settle());
        QCOMPARE(jogLines(), expected);
    }

    void continuousJogChainsUntilRelease_data() { addTransports(); }
    void continuousJogChainsUntilRelease()
    {
        QFETCH(ControllerFixture::Transport, transport);
        openWindow();
        connectTo(transport);
        chooseStep(JogRules::continuousItemText());
        chooseFeed(QStringLiteral("1000"));
        const QByteArray segment = JogRules::linearJogCommand({0, -1, 0}, 0, 1000, 10).text.toLatin1();
        QTest::mousePress(button("cmdYMinus"), Qt::LeftButton);
        // Each answered segment is followed by the next one while the button is held.
        QVERIFY(waitUntil([&] { return jogLines().size() >= 5; }, 10000));
        QTest::mouseRelease(button("cmdYMinus"), Qt::LeftButton);
        QVERIFY(settle());
        const QByteArrayList sent = jogLines();
        // How many segments go out depends on timing, so the list is compared with as many copies
        // of the segment as were received. The wait for five above ensures that it isn't empty and
        // that the chain really went on.
        QCOMPARE(sent, repeated(segment, sent.size()));
        QVERIFY(sim()->machinePosition()[1] < 0);
    }

    void continuousJogNeedsAcceleration()
    {
        openWindow();
        connectTo(ControllerFixture::Transport::Serial);
        settings()->setAcceleration(0);
        chooseStep(JogRules::continuousItemText());
        clickJog("cmdXPlus");
        // The console is read without waiting, so the message has to be written while the click is
        // handled. The queue is settled before the jog lines are checked, so that a late jog would
        // still be seen.
        QVERIFY(widget<QPlainTextEdit>("txtConsole")->toPlainText().contains(QStringLiteral("\"Acceleration\"")));
        QVERIFY(settle());
        QVERIFY(jogLines().isEmpty());
    }

    void stopEmptiesTheQueueAndCancels_data() { addTransports(); }
    void stopEmptiesTheQueueAndCancels()
    {
        QFETCH(ControllerFixture::Transport, transport);
        openWindow();
        connectTo(transport);
        widget<QCheckBox>("chkKeyboardControl")->setChecked(true);
        chooseStep(JogRules::continuousItemText());
        key(QEvent::KeyPress, Qt::Key_6);
        QVERIFY(waitUntil([&] { return jogLines().size() >= 3; }, 10000));
        // Key 5 is the stop key, pressed while 6 is still down. The stop has two halves, checked
        // in turn: the window drops what it has queued, and the controller gets 0x85, Grbl's jog
        // cancel.
        key(QEvent::KeyPress, Qt::Key_5);
        QVERIFY(waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, 2000));
        QVERIFY(waitUntil([&] { return extendedBytes(sim()->realtimeBytesReceived()).contains(0x85); }, 5000));
        // The chain is broken: nothing follows, though the key is still down.
        QVERIFY(waitUntil([&] { return sim()->state() == GrblSimulator::State::Idle; }, 10000));
        // Counted only once the machine is Idle, so a segment that was on its way when the stop
        // came is included. From here on the number must not change.
        const int sent = jogLines().size();
        key(QEvent::KeyRelease, Qt::Key_6);
        QVERIFY(settle());
        QCOMPARE(jogLines().size(), sent);
    }

    // A release the window never sees (another window took the keyboard and the mouse)
    // must not leave the machine moving.
    void losingTheWindowCancelsAHeldJog_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("key") << true;
        QTest::newRow("button") << false;
    }

    void losingTheWindowCancelsAHeldJog()
    {
        QFETCH(bool, byKey);
        openWindow();
        connectTo(ControllerFixture::Transport::Tcp);
        widget<QCheckBox>("chkKeyboardControl")->setChecked(byKey);
        chooseStep(JogRules::continuousItemText());
        if (byKey)
            key(QEvent::KeyPress, Qt::Key_9);
        else
            QTest::mousePress(button("cmdZPlus"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return jogLines().size() >= 3; }, 10000));

        // What the window system sends when another window takes over (the tests share one
        // display, so a real second window would also race with the other tests' windows).
        QEvent deactivate(QEvent::WindowDeactivate);
        // sendEvent() delivers at once and leaves the event with the caller, so an object on the
        // stack is fine here.
        QApplication::sendEvent(window.get(), &deactivate);
        QVERIFY(waitUntil([&] { return extendedBytes(sim()->realtimeBytesReceived()).contains(0x85); }, 5000));
        QVERIFY(settle());
        // Taken after settling, so segments sent before the cancel are already counted and only a
        // jog caused by the late release could raise the number.
        const int sent = jogLines().size();

        // The late release moves nothing back.
        if (byKey)
            key(QEvent::KeyRelease, Qt::Key_9);
        else
            QTest::mouseRelease(button("cmdZPlus"), Qt::LeftButton);
        QVERIFY(settle());
        QCOMPARE(jogLines().size(), sent);
    }

    void rotaryStepJog()
    {
        openWindow();
        // B is the fifth axis, so the controller needs five; its position then stands at index 4,
        // after X, Y, Z and A.
        connectTo(ControllerFixture::Transport::Serial, options(5, 50));
        chooseStep(QStringLiteral("5"));
        clickJog("pushButton_5");
        QVERIFY(settle());
        QCOMPARE(jogLines(), QByteArrayList{"$J=G21G91B+5F100"});
        QCOMPARE(sim()->machinePosition()[4], 5.0);
    }

    // Held A/B repeats a segment every 150 ms; released, the axis stops at once rather
    // than running the segments the controller has planned.
    void rotaryContinuousStopsOnRelease_data() { addTransports(); }
    void rotaryContinuousStopsOnRelease()
    {
        QFETCH(ControllerFixture::Transport, transport);
        openWindow();
        connectTo(transport, options(5, 1));
        chooseStep(JogRules::continuousItemText());
        QTest::mousePress(button("pushButton_6"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return jogLines().size() >= 6; }, 10000));
        QTest::mouseRelease(button("pushButton_6"), Qt::LeftButton);
        QVERIFY(settle());
        const QByteArrayList sent = jogLines();
        QCOMPARE(sent, repeated("$J=G21G91A-0.75F100", sent.size()));
        // A is at index 3 and the jog runs in the minus direction, so the sign is turned to get a
        // positive distance.
        const double travelled = -sim()->machinePosition()[3];
        // At F100 the axis covers about 0.25 in the 150 ms between two segments of 0.75, so the
        // planned distance runs ahead of the motion. Six segments plan 4.5, while in the 750 ms it
        // takes to send them the axis travels about 1.25. Ending at least 1 short of the plan
        // shows that the rest was cancelled, not run.
        QVERIFY2(travelled > 0 && travelled < 0.75 * sent.size() - 1, qPrintable(QString::number(travelled)));
        QVERIFY(extendedBytes(sim()->realtimeBytesReceived()).contains(0x85));
    }

    void spindleOnAndOff()
    {
        openWindow();
        connectTo(ControllerFixture::Transport::Serial);
        QAbstractButton *spindle = button("cmdSpindle");
        QTest::mouseClick(spindle, Qt::LeftButton);
        // The expected speed is read from the box instead of written out, so the check holds
        // whatever its default is.
        const QByteArray on = QByteArray("M3 S") + QByteArray::number(widget<SliderBox>("slbSpindle")->value());
        QVERIFY(waitUntil([&] { return sim()->receivedLines().contains(on); }, 5000));
        QVERIFY(waitUntil([&] { return spindle->isChecked(); }, 5000));   // the reports show it on
        QTest::mouseClick(spindle, Qt::LeftButton);
        // The line alone isn't enough: the button must also go back to unchecked, which it takes
        // from the reported state.
        QVERIFY(waitUntil([&] { return sim()->receivedLines().contains("M5") && !spindle->isChecked(); }, 5000));
    }

    void spindleDuringAHeldJobTogglesByRealtimeByte()
    {
        openWindow();
        connectTo(ControllerFixture::Transport::Tcp);
        startSlowJob(QStringLiteral("M3 S500"));
        QTest::mouseClick(button("cmdFilePause"), Qt::LeftButton);
        // The hold takes a moment to be reported, and a click on a button that is still disabled
        // would be lost.
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Hold") && button("cmdSpindle")->isEnabled(); },
                          10000));
        const int lines = sim()->receivedLines().size();
        QTest::mouseClick(button("cmdSpindle"), Qt::LeftButton);
        // 0x9E is Grbl's spindle stop toggle. As a real-time byte it works during a hold, when
        // queued lines would wait for the job to resume, so no new line starting with M may
        // appear.
        QVERIFY(waitUntil([&] { return extendedBytes(sim()->realtimeBytesReceived()).contains(0x9E); }, 5000));
        QVERIFY(linesStartingWith(sim()->receivedLines(), "M", lines).isEmpty());
        abortJob();
    }

    // The controller is steered one byte per report until it reports the box's value.
    void overridesConverge_data()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("bytes");
        // Each byte is one Grbl step from 100 %: 0x91 adds 10 to the feed, so five reach 150; 0x93
        // adds 1, so five reach 105; 0x9B takes 10 from the spindle, so two reach 80. Rapid has
        // fixed levels, and 0x97 selects 25 % in one go.
        QTest::newRow("feed coarse") << ControllerFixture::Transport::Serial << "slbFeedOverride" << 150
                                     << QList<int>{0x91, 0x91, 0x91, 0x91, 0x91};
        QTest::newRow("feed fine") << ControllerFixture::Transport::Tcp << "slbFeedOverride" << 105
                                   << QList<int>{0x93, 0x93, 0x93, 0x93, 0x93};
        QTest::newRow("spindle down") << ControllerFixture::Transport::Tcp << "slbSpindleOverride" << 80
                                      << QList<int>{0x9B, 0x9B};
        QTest::newRow("rapid") << ControllerFixture::Transport::Serial << "slbRapidOverride" << 25 << QList<int>{0x97};
    }

    void overridesConverge()
    {
        QFETCH(ControllerFixture::Transport, transport);
        QFETCH(QString, box);
        QFETCH(int, target);
        QFETCH(QList<int>, bytes);
        openWindow();
        connectTo(transport);
        auto *slider = window->findChild<SliderBox *>(box);
        // Picks the controller's value that belongs to the box under test. A name that is neither
        // feed nor spindle counts as rapid, so a new kind of box needs its own branch.
        const auto reported = [&] {
            return box == QLatin1String("slbFeedOverride")      ? sim()->feedOverride()
                   : box == QLatin1String("slbSpindleOverride") ? sim()->spindleOverride()
                                                                 : sim()->rapidOverride();
        };
        // The target is set before the box is checked. The other way round the box would first ask
        // for its old value, such as 50 for rapid, and an extra byte could upset the exact
        // comparison below.
        slider->setValue(target);
        slider->setChecked(true);
        QVERIFY(waitUntil([&] { return reported() == target && slider->currentValue() == target; }, 10000));
        // The whole sequence is compared, so overshooting the target and coming back would fail
        // even though the final value is right.
        QCOMPARE(extendedBytes(sim()->realtimeBytesReceived()), bytes);

        // Unchecked, the box brings the controller back to 100 %.
        const int before = sim()->realtimeBytesReceived().size();
        slider->setChecked(false);
        QVERIFY(waitUntil([&] { return reported() == 100 && slider->currentValue() == 100; }, 10000));
        QVERIFY(!extendedBytes(sim()->realtimeBytesReceived(), before).isEmpty());
    }

    void userCommandsRunTheirList()
    {
        {
            // The inner block matters: QSettings writes its file at the latest when it is
            // destroyed, and that has to happen before the window opens and reads it.
            QSettings file(mirabel::test::settingsFilePath(), QSettings::IniFormat);
            file.setValue(QStringLiteral("userCommands0"), QStringLiteral("G0 X1; ;G0 Y2"));
        }
        openWindow();
        QCOMPARE(button("cmdUser0")->toolTip(), QStringLiteral("G0 X1; ;G0 Y2"));
        connectTo(ControllerFixture::Transport::Serial);
        QVERIFY(button("cmdUser0")->isEnabled());
        QVERIFY(!button("cmdUser1")->isEnabled());
        // The list is split at semicolons, so "G0 X1; ;G0 Y2" makes three commands. The blank in
        // the middle is sent as an empty line, not skipped.
        QCOMPARE(linesSentBy("cmdUser0"), (QByteArrayList{"G0 X1", "", "G0 Y2"}));
    }

    // A named button shows its name and keeps its commands as tool tip; a settings file
    // without names keeps the numbered buttons.
    void userCommandButtonsShowTheirNames()
    {
        {
            QSettings file(mirabel::test::settingsFilePath(), QSettings::IniFormat);
            file.setValue(QStringLiteral("userCommands0"), QStringLiteral("M3 S1000"));
            file.setValue(QStringLiteral("userCommandName0"), QStringLiteral("Spindle on"));
            file.setValue(QStringLiteral("userCommands1"), QStringLiteral("M5"));
        }
        openWindow();
        auto *named = qobject_cast<QToolButton *>(button("cmdUser0"));
        auto *numbered = qobject_cast<QToolButton *>(button("cmdUser1"));
        QCOMPARE(named->text(), QStringLiteral("Spindle on"));
        QVERIFY(named->icon().isNull());
        QCOMPARE(named->toolTip(), QStringLiteral("M3 S1000"));
        QVERIFY(named->width() >= named->fontMetrics().horizontalAdvance(named->text()));
        QVERIFY(!numbered->icon().isNull());
        QCOMPARE(numbered->size(), QSize(44, 44));
        QCOMPARE(numbered->toolTip(), QStringLiteral("M5"));

        // Renamed in the dialog, the button follows once the settings are applied.
        settings()->setUserCommandName(1, QStringLiteral("Stop"));
        // The two buttons change in opposite directions: button 1 gains a name, while button 0
        // loses its own and must show its icon again.
        settings()->setUserCommandName(0, QString());
        QTest::mouseClick(widget<QPushButton>("btnHandwheel_2"), Qt::LeftButton);
        QTest::mouseClick(settings()->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        // The retrying comparison gives the event loop time to apply the settings. After it, the
        // other button is checked without a further wait.
        QTRY_COMPARE(numbered->text(), QStringLiteral("Stop"));
        QVERIFY(!named->icon().isNull());
    }

    void zeroingStoresTheOffsets()
    {
        openWindow();
        connectTo(ControllerFixture::Transport::Tcp);
        settings()->setUnits(0);
        // The jogs put the machine at X5 Y-10 with Z untouched, which gives the "5, -10, 0" in the
        // tool tip at the end. Different distances per axis make a mix-up of X and Y visible.
        chooseStep(QStringLiteral("5"));
        clickJog("cmdXPlus");
        chooseStep(QStringLiteral("10"));
        clickJog("cmdYMinus");
        QVERIFY(settle());
        QVERIFY(waitUntil([&] { return button("cmdZeroX")->isEnabled(); }, 5000));
        // Both before the first reply: each "$#" reply serves one axis.
        QTest::mouseClick(button("cmdZeroX"), Qt::LeftButton);
        QTest::mouseClick(button("cmdZeroY"), Qt::LeftButton);
        QVERIFY(settle());
        QCOMPARE(linesStartingWith(sim()->receivedLines(), "$#").size(), 2);
        QCOMPARE(button("cmdRestoreOrigin")->toolTip(), QStringLiteral("Restore origin: 5, -10, 0\n"));
    }

    void homeAndUnlock()
    {
        mirabel::sim::SimOptions homing = ControllerFixture::defaultOptions();
        // With homing enabled the controller comes up in Alarm. The test therefore makes the
        // connection step by step and waits for that state itself, without connectTo().
        homing.homingEnabled = true;
        openWindow();
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Serial, homing);
        QVERIFY(controller->start());
        mirabel::test::chooseController(*window, *controller);
        QTest::mouseClick(button("btnConnect"), Qt::LeftButton);
        // Waiting for "$G" as well means the first parser query is out before the timer is
        // stopped.
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Alarm") && sim()->receivedLines().contains("$G"); },
                          10000));
        window->parserTickTimer().stop();
        QVERIFY(button("cmdHome")->isEnabled());
        QTest::mouseClick(button("cmdUnlock"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        QTest::mouseClick(button("cmdHome"), Qt::LeftButton);
        // Homing was asked for only after the unlock brought Idle back. settled() keeps the test
        // waiting until the homing run is finished and answered.
        QVERIFY(waitUntil([&] { return settled() && sim()->receivedLines().contains("$H"); }, 20000));
        QVERIFY(sim()->receivedLines().contains("$X"));
    }

    void touchAndSafePositionRunTheirSettings()
    {
        openWindow();
        connectTo(ControllerFixture::Transport::Serial);
        settings()->setSafePositionCommand(QStringLiteral("G21G90; G53G0Z-1;"));
        // Touch runs the default commands, as no settings are saved. The safe position's own text
        // ends in a semicolon, so its last command is an empty line, and the blank after the first
        // semicolon is trimmed.
        QCOMPARE(linesSentBy("cmdTouch"), (QByteArrayList{"G21G91G38.2Z-30F80", "G0Z1", "G38.2Z-2F10"}));
        QCOMPARE(linesSentBy("cmdSafePosition"), (QByteArrayList{"G21G90", "G53G0Z-1", ""}));
    }

    void restoreOriginInInches()
    {
        openWindow();
        connectTo(ControllerFixture::Transport::Tcp);
        settings()->setUnits(1);
        settings()->setMoveOnRestore(true);
        settings()->setRestoreMode(1);
        // The controller reports millimetres; shown as inches here, X 1.0 is 25.4 mm.
        QVERIFY(waitUntil([&] { return button("cmdRestoreOrigin")->isEnabled(); }, 5000));
        widget<QLineEdit>("txtMPosX")->setText(QStringLiteral("1.0"));
        // G21 goes first because the numbers that follow are millimetres: 1.0 inch times 25.4
        // gives X25.4. The machine moves there in machine coordinates, G92 gives that point the
        // same numbers as work position, and the last line moves to work zero.
        QCOMPARE(linesSentBy("cmdRestoreOrigin"),
                 (QByteArrayList{"G21", "G53G90G0X25.4Y0Z0", "G92X25.4Y0Z0", "G0X0Y0Z0"}));
    }

    void coordinateSystems()
    {
        openWindow();
        connectTo(ControllerFixture::Transport::Serial);
        widget<QComboBox>("cboCoord1")->setCurrentIndex(5);
        // The list starts at G54, so index 5 is G59.
        QCOMPARE(linesSentBy("btnSetCoord"), QByteArrayList{"G59"});
        widget<QComboBox>("cboCoord2")->setCurrentIndex(2);
        widget<QLineEdit>("txtCoordX")->setText(QStringLiteral("10"));
        widget<QLineEdit>("txtCoordZ")->setText(QStringLiteral("5"));
        // One line, one reply: an empty line after it would be answered by a second "ok".
        QCOMPARE(linesSentBy("btnSaveCoord"), QByteArrayList{"G10L20P3X10Y0Z5"});
    }

    // Keyboard control asks for the parser state; when it showed absolute distances, leaving
    // keyboard control puts G90 back.
    void keyboardControlRestoresAbsoluteDistances_data()
    {
        QTest::addColumn<QString>("distanceMode");
        QTest::addColumn<bool>("restored");
        // The "restored" column tells whether G90 is expected on leaving. A controller that was
        // incremental before must stay so, and nothing is sent.
        QTest::newRow("absolute") << "G90" << true;
        QTest::newRow("incremental") << "G91" << false;
    }

    void keyboardControlRestoresAbsoluteDistances()
    {
        QFETCH(QString, distanceMode);
        QFETCH(bool, restored);
        openWindow();
        connectTo(ControllerFixture::Transport::Serial);
        window->sendCommand(distanceMode);
        QVERIFY(settle());

        auto *keyboard = widget<QCheckBox>("chkKeyboardControl");
        const int from = sim()->receivedLines().size();
        keyboard->setChecked(true);
        // The reply to "$G" has to be in before keyboard control is left, since it tells the
        // window which distance mode was active. The parser timer is stopped, so the one "$G" seen
        // comes from the checkbox.
        QVERIFY(settle());
        QCOMPARE(linesSince(from), QByteArrayList{"$G"});

        const int whileOn = sim()->receivedLines().size();
        keyboard->setChecked(false);
        QVERIFY(settle());
        QCOMPARE(linesSince(whileOn), restored ? QByteArrayList{"G90"} : QByteArrayList());
    }

    // The spindle speed the operator sets goes to the controller with the next parser tick.
    void spindleSpeedChangeIsSentOnTheNextTick_data()
    {
        QTest::addColumn<bool>("bySlider");
        QTest::addColumn<int>("speed");
        // The speed column is the value expected afterwards. One press of the Left key takes the
        // slider from 100 down to 0, while the typed row enters its 40 directly.
        QTest::newRow("slider moved") << true << 0;
        QTest::newRow("number typed") << false << 40;
    }

    void spindleSpeedChangeIsSentOnTheNextTick()
    {
        QFETCH(bool, bySlider);
        QFETCH(int, speed);
        openWindow();
        connectTo(ControllerFixture::Transport::Serial);
        // A speed still pending from connecting goes with the first tick.
        window->parserTickTimer().start();
        const int ticked = sim()->receivedLines().count("$G");
        QVERIFY(waitUntil([&] { return sim()->receivedLines().count("$G") > ticked; }, 5000));
        QVERIFY(settle());

        auto *spindle = widget<SliderBox>("slbSpindle");
        QCOMPARE(spindle->value(), 100);
        const int from = sim()->receivedLines().size();
        if (bySlider) {
            QTest::keyClick(spindle->findChild<QSlider *>(), Qt::Key_Left);
        } else {
            auto *field = spindle->findChild<QSpinBox *>();
            // Selecting the old number first makes the typed digits replace it instead of being
            // added to it; Return then commits the entry.
            field->selectAll();
            QTest::keyClicks(field, QString::number(speed));
            QTest::keyClick(field, Qt::Key_Return);
        }
        QCOMPARE(spindle->value(), speed);
        const QByteArray sent = "S" + QByteArray::number(speed);
        QVERIFY2(waitUntil([&] { return linesSince(from).contains(sent); }, 5000), linesSince(from).join(' '));
        // The speed may go out only once, not again with a later tick. A spindle start such as "M3
        // S100" does not begin with S and so is not counted.
        QCOMPARE(linesStartingWith(sim()->receivedLines(), "S", from), QByteArrayList{sent});
    }
};

// Because the Q_OBJECT class is defined in a .cpp file, its generated moc code has to be included
// below, after the class.
MIRABEL_TEST_MAIN(tst_Manual)
#include "tst_manual.moc"
