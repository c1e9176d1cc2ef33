// The handwheel pendant on a second real pseudo-terminal, the touch-off, test.ini and the tool
// change, through the real window against the virtual controller (GRBL and grblHAL).
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "pseudoterminal.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "widgets/combobox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>


#include <memory>

using mirabel::sim::Firmware;
using mirabel::sim::GrblSimulator;
using mirabel::test::ControllerFixture;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

// Qt Test keeps each data column in a QVariant, so a type used with addColumn and QFETCH has to be
// declared as a metatype first.
Q_DECLARE_METATYPE(ControllerFixture::Transport)
Q_DECLARE_METATYPE(Firmware)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Zero-based columns of the tblProgram model, passed to cell(). A row the job has passed reads
// "Processed" in the first, and the second holds the reply shown for that row.
constexpr int stateColumn = 2;
constexpr int responseColumn = 3;

// The two set-up lines count towards rows, so shuttleProgram(60) gives 58 moves. A value of 2 or
// less still returns both set-up lines.
QStringList shuttleProgram(int rows)
{
    QStringList lines{QStringLiteral("G21 G90"), QStringLiteral("G1 F600")};
    // The loop starts at index 2, after the set-up lines. Even indexes go to X0 and odd ones to
    // X10, so rows = 5 adds X0, X10, X0. Only the first move has no distance to cover when the
    // machine starts at X0.
    for (int i = lines.size(); i < rows; ++i)
        lines << QStringLiteral("G1 X%1").arg(i % 2 ? 10 : 0);
    return lines;
}

// M6 sits at index 2, which the prompt shows as row 3. The move after it is what proves that the
// job went on: X ends at 2 instead of 1.
const QStringList toolChangeProgram{QStringLiteral("G21G90"), QStringLiteral("G0X1"), QStringLiteral("M6 T1"),
                                    QStringLiteral("G0X2")};

} // namespace

