// The settings dialog on its own: the enabling links between its fields, the category list
// that scrolls the page and follows it, "Set to defaults" and the network test.
#include "modalanswerer.h"
#include "settings/frmsettings.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

// Drives a frmSettings that init() builds anew for each test row, through its setters and through
// child widgets found by object name, and checks what the other fields, the page or a message box
// then show. The dialog must be exposed on screen first, because mouse clicks and visible regions
// need a shown window. Tests that bring up a message box queue its answer in a ModalAnswerer
// before the click and read the recorded text afterwards. cleanup() destroys the dialog, so a
// change made in one row cannot reach the next.
class tst_SettingsDialog : public QObject
{
    Q_OBJECT

private:
    // Null outside a test: init() fills it and cleanup() empties it, so the helpers below may be
    // called from test bodies but not from the _data() slots.
    std::unique_ptr<frmSettings> dialog;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(dialog.get(), name);
    }

    // "name=value;…": check boxes and radio buttons checked (1) or not, combo boxes to an index.
    void apply(const QString &actions)
    {
        // The actions run from left to right and their order is part of the test:
        // "chkSimplify=1;radDrawModeRaster=1" ticks simplify while vectors may still be on, and
        // changes the mode after it.
        for (const QString &action : actions.split(QLatin1Char(';'))) {
            const QString name = action.section(QLatin1Char('='), 0, 0);
            // "cboToolType=1" gives the name "cboToolType" and the value 1. Text that is no number
            // becomes 0, which means unchecked or the first item.
            const int value = action.section(QLatin1Char('='), 1).toInt();
            // A combo box is tried first because it takes the value as an index; a name that is no
            // combo box has to be a button, where any value but 0 means checked.
            if (auto *combo = dialog->findChild<QComboBox *>(name))
                combo->setCurrentIndex(value);
            else
                mirabel::test::findWidget<QAbstractButton>(dialog.get(), qPrintable(name))->setChecked(value != 0);
        }
    }

    // Returns the text of the first message box, or an empty string if none came within 8 seconds,
    // so that the caller's comparison fails instead of first() being called on an empty list. The
    // answerer must be a fresh one: had it already seen a box, the wait would end at once and the
    // old text would be returned.
    QString networkTestAnswer(const QString &address, ModalAnswerer &answerer)
    {
        dialog->setIpAddress(address);
        // Queued before the click, since the box may open while the click is still being handled.
        answerer.answer(QMessageBox::Ok);
        QTest::mouseClick(widget<QPushButton>("btnTestNetwork"), Qt::LeftButton);
        if (!waitUntil([&] { return !answerer.seen().isEmpty(); }, 8000))
            return QString();
        return answerer.seen().first().text;
    }

