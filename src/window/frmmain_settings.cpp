// The main window's side of the settings: settings.ini read once at start-up into the
// dialog's widgets and the window's own targets, applied, and written at exit.
#include "window/frmmain.h"
#include "settings/frmsettings.h"
#include "settings/settingsreader.h"
#include "settings/settingsrules.h"
#include "settings/widgetstates.h"
#include "ui_frmmain.h"

#include <QApplication>
#include <QCompleter>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGLFormat>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

namespace {

// settings.ini: INI format, UTF-8, every key in the general section.
void useSettingsFormat(QSettings &set)
{
    set.setIniCodec(QTextCodec::codecForName("UTF-8"));
}

const QString userCommandsKey = QStringLiteral("userCommands%1");
const QString userCommandNameKey = QStringLiteral("userCommandName%1");

// The user command buttons "cmdUser0" … and the index their name ends in.
QList<QPair<QToolButton *, int>> userCommandButtons(const QWidget *window)
{
    static const QRegularExpression name(QStringLiteral("^cmdUser\\d$"));
    QList<QPair<QToolButton *, int>> buttons;
    for (QToolButton *button : window->findChildren<QToolButton *>(name))
        buttons.append({button, button->objectName().right(1).toInt()});
    return buttons;
}

// The frame rate: a stored number out of 1 … 999 is no choice of the operator's, so the
// key's default stands (the font size has a range of its own).
int typedNumberSetting(const SettingsReader &read, const QString &key, int fallback)
{
    return SettingsRules::typedNumber(QString::number(read.integer(key, fallback))).value_or(fallback);
}

// A console taller than the screen would push the window's other rows off it.
int consoleMinHeightSetting(const SettingsReader &read)
{
    constexpr int fallback = 100;
    const int height = read.integer(QStringLiteral("consoleMinHeight"), fallback);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : fallback;
    return height >= 0 && height <= screenHeight ? height : fallback;
}

// A widget state that does not pass its check is not restored: the widget keeps its default.
QByteArray checkedState(const SettingsReader &read, const QString &key, bool (*fits)(const QByteArray &))
{
    const QByteArray state = read.bytes(key);
    if (state.isEmpty() || fits(state))
        return state;
    qWarning() << "settings: a damaged window state is not restored:" << key;
    return QByteArray();
}

// A settings file larger than this is none this window wrote; it is not read.
constexpr qint64 maximumSettingsFileSize = 16 << 20;

bool writeWholeFile(const QString &fileName, const QByteArray &content)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

// Why the settings file cannot be written, in the system's words where it has them.
QString settingsWriteFailureReason(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("frmMain", "Its folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
    QSaveFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    return QCoreApplication::translate("frmMain", "The file could not be written in full.");
}

} // namespace

// Qt aborts on some values before a single one can be checked, so settings.ini is looked
// at as text first: values in Qt's serialized form are dropped (in place, or in a copy
// when the file cannot be rewritten), and a file that cannot be read as a whole (too large,
// not openable, not in an 8-bit encoding) is neither read nor written over.
void frmMain::prepareSettingsFile()
{
    settingsReadName = settingsFileName;
    settingsWriteName = settingsFileName;
    QFile file(settingsFileName);
    if (!file.exists())
        return;
    if (file.size() > maximumSettingsFileSize || !file.open(QIODevice::ReadOnly)) {
        leaveSettingsFileAlone(file.isOpen() ? tr("it is larger than any settings file") : file.errorString());
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    if (!SettingsRules::readableAsIni(text)) {
        leaveSettingsFileAlone(tr("it is not written in UTF-8"));
        return;
    }
    const SettingsRules::CleanedIni cleaned = SettingsRules::withoutSerializedValues(text);
    if (cleaned.droppedKeys.isEmpty())
        return;
    qWarning() << "settings: values left out, read as their defaults:" << cleaned.droppedKeys;
    if (writeWholeFile(settingsFileName, cleaned.text))
        return;
    readNoSettingsFile();
    writeWholeFile(settingsReadName, cleaned.text);
}

// Settings are then read from a file of the window's own temporary folder (absent: all
// defaults); where they are written is settingsWriteName's choice.
void frmMain::readNoSettingsFile()
{
    settingsCopyFolder = std::make_unique<QTemporaryDir>();
    settingsReadName = settingsCopyFolder->filePath(QStringLiteral("settings.ini"));
}

// The operator's file stays as it is, whatever happens in this run; they are told once, when
// the window is up, so that they can mend or remove it.
void frmMain::leaveSettingsFileAlone(const QString &reason)
{
    qWarning() << "settings: not read, every setting takes its default:" << settingsFileName << reason;
    readNoSettingsFile();
    settingsWriteName = settingsReadName;
    QTimer::singleShot(0, this, [this, reason] {
        QMessageBox::warning(this, QApplication::applicationDisplayName(),
                             tr("The settings file %1 was not read: %2.\nEvery setting has its default "
                                "for now, and the file is left as it is; changes made now are not kept.")
                                 .arg(QDir::toNativeSeparators(settingsFileName), reason));
    });
}

// The font size and vsync settings act on objects created before the settings are loaded:
// the application style sheet and the default GL format of the view. Only a number in range
// reaches the style sheet: any other text would be pasted into it as written.
void frmMain::applyEarlyFontAndVsync()
{
    QSettings set(settingsReadName, QSettings::IniFormat);
    useSettingsFormat(set);
    const SettingsReader read(set);
    if (const std::optional<int> size = SettingsRules::storedFontSize(read.text(QStringLiteral("fontSize"), QStringLiteral("8"))))
        qApp->setStyleSheet(SettingsRules::withFontSize(qApp->styleSheet(), *size));

    QGLFormat format = QGLFormat::defaultFormat();
    format.setSwapInterval(read.boolean(QStringLiteral("vsync"), false) ? 1 : 0);
    QGLFormat::setDefaultFormat(format);
}

void frmMain::loadSettings()
{
    QSettings set(settingsReadName, QSettings::IniFormat);
    useSettingsFormat(set);
    const SettingsReader read(set);
    settingsLoading = true;

    loadDialogSettings(read);
    loadPanelAndOverrideSettings(read);
    loadStoredOrigin(read);
    m_settings->setIpAddress(read.text(QStringLiteral("ipaddress"), frmSettings::defaultIpAddress()));
    loadProgramFileSettings(set);
    loadHeightmapSettings(set);
    loadProbingSettings(set);
    loadWindowGeometry(read);
    storedKeyboardControl = read.boolean(QStringLiteral("keyboardControl"), false);
    loadCommandSettings(read);
    loadJogSelectors(read);
    loadColors(read);
    ui->tblProgram->horizontalHeader()->restoreState(checkedState(read, QStringLiteral("header"), WidgetStates::headerFits));

    applySettings();
    // The window is shown by its creator, after any size of its own: shown here, a later
    // resize would reach the view as extra configure and paint events.
    ui->scrollArea->updateMinimumWidth();
    loadPanelStates(read);
    ui->cboCommand->addItems(read.textList(QStringLiteral("recentCommands")));
    ui->cboCommand->setCurrentIndex(-1);
    settingsLoading = false;
    // Cancel and the close button apply nothing: the dialog has put its fields back.
    connect(m_settings, &QDialog::accepted, this, &frmMain::onSettingsDialogClosed);
}

// The keys the dialog's widgets hold, from fontSize to the panel switches.
void frmMain::loadDialogSettings(const SettingsReader &read)
{
    frmSettings *s = m_settings;
    s->setFontSize(SettingsRules::storedFontSize(QString::number(read.integer(QStringLiteral("fontSize"), 9))).value_or(9));
    s->setIgnoreErrors(read.boolean(QStringLiteral("ignoreErrors"), false));
    s->setAutoLine(read.boolean(QStringLiteral("autoLine"), true));
    s->setUseM6(read.boolean(QStringLiteral("useM6"), false));
    s->setUseRotary(read.boolean(QStringLiteral("useRotary"), false));
    s->setToolDiameter(read.number(QStringLiteral("toolDiameter"), 3));
    s->setToolLength(read.number(QStringLiteral("toolLength"), 15));
    s->setAntialiasing(read.boolean(QStringLiteral("antialiasing"), true));
    s->setMsaa(read.boolean(QStringLiteral("msaa"), true));
    s->setVsync(read.boolean(QStringLiteral("vsync"), false));
    s->setZBuffer(read.boolean(QStringLiteral("zBuffer"), false));
    s->setSimplify(read.boolean(QStringLiteral("simplify"), false));
    s->setSimplifyPrecision(read.number(QStringLiteral("simplifyPrecision"), 0));
    s->setGrayscaleSegments(read.boolean(QStringLiteral("grayscaleSegments"), false));
    s->setGrayscaleSCode(read.boolean(QStringLiteral("grayscaleSCode"), true));
    s->setDrawModeVectors(read.boolean(QStringLiteral("drawModeVectors"), true));
    s->setMoveOnRestore(read.boolean(QStringLiteral("moveOnRestore"), false));
    s->setRestoreMode(read.integer(QStringLiteral("restoreMode"), 0));
    s->setZeroingMethod(ManualCommands::ZeroingMethod(read.integer(QStringLiteral("zeroingMethod"), 0)));
    s->setLineWidth(read.number(QStringLiteral("lineWidth"), 1));
    s->setArcLength(read.number(QStringLiteral("arcLength"), 0));
    s->setArcDegree(read.number(QStringLiteral("arcDegree"), 0));
    s->setArcDegreeMode(read.boolean(QStringLiteral("arcDegreeMode"), true));
    s->setShowProgramCommands(read.boolean(QStringLiteral("showProgramCommands"), false));
    s->setShowUICommands(read.boolean(QStringLiteral("showUICommands"), false));
    s->setSpindleSpeedMin(read.integer(QStringLiteral("spindleSpeedMin"), 0));
    s->setSpindleSpeedMax(read.integer(QStringLiteral("spindleSpeedMax"), 100));
    s->setLaserPowerMin(read.integer(QStringLiteral("laserPowerMin"), 0));
    s->setLaserPowerMax(read.integer(QStringLiteral("laserPowerMax"), 100));
    s->setRapidSpeed(read.integer(QStringLiteral("rapidSpeed"), 0));
    s->setHeightmapProbingFeed(read.integer(QStringLiteral("heightmapProbingFeed"), 0));
    s->setAcceleration(read.integer(QStringLiteral("acceleration"), 10));
    s->setToolAngle(read.number(QStringLiteral("toolAngle"), 0));
    s->setToolType(read.integer(QStringLiteral("toolType"), 0));
    s->setFps(typedNumberSetting(read, QStringLiteral("fps"), 60));
    s->setQueryStateTime(read.integer(QStringLiteral("queryStateTime"), 100));
    s->setPanelUserCommandsVisible(read.boolean(QStringLiteral("panelUserCommandsVisible"), true));
    s->setPanelHeightmapVisible(read.boolean(QStringLiteral("panelHeightmapVisible"), true));
    s->setPanelSpindleVisible(read.boolean(QStringLiteral("panelSpindleVisible"), true));
    s->setPanelOverridingVisible(read.boolean(QStringLiteral("panelOverridingVisible"), true));
    s->setPanelJogVisible(read.boolean(QStringLiteral("panelJogVisible"), true));
}

// The console height, autoscroll, the spindle speed inside its configured range, the
// overrides and the units.
void frmMain::loadPanelAndOverrideSettings(const SettingsReader &read)
{
    ui->grpConsole->setMinimumHeight(consoleMinHeightSetting(read));
    ui->chkAutoScroll->setChecked(read.boolean(QStringLiteral("autoScroll"), true));

    ui->slbSpindle->setRatio(100);
    ui->slbSpindle->setMinimum(m_settings->spindleSpeedMin());
    ui->slbSpindle->setMaximum(m_settings->spindleSpeedMax());
    ui->slbSpindle->setValue(read.integer(QStringLiteral("spindleSpeed"), 100));

    const std::pair<SliderBox *, QString> overrides[] = {{ui->slbFeedOverride, QStringLiteral("feedOverride")},
                                                         {ui->slbRapidOverride, QStringLiteral("rapidOverride")},
                                                         {ui->slbSpindleOverride, QStringLiteral("spindleOverride")}};
    for (const auto &[box, key] : overrides) {
        box->setChecked(read.boolean(key, false));
        box->setValue(read.integer(key + QStringLiteral("Value"), 100));
    }
    m_settings->setUnits(read.integer(QStringLiteral("units"), 0));
}

void frmMain::loadStoredOrigin(const SettingsReader &read)
{
    storedX = read.number(QStringLiteral("storedX"), 0);
    storedY = read.number(QStringLiteral("storedY"), 0);
    storedZ = read.number(QStringLiteral("storedZ"), 0);
    if (m_settings->zeroingMethod() == ManualCommands::ZeroingMethod::G92)
        ui->cmdRestoreOrigin->setToolTip(tr("Restore origin:\n%1, %2, %3").arg(storedX).arg(storedY).arg(storedZ));
    else
        ui->cmdRestoreOrigin->setToolTip(ManualCommands::restoreOriginToolTip({storedX, storedY, storedZ},
                                                                              m_settings->zeroingMethod()));
}

void frmMain::loadWindowGeometry(const SettingsReader &read)
{
    restoreGeometry(checkedState(read, QStringLiteral("formGeometry"), WidgetStates::geometryFits));
    // A geometry saved on a larger screen would put the controls off this one.
    fitToAvailableScreen();
    const QSize settingsSize = read.size(QStringLiteral("formSettingsSize"));
    if (settingsSize.isValid())
        m_settings->resize(settingsSize);

    const QByteArray splitterState = checkedState(read, QStringLiteral("splitter"), WidgetStates::splitterFits);
    if (splitterState.isEmpty() || !ui->splitter->restoreState(splitterState)) {
        ui->splitter->setStretchFactor(0, 1);
        ui->splitter->setStretchFactor(1, 1);
    }
    // Without saved sizes the splitter has none until it is shown: the window decides then.
    if (!splitterState.isEmpty())
        ui->chkAutoScroll->setVisible(ui->splitter->sizes().value(1) != 0);
    adjustCheckBoxTexts();
    fitCommandLineHeight();
}

void frmMain::loadCommandSettings(const SettingsReader &read)
{
    m_settings->setAutoCompletion(read.boolean(QStringLiteral("autoCompletion"), true));
    m_settings->setTouchCommand(
        read.text(QStringLiteral("touchCommand"), QStringLiteral("G21G91G38.2Z-30F80; G0Z1; G38.2Z-2F10")));
    m_settings->setSafePositionCommand(
        read.text(QStringLiteral("safePositionCommand"), QStringLiteral("G21G90; G53G0Z10")));
    for (const auto &[button, i] : userCommandButtons(this)) {
        m_settings->setUserCommands(i, read.text(userCommandsKey.arg(i)));
        m_settings->setUserCommandName(i, read.text(userCommandNameKey.arg(i)));
    }
}

// An empty or missing list leaves the selector's own items; the stored choice is found by
// its text.
void frmMain::loadJogSelectors(const SettingsReader &read)
{
    const std::pair<ComboBoxKey *, QString> selectors[] = {{ui->cboJogStep, QStringLiteral("jogStep")},
                                                           {ui->cboJogFeed, QStringLiteral("jogFeed")}};
    for (const auto &[selector, key] : selectors) {
        QStringList items = read.textList(key + QStringLiteral("s"));
        for (QString &item : items)
            item = JogRules::shownStepText(item);
        selector->setItems(items);
        selector->setCurrentIndex(selector->findText(JogRules::shownStepText(read.text(key)), Qt::MatchFixedString));
    }
}

void frmMain::loadColors(const SettingsReader &read)
{
    const std::pair<const char *, QColor> colors[] = {
        {"ToolpathNormal", QColor(0, 0, 0)},        {"ToolpathDrawn", QColor(217, 217, 217)},
        {"ToolpathHighlight", QColor(145, 130, 230)}, {"ToolpathZMovement", QColor(255, 0, 0)},
        {"ToolpathStart", QColor(255, 0, 0)},       {"ToolpathEnd", QColor(0, 255, 0)},
        {"VisualizerBackground", QColor(255, 255, 255)}, {"VisualizerText", QColor(0, 0, 0)},
        {"Tool", QColor(255, 153, 0)}};
    for (const auto &[name, fallback] : colors)
        m_settings->setColorByName(QLatin1String(name), read.color(QLatin1String(name), fallback));
}

// Setting a panel's expanded state runs its toggled slot.
void frmMain::loadPanelStates(const SettingsReader &read)
{
    const std::pair<QGroupBox *, QString> panels[] = {{ui->grpUserCommands, QStringLiteral("userCommandsPanel")},
                                                      {ui->grpHeightMap, QStringLiteral("heightmapPanel")},
                                                      {ui->grpSpindle, QStringLiteral("spindlePanel")},
                                                      {ui->grpOverriding, QStringLiteral("feedPanel")}};
    for (const auto &[panel, key] : panels)
        panel->setChecked(read.boolean(key, true));
}

// The console's command line keeps its height, and its two buttons take the same.
void frmMain::fitCommandLineHeight()
{
    const int height = ui->cboCommand->height();
    ui->cboCommand->setMinimumHeight(height);
    ui->cmdClearConsole->setFixedHeight(height);
    ui->cmdCommandSend->setFixedHeight(height);
}

// Run at start-up and again whenever the dialog closes; it changes only how things are
// drawn and polled, so the program, its drawn progress and a running job stay as they are.
void frmMain::applySettings()
{
    applyLineWidth();
    applyToolModel();
    // Check mode keeps its own slower query until it ends.
    if (!ui->chkTestMode->isChecked())
        timerStatusQuery.setInterval(m_settings->queryStateTime());
    applyViewSwitches();
    ui->slbSpindle->setMinimum(m_settings->spindleSpeedMin());
    ui->slbSpindle->setMaximum(m_settings->spindleSpeedMax());
    applyPanelVisibility();
    applyCommandCompletion();
    applyToolpathOptions();
    styleVisualizerButtons(m_settings->colorByName(QStringLiteral("VisualizerBackground")));
    fitCommandLineHeight();
    applyUserCommandButtons();
    ui->glwVisualizer->update();
}

void frmMain::applyLineWidth()
{
    const double width = m_settings->lineWidth();
    originDrawer->setLineWidth(width);
    toolDrawer.setLineWidth(width);
    codeDrawer.setLineWidth(width);
    heightMapBorderDrawer.setLineWidth(width);
    heightMapInterpolationDrawer.setLineWidth(width);
    heightMapGridDrawer.setLineWidth(0.1);
}

void frmMain::applyToolModel()
{
    const frmSettings *s = m_settings;
    toolDrawer.setToolDiameter(s->toolDiameter());
    toolDrawer.setToolLength(s->toolLength());
    toolDrawer.setToolAngle(s->toolType() == 1 ? s->toolAngle() : 180);
    toolDrawer.setColor(s->colorByName(QStringLiteral("Tool")));
    toolDrawer.requestUpdate();
}

void frmMain::applyViewSwitches()
{
    const frmSettings *s = m_settings;
    GLWidget *view = ui->glwVisualizer;
    view->setAntialiasing(s->antialiasing());
    view->setMsaa(s->msaa());
    view->setZBuffer(s->zBuffer());
    view->setVsync(s->vsync());
    view->setTargetFps(s->fps());
    view->setBackgroundColor(s->colorByName(QStringLiteral("VisualizerBackground")));
    view->setTextColor(s->colorByName(QStringLiteral("VisualizerText")));
}

// The panel column shows while any of its panels may.
void frmMain::applyPanelVisibility()
{
    const frmSettings *s = m_settings;
    ui->scrollArea->setVisible(s->panelHeightmapVisible() || s->panelOverridingVisible() || s->panelJogVisible()
                               || s->panelSpindleVisible());
    ui->grpUserCommands->setVisible(s->panelUserCommandsVisible());
    ui->grpHeightMap->setVisible(s->panelHeightmapVisible());
    ui->grpSpindle->setVisible(s->panelSpindleVisible());
    ui->grpOverriding->setVisible(s->panelOverridingVisible());
    ui->grpJog->setVisible(s->panelJogVisible());
}

// The command line completes from its history, as the combo box does by itself.
void frmMain::applyCommandCompletion()
{
    QComboBox *command = ui->cboCommand;
    if (m_settings->autoCompletion() == (command->completer() != nullptr))
        return;
    if (!m_settings->autoCompletion()) {
        command->setCompleter(nullptr);
        return;
    }
    auto *completer = new QCompleter(command->model(), command);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    command->setCompleter(completer);
}

// Only the program's drawer takes these; the probe program keeps the drawer's defaults.
// The rebuild colours every segment from its marks, so drawn progress survives it.
void frmMain::applyToolpathOptions()
{
    const frmSettings *s = m_settings;
    codeDrawer.setSimplify(s->simplify());
    codeDrawer.setSimplifyPrecision(s->simplifyPrecision());
    codeDrawer.setIgnoreZ(s->grayscaleSegments() || !s->drawModeVectors());
    codeDrawer.setGrayscaleSegments(s->grayscaleSegments());
    codeDrawer.setGrayscaleCode(s->grayscaleSCode() ? GcodeDrawer::S : GcodeDrawer::Z);
    codeDrawer.setGrayscaleMin(s->laserPowerMin());
    codeDrawer.setGrayscaleMax(s->laserPowerMax());
    codeDrawer.setDrawMode(s->drawModeVectors() ? GcodeDrawer::Vectors : GcodeDrawer::Raster);
    codeDrawer.setColorNormal(s->colorByName(QStringLiteral("ToolpathNormal")));
    codeDrawer.setColorDrawn(s->colorByName(QStringLiteral("ToolpathDrawn")));
    codeDrawer.setColorHighlight(s->colorByName(QStringLiteral("ToolpathHighlight")));
    codeDrawer.setColorZMovement(s->colorByName(QStringLiteral("ToolpathZMovement")));
    codeDrawer.setColorStart(s->colorByName(QStringLiteral("ToolpathStart")));
    codeDrawer.setColorEnd(s->colorByName(QStringLiteral("ToolpathEnd")));
    codeDrawer.rebuildAll();
    selectionDrawer.setColor(s->colorByName(QStringLiteral("ToolpathHighlight")));
    selectionDrawer.requestUpdate();
}

// What the operator set takes effect at once and is kept, should the program never get to
// its normal end.
void frmMain::onSettingsDialogClosed()
{
    applySettings();
    saveSettings();
}

// Qt writes the INI file through a temporary file that replaces the old one, so a crash
// mid-write leaves the previous settings; a failure is said once with the file and reason.
void frmMain::saveSettings()
{
    QSettings set(settingsWriteName, QSettings::IniFormat);
    useSettingsFormat(set);
    saveDialogSettings(set);
    saveWindowSettings(set);
    saveProgramFileSettings(set);
    saveHeightmapSettings(set);
    saveProbingSettings(set);
    set.sync();
    if (set.status() == QSettings::AccessError)
        reportSettingsWriteFailure();
}

void frmMain::reportSettingsWriteFailure()
{
    if (settingsWriteFailureReported)
        return;
    settingsWriteFailureReported = true;
    const QString reason = settingsWriteFailureReason(settingsFileName);
    qWarning() << "settings: not written:" << settingsFileName << reason;
    QMessageBox::warning(this, QApplication::applicationDisplayName(),
                         tr("The settings could not be saved to %1.\n%2")
                             .arg(QDir::toNativeSeparators(settingsFileName), reason));
}

void frmMain::saveDialogSettings(QSettings &set) const
{
    const frmSettings *s = m_settings;
    set.setValue(QStringLiteral("fontSize"), s->fontSize());
    set.setValue(QStringLiteral("ignoreErrors"), s->ignoreErrors());
    set.setValue(QStringLiteral("autoLine"), s->autoLine());
    set.setValue(QStringLiteral("useM6"), s->useM6());
    set.setValue(QStringLiteral("useRotary"), s->useRotary());
    set.setValue(QStringLiteral("toolDiameter"), s->toolDiameter());
    set.setValue(QStringLiteral("toolLength"), s->toolLength());
    set.setValue(QStringLiteral("antialiasing"), s->antialiasing());
    set.setValue(QStringLiteral("msaa"), s->msaa());
    set.setValue(QStringLiteral("vsync"), s->vsync());
    set.setValue(QStringLiteral("zBuffer"), s->zBuffer());
    set.setValue(QStringLiteral("simplify"), s->simplify());
    set.setValue(QStringLiteral("simplifyPrecision"), s->simplifyPrecision());
    set.setValue(QStringLiteral("grayscaleSegments"), s->grayscaleSegments());
    set.setValue(QStringLiteral("grayscaleSCode"), s->grayscaleSCode());
    set.setValue(QStringLiteral("drawModeVectors"), s->drawModeVectors());
    set.setValue(QStringLiteral("moveOnRestore"), s->moveOnRestore());
    set.setValue(QStringLiteral("restoreMode"), s->restoreMode());
    set.setValue(QStringLiteral("zeroingMethod"), int(s->zeroingMethod()));
    set.setValue(QStringLiteral("lineWidth"), s->lineWidth());
    set.setValue(QStringLiteral("arcLength"), s->arcLength());
    set.setValue(QStringLiteral("arcDegree"), s->arcDegree());
    set.setValue(QStringLiteral("arcDegreeMode"), s->arcDegreeMode());
    set.setValue(QStringLiteral("showProgramCommands"), s->showProgramCommands());
    set.setValue(QStringLiteral("showUICommands"), s->showUICommands());
    set.setValue(QStringLiteral("spindleSpeedMin"), s->spindleSpeedMin());
    set.setValue(QStringLiteral("spindleSpeedMax"), s->spindleSpeedMax());
    set.setValue(QStringLiteral("laserPowerMin"), s->laserPowerMin());
    set.setValue(QStringLiteral("laserPowerMax"), s->laserPowerMax());
    set.setValue(QStringLiteral("rapidSpeed"), s->rapidSpeed());
    set.setValue(QStringLiteral("heightmapProbingFeed"), s->heightmapProbingFeed());
    set.setValue(QStringLiteral("acceleration"), s->acceleration());
    set.setValue(QStringLiteral("toolAngle"), s->toolAngle());
    set.setValue(QStringLiteral("toolType"), s->toolType());
    set.setValue(QStringLiteral("fps"), s->fps());
    set.setValue(QStringLiteral("queryStateTime"), s->queryStateTime());
    set.setValue(QStringLiteral("panelUserCommandsVisible"), s->panelUserCommandsVisible());
    set.setValue(QStringLiteral("panelHeightmapVisible"), s->panelHeightmapVisible());
    set.setValue(QStringLiteral("panelSpindleVisible"), s->panelSpindleVisible());
    set.setValue(QStringLiteral("panelOverridingVisible"), s->panelOverridingVisible());
    set.setValue(QStringLiteral("panelJogVisible"), s->panelJogVisible());
    set.setValue(QStringLiteral("units"), s->units());
    set.setValue(QStringLiteral("ipaddress"), s->ipAddress());
    set.setValue(QStringLiteral("autoCompletion"), s->autoCompletion());
    set.setValue(QStringLiteral("touchCommand"), s->touchCommand());
    set.setValue(QStringLiteral("safePositionCommand"), s->safePositionCommand());
    for (const auto &[button, i] : userCommandButtons(this)) {
        set.setValue(userCommandsKey.arg(i), s->userCommands(i));
        set.setValue(userCommandNameKey.arg(i), s->userCommandName(i));
    }
    for (const QString &name : s->colorNames())
        set.setValue(name, s->colorByName(name).name());
}

void frmMain::saveWindowSettings(QSettings &set) const
{
    set.setValue(QStringLiteral("consoleMinHeight"), ui->grpConsole->minimumHeight());
    set.setValue(QStringLiteral("autoScroll"), ui->chkAutoScroll->isChecked());
    set.setValue(QStringLiteral("spindleSpeed"), ui->slbSpindle->value());
    const std::pair<const SliderBox *, QString> overrides[] = {{ui->slbFeedOverride, QStringLiteral("feedOverride")},
                                                               {ui->slbRapidOverride, QStringLiteral("rapidOverride")},
                                                               {ui->slbSpindleOverride, QStringLiteral("spindleOverride")}};
    for (const auto &[box, key] : overrides) {
        set.setValue(key, box->isChecked());
        set.setValue(key + QStringLiteral("Value"), box->value());
    }
    set.setValue(QStringLiteral("storedX"), storedX);
    set.setValue(QStringLiteral("storedY"), storedY);
    set.setValue(QStringLiteral("storedZ"), storedZ);
    set.setValue(QStringLiteral("formGeometry"), saveGeometry());
    set.setValue(QStringLiteral("formSettingsSize"), m_settings->size());
    set.setValue(QStringLiteral("splitter"), ui->splitter->saveState());
    set.setValue(QStringLiteral("header"), ui->tblProgram->horizontalHeader()->saveState());
    set.setValue(QStringLiteral("keyboardControl"), ui->chkKeyboardControl->isChecked());
    QStringList steps = ui->cboJogStep->items();
    for (QString &step : steps)
        step = JogRules::storedStepText(step);
    set.setValue(QStringLiteral("jogSteps"), steps);
    set.setValue(QStringLiteral("jogStep"), JogRules::storedStepText(ui->cboJogStep->currentText()));
    set.setValue(QStringLiteral("jogFeeds"), ui->cboJogFeed->items());
    set.setValue(QStringLiteral("jogFeed"), ui->cboJogFeed->currentText());
    set.setValue(QStringLiteral("userCommandsPanel"), ui->grpUserCommands->isChecked());
    set.setValue(QStringLiteral("heightmapPanel"), ui->grpHeightMap->isChecked());
    set.setValue(QStringLiteral("spindlePanel"), ui->grpSpindle->isChecked());
    set.setValue(QStringLiteral("feedPanel"), ui->grpOverriding->isChecked());
    QStringList recentCommands;
    for (int i = 0; i < ui->cboCommand->count(); ++i)
        recentCommands << ui->cboCommand->itemText(i);
    set.setValue(QStringLiteral("recentCommands"), recentCommands);
}

// The dialog is modeless and its widgets are the settings, so nothing is copied back.
void frmMain::on_btnHandwheel_2_clicked()
{
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}
