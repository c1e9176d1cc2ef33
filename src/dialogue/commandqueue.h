#pragma once

#include <QByteArray>
#include <QQueue>
#include <QString>

// Character-counting flow control: the bookkeeping of the commands waiting to be written
// and of those written and not yet answered. Values only; the window does the writing.

// Row markers for commands that do not come from a program row.
enum CommandMarker {
    PlainCommandMarker = -1,     // operator, buttons, console, handwheel
    QuietReplyMarker = -2,       // spindle speed from the parser tick, "$#" after zeroing, ...
    ParserTickMarker = -3,       // "$G" from the parser tick, step jogs, rotary jogs
    ControllerSettingsMarker = -4,   // the controller settings dialog's reads and writes
    ProbingMarker = -5,          // a probing sequence's own commands, sent one reply at a time
};

// The characters the controller's receive buffer may hold from unanswered commands.
constexpr int controllerBufferLimit = 125;

// At most this many entries move to the link per sender tick (the floor); after replies the
// sender writes all that fits.
constexpr int maxCommandsPerSendPass = 4;

struct CommandEntry
{
    QString command;          // upper-cased, without terminator
    int tableIndex = PlainCommandMarker;
    int consoleIndex = -1;    // console block echoing the command, -1 when not echoed
    int length = 0;           // characters of the text as given, plus 1 for the terminator
};

// The entry sendCommand queues for text (as typed) with its row marker and console line.
CommandEntry makeCommandEntry(const QString &text, int marker, int consoleIndex);

// True when text can never be admitted by the buffer rule: it would block the queue for good.
bool exceedsControllerBuffer(const QString &text);

// Whether the next command may be written now: the unanswered characters plus the
// command's own characters stay within controllerBufferLimit and no tool change holds.
bool fitsControllerBuffer(int bufferLength, const CommandEntry &next);

// "M0*2|M30" anywhere in the command's words (not anchored: M21 matches, as the program end
// check has always behaved); comments do not count.
bool isProgramEndCommand(const QString &command);

// A job's rows after a written program end wait for its reply, which ends the job (and
// drops them): the controller would run them after the end.
bool waitsForProgramEnd(const CommandEntry &next, bool jobProgramEndWritten);

// A tool change row: useM6 on, "M6" or "M06" in the upper-cased command,
// and the command is not a comment line.
bool isToolChangeCommand(const QString &command, bool useM6);

// The bytes written for an entry: the command and "\r", without the characters the
// controller would take as real-time commands wherever they stand ("!", "~", "?" and
// everything outside printable ASCII).
QByteArray commandLineBytes(const CommandEntry &entry);

// What a program row sends: its words without comments, as the parser reads the row; empty
// for a row that is only a comment (it is never sent).
QString programRowToSend(const QString &row);

// What writing one entry changes in the sender's state.
struct SentCommandEffects
{
    bool programEndQueued = false;
};
SentCommandEffects sentCommandEffects(const CommandEntry &entry);

// The two lists of the dialogue: commandQueue (not yet written) and sentCommands (written,
// awaiting their reply, oldest first).
class CommandLists
{
public:
    void enqueue(const CommandEntry &entry) { m_commandQueue.enqueue(entry); }

    // Sum of the lengths of the unanswered commands.
    int bufferLength() const;

    // True when the head of commandQueue may be written now.
    bool canSendNext(bool toolChangeHold) const;
    // Moves the head of commandQueue to the end of sentCommands and returns it.
    // Only valid when commandQueue is not empty.
    CommandEntry moveNextToSent();
    // Removes and returns the head of commandQueue without writing it (a row kept back).
    // Only valid when commandQueue is not empty.
    CommandEntry takeNextQueued() { return m_commandQueue.dequeue(); }
    // While the job's rows wait (a tool change): writes the first queued entry that is no
    // program row, when it fits the controller's buffer; false when there is none to write.
    bool moveFirstCommandAheadOfRows(CommandEntry *moved);

    // The oldest unanswered command; only valid when sentCommands is not empty.
    const CommandEntry &head() const { return m_sentCommands.head(); }
    // Removes and returns the oldest unanswered command, once its reply is complete.
    CommandEntry takeAnswered() { return m_sentCommands.dequeue(); }

    // A reply of n extra console lines was inserted under an earlier command: every echoed
    // command still waiting (written or not) now sits n blocks further down.
    void shiftConsoleIndices(int lines);

    // Drops the program rows still waiting to be written; other commands stay queued.
    void dropQueuedRows();
    // Forgets every unanswered command (their replies were lost) and returns them.
    QList<CommandEntry> forgetUnanswered();

    void clear();

    const QQueue<CommandEntry> &commandQueue() const { return m_commandQueue; }
    const QQueue<CommandEntry> &sentCommands() const { return m_sentCommands; }

private:
    QQueue<CommandEntry> m_commandQueue;
    QQueue<CommandEntry> m_sentCommands;
};

// "Buffer: %1 / %2 / %3": unanswered characters, sent entries, queued entries.
QString bufferStateText(const CommandLists &lists);

// The console line telling the operator a command was refused because the buffer rule
// could never admit it.
QString commandTooLongMessage(const QString &text);
