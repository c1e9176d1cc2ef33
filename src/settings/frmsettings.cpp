/*
 * Keeps the application's options in the dialog's own widgets: a setter writes a widget, a getter
 * reads it back, and no second copy of the current values exists. Opening the dialog takes a
 * snapshot of the fields; rejecting writes that snapshot back, while accepting simply leaves the
 * fields as edited. Setters pass through range checks or fallbacks where a stored value may not
 * fit its widget. Signals then do the rest, greying dependent fields, keeping radio pairs opposite
 * and applying the font size at once. The category list and the scrolled page follow each other,
 * with guards against one answering the other, and the network test runs as a separate process
 * that reports back through signals.
 */
#include "frmsettings.h"
#include "ui_frmsettings.h"

#include "settings/settingsrules.h"
#include "widgets/colorpicker.h"
#include "dialogue/logging.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMetaProperty>
#include <QShowEvent>
#include <QDebug>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QStyle>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace {

// Object names of the colour pickers start with this: the colour "Tool" lives in the widget
// "clpTool". The lookups by name add it and colorNames() cuts it off, so a picker renamed in the
// form is no longer found.
const QString colorPickerPrefix = QStringLiteral("clp");

// A stored index the combo box does not have selects its first item, never none.
void selectIndexOrFirst(QComboBox *combo, int index)
{
    // With two items, 1 stays 1 while 2 and -1 both become 0. On an empty box Qt ignores the 0 and
    // the index stays -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

// A number that is no number (NaN, infinite) would show as such and spread into the view.
void setFiniteValue(QDoubleSpinBox *field, double value)
{
    // The spin box still clamps to its own limits and rounds to its decimals, so the value read
    // back may differ from the one set, and even the 0 becomes the minimum where that is higher.
    field->setValue(std::isfinite(value) ? value : 0);
}

// A typed number out of range leaves the selector as it is.
void setTypedNumber(QComboBox *combo, int number)
{
    // A validator restricts typing, not text set by code, so the range is checked here. It is the
    // same rule typedNumberOf() reads with, hence a number accepted here can also be read back.
    if (SettingsRules::typedNumber(QString::number(number)))
        combo->setCurrentText(QString::number(number));
}

// Text that gives no number, such as an emptied box, reads as 0.
int typedNumberOf(const QComboBox *combo)
{
    return SettingsRules::typedNumber(combo->currentText()).value_or(0);
}

} // namespace

frmSettings::frmSettings(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::frmSettings)
    , typedNumberValidator(new QIntValidator(SettingsRules::minimumTypedNumber, SettingsRules::maximumTypedNumber, this))
{
    // Comes first because everything below needs the widgets. It also connects the slots named
    // on_<object>_<signal> by that name, which is why they have no connect() here; renaming a
    // widget or its slot cuts the link without a compile error.
    ui->setupUi(this);
    // A status query every 0 ms would spin the window.
    ui->txtQueryStateTime->setMinimum(minimumQueryStateTime);
    // Made before any value is set, so that later calls of the setters already switch the
    // dependent fields.
    makeEnablingLinks();
    // Every number field shows and takes "." whatever the system locale.
    setLocale(QLocale::c());
    ui->cboFps->setValidator(typedNumberValidator);
    // Each validator has a parent that deletes it: the combo box here, the dialog for
    // typedNumberValidator.
    ui->cboFontSize->setValidator(
        new QIntValidator(SettingsRules::minimumFontSize, SettingsRules::maximumFontSize, ui->cboFontSize));
    // Built from the validator's own constants, so the range shown cannot drift from the range
    // enforced.
    ui->lblFontPt->setText(tr("pt (%1 to %2)").arg(SettingsRules::minimumFontSize).arg(SettingsRules::maximumFontSize));
    fillCategories();
    connect(ui->scrollSettings->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &frmSettings::onScrollBarValueChanged);
    // The mask fixes the shape, not the validity: 0 stands for an optional digit, so 999 or an
    // empty group can still be entered. The address has to be parsed before use, as
    // on_btnTestNetwork_clicked() does.
    ui->txtIP->setInputMask(QStringLiteral("000.000.000.000"));
}

