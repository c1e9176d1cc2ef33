// Job control: starting a job and feeding its rows to the queue, pause, abort and its
// follow-up, check mode, the table reset, the parser and spindle tick, the job error box,
// the end of a job, and a job cut short by the link or by the controller.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "dialogue/jobrules.h"
#include "dialogue/taskbarprogress.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"
#include "tables/gcodetablemodel.h"
#include "dialogue/logging.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTime>
#include <QTimer>

#include <algorithm>

using namespace JobRules;

void frmMain::on_cmdFileSend_clicked()
{
    if (refuseJobStart())
        return;
    on_cmdFileReset_clicked();
    beginJob(0);
}

// True, with the reason in the console when there is one, when no job may start now.
bool frmMain::refuseJobStart()
{
    const JobStart decision = jobStartDecision(currentModel->rowCount(), MachineLink::isOpen(), controllerReady,
                                               abortPending);
    if (decision != JobStart::Start) {
        const QString why = jobStartRefusalText(decision);
        if (!why.isEmpty())
            showRefusal(why);
        return true;
    }
    return refuseRowsTooLong() || refuseProbingWithoutFeed();
}

void frmMain::beginJob(int startRow)
{
    jobStartTime.start();
    jobRowsDone = startRow;
    resumeAfterHold = false;
    jobTransferred = false;
    jobRunning = true;
    programEndQueued = false;
    jobDoneWatch.jobStarted();
    toolChangeTool.forget();

    storedKeyboardControl = ui->chkKeyboardControl->isChecked();
    ui->chkKeyboardControl->setChecked(false);

    saveParserState();
    restoreOriginAfterReset();

    if (taskbarProgress) {
        taskbarProgress->setMaximum(currentModel->rowCount() - 2);
        taskbarProgress->setValue(startRow);
        taskbarProgress->show();
    }

    updateControlsState();
    ui->cmdFilePause->setFocus();

    nextJobRow = startRow;
    lastSentJobRow = startRow - 1;
    // The row before the start counts as answered (it is skipped): were it the start row, the
    // reply to a restart command queued before it would pass for the answer to the last row.
    lastProcessedRow = qMax(0, startRow - 1);
    replyCertainty.jobStarted(startRow - 1);
    const int passed = passRowsWithNothingToSend(startRow);
    if (passed >= startRow)
        lastProcessedRow = passed;
    startJournal(startRow);
    queueProgramLines();
    if (passed >= startRow)
        continueJobAfterRow(false);
}

// Rows without words are never sent, so no reply comes for them: they are done as soon as
// every row before them is. Returns the last row passed (from - 1 when none was).
int frmMain::passRowsWithNothingToSend(int from)
{
    int row = from;
    for (; row < currentModel->rowCount() - 1 && programRowToSend(currentModel->command(row)).isEmpty(); ++row) {
        currentModel->setState(row, ProgramLineState::Processed);
        currentModel->setResponse(row, QString());
        rowMarkedForTable(row);
    }
    replyCertainty.replyTaken(row - 1);
    return row - 1;
}

// A row the buffer rule can never admit would be refused by the queue and the job would
// skip it silently; such a program does not start.
bool frmMain::refuseRowsTooLong()
{
    for (int row = 0; row < currentModel->rowCount() - 1; ++row) {
        if (exceedsControllerBuffer(programRowToSend(currentModel->command(row)))) {
            showRefusal(tr("Row %1 is longer than the controller's buffer allows: the job was not started.")
                            .arg(row + 1));
            return true;
        }
    }
    return false;
}

void frmMain::queueProgramLines()
{
    const bool echo = m_settings->showProgramCommands();
    while (nextJobRow < currentModel->rowCount() - 1) {
        // The table keeps the row as written; the controller gets its words only, since it
        // takes "!", "~" and "?" inside a comment as real-time commands.
        const QString words = programRowToSend(currentModel->command(nextJobRow));
        if (!words.isEmpty())
            sendCommand(words, nextJobRow, echo);
        ++nextJobRow;
    }
}

void frmMain::on_cmdFilePause_clicked(bool checked)
{
    // Bare bytes in either protocol: the controller's framed receiver acts on them as well.
    if (MachineLink::isOpen())
        MachineLink::write(checked ? "!" : "~", 1);
}

void frmMain::on_cmdFileAbort_clicked()
{
    if (jobRunning)
        writeJournal(tr("aborted by the operator"));
    abortPending = true;
    abortFollowUp.forget();
    resumeAfterHold = false;
    releaseToolChangeHold();
    if (ui->chkTestMode->isChecked()) {
        resetController();
        return;
    }
    sendRealtime('!');
}

