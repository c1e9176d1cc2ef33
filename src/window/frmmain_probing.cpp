// Probing workflows: the dialog, the checks before the first move, one command of the
// sequence at a time through the command queue, its end however it comes, and the zero.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"
#include "window/probingdialog.h"

#include <QAction>
#include <QGridLayout>
#include <QSettings>
#include <QToolButton>

using namespace Probing;

// The tool button only triggers the action, so menu entry and button take the same way to the
// dialog. setupMenus() puts this action into the Machine menu, so the action has to exist by then.
void frmMain::setupProbing()
{
    actMachineProbing = new QAction(tr("Probing..."), this);
    actMachineProbing->setObjectName(QStringLiteral("actMachineProbing"));
    connect(actMachineProbing, &QAction::triggered, this, &frmMain::showProbingDialog);

    btnProbing = new QToolButton(ui->grpControl);
    btnProbing->setObjectName(QStringLiteral("btnProbing"));
    btnProbing->setText(tr("Probe"));
    btnProbing->setToolTip(tr("Probing: Z plate, edges, corners and centres"));
    btnProbing->setMinimumSize(54, 54);
    btnProbing->setFont(ui->cmdTouch->font());
    btnProbing->setIcon(ui->cmdTouch->icon());
    btnProbing->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // rowCount() is one past the last row's index, so the button gets a new row of its own below
    // the present ones.
    ui->layoutControl->addWidget(btnProbing, ui->layoutControl->rowCount(), 0);
    connect(btnProbing, &QToolButton::clicked, actMachineProbing, &QAction::trigger);

    probingDialog = new ProbingDialog(this);
    connect(probingDialog, &ProbingDialog::startRequested, this, &frmMain::startProbing);
    // The dialog's stop goes through the window's own Stop slot, so it does all that the Stop
    // button does and not just end the sequence.
    connect(probingDialog, &ProbingDialog::stopRequested, this, &frmMain::on_cmdStop_clicked);
    connect(probingDialog, &ProbingDialog::setZeroRequested, this, &frmMain::setProbedZero);
}

void frmMain::showProbingDialog()
{
    probingDialog->show();
    probingDialog->raise();
    probingDialog->activateWindow();
}

// The tests run in order and the first that fails gives the text; an empty string means probing
// may start. The dialog's parameters are judged last, once the machine itself is ready.
QString frmMain::probingRefusal() const
{
    if (!MachineLink::isOpen() || !controllerReady)
        return tr("Not connected: probing did not start.");
    if (jobRunning)
        return tr("A job is running: probing did not start.");
    if (lastStatus != StateIdle)
        return tr("The controller is not Idle: probing did not start.");
    // The restore command waits for an Idle report. A sequence started before that would have the
    // old modes sent into the middle of it.
    if (!probingRestore.isEmpty())
        return tr("The modes of the last sequence are not restored yet: probing did not start.");
    if (reportedPins.contains(QLatin1Char('P')))
        return tr("The probe input is already triggered (Pn: P): check the probe and its wiring. Probing did not start.");
    return parameterProblem(probingDialog->parameters());
}

void frmMain::startProbing()
{
    const QString refusal = probingRefusal();
    if (!refusal.isEmpty()) {
        probingDialog->showStatus(refusal);
        return;
    }
    // This drops the previous sequence together with its result, so a zero not yet set from it can
    // no longer be set.
    probingSequence = std::make_unique<Sequence>(probingDialog->parameters(), m_settings->units() == 1);
    probingDialog->setRunning(true);
    probingDialog->showResult(QString());
    probingDialog->showStatus(tr("Probing..."));
    // Only the first step is sent here. Each later one comes from the reply to the one before,
    // through followProbingReply().
    sendProbingStep(probingSequence->start());
}

// Turns what the sequence decided into action: a command to send, an end, or nothing. Touches are
// printed first, so in the console they stand above the result or failure they led to.
void frmMain::sendProbingStep(const Sequence::Step &step)
{
    showProbingTouches();
    switch (step.outcome) {
    case Sequence::Outcome::Send:
        // The marker in place of a table row is how followProbingReply() and followProbingOnLine()
        // know the command as theirs when its reply comes.
        sendCommand(step.command, ProbingMarker, true);
        return;
    case Sequence::Outcome::Finished:
    case Sequence::Outcome::Failed:
        finishProbing(step);
        return;
    case Sequence::Outcome::None:
        return;
    }
}

void frmMain::showProbingTouches()
{
    if (!probingSequence)
        return;
    for (const QString &line : probingSequence->takeTouchLines())
        appendConsoleLine(line);
}

