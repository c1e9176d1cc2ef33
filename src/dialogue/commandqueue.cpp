#include "dialogue/commandqueue.h"

#include "parser/gcodepreprocessorutils.h"

#include <QCoreApplication>
#include <QRegularExpression>

CommandEntry makeCommandEntry(const QString &text, int marker, int consoleIndex)
{
    CommandEntry entry;
    entry.command = text.toUpper();
    entry.tableIndex = marker;
    entry.consoleIndex = consoleIndex;
    // Upper-casing can lengthen a text ("ß" becomes "SS"): count what goes out.
    entry.length = qMax(text.length(), entry.command.length()) + 1;
    return entry;
}

bool exceedsControllerBuffer(const QString &text)
{
    // With nothing outstanding the rule admits a command of up to the limit itself.
    return text.length() > controllerBufferLimit;
}

bool fitsControllerBuffer(int bufferLength, const CommandEntry &next)
{
    return bufferLength + next.command.length() <= controllerBufferLimit;
}

bool isProgramEndCommand(const QString &command)
{
    // Comments are left out: one that mentions a program end would stop the queueing of
    // the rest of the program, or end the job while it still runs.
    static const QRegularExpression programEnd(QStringLiteral("M0*2|M30"));
    // Asked for every line sent: most have no M at all and need no look at their comments.
    if (!command.contains(QLatin1Char('M')))
        return false;
    return programEnd.match(GcodePreprocessorUtils::stripComments(command)).hasMatch();
}

bool waitsForProgramEnd(const CommandEntry &next, bool jobProgramEndWritten)
{
    return jobProgramEndWritten && next.tableIndex >= 0;
}

bool isToolChangeCommand(const QString &command, bool useM6)
{
    if (!useM6 || command.isEmpty())
        return false;
    const QString upper = command.toUpper();
    if (upper.startsWith(QLatin1Char('(')) || upper.startsWith(QLatin1Char(';')))
        return false;
    return upper.contains(QLatin1String("M6")) || upper.contains(QLatin1String("M06"));
}

QByteArray commandLineBytes(const CommandEntry &entry)
{
    // The controller takes bytes from 0x80 up and control bytes such as 0x18 as real-time
    // commands wherever they appear (0x84 opens the safety door, 0x18 resets), and
    // characters Latin-1 lacks would go out as "?". "!", "~" and "?" hold, resume and report
    // even inside a comment. None of them belongs in a line.
    QByteArray bytes;
    bytes.reserve(entry.command.size() + 1);
    for (const QChar character : entry.command) {
        const ushort code = character.unicode();
        if (code >= 0x20 && code < 0x7F && code != '!' && code != '~' && code != '?')
            bytes.append(char(code));
    }
    bytes.append('\r');
    return bytes;
}

QString programRowToSend(const QString &row)
{
    return GcodePreprocessorUtils::stripComments(row);
}

SentCommandEffects sentCommandEffects(const CommandEntry &entry)
{
    SentCommandEffects effects;
    effects.programEndQueued = isProgramEndCommand(entry.command);
    return effects;
}

int CommandLists::bufferLength() const
{
    int length = 0;
    for (const CommandEntry &entry : m_sentCommands)
        length += entry.length;
    return length;
}

bool CommandLists::canSendNext(bool toolChangeHold) const
{
    return !m_commandQueue.isEmpty() && !toolChangeHold
        && fitsControllerBuffer(bufferLength(), m_commandQueue.head());
}

bool CommandLists::moveFirstCommandAheadOfRows(CommandEntry *moved)
{
    for (int i = 0; i < m_commandQueue.size(); ++i) {
        if (m_commandQueue.at(i).tableIndex >= 0)
            continue;
        if (!fitsControllerBuffer(bufferLength(), m_commandQueue.at(i)))
            return false;
        *moved = m_commandQueue.takeAt(i);
        m_sentCommands.enqueue(*moved);
        return true;
    }
    return false;
}

CommandEntry CommandLists::moveNextToSent()
{
    const CommandEntry entry = m_commandQueue.dequeue();
    m_sentCommands.enqueue(entry);
    return entry;
}

void CommandLists::shiftConsoleIndices(int lines)
{
    for (QQueue<CommandEntry> *list : {&m_sentCommands, &m_commandQueue}) {
        for (CommandEntry &entry : *list) {
            if (entry.consoleIndex != -1)
                entry.consoleIndex += lines;
        }
    }
}

void CommandLists::dropQueuedRows()
{
    QQueue<CommandEntry> kept;
    for (const CommandEntry &entry : qAsConst(m_commandQueue)) {
        if (entry.tableIndex < 0)
            kept.enqueue(entry);
    }
    m_commandQueue = kept;
}

QList<CommandEntry> CommandLists::forgetUnanswered()
{
    QList<CommandEntry> forgotten = m_sentCommands;
    m_sentCommands.clear();
    return forgotten;
}

void CommandLists::clear()
{
    m_commandQueue.clear();
    m_sentCommands.clear();
}

QString bufferStateText(const CommandLists &lists)
{
    return QCoreApplication::translate("frmMain", "Buffer: %1 / %2 / %3")
        .arg(lists.bufferLength())
        .arg(lists.sentCommands().size())
        .arg(lists.commandQueue().size());
}

QString commandTooLongMessage(const QString &text)
{
    return QCoreApplication::translate("frmMain",
                                       "Command not sent: %1 characters, the controller's buffer takes at most %2")
        .arg(text.length())
        .arg(controllerBufferLimit);
}
