// settings.ini through the real main window: a first start, every key through a restart,
// damaged and hostile values, the dialog's close applying and keeping what was set, and a
// settings folder that cannot be written.
#include "window/frmmain.h"
#include "modalanswerer.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "viewtestsupport.h"
#include "widgets/combobox.h"
#include "widgets/comboboxkey.h"
#include "widgets/sliderbox.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTextCodec>
#include <QToolButton>

#include <functional>
#include <memory>

using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

namespace {

// Holds the text as it stands in the file, its escapes not yet decoded. It starts with the at
// sign, which one row below cuts off to write it as an escape.
const QString hugeListValue = QStringLiteral("@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)");

// Every key a round trip must keep, with a value unlike its default. The jog step list and
// both jog selections are set anew at every start, so only the feed list is kept.
const QList<QPair<QString, QVariant>> &storedKeys()
{
    // Most values are text, because that is how an ini file gives them back. They must also fit
    // together, or a widget would change them on loading: spindleSpeed 15000 lies between the
    // minimum of 10 and the maximum of 20000 set here. A new stored setting needs an entry to be
    // covered.
    static const QList<QPair<QString, QVariant>> keys = {
        {"fontSize", "7"}, {"ignoreErrors", "true"}, {"autoLine", "false"}, {"useM6", "true"},
        {"useRotary", "true"}, {"toolDiameter", "2.5"}, {"toolLength", "20"}, {"antialiasing", "false"},
        {"msaa", "false"}, {"vsync", "true"}, {"zBuffer", "true"}, {"simplify", "true"},
        {"simplifyPrecision", "0.5"}, {"grayscaleSegments", "true"}, {"grayscaleSCode", "false"},
        {"drawModeVectors", "false"}, {"moveOnRestore", "true"}, {"restoreMode", "1"}, {"lineWidth", "2.5"},
        {"arcLength", "1.5"}, {"arcDegree", "7.5"}, {"arcDegreeMode", "false"}, {"showProgramCommands", "true"},
        {"showUICommands", "true"}, {"spindleSpeedMin", "10"}, {"spindleSpeedMax", "20000"},
        {"laserPowerMin", "5"}, {"laserPowerMax", "900"}, {"rapidSpeed", "3000"}, {"heightmapProbingFeed", "50"},
        {"acceleration", "200"}, {"toolAngle", "30"}, {"toolType", "1"}, {"fps", "120"}, {"queryStateTime", "250"},
        {"panelUserCommandsVisible", "false"}, {"panelHeightmapVisible", "false"}, {"panelSpindleVisible", "false"},
        {"panelOverridingVisible", "false"}, {"panelJogVisible", "false"}, {"consoleMinHeight", "150"},
        {"autoScroll", "false"}, {"spindleSpeed", "15000"}, {"feedOverride", "true"}, {"feedOverrideValue", "120"},
        {"rapidOverride", "true"}, {"rapidOverrideValue", "50"}, {"spindleOverride", "true"},
        {"spindleOverrideValue", "80"}, {"units", "1"}, {"storedX", "1.5"}, {"storedY", "-2.25"}, {"storedZ", "3"},
        {"ipaddress", "127.0.0.1"}, {"formSettingsSize", QSize(700, 600)}, {"keyboardControl", "true"},
        {"autoCompletion", "false"}, {"touchCommand", "G21G91G38.2Z-10F50"}, {"safePositionCommand", "G53G0Z-1"},
        {"userCommands0", "M3 S1000"}, {"userCommands1", "M5"}, {"userCommands2", "G0 X0 Y0"},
        {"userCommands3", "$H"}, {"userCommandName0", "Spindle on"}, {"userCommandName3", "Home all"},
        {"jogFeeds", QStringList{"10", "100", "1000", "", "1500"}},
        {"ToolpathNormal", "#102030"},
        {"ToolpathDrawn", "#405060"}, {"ToolpathHighlight", "#708090"}, {"ToolpathZMovement", "#a0b0c0"},
        {"ToolpathStart", "#d0e0f0"}, {"ToolpathEnd", "#010203"}, {"VisualizerBackground", "#202020"},
        {"VisualizerText", "#fefefe"}, {"Tool", "#123456"}, {"userCommandsPanel", "false"},
        {"heightmapPanel", "false"}, {"spindlePanel", "false"}, {"feedPanel", "false"},
        {"recentCommands", QStringList{"$H", "G0 X1"}}};
    return keys;
}

} // namespace

