// The controller dialogue against the virtual controller, on a real pseudo-terminal (plain
// line protocol) and over real loopback TCP (framed packets): what an operator sees in the
// window and what the controller received.
#include "app/frmmain.h"
#include "grblsimulator.h"
#include "ptyfrontend.h"
#include "settings/frmsettings.h"
#include "tcpfrontend.h"
#include "testsupport.h"
#include "widgets/combobox.h"

#include <QComboBox>
#include <QFile>
#include <QStandardPaths>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using mirabel::sim::GrblSimulator;
using mirabel::sim::PtyFrontEnd;
using mirabel::sim::SimOptions;
using mirabel::sim::TcpFrontEnd;
using mirabel::test::waitUntil;

namespace {

enum Transport { Pty, Tcp };

// The virtual controller in this process, served on one of its two front ends.
struct VirtualController
{
    VirtualController(Transport transport, const SimOptions &options)
        : simulator(options)
    {
        QString error;
        if (transport == Pty) {
            pty = std::make_unique<PtyFrontEnd>(simulator);
            if (!pty->open(&error))
                qFatal("%s", qPrintable(error));
        } else {
            tcp = std::make_unique<TcpFrontEnd>(simulator);
            if (!tcp->listen(QHostAddress::LocalHost, 0, false, &error))
                qFatal("%s", qPrintable(error));
        }
        simulator.start();
    }

    QStringList receivedLines() const
    {
        QStringList lines;
        for (const QByteArray &line : simulator.receivedLines())
            lines << QString::fromLatin1(line);
        return lines;
    }

    GrblSimulator simulator;
    std::unique_ptr<PtyFrontEnd> pty;
    std::unique_ptr<TcpFrontEnd> tcp;
};

} // namespace

Q_DECLARE_METATYPE(Transport)

class tst_DialogueSim : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    std::unique_ptr<VirtualController> controller;

    template<typename T>
    T *widget(const char *name)
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }

    QString status() { return widget<QLineEdit>("txtStatus")->text(); }
    QString console() { return widget<QPlainTextEdit>("txtConsole")->toPlainText(); }
    QStringList consoleLines() { return console().split(QLatin1Char('\n')); }

    static void addTransports()
    {
        QTest::addColumn<Transport>("transport");
        QTest::newRow("pty") << Pty;
        QTest::newRow("tcp") << Tcp;
    }

    void connectTo(Transport transport, SimOptions options = SimOptions())
    {
        if (options.speed == 1.0)
            options.speed = 20;
        controller = std::make_unique<VirtualController>(transport, options);
        auto *interface = widget<QComboBox>("comboInterface");
        if (transport == Pty) {
            interface->addItem(controller->pty->devicePath());
            interface->setCurrentText(controller->pty->devicePath());
            widget<QComboBox>("comboProtocol")->setCurrentIndex(0);
        } else {
            interface->setCurrentText(QStringLiteral("ETHERNET"));
            window->findChild<frmSettings *>()->setIpAddress(QStringLiteral("127.0.0.1"));
            window->setControllerTcpPort(controller->tcp->port());
        }
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }, 5000));
    }

    void typeCommand(const QString &text)
    {
        auto *box = widget<ComboBox>("cboCommand");
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }

    bool waitForAnswer(const QString &consoleLine, int timeoutMs = 5000)
    {
        return waitUntil([&]() { return consoleLines().contains(consoleLine); }, timeoutMs);
    }

