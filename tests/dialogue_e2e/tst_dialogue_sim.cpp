// The controller dialogue against the virtual controller, on a real pseudo-terminal (plain
// line protocol) and over real loopback TCP (framed packets): what an operator sees in the
// window and what the controller received.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "widgets/combobox.h"

#include <QComboBox>
#include <QFile>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <memory>

using mirabel::sim::SimOptions;
using mirabel::test::ControllerFixture;
using mirabel::test::waitUntil;

using Transport = ControllerFixture::Transport;
// Short names for the two enum values, used in the data rows and in the tests that run over one
// transport only.
constexpr Transport Pty = Transport::Serial;
constexpr Transport Tcp = Transport::Tcp;

// QTest::addColumn and QFETCH carry the transport in a QVariant, so the enum has to be declared as
// a metatype, at global scope and ahead of its first use in the class.
Q_DECLARE_METATYPE(ControllerFixture::Transport)

class tst_DialogueSim : public QObject
{
    Q_OBJECT

private:
    // Both are rebuilt for every test and every data row. The controller stays null until
    // connectTo() or the test itself creates it.
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;

    // Looks the widget up again on each call, so no pointer outlives the window that init()
    // replaces. The helpers below dereference the result directly, so the name must be an object
    // name that exists in the window with type T.
    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    QString status() { return widget<QLineEdit>("txtStatus")->text(); }
    QString console() { return widget<QPlainTextEdit>("txtConsole")->toPlainText(); }
    // Lines keep their order and empty lines are kept, so the tests can check what stands directly
    // before or after a given line.
    QStringList consoleLines() { return console().split(QLatin1Char('\n')); }

    // Gives a test one run per transport. Qt Test calls init() and cleanup() around each row, so
    // the two runs share neither window nor controller.
    static void addTransports()
    {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("pty") << Pty;
        QTest::newRow("tcp") << Tcp;
    }

    // Brings a test to the point where it can type commands: the controller runs, the window is
    // connected and shows Idle. Options go to the fixture's constructor, so a test has to set them
    // before this call; noise is the exception and is switched on later through the simulator.
    void connectTo(Transport transport, const SimOptions &options = ControllerFixture::defaultOptions())
    {
        controller = std::make_unique<ControllerFixture>(transport, options);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        mirabel::test::chooseController(*window, *controller);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }, 5000));
    }

    void typeCommand(const QString &text) { mirabel::test::typeCommand(*window, text); }

    // What the virtual controller received; an external controller keeps no such record.
    // What the controller received, the parser tick's "$G" queries (about one a second,
    // tested with job control) left out.
    QStringList receivedLines()
    {
        // Needs the virtual controller: simulator() is dereferenced, so callers test it for null
        // first. The filter cannot tell a polled "$G" from one a test typed, so a typed "$G"
        // cannot be checked through this list.
        QStringList lines;
        for (const QByteArray &line : controller->simulator()->receivedLines()) {
            if (line != "$G")
                lines << QString::fromLatin1(line);
        }
        return lines;
    }

    // MIRABEL_TEST_CONTROLLER points the tests at another controller, which injects no faults.
    static bool usesExternalController() { return !qEnvironmentVariableIsEmpty("MIRABEL_TEST_CONTROLLER"); }

    // Compares whole lines: waiting for "ok" is not satisfied by "G90 F100 < ok", only by an "ok"
    // alone on its line, as it ends a multi-line reply. A matching line already in the console
    // satisfies it at once.
    bool waitForAnswer(const QString &consoleLine, int timeoutMs = 5000)
    {
        return waitUntil([&]() { return consoleLines().contains(consoleLine); }, timeoutMs);
    }

