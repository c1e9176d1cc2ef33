// The window on a laptop screen (1366 × 768), in English and in Chinese: it fits in normal
// and in heightmap mode, nothing outside a scroll area lies off the window, and no caption
// of a label, button, check box, group box or list is cut. With MIRABEL_SHOTS_DIR set, each
// case also leaves a picture of the screen there.
#include "app/application.h"
#include "settings/frmsettings.h"
#include "settings/settingsrules.h"
#include "window/frmmain.h"
#include "testsupport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using mirabel::test::findWidget;
using mirabel::test::waitUntil;

namespace {

// The width a laptop window has to work with. startWindow() resizes to it, and the minimum width
// of the layout may not exceed it.
constexpr int laptopWidth = 1366;
// Less desktopChrome this leaves 768 - 60 = 708 pixels, the height that each window here is
// resized to and that the layout's minimum is held against.
constexpr int laptopHeight = 768;
// A window manager's title bar and a desktop panel take about this much of the height.
constexpr int desktopChrome = 60;

// Builds the one line a failed check prints for a widget: object name, class, text, then the size
// the text needs and the size it has.
QString describe(const QWidget *widget, const QString &text, const QSize &needed = {}, const QRect &room = {})
{
    return QStringLiteral("%1 (%2) \"%3\" needs %4×%5, has %6×%7")
        .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Measures with the widget's own font, so a style sheet's font size counts. TextShowMnemonic keeps
// the shortcut marker out of the width: "&Open" is measured as "Open". Line breaks in the text add
// height.
QSize textSize(const QWidget *widget, const QString &text)
{
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text);
}

// Both directions must fit, and an exact match counts as fitting: 80×16 fits a room of 80×16,
// 81×16 does not. A room squeezed to a negative size holds no text.
bool fits(const QSize &needed, const QRect &room)
{
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// As in the other checks that return a QString, an empty result means the text fits; otherwise the
// result is the finished message for clippedTexts().
QString labelClipped(const QLabel *label)
{
    const QString text = label->text();
    // A wrapped label has no single text size to compare, and the tags of rich text would be
    // measured as if they were letters, so both kinds are left out.
    if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text))
        return {};
    // indent() is -1 while it is not set, and qMax() turns that into 0 so that it does not widen
    // the room. The sum comes off all four sides: a contents rectangle of 100×20 with margin 2 and
    // indent 3 leaves 90×10.
    const int margin = label->margin() + qMax(label->indent(), 0);
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    return fits(textSize(label, text), room) ? QString() : describe(label, text, textSize(label, text), room);
}