void frmMain::finishProbing(const Sequence::Step &step)
{
    // Kept, not sent: after a failure the controller may still be in a hold or an alarm.
    // followProbingOnReport() sends it at an Idle report.
    probingRestore = probingSequence->restoreCommand();
    probingDialog->setRunning(false);
    if (step.outcome == Sequence::Outcome::Failed) {
        const QString text = tr("Probing failed: %1").arg(step.message);
        probingDialog->showStatus(text);
        appendConsoleLine(text);
        return;
    }
    // Dereferenced without a test, so a Finished step must come with a result; a failed one has
    // returned above.
    const Result result = *probingSequence->result();
    QStringList axes;
    // Axes not measured are left out: X at 12.5 and Z at -3.25 give "X 12.500, Z -3.250". The axis
    // number also indexes "XYZ", so axisX to axisZ must stay 0 to 2.
    for (int axis = axisX; axis <= axisZ; ++axis)
        if (result.measured[axis])
            axes << QStringLiteral("%1 %2").arg(QLatin1Char("XYZ"[axis])).arg(result.position.axes[axis], 0, 'f', 3);
    const QString text = tr("Measured (machine, tip radius included): %1; spread %2 mm")
                             .arg(axes.join(QStringLiteral(", ")))
                             .arg(result.spread, 0, 'f', 3);
    probingDialog->showStatus(tr("Probing done."));
    probingDialog->showResult(text);
    appendConsoleLine(text);
}

void frmMain::followProbingOnLine(const QString &line, const QString *head)
{
    if (!probingSequence || !probingSequence->isRunning())
        return;
    // Tested before the question of whose command is at the head, because an alarm during the
    // sequence concerns it whichever command is being answered, even when there is none.
    if (const std::optional<int> alarm = alarmFrameNumber(line)) {
        sendProbingStep(probingSequence->onAlarm(*alarm));
        return;
    }
    // The empty test must come before commands.head(). The final reply is left out below because
    // followProbingReply() handles the answer as a whole.
    const bool ours = head && !commands.sentCommands().isEmpty() && commands.head().tableIndex == ProbingMarker;
    if (ours && !isFinalReply(line) && routeLine(line, head) == LineRoute::Reply)
        probingSequence->onReplyLine(line);
}

void frmMain::followProbingReply(const CommandEntry &head)
{
    if (head.tableIndex != ProbingMarker || !probingSequence)
        return;
    sendProbingStep(probingSequence->onAnswered(response));
}

void frmMain::followProbingOnReport(int state, const StatusReport &report)
{
    // A report without a pins field clears the last value, so an earlier P does not go on blocking
    // the start.
    reportedPins = report.pins.value_or(QString());
    // A hold that is still slowing down is another state and leaves the flag set, so the reset
    // waits for a report of the finished stop. Idle or Alarm means there is no move left to drop.
    if (probingStopHold && (state == StateHold0 || state == StateIdle || state == StateAlarm)) {
        probingStopHold = false;
        // Held to a stop, the rest of the probing move is dropped by a reset; the position is kept.
        if (state == StateHold0)
            beginControllerReset(-1);
        // Even if this report says Idle, the modes are restored at a later one.
        return;
    }
    if (state != StateIdle || probingRestore.isEmpty() || !controllerReady || probingStopHold)
        return;
    // Sent with the plain marker, so its reply is not taken for a probing step. Clearing it
    // afterwards makes it go out once and lets probingRefusal() and setProbedZero() pass again.
    sendCommand(probingRestore, PlainCommandMarker, m_settings->showUICommands());
    probingRestore.clear();
    probingDialog->setZeroAvailable(probingSequence && probingSequence->result());
}

// Called by the Stop button, which then empties the queue: a probing move is not a jog, so
// it is held to a stop first and dropped by the reset that follows the hold.
void frmMain::stopProbing()
{
    if (!probingSequence || !probingSequence->isRunning())
        return;
    sendProbingStep(probingSequence->abandon(tr("stopped by the operator.")));
    // Feed hold is a realtime character: the controller acts on it at once, not after the commands
    // already queued.
    sendRealtime('!');
    probingStopHold = true;
}

// Unlike stopProbing() this sends no hold, and it forgets one being waited for, so a later Hold
// report does not start a reset.
void frmMain::abandonProbing(const QString &why)
{
    if (probingSequence && probingSequence->isRunning())
        sendProbingStep(probingSequence->abandon(why));
    probingStopHold = false;
}