private slots:
    void init()
    {
        // Cleared before the window is built, so that settings saved by an earlier test cannot
        // reach this one.
        mirabel::test::forgetSavedSettings();
        window = std::make_unique<frmMain>();
        window->show();
        // The tests click with simulated mouse events, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The window goes first, while the controller it may still be connected to exists. Either
        // pointer may be null here, for instance after a skipped test.
        window.reset();
        controller.reset();
    }

    // "--interface /dev/pts/N": a device that the port list does not show is still chosen and opened.
    void theInterfaceOptionTakesADevicePath()
    {
        // Does not use connectTo(), because there chooseController() picks the interface, and here
        // preselectInterface() has to do it.
        controller = std::make_unique<ControllerFixture>(Pty);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        if (controller->transport() != Pty)
            QSKIP("the external controller is not on a serial device");
        auto *interface = widget<QComboBox>("comboInterface");
        const QString before = interface->currentText();
        // An unknown name must leave the selection as it was and say so in the console.
        window->preselectInterface(QStringLiteral("/dev/mirabel-no-such-port"));
        QCOMPARE(interface->currentText(), before);
        QVERIFY(console().contains(QStringLiteral("There is no interface named /dev/mirabel-no-such-port")));

        window->preselectInterface(controller->devicePath());
        QCOMPARE(interface->currentText(), controller->devicePath());
        // chooseController() is bypassed, so the protocol has to be chosen here before connecting.
        widget<QComboBox>("comboProtocol")->setCurrentIndex(0);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }, 5000));
    }

    void connectingResetsTheController_data()
    {
        QTest::addColumn<Transport>("transport");
        // The firmware travels as a plain int, which needs no metatype declaration, and is cast
        // back to the enum in the test.
        QTest::addColumn<int>("firmware");
        QTest::newRow("pty, grbl") << Pty << int(mirabel::sim::Firmware::Grbl);
        QTest::newRow("tcp, grbl") << Tcp << int(mirabel::sim::Firmware::Grbl);
        QTest::newRow("pty, grblHAL") << Pty << int(mirabel::sim::Firmware::GrblHal);
        QTest::newRow("tcp, grblHAL") << Tcp << int(mirabel::sim::Firmware::GrblHal);
    }
    void connectingResetsTheController()
    {
        QFETCH(Transport, transport);
        QFETCH(int, firmware);
        if (firmware != int(mirabel::sim::Firmware::Grbl) && usesExternalController())
            QSKIP("the firmware variant is the virtual controller's");
        SimOptions options = ControllerFixture::defaultOptions();
        options.firmware = mirabel::sim::Firmware(firmware);
        connectTo(transport, options);
        QCOMPARE(widget<QLineEdit>("new_txt_zhuangtai")->text(), QStringLiteral("空闲"));
        typeCommand(QStringLiteral("$I"));
        QVERIFY(waitUntil([&]() { return console().contains(QStringLiteral("$I < [VER:")); }));
        QVERIFY(waitForAnswer(QStringLiteral("ok")));
        // Apart from the filtered "$G", the typed "$I" must be the only line received, so
        // connecting itself may send no other.
        if (controller->simulator())
            QCOMPARE(receivedLines(), QStringList{QStringLiteral("$I")});
    }

    void multiLineRepliesStayUnderTheirCommands_data() { addTransports(); }
    void multiLineRepliesStayUnderTheirCommands()
    {
        QFETCH(Transport, transport);
        connectTo(transport);
        // The three are typed without waiting for replies, so each answer has to be matched to its
        // command by order alone.
        typeCommand(QStringLiteral("$#"));
        typeCommand(QStringLiteral("$G"));
        typeCommand(QStringLiteral("g99"));
        QVERIFY(waitForAnswer(QStringLiteral("ERROR: Unsupported command")));

        const QStringList lines = consoleLines();
        // The expected order is "$# < [G54:...]", further offset lines, "[PRB:...]", "ok", "$G <
        // [GC:...]", "ok", "g99 < error:20" and the error text. Only the first line of a reply
        // carries its command.
        const int offsets = lines.indexOf(QRegularExpression(QStringLiteral("^\\$# < \\[G54:.*\\]$")));
        const int parser = lines.indexOf(QRegularExpression(QStringLiteral("^\\$G < \\[GC:.*\\]$")));
        const int error = lines.indexOf(QStringLiteral("g99 < error:20"));
        // indexOf() gives -1 for a missing line. Checking the order first also keeps the neighbour
        // lookups below within the list.
        QVERIFY2(offsets >= 0 && parser > offsets && error > parser, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.at(parser - 1), QStringLiteral("ok"));
        QVERIFY(lines.at(parser - 2).startsWith(QStringLiteral("[PRB:")));
        QCOMPARE(lines.at(error - 1), QStringLiteral("ok"));
        QCOMPARE(lines.at(error + 1), QStringLiteral("ERROR: Unsupported command"));
    }

    // Hundreds of commands at once: nothing lost in the controller's buffer, replies in order.
    void aBurstReachesTheControllerWhole_data() { addTransports(); }
    void aBurstReachesTheControllerWhole()
    {
        QFETCH(Transport, transport);
        connectTo(transport);
        const QStringList modes = {"G90", "G21", "G17", "G94", "G91", "G54"};
        QStringList sent;
        for (int i = 0; i < 360; ++i) {
            // The feed rate makes every command unique, so a lost or swapped one shows: i = 0
            // gives "G90 F100", i = 7 gives "G21 F107", i = 359 gives "G54 F459".
            sent << modes.at(i % modes.size()) + QStringLiteral(" F%1").arg(100 + i);
            window->sendCommand(sent.last());
        }
        QStringList answered;
        for (const QString &line : sent)
            answered << line + QStringLiteral(" < ok");
        QVERIFY(waitUntil([&]() { return consoleLines().endsWith(answered.last()); }, 30000));
        const QStringList lines = consoleLines();
        // Only the tail is compared, which leaves out what connecting printed. The 360 answers
        // must stand there in order with nothing in between.
        QCOMPARE(lines.mid(lines.size() - answered.size()), answered);
        if (controller->simulator()) {
            QCOMPARE(receivedLines(), sent);
            QCOMPARE(controller->simulator()->bytesLost(), qint64(0));
        }
    }

    void statusReportsShowTheMachine_data() { addTransports(); }
    void statusReportsShowTheMachine()
    {
        QFETCH(Transport, transport);
        // Slow enough that a report sees the machine running.
        SimOptions slow = ControllerFixture::defaultOptions();
        slow.speed = 2;
        connectTo(transport, slow);
        // In machine coordinates, so that no work offset another controller keeps moves the target.
        typeCommand(QStringLiteral("G53 G1 X5 Y2 F600"));
        // Another controller may finish the move before a report catches it running.
        if (controller->simulator()) {
            // Run has to be seen before waiting for Idle, since the status is still Idle from
            // connecting and that wait could pass before the move began.
            QVERIFY(waitUntil([&]() { return status() == QLatin1String("Run"); }));
            QVERIFY(widget<QLineEdit>("txtStatus")->styleSheet().contains(QStringLiteral("lime")));
        }
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }, 10000));
        // Where the Run check was skipped, this wait is what shows that the move has finished.
        QVERIFY(waitUntil([&]() { return widget<QLineEdit>("txtMPosX")->text() == QLatin1String("5.000"); }));
        QCOMPARE(widget<QLineEdit>("txtMPosY")->text(), QStringLiteral("2.000"));

        // The offset arrives in one report and is kept for the later ones.
        typeCommand(QStringLiteral("G92 X1"));
        // G92 X1 makes the current point X1 without moving: machine X stays 5, so the total offset
        // is 4 and work X reads 5 - 4 = 1.
        auto *workX = widget<QLCDNumber>("txtWPosX");
        QVERIFY(waitUntil([&]() { return qFuzzyCompare(workX->value(), 1.0); }));
        QCOMPARE(window->speedStateText(), QStringLiteral("F/S: 0 / 0"));

        typeCommand(QStringLiteral("M3 S1000"));
        // The command is typed, not clicked, so the button can only follow what the controller
        // reports.
        QVERIFY(waitUntil([&]() { return widget<QToolButton>("cmdSpindle")->isChecked(); }));
        QVERIFY(window->pinStateText().contains(QStringLiteral("AS: S")));
        typeCommand(QStringLiteral("M5"));
        QVERIFY(waitUntil([&]() { return !widget<QToolButton>("cmdSpindle")->isChecked(); }));
    }

    void aControllerRestartingByItselfEmptiesTheLists_data() { addTransports(); }
    void aControllerRestartingByItselfEmptiesTheLists()
    {
        QFETCH(Transport, transport);
        if (usesExternalController())
            QSKIP("needs the virtual controller's fault injection");
        SimOptions options = ControllerFixture::defaultOptions();
        options.resetAfter = 3;
        connectTo(transport, options);
        // Dwells of 0.1 to 0.8 seconds keep commands waiting when the restart comes, so there is
        // something in the lists to empty.
        for (int i = 0; i < 8; ++i)
            window->sendCommand(QStringLiteral("G4 P0.%1").arg(i + 1));
        QVERIFY(waitUntil([&]() { return consoleLines().last().startsWith(QStringLiteral("Grbl 1.1")); }));
        // The window resets the restarted controller once more before it counts replies again.
        QVERIFY(waitUntil([&]() { return window->isControllerReady(); }));
        QVERIFY(waitUntil([&]() { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }));

        // A leftover entry would take this reply as its own, and "$I < " would not appear in front
        // of it.
        typeCommand(QStringLiteral("$I"));
        QVERIFY2(waitUntil([&]() { return console().contains(QStringLiteral("$I < [VER:")); }),
                 qPrintable(consoleLines().join(QLatin1Char('|'))));
    }

    void aDroppedLinkLeavesTheWindowDisconnected_data() { addTransports(); }
    void aDroppedLinkLeavesTheWindowDisconnected()
    {
        QFETCH(Transport, transport);
        if (usesExternalController())
            QSKIP("needs the virtual controller's fault injection");
        SimOptions options = ControllerFixture::defaultOptions();
        options.dropAfter = 2;
        connectTo(transport, options);
        for (int i = 0; i < 5; ++i)
            window->sendCommand(QStringLiteral("G4 P0.0%1").arg(i + 1));
        // The button text is waited for because the drop is noticed asynchronously; the status
        // must already have changed by then.
        QVERIFY(waitUntil([&]() { return widget<QPushButton>("btnConnect")->text() == QLatin1String("Connect"); }));
        QCOMPARE(status(), QStringLiteral("Not connected"));
        QVERIFY(waitUntil([&]() { return console().contains(QStringLiteral("Connection lost")); }));
        QVERIFY(widget<QComboBox>("comboInterface")->isEnabled());
    }

    void disconnectAndReconnect_data() { addTransports(); }
    void disconnectAndReconnect()
    {
        QFETCH(Transport, transport);
        connectTo(transport);
        auto *connectButton = widget<QPushButton>("btnConnect");
        QTest::mouseClick(connectButton, Qt::LeftButton);
        // Checked without waiting: disconnecting has to be complete when the click returns.
        QCOMPARE(status(), QStringLiteral("Not connected"));
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }));
        // The reply standing under its own command shows that nothing from the first connection is
        // still being counted.
        typeCommand(QStringLiteral("$G"));
        QVERIFY(waitUntil([&]() { return console().contains(QStringLiteral("$G < [GC:")); }));
    }

    void lostRepliesAreNoLongerCountedOutsideAJob()
    {
        if (usesExternalController())
            QSKIP("the noise is made by the virtual controller");
        connectTo(Pty);
        // Garbled bytes on the way back: some replies never arrive as replies, and the
        // controller, idle, has nothing more to say about them.
        controller->simulator()->setNoise(0.05);
        const auto forgotten = [&]() { return console().contains(QStringLiteral("they are no longer counted")); };
        // At most 10 batches of 20 commands, with up to 3 seconds of waiting after each. The noise
        // is random, so the loop stops as soon as the message appears, and the check after it
        // decides.
        for (int batch = 0; batch < 10 && !forgotten(); ++batch) {
            for (int i = 0; i < 20; ++i)
                window->sendCommand(QStringLiteral("G4 P0"));
            waitUntil(forgotten, 3000);
        }
        QVERIFY(forgotten());
        // The noise has to end before the final "$I", whose reply could otherwise be garbled as
        // well.
        controller->simulator()->setNoise(0);

        // Counted no more: the buffer empties, and a new command is answered under itself. A
        // command written just before the noise stopped may lose its reply too and wait for the
        // next second of idle reports; on a loaded two-core machine that took over 10 s once.
        const auto bufferEmpty = [&]() { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); };
        QVERIFY2(waitUntil(bufferEmpty, 30000), qPrintable(window->bufferStateText() + QLatin1Char('\n') + console()));
        typeCommand(QStringLiteral("$I"));
        QVERIFY(waitUntil([&]() { return console().contains(QStringLiteral("$I < [VER:")); }, 5000));
    }
};

// The class with Q_OBJECT lives in this .cpp file, so its moc output has to be included here,
// after the class definition.
MIRABEL_TEST_MAIN(tst_DialogueSim)
#include "tst_dialogue_sim.moc"