private slots:
    void init()
    {
        // Every test starts from the defaults, whatever the previous window saved.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                      + QStringLiteral("/settings.ini"));
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        window.reset();
        controller.reset();
    }

    void connectingResetsTheController_data() { addTransports(); }
    void connectingResetsTheController()
    {
        QFETCH(Transport, transport);
        connectTo(transport);
        QCOMPARE(widget<QLineEdit>("new_txt_zhuangtai")->text(), QStringLiteral("空闲"));
        typeCommand(QStringLiteral("$I"));
        QVERIFY(waitUntil([&]() { return console().contains(QStringLiteral("$I < [VER:")); }));
        QVERIFY(waitForAnswer(QStringLiteral("ok")));
        QCOMPARE(controller->receivedLines(), QStringList{QStringLiteral("$I")});
    }

    void multiLineRepliesStayUnderTheirCommands_data() { addTransports(); }
    void multiLineRepliesStayUnderTheirCommands()
    {
        QFETCH(Transport, transport);
        connectTo(transport);
        typeCommand(QStringLiteral("$#"));
        typeCommand(QStringLiteral("$G"));
        typeCommand(QStringLiteral("g99"));
        QVERIFY(waitForAnswer(QStringLiteral("ERROR: Unsupported command")));

        const QStringList lines = consoleLines();
        const int offsets = lines.indexOf(QRegularExpression(QStringLiteral("^\\$# < \\[G54:.*\\]$")));
        const int parser = lines.indexOf(QRegularExpression(QStringLiteral("^\\$G < \\[GC:.*\\]$")));
        const int error = lines.indexOf(QStringLiteral("g99 < error:20"));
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
            sent << modes.at(i % modes.size()) + QStringLiteral(" F%1").arg(100 + i);
            window->sendCommand(sent.last());
        }
        QVERIFY(waitUntil([&]() { return controller->receivedLines().size() == sent.size(); }, 30000));
        QVERIFY(waitUntil([&]() { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }));
        QCOMPARE(controller->receivedLines(), sent);
        QCOMPARE(controller->simulator.bytesLost(), qint64(0));

        QStringList answered;
        for (const QString &line : sent)
            answered << line + QStringLiteral(" < ok");
        const QStringList lines = consoleLines();
        QCOMPARE(lines.mid(lines.size() - answered.size()), answered);
    }

    void statusReportsShowTheMachine_data() { addTransports(); }
    void statusReportsShowTheMachine()
    {
        QFETCH(Transport, transport);
        SimOptions realTime;
        realTime.speed = 2;
        connectTo(transport, realTime);
        typeCommand(QStringLiteral("G1 X5 Y2 F600"));
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Run"); }));
        QVERIFY(widget<QLineEdit>("txtStatus")->styleSheet().contains(QStringLiteral("lime")));
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(waitUntil([&]() { return widget<QLineEdit>("txtMPosX")->text() == QLatin1String("5.000"); }));
        QCOMPARE(widget<QLineEdit>("txtMPosY")->text(), QStringLiteral("2.000"));

        // The offset arrives in one report and is kept for the later ones.
        typeCommand(QStringLiteral("G92 X1"));
        auto *workX = widget<QLCDNumber>("txtWPosX");
        QVERIFY(waitUntil([&]() { return qFuzzyCompare(workX->value(), 1.0); }));
        QCOMPARE(window->speedStateText(), QStringLiteral("F/S: 0 / 0"));

        typeCommand(QStringLiteral("M3 S1000"));
        QVERIFY(waitUntil([&]() { return widget<QToolButton>("cmdSpindle")->isChecked(); }));
        QVERIFY(window->pinStateText().contains(QStringLiteral("AS: S")));
        typeCommand(QStringLiteral("M5"));
        QVERIFY(waitUntil([&]() { return !widget<QToolButton>("cmdSpindle")->isChecked(); }));
    }

    void aControllerRestartingByItselfEmptiesTheLists_data() { addTransports(); }
    void aControllerRestartingByItselfEmptiesTheLists()
    {
        QFETCH(Transport, transport);
        SimOptions options;
        options.resetAfter = 3;
        connectTo(transport, options);
        for (int i = 0; i < 8; ++i)
            window->sendCommand(QStringLiteral("G4 P0.%1").arg(i + 1));
        QVERIFY(waitUntil([&]() { return consoleLines().last().startsWith(QStringLiteral("Grbl 1.1")); }));
        // The window resets the restarted controller once more before it counts replies again.
        QVERIFY(waitUntil([&]() { return window->isControllerReady(); }));
        QVERIFY(waitUntil([&]() { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }));

        typeCommand(QStringLiteral("$I"));
        QVERIFY2(waitUntil([&]() { return console().contains(QStringLiteral("$I < [VER:")); }),
                 qPrintable(consoleLines().join(QLatin1Char('|'))));
    }

    void aDroppedLinkLeavesTheWindowDisconnected_data() { addTransports(); }
    void aDroppedLinkLeavesTheWindowDisconnected()
    {
        QFETCH(Transport, transport);
        SimOptions options;
        options.dropAfter = 2;
        connectTo(transport, options);
        for (int i = 0; i < 5; ++i)
            window->sendCommand(QStringLiteral("G4 P0.0%1").arg(i + 1));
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
        QCOMPARE(status(), QStringLiteral("Not connected"));
        QTest::mouseClick(connectButton, Qt::LeftButton);
        QVERIFY(waitUntil([&]() { return status() == QLatin1String("Idle"); }));
        typeCommand(QStringLiteral("$G"));
        QVERIFY(waitUntil([&]() { return console().contains(QStringLiteral("$G < [GC:")); }));
    }
};

MIRABEL_TEST_MAIN(tst_DialogueSim)
#include "tst_dialogue_sim.moc"