// Each test runs the window through a life of its own: settings.ini is prepared or left absent,
// start() builds the window that reads it, widgets and dialog are looked at or used, and
// destroying the window stands for quitting. Tests of a restart then start a second window or read
// the file directly. All of them share one window pointer and one settings path, so init() and
// cleanup() clear both ends of each test.
class tst_SettingsWindow : public QObject
{
    Q_OBJECT

private:
    // Owns the main window. Pointers to its widgets and its dialog go stale at reset(), so they
    // are fetched anew after a restart.
    std::unique_ptr<frmMain> window;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    // The dialog is a child of the main window and lives and dies with it; a window has to be
    // started before this is called.
    frmSettings *settings() { return window->findChild<frmSettings *>(); }

    void start()
    {
        // The assignment builds the new window before it destroys an old one. A restart must
        // therefore call window.reset() first, or the new window would read the file before the
        // old one has gone.
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Writes raw bytes, because QSettings would escape the very damage the tests want in the file.
    // It has to run before start(), as the window reads its settings when it is built.
    static void writeSettingsText(const QByteArray &text)
    {
        // QFile does not create missing folders, so the path is made first.
        QDir().mkpath(mirabel::test::isolatedConfigFolder());
        QFile file(mirabel::test::settingsFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QCOMPARE wants the same type on both sides, hence the conversion of the int size to the
        // qint64 that write() returns.
        QCOMPARE(file.write(text), qint64(text.size()));
    }

    // Opens the file apart from the window's own access to it. Values set through the result are
    // certain to be on disk once it is destroyed, so a test that writes must let it go before
    // start().
    static std::unique_ptr<QSettings> settingsFile()
    {
        auto file = std::make_unique<QSettings>(mirabel::test::settingsFilePath(), QSettings::IniFormat);
        // Set before any key is read, so that text is decoded as UTF-8 and not as Qt's default
        // Latin-1.
        file->setIniCodec(QTextCodec::codecForName("UTF-8"));
        return file;
    }

    // Goes through the real buttons, so that applying and saving run as they do for the operator.
    // The first click returns with the dialog still open, which lets the second one press its OK
    // button. Values set on the dialog beforehand are what closing it applies.
    void closeSettingsDialogWithOk()
    {
        QTest::mouseClick(widget<QPushButton>("btnHandwheel_2"), Qt::LeftButton);
        QVERIFY(settings()->isVisible());
        QTest::mouseClick(settings()->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!settings()->isVisible());
    }

    // Hands the window a drop of plain text, as if a program had been dragged onto it, without a
    // real drag.
    void dropProgram(const QString &text)
    {
        QMimeData data;
        data.setText(text);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // QWidget::event is protected, while QObject::event is public. The cast makes the call
        // possible, and as the function is virtual the window's own handling still runs. The event
        // only points to the mime data, which therefore stays alive until the call returns.
        static_cast<QObject *>(window.get())->event(&drop);
    }

private slots:
    // The window replaces the number in an existing font-size rule, so the application needs one.
    // 8pt differs from the default of 9, which lets the tests see that the window has changed it.
    void initTestCase() { qApp->setStyleSheet(QStringLiteral("QWidget {font-size: 8pt}")); }

    // Each test and each data row starts without stored settings, whatever an earlier run has left
    // behind.
    void init() { mirabel::test::forgetSavedSettings(); }

    void cleanup()
    {
        // The window goes first: its end may still write settings, and the file has to be deleted
        // after that.
        window.reset();
        mirabel::test::forgetSavedSettings();
    }

    void aFirstStartShowsTheDefaults()
    {
        start();
        frmSettings *s = settings();
        QCOMPARE(s->queryStateTime(), 100);
        QCOMPARE(s->acceleration(), 10);
        QCOMPARE(s->ipAddress(), frmSettings::defaultIpAddress());
        QCOMPARE(s->fps(), 60);
        QCOMPARE(s->fontSize(), 9);
        QCOMPARE(s->touchCommand(), QStringLiteral("G21G91G38.2Z-30F80; G0Z1; G38.2Z-2F10"));
        QCOMPARE(s->safePositionCommand(), QStringLiteral("G21G90; G53G0Z10"));
        QCOMPARE(s->colorByName(QStringLiteral("Tool")), QColor(255, 153, 0));
        QVERIFY(s->autoLine());
        QVERIFY(s->arcDegreeMode());
        // The slider's range comes from the default spindle limits of 0 to 100. A damaged-value
        // row further down relies on the same maximum.
        auto *spindle = widget<SliderBox>("slbSpindle");
        QCOMPARE(spindle->minimum(), 0);
        QCOMPARE(spindle->maximum(), 100);
        QCOMPARE(spindle->value(), 100);
        for (const char *panel : {"grpUserCommands", "grpHeightMap", "grpSpindle", "grpOverriding", "grpJog"})
            QVERIFY2(!widget<QWidget>(panel)->isHidden(), panel);
        // The jog group is left out here: the test expects it to be shown but makes no claim about
        // its being checked.
        for (const char *panel : {"grpUserCommands", "grpHeightMap", "grpSpindle", "grpOverriding"})
            QVERIFY2(widget<QGroupBox>(panel)->isChecked(), panel);
        QVERIFY(widget<QScrollArea>("scrollArea")->isVisible());
        // The sheet began with 8pt, so 9pt proves that the default size was applied and not just
        // reported by the dialog.
        QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget {font-size: 9pt}"));
    }

    void everyKeySurvivesARestart()
    {
        {
            // The block ends the QSettings object, which writes its changes to the file before the
            // window starts and reads them.
            auto file = settingsFile();
            for (const auto &[key, value] : storedKeys())
                file->setValue(key, value);
        }
        start();
        QCOMPARE(settings()->size(), QSize(700, 600));
        // The stored keys switch all five panels off, and the area that holds them must then
        // disappear as well.
        QVERIFY(widget<QScrollArea>("scrollArea")->isHidden());
        auto *feeds = widget<ComboBoxKey>("cboJogFeed");
        // The stored feeds are 10, 100, 1000, an empty entry and 1500. The empty one must survive
        // loading without spoiling what follows: 1500 is still the last item, and its item data is
        // 1.
        QCOMPARE(feeds->itemText(feeds->count() - 1), QStringLiteral("1500"));
        QCOMPARE(feeds->itemData(feeds->count() - 1).toInt(), 1);
        // Quitting gives the window its chance to write the settings back; reading the file before
        // that could show just what the test itself had put there.
        window.reset();

        auto file = settingsFile();
        // Differences are gathered first, so that one failed run names all the keys concerned and
        // not just the first.
        QStringList differing;
        for (const auto &[key, value] : storedKeys()) {
            // Values that differ as variants may still match as string lists: an ini file does not
            // tell a list of one entry from plain text, so those two count as equal.
            if (file->value(key) != value && file->value(key).toStringList() != value.toStringList())
                differing << key + QStringLiteral(": ") + file->value(key).toString();
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
        // No groups means that the window has kept its keys at the top level, where the next start
        // looks for them.
        QCOMPARE(file->childGroups(), QStringList());
    }

    // Window size, splitter and table header are changed in one run and must be found again in the
    // next. The file is not looked at, so this checks saving and restoring together.
    void windowStateSurvivesARestart()
    {
        start();
        window->resize(1500, 950);
        auto *splitter = widget<QSplitter>("splitter");
        splitter->setSizes({250, 450});
        // The splitter fits the requested 250 and 450 to the space it has, so the sizes it really
        // took are the ones to compare.
        const QList<int> sizes = splitter->sizes();
        widget<QTableView>("tblProgram")->horizontalHeader()->resizeSection(2, 120);
        window.reset();

        start();
        // From here on the widgets belong to the second window, hence the new lookups instead of
        // the splitter pointer from above.
        QCOMPARE(window->size(), QSize(1500, 950));
        QCOMPARE(widget<QSplitter>("splitter")->sizes(), sizes);
        QCOMPARE(widget<QTableView>("tblProgram")->horizontalHeader()->sectionSize(2), 120);
    }

    // One damaged or hostile line each; the window starts and the value reads as its key's
    // fallback or as its widget clamps it.
    void damagedValuesStartTheWindow_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        // Taken from the dialog's own constant, so the rows stay right if the limit changes. Text
        // such as "fast" reads as 0 and is raised to this minimum just as 0 and -40 are.
        const QString minimumQuery = QString::number(frmSettings::minimumQueryStateTime);
        QTest::newRow("query time 0") << QByteArray("queryStateTime=0") << "queryStateTime" << minimumQuery;
        QTest::newRow("query time negative") << QByteArray("queryStateTime=-40") << "queryStateTime" << minimumQuery;
        QTest::newRow("query time text") << QByteArray("queryStateTime=fast") << "queryStateTime" << minimumQuery;
        // Here a bad value falls back to the default of 60 instead of being raised to a lower
        // limit, unlike the query time.
        QTest::newRow("fps 0") << QByteArray("fps=0") << "fps" << "60";
        QTest::newRow("fps text") << QByteArray("fps=8pt}") << "fps" << "60";
        QTest::newRow("font size style sheet") << QByteArray("fontSize=8pt} QWidget {color: red}") << "styleSheet"
                                               << "QWidget {font-size: 9pt}";
        QTest::newRow("font size binary") << QByteArray("fontSize=@ByteArray(\\x1\\xff})") << "styleSheet"
                                          << "QWidget {font-size: 9pt}";
        // 99999 is beyond any typed number, so no size is read and the default of 9 steps in. The
        // rows with 999 and 10 also end at 9, but by being lowered to the largest size.
        QTest::newRow("font size huge") << QByteArray("fontSize=99999") << "fontSize" << "9";
        QTest::newRow("font size 999") << QByteArray("fontSize=999") << "styleSheet" << "QWidget {font-size: 9pt}";
        QTest::newRow("font size above its range") << QByteArray("fontSize=10") << "fontSize" << "9";
        QTest::newRow("font size largest") << QByteArray("fontSize=9") << "styleSheet" << "QWidget {font-size: 9pt}";
        QTest::newRow("tool type beyond its items") << QByteArray("toolType=7") << "toolType" << "0";
        QTest::newRow("units negative") << QByteArray("units=-1") << "units" << "0";
        QTest::newRow("line width not a number") << QByteArray("lineWidth=nan") << "lineWidth" << "0";
        QTest::newRow("tool diameter too large") << QByteArray("toolDiameter=1e400") << "toolDiameter" << "0";
        // No spindle limits are stored in this file, so the slider keeps its default maximum of
        // 100 and lowers 5000 to it.
        QTest::newRow("spindle speed above its range") << QByteArray("spindleSpeed=5000") << "spindleSpeed" << "100";
        QTest::newRow("colour not a colour") << QByteArray("ToolpathNormal=notacolour") << "toolpathNormalValid"
                                             << "false";
        QTest::newRow("bool as bytes") << QByteArray("ignoreErrors=@ByteArray(\\xff\\0)") << "ignoreErrors" << "false";
        // The line is removed before the settings are read, so the key counts as missing and the
        // default command appears. A list that stayed in the file would read as empty text
        // instead.
        QTest::newRow("text as a huge list") << "touchCommand=" + hugeListValue.toLatin1() << "touchCommand"
                                             << "G21G91G38.2Z-30F80; G0Z1; G38.2Z-2F10";
        // A negative width makes the whole size invalid, so the dialog is expected at its usual
        // width of 655.
        QTest::newRow("dialog size negative") << QByteArray("formSettingsSize=@Size(-5 999999)") << "settingsWidth"
                                              << "655";
        QTest::newRow("console taller than the screen") << QByteArray("consoleMinHeight=99999") << "consoleHeight"
                                                        << "100";
        // The state is refused as a whole, and the splitter must still show both its panes.
        QTest::newRow("splitter garbage") << QByteArray("splitter=@ByteArray(garbage)") << "splitterPanes" << "2";
        QTest::newRow("splitter claiming 2^31-1 sizes")
            << QByteArray("splitter=@ByteArray(\\0\\0\\0\\xff\\0\\0\\0\\x1\\x7f\\xff\\xff\\xff)") << "splitterPanes" << "2";
        // The probe has nothing to do with the header. Reaching it at all shows that the window
        // has survived the start; the row with an empty key works the same way.
        QTest::newRow("header claiming 2^31-1 indices")
            << QByteArray("header=@ByteArray(\\0\\0\\0\\xff\\0\\0\\0\\0\\0\\0\\0\\x1\\0\\0\\0\\0\\0\\0\\0\\0\\0\\x7f\\xff\\xff\\xff)")
            << "fps" << "60";
        QTest::newRow("huge list under an empty key") << "=" + hugeListValue.toLatin1() << "fps" << "60";
        // mid(1) takes off the at sign, and the escape \x40 puts it back in a form that a plain
        // search for @Variant does not find. An empty history shows that the line was dropped.
        QTest::newRow("huge list behind an escaped at sign")
            << "recentCommands=\\x40" + hugeListValue.mid(1).toLatin1() << "history" << "0";
        QTest::newRow("huge list in quotes") << "recentCommands=\"" + hugeListValue.toLatin1() + "\"" << "history" << "0";
        QTest::newRow("history as a huge list") << "recentCommands=" + hugeListValue.toLatin1() << "history" << "0";
    }

    void damagedValuesStartTheWindow()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, probe);
        QFETCH(QString, expected);
        writeSettingsText("[General]\n" + line + "\n");
        start();
        // Maps a row's probe name to a function, so that a value is read after the start and for
        // the row's own probe alone. A new probe name needs an entry here.
        const QMap<QString, std::function<QString()>> probes{
            {"queryStateTime", [&] { return QString::number(settings()->queryStateTime()); }},
            {"fps", [&] { return QString::number(settings()->fps()); }},
            {"fontSize", [&] { return QString::number(settings()->fontSize()); }},
            {"styleSheet", [&] { return qApp->styleSheet(); }},
            {"toolType", [&] { return QString::number(settings()->toolType()); }},
            {"units", [&] { return QString::number(settings()->units()); }},
            {"lineWidth", [&] { return QString::number(settings()->lineWidth()); }},
            {"toolDiameter", [&] { return QString::number(settings()->toolDiameter()); }},
            {"spindleSpeed", [&] { return QString::number(widget<SliderBox>("slbSpindle")->value()); }},
            {"toolpathNormalValid",
             [&] { return QVariant(settings()->colorByName(QStringLiteral("ToolpathNormal")).isValid()).toString(); }},
            {"ignoreErrors", [&] { return QVariant(settings()->ignoreErrors()).toString(); }},
            {"touchCommand", [&] { return settings()->touchCommand(); }},
            {"settingsWidth", [&] { return QString::number(settings()->width()); }},
            // The settings dialog has a section of the same name.
            {"consoleHeight",
             [&] {
                 auto *console = mirabel::test::findWidget<QWidget>(widget<QWidget>("tabConsole"), "grpConsole");
                 return QString::number(console->minimumHeight());
             }},
            {"splitterPanes", [&] {
                 // Counts the panes with a size above 0, as a collapsed pane is still listed, but
                 // with size 0.
                 int shown = 0;
                 for (int size : widget<QSplitter>("splitter")->sizes())
                     shown += size > 0 ? 1 : 0;
                 return QString::number(shown);
             }},
            {"history", [&] { return QString::number(widget<ComboBox>("cboCommand")->count()); }}};
        // An unknown name would yield an empty std::function, and calling that throws; the check
        // gives a readable failure instead.
        QVERIFY(probes.contains(probe));
        QCOMPARE(probes.value(probe)(), expected);
    }

