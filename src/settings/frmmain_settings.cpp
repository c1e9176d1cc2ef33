// The main window's side of the settings: settings.ini read once at start-up into the
// dialog's widgets and the window's own targets, applied, and written once at exit.
#include "app/frmmain.h"
#include "settings/frmsettings.h"
#include "ui_frmmain.h"

#include <QSettings>
#include <QTextCodec>

namespace {

// settings.ini: INI format, UTF-8, every key in the general section.
void useSettingsFormat(QSettings &set)
{
    // The codec has to be set before the first key is read or written, because QSettings in Qt 5
    // otherwise handles INI text outside ASCII differently.
    set.setIniCodec(QTextCodec::codecForName("UTF-8"));
}

} // namespace

// Passes stored values through the dialog's setters, so the widgets' own limits apply: a
// queryStateTime of 0, or text that toInt() turns into 0, is raised to the spin box's minimum. A
// fallback given here counts only when its key is absent.
void frmMain::loadSettings()
{
    QSettings set(settingsFileName, QSettings::IniFormat);
    useSettingsFormat(set);

    m_settings->setIgnoreErrors(set.value(QStringLiteral("ignoreErrors"), false).toBool());
    m_settings->setUseM6(set.value(QStringLiteral("useM6"), false).toBool());
    m_settings->setUseRotary(set.value(QStringLiteral("useRotary"), false).toBool());
    m_settings->setShowProgramCommands(set.value(QStringLiteral("showProgramCommands"), false).toBool());
    m_settings->setShowUICommands(set.value(QStringLiteral("showUICommands"), false).toBool());
    m_settings->setQueryStateTime(set.value(QStringLiteral("queryStateTime"), 100).toInt());
    m_settings->setUnits(set.value(QStringLiteral("units"), 0).toInt());
    m_settings->setIpAddress(set.value(QStringLiteral("ipaddress"), frmSettings::defaultIpAddress()).toString());

    m_settings->setArcLength(set.value(QStringLiteral("arcLength"), 0).toDouble());
    m_settings->setArcDegree(set.value(QStringLiteral("arcDegree"), 0).toDouble());
    m_settings->setArcDegreeMode(set.value(QStringLiteral("arcDegreeMode"), true).toBool());
    m_settings->setRapidSpeed(set.value(QStringLiteral("rapidSpeed"), 0).toInt());
    loadProgramFileSettings(set);

    // Must come after the loading, since it reads the values back from the widgets.
    applySettings();
}

void frmMain::applySettings()
{
    // Takes the interval from the field rather than from the file, so the timer gets the limited
    // value.
    timerStatusQuery.setInterval(m_settings->queryStateTime());
    applyUserCommandButtons();
}

// Uses the same keys as loadSettings; a key renamed on one side only would come back as its
// fallback at the next start.
void frmMain::saveSettings()
{
    QSettings set(settingsFileName, QSettings::IniFormat);
    useSettingsFormat(set);

    set.setValue(QStringLiteral("ignoreErrors"), m_settings->ignoreErrors());
    set.setValue(QStringLiteral("useM6"), m_settings->useM6());
    set.setValue(QStringLiteral("useRotary"), m_settings->useRotary());
    set.setValue(QStringLiteral("showProgramCommands"), m_settings->showProgramCommands());
    set.setValue(QStringLiteral("showUICommands"), m_settings->showUICommands());
    set.setValue(QStringLiteral("queryStateTime"), m_settings->queryStateTime());
    set.setValue(QStringLiteral("units"), m_settings->units());
    set.setValue(QStringLiteral("ipaddress"), m_settings->ipAddress());

    set.setValue(QStringLiteral("arcLength"), m_settings->arcLength());
    set.setValue(QStringLiteral("arcDegree"), m_settings->arcDegree());
    set.setValue(QStringLiteral("arcDegreeMode"), m_settings->arcDegreeMode());
    set.setValue(QStringLiteral("rapidSpeed"), m_settings->rapidSpeed());
    // Shares the open QSettings object, whose destructor writes pending changes to disk when this
    // method returns.
    saveProgramFileSettings(set);
}

// The dialog is modeless and its widgets are the settings, so nothing is copied back.
void frmMain::on_btnHandwheel_2_clicked()
{
    // On a dialog that is already visible, show() sends no new show event, so the values kept for
    // Cancel remain those of the first opening.
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}