void frmMain::on_cmdReset_clicked()
{
    resetController();
}

void frmMain::on_chkTestMode_clicked(bool checked)
{
    if (checked) {
        saveParserState();
        sendCommand(QStringLiteral("$C"), PlainCommandMarker, m_settings->showUICommands());
        return;
    }
    // The controller leaves check mode only through a reset; the follow-up replays the
    // parser state kept when it was switched on.
    abortPending = true;
    abortFollowUp.forget();
    resetController();
}

void frmMain::on_cmdFileReset_clicked()
{
    nextJobRow = 0;
    lastProcessedRow = 0;
    drawnSegmentIndex = 0;

    if (heightMapMode) {
        resetHeightMapTable();
        updateControlsState();
        return;
    }

    clearDrawnSegments();

    QElapsedTimer timer;
    timer.start();
    ui->tblProgram->setUpdatesEnabled(false);
    currentModel->resetStates();
    ui->tblProgram->setUpdatesEnabled(true);
    qCDebug(lcWindow) << "Table updated:" << timer.elapsed();

    ui->tblProgram->scrollTo(currentModel->index(0, 0));
    ui->tblProgram->clearSelection();
    ui->tblProgram->selectRow(0);

    ui->glwVisualizer->setElapsedTime(QTime(0, 0, 0));
}

void frmMain::onTimerUpdateSpindleParser()
{
    ParserTickInputs inputs;
    inputs.linkOpen = MachineLink::isOpen();
    inputs.homingInProgress = homingInProgress;
    inputs.paused = ui->cmdFilePause->isChecked();
    inputs.commandQueueEmpty = commands.commandQueue().isEmpty();
    inputs.spindleSpeedPending = spindleSpeedPending;
    inputs.parserStateRefresh = parserStateRefresh;
    const ParserTickActions actions = parserTick.tick(inputs);
    if (actions.sendSpindleSpeed) {
        spindleSpeedPending = false;
        sendCommand(QStringLiteral("S") + QString::number(ui->slbSpindle->value()), QuietReplyMarker,
                    m_settings->showUICommands());
    }
    if (actions.queryParserState) {
        parserStateRefresh = false;
        sendCommand(QStringLiteral("$G"), ParserTickMarker, false);
    }
}

void frmMain::saveParserState()
{
    storedParserState = parserStateToStore(parserStateLine);
}

void frmMain::replayParserState()
{
    if (!storedParserState.isEmpty())
        sendCommand(storedParserState, PlainCommandMarker, m_settings->showUICommands());
}

// ---- From the status report handler

void frmMain::followJobOnReport(int state)
{
    if (!jobRunning)
        return;
    if (resumeAfterHold && state == StateHold0) {
        resumeAfterHold = false;
        sendRealtime('~');
    }
    ui->glwVisualizer->setElapsedTime(QTime(0, 0, 0).addMSecs(int(jobStartTime.elapsed())));
    showJobProgress();
    // A job is not done while the operator is still asked what to do about its errors.
    if (jobErrorBoxOpen)
        return;
    if (jobDoneWatch.reportShowsJobDone(jobTransferred, state == StateIdle, state == StateCheck, lastStatus == StateRun))
        finishJob();
}

void frmMain::followAbortOnReport(int state, const ControllerStatus &status)
{
    if (!abortPending)
        return;
    AbortFollowUp::Report report;
    report.state = state == StateIdle      ? AbortFollowUp::ReportedState::Idle
                   : isHoldState(state)    ? AbortFollowUp::ReportedState::Holding
                   : state == StateAlarm   ? AbortFollowUp::ReportedState::Alarm
                                           : AbortFollowUp::ReportedState::Other;
    report.x = status.machinePosition.values[0];
    report.y = status.machinePosition.values[1];
    report.z = status.machinePosition.values[2];
    report.resetPending = resetPending;
    report.jobRunning = jobRunning;
    report.controllerReady = controllerReady;
    switch (abortFollowUp.onReport(report)) {
    case AbortFollowUp::Action::ResetController:
        resetController();
        break;
    case AbortFollowUp::Action::Finish:
        abortPending = false;
        replayParserState();
        endReplyPass = true;
        break;
    case AbortFollowUp::Action::None:
        break;
    }
}