void frmMain::setProbedZero()
{
    // Until the restore command is sent, the controller may still be in the sequence's modes, and
    // the zero would be set under those.
    if (!probingSequence || !probingSequence->result() || !probingRestore.isEmpty())
        return;
    applyProbedZero(*probingSequence->result());
    probingDialog->setZeroAvailable(false);
    probingDialog->showStatus(tr("Work zero set."));
}

// By the zeroing method of the zero buttons, which also keep the offset for "Origin".
void frmMain::applyProbedZero(const Result &result)
{
    Position machine;
    for (int axis = axisX; axis <= axisZ; ++axis)
        machine.axes[axis] = toMetric(controllerStatus.machinePosition.values[axis]);
    // Asked of the sequence, since probingRestore is already empty by now. G20 among the modes to
    // restore means the controller is back in inches.
    const bool inches = probingSequence->restoreCommand().contains(QLatin1String("G20"));
    const std::array<std::optional<double>, 3> positions = zeroPositions(result, machine, inches);
    for (int axis = axisX; axis <= axisZ; ++axis) {
        // An axis without a value keeps its work offset.
        if (positions[axis])
            setWorkPosition(axis, *positions[axis]);
    }
}

void frmMain::loadProbingSettings(QSettings &set)
{
    // The dialog's present values stand in for missing keys, so the dialog must have been created
    // before.
    Parameters p = probingDialog->parameters();
    auto number = [&set](const char *key, double fallback) { return set.value(QLatin1String(key), fallback).toDouble(); };
    // Clamped to the enum: a stored 99 becomes BossCentre and -1 becomes the first workflow. A
    // workflow added after BossCentre needs this bound moved.
    p.workflow = Workflow(qBound(0, set.value(QStringLiteral("probingWorkflow"), int(p.workflow)).toInt(), int(Workflow::BossCentre)));
    p.edgeAxis = set.value(QStringLiteral("probingEdgeAxis"), p.edgeAxis).toInt() == axisY ? axisY : axisX;
    // Signs are forced to 1 or -1. A stored 0 gives 1 here, but -1 for the corner sides below.
    p.edgeDirection = set.value(QStringLiteral("probingEdgeDirection"), p.edgeDirection).toInt() < 0 ? -1 : 1;
    p.cornerSideX = set.value(QStringLiteral("probingCornerSideX"), p.cornerSideX).toInt() > 0 ? 1 : -1;
    p.cornerSideY = set.value(QStringLiteral("probingCornerSideY"), p.cornerSideY).toInt() > 0 ? 1 : -1;
    p.cornerTop = set.value(QStringLiteral("probingCornerTop"), p.cornerTop).toBool();
    // The fallback covers only a missing key; text that is no number reads as 0. Ranges are not
    // checked here but by parameterProblem() when probing starts.
    p.tipDiameter = number("probingTipDiameter", p.tipDiameter);
    p.plateThickness = number("probingPlateThickness", p.plateThickness);
    p.searchDistance = number("probingSearchDistance", p.searchDistance);
    p.fastFeed = number("probingFastFeed", p.fastFeed);
    p.slowFeed = number("probingSlowFeed", p.slowFeed);
    p.retractDistance = number("probingRetractDistance", p.retractDistance);
    p.featureSize = number("probingFeatureSize", p.featureSize);
    p.depth = number("probingDepth", p.depth);
    probingDialog->setParameters(p);
}

// The keys must match those in loadProbingSettings(). The workflow is stored by number, so
// reordering the enum changes what saved settings mean.
void frmMain::saveProbingSettings(QSettings &set) const
{
    const Parameters p = probingDialog->parameters();
    set.setValue(QStringLiteral("probingWorkflow"), int(p.workflow));
    set.setValue(QStringLiteral("probingEdgeAxis"), p.edgeAxis);
    set.setValue(QStringLiteral("probingEdgeDirection"), p.edgeDirection);
    set.setValue(QStringLiteral("probingCornerSideX"), p.cornerSideX);
    set.setValue(QStringLiteral("probingCornerSideY"), p.cornerSideY);
    set.setValue(QStringLiteral("probingCornerTop"), p.cornerTop);
    set.setValue(QStringLiteral("probingTipDiameter"), p.tipDiameter);
    set.setValue(QStringLiteral("probingPlateThickness"), p.plateThickness);
    set.setValue(QStringLiteral("probingSearchDistance"), p.searchDistance);
    set.setValue(QStringLiteral("probingFastFeed"), p.fastFeed);
    set.setValue(QStringLiteral("probingSlowFeed"), p.slowFeed);
    set.setValue(QStringLiteral("probingRetractDistance"), p.retractDistance);
    set.setValue(QStringLiteral("probingFeatureSize"), p.featureSize);
    set.setValue(QStringLiteral("probingDepth"), p.depth);
}
