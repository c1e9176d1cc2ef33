#pragma once

#include "dialogue/commandqueue.h"

#include <QList>
#include <QString>

// Replies lost on the line (a byte garbled by a noisy cable turns "ok" into something else)
// would keep their commands counted for good: the sender's window shrinks, and once it is
// full the job stalls with the controller idle. A controller that reports Idle (or Check),
// with nothing to run, over several status intervals while commands stay unanswered has
// answered them already: the watch says so. Nothing is resent; the window decides.
class LostReplyWatch
{
public:
    // Idle reports in a row, and how long they must span, before replies count as lost.
    static constexpr int reportsInARow = 5;
    static constexpr int minimumSpanMs = 1000;

    struct Report
    {
        bool idle = false;         // Idle or Check: nothing left to run
        bool stateKnown = true;    // a garbled state name neither counts nor breaks the streak
        int unanswered = 0;        // entries in sentCommands
        double dwellSeconds = 0;   // dwells among them, which keep a controller idle on purpose
        qint64 nowMs = 0;
        int intervalMs = 0;        // of the status query
    };

    // One status report; true once the unanswered commands are to be taken as lost.
    bool onReport(const Report &report);
    // A final reply arrived: the controller is still answering.
    void replyTaken() { forget(); }
    void forget();

private:
    int m_idleReports = 0;
    qint64 m_firstIdleMs = 0;
};

// The seconds a G4 dwell in command keeps the controller idle (P in seconds), 0 for others.
double dwellSeconds(const QString &command);

// The seconds of every dwell among the unanswered commands.
double dwellSeconds(const QList<CommandEntry> &commands);

// The last program row whose reply is certain. A reply names no command: with character
// counting it is taken for the oldest one unanswered, so one reply lost or forged moves every
// later reply onto the wrong row. Only a moment when the controller had answered everything
// it was sent pins the rows before it: the job's start, or a report of the controller idle
// while nothing is in flight. An empty buffer alone is not enough, since a forged reply
// empties it too early.
class ReplyCertainty
{
public:
    // rowBeforeStart: the row before the job's first row (-1 when it starts at the top).
    void jobStarted(int rowBeforeStart);
    // A reply was taken for row, or rows without words were passed up to row.
    void replyTaken(int row);
    // A status report during the job: whether the controller was Idle (or Check) while no
    // command waited for a reply. One such report may have been made before the controller
    // read the last line written; the second in a row, with no reply between, was not.
    void reported(bool idleWithNothingInFlight);
    // The operator let the job go on after the rows up to row, whatever they did.
    void passedByOperator(int row);

    int lastCertainRow() const { return m_certainRow; }

private:
    int m_certainRow = -1;
    int m_lastAnsweredRow = -1;
    int m_idleReports = 0;
    int m_idleSinceRow = -1;   // the last answered row at the first of them
};

// The program rows in doubt, from the first after the last certain one to the last sent
// (-1 when there is none).
struct RowsInDoubt
{
    int first = -1;
    int last = -1;
    bool programEnd = false;   // one of the unanswered commands ends the program
};
RowsInDoubt rowsInDoubt(int lastCertainRow, int lastSentRow, const QList<CommandEntry> &unanswered);

// The console line outside a job: which commands are no longer counted.
QString lostRepliesConsoleText(const QList<CommandEntry> &commands);

// The question during a job, naming the rows in doubt (1-based for the operator) and the row
// the job goes on with (none when they were the last ones).
QString lostRepliesQuestionText(const RowsInDoubt &rows, int programRows);

// A reply came while no command waited for one: a reply was forged or garbled into being,
// and the replies counted before it may have freed room the controller did not have.
QString surplusReplyQuestionText(const QString &reply, const RowsInDoubt &rows, int programRows);
// The console line for such a reply outside a job.
QString surplusReplyConsoleText(const QString &reply);
