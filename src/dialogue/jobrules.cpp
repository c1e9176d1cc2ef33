/*
 * Each answer here is worked out from the values passed in, so nothing in this code sends, queues
 * or resets by itself; the caller has to carry the answer out. Three small classes carry memory
 * between calls: JobDoneWatch one earlier Idle report, AbortFollowUp the last held position,
 * ParserTick which tick is due. They judge by sequence, so they need the reports or ticks in
 * order, and JobDoneWatch needs jobStarted() before each job.
 */
#include "jobrules.h"

#include "dialogue/commandqueue.h"
#include "dialogue/errorcodes.h"
#include "dialogue/windowtexts.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace JobRules {

JobStart jobStartDecision(int rowCount, bool linkOpen, bool controllerReady, bool abortPending)
{
    // A count of 1 is the trailing empty row alone. This test comes first, so an empty program
    // gives no connection message even with the link closed.
    if (rowCount <= 1)
        return JobStart::NothingToSend;
    if (!linkOpen)
        return JobStart::NotConnected;
    // Between a reset and its banner every command is dropped: the rows would vanish while
    // the job seemed to run and it could never end.
    if (!controllerReady)
        return JobStart::ControllerNotReady;
    // The abort's follow-up still resets the controller once the machine stands, which
    // would end a job started now.
    if (abortPending)
        return JobStart::StillAborting;
    return JobStart::Start;
}

QString jobStartRefusalText(JobStart decision)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when JobStart grows.
    switch (decision) {
    case JobStart::NotConnected:
        return WindowTexts::tr("Not connected: the job was not started.");
    case JobStart::ControllerNotReady:
        return WindowTexts::tr("The controller is not ready (it has not answered its reset yet): the job was not started.");
    case JobStart::StillAborting:
        return WindowTexts::tr("The controller is still stopping after an abort: the job was not started.");
    case JobStart::Start:
    case JobStart::NothingToSend:
        break;
    }
    return QString();
}

AfterProcessedRow afterProcessedRow(const ProcessedRow &row)
{
    // The count includes the trailing empty row: with 10 rows the indices run from 0 to 9, row 9
    // is empty and row 8 ends the program.
    const int lastProgramRow = row.rowCount - 2;
    if (row.row == lastProgramRow || row.commandIsProgramEnd)
        return AfterProcessedRow::Transferred;
    // Reached only when the answered row did not end the program, so an open error box holds back
    // further rows but not the Transferred answer. Rows behind a queued program end are not fed
    // either.
    if (!row.programEndQueued && row.nextJobRow < row.rowCount && !row.errorBoxOpen)
        return AfterProcessedRow::QueueMore;
    return AfterProcessedRow::Nothing;
}

QString parserStateToStore(const QString &parserLine)
{
    // Motion modes (G0 to G4 and the probe moves G38.x) would move or fail without axis
    // words when replayed; M0, M3, M4, M5 and the like, F and S belong to the job.
    static const QRegularExpression notRestored(QStringLiteral(
        "GC:|\\[|\\]|G[01234]\\s|G38\\.\\d\\s|M[0345]+\\s|\\sF[\\d\\.]+|\\sS[\\d\\.]+"));
    // "[GC:G0 G54 G17 G21 G90 M5 M9 T0 F0 S0]" becomes "G54 G17 G21 G90 M9 T0". The whitespace
    // required after the digit is what keeps G17 and G21 from being taken for G1 and G2.
    QString state = parserLine;
    return state.remove(notRestored);
}

bool JobDoneWatch::reportShowsJobDone(bool jobTransferred, bool idle, bool check, bool lastWasRun)
{
    if (!jobTransferred)
        return false;
    if (check)
        return true;
    // A report that is not Idle starts the count again, so the two Idle reports must follow each
    // other directly.
    if (!idle) {
        m_idleSinceTransfer = false;
        return false;
    }
    if (lastWasRun || m_idleSinceTransfer)
        return true;
    // The first Idle after the last reply may have been measured before the last motion
    // started; the next one settles it.
    m_idleSinceTransfer = true;
    return false;
}

