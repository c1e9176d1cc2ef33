// The custom widgets the windows are built from, driven as an operator drives them: keys,
// mouse drags and clicks on real widgets, and what they paint read back as pixels.
#include "testsupport.h"
#include "ui_promoted.h"

#include "widgets/colorpicker.h"
#include "widgets/combobox.h"
#include "widgets/comboboxkey.h"
#include "widgets/groupbox.h"
#include "widgets/scrollarea.h"
#include "widgets/slider.h"
#include "widgets/sliderbox.h"
#include "widgets/styledtoolbutton.h"
#include "widgets/widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// These must match the style sheet text that SliderBox sets, character for character, since the
// tests compare strings and not rendered colours.
const QString kRed = QStringLiteral("color: red;");
const QString kNormal = QStringLiteral("color: palette(text);");

// No fixed sleep can prove that something does not happen; this bound is well past the
// 250 ms debounce.
constexpr int kLongerThanDebounceMs = 600;

// The field is reached by its object name, so that name is part of what the tests depend on.
// findChild gives null when no child matches, and callers use the result unchecked.
QSpinBox *valueField(SliderBox &box)
{
    return box.findChild<QSpinBox *>(QStringLiteral("txtValue"));
}

Slider *sliderOf(SliderBox &box)
{
    return box.findChild<Slider *>(QStringLiteral("sliValue"));
}

