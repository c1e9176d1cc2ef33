#pragma once

#include <QString>

// The decisions of job control as values: when a job may start, what follows a processed
// row, when a job is done, how an abort ends, what the parser tick sends, and the texts the
// operator reads. The main window feeds them its state and applies the answers.

namespace JobRules {

// ---- Starting a job

enum class JobStart {
    Start,
    NothingToSend,        // only the model's trailing empty row
    NotConnected,
    ControllerNotReady,   // a reset has not been answered by the banner yet
    StillAborting,        // an abort is still waiting for the machine to stop and reset
};

JobStart jobStartDecision(int rowCount, bool linkOpen, bool controllerReady, bool abortPending);

// The console line that says why Send did nothing; empty when nothing needs saying.
QString jobStartRefusalText(JobStart decision);

// ---- Streaming

enum class AfterProcessedRow {
    Nothing,          // rows still to come, but the sender may not take more now
    QueueMore,        // feed the queue with the rows not queued yet
    Transferred,      // the last program row or a program end was answered
};

struct ProcessedRow
{
    int row = 0;                  // the answered row (lastProcessedRow)
    bool commandIsProgramEnd = false;
    int rowCount = 0;             // of the current model, trailing empty row included
    int nextJobRow = 0;
    bool programEndQueued = false;
    bool errorBoxOpen = false;    // the job error box holds the job
};

AfterProcessedRow afterProcessedRow(const ProcessedRow &row);

// ---- Parser state kept over a reset

// The modal words of a "[GC:...]" parser line worth restoring: the line without its
// brackets, the motion modes, program stop and spindle words, the feed and the speed.
QString parserStateToStore(const QString &parserLine);

// ---- Job done

// Watches the status reports of a running job for its end: every row answered and the
// machine Idle after Run, or the controller in check mode. A job whose last motion ends
// between two reports, or that has no motion at all, never shows Run after its last
// reply; it is done once a second Idle report follows the transfer.
class JobDoneWatch
{
public:
    void jobStarted() { m_idleSinceTransfer = false; }

    // One report; lastWasRun = the state before this report was Run.
    bool reportShowsJobDone(bool jobTransferred, bool idle, bool check, bool lastWasRun);

private:
    bool m_idleSinceTransfer = false;
};

// "hh:mm:ss"; hours keep counting past 24.
QString elapsedTimeText(qint64 elapsedMs);

// "Job done.\nTime elapsed: %1" (translatable).
QString jobDoneText(qint64 elapsedMs);

// ---- Abort

// The follow-up of an abort: the machine is held, and once two reports in a row show the
// same machine position it has stopped and the controller is reset; the first Idle report
// after that, with no job running and the controller ready, ends the abort. An alarm has
// stopped the machine already and makes it ignore the hold, so it is reset at once.
class AbortFollowUp
{
public:
    enum class Action { None, ResetController, Finish };

    enum class ReportedState { Idle, Holding, Alarm, Other };

    struct Report
    {
        ReportedState state = ReportedState::Other;
        double x = 0;
        double y = 0;
        double z = 0;
        bool resetPending = false;
        bool jobRunning = false;
        bool controllerReady = false;
    };

    Action onReport(const Report &report);
    // Forgets the remembered position (after the reset it asked for, or a new start).
    void forget();

private:
    // No machine position can be this far out, so the first report never matches.
    static constexpr double unknownPosition = 65536;
    double m_x = unknownPosition;
    double m_y = unknownPosition;
    double m_z = unknownPosition;
};

// ---- Parser and spindle tick

struct ParserTickInputs
{
    bool linkOpen = false;
    bool homingInProgress = false;
    bool paused = false;                  // cmdFilePause checked
    bool commandQueueEmpty = true;
    bool spindleSpeedPending = false;
    bool parserStateRefresh = false;
};

struct ParserTickActions
{
    bool sendSpindleSpeed = false;        // and clear spindleSpeedPending
    bool queryParserState = false;        // and clear parserStateRefresh
};

// Every 500 ms: the spindle speed when it changed, and "$G" on every other tick or at
// the next tick after something made the parser state stale.
class ParserTick
{
public:
    ParserTickActions tick(const ParserTickInputs &inputs);

private:
    bool m_toggle = false;
};

// ---- A job ended by a fault

enum class JobStopReason {
    LinkLost,               // the peer closed the link or the device went away
    Disconnected,           // the operator closed the link
    ControllerRestarted,    // the controller's banner came while commands were in flight
    ControllerAlarm,        // "ALARM:N": the controller stopped and refuses every row until unlocked
};

// The box text of a job stopped by a fault, naming the last row the controller answered
// (row index, -1 when none was) so the operator knows where the machine got to, and the
// alarm's number and text for an alarm.
QString jobStoppedText(JobStopReason reason, int lastAnsweredRow, const QString &lastAnsweredCommand,
                       int alarmNumber = 0);

// The text of the job error box: the first errors, one line each and shortened, so the box
// keeps its buttons on the screen however many rows were refused; the rest is counted.
QString jobErrorBoxText(const QString &errorLines);

} // namespace JobRules