frmSettings::~frmSettings()
{
    // The ui object is a plain struct of pointers without a parent, so it is deleted by hand; the
    // widgets it points to belong to the dialog and go with it.
    delete ui;
}

// toggled is emitted on a change and not on connecting, so the enabled states set in the form must
// agree with the form's initial checks. A greyed field keeps its value, and its getter still
// returns it.
void frmSettings::makeEnablingLinks()
{
    connect(ui->chkAntialiasing, &QCheckBox::toggled, ui->radMSAA, &QWidget::setEnabled);
    connect(ui->chkGrayscale, &QCheckBox::toggled, ui->radGrayscaleS, &QWidget::setEnabled);
    connect(ui->chkGrayscale, &QCheckBox::toggled, ui->radGrayscaleZ, &QWidget::setEnabled);
    // The reverse of the other links: turning vsync on greys the frame rate. fps() does not look
    // at vsync, so a reader has to ask for both.
    connect(ui->chkVSync, &QCheckBox::toggled, ui->cboFps, &QWidget::setDisabled);
    connect(ui->chkVSync, &QCheckBox::toggled, ui->lblFps, &QWidget::setDisabled);
    connect(ui->chkMoveOnRestore, &QCheckBox::toggled, ui->cboRestoreMode, &QWidget::setEnabled);
    connect(ui->radArcDegreeMode, &QRadioButton::toggled, ui->txtArcDegree, &QWidget::setEnabled);
    // on_radDrawModeVectors_toggled() sets these same two widgets, so a change to the rule
    // concerns both places.
    connect(ui->chkSimplify, &QCheckBox::toggled, ui->lblSimpilyPrecision, &QWidget::setEnabled);
    connect(ui->chkSimplify, &QCheckBox::toggled, ui->txtSimplifyPrecision, &QWidget::setEnabled);
}

QString frmSettings::defaultIpAddress()
{
    return QStringLiteral("192.168.1.200");
}

// The page is as wide as its widest section, and dragging a section scrolls the page.
void frmSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. A snapshot taken then would replace the opening values with half-finished edits,
    // and Cancel would no longer undo them.
    if (!event->spontaneous())
        keepFieldValues();
    ui->scrollSettings->updateMinimumWidth();
    // The page never scrolls sideways: the dialog is as wide as its widest section, or the
    // sections' right-hand fields were cut off.
    const QScrollArea *page = ui->scrollSettings;
    // The bar's size hint is used because the bar may not be laid out yet, and the frame counts
    // once on each side. A page of 500 with a bar of 16 and a frame of 1 gives 500 + 16 + 2 = 518.
    ui->scrollSettings->setMinimumWidth(page->widget()->minimumWidth() + page->verticalScrollBar()->sizeHint().width()
                                        + 2 * page->frameWidth());
}

// One category entry per section, in page order; the entry carries the section's name.
void frmSettings::fillCategories()
{
    // The search goes through all depths, so a group box nested inside a section gets an entry of
    // its own as well.
    const auto groups = ui->scrollAreaWidgetContents->findChildren<QGroupBox *>();
    for (QGroupBox *group : groups) {
        // Passing the list as parent appends the item and hands its ownership to the list.
        auto *item = new QListWidgetItem(group->title(), ui->listCategories);
        // categoryGroup() finds the section again by this name, so each group box needs a unique
        // object name. The title would not do, as it is display text.
        item->setData(Qt::UserRole, group->objectName());
    }
    // Highlights the entry without making it the current row, so currentRowChanged is not emitted
    // and the page does not scroll.
    if (ui->listCategories->count() > 0)
        ui->listCategories->item(0)->setSelected(true);
    // Has to follow the loop, since the width is measured from the entries.
    fitCategoriesWidth();
}

// The list is as wide as its longest entry, so no category name is cut.
void frmSettings::fitCategoriesWidth()
{
    QListWidget *list = ui->listCategories;
    // Applies the style and its font before measuring; otherwise the width could be that of a
    // different font.
    list->ensurePolished();
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Room for the scroll bar is reserved even while none shows, so one that appears later covers
    // no text. An entry of 90 with a frame of 1 and a bar of 16 gives 90 + 2 + 16 + 8 = 116.
    list->setFixedWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar + 8);
}