    void aHugeListNoLongerAbortsTheStart()
    {
        // The hostile line stands between two good ones, so fps and units show that reading went
        // on past it.
        writeSettingsText(("[General]\nfps=30\nrecentFiles=" + hugeListValue + "\nunits=1\n").toLatin1());
        start();
        QCOMPARE(settings()->fps(), 30);
        QCOMPARE(settings()->units(), 1);
        // Read while the window is still open and not through QSettings: the file itself must have
        // been cleaned during the start, not just the values held in memory.
        QFile file(mirabel::test::settingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains("@Variant"), "the hostile line is gone from the file");
    }

    // A file in another encoding is not read and not written over; the operator is told once.
    void anUnreadableFileIsLeftAsItIs()
    {
        const QString text = QStringLiteral("[General]\nfps=30\nunits=1\n");
        // The two bytes of the little endian mark come first, then two bytes for each character,
        // taken as they lie in memory.
        const QByteArray utf16 = QByteArray("\xff\xfe")
                                 + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        writeSettingsText(utf16);
        ModalAnswerer answerer;
        // The answer is prepared before the window starts, because the message may appear while
        // start() is still running.
        answerer.answer(QMessageBox::Ok);
        start();
        // The message may also come a little after the window is shown, so up to five seconds are
        // allowed for it.
        QVERIFY(waitUntil([&] { return answerer.seen().size() == 1; }, 5000));
        QVERIFY2(answerer.seen().first().text.contains(QDir::toNativeSeparators(mirabel::test::settingsFilePath())),
                 qPrintable(answerer.seen().first().text));
        // The file says 30; the default of 60 shows that nothing was taken from it.
        QCOMPARE(settings()->fps(), 60);
        // Closing the dialog with OK and quitting are the moments at which settings are otherwise
        // saved. Neither may touch the file, and neither may bring up the message again, as the
        // two last checks confirm.
        closeSettingsDialogWithOk();
        window.reset();

        QFile file(mirabel::test::settingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), utf16);
        QCOMPARE(answerer.seen().size(), 1);
    }

    void closingTheDialogAppliesAndKeepsTheProgram()
    {
        start();
        window->resize(1280, 900);
        // The moves outline a rectangle 40 wide and 30 high with its corner at the origin. The row
        // count is taken next, to show later that closing the dialog has not reloaded or lost the
        // program.
        dropProgram(QStringLiteral("G0 X0 Y0\nG1 X40 Y0 F600\nG1 Y30\nG1 X0\nG1 Y0\n"));
        const int rows = widget<QTableView>("tblProgram")->model()->rowCount();
        GLWidget *view = widget<GLWidget>("glwVisualizer");
        // Hides the view's lettering, so that its pixels cannot be counted as toolpath.
        view->setTextColor(Qt::transparent);
        QTest::mouseClick(widget<QToolButton>("cmdTop"), Qt::LeftButton);
        // The top view is reached by an animation. Until it ends the projection keeps changing,
        // and the screen positions computed below would not fit the image.
        QVERIFY(waitUntil([&] { return !view->animating(); }, 3000));
        const QColor toolpath = settings()->colorByName(QStringLiteral("ToolpathNormal"));
        // Paints the view and counts the pixels near the toolpath colour in a band 20 pixels high
        // around the lower edge. It runs from x = 10 to x = 30, the middle half of the edge, which
        // keeps the rectangle's upright sides out of the count.
        const auto toolpathPixels = [&] {
            const QImage image = paintAndRead(*view);
            const QPoint left = toScreen(*view, QVector3D(10, 15, 0));
            const QPoint right = toScreen(*view, QVector3D(30, 15, 0));
            // A band across the square's lower edge, away from the tool and the origin.
            const QPoint edge = toScreen(*view, QVector3D(20, 0, 0));
            return countPixels(image, near(toolpath), QRect(QPoint(left.x(), edge.y() - 10), QPoint(right.x(), edge.y() + 10)));
        };
        const int thinPixels = toolpathPixels();
        // Without this check a toolpath that was not found at all would pass the later comparison,
        // as 2 times 0 is 0.
        QVERIFY(thinPixels > 0);

        settings()->setLineWidth(5);
        settings()->setColorByName(QStringLiteral("VisualizerBackground"), QColor(0, 0, 128));
        closeSettingsDialogWithOk();
        // Done again because applying the settings may have given the lettering its own colour
        // back, which would disturb the second count.
        view->setTextColor(Qt::transparent);

        QVERIFY2(toolpathPixels() >= 2 * thinPixels, "the toolpath is drawn wider");
        const QImage image = paintAndRead(*view);
        // The pixel lies 5 from the left edge at half height, clear of the drawing, so it shows
        // the new background.
        QVERIFY(near(QColor(0, 0, 128))(image.pixel(5, image.height() / 2)));
        QCOMPARE(widget<QTableView>("tblProgram")->model()->rowCount(), rows);
        // The extent still matches the rectangle, so the parsed toolpath is intact and not just
        // the table's rows.
        QCOMPARE(view->extentMax(), QVector3D(40, 30, 0));
        // Read while the window is still open: OK itself has to save, without waiting for the
        // program to end.
        QCOMPARE(settingsFile()->value(QStringLiteral("lineWidth")).toDouble(), 5.0);
    }

    // The first round hides two panels, and the area around them must stay for the others. After
    // the second round spindle, jog, height map and overriding are all off, and the area is
    // expected to go, although the user commands setting has not been touched.
    void closingTheDialogShowsAndHidesPanels()
    {
        start();
        settings()->setPanelSpindleVisible(false);
        settings()->setPanelJogVisible(false);
        closeSettingsDialogWithOk();
        QVERIFY(widget<QWidget>("grpSpindle")->isHidden());
        QVERIFY(widget<QWidget>("scrollArea")->isVisible());
        settings()->setPanelHeightmapVisible(false);
        settings()->setPanelOverridingVisible(false);
        closeSettingsDialogWithOk();
        QVERIFY(widget<QWidget>("scrollArea")->isHidden());
    }

    void anUnwritableSettingsFolderIsReportedOnce()
    {
        // The window starts with a good folder, so that the trouble begins at the first save and
        // not while reading.
        start();
        const QString folder = mirabel::test::isolatedConfigFolder();
        QVERIFY(QDir(folder).removeRecursively());
        {
            // A plain file now takes the folder's name, so nothing can be created beneath it,
            // whatever rights the test runs with. The block closes the file before the window
            // tries to save.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        // A second answer stands ready although one message is expected, so a repeated message
        // would be answered and counted by the check at the end.
        answerer.answer(QMessageBox::Ok);
        closeSettingsDialogWithOk();
        closeSettingsDialogWithOk();
        // The window has to go while the blocking file still stands, so that quitting too is tried
        // against a folder that cannot be written.
        window.reset();
        QFile::remove(folder);
        // Puts the folder back for the clean-up and for the tests that follow.
        QDir().mkpath(folder);

        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen().first().text.contains(QDir::toNativeSeparators(mirabel::test::settingsFilePath())),
                 qPrintable(answerer.seen().first().text));
    }
};

MIRABEL_TEST_MAIN(tst_SettingsWindow)
#include "tst_settingswindow.moc"