// Every test gets a new window from init(). Those that need a controller call startController()
// first, then connectPendant() if they use the pendant. Input goes in through the pendant's
// terminal or the window's own widgets. The result is read from the simulator's record of received
// lines and from what the window shows.
class tst_Handwheel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    // Null until startController() runs. sim(), and received() through it, may be called only
    // after that.
    std::unique_ptr<ControllerFixture> controller;
    // Keeps a record of the message boxes it has met, which seenBox() searches. Tests that run a
    // job to its end give it an Ok beforehand for the box that closes the job.
    std::unique_ptr<ModalAnswerer> answerer;
    std::unique_ptr<mirabel::test::PseudoTerminal> pendant;   // the pendant's end
    // Greetings sent by the controller since init(). A reset shows up as an increase, so the tests
    // save the value first and compare against it.
    int banners = 0;

    // Looks the widget up again on each call, so it keeps working after a test has replaced the
    // window with a new one.
    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    GrblSimulator *sim() const { return controller->simulator(); }
    QString console() { return widget<QPlainTextEdit>("txtConsole")->toPlainText(); }
    QString status() { return widget<QLineEdit>("txtStatus")->text(); }
    QString touchOffStatus() { return widget<QLabel>("label_37")->text(); }
    QAbstractItemModel *table() { return widget<QAbstractItemView>("tblProgram")->model(); }
    QString cell(int row, int column) { return table()->index(row, column).data().toString(); }
    // The abort button stands for the job state: enabled while a job runs, disabled once it has
    // ended.
    bool jobRunning() { return widget<QAbstractButton>("cmdFileAbort")->isEnabled(); }
    // Waits for all three counts to reach zero and returns false on a timeout, so the result has
    // to be checked by the caller.
    bool idle() { return waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }); }

    // Matches part of the text against each box recorded so far in this test, including those
    // already answered.
    bool seenBox(const QString &text)
    {
        for (const ModalAnswerer::Seen &box : answerer->seen()) {
            if (box.text.contains(text))
                return true;
        }
        return false;
    }

    // What the controller received from the count on, the parser tick's queries left out.
    QStringList received(int from = 0)
    {
        // The from argument indexes the raw record, with the $G queries included. Callers must
        // take it from sim()->receivedLines().size(), not from received().size(). With the raw
        // lines $G, G21, $G, G0X3, a from of 2 gives just G0X3.
        QStringList lines;
        const QByteArrayList all = sim()->receivedLines();
        for (int i = from; i < all.size(); ++i) {
            if (all.at(i) != "$G")
                lines << QString::fromLatin1(all.at(i));
        }
        return lines;
    }

    void startController(ControllerFixture::Transport transport, Firmware firmware = Firmware::Grbl)
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.firmware = firmware;
        // The tests read the virtual controller's own records: they use their own, whatever
        // controller the other tests are pointed at.
        controller = std::make_unique<ControllerFixture>(transport, options, ControllerFixture::Source::OwnSimulator);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        // Connected before the Connect click, so a greeting sent while the link comes up is
        // counted as well. The test for "Grbl" also matches a greeting that starts with "GrblHAL".
        // With the simulator as context, the connection ends together with it.
        QObject::connect(sim(), &GrblSimulator::lineOut, sim(), [this](const QByteArray &line) {
            banners += line.startsWith("Grbl");
        });
        mirabel::test::chooseController(*window, *controller);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        // Three waits in order: the window shows Idle, the first $G query has arrived, and the
        // buffer counts are back to zero. A test then starts with nothing outstanding that could
        // mix with its own commands.
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(waitUntil([&] { return sim()->receivedLines().contains("$G"); }));
        QVERIFY(idle());
    }

    void connectPendant()
    {
        pendant = std::make_unique<mirabel::test::PseudoTerminal>();
        QVERIFY(!pendant->devicePath().isEmpty());
        // The terminal's path is put into the list by hand and selected, so the test does not
        // depend on which ports the window found by itself.
        auto *ports = widget<QComboBox>("comboHandwheel");
        ports->insertItem(0, pendant->devicePath());
        ports->setCurrentIndex(0);
        QTest::mouseClick(widget<QPushButton>("btnHandwheel"), Qt::LeftButton);
        // Checked right after the click without waiting: the port has to be opened, and the
        // success text written as the last console line, within the click itself.
        QVERIFY2(console().endsWith(QStringLiteral("手轮连接成功!")), qPrintable(console()));
    }

    // Loads the program as dropped text, one line per row. sendEvent() returns only after the
    // window has handled the event, so the mime data can live on the stack.
    void loadProgram(const QStringList &lines)
    {
        QMimeData data;
        data.setText(lines.join(QLatin1Char('\n')));
        // A drop is preceded by a drag enter, as in a real drag, so the window can accept the data
        // before it arrives.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
    }

    void startJob(const QStringList &program)
    {
        loadProgram(program);
        QTest::mouseClick(widget<QAbstractButton>("cmdFileSend"), Qt::LeftButton);
        // No wait here: the click itself must have enabled the abort button by the time it
        // returns.
        QVERIFY(jobRunning());
    }

    // Needs both the closing box and the disabled abort button, since the box alone does not show
    // that the window has left the job. The answer for the box must be set before the job starts.
    bool jobDone()
    {
        return waitUntil([&] { return seenBox(QStringLiteral("Job done.")) && !jobRunning(); }, 20000);
    }

    void typeCommand(const QString &text) { mirabel::test::typeCommand(*window, text); }

    // The tool change prompt, once it shows; null when it never does.
    QWidget *toolChangePrompt()
    {
        // The search is repeated on each pass because the prompt may not exist yet, or may exist
        // but be hidden. The check after the wait turns a prompt that stayed hidden into null.
        QWidget *prompt = nullptr;
        waitUntil([&] {
            prompt = window->findChild<QWidget *>(QStringLiteral("toolChangePrompt"));
            return prompt && prompt->isVisible();
        }, 10000);
        return prompt && prompt->isVisible() ? prompt : nullptr;
    }

    // Waits for the prompt to show, but reads its text just once. False also when no prompt
    // appears.
    bool promptSays(const QString &text)
    {
        QWidget *prompt = toolChangePrompt();
        return prompt && prompt->findChild<QLabel *>(QStringLiteral("lblToolChangePrompt"))->text().contains(text);
    }

    void answerToolChange(const char *buttonName)
    {
        QWidget *prompt = toolChangePrompt();
        // Stops before the button search, which would otherwise start from a null prompt.
        QVERIFY(prompt);
        QTest::mouseClick(mirabel::test::findWidget<QAbstractButton>(prompt, buttonName), Qt::LeftButton);
    }

