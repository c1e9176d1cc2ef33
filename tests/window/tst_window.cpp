// The main window without a controller: its form and auto-connected slots, the derived
// enabled state, the connection selectors, the failure messages and the settings file.
#include "window/frmmain.h"
#include "settings/frmsettings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTextCodec>
#include <QToolButton>

#include <memory>

using mirabel::test::waitUntil;

namespace {

// Outside the class because a Qt message handler is a plain function and cannot carry an object.
// init() empties and fills it, everyAutoConnectedSlotFindsItsSignal() reads it.
QStringList wiringWarnings;

// Keeps the two kinds of message Qt prints when a slot named for auto-connection or a connect()
// call finds no partner. Nothing is passed on, so other messages vanish while this handler is
// installed.
void collectWiringWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && (message.contains(QLatin1String("No matching signal"))
                               || message.contains(QLatin1String("QObject::connect"))))
        wiringWarnings << message;
}

} // namespace

// Each test gets a new window with default settings from init(), and no controller is connected.
// The tests work the widgets by their object names, so renaming one in the form breaks them here.
class tst_Window : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;

    // Searches the current window on every call. A pointer obtained this way dies with the window,
    // so it must be fetched again after window is reset.
    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    // Splitting an empty text still gives one empty string, so last() has something to return even
    // when the console is empty.
    QString lastConsoleLine() { return widget<QPlainTextEdit>("txtConsole")->toPlainText().split('\n').last(); }
    // Looked up anew each time, because settingsSurviveARestart() replaces the window and its
    // dialog with it.
    frmSettings *settings() { return window->findChild<frmSettings *>(); }

    // Adds the name if the list lacks it, since a fixed list ignores setCurrentText() for an entry
    // it does not hold. Looking it up first avoids a duplicate.
    void selectInterface(const QString &name)
    {
        auto *interface = widget<QComboBox>("comboInterface");
        if (interface->findText(name) < 0)
            interface->addItem(name);
        interface->setCurrentText(name);
    }