// Takes the room as the button's rectangle less the style's frame and less the menu arrow, then
// adds the icon to the text's size according to the button style.
QString toolButtonClipped(const QToolButton *button)
{
    const QString text = button->text();
    if (text.isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    // initStyleOption() of the button classes is protected, so the option is filled from outside:
    // initFrom() supplies the rectangle, state and font that the style calculates with. The checks
    // below do the same and add the fields their control needs.
    QStyleOptionToolButton option;
    option.initFrom(button);
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    QRect room = button->rect().adjusted(frame, frame, -frame, -frame);
    // Only MenuButtonPopup splits a separate arrow section off the button; that strip is not
    // available to the text.
    if (button->popupMode() == QToolButton::MenuButtonPopup)
        room.setWidth(room.width() - button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button));
    QSize needed = textSize(button, text);
    const QSize icon = button->icon().isNull() ? QSize() : button->iconSize();
    // The icon takes room next to or above the text. A text of 60×14 with a 16×16 icon needs 60 +
    // 16 + 4 = 80 pixels in width when the icon is beside it, or 14 + 16 = 30 in height when the
    // text is under it.
    if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
        needed.rwidth() += icon.width() + 4;
    else if (button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        needed.rheight() += icon.height();
    return fits(needed, room) ? QString() : describe(button, text, needed, room);
}

// Leaves the margins to the style: SE_PushButtonContents is the rectangle that remains for icon
// and text together, which is why the icon's width is added to the need and not taken from the
// room.
QString pushButtonClipped(const QPushButton *button)
{
    const QString text = button->text();
    if (text.isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QSize needed = textSize(button, text);
    if (!button->icon().isNull())
        needed.rwidth() += button->iconSize().width() + 4;
    return fits(needed, room) ? QString() : describe(button, text, needed, room);
}

// Shared by check boxes and radio buttons, which use the same option type. The caller names the
// sub-element that matches the box, since the style works out the place beside the indicator
// separately for each of them.
template<typename Box>
QString indicatorButtonClipped(const Box *box, QStyle::SubElement contents)
{
    const QString text = box->text();
    if (text.isEmpty())
        return {};
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = text;
    const QRect room = box->style()->subElementRect(contents, &option, box);
    return fits(textSize(box, text), room) ? QString() : describe(box, text, textSize(box, text), room);
}

// Asks the style where it would place the title and compares the visible part of that rectangle
// with the size of the text.
QString groupBoxClipped(const QGroupBox *group)
{
    const QString text = group->title();
    if (text.isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = text;
    // The style reads these flags when it places the title. Without the check box flag a checkable
    // group would be measured as if its title began where the indicator stands.
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (group->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    // The rectangle may be as wide as the title even when the group is narrower, so it is cut to
    // the group first. A title rectangle 120 wide at x = 9 in a group 100 wide keeps 91 pixels, 92
    // with the spare one below, and is reported.
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    // The style places the title from a rounded text width: one pixel less is no cut letter.
    const QRect room = label.intersected(group->rect()).adjusted(0, 0, 1, 0);
    return fits(textSize(group, text), room) ? QString() : describe(group, text, textSize(group, text), room);
}

// Returns one entry per row that is too wide, so a single list can add several messages. Only the
// width is compared; the heights in the message are plain zeros.
QStringList listClipped(const QListWidget *list)
{
    QStringList clipped;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        const int needed = textSize(list, item->text()).width();
        // The viewport leaves out the frame and a visible scroll bar. Four more pixels are held
        // back: a viewport 120 wide gives a room of 116, and an item of 117 is reported.
        const int room = list->viewport()->width() - 4;
        if (needed > room)
            clipped << describe(list, item->text(), QSize(needed, 0), QRect(0, 0, room, 0));
    }
    return clipped;
}

// Sends each visible descendant of root to the check for its class and gathers the messages. Root
// itself is not measured, and a widget of another class is passed over without a message.
QStringList clippedTexts(const QWidget *root)
{
    QStringList clipped;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        // Pages behind the current tab are not visible and drop out here, so a caller that wants
        // every tab must select them one after the other.
        if (!widget->isVisible())
            continue;
        QString found;
        if (auto *label = qobject_cast<const QLabel *>(widget))
            found = labelClipped(label);
        else if (auto *toolButton = qobject_cast<const QToolButton *>(widget))
            found = toolButtonClipped(toolButton);
        else if (auto *pushButton = qobject_cast<const QPushButton *>(widget))
            found = pushButtonClipped(pushButton);
        else if (auto *checkBox = qobject_cast<const QCheckBox *>(widget))
            found = indicatorButtonClipped(checkBox, QStyle::SE_CheckBoxContents);
        else if (auto *radio = qobject_cast<const QRadioButton *>(widget))
            found = indicatorButtonClipped(radio, QStyle::SE_RadioButtonContents);
        else if (auto *group = qobject_cast<const QGroupBox *>(widget))
            found = groupBoxClipped(group);
        else if (auto *list = qobject_cast<const QListWidget *>(widget))
            clipped << listClipped(list);
        if (!found.isEmpty())
            clipped << found;
    }
    return clipped;
}

// Climbs the parents from the widget up to, but not including, the given window. The climb starts
// at the parent, so an outermost scroll area is itself still checked; only what lies within it is
// excused, because it can be scrolled into view.
bool insideScrolledContent(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(parent))
            return true;
    }
    return false;
}

// Visible widgets that reach past the window's edges (a scroll area's content may).
QStringList widgetsOffWindow(const QWidget *window)
{
    QStringList off;
    const QRect inside = window->rect();
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // Dialogs and other top-level children belong to the window as objects but have a place of
        // their own on the screen, so its edges do not bind them.
        if (!widget->isVisible() || widget->isWindow() || insideScrolledContent(widget, window))
            continue;
        // mapTo() brings a widget from any depth into the window's coordinates, where inside
        // starts at 0,0. With a width of 1366, a widget at x = 1300 may be 66 wide; at 67 it is
        // reported.
        const QRect placed(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!inside.contains(placed))
            off << QStringLiteral("%1 at %2,%3 %4×%5")
                       .arg(widget->objectName())
                       .arg(placed.x())
                       .arg(placed.y())
                       .arg(placed.width())
                       .arg(placed.height());
    }
    return off;
}

