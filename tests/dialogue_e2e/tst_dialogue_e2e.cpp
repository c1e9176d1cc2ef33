// The controller dialogue end to end: the real window against a controller on a real
// pseudo-terminal (plain line protocol) and over real loopback TCP (framed packets).
#include "window/frmmain.h"
#include "dialogue/resetwatch.h"
#include "link/pakt.h"
#include "scriptedcontroller.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "widgets/combobox.h"

#include <QComboBox>
#include <QFile>
#include <QStandardPaths>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

using mirabel::test::waitUntil;

// QTest columns and QFETCH need the enum as a metatype. The macro has to stand at global scope,
// ahead of the first use.
Q_DECLARE_METATYPE(ScriptedController::Transport)

namespace {

// Looks only at the end, because the console also holds what was written there before. The size
// check comes first: a shorter console is no match, and mid() gets no negative start.
bool endsWithLines(const QStringList &lines, const QStringList &tail)
{
    return lines.size() >= tail.size() && lines.mid(lines.size() - tail.size()) == tail;
}

const QString offsetsCommand = QStringLiteral("$#");
const QStringList offsetsReply = {QStringLiteral("[G54:0.000,0.000,0.000]"), QStringLiteral("[G92:1.000,2.000,3.000]"),
                                  QStringLiteral("ok")};

} // namespace

// For each test init() builds a window, and the test connects it to a scripted controller, acts on
// the window and compares the controller's records and the window's widgets. The controller works
// in the test's own thread and reads and answers only while events are processed, so results are
// awaited with waitUntil(). A plain QCOMPARE right after an action checks what the window does by
// itself, before a reply.
class tst_DialogueE2E : public QObject
{
    Q_OBJECT

private:
    // Empty outside a test: init() makes the window, connecting makes the controller, cleanup()
    // drops both.
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ScriptedController> controller;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    QString status() { return widget<QLineEdit>("txtStatus")->text(); }
    // Even an empty console gives one empty line, so last() has something to return.
    QStringList consoleLines() { return widget<QPlainTextEdit>("txtConsole")->toPlainText().split(QLatin1Char('\n')); }

    // QFETCH finds the column by its name, so the tests that share these rows must fetch
    // "transport".
    static void addTransports()
    {
        QTest::addColumn<ScriptedController::Transport>("transport");
        QTest::newRow("pty") << ScriptedController::SerialPty;
        QTest::newRow("tcp") << ScriptedController::LoopbackTcp;
    }

    // Connects the window to a fresh controller and waits for its first status report.
    void connectTo(ScriptedController::Transport transport, bool answerReset = true)
    {
        controller = std::make_unique<ScriptedController>(transport);
        // Set before the click: the window resets the controller as soon as it connects, and the
        // reply has to be decided by then.
        controller->answerResets = answerReset;
        if (transport == ScriptedController::SerialPty)
            mirabel::test::chooseSerialController(*window, controller->deviceName());
        else
            mirabel::test::chooseNetworkController(*window, QStringLiteral("127.0.0.1"), controller->tcpPort());
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        // One reset belongs to the connect. The tests count from it: a second one means a repeat,
        // a restart or a reconnect.
        QVERIFY(waitUntil([&]() { return controller->softResets() == 1; }, 5000));
        if (answerReset)
            QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }, 5000));
    }

    void typeCommand(const QString &text) { mirabel::test::typeCommand(*window, text); }

    bool waitForEmptyLists(int timeoutMs = 5000)
    {
        // The three numbers are the characters counted against the controller's buffer, the
        // commands written but not answered, and those still waiting: "Buffer: 120 / 2 / 1" is two
        // lines of 60 and one held back. The text is refreshed on the status tick, so it can lag
        // behind and has to be awaited.
        return waitUntil([&]() { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); },
                         timeoutMs);
    }

