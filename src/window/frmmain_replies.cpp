// The reply processor: every controller line is a status report, part of the reply to the
// oldest unanswered command, or unsolicited; and the controller reset it pairs with.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "dialogue/errorcodes.h"
#include "link/linebound.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The reset entry counts as many characters as its text and terminator.
constexpr int resetCommandLength = 9;
constexpr char softResetByte = 0x18;

} // namespace

void frmMain::resetController()
{
    qCDebug(lcWindow) << "GRBL Reset";
    // The history stays: the errors of a stopped job are read after the Stop.
    if (!ui->txtConsole->document()->isEmpty())
        appendConsoleLine(tr("---------- controller reset ----------"));
    const int consoleIndex = m_settings->showUICommands() ? appendConsoleLine(tr("连接成功")) : -1;
    beginControllerReset(consoleIndex);
    updateControlsState();
}

// The soft reset and what it makes of the dialogue: no job, nothing in flight, and nothing
// sent until the controller's banner answers the reset entry.
void frmMain::beginControllerReset(int consoleIndex)
{
    sendControlPacket(softResetByte);
    resetWatch.resetSent(dialogueClock.elapsed());

    if (jobRunning)
        journalJobStopped(abortPending ? tr("aborted by the operator") : tr("the controller was reset during the job"));
    jobRunning = false;
    jobTransferred = true;
    nextJobRow = 0;
    resetPending = true;
    homingInProgress = false;
    controllerReady = false;
    originRestoreDue = true;
    lastStatus = -1;
    statusPoll.reset();
    controllerSilentShown = false;
    commands.clear();
    lostReplyWatch.forget();
    // A reply half collected before the reset will never be completed.
    response.clear();
    replyTooLong = false;
    // Nothing held or armed survives the reset: the commands it waited for are gone.
    releaseToolChangeHold();
    cancelTouchOff();
    forgetControllerSettingsCommands();
    abandonProbing(tr("the controller was reset."));

    CommandEntry reset;
    reset.command = resetCommandText();
    reset.tableIndex = PlainCommandMarker;
    reset.consoleIndex = consoleIndex;
    reset.length = resetCommandLength;
    commands.enqueue(reset);
    commands.moveNextToSent();
}

// Everything the reset cleared stays cleared; only the byte goes out again.
void frmMain::followUnansweredReset()
{
    switch (resetWatch.check(dialogueClock.elapsed())) {
    case ResetWatch::Action::None:
        return;
    case ResetWatch::Action::ResetAgain:
        appendConsoleLine(resetAgainConsoleText());
        sendControlPacket(softResetByte);
        resetWatch.resetSent(dialogueClock.elapsed(), true);
        return;
    case ResetWatch::Action::GiveUp:
        appendConsoleLine(resetUnansweredConsoleText(resetWatch.resetsSent()));
        return;
    }
}

void frmMain::processReplies()
{
    while (MachineLink::isOpen() && MachineLink::canReadLine()) {
        const QByteArray line = MachineLink::readLine();
        if (!unfinishedLine.endsDroppedLine())
            receivedLines.append(receivedLineText(line));
    }
    dropOverlongUnfinishedLine();
    drainReceivedLines();
}

void frmMain::dropOverlongUnfinishedLine()
{
    if (!MachineLink::isOpen() || !UnfinishedLineBound::tooLong(MachineLink::bytesAvailable()))
        return;
    char chunk[4096];
    while (MachineLink::bytesAvailable() > 0 && MachineLink::read(chunk, sizeof chunk) > 0) {
    }
    if (unfinishedLine.dropStarts())
        appendConsoleLine(unfinishedLineDroppedText());
}

// Lines are taken one by one from the front, so a pass nested under a modal box continues
// where the outer pass stopped and no line is handled twice or out of order.
void frmMain::drainReceivedLines()
{
    endReplyPass = false;
    const bool anyLine = !receivedLines.isEmpty();
    while (!receivedLines.isEmpty() && !endReplyPass)
        processLine(receivedLines.takeFirst());
    // Replies free room in the controller's buffer: refilled now, not at the next tick, so
    // its planner never runs dry between short moves.
    if (anyLine)
        sendWhatFits();
}

void frmMain::processLine(const QString &line)
{
    if (resetPending && !passResetFilter(line))
        return;

    captureProbeResult(line);
    const QString *head = commands.sentCommands().isEmpty() ? nullptr : &commands.head().command;
    // The probing sequence and the touch-off end on an alarm as on any other failure.
    followProbingOnLine(line, head);
    if (const std::optional<int> alarm = alarmFrameNumber(line)) {
        processAlarmLine(line, *alarm);
        followToolSetterOnLine(line);
        return;
    }
    if (!head && isSurplusReply(line)) {
        noticeSurplusReply(line);
        return;
    }
    switch (routeLine(line, head)) {
    case LineRoute::StatusReport:
        processStatusReport(line);
        break;
    case LineRoute::Reply:
        processReply(line);
        break;
    case LineRoute::Unsolicited:
        processUnsolicitedLine(line);
        break;
    }
    followToolSetterOnLine(line);
}