private slots:
    void init()
    {
        dialog = std::make_unique<frmSettings>();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    void cleanup() { dialog.reset(); }

    void fieldsFollowTheirSwitches_data()
    {
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("expected");
        // Switched on and then off because setting a check box to the state it already has emits
        // no toggled signal; this way the link runs whatever the starting state is. The flat tool
        // rows do the same with index 1 and then 0.
        QTest::newRow("MSAA needs smoothing") << "chkAntialiasing=1;chkAntialiasing=0" << "radMSAA" << "enabled" << false;
        QTest::newRow("MSAA with smoothing") << "chkAntialiasing=1" << "radMSAA" << "enabled" << true;
        QTest::newRow("v-sync locks the frame rate") << "chkVSync=1" << "cboFps" << "enabled" << false;
        QTest::newRow("v-sync locks its label") << "chkVSync=1" << "lblFps" << "enabled" << false;
        QTest::newRow("restore mode with moving") << "chkMoveOnRestore=1" << "cboRestoreMode" << "enabled" << true;
        QTest::newRow("degrees only in degree mode") << "radArcLengthMode=1" << "txtArcDegree" << "enabled" << false;
        QTest::newRow("degrees in degree mode") << "radArcDegreeMode=1" << "txtArcDegree" << "enabled" << true;
        QTest::newRow("precision with simplify") << "chkSimplify=1" << "txtSimplifyPrecision" << "enabled" << true;
        QTest::newRow("raster: no simplify") << "chkSimplify=1;radDrawModeRaster=1" << "chkSimplify" << "enabled"
                                             << false;
        // Simplify stays ticked here, so it is the raster mode alone that has to disable the
        // precision.
        QTest::newRow("raster: no precision") << "chkSimplify=1;radDrawModeRaster=1" << "txtSimplifyPrecision"
                                              << "enabled" << false;
        QTest::newRow("raster unchecks vectors") << "radDrawModeRaster=1" << "radDrawModeVectors" << "checked"
                                                 << false;
        QTest::newRow("vectors again: simplify") << "chkSimplify=0;radDrawModeRaster=1;radDrawModeVectors=1"
                                                 << "chkSimplify" << "enabled" << true;
        // Going back to vectors must look at the simplify box again instead of enabling the
        // precision outright: with simplify at 0 the field stays disabled, with 1 in the next row
        // it is enabled.
        QTest::newRow("vectors again: precision only if simplified")
            << "chkSimplify=0;radDrawModeRaster=1;radDrawModeVectors=1" << "txtSimplifyPrecision" << "enabled"
            << false;
        QTest::newRow("vectors again: precision") << "chkSimplify=1;radDrawModeRaster=1;radDrawModeVectors=1"
                                                  << "txtSimplifyPrecision" << "enabled" << true;
        QTest::newRow("grey by Z with greyscale") << "chkGrayscale=1" << "radGrayscaleZ" << "enabled" << true;
        QTest::newRow("grey by Z unchecks S") << "radGrayscaleS=1;radGrayscaleZ=1" << "radGrayscaleS" << "checked"
                                              << false;
        QTest::newRow("flat tool: no angle") << "cboToolType=1;cboToolType=0" << "txtToolAngle" << "enabled" << false;
        QTest::newRow("flat tool: no angle label") << "cboToolType=1;cboToolType=0" << "lblToolAngle" << "enabled"
                                                   << false;
        QTest::newRow("conic tool: angle") << "cboToolType=1" << "txtToolAngle" << "enabled" << true;
    }

    void fieldsFollowTheirSwitches()
    {
        QFETCH(QString, actions);
        QFETCH(QString, target);
        QFETCH(QString, property);
        QFETCH(bool, expected);
        apply(actions);
        // Reading the property by name lets one column serve both "enabled" and "checked". A name
        // Qt does not know gives an invalid QVariant, which reads as false, so new rows must spell
        // it exactly.
        QCOMPARE(dialog->findChild<QWidget *>(target)->property(qPrintable(property)).toBool(), expected);
    }

    void typedNumbersStayInRange()
    {
        // 120 differs from the default of 60, so the check tells a refused 0 that keeps the old
        // value from one that falls back to the default.
        dialog->setFps(120);
        dialog->setFps(0);
        QCOMPARE(dialog->fps(), 120);
        dialog->setFontSize(5000);
        QCOMPARE(dialog->fontSize(), 8);
        // A query time that is too low is raised to the minimum, whereas the frame rate above
        // keeps its former value.
        dialog->setQueryStateTime(0);
        QCOMPARE(dialog->queryStateTime(), frmSettings::minimumQueryStateTime);
    }

    void categoryListScrollsAndFollowsThePage()
    {
        auto *categories = widget<QListWidget>("listCategories");
        auto *page = widget<QScrollArea>("scrollSettings");
        // The last category lies furthest down the page, so selecting it has to move the scroll
        // bar away from 0.
        categories->setCurrentRow(categories->count() - 1);
        QCOMPARE(categories->currentItem()->text(), QStringLiteral("Font"));
        QVERIFY(page->verticalScrollBar()->value() > 0);
        // A group scrolled out of the viewport has an empty visible region, so this proves that
        // the section itself came into view and not merely that the page moved.
        QVERIFY(!widget<QGroupBox>("groupBox")->visibleRegion().isEmpty());

        // The opposite direction: moving the page back to its top must select the first category
        // without a click in the list.
        page->verticalScrollBar()->setValue(0);
        QCOMPARE(categories->currentItem()->text(), QStringLiteral("Sender"));
    }

    void defaultsOnlyWithYes_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("spindleSpeedMax");
        // 10000 is the value the reset gives; 555 is what the test sets beforehand and must find
        // untouched after any other answer.
        QTest::newRow("yes") << int(QMessageBox::Yes) << 10000;
        QTest::newRow("no") << int(QMessageBox::No) << 555;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << 555;
    }

    void defaultsOnlyWithYes()
    {
        QFETCH(int, answer);
        QFETCH(int, spindleSpeedMax);
        dialog->setSpindleSpeedMax(555);
        // The user commands and the switch for showing UI commands are outside the reset: both
        // must survive even the "yes" row.
        dialog->setUserCommands(0, QStringLiteral("M3 S1000"));
        dialog->setShowUICommands(true);
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::StandardButton(answer));
        QTest::mouseClick(widget<QPushButton>("cmdDefaults"), Qt::LeftButton);
        // No pending answer means that the box did open and took it. Checked first, because the
        // next line needs at least one seen box.
        QCOMPARE(answerer.pendingAnswers(), 0);
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Reset settings to default values?"));
        QCOMPARE(dialog->spindleSpeedMax(), spindleSpeedMax);
        QCOMPARE(dialog->userCommands(0), QStringLiteral("M3 S1000"));
        QVERIFY(dialog->showUICommands());
    }

    void defaultsHaveTheirOwnValues()
    {
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Yes);
        QTest::mouseClick(widget<QPushButton>("cmdDefaults"), Qt::LeftButton);
        // The button's values are a set of their own, not those of a first start: the query time
        // is 40 here and 100 there, the acceleration 100 against 10, and the probing feed in the
        // touch command F100 against F80.
        QCOMPARE(dialog->queryStateTime(), 40);
        QCOMPARE(dialog->acceleration(), 100);
        QCOMPARE(dialog->toolType(), 1);
        QCOMPARE(dialog->touchCommand(), QStringLiteral("G21G91G38.2Z-30F100; G0Z1; G38.2Z-2F10"));
        QCOMPARE(dialog->safePositionCommand(), QStringLiteral("G21G90; G53G0Z0"));
        QVERIFY(dialog->arcDegreeMode());
        QCOMPARE(dialog->arcPrecision(), 5.0);
        QCOMPARE(dialog->fps(), 60);
        QCOMPARE(dialog->fontSize(), 9);
        QCOMPARE(dialog->colorByName(QStringLiteral("ToolpathHighlight")), QColor(145, 130, 230));
        // Tool type 1 brings its angle field with it, so the reset must leave the linked fields in
        // step as a choice by hand does.
        QVERIFY(widget<QWidget>("txtToolAngle")->isEnabled());
    }

    void networkTestReachesLoopback()
    {
        ModalAnswerer answerer;
        QCOMPARE(networkTestAnswer(QStringLiteral("127.0.0.1"), answerer), QStringLiteral("Connection OK!"));
        // Polled, since the button may become usable again only after the box has been answered.
        QVERIFY(waitUntil([&] { return widget<QPushButton>("btnTestNetwork")->isEnabled(); }, 2000));
    }

    void networkTestWithoutPingFindsNoTarget()
    {
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir emptyFolder;
        // An empty folder as the whole PATH leaves no ping to be found there. The address is the
        // loopback that answers in the test above, so the different result comes from the missing
        // program.
        qputenv("PATH", emptyFolder.path().toLocal8Bit());
        ModalAnswerer answerer;
        const QString answer = networkTestAnswer(QStringLiteral("127.0.0.1"), answerer);
        // Restored before the comparison, because a failing QCOMPARE leaves the function and would
        // hand the empty PATH to the tests that follow.
        qputenv("PATH", path);
        QCOMPARE(answer, QStringLiteral("Target not found!"));
    }

    void networkTestRefusesAnIncompleteAddress()
    {
        ModalAnswerer answerer;
        QCOMPARE(networkTestAnswer(QStringLiteral("192.168.1."), answerer), QStringLiteral("IP invalid!"));
        // The refusal must come before any process is created, so the dialog may have no QProcess
        // among its children.
        QVERIFY2(dialog->findChildren<QProcess *>().isEmpty(), "no ping was started");
    }
};

MIRABEL_TEST_MAIN(tst_SettingsDialog)
#include "tst_settingsdialog.moc"