// Null for a row without an entry, such as the -1 reported when no row is current, or when no
// group box has the stored name. Both callers check for it.
QWidget *frmSettings::categoryGroup(int row) const
{
    const QListWidgetItem *item = ui->listCategories->item(row);
    if (!item)
        return nullptr;
    return ui->scrollAreaWidgetContents->findChild<QGroupBox *>(item->data(Qt::UserRole).toString());
}

// The chosen category stays chosen even where the page cannot scroll its section to the top.
void frmSettings::on_listCategories_currentRowChanged(int row)
{
    QWidget *group = categoryGroup(row);
    if (!group)
        return;
    // ensureWidgetVisible() moves the scroll bar, and onScrollBarValueChanged() runs inside that
    // call. Without the flag it would pick the topmost visible section instead of the one just
    // chosen. As the signal is delivered directly, the flag can drop right after.
    scrollingToCategory = true;
    ui->scrollSettings->ensureWidgetVisible(group, 50, 50);
    scrollingToCategory = false;
}

// The first section whose top edge has come into view becomes the current category.
void frmSettings::onScrollBarValueChanged(int)
{
    if (scrollingToCategory)
        return;
    // If no section's top edge is in view, as within a section taller than the page, the loop runs
    // out and the current category stays.
    for (int row = 0; row < ui->listCategories->count(); ++row) {
        QWidget *group = categoryGroup(row);
        if (!group)
            continue;
        // The region is in the section's own coordinates, so y is 0 exactly when its top edge
        // shows. A section scrolled 120 pixels past the top starts at y = 120 and is passed over.
        const QRegion visible = group->visibleRegion();
        if (!visible.isEmpty() && visible.boundingRect().y() == 0) {
            // Without the blocker, setCurrentRow() would call
            // on_listCategories_currentRowChanged(), which would scroll the page under the user's
            // drag.
            const QSignalBlocker blocker(ui->listCategories);
            ui->listCategories->setCurrentRow(row);
            return;
        }
    }
}

// Each field by its user property (text, checked, value, current text) or its colour.
static QByteArray fieldProperty(const QWidget *field)
{
    // Tested first, so that a widget with a colour is kept by it and not by whatever user property
    // it may have.
    if (field->metaObject()->indexOfProperty("color") >= 0)
        return QByteArrayLiteral("color");
    // A widget without a writable user property, such as a label, gives an empty name, and
    // keepFieldValues() leaves it out.
    const QMetaProperty user = field->metaObject()->userProperty();
    return user.isValid() && user.isWritable() ? QByteArray(user.name()) : QByteArray();
}

void frmSettings::keepFieldValues()
{
    // Starts afresh at each opening, so values accepted last time become the ones Cancel returns
    // to.
    keptFieldValues.clear();
    // Fields are found rather than listed, so one added to the form is kept and restored without a
    // change here.
    const auto fields = findChildren<QWidget *>();
    for (QWidget *field : fields) {
        // A spin box's own line edit follows its box.
        if (qobject_cast<QAbstractSpinBox *>(field->parentWidget()) || qobject_cast<QComboBox *>(field->parentWidget()))
            continue;
        const QByteArray property = fieldProperty(field);
        if (!property.isEmpty())
            keptFieldValues.append({field, field->property(property.constData())});
    }
}

// Writing through the properties emits the usual change signals, so the effects of an edit are
// undone too: the old font size text goes back into the style sheet, and dependent fields are
// enabled or greyed again. Before the first showing the list is empty and nothing happens.
void frmSettings::restoreKeptFieldValues()
{
    for (const auto &[field, value] : qAsConst(keptFieldValues)) {
        // The QPointer is null if the widget has been deleted since the snapshot.
        if (field)
            field->setProperty(fieldProperty(field).constData(), value);
    }
}

void frmSettings::reject()
{
    // Precedes the base call, which hides the dialog and emits rejected(), so code that reads the
    // getters on that signal already finds the old values.
    restoreKeptFieldValues();
    QDialog::reject();
}

void frmSettings::on_cmdOK_clicked()
{
    // Nothing has to be copied: the edited widgets already are the settings, and the old snapshot
    // is replaced at the next opening.
    accept();
}