private slots:
    void init()
    {
        // Done before the window exists, so that nothing an earlier test saved reaches the new
        // one.
        mirabel::test::forgetSavedSettings();
        window = std::make_unique<frmMain>();
        // These tests script every line the controller receives; the parser tick's "$G"
        // queries belong to job control and are tested there.
        window->parserTickTimer().stop();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The window goes first: it still writes to the controller while it closes, and the far
        // end has to be there for that.
        window.reset();
        controller.reset();
    }

    void connectResetsAndTheBannerMakesTheControllerReady_data() { addTransports(); }
    void connectResetsAndTheBannerMakesTheControllerReady()
    {
        QFETCH(ScriptedController::Transport, transport);
        // The controller keeps its banner back, which holds the window between an open port and a
        // ready controller.
        connectTo(transport, false);
        QCOMPARE(widget<QPushButton>("btnConnect")->text(), QStringLiteral("断开连接"));
        QVERIFY(!widget<QComboBox>("comboInterface")->isEnabled());
        QCOMPARE(status(), QStringLiteral("Port opened"));

        // Before the banner the controller is not ready: commands are dropped, unechoed, and
        // the operator is told.
        typeCommand(QStringLiteral("$I"));
        QVERIFY(!consoleLines().contains(QStringLiteral("$I")));
        QCOMPARE(consoleLines().last(),
                 QStringLiteral("$I: not sent, the controller has not answered its reset yet."));

        controller->sendLines({QString(), ScriptedController::banner()});
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }));
        typeCommand(QStringLiteral("$I"));
        // Exactly one $I: the one typed before the banner was dropped and not kept for later.
        QVERIFY(waitUntil([&]() { return controller->commandLines() == QStringList{QStringLiteral("$I")}; }));
        QVERIFY(waitUntil([&]() { return consoleLines().contains(QStringLiteral("$I < ok")); }));
    }

    void theSendButtonSendsAndRemembersTheLine()
    {
        connectTo(ScriptedController::SerialPty);
        auto *box = widget<ComboBox>("cboCommand");
        QTest::keyClicks(box->lineEdit(), QStringLiteral("$n"));
        QTest::mouseClick(widget<QToolButton>("cmdCommandSend"), Qt::LeftButton);
        QVERIFY(waitUntil([&]() { return consoleLines().contains(QStringLiteral("$n < ok")); }));
        // Written in upper case, while the console and the history keep the line as it was typed.
        QCOMPARE(controller->commandLines(), QStringList{QStringLiteral("$N")});
        QCOMPARE(box->itemText(0), QStringLiteral("$n"));
        QVERIFY(box->currentText().isEmpty());
    }

    // Here typed is what the operator enters, written what reaches the controller, and console the
    // lines that must end the console. The first reply line is joined to the echo with " < ", the
    // others follow on lines of their own.
    void consoleCommandsAreAnsweredUnderThemselves_data()
    {
        QTest::addColumn<ScriptedController::Transport>("transport");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QStringList>("console");
        const QList<QPair<const char *, ScriptedController::Transport>> transports = {
            {"pty", ScriptedController::SerialPty}, {"tcp", ScriptedController::LoopbackTcp}};
        for (const auto &transport : transports) {
            const QByteArray prefix = QByteArray(transport.first) + ": ";
            QTest::newRow(prefix + "one line, typed in lower case")
                << transport.second << "g0 x1" << "G0 X1" << QStringList{"ok"} << QStringList{"g0 x1 < ok"};
            QTest::newRow(prefix + "offsets, several lines")
                << transport.second << offsetsCommand << offsetsCommand << offsetsReply
                << QStringList{"$# < [G54:0.000,0.000,0.000]", "[G92:1.000,2.000,3.000]", "ok"};
            // An error adds a line with its text after the reply. Number 20 has a text, 22 in the
            // next row is shown as "Unknown".
            QTest::newRow(prefix + "error reply with its text")
                << transport.second << "G99" << "G99" << QStringList{"error:20"}
                << QStringList{"G99 < error:20", "ERROR: Unsupported command"};
            // The error comes in the second line, behind a message: the number has to be found
            // there too.
            QTest::newRow(prefix + "error number not at the start")
                << transport.second << "G1" << "G1" << QStringList{"[MSG:note]", "error:22"}
                << QStringList{"G1 < [MSG:note]", "error:22", "ERROR: Unknown"};
        }
    }
    void consoleCommandsAreAnsweredUnderThemselves()
    {
        QFETCH(ScriptedController::Transport, transport);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QStringList, reply);
        QFETCH(QStringList, console);
        connectTo(transport);
        // Keyed by the written form, since the controller sees G0 X1 and not g0 x1.
        controller->scriptedReplies.insert(written, reply);

        typeCommand(typed);
        QVERIFY(waitUntil([&]() { return endsWithLines(consoleLines(), console); }));
        QCOMPARE(controller->commandLines(), QStringList{written});
        // A reply of several lines must settle one command and no more, so both lists end empty.
        QVERIFY(waitForEmptyLists());
    }

    void aMultiLineReplyMovesTheLaterEchoesDown_data() { addTransports(); }
    void aMultiLineReplyMovesTheLaterEchoesDown()
    {
        QFETCH(ScriptedController::Transport, transport);
        connectTo(transport);
        // With the replies held back all three echoes stand in the console before the first
        // answer, so a reply placed by an old line number would land under the wrong command.
        controller->answerCommands = false;
        controller->scriptedReplies.insert(offsetsCommand, offsetsReply);
        controller->scriptedReplies.insert(QStringLiteral("$G"), {QStringLiteral("[GC:G0 G54 G17]"), QStringLiteral("ok")});

        typeCommand(offsetsCommand);
        typeCommand(QStringLiteral("$G"));
        typeCommand(QStringLiteral("G4P0"));
        QVERIFY(waitUntil([&]() { return controller->heldCommands() == 3; }));
        // The replies come oldest first. The one to $# adds two lines, which push the echoes of $G
        // and G4P0 down; the one to $G adds another and moves G4P0 again.
        controller->answerHeldCommands(3);

        const QStringList expected = {"$# < [G54:0.000,0.000,0.000]", "[G92:1.000,2.000,3.000]", "ok",
                                      "$G < [GC:G0 G54 G17]", "ok", "G4P0 < ok"};
        QVERIFY(waitUntil([&]() { return endsWithLines(consoleLines(), expected); }));
    }

    // lastLength is the text alone, without its terminator: 120 + 5 = 125 still goes, 120 + 6 =
    // 126 has to wait.
    void theBufferRuleAdmitsUpTo125Characters_data()
    {
        QTest::addColumn<ScriptedController::Transport>("transport");
        QTest::addColumn<int>("lastLength");
        QTest::addColumn<bool>("writtenAtOnce");
        QTest::newRow("pty: 120 + 5 passes") << ScriptedController::SerialPty << 5 << true;
        QTest::newRow("pty: 120 + 6 waits") << ScriptedController::SerialPty << 6 << false;
        QTest::newRow("tcp: 120 + 5 passes") << ScriptedController::LoopbackTcp << 5 << true;
        QTest::newRow("tcp: 120 + 6 waits") << ScriptedController::LoopbackTcp << 6 << false;
    }
    void theBufferRuleAdmitsUpTo125Characters()
    {
        QFETCH(ScriptedController::Transport, transport);
        QFETCH(int, lastLength);
        QFETCH(bool, writtenAtOnce);
        connectTo(transport);
        controller->answerCommands = false;

        // Two commands of 59 characters count 60 each with their terminators.
        const QString long59 = QStringLiteral("G1X1F100") + QString(51, QLatin1Char('0'));
        // The prefix G4P takes three of the characters: 5 gives "G4P11", 6 gives "G4P111".
        const QString last = QStringLiteral("G4P") + QString(lastLength - 3, QLatin1Char('1'));
        window->sendCommand(long59);
        window->sendCommand(long59);
        window->sendCommand(last);

        if (writtenAtOnce) {
            QVERIFY(waitUntil([&]() { return controller->commandLines().size() == 3; }));
        } else {
            QVERIFY(waitUntil([&]() { return window->bufferStateText() == QLatin1String("Buffer: 120 / 2 / 1"); }));
            // The two written lines may still be on their way through a busy loopback.
            QVERIFY(waitUntil([&]() { return controller->commandLines().size() == 2; }));
            // Checked again once both lines have arrived: arrival frees nothing, only a reply
            // does.
            QCOMPARE(window->bufferStateText(), QStringLiteral("Buffer: 120 / 2 / 1"));
            // One reply takes 60 off: 60 + 6 = 66, and the third command goes.
            controller->answerHeldCommands(1);
            QVERIFY(waitUntil([&]() { return controller->commandLines().size() == 3; }));
        }
        QCOMPARE(controller->commandLines().last(), last);
        controller->answerHeldCommands(3);
        QVERIFY(waitForEmptyLists());
    }

    void aCommandTheBufferCanNeverHoldIsRefused_data() { addTransports(); }
    void aCommandTheBufferCanNeverHoldIsRefused()
    {
        QFETCH(ScriptedController::Transport, transport);
        connectTo(transport);
        // 4 + 122 = 126 characters, one more than even an empty buffer admits. Left in the queue,
        // it would wait for good and hold up what follows.
        const QString tooLong = QStringLiteral("G1X1") + QString(122, QLatin1Char('0'));
        window->sendCommand(tooLong);
        QVERIFY(!consoleLines().contains(tooLong));
        QVERIFY(consoleLines().last().contains(QStringLiteral("126")));

        // It did not block the queue.
        typeCommand(QStringLiteral("$I"));
        QVERIFY(waitUntil([&]() { return consoleLines().contains(QStringLiteral("$I < ok")); }));
        QCOMPARE(controller->commandLines(), QStringList{QStringLiteral("$I")});
    }

    void aBurstOfCommandsKeepsItsOrder_data() { addTransports(); }
    void aBurstOfCommandsKeepsItsOrder()
    {
        QFETCH(ScriptedController::Transport, transport);
        connectTo(transport);
        QStringList sent;
        // G0X0 to G0X399 make 2290 characters without terminators, against the 125 of the buffer
        // rule, so the lines have to queue in the window and go out as replies make room.
        for (int i = 0; i < 400; ++i) {
            sent << QStringLiteral("G0X%1").arg(i);
            window->sendCommand(sent.last());
        }
        QVERIFY(waitUntil([&]() { return controller->commandLines().size() == sent.size(); }, 30000));
        QVERIFY(waitForEmptyLists());
        QCOMPARE(controller->commandLines(), sent);

        QStringList answered;
        for (const QString &line : sent)
            answered << line + QStringLiteral(" < ok");
        // The buffer line is refreshed only on the status tick, and a burst can be answered
        // whole between two ticks: the last replies may still be on their way.
        QVERIFY(waitUntil([&]() { return endsWithLines(consoleLines(), answered); }));
    }

    // Each report follows one that set the offset WCO:0.500,1.000,1.500 and carries none itself,
    // so workX is its own X minus 0.5: 2.000 gives 1.5, 5.250 gives 4.75, 0.500 gives 0.
    void statusReportsDriveTheStateDisplay_data()
    {
        QTest::addColumn<ScriptedController::Transport>("transport");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stateText");
        QTest::addColumn<QString>("backColor");
        QTest::addColumn<QString>("machineX");
        QTest::addColumn<double>("workX");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("spindleOn");
        QTest::addColumn<QString>("pins");
        QTest::addColumn<QString>("speed");
        const QList<QPair<const char *, ScriptedController::Transport>> transports = {
            {"pty", ScriptedController::SerialPty}, {"tcp", ScriptedController::LoopbackTcp}};
        for (const auto &transport : transports) {
            const QByteArray prefix = QByteArray(transport.first) + ": ";
            QTest::newRow(prefix + "hold keeps the last offset")
                << transport.second << "<Hold:0|MPos:2.000,2.000,3.000|FS:0,0>" << "Hold" << "进给保持" << "yellow"
                << "2.000" << 1.5 << true << false << "" << "F/S: 0 / 0";
            QTest::newRow(prefix + "run with spindle and pins")
                << transport.second << "<Run|MPos:5.250,2.000,3.000|FS:500,12000|Ov:100,100,100|Pn:XZ|A:S>" << "Run"
                << "运行" << "lime" << "5.250" << 4.75 << false << true << "PS: XZ / AS: S" << "F/S: 500 / 12000";
            QTest::newRow(prefix + "overrides without accessories stop the spindle")
                << transport.second << "<Jog|MPos:0.500,2.000,3.000|FS:100,0|Ov:100,100,100>" << "Jog" << "手动进给"
                << "#00e676" << "0.500" << 0.0 << false << false << "" << "F/S: 100 / 0";
            QTest::newRow(prefix + "door with a sub-state is unknown")
                << transport.second << "<Door:1|MPos:1.000,2.000,3.000|FS:0,0>" << "Unknown" << "未知" << "#795548"
                << "1.000" << 0.5 << false << false << "" << "F/S: 0 / 0";
            QTest::newRow(prefix + "alarm")
                << transport.second << "<Alarm|MPos:1.000,2.000,3.000|FS:0,0>" << "Alarm" << "报警" << "#d50000"
                << "1.000" << 0.5 << false << false << "" << "F/S: 0 / 0";
        }
    }
    void statusReportsDriveTheStateDisplay()
    {
        QFETCH(ScriptedController::Transport, transport);
        QFETCH(QString, report);
        QFETCH(QString, caption);
        QFETCH(QString, stateText);
        QFETCH(QString, backColor);
        QFETCH(QString, machineX);
        QFETCH(double, workX);
        QFETCH(bool, paused);
        QFETCH(bool, spindleOn);
        QFETCH(QString, pins);
        QFETCH(QString, speed);
        connectTo(transport);
        controller->statusReport = QStringLiteral("<Idle|MPos:1.000,2.000,3.000|FS:0,0|WCO:0.500,1.000,1.500>");
        auto *workDisplay = widget<QLCDNumber>("txtWPosX");
        // This is 1.000 - 0.500. Waiting for it proves that the offset has arrived; swapping the
        // report earlier could leave the window without one.
        QVERIFY(waitUntil([&]() { return qFuzzyCompare(workDisplay->value(), 0.5); }));

        // The controller sends WCO only now and then: later reports use the kept offset.
        controller->statusReport = report;
        // Only the caption is awaited. What follows is compared at once, so one report has to
        // update the whole display in one go.
        QVERIFY(waitUntil([&]() { return status() == caption; }));
        QCOMPARE(widget<QLineEdit>("new_txt_zhuangtai")->text(), stateText);
        QVERIFY(widget<QLineEdit>("txtStatus")->styleSheet().contains(QStringLiteral("background-color: ") + backColor));
        QCOMPARE(widget<QLineEdit>("txtMPosX")->text(), machineX);
        QCOMPARE(workDisplay->value(), workX);
        QCOMPARE(widget<QToolButton>("cmdFilePause")->isChecked(), paused);
        QCOMPARE(widget<QToolButton>("cmdSpindle")->isChecked(), spindleOn);
        QCOMPARE(window->pinStateText(), pins);
        QCOMPARE(window->speedStateText(), speed);
    }

    void rotaryAxesAreShownWhenEnabled()
    {
        // Switched on before the connect, so that reports are read with the rotary axes from the
        // start.
        window->findChild<frmSettings *>()->setUseRotary(true);
        connectTo(ScriptedController::SerialPty);
        controller->statusReport =
            QStringLiteral("<Idle|MPos:1.000,2.000,3.000,45.000,90.000|FS:0,0|WCO:0.000,0.000,0.000,5.000,10.000>");
        QVERIFY(waitUntil([&]() { return widget<QLineEdit>("txtMPosA")->text() == QLatin1String("45.000"); }));
        QCOMPARE(widget<QLineEdit>("txtMPosB")->text(), QStringLiteral("90.000"));
        // Work is machine minus offset on these axes too: B is 90 - 10 = 80, A is 45 - 5 = 40.
        QVERIFY(waitUntil([&]() { return qFuzzyCompare(widget<QLCDNumber>("txtWPosB")->value(), 80.0); }));
        QCOMPARE(widget<QLCDNumber>("txtWPosA")->value(), 40.0);
    }

    // Of zeroing and homing, Idle allows both, an alarm homing alone, a run not even that. Homing
    // stays open in an alarm because in Grbl it is one of the ways out of it.
    void stateButtonsFollowTheState()
    {
        connectTo(ScriptedController::SerialPty);
        QVERIFY(widget<QToolButton>("cmdZeroX")->isEnabled());
        QVERIFY(widget<QToolButton>("cmdHome")->isEnabled());
        controller->statusReport = QStringLiteral("<Alarm|MPos:0.000,0.000,0.000|FS:0,0>");
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Alarm"); }));
        QVERIFY(!widget<QToolButton>("cmdZeroX")->isEnabled());
        QVERIFY(widget<QToolButton>("cmdHome")->isEnabled());
        controller->statusReport = QStringLiteral("<Run|MPos:0.000,0.000,0.000|FS:0,0>");
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Run"); }));
        QVERIFY(!widget<QToolButton>("cmdHome")->isEnabled());
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("chkTestMode"))->isEnabled());
    }

    // A report lost on the line must not stop the polling; a silent controller is shown.
    void aSilentControllerIsShownAndPollingGoesOn_data() { addTransports(); }
    // A banner written before the port was opened (the controller's start-up) answers nothing
    // the window asked: taken for the reset's answer, the real answer would look like a
    // controller that restarted by itself and cost another reset.
    void aBannerFromBeforeTheConnectIsNoAnswer()
    {
        // connectTo() is not used because the banner has to be written before the window opens the
        // port; the pseudo-terminal keeps the bytes until then.
        controller = std::make_unique<ScriptedController>(ScriptedController::SerialPty);
        controller->sendLines({QString(), ScriptedController::banner()});
        mirabel::test::chooseSerialController(*window, controller->deviceName());
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }, 5000));
        // Three more polls give a mistaken second reset the time to show itself; a check right
        // after Idle could come too early.
        const int asked = controller->statusRequests();
        QVERIFY(waitUntil([&]() { return controller->statusRequests() >= asked + 3; }));
        QCOMPARE(controller->softResets(), 1);
    }

    // The banner lost on a noisy line: the window resets once more instead of waiting for good.
    void anUnansweredResetIsSentAgain()
    {
        connectTo(ScriptedController::SerialPty, false);
        // ResetWatch repeats after 3 s without a banner; the 10 s leave room for a slow machine.
        QVERIFY(waitUntil([&]() { return controller->softResets() == 2; }, 10000));
        QVERIFY(consoleLines().contains(resetAgainConsoleText()));
        QVERIFY(!window->isControllerReady());

        controller->sendLines({QString(), ScriptedController::banner()});
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }));
        typeCommand(QStringLiteral("$I"));
        QVERIFY(waitUntil([&]() { return consoleLines().contains(QStringLiteral("$I < ok")); }));
        QCOMPARE(controller->softResets(), 2);
    }

    void aSilentControllerIsShownAndPollingGoesOn()
    {
        QFETCH(ScriptedController::Transport, transport);
        connectTo(transport);
        // Only the reports stop. The connection stays open, so silence is all the window has to go
        // by.
        controller->answerStatusRequests = false;
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("No answer"); }));
        const int asked = controller->statusRequests();
        QVERIFY(waitUntil([&]() { return controller->statusRequests() >= asked + 2; }));

        controller->answerStatusRequests = true;
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }));
        QCOMPARE(widget<QLineEdit>("new_txt_zhuangtai")->text(), QStringLiteral("空闲"));
    }

    // The controller restarts by itself: the banner arrives unasked. Lines still on their way
    // are answered by the restarted controller; those replies must not count for later
    // commands, so the window resets once more and counts nothing until that banner.
    void aHardwareResetStartsTheDialogueOver_data() { addTransports(); }
    void aHardwareResetStartsTheDialogueOver()
    {
        QFETCH(ScriptedController::Transport, transport);
        connectTo(transport);
        controller->answerCommands = false;
        // Thirty lines are more than the buffer rule admits, so some are at the controller and
        // some still in the window when the restart comes.
        for (int i = 0; i < 30; ++i)
            window->sendCommand(QStringLiteral("G1X%1Y%1F100").arg(i), PlainCommandMarker, false);
        QVERIFY(waitUntil([&]() { return controller->heldCommands() > 0; }));

        // The window's own reset stays unanswered for now, which keeps open the time between it
        // and its banner that the checks below look into.
        controller->answerResets = false;
        controller->sendLines({QString(), ScriptedController::banner()});
        QVERIFY(waitUntil([&]() { return controller->softResets() == 2; }));
        QCOMPARE(consoleLines().last(), ScriptedController::banner());
        QVERIFY(!window->isControllerReady());
        // The thirty lines are gone from both lists. The one entry left counts 9 characters, while
        // the shortest of them, "G1X0Y0F100", has 10.
        QVERIFY(waitUntil([&]() { return window->bufferStateText() == QLatin1String("Buffer: 9 / 1 / 0"); }));

        // Two stale replies, then the banner that answers the window's reset.
        controller->answerCommands = true;
        // Drops the lines from before the restart, so that commandLines() below shows only what is
        // sent from here on.
        controller->clearRecords();
        controller->sendLines({QStringLiteral("ok"), QStringLiteral("ok"), QString(), ScriptedController::banner()});
        QVERIFY(waitUntil([&]() { return window->isControllerReady(); }));
        QVERIFY(waitForEmptyLists());
        typeCommand(QStringLiteral("$I"));
        QVERIFY(waitUntil([&]() { return consoleLines().contains(QStringLiteral("$I < ok")); }));
        QCOMPARE(controller->commandLines(), QStringList{QStringLiteral("$I")});
        // The two stale replies are not printed either: a line with nothing but "ok" would be one
        // of them.
        QCOMPARE(consoleLines().count(QStringLiteral("ok")), 0);
    }

    void disconnectAndReconnect_data() { addTransports(); }
    void disconnectAndReconnect()
    {
        QFETCH(ScriptedController::Transport, transport);
        connectTo(transport);
        auto *connectButton = widget<QPushButton>("btnConnect");
        QTest::mouseClick(connectButton, Qt::LeftButton);
        // Compared without waiting: the click itself closes the connection and sets the widgets
        // back.
        QCOMPARE(connectButton->text(), QStringLiteral("Connect"));
        QCOMPARE(status(), QStringLiteral("Not connected"));
        QVERIFY(widget<QComboBox>("comboInterface")->isEnabled());
        QVERIFY(!widget<QWidget>("grpState")->isEnabled());

        QTest::mouseClick(connectButton, Qt::LeftButton);
        // The same controller is used again with its records uncleared, so the reset of the second
        // connect is number two.
        QVERIFY(waitUntil([&]() { return controller->softResets() == 2; }));
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }));
        typeCommand(QStringLiteral("$I"));
        QVERIFY(waitUntil([&]() { return consoleLines().contains(QStringLiteral("$I < ok")); }));
    }

    void closingTheWindowReleasesTheMotors_data() { addTransports(); }
    void closingTheWindowReleasesTheMotors()
    {
        QFETCH(ScriptedController::Transport, transport);
        connectTo(transport);
        window->close();
        window.reset();
        // The window is gone by now, so the byte must have been handed over before the link was
        // closed. endsWith() also says that no other realtime byte came after it.
        QVERIFY(waitUntil([&]() { return controller->realtimeBytes().endsWith('\x17'); }));
        if (transport == ScriptedController::LoopbackTcp)
            QCOMPARE(controller->packetTypes().last(), quint8(Pakt::RealtimePacket));
    }

    void framedRequestsAreExactPackets()
    {
        connectTo(ScriptedController::LoopbackTcp);
        // Written out byte by byte and not built with encodePacket(), so that a change in the
        // encoder shows. The length is needed because of the zero bytes, at which the constructor
        // would stop otherwise. The last byte is the question mark.
        const QByteArray statusRequest("\x55\x01\x00\x00\x00\x01\xCA\x00\x3F", 9);
        QVERIFY(controller->rawBytes().contains(statusRequest));
        const QByteArray softReset = Pakt::encodePacket(Pakt::ControlPacket, 0, QByteArray(1, '\x18'));
        // Nothing may go out ahead of the reset, so the stream has to begin with it.
        QVERIFY(controller->rawBytes().startsWith(softReset));

        // With the records empty and status requests unanswered, the polling is meant to stay out
        // of the bytes looked at below.
        controller->clearRecords();
        controller->answerStatusRequests = false;
        typeCommand(QStringLiteral("g0 x1"));
        QVERIFY(waitUntil([&]() { return controller->commandLines().size() == 1; }));
        QVERIFY(controller->rawBytes().contains(Pakt::encodePacket(Pakt::CommandPacket, 0, QByteArray("G0 X1\r"))));
        QVERIFY(!controller->packetTypes().contains(Pakt::RealtimePacket));
    }

    // Replies packed together, behind noise and a broken header, all arrive in order.
    void framedRepliesSurviveNoiseAndComeInOrder()
    {
        connectTo(ScriptedController::LoopbackTcp);
        controller->answerCommands = false;
        const QStringList commands = {"$I", "$G", "$N", "$C"};
        for (const QString &command : commands)
            typeCommand(command);
        QVERIFY(waitUntil([&]() { return controller->heldCommands() == 4; }));

        const QByteArray ok = Pakt::encodePacket(Pakt::CommandPacket, 0, QByteArray("ok"));
        QByteArray wrongVersion = ok;
        wrongVersion[1] = 2;
        QByteArray badChecksum = ok;
        // An exclusive or with a non-zero mask changes the byte whatever its value is.
        badChecksum[6] = char(badChecksum[6] ^ 0x5A);
        // One write with everything in it. The receiver has to find the next good packet after
        // each fault: four good ones face four held commands, so if one is swallowed along with
        // the noise, the last command stays unanswered.
        controller->sendRaw(QByteArray("noise") + wrongVersion + badChecksum + ok + ok + ok + ok);

        QStringList answered;
        for (const QString &command : commands)
            answered << command + QStringLiteral(" < ok");
        QVERIFY2(waitUntil([&]() { return endsWithLines(consoleLines(), answered); }),
                 qPrintable(consoleLines().join(QLatin1Char('|'))));
    }

    // One packet may carry several controller lines, whatever their line ends; blank ones and
    // the spaces around a line are no part of a reply.
    void framedPayloadOfSeveralLinesIsTakenLineByLine_data()
    {
        // The three payloads hold the same five lines and differ in line ends, blank lines and
        // spaces alone, so one expected result serves them all.
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("CR LF") << QByteArray("[VER:1.1h:]\r\n[OPT:V,15,128]\r\nok\r\n$N0=\r\nok");
        QTest::newRow("LF") << QByteArray("[VER:1.1h:]\n[OPT:V,15,128]\nok\n$N0=\nok\n");
        QTest::newRow("CR, blank lines, spaces") << QByteArray("\r\n[VER:1.1h:]\r\r\n  [OPT:V,15,128]\rok \n\n\t$N0=\rok\r\n");
    }

    void framedPayloadOfSeveralLinesIsTakenLineByLine()
    {
        QFETCH(QByteArray, payload);
        connectTo(ScriptedController::LoopbackTcp);
        // Otherwise the controller would send its own ok, and the payload would find no open
        // command.
        controller->answerCommands = false;
        typeCommand(QStringLiteral("$I"));
        typeCommand(QStringLiteral("$N"));
        QVERIFY(waitUntil([&]() { return controller->heldCommands() == 2; }));

        controller->sendRaw(Pakt::encodePacket(Pakt::CommandPacket, 0, payload));
        // Each ok closes a reply, also in the middle of a packet: the first three lines go to $I,
        // the last two to $N.
        const QStringList answered{"$I < [VER:1.1h:]", "[OPT:V,15,128]", "ok", "$N < $N0=", "ok"};
        QVERIFY2(waitUntil([&]() { return endsWithLines(consoleLines(), answered); }),
                 qPrintable(consoleLines().join(QLatin1Char('|'))));
    }

    void aClosedConnectionIsShown()
    {
        connectTo(ScriptedController::LoopbackTcp);
        // The far end hangs up, with no click by the operator; the window has to go back to its
        // unconnected look by itself.
        controller->disconnectPeer();
        QVERIFY(waitUntil([&]() { return widget<QPushButton>("btnConnect")->text() == QLatin1String("Connect"); }));
        QCOMPARE(status(), QStringLiteral("Not connected"));
        // The console has to tell what happened, since the status alone looks like a disconnect
        // the operator asked for.
        QVERIFY(consoleLines().last().startsWith(QStringLiteral("Connection lost")));
    }
};

MIRABEL_TEST_MAIN(tst_DialogueE2E)
#include "tst_dialogue_e2e.moc"