QString elapsedTimeText(qint64 elapsedMs)
{
    // A negative time counts as 0 and part seconds are cut off: 3725900 ms gives 3725 s, shown as
    // 01:02:05.
    const qint64 seconds = qMax<qint64>(0, elapsedMs) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString jobDoneText(qint64 elapsedMs)
{
    return WindowTexts::tr("Job done.\nTime elapsed: %1").arg(elapsedTimeText(elapsedMs));
}

AbortFollowUp::Action AbortFollowUp::onReport(const Report &report)
{
    switch (report.state) {
    case ReportedState::Idle:
        // An Idle seen while the job still counts as running, or before the controller is ready,
        // leaves the abort open.
        return !report.jobRunning && report.controllerReady ? Action::Finish : Action::None;
    case ReportedState::Holding:
        // The comparison is exact, so the smallest change counts as motion. With X and Y unchanged
        // and Z reported as -1, -1.2, -1.2, the third report asks for the reset. While a reset is
        // pending the position is only remembered, so no second reset is asked for.
        if (!report.resetPending && report.x == m_x && report.y == m_y && report.z == m_z) {
            forget();
            return Action::ResetController;
        }
        m_x = report.x;
        m_y = report.y;
        m_z = report.z;
        return Action::None;
    case ReportedState::Alarm:
        // Once: the reset ends the job, and the alarm outlives the reset until an unlock.
        return report.jobRunning && !report.resetPending ? Action::ResetController : Action::None;
    case ReportedState::Other:
        break;
    }
    return Action::None;
}

void AbortFollowUp::forget()
{
    m_x = m_y = m_z = unknownPosition;
}

ParserTickActions ParserTick::tick(const ParserTickInputs &inputs)
{
    ParserTickActions actions;
    // A blocked tick leaves before the toggle flips and asks for nothing, so it does not use up a
    // turn, and pending requests wait in the caller's flags.
    if (!inputs.linkOpen || inputs.homingInProgress || inputs.paused || !inputs.commandQueueEmpty)
        return actions;
    actions.sendSpindleSpeed = inputs.spindleSpeedPending;
    // The toggle starts false, so the first tick that gets through queries and the second skips. A
    // refresh forces a query on a skipped tick without shifting the rhythm, so the tick after it
    // queries too.
    const bool skipThisTick = m_toggle;
    m_toggle = !m_toggle;
    actions.queryParserState = !skipThisTick || inputs.parserStateRefresh;
    return actions;
}

QString jobStoppedText(JobStopReason reason, int lastAnsweredRow, const QString &lastAnsweredCommand,
                       int alarmNumber)
{
    QString why;
    switch (reason) {
    case JobStopReason::LinkLost:
        why = WindowTexts::tr("The job stopped: the connection to the controller was lost.");
        break;
    case JobStopReason::Disconnected:
        why = WindowTexts::tr("The job stopped: the connection to the controller was closed.");
        break;
    case JobStopReason::ControllerRestarted:
        why = WindowTexts::tr("The job stopped: the controller restarted by itself.");
        break;
    case JobStopReason::ControllerAlarm:
        why = WindowTexts::tr("The job stopped: the controller raised ALARM:%1 (%2). No more rows are sent.")
                  .arg(alarmNumber)
                  .arg(alarmMessageText(alarmNumber));
        break;
    }
    // Row index 0 reads as row 1. The command is filled in last, so a percent sign with a digit
    // inside it is not taken for a placeholder.
    const QString where = lastAnsweredRow >= 0
                              ? WindowTexts::tr("Last row answered: %1 (%2).").arg(lastAnsweredRow + 1).arg(lastAnsweredCommand)
                              : WindowTexts::tr("No row was answered.");
    return why + QLatin1Char('\n') + where + QLatin1Char('\n')
           + WindowTexts::tr("Nothing is sent again by itself: check the machine before you start again.");
}

QString jobErrorBoxText(const QString &errorLines)
{
    constexpr int linesShown = 12;
    constexpr int lineLength = 120;
    const QStringList lines = errorLines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList shown;
    // With 15 non-empty lines, 12 are shown and the rest becomes "... and 3 more". A line of 130
    // characters is cut to 117 plus three dots, which makes 120 again.
    for (int i = 0; i < std::min<int>(linesShown, lines.size()); ++i) {
        const QString &line = lines.at(i);
        shown << (line.size() > lineLength ? line.left(lineLength - 3) + QStringLiteral("...") : line);
    }
    if (lines.size() > linesShown)
        shown << WindowTexts::tr("... and %1 more").arg(lines.size() - linesShown);
    return QCoreApplication::translate("frmMain", "Error message(s) received:\n") + shown.join(QLatin1Char('\n'));
}

} // namespace JobRules