// Visible widgets of a tab page that reach past the page (a scroll area's content may).
QStringList widgetsCutByPage(const QWidget *page)
{
    QStringList cut;
    for (const QWidget *widget : page->findChildren<QWidget *>()) {
        if (!widget->isVisible() || insideScrolledContent(widget, page))
            continue;
        // The same measure as for the window, but against the page, which must be an ancestor of
        // the widget for mapTo() to work. On a page 300 wide, a field at x = 250 with a width of
        // 60 is reported although it may still lie inside the window.
        const QRect placed(widget->mapTo(page, QPoint(0, 0)), widget->size());
        if (!page->rect().contains(placed))
            cut << QStringLiteral("%1 at %2,%3 %4×%5 on a page of %6×%7")
                       .arg(widget->objectName())
                       .arg(placed.x())
                       .arg(placed.y())
                       .arg(placed.width())
                       .arg(placed.height())
                       .arg(page->width())
                       .arg(page->height());
    }
    return cut;
}

// One Han character is enough: "G代码" counts, "G-code" and an empty text do not. Punctuation and
// digits belong to other scripts and do not count by themselves.
bool hasChinese(const QString &text)
{
    for (const QChar character : text) {
        if (character.script() == QChar::Script_Han)
            return true;
    }
    return false;
}

// The operator-facing texts of a widget: captions, titles, items, tips and placeholders.
QStringList shownTexts(const QWidget *widget)
{
    // The tip is taken for every class; the branches below add what the class shows. Their order
    // matters: QListWidget is also a QAbstractItemView, so it has to be asked for first or its
    // items would never be read.
    QStringList texts{widget->toolTip()};
    if (auto *label = qobject_cast<const QLabel *>(widget))
        texts << label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        texts << button->text();
    else if (auto *group = qobject_cast<const QGroupBox *>(widget))
        texts << group->title();
    else if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        texts << edit->placeholderText();
    else if (auto *combo = qobject_cast<const QComboBox *>(widget)) {
        // All entries are read, not just the current one, because the operator sees the others on
        // opening the list. The tab titles below are read in full for the same reason.
        for (int item = 0; item < combo->count(); ++item)
            texts << combo->itemText(item);
    } else if (auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
        for (int tab = 0; tab < tabs->count(); ++tab)
            texts << tabs->tabText(tab) << tabs->tabToolTip(tab);
    } else if (auto *list = qobject_cast<const QListWidget *>(widget)) {
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
    } else if (auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
        // A view may have no model yet. From the model only the column headings are taken; the
        // cells hold data, not captions.
        if (const QAbstractItemModel *model = view->model()) {
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->headerData(column, Qt::Horizontal).toString();
        }
    }
    return texts;
}

// Visible widgets whose texts hold Chinese characters, with the text.
QStringList chineseTexts(const QWidget *root)
{
    QStringList found;
    // findChildren() returns descendants only, so root is put in by hand to have its own tip and
    // texts looked at.
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<QWidget *>())
        widgets << child;
    for (const QWidget *widget : widgets) {
        // Hidden widgets are skipped, so a dialog must be shown before it is passed in, or the
        // result is empty and proves nothing.
        if (!widget->isVisible())
            continue;
        for (const QString &text : shownTexts(widget)) {
            if (hasChinese(text))
                found << QStringLiteral("%1: %2").arg(widget->objectName(), text);
        }
    }
    return found;
}

// Does nothing while the variable is unset or empty. The name becomes part of a file name, and the
// folder has to exist already, as saving a pixmap does not create it.
void saveShot(const QString &name)
{
    const QString folder = qEnvironmentVariable("MIRABEL_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    // Lets pending layout and paint events run first, so that the picture shows the state just
    // tested. Window 0 stands for the whole screen.
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}

} // namespace