// Until the controller's banner, whatever it still sends from before the reset is dropped.
bool frmMain::passResetFilter(const QString &line)
{
    qCDebug(lcWindow) << "reseting filter:" << line;
    if (!isResetBanner(line))
        return false;
    resetPending = false;
    resetWatch.bannerReceived();
    controllerFirmware = firmwareOfBanner(line);
    timerStatusQuery.setInterval(m_settings->queryStateTime());
    return true;
}

void frmMain::processReply(const QString &line)
{
    if (!completesCommand(commands.head().command, line)) {
        collectReplyLine(line);
        return;
    }
    replyTooLong = false;
    response += line;
    lostReplyWatch.replyTaken();
    const CommandEntry head = commands.takeAnswered();
    completeReply(head);
    response.clear();
}

// Lines that never end a reply would make it grow without bound: past the bound the reply
// collected so far is dropped with one console line, and so is the rest until its end.
void frmMain::collectReplyLine(const QString &line)
{
    if (replyTooLong)
        return;
    if (response.size() + line.size() > UnfinishedLineBound::limitBytes) {
        replyTooLong = true;
        response.clear();
        appendConsoleLine(unfinishedLineDroppedText());
        return;
    }
    response += line + replySeparator();
}

void frmMain::completeReply(const CommandEntry &head)
{
    followManualReply(head);
    followParserStateReply(head);
    if (head.command == resetCommandText()) {
        controllerReady = true;
        parserStateRefresh = true;
        qCDebug(lcWindow) << "Reset complete";
        followJournalOnControllerReady();
    }
    followJournalOffsetsReply(head);
    followProgramEndReply(head);
    followCheckModeReply(head);
    followControllerSettingsReply(head);
    followMachineSettingsReply(head);

    showReplyInConsole(head);
    followJobOnReply(head);

    if (response.toUpper().contains(QLatin1String("ERROR"))) {
        qCDebug(lcWindow) << "Error: " << replyErrorNumber(response);
        // Without its echo above it, the error would not say which command it answers.
        appendConsoleLine(head.consoleIndex < 0 ? tr("%1 (%2)").arg(errorConsoleLine(response), head.command)
                                                : errorConsoleLine(response));
    }
    if (head.command.contains(QLatin1String("M30"))) {
        // The rows marked so far, and autoscroll with them, come first: row 0 is the last word.
        showMarkedRows();
        ui->tblProgram->setCurrentIndex(currentModel->index(0, GCodeTableModel::CommandColumn));
    }
    showCheckModeProgress();
    followProbingReply(head);
}

// The reply goes under its command's echo, one collected line per console line. The echo
// shows the command as typed, so it is compared without regard to case.
void frmMain::showReplyInConsole(const CommandEntry &head)
{
    QTextDocument *console = ui->txtConsole->document();
    const QTextBlock block = console->findBlockByNumber(head.consoleIndex);
    if (head.consoleIndex < 0 || !block.isValid() || block.text().toUpper() != head.command)
        return;

    QScrollBar *scrollBar = ui->txtConsole->verticalScrollBar();
    const bool followEnd = scrollBar->value() == scrollBar->maximum();
    commands.shiftConsoleIndices(replyExtraLines(response));

    QTextCursor cursor(block);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(replyConsoleText(response));
    cursor.endEditBlock();
    if (followEnd)
        scrollBar->setValue(scrollBar->maximum());
}

// The controller stopped everything it was doing: a job must not stream one row more, each
// would only be refused while the alarm lasts.
void frmMain::processAlarmLine(const QString &line, int number)
{
    qCDebug(lcWindow) << "Alarm:" << number;
    appendConsoleLine(line);
    appendConsoleLine(alarmConsoleLine(number));
    stopJobOnFault(JobRules::JobStopReason::ControllerAlarm, number);
}

void frmMain::processUnsolicitedLine(const QString &line)
{
    qCDebug(lcWindow) << "Floating response:" << line;
    if (isResetBanner(line))
        handleHardwareReset();
    appendConsoleLine(line);
}

// The controller restarted by itself. Lines that were still on their way reach the new
// controller and are answered after its banner; counted against the next commands, those
// replies would free buffer room that is still taken. So the dialogue starts over as after
// a connect: one soft reset, and nothing counts until its banner (the console is kept).
void frmMain::handleHardwareReset()
{
    qCDebug(lcWindow) << "Hardware reset";
    stopJobOnFault(JobRules::JobStopReason::ControllerRestarted);
    parserStateRefresh = true;
    beginControllerReset(-1);
    updateControlsState();
}
