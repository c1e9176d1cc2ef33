// Status polling and the status report handler: state texts and colours, positions,
// pins, accessories, feed and speed.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/statecolours.h"
#include "dialogue/taskbarprogress.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"

#include <QLCDNumber>

void frmMain::fillStatusLists()
{
    statusNames.clear();
    statusCaptions.clear();
    statusStateTexts.clear();
    statusBackColors.clear();
    statusForeColors.clear();
    for (int state = 0; state < controllerStateCount; ++state) {
        const ControllerStateInfo &info = controllerStateInfo(state);
        statusNames << QString::fromLatin1(info.name);
        statusCaptions << statusCaption(state);
        statusStateTexts << statusStateText(state);
        const StateColours::Pair colours = StateColours::stateColours(state);
        statusBackColors << colours.back.name();
        statusForeColors << colours.fore.name();
    }
}

// Converts from the units chosen in the settings, where 1 means inches; showToolFromStatus uses it
// on values read back from the position displays.
double frmMain::toMetric(double value) const
{
    return ::toMetric(value, m_settings->units() == 1);
}

// One request outstanding at a time; a report lost on the line only delays the next
// request by a few intervals, and a controller that stops answering is shown as silent.
void frmMain::onTimerStatusQuery()
{
    if (MachineLink::isOpen() && resetPending)
        followUnansweredReset();
    if (MachineLink::isOpen() && controllerReady) {
        const qint64 now = dialogueClock.elapsed();
        const int interval = timerStatusQuery.interval();
        if (statusPoll.controllerSilent(now, interval))
            showSilentController();
        if (statusPoll.shouldRequest(now, interval))
            sendStatusRequest();
    }
    refreshBufferState();
}

void frmMain::showSilentController()
{
    // Paints once per silence; the next status report clears the flag.
    if (controllerSilentShown)
        return;
    controllerSilentShown = true;
    const QString styleSheet = QStringLiteral("background-color: red; color: white;");
    ui->txtStatus->setText(silentControllerCaption());
    ui->txtStatus->setStyleSheet(styleSheet);
    ui->new_txt_zhuangtai->setText(silentControllerCaption());
    ui->new_txt_zhuangtai->setStyleSheet(styleSheet);
}

void frmMain::processStatusReport(const QString &line)
{
    statusPoll.answered();
    // One-shot: only the next report is echoed to the console.
    if (statusReportToConsole) {
        statusReportToConsole = false;
        appendConsoleLine(line);
    }
    // After a silence the state is repainted whatever it is; the last state itself is kept,
    // so a job that ended meanwhile is still seen going from Run to Idle.
    const bool repaintState = controllerSilentShown;
    controllerSilentShown = false;

    const bool useRotary = m_settings->useRotary();
    const StatusReport report = parseStatusReport(line, useRotary);
    // The merged status stays local until the end of the handler; until then controllerStatus
    // still holds the previous one.
    const ControllerStatus status = mergeStatusReport(controllerStatus, report);
    const bool positionReported = report.machinePosition || report.workPosition;

    if (positionReported) {
        ui->txtMPosX->setText(status.machinePosition.texts[0]);
        ui->txtMPosY->setText(status.machinePosition.texts[1]);
        ui->txtMPosZ->setText(status.machinePosition.texts[2]);
    }
    if (useRotary) {
        // Unlike X, Y and Z, which keep their last text, A and B go blank when a report carries no
        // position.
        ui->txtMPosA->setText(positionReported ? status.machinePosition.texts[3] : QString());
        ui->txtMPosB->setText(positionReported ? status.machinePosition.texts[4] : QString());
    }

    const int state = report.state;
    if (state != lastStatus || repaintState)
        showControllerState(state);
    updateStateControls(state);
    followJobOnReport(state);
    // Set only after followJobOnReport, which needs the previous state to see a change such as Run
    // to Idle.
    lastStatus = state;
    followAbortOnReport(state, status);
    followToolChangeOnReport(state);
    updateControllerSettingsControls();
    followProbingOnReport(state, report);

    // Must come before showToolFromStatus, which reads the tool position back from these displays.
    showPositions(status, useRotary);
    showToolFromStatus(state);

    if (report.overrides) {
        stepOverrides(report.overrides.value());
        if (report.accessories)
            spindleClockwise = status.spindleClockwise;
        showOverridesAndAccessories(status);
    }
    if (report.feed)
        m_speedStateText = ::speedStateText(status);
    // Sent with every report; without new fields the last texts are repeated.
    ui->glwVisualizer->setPinStateText(m_pinStateText);
    ui->glwVisualizer->setSpeedStateText(m_speedStateText);

    controllerStatus = status;
    // The touch-off restore sends G-code, which the controller refuses in Alarm, so it waits for
    // Idle and for no job to be running.
    if (state == StateIdle && !jobRunning) {
        restoreOriginAfterReset();
        restoreDistanceModeAfterTouchOff();
    }
    watchForLostReplies(state);
}

// Both state boxes: a machine last seen running must not look as if it still were.
void frmMain::showDisconnectedState()
{
    const QString styleSheet = QStringLiteral("background-color: palette(button); color: palette(text);");
    ui->txtStatus->setText(tr("Not connected"));
    ui->txtStatus->setStyleSheet(styleSheet);
    ui->new_txt_zhuangtai->setText(tr("Not connected"));
    ui->new_txt_zhuangtai->setStyleSheet(styleSheet);
    // The first report after a reconnect repaints whatever it shows.
    lastStatus = -1;
}

void frmMain::showControllerState(int state)
{
    const QString styleSheet = statusStyleSheet(state);
    ui->new_txt_zhuangtai->setText(statusStateTexts.value(state));
    ui->new_txt_zhuangtai->setStyleSheet(styleSheet);
    // showCheckModeProgress compares this text with the Check caption to detect check mode, so
    // both must come from statusCaptions.
    ui->txtStatus->setText(statusCaptions.value(state));
    ui->txtStatus->setStyleSheet(styleSheet);
}

void frmMain::updateStateControls(int state)
{
    applyControlRules(state);
    ui->chkTestMode->setEnabled(state != StateRun && !jobRunning);
    ui->chkTestMode->setChecked(state == StateCheck);
    ui->cmdFilePause->setChecked(isHoldState(state));
    // During a job the spindle button is usable only in Hold0, not in the other hold states.
    ui->cmdSpindle->setEnabled(state == StateHold0 || !jobRunning);
    if (taskbarProgress)
        taskbarProgress->setPaused(isHoldState(state));
}

void frmMain::showPositions(const ControllerStatus &status, bool useRotary)
{
    const bool inches = m_settings->units() == 1;
    QLCDNumber *displays[maxAxes] = {ui->txtWPosX, ui->txtWPosY, ui->txtWPosZ, ui->txtWPosA, ui->txtWPosB};
    // Without rotary axes the A and B displays are left untouched.
    const int axes = useRotary ? maxAxes : 3;
    for (int axis = 0; axis < axes; ++axis)
        displays[axis]->display(formatPosition(status.workPosition[axis], inches));
}

void frmMain::showOverridesAndAccessories(const ControllerStatus &status)
{
    m_pinStateText = ::pinStateText(status);
    if (status.spindleOn) {
        // Ticks every 25 ms, about 40 times a second; starting it again while it runs restarts the
        // interval.
        timerToolAnimation.start(25, this);
        ui->cmdSpindle->setChecked(true);
    } else {
        timerToolAnimation.stop();
        ui->cmdSpindle->setChecked(false);
    }
}