// Each test starts its own window through startWindow(), and cleanup() takes it down again. The
// measuring is done by the free functions above, which know nothing of the window's modes; the
// tests put the window into a state and then call them.
class tst_LayoutFit : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so it is destroyed after it: the installed translator outlives
    // the widgets that use it.
    std::unique_ptr<QTranslator> translator;
    std::unique_ptr<frmMain> window;

    // The font size as the application sets it from the settings at start-up.
    void startWindow(const QString &language, int fontSize = 0)
    {
        // Drops what an earlier test saved, such as the window geometry, so that each start begins
        // from the defaults.
        QFile::remove(mirabel::test::settingsFilePath());
        if (fontSize > 0) {
            // A font size of 0 writes no key and leaves the default. The temporary QSettings
            // writes its file when it is destroyed at the end of this statement, which is before
            // the window is built.
            QSettings(mirabel::test::settingsFilePath(), QSettings::IniFormat).setValue(QStringLiteral("fontSize"), fontSize);
            qApp->setStyleSheet(QStringLiteral("QWidget {font-size: 8pt}"));
        }
        // As the application does: Chinese gets the words of the texts written in English.
        translator = std::make_unique<QTranslator>();
        // The translator has to be loaded and installed before frmMain is built, since texts are
        // translated at the moment they are looked up.
        const QString folder = translationsFolderFor(QStringLiteral(MIRABEL_BINARY_DIR "/bin"));
        QVERIFY(translator->load(folder + QStringLiteral("mirabel_") + language + QStringLiteral(".qm")));
        QCoreApplication::installTranslator(translator.get());
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The size is asked for only once the window is on the screen, and then waited for,
        // because a window system may apply it later. If the layout's minimum is larger than
        // 1366×708 the size is never reached and the wait fails after 2000 ms.
        window->resize(laptopWidth, laptopHeight - desktopChrome);
        QVERIFY(waitUntil([&] { return window->size() == QSize(laptopWidth, laptopHeight - desktopChrome); }, 2000));
    }

    // The window as the row of windowFitsALaptopScreen_data() asks for it.
    void startWindowFromRow()
    {
        // QFETCH reads the current row of the running test, so this works only for tests whose
        // data has these three columns under these names and types.
        QFETCH(QString, language);
        QFETCH(bool, heightMap);
        QFETCH(int, fontSize);
        startWindow(language, fontSize);
        if (heightMap)
            enterHeightMapMode();
    }

    void enterHeightMapMode()
    {
        // A program is opened first, then the button is clicked. click() does nothing on a
        // disabled button, so the visible settings group is the proof that the mode was really
        // entered.
        window->openStartupFile(QStringLiteral(MIRABEL_SOURCE_DIR "/examples/square_arcs.nc"));
        findWidget<QPushButton>(window.get(), "cmdHeightMapCreate")->click();
        QVERIFY(findWidget<QWidget>(window.get(), "grpHeightMapSettings")->isVisible());
    }

    void expectNothingClipped(const QWidget *root)
    {
        // A change of tab or mode leaves layout events in the queue; measured before they run, the
        // widgets would still have their old sizes.
        QApplication::processEvents();
        const QStringList clipped = clippedTexts(root);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

private slots:
    void cleanup()
    {
        // Runs after every test and every data row, failed ones too. The window goes first, so
        // that taking out the translator does not make it handle a language change. The style
        // sheet belongs to the application and would otherwise carry over to the next test.
        window.reset();
        qApp->setStyleSheet(QString());
        // Still null when a test ended before a translator was created.
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }

    // Two languages, two modes and two font sizes make 8 rows. A fontSize of 0 stands for the
    // default. everyTabShowsItsFieldsWhole() runs on the same rows.
    void windowFitsALaptopScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("heightMap");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("English") << "en" << false << 0;
        QTest::newRow("English, heightmap mode") << "en" << true << 0;
        QTest::newRow("Chinese") << "zh" << false << 0;
        QTest::newRow("Chinese, heightmap mode") << "zh" << true << 0;
        const int largest = SettingsRules::maximumFontSize;
        QTest::newRow("English, largest font") << "en" << false << largest;
        QTest::newRow("English, heightmap mode, largest font") << "en" << true << largest;
        QTest::newRow("Chinese, largest font") << "zh" << false << largest;
        QTest::newRow("Chinese, heightmap mode, largest font") << "zh" << true << largest;
    }

    void windowFitsALaptopScreen()
    {
        QFETCH(QString, language);
        QFETCH(bool, heightMap);
        QFETCH(int, fontSize);
        startWindowFromRow();
        QApplication::processEvents();
        // The layout's own minimum, which it enforces on the window, and the size kept.
        const QSize minimum = window->layout()->totalMinimumSize();
        // The minimum is tested apart from the actual size so that a failure prints the number by
        // which a row or column has grown too large.
        QVERIFY2(minimum.height() <= laptopHeight - desktopChrome, qPrintable(QString::number(minimum.height())));
        QVERIFY2(minimum.width() <= laptopWidth, qPrintable(QString::number(minimum.width())));
        // Heightmap mode shows more widgets after the window got its size; had their minimum not
        // fitted, the layout would have enlarged the window.
        QCOMPARE(window->size(), QSize(laptopWidth, laptopHeight - desktopChrome));
        const QStringList off = widgetsOffWindow(window.get());
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char('\n'))));
        // The 3D view keeps a useful share of the height.
        QVERIFY(findWidget<QWidget>(window.get(), "glwVisualizer")->height() >= window->height() / 4);
        // The parts join to names such as "window-en" or "window-zh-heightmap", with the point
        // size added for the large font, so no row overwrites the picture of another.
        saveShot(QStringLiteral("window-%1%2%3")
                     .arg(language, heightMap ? QStringLiteral("-heightmap") : QString(),
                          fontSize > 0 ? QStringLiteral("-%1pt").arg(fontSize) : QString()));
    }

    void aGeometryLargerThanTheScreenIsFitted()
    {
        startWindow(QStringLiteral("en"));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Goes well past the screen on purpose: an available area of 1920×1080 gives 2520×1480.
        window->resize(available.width() + 600, available.height() + 400);
        window.reset();   // saves the geometry
        // Built directly and not through startWindow(), which would delete the settings file and
        // with it the geometry that this second window has to read back.
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->width() <= available.width());
        QVERIFY(window->height() <= available.height());
    }

    void noTextIsClipped_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Chinese") << "zh";
    }

    void noTextIsClipped()
    {
        QFETCH(QString, language);
        startWindow(language);
        auto *tabs = findWidget<QTabWidget>(window.get(), "tabWidget");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            // Only the current page is visible to clippedTexts(), hence one round per tab. The
            // widgets around the tabs are measured again each time, as a page may change the room
            // they get.
            tabs->setCurrentIndex(tab);
            expectNothingClipped(window.get());
        }
        // Comes after the tabs because it changes the window for the rest of the test.
        enterHeightMapMode();
        expectNothingClipped(window.get());
    }

    void everyTabShowsItsFieldsWhole_data() { windowFitsALaptopScreen_data(); }

    void everyTabShowsItsFieldsWhole()
    {
        startWindowFromRow();
        auto *tabs = findWidget<QTabWidget>(window.get(), "tabWidget");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            // Run after the events, when the new page has its final size. The tab's title goes
            // into the message because the widget names alone do not tell which page is meant.
            const QStringList cut = widgetsCutByPage(tabs->currentWidget());
            QVERIFY2(cut.isEmpty(), qPrintable(tabs->tabText(tab) + QLatin1String(": ") + cut.join(QLatin1Char('\n'))));
        }
    }

    // Under English nothing Chinese shows, on any tab, in heightmap mode, in the menus and in
    // the settings dialog; the files keep their Chinese keys, which no operator reads here.
    void englishWindowShowsNoChinese()
    {
        startWindow(QStringLiteral("en"));
        QStringList found;
        auto *tabs = findWidget<QTabWidget>(window.get(), "tabWidget");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            found << chineseTexts(window.get());
        }
        // Actions are not widgets, so chineseTexts() does not reach them; the same holds for the
        // window title below.
        for (const QAction *action : window->findChildren<QAction *>()) {
            if (hasChinese(action->text()) || hasChinese(action->toolTip()))
                found << QStringLiteral("action %1: %2").arg(action->objectName(), action->text());
        }
        if (hasChinese(window->windowTitle()))
            found << QStringLiteral("window title: ") + window->windowTitle();
        enterHeightMapMode();
        QApplication::processEvents();
        found << chineseTexts(window.get());
        auto *dialog = window->findChild<frmSettings *>();
        // While hidden, the dialog was skipped by the searches of the window, so it is shown and
        // searched by itself.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        found << chineseTexts(dialog);
        dialog->hide();
        // A widget outside the tabs is found again in every round; one line for it is enough.
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void noSettingsTextIsClipped_data() { noTextIsClipped_data(); }

    void noSettingsTextIsClipped()
    {
        QFETCH(QString, language);
        startWindow(language);
        auto *dialog = window->findChild<frmSettings *>();
        QVERIFY(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // boundedTo() only shrinks: a dialog of 900×1000 becomes 900×708, one of 700×500 stays as
        // it is.
        dialog->resize(dialog->size().boundedTo(QSize(laptopWidth, laptopHeight - desktopChrome)));
        expectNothingClipped(dialog);
        // The page scrolls only up and down: nothing of a section may lie past its right edge.
        auto *page = findWidget<QScrollArea>(dialog, "scrollSettings");
        QVERIFY2(page->widget()->width() <= page->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(page->widget()->width()).arg(page->viewport()->width())));
        // right() is the last column inside the frame, so 1365 is the largest value allowed. The
        // frame is included, and so is the dialog's position on the screen.
        QVERIFY(dialog->frameGeometry().right() < laptopWidth);
        saveShot(QStringLiteral("settings-%1").arg(language));
        dialog->hide();
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so its generated meta-object code is
// included here, after the class.
MIRABEL_TEST_MAIN(tst_LayoutFit)
#include "tst_layoutfit.moc"