void frmMain::finishJob()
{
    qCDebug(lcWindow) << "job completed:" << nextJobRow << currentModel->rowCount() - 1;
    journalJobDone();
    markCurrentSegmentDrawn();
    jobRunning = false;
    releaseToolChangeHold();
    lastProcessedRow = 0;
    drawnSegmentIndex = 0;
    storedParserState.clear();
    updateControlsState();
    QApplication::beep();

    timerStatusQuery.stop();
    timerUpdateSpindleParser.stop();
    // Shown from the event loop, not from inside the report that ended the job, so the
    // lines arriving meanwhile are handled after it and in order.
    const QString text = jobDoneText(jobStartTime.elapsed());
    QTimer::singleShot(0, this, [this, text] { showJobDoneBox(text); });
}

void frmMain::showJobDoneBox(const QString &text)
{
    QMessageBox::information(this, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    // Check mode may have slowed the queries; the job's end restores the setting.
    timerStatusQuery.setInterval(m_settings->queryStateTime());
    timerStatusQuery.start();
    timerUpdateSpindleParser.start();
}

// ---- From the sender and the reply processor

// The marks go into the model at once and reach the table at most every rowRefreshMs: a fast
// job changes rows far more often than the table can be repainted, and every repaint would
// hold up the replies waiting behind it.
void frmMain::markRowSent(int tableIndex)
{
    // Negative markers are no program row.
    if (tableIndex < 0 || tableIndex >= currentModel->rowCount())
        return;
    currentModel->setState(tableIndex, ProgramLineState::Sent);
    rowMarkedForTable(tableIndex);
    if (jobRunning)
        lastSentJobRow = std::max(lastSentJobRow, tableIndex);
}

void frmMain::rowMarkedForTable(int row)
{
    markedRowsFirst = markedRowsFirst < 0 ? row : std::min(markedRowsFirst, row);
    markedRowsLast = std::max(markedRowsLast, row);
    if (!rowRefreshTimer.isActive())
        rowRefreshTimer.start(rowRefreshMs, this);
}

void frmMain::showMarkedRows()
{
    rowRefreshTimer.stop();
    const int last = std::min(markedRowsLast, currentModel->rowCount() - 1);
    if (markedRowsFirst >= 0 && markedRowsFirst <= last)
        emit currentModel->dataChanged(currentModel->index(markedRowsFirst, GCodeTableModel::StateColumn),
                                       currentModel->index(last, GCodeTableModel::ResponseColumn));
    markedRowsFirst = markedRowsLast = -1;
    if (rowToScrollTo >= 0 && rowToScrollTo < currentModel->rowCount() && ui->chkAutoScroll->isChecked()) {
        ui->tblProgram->scrollTo(currentModel->index(rowToScrollTo + 1, 0));
        ui->tblProgram->setCurrentIndex(currentModel->index(rowToScrollTo, 1));
    }
    rowToScrollTo = -1;
}

void frmMain::followJobOnReply(const CommandEntry &head)
{
    if (!jobRunning)
        return;
    if (head.tableIndex >= 0) {
        markRowProcessed(head.tableIndex);
        lastProcessedRow = head.tableIndex;
        lastProcessedRow = std::max(lastProcessedRow, passRowsWithNothingToSend(head.tableIndex + 1));
        jobRowsDone = lastProcessedRow + 1;
        journalRowAnswered();
    }
    if (taskbarProgress)
        taskbarProgress->setValue(lastProcessedRow);
    if (head.tableIndex >= 0 && response.toUpper().contains(QLatin1String("ERROR")) && !m_settings->ignoreErrors())
        holdJobOnError(head);
    continueJobAfterRow(isProgramEndCommand(head.command));
}

void frmMain::continueJobAfterRow(bool programEnd)
{
    ProcessedRow processed;
    processed.row = lastProcessedRow;
    processed.commandIsProgramEnd = programEnd;
    processed.rowCount = currentModel->rowCount();
    processed.nextJobRow = nextJobRow;
    processed.programEndQueued = programEndQueued;
    processed.errorBoxOpen = jobErrorBoxOpen;
    switch (afterProcessedRow(processed)) {
    case AfterProcessedRow::QueueMore:
        queueProgramLines();
        break;
    case AfterProcessedRow::Transferred:
        jobTransferred = true;
        // The job's end is read from the next report: asked for now, not at the status tick,
        // which in check mode comes only once a second.
        requestStatusReportNow();
        break;
    case AfterProcessedRow::Nothing:
        break;
    }
}

void frmMain::markRowProcessed(int row)
{
    if (row >= currentModel->rowCount())
        return;
    currentModel->setState(row, ProgramLineState::Processed);
    currentModel->setResponse(row, response);
    rowToScrollTo = row;
    rowMarkedForTable(row);
}

// The parser line of any reply that carries one; the parser tick's own query also keeps it
// for a running job.
void frmMain::followParserStateReply(const CommandEntry &head)
{
    if (response.contains(QLatin1String("[GC"))) {
        parserStateLine = response.section(replySeparator(), 0, 0);
        ui->glwVisualizer->setParserStateText(parserStateLine);
    }
    showReportedSpindleSpeed();
    if (head.command == QLatin1String("$G") && head.tableIndex == ParserTickMarker && jobRunning)
        saveParserState();
}

// The job ends at its program end. The sender held back the rows after it; they are dropped
// rather than emptying both lists, since commands written after the program end (a parser
// query, the operator's) are still answered, and forgetting them would put those replies
// under later commands.
void frmMain::followProgramEndReply(const CommandEntry &head)
{
    if (jobRunning && head.tableIndex >= 0 && isProgramEndCommand(head.command))
        commands.dropQueuedRows();
}

// Check mode answers with one report a second; leaving it restores the setting.
void frmMain::followCheckModeReply(const CommandEntry &head)
{
    if (!head.command.contains(QLatin1String("$C")))
        return;
    timerStatusQuery.setInterval(response.contains(QLatin1String("Enable")) ? 1000 : m_settings->queryStateTime());
}

void frmMain::holdJobOnError(const CommandEntry &head)
{
    jobErrors += QString::number(head.tableIndex + 1) + QStringLiteral(": ") + head.command + QStringLiteral(" < ")
                 + response + QLatin1Char('\n');
    senderErrorBox->setText(jobErrorBoxText(jobErrors));
    // Every error stays readable in the box's scrolling details.
    senderErrorBox->setDetailedText(jobErrors);
    if (jobErrorBoxOpen)
        return;

    jobErrorBoxOpen = true;
    sendRealtime('!');
    // Asked from the event loop rather than from inside the reply being handled, so the
    // replies still arriving are handled in order meanwhile and none is cut in half.
    QTimer::singleShot(0, this, &frmMain::showJobErrorBox);
}

void frmMain::showJobErrorBox()
{
    // The job ended before the box came up (link lost, controller restarted): the console
    // holds the errors and the job's end has its own box.
    if (!jobRunning) {
        jobErrorBoxOpen = false;
        jobErrors.clear();
        return;
    }
    senderErrorBox->checkBox()->setChecked(false);
    QApplication::beep();
    const int answer = senderErrorBox->exec();
    jobErrorBoxOpen = false;
    jobErrors.clear();
    if (senderErrorBox->checkBox()->isChecked())
        m_settings->setIgnoreErrors(true);
    // The job may have ended underneath the box (link lost, controller restarted).
    if (!jobRunning)
        return;
    if (answer == QMessageBox::Ignore)
        resumeHeldJob();
    else
        on_cmdFileAbort_clicked();
}

// The controller takes the resume only once the hold has come to a stop (Hold:0); one
// given while it still slows down would be lost and leave the job held for good.
void frmMain::resumeHeldJob()
{
    if (lastStatus == StateHold0) {
        sendRealtime('~');
        return;
    }
    resumeAfterHold = true;
}

// ---- A job cut short

void frmMain::stopJobOnFault(JobStopReason reason, int alarmNumber)
{
    if (!jobRunning)
        return;
    const int answered = lastAnsweredJobRow();
    const QString text = jobStoppedText(reason, answered,
                                        answered >= 0 ? currentModel->command(answered) : QString(), alarmNumber);
    qCDebug(lcWindow) << "job stopped:" << text;
    jobRunning = false;
    jobTransferred = true;
    // Nothing of this job is written later, and no abort or parser state replay waits for
    // a controller that may be another one after a reconnect.
    abortPending = false;
    releaseToolChangeHold();
    // After an alarm the controller still answers (refuses) what it holds: those replies are
    // counted against their own commands, and only the rows not written yet are dropped.
    if (reason == JobStopReason::ControllerAlarm)
        commands.dropQueuedRows();
    else
        commands.clear();
    updateControlsState();
    appendConsoleLine(text);
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox::warning(this, QApplication::applicationDisplayName(), text);
    });
    journalJobStopped(text.section(QLatin1Char('\n'), 0, 0));
}

int frmMain::lastAnsweredJobRow() const
{
    if (lastProcessedRow < currentModel->rowCount()
        && currentModel->state(lastProcessedRow) == ProgramLineState::Processed)
        return lastProcessedRow;
    return -1;
}