// Visits each pixel with its alpha, because pixelColor returns a full QColor. The colour tests
// ignore alpha, while imagesLoad uses it to look for visible pixels.
int countPixels(const QImage &image, const std::function<bool(QColor)> &match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The green window of 101 to 169 is what separates orange from its neighbours: pure red has too
// little green, yellow too much. Ranges instead of one exact colour leave room for blended pixels.
bool isMarkerOrange(QColor c)
{
    return c.red() > 200 && c.green() > 100 && c.green() < 170 && c.blue() < 60;
}

// Blended edges of red text may fall outside these limits, so callers ask whether some pixel
// matches and not how many. The button's back colour (153, 180, 209) fails on red.
bool isPureRed(QColor c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// The back colour (153, 180, 209) used in the button test passes the blue limit but fails on red
// and green, so only the icon is counted.
bool isPureBlue(QColor c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// Two steps per channel absorb the rounding of darker() and lighter(). Alpha is not compared.
bool sameColour(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// A window that records the keys that reach it past its child.
class KeyRecorder : public QWidget
{
public:
    // Qt passes a key event that a child ignores on to its parent. A count of zero therefore means
    // that the child accepted the key itself.
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++presses; }
    void keyReleaseEvent(QKeyEvent *) override { ++releases; }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, so counting does not suppress the
        // painting.
        return false;
    }
};

// The column of panels as the main window builds it: a Widget content with group boxes.
struct PanelColumn
{
    // The area owns the whole tree: setWidget hands it the content, and the panels are children of
    // the content. The raw pointers stay valid only as long as the area lives.
    std::unique_ptr<ScrollArea> area = std::make_unique<ScrollArea>();
    Widget *content = new Widget;
    QList<GroupBox *> panels;

    // The area stays 300 high whatever it holds, so the panel count and height decide whether it
    // scrolls. One panel of 150 fits; five need 5 × 150 + 4 × 6 = 774 and overflow.
    PanelColumn(int panelCount, int panelHeight)
    {
        auto *layout = new QVBoxLayout(content);
        layout->setSpacing(6);
        // The right margin of 4 leaves a strip that no panel covers. The width checks add these 4
        // pixels to the widest panel, and the drag test grabs the strip to reach the area past the
        // panels.
        layout->setContentsMargins(0, 0, 4, 0);
        for (int i = 0; i < panelCount; ++i) {
            auto *panel = new GroupBox(QStringLiteral("Panel %1").arg(i), content);
            panel->setMinimumHeight(panelHeight);
            (new QVBoxLayout(panel))->addWidget(new QLabel(QStringLiteral("Feed"), panel));
            layout->addWidget(panel);
            panels << panel;
        }
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        area->resize(260, 300);
        area->show();
        // The width is measured from the panels as they are now. A test that widens a panel later
        // has to call this again.
        area->updateMinimumWidth();
    }

    QScrollBar *bar() const { return area->verticalScrollBar(); }
    // Zero or negative when everything fits. With five panels of 150 the content asks for 774 and
    // the area for 4 more, so 778 - 300 = 478 pixels are hidden.
    int hiddenHeight() const { return area->sizeHint().height() - area->height(); }
};

// Mouse events with explicit screen positions: a drag's origin stays fixed on the screen
// while the content moves under the pointer.
void sendMouse(QWidget *target, QEvent::Type type, QPoint global)
{
    // A move names no button of its own but reports the left one as held, even before a press or
    // after a release. Tests that expect such a move to do nothing thus check that the widget
    // keeps track of the press itself.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The local position is worked out at the moment of sending, so it follows content that has
    // scrolled since the last event while the global position stays as given.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Exists to reach initStyleOption, which is protected in QGroupBox.
class ProbeGroupBox : public GroupBox
{
public:
    using GroupBox::GroupBox;

    QRect checkBoxRect() const
    {
        // Asking the style for the rectangle keeps the click on the check box under whatever style
        // the tests run with.
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, this);
    }
};

// Answers the next colour dialog with a colour, or cancels it for an invalid one.
void answerColorDialog(const QColor &colour)
{
    // Has to be called before the click that opens the dialog. That click does not return until
    // the dialog closes, so the answer must come from a timer that fires inside the dialog's own
    // event loop.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, colour] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        // Ticks that come before the dialog is up, or while another modal widget is active, are
        // skipped and the next one tries again.
        if (!dialog)
            return;
        // Stopping first keeps a later tick from answering a second dialog. The timer is in the
        // middle of emitting its own signal, so it may only be deleted once control is back in the
        // event loop.
        poll->stop();
        poll->deleteLater();
        if (colour.isValid()) {
            // accept() takes over whatever colour is current, so the colour has to be set before
            // it.
            dialog->setCurrentColor(colour);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    poll->start();
}

} // namespace

// Qt Test finds the private slots through the meta-object. A slot with a matching _data function
// runs once for each row, and the rows are fetched by column name, so a column and its QFETCH
// variable must agree in name and type. Each run builds its own widgets, so no state passes from
// one row or test to the next.
class tst_Widgets : public QObject
{
    Q_OBJECT

private slots:
    // ---- SliderBox and Slider ----

    void newSliderBoxIsCheckableUncheckedAndEmpty()
    {
        SliderBox box;
        QCOMPARE(box.objectName(), QStringLiteral("SliderBox"));
        QVERIFY(box.isCheckable());
        QVERIFY(!box.isChecked());
        QCOMPARE(box.minimum(), 0);
        QCOMPARE(box.maximum(), 10000);
        QCOMPARE(box.value(), 0);
        QCOMPARE(box.ratio(), 1);
        QCOMPARE(sliderOf(box)->currentValue(), 0);
        QCOMPARE(box.title(), QStringLiteral("Title:"));
    }

    void ratioBelowOneActsAsOne()
    {
        SliderBox box;
        // The slider position is the value divided by the ratio, so a ratio of 0 cannot be used as
        // it is. Taken as 1, it leaves value and position equal: 120 / 1 = 120.
        box.setRatio(0);
        QCOMPARE(box.ratio(), 1);
        box.setMaximum(300);
        box.setValue(120);
        QCOMPARE(box.sliderPosition(), 120);
    }

    void sliderPositionsMapToRealUnits_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("initialValue");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expectedValue");
        // The slider runs from 25 / 50 = 0 to 100 / 50 = 2, in whole numbers. Position 0 would
        // mean 0 units and is raised to the minimum of 25. This row starts at 100, position 2,
        // because a start at 25 would already be position 0 and nothing would move.
        QTest::newRow("ratio 50, position 0 clamped to the minimum") << 50 << 25 << 100 << 100 << 0 << 25;
        QTest::newRow("ratio 50, position 1") << 50 << 25 << 100 << 25 << 1 << 50;
        QTest::newRow("ratio 50, position 2") << 50 << 25 << 100 << 25 << 2 << 100;
        QTest::newRow("ratio 1") << 1 << 0 << 200 << 0 << 120 << 120;
    }

    void sliderPositionsMapToRealUnits()
    {
        QFETCH(int, ratio);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, initialValue);
        QFETCH(int, position);
        QFETCH(int, expectedValue);
        SliderBox box;
        box.setRatio(ratio);
        box.setMinimum(minimum);
        box.setMaximum(maximum);
        box.setValue(initialValue);
        // The inner slider counts in steps of one ratio, so its limits are the real limits divided
        // by the ratio, rounded down.
        QCOMPARE(sliderOf(box)->minimum(), minimum / ratio);
        QCOMPARE(sliderOf(box)->maximum(), maximum / ratio);
        // The machine's value is given in real units too and must reach the slider in steps: with
        // ratio 50, 100 arrives as 2.
        box.setCurrentValue(maximum);
        QCOMPARE(sliderOf(box)->currentValue(), maximum / ratio);
        // Created after the setup so that signals from setting limits and values are not counted.
        QSignalSpy userChanges(&box, &SliderBox::valueUserChanged);

        box.setSliderPosition(position);
        QCOMPARE(box.value(), expectedValue);
        // The slider must stay where it was put even if the value was clamped: 25 / 50 gives 0
        // again, so correcting the value does not push the handle away.
        QCOMPARE(box.sliderPosition(), position);
        QCOMPARE(userChanges.count(), 1);
    }

    void keyStepOnSliderMovesOneRatio()
    {
        SliderBox box;
        box.setRatio(100);
        box.setMinimum(0);
        box.setMaximum(10000);
        // A value between two steps: 150 / 100 rounds down to position 1. The key then moves to
        // position 2 and the value becomes 2 × 100 = 200, not 150 + 100 = 250.
        box.setValue(150);
        QCOMPARE(box.sliderPosition(), 1);
        QSignalSpy userChanges(&box, &SliderBox::valueUserChanged);

        QTest::keyClick(sliderOf(box), Qt::Key_Right);
        QCOMPARE(box.value(), 200);
        QCOMPARE(box.sliderPosition(), 2);
        QCOMPARE(userChanges.count(), 1);
    }

    void typedValueMovesSlider()
    {
        SliderBox box;
        box.setRatio(10);
        box.setMaximum(1000);
        QSignalSpy userChanges(&box, &SliderBox::valueUserChanged);
        QSpinBox *field = valueField(box);
        // With the old text selected the digits replace it; otherwise they would be inserted next
        // to the 0 already there.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("470"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(box.value(), 470);
        QCOMPARE(box.sliderPosition(), 47);
        // A spin box may report values while digits are still being typed, for instance 4, 47 and
        // 470, so the exact number of signals is left open.
        QVERIFY(userChanges.count() >= 1);
    }

    void sliderChangesAreDebounced_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("announced");
        // The checked state alone decides whether a change is announced; whether the check box is
        // shown makes no difference.
        QTest::newRow("checkable and checked") << true << true << true;
        QTest::newRow("check box hidden but checked") << false << true << true;
        QTest::newRow("checkable, unchecked") << true << false << false;
        QTest::newRow("neither checkable nor checked") << false << false << false;
    }

    void sliderChangesAreDebounced()
    {
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QFETCH(bool, announced);
        SliderBox box;
        box.setMaximum(100);
        box.setCheckable(checkable);
        box.setChecked(checked);
        QSignalSpy userChanges(&box, &SliderBox::valueUserChanged);
        QSignalSpy settled(&box, &SliderBox::valueChanged);

        // Three moves in a row without returning to the event loop, so all fall within one
        // debounce period. Each is reported at once as a user change, but together they may give
        // only one valueChanged.
        for (int position : {10, 20, 30})
            box.setSliderPosition(position);
        QCOMPARE(userChanges.count(), 3);
        QCOMPARE(settled.count(), 0);
        // Nothing has set the current value, so it is still 0 and differs from the 30 just chosen.
        // The field turns red at once, without waiting for the debounce.
        QCOMPARE(valueField(box)->styleSheet(), announced ? kRed : QString(kNormal));

        if (announced) {
            // Returns as soon as the signal arrives; the 2000 ms are only the limit for a slow
            // machine.
            QVERIFY(settled.wait(2000));
            QCOMPARE(settled.count(), 1);
        }
        // After an announced change this catches a second signal; in the other rows it shows that
        // none comes at all.
        QVERIFY(!settled.wait(kLongerThanDebounceMs));
        QCOMPARE(settled.count(), announced ? 1 : 0);
    }

    void valueTurnsRedWhileMachineDiffers_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("styleSheet");
        // Red needs both a checked box and a difference. The last row has the same difference as
        // this one but is unchecked and stays normal.
        QTest::newRow("checked, differs") << true << 100 << 50 << kRed;
        QTest::newRow("checked, equal") << true << 100 << 100 << kNormal;
        QTest::newRow("unchecked, differs") << false << 100 << 50 << kNormal;
    }

    void valueTurnsRedWhileMachineDiffers()
    {
        QFETCH(bool, checked);
        QFETCH(int, value);
        QFETCH(int, current);
        QFETCH(QString, styleSheet);
        SliderBox box;
        box.setChecked(checked);
        box.setValue(value);
        box.setCurrentValue(current);
        QCOMPARE(valueField(box)->styleSheet(), styleSheet);
        QCOMPARE(box.currentValue(), current);
    }

    void markerPosition_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QPoint>("topLeft");
        // A 200 x 20 slider and a 16 x 16 image: the centre runs from x = 9 to x = 191.
        QTest::newRow("at the minimum") << 0 << 10 << 0 << true << QPoint(1, 2);
        // The left edge is the centre less half the image: 191 - 8 = 183, and 9 - 8 = 1 at the
        // minimum. Vertically the image is centred, (20 - 16) / 2 = 2.
        QTest::newRow("at the maximum") << 0 << 10 << 10 << true << QPoint(183, 2);
        // The position depends on the distance from the minimum, not on the bare value: 0 is 5 of
        // 10 steps along, so the centre is 9 + 182 / 2 = 100 and the left edge 92.
        QTest::newRow("range below zero") << -5 << 5 << 0 << true << QPoint(92, 2);
        // With minimum and maximum equal there is no length to measure a share of, so no position
        // is returned, whatever the current value.
        QTest::newRow("empty range") << 3 << 3 << 7 << false << QPoint();
    }

    void markerPosition()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, current);
        QFETCH(bool, drawn);
        QFETCH(QPoint, topLeft);
        const auto position = Slider::markerPosition(QSize(200, 20), QSize(16, 16), minimum, maximum, current);
        // QCOMPARE leaves the function when it fails, so the optional is known to hold a position
        // before it is read below.
        QCOMPARE(position.has_value(), drawn);
        if (drawn)
            QCOMPARE(*position, topLeft);
    }

    void markerShowsOnlyWhileValuesDiffer_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("differs") << 0 << 100 << 0 << 100 << true;
        QTest::newRow("equal") << 0 << 100 << 60 << 60 << false;
        // The values differ here, 1 against 5, yet nothing may be drawn because the range has a
        // single position.
        QTest::newRow("single position") << 1 << 1 << 1 << 5 << false;
    }

    void markerShowsOnlyWhileValuesDiffer()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(int, current);
        QFETCH(bool, drawn);
        Slider slider;
        slider.setOrientation(Qt::Horizontal);
        slider.resize(200, 20);
        slider.setRange(minimum, maximum);
        slider.setValue(value);
        slider.setCurrentValue(current);

        // grab() renders the widget without a window on the screen.
        const QImage image = slider.grab().toImage();
        const int orange = countPixels(image, isMarkerOrange);
        QCOMPARE(orange > 0, drawn);
        if (drawn) // at the maximum the marker sits 9 pixels inside the right end
            QVERIFY(isMarkerOrange(image.pixelColor(191, 10)));
    }

    // ---- ComboBoxKey ----

    void keySelectorItemsRoundTrip()
    {
        ComboBoxKey box;
        // An empty string stands for a separator. The entry behind it carries the user data 1,
        // which marks the custom value, while ordinary entries carry none.
        const QStringList items{QStringLiteral("1"), QStringLiteral("5"), QString(), QStringLiteral("7")};
        box.setItems(items);
        QCOMPARE(box.count(), 4);
        // QComboBox marks the rows made by insertSeparator with this description, so this shows a
        // real separator and not an entry with empty text.
        QCOMPARE(box.itemData(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
        QVERIFY(!box.itemData(1).isValid());
        QCOMPARE(box.itemData(3).toInt(), 1);
        QCOMPARE(box.items(), items);

        // An empty list is ignored and does not clear the selector.
        box.setItems({});
        QCOMPARE(box.items(), items);
        // items() returns only texts, so setting its own result again must bring back the
        // separator and the mark on the entry behind it, without doubling anything.
        box.setItems(box.items());
        QCOMPARE(box.items(), items);
        QCOMPARE(box.itemData(3).toInt(), 1);
    }

    void typedValueBecomesTheOneCustomItem_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("expectedCurrent");
        const QStringList values{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10")};
        // The custom value always sits last, behind the separator. In this list it has index 4,
        // which is why the replacing row starts there.
        const QStringList withCustom = values + QStringList{QString(), QStringLiteral("3")};
        QTest::newRow("new value") << values << 1 << "3" << withCustom << "3";
        QTest::newRow("replaces the custom value") << withCustom << 4 << "4"
                                                   << values + QStringList{QString(), QStringLiteral("4")} << "4";
        // Typing the text that is already current adds no separator and no custom entry.
        QTest::newRow("current text kept") << values << 1 << "5" << values << "5";
        // Leaving the field empty keeps the whole list, including the custom 3, and the entry that
        // was current shows again.
        QTest::newRow("empty entry ignored") << withCustom << 0 << "" << withCustom << "1";
    }

    void typedValueBecomesTheOneCustomItem()
    {
        QFETCH(QStringList, items);
        QFETCH(int, current);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(QString, expectedCurrent);
        ComboBoxKey box;
        box.setItems(items);
        box.setEditable(true);
        // Stops QComboBox from adding typed text by itself, so that a new entry can only come from
        // ComboBoxKey.
        box.setInsertPolicy(QComboBox::NoInsert);
        box.setCurrentIndex(current);
        box.lineEdit()->selectAll();
        // Clears the field explicitly, since the row with an empty entry sends no keys after this
        // one.
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClicks(&box, typed);

        // No Return is pressed, so the typed text has to be in the list once edit mode has been
        // left.
        box.setEditable(false);
        QVERIFY(!box.isEditable());
        QCOMPARE(box.items(), expected);
        QCOMPARE(box.currentText(), expectedCurrent);
        if (expected.size() > 3)
            QCOMPARE(box.itemData(box.count() - 1).toInt(), 1);
    }

    void nextAndPreviousSkipSeparators_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expected");
        const QStringList items{QStringLiteral("1"), QStringLiteral("5"), QString(), QStringLiteral("7")};
        // Index 2 is the separator, so one step from 1 lands on 3, and one step back from 3 lands
        // on 1.
        QTest::newRow("next skips the separator") << items << 1 << true << 3;
        QTest::newRow("next stays at the last") << items << 3 << true << 3;
        QTest::newRow("previous skips the separator") << items << 3 << false << 1;
        QTest::newRow("previous stays at the first") << items << 0 << false << 0;
        // Behind index 1 there is only a separator. With no value to reach, the selection must
        // stay and not come to rest on the separator.
        QTest::newRow("next before a trailing separator stays")
            << QStringList{QStringLiteral("1"), QStringLiteral("5"), QString()} << 1 << true << 1;
        // An empty selector has the index -1 and must keep it.
        QTest::newRow("empty selector") << QStringList() << -1 << true << -1;
    }

    void nextAndPreviousSkipSeparators()
    {
        QFETCH(QStringList, items);
        QFETCH(int, start);
        QFETCH(bool, next);
        QFETCH(int, expected);
        ComboBoxKey box;
        box.setItems(items);
        box.setCurrentIndex(start);
        if (next)
            box.selectNextItem();
        else
            box.selectPreviousItem();
        QCOMPARE(box.currentIndex(), expected);
    }

    void keysReachSelectorOnlyWhenMeant_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("Left") << false << int(Qt::Key_Left) << "5" << true;
        QTest::newRow("Right") << false << int(Qt::Key_Right) << "5" << true;
        // A QComboBox that is not editable normally searches its entries by typed characters, so
        // this key would jump to "1". Here it must change nothing and must not reach the window
        // either.
        QTest::newRow("digit matching an item") << false << int(Qt::Key_1) << "5" << true;
        QTest::newRow("letter") << false << int(Qt::Key_A) << "5" << true;
        QTest::newRow("Up") << false << int(Qt::Key_Up) << "1" << false;
        QTest::newRow("Down") << false << int(Qt::Key_Down) << "10" << false;
        QTest::newRow("digit while editable") << true << int(Qt::Key_7) << "57" << false;
    }

    void keysReachSelectorOnlyWhenMeant()
    {
        QFETCH(bool, editable);
        QFETCH(int, key);
        QFETCH(QString, expectedText);
        QFETCH(bool, swallowed);
        KeyRecorder window;
        auto *box = new ComboBoxKey(&window);
        box->setItems({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10")});
        box->setCurrentIndex(1);
        box->setEditable(editable);
        // With the cursor at the end, the 7 is appended to the 5 and gives "57".
        if (editable)
            box->lineEdit()->end(false);

        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->currentText(), expectedText);
        // The other rows say nothing about the window: false means that propagation is not
        // checked, not that the key is expected to get through.
        if (swallowed) {
            QCOMPARE(window.presses, 0);
            QCOMPARE(window.releases, 0);
        }
    }

    // ---- ComboBox ----

    void commandHistoryStaysWithinItsMaximum_data()
    {
        QTest::addColumn<int>("initialCount");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<QString>("expectedFirst");
        QTest::addColumn<QString>("expectedLast");
        const int ret = Qt::Key_Return;
        // The list holds C0 to C9, its maximum of 10. The new command goes on top and the last
        // entry C9 drops out, leaving C8 at the end.
        QTest::newRow("full, new command") << 10 << "G0X1" << ret << 10 << "G0X1" << "C8";
        QTest::newRow("full, keypad Enter") << 10 << "G0X1" << int(Qt::Key_Enter) << 10 << "G0X1" << "C8";
        QTest::newRow("full, empty line keeps the oldest") << 10 << "" << ret << 10 << "C0" << "C9";
        // C3 is already in the list, so nothing is added, moved or dropped, although the list is
        // full.
        QTest::newRow("full, repeated command keeps the oldest") << 10 << "C3" << ret << 10 << "C0" << "C9";
        QTest::newRow("room left") << 3 << "G0X1" << ret << 4 << "G0X1" << "C2";
    }

    void commandHistoryStaysWithinItsMaximum()
    {
        QFETCH(int, initialCount);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, expectedCount);
        QFETCH(QString, expectedFirst);
        QFETCH(QString, expectedLast);
        ComboBox box;
        box.setEditable(true);
        // A plain QComboBox takes no further entry once it holds this many, so a full history
        // needs its oldest entry removed before a new one goes in.
        box.setMaxCount(10);
        box.setInsertPolicy(QComboBox::InsertAtTop);
        for (int i = 0; i < initialCount; ++i)
            box.addItem(QStringLiteral("C%1").arg(i));
        // Without a current entry the edit field is empty, so the keys typed below make up the
        // whole command.
        box.setCurrentIndex(-1);
        QSignalSpy returns(&box, &ComboBox::returnPressed);
        // The field is empty once the key has been handled, so the text must be read while the
        // signal is being emitted. This fixes the order: receivers see the typed command first,
        // and only then is the field cleared.
        QString textAtSignal;
        connect(&box, &ComboBox::returnPressed, this, [&] { textAtSignal = box.currentText(); });

        QTest::keyClicks(&box, typed);
        QTest::keyClick(&box, Qt::Key(key));
        QCOMPARE(returns.count(), 1);
        QCOMPARE(textAtSignal, typed);
        QCOMPARE(box.count(), expectedCount);
        QCOMPARE(box.itemText(0), expectedFirst);
        QCOMPARE(box.itemText(box.count() - 1), expectedLast);
        QCOMPARE(box.currentText(), QString());
    }

    void storedTextGoesOnTop()
    {
        // No insert policy is set here, so storeText itself must put the text on top. As the list
        // is full, C9 drops out and C8 ends up last.
        ComboBox box;
        box.setEditable(true);
        box.setMaxCount(10);
        for (int i = 0; i < 10; ++i)
            box.addItem(QStringLiteral("C%1").arg(i));
        box.setEditText(QStringLiteral("$H"));
        box.storeText();
        QCOMPARE(box.count(), 10);
        QCOMPARE(box.itemText(0), QStringLiteral("$H"));
        QCOMPARE(box.itemText(9), QStringLiteral("C8"));
        QCOMPARE(box.currentText(), QString());
    }

    // ---- ScrollArea, GroupBox, Widget ----

    void panelColumnTakesTheWidestPanel()
    {
        PanelColumn column(3, 60);
        // Makes the middle panel the widest by a clear margin, so that taking the first or the
        // last panel would give a wrong width.
        column.panels[1]->findChild<QLabel *>()->setMinimumWidth(330);
        column.area->updateMinimumWidth();
        int widest = 0;
        for (GroupBox *panel : column.panels)
            widest = qMax(widest, panel->sizeHint().width());
        // The 4 is the right margin of the content's layout; the other side has none.
        QCOMPARE(column.area->sizeHint().width(), widest + 4);
        QCOMPARE(column.content->minimumWidth(), widest + 4);
        QCOMPARE(column.area->sizeHint().height(), column.content->sizeHint().height() + 4);
    }

    void bordersShowWhereContentIsHidden_data()
    {
        QTest::addColumn<int>("panelCount");
        QTest::addColumn<double>("scrolled"); // 0 top … 1 bottom
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("bottom");
        // One panel of 150 fits into the area of 300, so neither border shows. Five panels
        // overflow it, and the scroll position then decides which borders show.
        QTest::newRow("content fits") << 1 << 0.0 << false << false;
        QTest::newRow("at the top") << 5 << 0.0 << false << true;
        QTest::newRow("in the middle") << 5 << 0.5 << true << true;
        QTest::newRow("at the bottom") << 5 << 1.0 << true << false;
    }

    void bordersShowWhereContentIsHidden()
    {
        QFETCH(int, panelCount);
        QFETCH(double, scrolled);
        QFETCH(bool, top);
        QFETCH(bool, bottom);
        PanelColumn column(panelCount, 150);
        QVERIFY(QTest::qWaitForWindowExposed(column.area.get()));
        column.bar()->setValue(qRound(column.bar()->maximum() * scrolled));
        // Called directly so that the properties match the new position without waiting for any
        // event.
        column.area->updateBorders();
        QCOMPARE(column.area->property("topBorder").toBool(), top);
        QCOMPARE(column.area->property("bottomBorder").toBool(), bottom);
    }

    void borderLinesArePainted()
    {
        PanelColumn column(5, 150);
        QVERIFY(QTest::qWaitForWindowExposed(column.area.get()));
        const QImage atTop = column.area->grab().toImage();
        // updateBorders is not called here: scrolling by itself must change what is painted.
        column.bar()->setValue(column.bar()->maximum());
        const QImage atBottom = column.area->grab().toImage();
        const int h = atTop.height();
        const int x = atTop.width() / 2;
        // A line shows at the bottom edge while content is hidden below, at the top once
        // content is hidden above.
        QVERIFY(atTop.pixelColor(x, h - 1) != atBottom.pixelColor(x, h - 1));
        QVERIFY(atTop.pixelColor(x, 0) != atBottom.pixelColor(x, 0));
    }

    void draggingScrollsTheColumn_data()
    {
        QTest::addColumn<bool>("onPanel");
        QTest::addColumn<bool>("fromBottom");
        QTest::addColumn<double>("drag"); // in hidden heights, downwards positive
        QTest::addColumn<double>("expected"); // in scroll ranges
        // Dragging down pulls the content down and lowers the scroll value. With 478 pixels
        // hidden, a drag of 239 from the bottom ends in the middle of the range, and one of 478 at
        // the top.
        QTest::newRow("panel, down by half") << true << true << 0.5 << 0.5;
        QTest::newRow("panel, down the hidden height sweeps all") << true << true << 1.0 << 0.0;
        QTest::newRow("area, up by half") << false << false << -0.5 << 0.5;
        // Three times the hidden height goes far past the end, and the value must stop at the
        // maximum.
        QTest::newRow("area, up past the end") << false << false << -3.0 << 1.0;
    }

    void draggingScrollsTheColumn()
    {
        QFETCH(bool, onPanel);
        QFETCH(bool, fromBottom);
        QFETCH(double, drag);
        QFETCH(double, expected);
        PanelColumn column(5, 150);
        QVERIFY(QTest::qWaitForWindowExposed(column.area.get()));
        // If nothing were hidden, the drag would have no length and the checks would pass without
        // any scrolling.
        QVERIFY(column.hiddenHeight() > 0);
        QScrollBar *bar = column.bar();
        bar->setValue(fromBottom ? bar->maximum() : bar->minimum());

        GroupBox *panel = column.panels[2];
        // For the area, the press goes to the content at 2 pixels from its right edge, inside the
        // margin of 4 and at the height of the middle panel.
        QWidget *target = onPanel ? static_cast<QWidget *>(panel) : column.content;
        // The content's right margin belongs to the area, not to a panel.
        const QPoint local = onPanel ? panel->rect().center()
                                     : QPoint(column.content->width() - 2, panel->geometry().center().y());
        // Fixed in screen coordinates before anything scrolls; mapping it again later would follow
        // the moved content.
        const QPoint start = target->mapToGlobal(local);
        // The 7 pixels sideways must have no influence on the scrolling.
        const QPoint end = start + QPoint(7, qRound(drag * column.hiddenHeight()));
        sendMouse(target, QEvent::MouseButtonPress, start);
        sendMouse(target, QEvent::MouseMove, end);
        // One step of tolerance covers the rounding of both the drag length and the expected
        // value.
        QVERIFY(qAbs(bar->value() - qRound(expected * bar->maximum())) <= 1);

        // Once released, moving the pointer scrolls nothing.
        const int afterDrag = bar->value();
        // The move after the release goes back to the start, so a drag that was still active would
        // visibly scroll back.
        sendMouse(target, QEvent::MouseButtonRelease, end);
        sendMouse(target, QEvent::MouseMove, start);
        QCOMPARE(bar->value(), afterDrag);
    }

    void draggingFittingContentChangesNothing()
    {
        // One panel 50 high leaves nothing hidden in an area of 300, so there is no range for a
        // drag to be scaled to.
        PanelColumn column(1, 50);
        QVERIFY(QTest::qWaitForWindowExposed(column.area.get()));
        GroupBox *panel = column.panels[0];
        const QPoint start = panel->mapToGlobal(panel->rect().center());
        sendMouse(panel, QEvent::MouseButtonPress, start);
        sendMouse(panel, QEvent::MouseMove, start + QPoint(0, 40));
        QCOMPARE(column.bar()->value(), 0);
    }

    void groupBoxReportsDragsAndSize()
    {
        ProbeGroupBox group(QStringLiteral("Spindle"));
        group.setCheckable(true);
        group.setChecked(true);
        group.resize(200, 120);
        group.show();
        QVERIFY(QTest::qWaitForWindowExposed(&group));
        QSignalSpy pressed(&group, &GroupBox::mousePressed);
        QSignalSpy moved(&group, &GroupBox::mouseMoved);
        QSignalSpy released(&group, &GroupBox::mouseReleased);
        QSignalSpy resized(&group, &GroupBox::resized);

        const QPoint start = group.mapToGlobal(QPoint(100, 80));
        // This move reports a held left button but follows no press, so the box must not pass it
        // on.
        sendMouse(&group, QEvent::MouseMove, start);
        QCOMPARE(moved.count(), 0);
        sendMouse(&group, QEvent::MouseButtonPress, start);
        sendMouse(&group, QEvent::MouseMove, start + QPoint(-3, 12));
        sendMouse(&group, QEvent::MouseButtonRelease, start + QPoint(-3, 12));
        // Lies away from both earlier points, so a move still reported after the release would
        // raise the count to 2.
        sendMouse(&group, QEvent::MouseMove, start + QPoint(5, 5));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(released.count(), 1);
        QCOMPARE(moved.count(), 1);
        // The signal carries the offset from the point of the press, not a position: 12 down and 3
        // to the left.
        QCOMPARE(moved.at(0).at(0).toInt(), -3);
        QCOMPARE(moved.at(0).at(1).toInt(), 12);

        // The title's check box still collapses the panel.
        QTest::mouseClick(&group, Qt::LeftButton, {}, group.checkBoxRect().center());
        QVERIFY(!group.isChecked());

        group.resize(220, 90);
        // Showing the box may already have reported sizes, so only the last report is compared.
        QVERIFY(!resized.isEmpty());
        QCOMPARE(resized.last().at(0).toSize(), QSize(220, 90));
    }

    void widgetReportsItsSize()
    {
        Widget widget;
        QSignalSpy sizes(&widget, &Widget::sizeChanged);
        widget.resize(395, 350);
        // A hidden widget gets its resize event when it is shown, so the report is expected only
        // after this.
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(!sizes.isEmpty());
        QCOMPARE(sizes.last().at(0).toSize(), QSize(395, 350));
    }

    // ---- StyledToolButton ----

    void buttonShowsIconOrTextNeverBoth_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::newRow("icon") << true;
        QTest::newRow("text only") << false;
    }

    void buttonShowsIconOrTextNeverBoth()
    {
        QFETCH(bool, withIcon);
        StyledToolButton button;
        button.resize(54, 54);
        // Wide letters fill the button and give strokes thick enough to contain pure red pixels.
        button.setText(QStringLiteral("WWWWWW"));
        button.setForeColor(QColor(255, 0, 0));
        button.setBackColor(QColor(153, 180, 209));
        if (withIcon) {
            QPixmap blue(16, 16);
            blue.fill(QColor(0, 0, 255));
            button.setIcon(QIcon(blue));
            // Asks for icon and text together. The button must show the icon alone all the same,
            // and no red may appear.
            button.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
        const QImage image = button.grab().toImage();
        QCOMPARE(countPixels(image, isPureRed) > 0, !withIcon);
        QCOMPARE(isPureBlue(image.pixelColor(27, 27)), withIcon);
        // Exactly 256 blue pixels mean that the icon is drawn at its own size, neither scaled nor
        // clipped nor covered. Centred in 54 pixels it spans 19 to 34, so it contains the point
        // (27, 27).
        QCOMPARE(countPixels(image, isPureBlue), withIcon ? 16 * 16 : 0);
    }

    void buttonFrameFollowsItsState_data()
    {
        const QColor highlight = QColor(127, 211, 255).darker(120);
        const QPalette palette = StyledToolButton().palette();
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("frame");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("idle") << false << false << true << QColor(Qt::white) << palette.color(QPalette::Shadow);
        // Lightening by the same 120 takes back the darkening, so a hovered frame has nearly the
        // base colour (127, 211, 255).
        QTest::newRow("hovered") << false << true << true << highlight.lighter(120)
                                 << palette.color(QPalette::Shadow);
        QTest::newRow("checked, pointer elsewhere") << true << false << true << highlight << QColor(Qt::black);
        // A disabled button ignores hovering and keeps the white frame.
        QTest::newRow("disabled, hovered") << false << true << false << QColor(Qt::white)
                                           << palette.color(QPalette::Disabled, QPalette::Mid);
        // Being disabled decides the outer edge, but the frame still shows the checked state.
        QTest::newRow("disabled, checked") << true << false << false << highlight
                                           << palette.color(QPalette::Disabled, QPalette::Mid);
    }

    void buttonFrameFollowsItsState()
    {
        QFETCH(bool, checked);
        QFETCH(bool, hovered);
        QFETCH(bool, enabled);
        QFETCH(QColor, frame);
        QFETCH(QColor, edge);
        StyledToolButton button;
        button.resize(44, 44);
        button.setCheckable(true);
        button.setChecked(checked);
        button.setEnabled(enabled);
        if (hovered) {
            // A sent event stands in for the pointer, so the result does not depend on where the
            // real pointer is.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&button, &enter);
        }
        const QImage image = button.grab().toImage();
        // Column 1 lies in the frame and column 0 is the outermost edge. Row 22 is half way down
        // the 44 pixels, clear of the corners.
        QVERIFY2(sameColour(image.pixelColor(1, 22), frame), qPrintable(image.pixelColor(1, 22).name()));
        QVERIFY2(sameColour(image.pixelColor(0, 22), edge), qPrintable(image.pixelColor(0, 22).name()));
    }

    void buttonRepaintsWhenHoverChanges()
    {
        StyledToolButton button;
        button.resize(44, 44);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // Installed once the window is exposed; each round also takes its own starting count, so
        // earlier paints cannot pass for the one being waited for.
        PaintCounter counter;
        button.installEventFilter(&counter);
        for (QEvent::Type type : {QEvent::Enter, QEvent::Leave}) {
            const int before = counter.paints;
            QEvent event(type);
            QApplication::sendEvent(&button, &event);
            // A repaint may be queued and arrive later through the event loop, so the count is
            // awaited and not read at once.
            QVERIFY2(mirabel::test::waitUntil([&] { return counter.paints > before; }, 2000),
                     type == QEvent::Enter ? "no repaint on enter" : "no repaint on leave");
        }
    }

    // ---- ColorPicker ----

    void colourPickerTakesTheChosenColour_data()
    {
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("chosen") << QColor(10, 120, 200) << QColor(10, 120, 200);
        // An invalid colour makes the helper cancel the dialog. The yellow set beforehand must
        // stay and no selection may be signalled.
        QTest::newRow("cancelled") << QColor() << QColor(255, 255, 0);
    }

    void colourPickerTakesTheChosenColour()
    {
        QFETCH(QColor, answer);
        QFETCH(QColor, expected);
        ColorPicker picker;
        picker.setColor(QColor(255, 255, 0));
        auto *frame = picker.findChild<QFrame *>();
        QCOMPARE(frame->styleSheet(), QStringLiteral("background-color: #ffff00"));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QSignalSpy selected(&picker, &ColorPicker::colorSelected);

        answerColorDialog(answer);
        QTest::mouseClick(picker.findChild<QToolButton *>(), Qt::LeftButton);
        QCOMPARE(picker.color(), expected);
        // name() gives the colour as lower-case #rrggbb, the same form that the picker writes into
        // the style sheet.
        QCOMPARE(frame->styleSheet(), QStringLiteral("background-color: %1").arg(expected.name()));
        QCOMPARE(selected.count(), answer.isValid() ? 1 : 0);
    }

    // ---- images and forms ----

    void imagesLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        const QSize icon(64, 64);
        for (const char *name :
             {"1401562173_chevron-up", "1401562173_chevron-down", "1401561986_chevron-left",
              "1401562173_chevron-right", "1401562699_icon-arrow-up-b", "1401562699_icon-arrow-down-b", "brake",
              "play", "pause", "stop", "restart", "send_1", "erase_1", "num1", "num2", "num3", "num4", "cube",
              "cubeTop", "cubeFront", "cubeLeft", "fit_1", "home", "axis_zero", "zero_z", "origin", "safe_z",
              "search_for_z", "unlock", "cutter"})
            QTest::newRow(name) << QString::fromLatin1(name) << icon;
        // The handles and indicators are drawn at the sizes the window style sheet gives them.
        QTest::newRow("handle2s") << "handle2s" << QSize(16, 16);
        QTest::newRow("handle2sh") << "handle2sh" << QSize(16, 16);
        QTest::newRow("handle2s1") << "handle2s1" << QSize(16, 16);
        QTest::newRow("collapse") << "collapse" << QSize(13, 13);
        QTest::newRow("expand") << "expand" << QSize(13, 13);
        QTest::newRow("handle_horizontal") << "handle_horizontal" << QSize(40, 6);
        QTest::newRow("handle_small") << "handle_small" << QSize(30, 4);
        QTest::newRow("mirabel") << "mirabel" << QSize(128, 128);
    }

    void imagesLoad()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // Loads from the resources built into the program, so a file left out of the resource list
        // shows up here as a null image.
        const QImage image(QStringLiteral(":/images/%1.png").arg(name));
        QVERIFY2(!image.isNull(), qPrintable(name));
        QCOMPARE(image.size(), size);
        QVERIFY(image.hasAlphaChannel());
        // An image can have the right size and an alpha channel and still be fully transparent; at
        // least one pixel must be visible.
        QVERIFY(countPixels(image, [](QColor c) { return c.alpha() > 0; }) > 0);
    }

    void formsCanPromoteEveryWidget()
    {
        QWidget host;
        Ui::PromotedForm form;
        form.setupUi(&host);
        QCOMPARE(form.slbFeed->title(), QStringLiteral("Feed:"));
        QCOMPARE(form.slbFeed->value(), 120);
        // 120 at position 12 means that the form has set a ratio of 10, so the properties given in
        // the form reach the promoted widget.
        QCOMPARE(form.slbFeed->sliderPosition(), 12);
        QVERIFY(form.cboJogStep->isEditable());
        // Shows that the form has handed its content to the ScrollArea through setWidget, which
        // the width update below depends on.
        QCOMPARE(form.scrollArea->widget(), form.scrollAreaWidgetContents);
        form.scrollArea->updateMinimumWidth();
        QVERIFY(form.scrollArea->sizeHint().width() >= form.grpJog->sizeHint().width());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included below it or the meta-object would be missing at link time.
MIRABEL_TEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"
