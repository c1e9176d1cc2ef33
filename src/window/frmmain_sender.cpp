// The command queue: sendCommand, the 30 ms sender with character counting, real-time
// bytes and the console input line.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "link/machinelink.h"
#include "link/pakt.h"
#include "settings/frmsettings.h"

#include <QDebug>

#include <limits>

void frmMain::sendCommand(const QString &text, int marker, bool echo)
{
    if (!MachineLink::isOpen() || !controllerReady)
        return;
    // The buffer rule could never admit it: queued, it would block every later command.
    if (exceedsControllerBuffer(text)) {
        appendConsoleLine(commandTooLongMessage(text));
        return;
    }
    const int consoleIndex = echo ? appendConsoleLine(text) : -1;
    commands.enqueue(makeCommandEntry(text, marker, consoleIndex));
    // Written now when it fits, not at the next tick: a command waiting there for nothing
    // would also show in the buffer line, and repaint the view twice.
    sendWhatFits();
}

int frmMain::bufferLength() const
{
    return commands.bufferLength();
}

void frmMain::onSendSerial()
{
    sendCommands(maxCommandsPerSendPass);
}

// Replies free room for more than one tick's share: what fits is written at once.
void frmMain::sendWhatFits()
{
    sendCommands(std::numeric_limits<int>::max());
}

void frmMain::sendCommands(int most)
{
    // The lines of one pass leave in one write: a system call per line costs the window
    // more than the controller takes to answer a line.
    QByteArray lines;
    for (int sent = 0; sent < most; ++sent) {
        if (commands.commandQueue().isEmpty() || !MachineLink::isOpen() || linkClosing)
            break;
        if (toolChangeHold) {
            writeLinkBytes(lines);
            sendManualCommandsDuringToolChange();
            return;
        }
        if (!commands.canSendNext(senderHeld()))
            break;
        if (keepsToolChangeRowBack(commands.commandQueue().head().command, m_settings->useM6(), controllerFirmware)) {
            toolChangeTool.rowPassed(commands.commandQueue().head().tableIndex, commands.commandQueue().head().command);
            writeLinkBytes(lines);
            keepToolChangeRowBack(commands.takeNextQueued());
            return;
        }
        const CommandEntry entry = commands.moveNextToSent();
        if (entry.tableIndex >= 0)
            toolChangeTool.rowPassed(entry.tableIndex, entry.command);
        if (sentCommandEffects(entry).programEndQueued)
            programEndQueued = true;
        appendCommandLine(lines, entry);
        markRowSent(entry.tableIndex);
    }
    writeLinkBytes(lines);
}

bool frmMain::senderHeld() const
{
    return toolChangeHold || lostReplyQuestionOpen
           || waitsForProgramEnd(commands.commandQueue().head(), jobRunning && programEndQueued);
}

void frmMain::appendCommandLine(QByteArray &lines, const CommandEntry &entry) const
{
    const QByteArray bytes = commandLineBytes(entry);
    if (linkProtocol == LinkProtocol::Framed)
        lines += Pakt::encodePacket(Pakt::CommandPacket, 0, bytes);
    else
        lines += bytes;
}

void frmMain::writeCommandLine(const CommandEntry &entry)
{
    QByteArray line;
    appendCommandLine(line, entry);
    writeLinkBytes(line);
}

void frmMain::writeLinkBytes(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        MachineLink::write(bytes);
}

void frmMain::sendRealtime(char byte)
{
    if (!MachineLink::isOpen() || linkClosing)
        return;
    if (linkProtocol == LinkProtocol::Framed)
        sendPacket(Pakt::RealtimePacket, 0, &byte, 1);
    else
        MachineLink::write(&byte, 1);
}

// The status request and the soft reset travel as control packets in the framed protocol.
void frmMain::sendControlPacket(char byte)
{
    if (!MachineLink::isOpen() || linkClosing)
        return;
    if (linkProtocol == LinkProtocol::Framed)
        sendPacket(Pakt::ControlPacket, 0, &byte, 1);
    else
        MachineLink::write(&byte, 1);
}

void frmMain::requestStatusReportNow()
{
    if (MachineLink::isOpen() && controllerReady && statusPoll.statusAnswered())
        sendStatusRequest();
}

void frmMain::sendStatusRequest()
{
    sendControlPacket('?');
    statusPoll.requested(dialogueClock.elapsed());
}

void frmMain::on_cmdCommandSend_clicked()
{
    const QString text = ui->cboCommand->currentText();
    if (text.isEmpty())
        return;
    ui->cboCommand->storeText();   // also empties the edit line
    sendTypedCommand(text);
}

// The box has already stored the line in its history when it reports Return.
void frmMain::onCboCommandReturnPressed()
{
    const QString text = ui->cboCommand->currentText();
    if (text.isEmpty())
        return;
    ui->cboCommand->setCurrentIndex(-1);
    sendTypedCommand(text);
}

// The operator's own line is not dropped without a word while the controller is resetting.
void frmMain::sendTypedCommand(const QString &text)
{
    if (MachineLink::isOpen() && !controllerReady) {
        appendConsoleLine(tr("%1: not sent, the controller has not answered its reset yet.").arg(text));
        return;
    }
    // The controller answers "?" with a status report, which the console shows in its place.
    if (text.trimmed() == QLatin1String("?")) {
        appendConsoleLine(text);
        statusReportToConsole = true;
        sendControlPacket('?');
        return;
    }
    sendCommand(text, PlainCommandMarker, true);
}

void frmMain::on_cmdClearConsole_clicked()
{
    ui->txtConsole->clear();
}

int frmMain::appendConsoleLine(const QString &text)
{
    ui->txtConsole->appendPlainText(text);
    return ui->txtConsole->blockCount() - 1;
}

void frmMain::refreshBufferState()
{
    m_bufferStateText = ::bufferStateText(commands);
    ui->glwVisualizer->setBufferStateText(m_bufferStateText);
}