private slots:
    void init()
    {
        // Both the saved settings and test.ini must go before the window is built, because the
        // window reads its fields, and writes the defaults, while starting. Values left by an
        // earlier test would otherwise show up in this one.
        mirabel::test::forgetSavedSettings();
        QFile::remove(mirabel::test::isolatedApplicationFolder() + QStringLiteral("/test.ini"));
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        answerer = std::make_unique<ModalAnswerer>();
        // Qt Test runs all test functions on one object, so members keep their values from test to
        // test unless they are set again.
        banners = 0;
    }

    // Also runs after a failed test, when some of these pointers may still be null, which reset()
    // accepts. The window goes before the pendant and the controller, so it closes its links while
    // their other ends still exist.
    void cleanup()
    {
        answerer.reset();
        window.reset();
        pendant.reset();
        controller.reset();
    }

    // ---- The pendant

    void pendantLinesQueueTheirCommands_data()
    {
        // "typed" is the raw bytes written to the pendant's terminal, line feed included.
        // "expected" is the full list of lines the controller gets for them, so an extra or
        // repeated line fails too.
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("1X+ jogs Y by 1") << QByteArray("1X+\n") << QStringList{"$J=G21G91Y1F500"};
        QTest::newRow("2Y+ jogs X back by 0.1") << QByteArray("2Y+\n") << QStringList{"$J=G21G91X-0.1F500"};
        QTest::newRow("3Z jogs Z down by 0.01") << QByteArray("3Z\n") << QStringList{"$J=G21G91Z-0.01F500"};
        // The command comes from lineEdit_6, which the test fills with G0X2 before it sends the
        // key.
        QTest::newRow("zdy3 sends the third custom key") << QByteArray("zdy3\n") << QStringList{"G0X2"};
        // Both lines of one tick go through the decoder: neither reaches the controller as text.
        QTest::newRow("two lines at once") << QByteArray("1X+\n2Y-\n")
                                           << QStringList{"$J=G21G91Y1F500", "$J=G21G91X0.1F500"};
        QTest::newRow("unknown line") << QByteArray("hello\n") << QStringList{};
    }
    void pendantLinesQueueTheirCommands()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QStringList, expected);
        startController(ControllerFixture::Transport::Serial);
        connectPendant();
        widget<QLineEdit>("lineEdit_6")->setText(QStringLiteral("G0X2"));
        // Taken after the connection has settled, so the comparison covers only what the pendant
        // caused.
        const int before = int(sim()->receivedLines().size());
        QVERIFY(pendant->send(typed));
        if (!expected.isEmpty())
            QVERIFY(waitUntil([&] { return received(before).size() >= expected.size(); }));
        // Each command gets one reply: the count returns to nothing outstanding.
        QVERIFY(idle());
        QCOMPARE(received(before), expected);
        QVERIFY2(!console().contains(QLatin1String("error")), qPrintable(console()));
    }

    void realTimeKeysHoldResumeAndReset()
    {
        startController(ControllerFixture::Transport::Serial);
        connectPendant();
        const auto state = [&] { return sim()->state(); };
        // Hold first, since a cycle start shows an effect only on a machine that is held. The
        // reset comes last because it restarts the controller.
        QVERIFY(pendant->send("za\n"));
        QVERIFY(waitUntil([&] { return state() == GrblSimulator::State::Hold; }));
        QVERIFY(pendant->send("qi\n"));
        QVERIFY(waitUntil([&] { return state() == GrblSimulator::State::Idle; }));
        const int bannersBefore = banners;
        QVERIFY(pendant->send("fu\n"));
        // The status may already read Idle before the reset, so it proves nothing alone. Exactly
        // one more greeting shows that the controller restarted, and did so once.
        QVERIFY(waitUntil([&] { return banners == bannersBefore + 1 && status() == QLatin1String("Idle"); }));
    }

    void stopKeyCancelsAJog()
    {
        startController(ControllerFixture::Transport::Serial);
        connectPendant();
        // At the commanded feed, 50 mm at 10 mm/min lasts five minutes, which leaves the stop key
        // a moving axis to act on.
        typeCommand(QStringLiteral("$J=G91X50F10"));
        QVERIFY(waitUntil([&] { return sim()->state() == GrblSimulator::State::Jog; }));
        QVERIFY(pendant->send("tingzhi\n"));
        QVERIFY(waitUntil([&] { return sim()->state() == GrblSimulator::State::Idle; }));
        // 0x85 is GRBL's real-time jog cancel. A jog that simply ran out would also end in Idle,
        // so this byte and the position short of 50 together show that it was cut off.
        QVERIFY(sim()->realtimeBytesReceived().contains(char(0x85)));
        QVERIFY(sim()->machinePosition()[0] < 50);
    }

    void duringAJobJogsAreDroppedAndFeedHoldActs()
    {
        startController(ControllerFixture::Transport::Serial);
        connectPendant();
        // Sixty rows hold 57 moves of 10 mm, enough to keep the job running while the keys arrive.
        startJob(shuttleProgram(60));
        // The feed hold is sent last in the same write. Once the controller holds, the two lines
        // before it have been read, so their absence from the record means they were dropped.
        QVERIFY(pendant->send("1X+\nzdy1\nza\n"));
        QVERIFY(waitUntil([&] { return sim()->state() == GrblSimulator::State::Hold; }));
        QVERIFY(!received().join(QLatin1Char(' ')).contains(QLatin1String("$J=")));
        QVERIFY(!received().contains(QStringLiteral("G1G91X5F100")));
    }

    void passThroughOfANetworkLinkQueuesLinesAndDiscardsThemDuringAJob()
    {
        startController(ControllerFixture::Transport::Tcp);
        connectPendant();
        // The first half shows that such a line does get through with no job running. Only then
        // does its absence during the job say something.
        const int before = int(sim()->receivedLines().size());
        QVERIFY(pendant->send("G0X3\n"));
        QVERIFY(waitUntil([&] { return received(before) == QStringList{"G0X3"}; }));
        answerer->answer(QMessageBox::Ok);
        startJob(shuttleProgram(30));
        QVERIFY(pendant->send("G0X4\n"));
        QVERIFY(jobDone());
        // Searched after the job has ended, so a line merely held back until then would be found
        // too.
        QVERIFY(!received().contains(QStringLiteral("G0X4")));
    }

    void networkLinkDecodesThePendantKeys()
    {
        startController(ControllerFixture::Transport::Tcp);
        connectPendant();
        // The other network test sends plain G-code, while this one sends a pendant key. It must
        // arrive as a jog, and its own text must not arrive at all.
        const int before = int(sim()->receivedLines().size());
        QVERIFY(pendant->send("1X+\n"));
        QVERIFY(waitUntil([&] { return received(before).contains(QStringLiteral("$J=G21G91Y1F500")); }));
        QVERIFY(idle());
        QVERIFY(!received(before).contains(QStringLiteral("1X+")));
    }

    void connectingAMissingPortSaysWhy()
    {
        auto *ports = widget<QComboBox>("comboHandwheel");
        ports->clear();
        QTest::mouseClick(widget<QPushButton>("btnHandwheel"), Qt::LeftButton);
        QCOMPARE(console(), QString());   // no port chosen: nothing happens
        ports->addItem(QStringLiteral("/dev/mirabel-no-such-pendant"));
        QTest::mouseClick(widget<QPushButton>("btnHandwheel"), Qt::LeftButton);
        QVERIFY2(console().startsWith(QStringLiteral("手轮连接失败! ")), qPrintable(console()));
        // Longer than the fixed prefix, so some reason follows it.
        QVERIFY(console().size() > QStringLiteral("手轮连接失败! ").size());
        QVERIFY(!console().contains(QStringLiteral("手轮连接成功!")));
        // Still closed: the next click tries to open again rather than closing.
        QTest::mouseClick(widget<QPushButton>("btnHandwheel"), Qt::LeftButton);
        QCOMPARE(console().count(QStringLiteral("手轮连接失败! ")), 2);
    }

    // ---- Touch-off

    void touchOffSetsTheWorkZOnceAfterTwoProbes()
    {
        startController(ControllerFixture::Transport::Serial);
        QTest::mouseClick(widget<QPushButton>("pushButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return touchOffStatus() == QStringLiteral("对刀成功!!"); }, 10000));
        QVERIFY(idle());
        // Starts at the first probe and leaves out whatever came before. A quick probe finds the
        // surface, the tool lifts 1 mm, and a slow probe of at most 2 mm touches again. G92 then
        // gives that point the height 1.6. The moves after the first probe are relative, so G90
        // has to come last.
        QCOMPARE(received().mid(received().indexOf(QStringLiteral("G38.2Z-30F80"))),
                 (QStringList{"G38.2Z-30F80", "G91G1Z1F200", "G38.2Z-2F10", "G92Z1.6", "G91G1Z20F500", "G90"}));
        // A later probe of the operator's own sets nothing.
        typeCommand(QStringLiteral("G38.2Z-30F200"));
        // Two reports come from the touch-off and the third from the typed probe. Waiting for
        // three makes sure the window has seen that last one before G92 is counted.
        QVERIFY(waitUntil([&] { return console().count(QStringLiteral("[PRB:")) == 3; }, 10000));
        QVERIFY(idle());
        QCOMPARE(received().count(QStringLiteral("G92Z1.6")), 1);
    }

    void failedProbeEndsTheTouchOff()
    {
        startController(ControllerFixture::Transport::Serial);
        // The surface lies 15 mm down: a 5 mm probe finds nothing and alarms.
        widget<QLineEdit>("lineEdit_7")->setText(QStringLiteral("G38.2Z-5F300"));
        QTest::mouseClick(widget<QPushButton>("pushButton"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return touchOffStatus().startsWith(QStringLiteral("对刀失败!")); }, 10000));
        QVERIFY(idle());
        // The failed probe left the controller in alarm, where GRBL refuses G-code until $X
        // unlocks it.
        typeCommand(QStringLiteral("$X"));
        // Two probes that both make contact, as in a full touch-off. From -5 the first one reaches
        // -15, the lift goes to -14, and the relative 5 mm probe meets -15 again. Had the failed
        // touch-off stayed active, the second contact would send G92.
        typeCommand(QStringLiteral("G38.2Z-30F300"));
        typeCommand(QStringLiteral("G91G1Z1F300"));
        typeCommand(QStringLiteral("G38.2Z-5F300"));
        // A report of contact ends in ":1]" and one without contact in ":0]", so the failed probe
        // is not counted.
        QVERIFY(waitUntil([&] { return console().count(QStringLiteral(":1]")) == 2; }, 10000));
        QVERIFY(idle());
        QVERIFY(!received().join(QLatin1Char(' ')).contains(QLatin1String("G92")));
    }

    void touchOffNeedsAConnection()
    {
        // startController() is left out on purpose here: the click must give its answer at once,
        // with no link open.
        QTest::mouseClick(widget<QPushButton>("pushButton"), Qt::LeftButton);
        QVERIFY(touchOffStatus().startsWith(QStringLiteral("Not connected")));
    }

    // ---- test.ini

    void fieldsAreKeptInTestIni()
    {
        const QString path = mirabel::test::isolatedApplicationFolder() + QStringLiteral("/test.ini");
        // The first start wrote the defaults.
        QVERIFY(QFile::exists(path));
        QCOMPARE(widget<QLineEdit>("lineEdit_7")->text(), QStringLiteral("G38.2Z-30F80"));
        widget<QLineEdit>("lineEdit_7")->setText(QStringLiteral("G38.2Z-50F100"));
        widget<QLineEdit>("lineEdit_3")->setText(QStringLiteral("800"));
        // The old window must be gone before the new one is built, so that what it saves on
        // closing can be read. Assigning the new window directly would construct it first and
        // destroy the old one afterwards.
        window.reset();
        window = std::make_unique<frmMain>();
        QCOMPARE(widget<QLineEdit>("lineEdit_7")->text(), QStringLiteral("G38.2Z-50F100"));
        QCOMPARE(widget<QLineEdit>("lineEdit_3")->text(), QStringLiteral("800"));
        // A field nobody edited comes back with its default.
        QCOMPARE(widget<QLineEdit>("lineEdit")->text(), QStringLiteral("1.6"));
    }

    // ---- Tool change

    void grblToolChangeKeepsTheRowBackAndContinues_data()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::addColumn<QString>("reply");
        const auto pty = ControllerFixture::Transport::Serial;
        QTest::newRow("Continue") << pty << "Tool change confirmed";
        QTest::newRow("Continue over the network") << ControllerFixture::Transport::Tcp << "Tool change confirmed";
    }
    void grblToolChangeKeepsTheRowBackAndContinues()
    {
        QFETCH(ControllerFixture::Transport, transport);
        QFETCH(QString, reply);
        // Set before the job starts: with this option off, an M6 row is streamed like the others
        // and no prompt appears.
        window->findChild<frmSettings *>()->setUseM6(true);
        startController(transport);
        answerer->answer(QMessageBox::Ok);
        startJob(toolChangeProgram);
        QVERIFY(promptSays(QStringLiteral("Confirm tool change")));
        QVERIFY(promptSays(QStringLiteral("row 3: put in tool T1")));
        answerToolChange("btnToolChangeContinue");
        QVERIFY(jobDone());
        QCOMPARE(cell(2, stateColumn), QStringLiteral("Processed"));
        // The row was not sent, so this text comes from the window, where the other rows show the
        // controller's own "ok".
        QCOMPARE(cell(2, responseColumn), reply);
        QCOMPARE(cell(3, responseColumn), QStringLiteral("ok"));
        // GRBL would reject M6: it never gets it, and no firmware knows "$T".
        QCOMPARE(received().mid(received().indexOf(QStringLiteral("G21G90"))),
                 (QStringList{"G21G90", "G0X1", "G0X2"}));
        QCOMPARE(sim()->machinePosition()[0], 2.0);
    }

    void grblHalToolChangeIsAcknowledgedAndResumed_data()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::newRow("Continue") << ControllerFixture::Transport::Serial;
        QTest::newRow("Continue over the network") << ControllerFixture::Transport::Tcp;
    }
    void grblHalToolChangeIsAcknowledgedAndResumed()
    {
        QFETCH(ControllerFixture::Transport, transport);
        window->findChild<frmSettings *>()->setUseM6(true);
        startController(transport, Firmware::GrblHal);
        answerer->answer(QMessageBox::Ok);
        startJob(toolChangeProgram);
        QVERIFY(promptSays(QStringLiteral("row 3: put in tool T1")));
        answerToolChange("btnToolChangeContinue");
        QVERIFY(jobDone());
        // The M6 row is included: grblHAL receives it and answers it itself, unlike in the GRBL
        // test.
        for (int row = 0; row < toolChangeProgram.size(); ++row)
            QCOMPARE(cell(row, responseColumn), QStringLiteral("ok"));
        QCOMPARE(received().mid(received().indexOf(QStringLiteral("G21G90"))),
                 (QStringList{"G21G90", "G0X1", "M6 T1", "G0X2"}));
        QCOMPARE(sim()->machinePosition()[0], 2.0);
    }

    void resetDuringTheToolChangeReleasesTheHold_data()
    {
        QTest::addColumn<Firmware>("firmware");
        QTest::newRow("GRBL") << Firmware::Grbl;
        QTest::newRow("grblHAL") << Firmware::GrblHal;
    }
    void resetDuringTheToolChangeReleasesTheHold()
    {
        QFETCH(Firmware, firmware);
        window->findChild<frmSettings *>()->setUseM6(true);
        startController(ControllerFixture::Transport::Serial, firmware);
        connectPendant();
        // The pendant's reset key works while the box waits; the box goes with the hold.
        QTimer resetWhenAsked;
        // Polls for the prompt, which may not exist yet. The timer stops before the key is sent,
        // so the reset goes out once.
        QObject::connect(&resetWhenAsked, &QTimer::timeout, [&] {
            QWidget *prompt = window->findChild<QWidget *>(QStringLiteral("toolChangePrompt"));
            if (prompt && prompt->isVisible()) {
                resetWhenAsked.stop();
                pendant->send("fu\n");
            }
        });
        resetWhenAsked.start(20);
        const int bannersBefore = banners;
        startJob(toolChangeProgram);
        // A stopped timer means the prompt was seen and the key sent, so the new greeting belongs
        // to that reset. It also means the prompt exists, which the next line relies on.
        QVERIFY(waitUntil([&] { return banners > bannersBefore && !resetWhenAsked.isActive(); }, 10000));
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("toolChangePrompt"))->isVisible());
        QVERIFY(waitUntil([&] { return window->isControllerReady() && status() == QLatin1String("Idle"); }));
        QVERIFY(!jobRunning());
        // A command typed now has to reach the controller and be answered, which shows that the
        // hold no longer blocks the queue.
        const int before = int(sim()->receivedLines().size());
        typeCommand(QStringLiteral("G0X5"));
        QVERIFY(waitUntil([&] { return received(before).contains(QStringLiteral("G0X5")); }));
        QVERIFY(idle());
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
MIRABEL_TEST_MAIN(tst_Handwheel)
#include "tst_handwheel.moc"