private slots:
    void init()
    {
        // Must come before the window is built, or settings left by the previous test would be
        // loaded in place of the defaults.
        QFile::remove(mirabel::test::settingsFilePath());
        wiringWarnings.clear();
        // Installed just around the building and showing of the window, where the form's slots are
        // connected, and put back afterwards so that the tests' own messages are printed as usual.
        const QtMessageHandler previous = qInstallMessageHandler(collectWiringWarnings);
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        qInstallMessageHandler(previous);
    }

    void cleanup() { window.reset(); }

    // Every position box names its axis inside its own edge, and a machine position's text
    // starts clear of the letter.
    void positionBoxesCarryTheirAxisLetters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("letter");
        // Two kinds times five axes give 10 rows, from txtWPosX to txtMPosB.
        for (const char *kind : {"WPos", "MPos"}) {
            for (const char *axis : {"X", "Y", "Z", "A", "B"}) {
                const QString name = QStringLiteral("txt%1%2").arg(QLatin1String(kind), QLatin1String(axis));
                QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(axis);
            }
        }
    }

    void positionBoxesCarryTheirAxisLetters()
    {
        QFETCH(QString, box);
        QFETCH(QString, letter);
        auto *shown = window->findChild<QWidget *>(box);
        QVERIFY(shown);
        // The letter's label is named after its box: "txtWPosX" without its first three characters
        // is "WPosX", which gives "lblWPosX".
        auto *label = shown->findChild<QLabel *>(QStringLiteral("lbl") + box.mid(3));
        QVERIFY(label);
        QCOMPARE(label->text(), letter);
        QVERIFY(label->isVisible());
        QVERIFY(shown->rect().contains(label->geometry()));
        // Only a line edit has text margins. Its left one must be at least as wide as the label,
        // or the number would run under the letter; other kinds of box are not tested for this.
        if (auto *edit = qobject_cast<QLineEdit *>(shown))
            QVERIFY(edit->textMargins().left() >= label->width());
    }

    void everyAutoConnectedSlotFindsItsSignal()
    {
        // Collected by init() while this test's window was built; all of the messages are printed
        // at once on failure.
        QVERIFY2(wiringWarnings.isEmpty(), qPrintable(wiringWarnings.join(QLatin1Char('\n'))));
        // The form holds the widgets the other parts of the window look for by name.
        for (const char *name : {"glwVisualizer", "tblProgram", "tblHeightMap", "slbSpindle", "slbFeedOverride",
                                 "cboJogStep", "cboJogFeed", "scrollArea", "splitPanels", "lineEdit_7", "label_37",
                                 "pushButton_3", "pushButton_6", "cmdUser3", "grpHeightMapSettings"})
            QVERIFY2(window->findChild<QWidget *>(QString::fromLatin1(name)), name);
        // The tests address tabs by number, so adding or moving a page shows up here first.
        QCOMPARE(widget<QTabWidget>("tabWidget")->currentIndex(), 4);
        QCOMPARE(widget<QTabWidget>("tabWidget")->count(), 6);
    }

    void disconnectedWindowEnablesOnlyTheConnectionControls()
    {
        QCOMPARE(widget<QLineEdit>("txtStatus")->text(), QStringLiteral("Not connected"));
        for (const char *name : {"comboProtocol", "comboInterface", "btnReload", "cmdFileOpen"})
            QVERIFY2(widget<QWidget>(name)->isEnabled(), name);
        // isEnabled() is also false when a parent is disabled, so this holds whether a widget or
        // the group around it was switched off.
        for (const char *name : {"grpState", "grpControl", "widgetSpindle", "cmdCommandSend", "cboCommand",
                                 "widgetJog", "widgetUserCommands", "chkTestMode", "cmdFileSend", "cmdFilePause",
                                 "cmdFileAbort", "cmdFileReset"})
            QVERIFY2(!widget<QWidget>(name)->isEnabled(), name);
        // Tabs 0 and 4 stay usable without a connection, 1 to 3 do not.
        auto *tabs = widget<QTabWidget>("tabWidget");
        QVERIFY(tabs->isTabEnabled(0));
        for (int tab = 1; tab <= 3; ++tab)
            QVERIFY(!tabs->isTabEnabled(tab));
        QVERIFY(tabs->isTabEnabled(4));
    }

    void ethernetForcesTheFramedProtocol()
    {
        auto *protocol = widget<QComboBox>("comboProtocol");
        QCOMPARE(protocol->count(), 2);
        selectInterface(QStringLiteral("ttyMIRABEL0"));
        // Starts from entry 0 on a serial name, so that the jump to entry 1 below can only come
        // from choosing ETHERNET.
        protocol->setCurrentIndex(0);
        QVERIFY(protocol->isEnabled());
        QVERIFY(widget<QComboBox>("comboBaud")->isEnabled());

        selectInterface(QStringLiteral("ETHERNET"));
        QCOMPARE(protocol->currentIndex(), 1);
        QVERIFY(!protocol->isEnabled());
        QVERIFY(!widget<QComboBox>("comboBaud")->isEnabled());
    }

    void theBaudListHoldsTheUsualRates()
    {
        auto *baud = widget<QComboBox>("comboBaud");
        QCOMPARE(baud->currentText(), QStringLiteral("115200"));
        for (int i = 0; i < baud->count(); ++i) {
            // toInt() gives 0 for a text that is not a number, so such an entry fails the lower
            // limit as well.
            const int rate = baud->itemText(i).toInt();
            QVERIFY(rate >= 9600 && rate <= 500000);
        }
        // The network entry closes the list, after any serial ports found on the machine.
        QCOMPARE(widget<QComboBox>("comboInterface")->itemText(widget<QComboBox>("comboInterface")->count() - 1),
                 QStringLiteral("ETHERNET"));
    }

    void failedConnectionsAreReported()
    {
        // No such device exists, so opening it fails at once. The console is read straight after
        // the click, which requires the error to be reported before the click returns.
        selectInterface(QStringLiteral("/dev/mirabel-no-such-port"));
        widget<QComboBox>("comboProtocol")->setCurrentIndex(0);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(lastConsoleLine().startsWith(QStringLiteral("Serial port error: ")));
        QCOMPARE(widget<QPushButton>("btnConnect")->text(), QStringLiteral("Connect"));
        QVERIFY(widget<QComboBox>("comboInterface")->isEnabled());

        // A loopback port nobody listens on any more.
        QTcpServer server;
        // Port 0 lets the system pick a free port. Its number has to be read before close(),
        // because a server that no longer listens reports 0.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 closedPort = server.serverPort();
        server.close();
        selectInterface(QStringLiteral("ETHERNET"));
        // Address and port must be in place before the click, which starts the connection attempt
        // with them.
        settings()->setIpAddress(QStringLiteral("127.0.0.1"));
        window->setControllerTcpPort(closedPort);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(lastConsoleLine().startsWith(QStringLiteral("Ethernet error!")));
        QCOMPARE(widget<QLineEdit>("txtStatus")->text(), QStringLiteral("Not connected"));
    }

    void commandsAreDroppedWhileDisconnected()
    {
        window->sendCommand(QStringLiteral("$I"));
        // The console stays empty: the command is neither sent nor echoed, and no error is written
        // for it.
        QVERIFY(widget<QPlainTextEdit>("txtConsole")->toPlainText().isEmpty());
    }

    void checkBoxTextsFollowTheRoom()
    {
        auto *testMode = widget<QCheckBox>("chkTestMode");
        auto *autoScroll = widget<QCheckBox>("chkAutoScroll");
        window->resize(1646, 938);
        // The texts change as the layout reacts to the new size, so the first one is waited for;
        // by then the second has to have changed too.
        QVERIFY(waitUntil([&]() { return testMode->text() == QLatin1String("Check mode"); }));
        QCOMPARE(autoScroll->text(), QStringLiteral("Autoscroll"));

        // A row wider than the window allows squeezes the two boxes.
        auto *openButton = widget<QPushButton>("cmdFileOpen");
        const QString openText = openButton->text();
        // A caption of 160 wide letters raises the minimum width of the row, so that little is
        // left for the boxes. The hint in the next line is read after this change and already
        // includes it.
        openButton->setText(QString(160, QLatin1Char('W')));
        window->resize(window->minimumSizeHint().width(), 938);
        QVERIFY(waitUntil([&]() { return testMode->text() == QLatin1String("Check"); }));
        QCOMPARE(autoScroll->text(), QStringLiteral("Scroll"));

        // The way back is tested as well: with the old caption and width, the short texts must
        // give way to the long ones again.
        openButton->setText(openText);
        window->resize(1646, 938);
        QVERIFY(waitUntil([&]() { return testMode->text() == QLatin1String("Check mode"); }));
        QCOMPARE(autoScroll->text(), QStringLiteral("Autoscroll"));
    }

    void theJobErrorBoxIsReady()
    {
        // The box exists from the start but stays hidden, so its buttons and check box can be
        // tested without a failing job.
        auto *box = window->findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->standardButtons(), QMessageBox::Ignore | QMessageBox::Abort);
        QVERIFY(box->checkBox());
        QCOMPARE(box->checkBox()->text(), QStringLiteral("Don't show again"));
        QVERIFY(!box->isVisible());
    }

    void aFirstStartUsesTheDefaults()
    {
        // init() has removed the settings file, so these are the values used when no key is found.
        // settingsSurviveARestart() picks others on purpose.
        QCOMPARE(settings()->queryStateTime(), 100);
        QCOMPARE(settings()->units(), 0);
        QCOMPARE(settings()->ipAddress(), frmSettings::defaultIpAddress());
        QVERIFY(!settings()->ignoreErrors());
        QVERIFY(!settings()->useM6());
        QVERIFY(!settings()->useRotary());
        QVERIFY(!settings()->showUICommands());
    }

    void settingsSurviveARestart()
    {
        // Each value differs from the default, for example 250 against 100, so a value that was
        // not saved cannot pass by chance.
        settings()->setQueryStateTime(250);
        settings()->setUnits(1);
        settings()->setIpAddress(QStringLiteral("127.0.0.1"));
        settings()->setIgnoreErrors(true);
        settings()->setUseM6(true);
        settings()->setUseRotary(true);
        settings()->setShowUICommands(true);
        // Destroying the window writes the file, so this has to come before the file is read.
        window.reset();

        QSettings file(mirabel::test::settingsFilePath(), QSettings::IniFormat);
        // The codec must be set before the first value is read.
        file.setIniCodec(QTextCodec::codecForName("UTF-8"));
        // No groups: all keys stand at the top level of the file.
        QCOMPARE(file.childGroups(), QStringList());
        QCOMPARE(file.value(QStringLiteral("queryStateTime")).toInt(), 250);
        QCOMPARE(file.value(QStringLiteral("ipaddress")).toString(), QStringLiteral("127.0.0.1"));

        window = std::make_unique<frmMain>();
        QCOMPARE(settings()->queryStateTime(), 250);
        QCOMPARE(settings()->units(), 1);
        QCOMPARE(settings()->ipAddress(), QStringLiteral("127.0.0.1"));
        QVERIFY(settings()->ignoreErrors());
        QVERIFY(settings()->useM6());
        QVERIFY(settings()->useRotary());
        QVERIFY(settings()->showUICommands());
        // Units 1 means inches: 2 × 25.4 = 50.8.
        QCOMPARE(window->toMetric(2), 50.8);
    }

    void theSettingsDialogListsItsSections()
    {
        // The click must return with the dialog open; a call that blocked until it closed would
        // never reach the next line.
        QTest::mouseClick(widget<QPushButton>("btnHandwheel_2"), Qt::LeftButton);
        QVERIFY(settings()->isVisible());
        auto *categories = settings()->findChild<QListWidget *>(QStringLiteral("listCategories"));
        QStringList titles;
        for (int row = 0; row < categories->count(); ++row)
            titles << categories->item(row)->text();
        // Titles and order are compared exactly, so a new or moved section has to be entered here
        // at its place.
        QCOMPARE(titles, (QStringList{QStringLiteral("Sender"), QStringLiteral("机器信息"), QStringLiteral("控制"),
                                      QStringLiteral("用户自定义按钮命令"), QStringLiteral("Heightmap"),
                                      QStringLiteral("解析器"), QStringLiteral("Visualizer"), QStringLiteral("Tool model"),
                                      QStringLiteral("控制台"), QStringLiteral("Panels"),
                                      QStringLiteral("G代码3D查看器颜色"), QStringLiteral("Font")}));
        QTest::mouseClick(settings()->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!settings()->isVisible());
    }
};

// As the Q_OBJECT class is defined in this .cpp file, its generated code has to be included after
// it.
MIRABEL_TEST_MAIN(tst_Window)
#include "tst_window.moc"