void frmSettings::on_cmdCancel_clicked()
{
    reject();
}

void frmSettings::on_cmdDefaults_clicked()
{
    // The reset changes the fields alone, so Cancel in the dialog still brings back the values
    // from the opening. No and Cancel in this box both leave everything as it is.
    if (QMessageBox::warning(this, QApplication::applicationDisplayName(), tr("Reset settings to default values?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        == QMessageBox::Yes)
        resetToDefaults();
}

// The values of "Set to defaults", which are not those of a missing key. The rotary axis,
// the UI commands, the user commands panel, vsync, the automatic parser state and the
// user commands are left as they are.
void frmSettings::resetToDefaults()
{
    // The connection (address, interface, port) is the machine's, not a preference.
    setIgnoreErrors(false);
    setQueryStateTime(40);
    setRapidSpeed(2000);
    setAcceleration(100);
    setSpindleSpeedMin(0);
    setSpindleSpeedMax(10000);
    setLaserPowerMin(0);
    setLaserPowerMax(100);

    setTouchCommand(QStringLiteral("G21G91G38.2Z-30F100; G0Z1; G38.2Z-2F10"));
    setSafePositionCommand(QStringLiteral("G21G90; G53G0Z0"));
    setMoveOnRestore(false);
    setRestoreMode(0);
    setZeroingMethod(ManualCommands::ZeroingMethod::G92);
    setHeightmapProbingFeed(10);
    setUnits(0);

    // In degree mode arcPrecision() returns the 5 set below; the length of 0 would count in length
    // mode.
    setArcLength(0);
    setArcDegreeMode(true);
    setArcDegree(5);
    setLineWidth(1.5);
    setAntialiasing(true);
    setMsaa(true);
    setSimplify(true);
    setSimplifyPrecision(0);
    setFps(60);
    setZBuffer(false);
    setGrayscaleSegments(false);
    setGrayscaleSCode(true);
    setDrawModeVectors(true);

    // Index 1 is the conic tool, whose angle field on_cboToolType_currentIndexChanged() enables.
    setToolType(1);
    setToolAngle(15);
    setToolDiameter(3);
    setToolLength(30);

    setShowProgramCommands(false);
    setAutoCompletion(true);
    setPanelOverridingVisible(true);
    setPanelHeightmapVisible(true);
    setPanelJogVisible(true);
    setPanelSpindleVisible(true);

    setColorByName(QStringLiteral("Tool"), QColor(255, 153, 0));
    setColorByName(QStringLiteral("VisualizerBackground"), QColor(255, 255, 255));
    setColorByName(QStringLiteral("VisualizerText"), QColor(0, 0, 0));
    setColorByName(QStringLiteral("ToolpathNormal"), QColor(0, 0, 0));
    setColorByName(QStringLiteral("ToolpathDrawn"), QColor(217, 217, 217));
    setColorByName(QStringLiteral("ToolpathHighlight"), QColor(145, 130, 230));
    setColorByName(QStringLiteral("ToolpathZMovement"), QColor(255, 0, 0));
    setColorByName(QStringLiteral("ToolpathStart"), QColor(255, 0, 0));
    setColorByName(QStringLiteral("ToolpathEnd"), QColor(0, 255, 0));

    // A change of this text restyles the application at once, before OK is pressed.
    setFontSize(9);
}

// One echo request with Linux's own options, each its own argument, and the address only
// once it has parsed. The window keeps running meanwhile (a job must not starve), and the
// test ends after networkTestTimeLimit whatever ping does.
void frmSettings::on_btnTestNetwork_clicked()
{
    const std::optional<QString> address = SettingsRules::controllerAddress(ui->txtIP->text());
    if (!address) {
        qCDebug(lcWindow) << "IP is not valid";
        showInformation(tr("IP invalid!"));
        return;
    }
    // Stays disabled until finishNetworkTest(), so a second click cannot overwrite networkTest
    // while a ping is running.
    ui->btnTestNetwork->setEnabled(false);
    networkTest = new QProcess(this);
    // Covers a normal end as well as a kill. Success takes both a normal exit and code 0; a ping
    // killed by the timer reports CrashExit and counts as not reached.
    connect(networkTest, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) {
                finishNetworkTest(status == QProcess::NormalExit && exitCode == 0);
            });
    // A process that fails to start emits no finished(), so without this the button would stay
    // disabled. Other errors are passed over, because a crash is followed by finished() anyway.
    connect(networkTest, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finishNetworkTest(false);
    });
    // With the process as receiver, the kill is dropped if the process is deleted first. Ping
    // itself waits 2 seconds for the reply, so the limit of 4000 ms matters when ping hangs.
    QTimer::singleShot(networkTestTimeLimit, networkTest, &QProcess::kill);
    // Started last: if the failure is reported during this very call, finishNetworkTest() has
    // already cleared networkTest, and no later line uses it.
    networkTest->start(QStringLiteral("ping"), {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                                QStringLiteral("2"), QStringLiteral("-n"), *address});
}

void frmSettings::finishNetworkTest(bool reached)
{
    // The first report ends the test; another one finds the pointer cleared and shows no second
    // message.
    if (!networkTest)
        return;
    networkTest->disconnect(this);
    // This runs inside a signal of the process, so deleting it directly would destroy the object
    // that is still emitting.
    networkTest->deleteLater();
    // Cleared, and the button enabled, before the message box opens: its event loop keeps running
    // the window, which must already be ready for a new test.
    networkTest = nullptr;
    ui->btnTestNetwork->setEnabled(true);
    showInformation(reached ? tr("Connection OK!") : tr("Target not found!"));
}

void frmSettings::showInformation(const QString &text)
{
    QMessageBox::information(this, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

void frmSettings::on_cboToolType_currentIndexChanged(int index)
{
    // Any index but 1 greys the angle, yet toolAngle() still returns the stored value.
    const bool conic = index == 1;
    ui->lblToolAngle->setEnabled(conic);
    ui->txtToolAngle->setEnabled(conic);
}

// Only a whole number in range reaches the style sheet: any other text would be pasted into
// it as written.
void frmSettings::on_cboFontSize_currentTextChanged(const QString &text)
{
    // While the text is out of range or half typed, the last size applied stays in force.
    if (const std::optional<int> size = SettingsRules::fontSize(text))
        qApp->setStyleSheet(SettingsRules::withFontSize(qApp->styleSheet(), *size));
}

void frmSettings::on_radDrawModeVectors_toggled(bool checked)
{
    ui->chkSimplify->setEnabled(checked);
    // Precision needs both conditions: vectors with simplify checked enables it, while vectors
    // without simplify, or raster, greys it.
    const bool precision = checked && ui->chkSimplify->isChecked();
    ui->lblSimpilyPrecision->setEnabled(precision);
    ui->txtSimplifyPrecision->setEnabled(precision);
    ui->radDrawModeRaster->setChecked(!checked);
}

// Each button of the pair sets the other to its opposite. The exchange ends by itself, since
// setChecked() with an unchanged state emits nothing: vectors turns on, raster turns off, raster's
// slot sets vectors on again, and that is no change.
void frmSettings::on_radDrawModeRaster_toggled(bool checked)
{
    ui->radDrawModeVectors->setChecked(!checked);
}

// Mirrors its partner in the same way as the draw mode pair.
void frmSettings::on_radGrayscaleS_toggled(bool checked)
{
    ui->radGrayscaleZ->setChecked(!checked);
}

void frmSettings::on_radGrayscaleZ_toggled(bool checked)
{
    ui->radGrayscaleS->setChecked(!checked);
}

// ---- Getters and setters, one pair per key

QString frmSettings::ipAddress() const { return ui->txtIP->text(); }
// Only the input mask acts on the text here, so ipAddress() may return an incomplete address.
void frmSettings::setIpAddress(const QString &address) { ui->txtIP->setText(address); }

bool frmSettings::ignoreErrors() const { return ui->chkIgnoreErrors->isChecked(); }
void frmSettings::setIgnoreErrors(bool ignore) { ui->chkIgnoreErrors->setChecked(ignore); }
bool frmSettings::autoLine() const { return ui->chkAutoLine->isChecked(); }
void frmSettings::setAutoLine(bool autoLine) { ui->chkAutoLine->setChecked(autoLine); }
bool frmSettings::useM6() const { return ui->chkUseM6->isChecked(); }
void frmSettings::setUseM6(bool use) { ui->chkUseM6->setChecked(use); }
bool frmSettings::useRotary() const { return ui->chkEnableRotaryAxis->isChecked(); }
void frmSettings::setUseRotary(bool use) { ui->chkEnableRotaryAxis->setChecked(use); }

int frmSettings::queryStateTime() const { return ui->txtQueryStateTime->value(); }
// The box clamps to the minimum set in the constructor: 0 is stored as 20.
void frmSettings::setQueryStateTime(int milliseconds) { ui->txtQueryStateTime->setValue(milliseconds); }
// The setting is the item's position, so reordering the items in the form would change the meaning
// of values already stored. The same holds for restoreMode() and toolType().
int frmSettings::units() const { return ui->cboUnits->currentIndex(); }
void frmSettings::setUnits(int units) { selectIndexOrFirst(ui->cboUnits, units); }
int frmSettings::rapidSpeed() const { return ui->txtRapidSpeed->value(); }
void frmSettings::setRapidSpeed(int speed) { ui->txtRapidSpeed->setValue(speed); }
int frmSettings::acceleration() const { return ui->txtAcceleration->value(); }
void frmSettings::setAcceleration(int acceleration) { ui->txtAcceleration->setValue(acceleration); }
int frmSettings::spindleSpeedMin() const { return ui->txtSpindleSpeedMin->value(); }
void frmSettings::setSpindleSpeedMin(int speed) { ui->txtSpindleSpeedMin->setValue(speed); }
int frmSettings::spindleSpeedMax() const { return ui->txtSpindleSpeedMax->value(); }
void frmSettings::setSpindleSpeedMax(int speed) { ui->txtSpindleSpeedMax->setValue(speed); }
int frmSettings::laserPowerMin() const { return ui->txtLaserPowerMin->value(); }
void frmSettings::setLaserPowerMin(int power) { ui->txtLaserPowerMin->setValue(power); }
int frmSettings::laserPowerMax() const { return ui->txtLaserPowerMax->value(); }
void frmSettings::setLaserPowerMax(int power) { ui->txtLaserPowerMax->setValue(power); }

QString frmSettings::touchCommand() const { return ui->txtTouchCommand->text(); }
void frmSettings::setTouchCommand(const QString &command) { ui->txtTouchCommand->setText(command); }
QString frmSettings::safePositionCommand() const { return ui->txtSafeCommand->text(); }
void frmSettings::setSafePositionCommand(const QString &command) { ui->txtSafeCommand->setText(command); }
bool frmSettings::moveOnRestore() const { return ui->chkMoveOnRestore->isChecked(); }
void frmSettings::setMoveOnRestore(bool move) { ui->chkMoveOnRestore->setChecked(move); }
int frmSettings::restoreMode() const { return ui->cboRestoreMode->currentIndex(); }
void frmSettings::setRestoreMode(int mode) { selectIndexOrFirst(ui->cboRestoreMode, mode); }
ManualCommands::ZeroingMethod frmSettings::zeroingMethod() const
{
    // A plain cast, so the items must stand in the order of the enumerators' values.
    return ManualCommands::ZeroingMethod(ui->cboZeroingMethod->currentIndex());
}
void frmSettings::setZeroingMethod(ManualCommands::ZeroingMethod method)
{
    selectIndexOrFirst(ui->cboZeroingMethod, int(method));
}

namespace {

// The name is a pattern: "txtUserCommand%1" with i = 2 looks up "txtUserCommand2". A number
// without a field reads as empty text.
QString numberedFieldText(const QObject *dialog, const char *name, int i)
{
    const auto *field = dialog->findChild<QLineEdit *>(QString::fromLatin1(name).arg(i));
    return field ? field->text() : QString();
}

// A number without a field is ignored, in line with the empty text numberedFieldText() returns for
// it.
void setNumberedFieldText(const QObject *dialog, const char *name, int i, const QString &text)
{
    if (auto *field = dialog->findChild<QLineEdit *>(QString::fromLatin1(name).arg(i)))
        field->setText(text);
}

} // namespace

QString frmSettings::userCommands(int i) const { return numberedFieldText(this, "txtUserCommand%1", i); }
void frmSettings::setUserCommands(int i, const QString &commands) { setNumberedFieldText(this, "txtUserCommand%1", i, commands); }
QString frmSettings::userCommandName(int i) const { return numberedFieldText(this, "txtUserCommandName%1", i); }
void frmSettings::setUserCommandName(int i, const QString &name) { setNumberedFieldText(this, "txtUserCommandName%1", i, name); }

int frmSettings::heightmapProbingFeed() const { return ui->txtHeightMapProbingFeed->value(); }
void frmSettings::setHeightmapProbingFeed(int feed) { ui->txtHeightMapProbingFeed->setValue(feed); }

double frmSettings::arcLength() const { return ui->txtArcLength->value(); }
void frmSettings::setArcLength(double length) { setFiniteValue(ui->txtArcLength, length); }
double frmSettings::arcDegree() const { return ui->txtArcDegree->value(); }
void frmSettings::setArcDegree(double degree) { setFiniteValue(ui->txtArcDegree, degree); }
bool frmSettings::arcDegreeMode() const { return ui->radArcDegreeMode->isChecked(); }

// The two radio buttons share their parent, so checking one unchecks the other.
void frmSettings::setArcDegreeMode(bool degreeMode)
{
    (degreeMode ? ui->radArcDegreeMode : ui->radArcLengthMode)->setChecked(true);
}

// The number does not carry its unit, so a caller that needs it also asks arcDegreeMode().
double frmSettings::arcPrecision() const
{
    return arcDegreeMode() ? arcDegree() : arcLength();
}

double frmSettings::lineWidth() const { return ui->txtLineWidth->value(); }
void frmSettings::setLineWidth(double width) { setFiniteValue(ui->txtLineWidth, width); }
// Read from the text rather than the index, so a rate typed by hand counts too; 0 when the text
// gives no number.
int frmSettings::fps() const { return typedNumberOf(ui->cboFps); }
void frmSettings::setFps(int fps) { setTypedNumber(ui->cboFps, fps); }
bool frmSettings::antialiasing() const { return ui->chkAntialiasing->isChecked(); }
void frmSettings::setAntialiasing(bool antialiasing) { ui->chkAntialiasing->setChecked(antialiasing); }
bool frmSettings::msaa() const { return ui->radMSAA->isChecked(); }
void frmSettings::setMsaa(bool msaa) { ui->radMSAA->setChecked(msaa); }
bool frmSettings::vsync() const { return ui->chkVSync->isChecked(); }
void frmSettings::setVsync(bool vsync) { ui->chkVSync->setChecked(vsync); }
bool frmSettings::zBuffer() const { return ui->chkZBuffer->isChecked(); }
void frmSettings::setZBuffer(bool zBuffer) { ui->chkZBuffer->setChecked(zBuffer); }
bool frmSettings::drawModeVectors() const { return ui->radDrawModeVectors->isChecked(); }

void frmSettings::setDrawModeVectors(bool vectors)
{
    // Both buttons are written because the toggled slots run on a change alone. If vectors is
    // already off, setting it off emits nothing, and the next line is what checks raster.
    ui->radDrawModeVectors->setChecked(vectors);
    ui->radDrawModeRaster->setChecked(!vectors);
}

bool frmSettings::simplify() const { return ui->chkSimplify->isChecked(); }
void frmSettings::setSimplify(bool simplify) { ui->chkSimplify->setChecked(simplify); }
double frmSettings::simplifyPrecision() const { return ui->txtSimplifyPrecision->value(); }
void frmSettings::setSimplifyPrecision(double precision) { setFiniteValue(ui->txtSimplifyPrecision, precision); }
bool frmSettings::grayscaleSegments() const { return ui->chkGrayscale->isChecked(); }
void frmSettings::setGrayscaleSegments(bool grayscale) { ui->chkGrayscale->setChecked(grayscale); }
bool frmSettings::grayscaleSCode() const { return ui->radGrayscaleS->isChecked(); }

void frmSettings::setGrayscaleSCode(bool byS)
{
    // Both are written for the same reason as in setDrawModeVectors().
    ui->radGrayscaleS->setChecked(byS);
    ui->radGrayscaleZ->setChecked(!byS);
}

int frmSettings::toolType() const { return ui->cboToolType->currentIndex(); }
void frmSettings::setToolType(int type) { selectIndexOrFirst(ui->cboToolType, type); }
double frmSettings::toolDiameter() const { return ui->txtToolDiameter->value(); }
void frmSettings::setToolDiameter(double diameter) { setFiniteValue(ui->txtToolDiameter, diameter); }
double frmSettings::toolAngle() const { return ui->txtToolAngle->value(); }
void frmSettings::setToolAngle(double angle) { setFiniteValue(ui->txtToolAngle, angle); }
double frmSettings::toolLength() const { return ui->txtToolLength->value(); }
void frmSettings::setToolLength(double length) { setFiniteValue(ui->txtToolLength, length); }

bool frmSettings::showProgramCommands() const { return ui->chkShowProgramCommands->isChecked(); }
void frmSettings::setShowProgramCommands(bool show) { ui->chkShowProgramCommands->setChecked(show); }
bool frmSettings::showUICommands() const { return ui->chkShowUICommands->isChecked(); }
void frmSettings::setShowUICommands(bool show) { ui->chkShowUICommands->setChecked(show); }
bool frmSettings::autoCompletion() const { return ui->chkAutocompletion->isChecked(); }
void frmSettings::setAutoCompletion(bool complete) { ui->chkAutocompletion->setChecked(complete); }

bool frmSettings::panelUserCommandsVisible() const { return ui->chkPanelUserCommands->isChecked(); }
void frmSettings::setPanelUserCommandsVisible(bool visible) { ui->chkPanelUserCommands->setChecked(visible); }
bool frmSettings::panelHeightmapVisible() const { return ui->chkPanelHeightmap->isChecked(); }
void frmSettings::setPanelHeightmapVisible(bool visible) { ui->chkPanelHeightmap->setChecked(visible); }
bool frmSettings::panelSpindleVisible() const { return ui->chkPanelSpindle->isChecked(); }
void frmSettings::setPanelSpindleVisible(bool visible) { ui->chkPanelSpindle->setChecked(visible); }
bool frmSettings::panelOverridingVisible() const { return ui->chkPanelOverriding->isChecked(); }
void frmSettings::setPanelOverridingVisible(bool visible) { ui->chkPanelOverriding->setChecked(visible); }
bool frmSettings::panelJogVisible() const { return ui->chkPanelJog->isChecked(); }
void frmSettings::setPanelJogVisible(bool visible) { ui->chkPanelJog->setChecked(visible); }

// An unknown name gives an invalid QColor, which the caller can tell by isValid().
QColor frmSettings::colorByName(const QString &name) const
{
    const auto *picker = findChild<ColorPicker *>(colorPickerPrefix + name);
    return picker ? picker->color() : QColor();
}

// A name without a picker is ignored.
void frmSettings::setColorByName(const QString &name, const QColor &color)
{
    if (auto *picker = findChild<ColorPicker *>(colorPickerPrefix + name))
        picker->setColor(color);
}

// The names can be passed straight to colorByName() and setColorByName(): "clpToolpathDrawn" is
// listed as "ToolpathDrawn". The cut is by length, so each picker's object name has to begin with
// the prefix.
QStringList frmSettings::colorNames() const
{
    QStringList names;
    for (const ColorPicker *picker : findChildren<ColorPicker *>())
        names << picker->objectName().mid(colorPickerPrefix.size());
    return names;
}

// 0 stands for text that is not a size in range.
int frmSettings::fontSize() const { return SettingsRules::fontSize(ui->cboFontSize->currentText()).value_or(0); }

void frmSettings::setFontSize(int size)
{
    // Changing the text triggers on_cboFontSize_currentTextChanged(), which restyles the
    // application, so no separate step applies the size. A size out of range leaves both the box
    // and the style as they are.
    if (SettingsRules::fontSize(QString::number(size)))
        ui->cboFontSize->setCurrentText(QString::number(size));
}
