// The reply processor: every controller line is a status report, part of the reply to the
// oldest unanswered command, or unsolicited; and the controller reset it pairs with.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"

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
    qDebug() << "GRBL Reset";
    ui->txtConsole->clear();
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
    lastStatus = -1;
    statusPoll.reset();
    controllerSilentShown = false;
    commands.clear();
    lostReplyWatch.forget();
    // A reply half collected before the reset will never be completed.
    response.clear();
    // Nothing held or armed survives the reset: the commands it waited for are gone.
    releaseToolChangeHold();
    cancelTouchOff();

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
    while (MachineLink::isOpen() && MachineLink::canReadLine())
        receivedLines.append(receivedLineText(MachineLink::readLine()));
    drainReceivedLines();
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
    qDebug() << "reseting filter:" << line;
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
        response += line + replySeparator();
        return;
    }
    response += line;
    lostReplyWatch.replyTaken();
    const CommandEntry head = commands.takeAnswered();
    completeReply(head);
    response.clear();
}

void frmMain::completeReply(const CommandEntry &head)
{
    followManualReply(head);
    followParserStateReply(head);
    if (head.command == resetCommandText()) {
        controllerReady = true;
        parserStateRefresh = true;
        qDebug() << "Reset complete";
        followJournalOnControllerReady();
    }
    followJournalOffsetsReply(head);
    followProgramEndReply(head);
    followCheckModeReply(head);

    showReplyInConsole(head);
    followJobOnReply(head);

    if (response.toUpper().contains(QLatin1String("ERROR"))) {
        qDebug() << "Error: " << replyErrorNumber(response);
        appendConsoleLine(errorConsoleLine(response));
    }
    if (head.command.contains(QLatin1String("M30"))) {
        // The rows marked so far, and autoscroll with them, come first: row 0 is the last word.
        showMarkedRows();
        ui->tblProgram->setCurrentIndex(currentModel->index(0, GCodeTableModel::CommandColumn));
    }
    showCheckModeProgress();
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

void frmMain::processUnsolicitedLine(const QString &line)
{
    qDebug() << "Floating response:" << line;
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
    qDebug() << "Hardware reset";
    stopJobOnFault(JobRules::JobStopReason::ControllerRestarted);
    parserStateRefresh = true;
    beginControllerReset(-1);
    updateControlsState();
}
