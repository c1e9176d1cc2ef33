/*
 * Notices when replies to sent commands are overdue, works out which program rows that leaves
 * uncertain, and words the questions for the operator. LostReplyWatch judges from status reports
 * that the replies are not coming. ReplyCertainty separately tracks the last row known to be
 * answered, and rowsInDoubt spans the rows from there to the last one sent. The texts are built
 * from that range. Row numbers are zero-based in the code and one-based in the texts.
 */
#include "dialogue/lostreplies.h"

#include "dialogue/windowtexts.h"
#include "parser/gcodepreprocessorutils.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString rowRangeText(const RowsInDoubt &rows)
{
    if (rows.first == rows.last)
        return WindowTexts::tr("row %1").arg(rows.first + 1);
    return WindowTexts::tr("rows %1 to %2").arg(rows.first + 1).arg(rows.last + 1);
}

} // namespace

bool LostReplyWatch::onReport(const Report &report)
{
    // A report without a known state is no evidence either way: it neither counts nor breaks the
    // run of Idle reports.
    if (!report.stateKnown)
        return false;
    if (!report.idle || report.unanswered == 0) {
        forget();
        return false;
    }
    // Only the first report of a run sets the start time, so the span covers the whole run.
    if (m_idleReports == 0)
        m_firstIdleMs = report.nowMs;
    ++m_idleReports;
    const qint64 span = report.nowMs - m_firstIdleMs;
    // N reports in a row span N - 1 intervals, and the minimum applies when reports come quickly.
    // Dwell time is added on top, so a commanded pause of 2.5 s allows 2500 ms more before its
    // reply counts as lost.
    const qint64 needed = std::max<qint64>(minimumSpanMs, qint64(reportsInARow - 1) * report.intervalMs)
                          + qint64(report.dwellSeconds * 1000);
    return m_idleReports >= reportsInARow && span >= needed;
}

void LostReplyWatch::forget()
{
    m_idleReports = 0;
    m_firstIdleMs = 0;
}

double dwellSeconds(const QString &command)
{
    // Matches G4 and G04, while the lookahead rejects G43 and G4.1.
    static const QRegularExpression dwell(QStringLiteral("G0*4(?![0-9.])"));
    static const QRegularExpression seconds(QStringLiteral("P\\s*([0-9]*\\.?[0-9]+)"));
    // Comments go first, so a G4 or P inside one does not count: "g4 p2.5 (P9)" gives 2.5.
    const QString words = GcodePreprocessorUtils::stripComments(command.toUpper());
    if (!dwell.match(words).hasMatch())
        return 0;
    const QRegularExpressionMatch value = seconds.match(words);
    return value.hasMatch() ? value.captured(1).toDouble() : 0;
}

double dwellSeconds(const QList<CommandEntry> &commands)
{
    double total = 0;
    for (const CommandEntry &entry : commands)
        total += dwellSeconds(entry.command);
    return total;
}

void ReplyCertainty::jobStarted(int rowBeforeStart)
{
    // Both marks start at the row before the job, so a job started partway through does not put
    // earlier rows in doubt.
    m_certainRow = rowBeforeStart;
    m_lastAnsweredRow = rowBeforeStart;
}

void ReplyCertainty::replyTaken(int row)
{
    m_lastAnsweredRow = std::max(m_lastAnsweredRow, row);
}

void ReplyCertainty::reported(bool idleWithNothingInFlight)
{
    if (!idleWithNothingInFlight) {
        m_idleReports = 0;
        return;
    }
    // A row becomes certain only when two Idle reports with nothing in flight see the same last
    // answered row. After row 7, the first report starts the count and the second makes 7 certain;
    // if row 8 is answered in between, the count starts again at 8.
    if (m_idleReports == 0 || m_idleSinceRow != m_lastAnsweredRow) {
        m_idleReports = 1;
        m_idleSinceRow = m_lastAnsweredRow;
        return;
    }
    m_certainRow = std::max(m_certainRow, m_lastAnsweredRow);
}

void ReplyCertainty::passedByOperator(int row)
{
    // Both marks move forward, never back, so a later doubt begins after the rows the operator has
    // already passed.
    m_certainRow = std::max(m_certainRow, row);
    m_lastAnsweredRow = std::max(m_lastAnsweredRow, row);
}

RowsInDoubt rowsInDoubt(int lastCertainRow, int lastSentRow, const QList<CommandEntry> &unanswered)
{
    RowsInDoubt rows;
    for (const CommandEntry &entry : unanswered) {
        if (entry.tableIndex >= 0)
            rows.programEnd = rows.programEnd || isProgramEndCommand(entry.command);
    }
    // With row 4 certain and row 7 sent last, rows 5 to 7 are in doubt, which the operator reads
    // as rows 6 to 8. If nothing was sent beyond the certain row, the range keeps its initial
    // values.
    if (lastSentRow > lastCertainRow) {
        rows.first = lastCertainRow + 1;
        rows.last = lastSentRow;
    }
    return rows;
}

QString lostRepliesConsoleText(const QList<CommandEntry> &commands)
{
    QStringList texts;
    for (const CommandEntry &entry : commands)
        texts << entry.command;
    return WindowTexts::tr("No reply came for %1 command(s) while the controller was idle (%2): they are no longer counted.")
        .arg(commands.size())
        .arg(texts.join(QStringLiteral(", ")));
}

namespace {

// Why the window cannot tell which rows ran, and what it did about them.
QString doubtText(const RowsInDoubt &rows)
{
    // The zero-based first doubtful row equals the one-based number of the row before it: first =
    // 5 means rows 1 to 5 are certain. At 0 there is no such row and the sentence is left out.
    const QString certain = rows.first > 0 ? WindowTexts::tr("Every row up to row %1 was answered for certain. ").arg(rows.first)
                                           : QString();
    return certain
           + WindowTexts::tr("A reply names no row: each is taken for the oldest command unanswered, so one reply "
                             "lost or forged moves every later one onto the wrong row. Which of %1 ran is not "
                             "known; none of them is shown as processed, and nothing is sent again by itself.\n\n")
                 .arg(rowRangeText(rows));
}

QString choiceText(const RowsInDoubt &rows, int programRows)
{
    const int next = rows.last + 1;
    // A program end among the unanswered commands counts as the end of the job, even if the table
    // has rows after it.
    if (rows.programEnd || next >= programRows)
        return WindowTexts::tr("Continue (no rows are left to send) or abort the job?");
    return WindowTexts::tr("Continue sends the rows after the last one sent, from row %1 on; abort stops the job. "
                           "Check the machine and the part before you choose.")
        .arg(next + 1);
}

} // namespace

QString lostRepliesQuestionText(const RowsInDoubt &rows, int programRows)
{
    const QString lost = WindowTexts::tr("The controller is idle, but no reply came for %1 of the job's rows sent.\n\n")
                             .arg(rowRangeText(rows));
    return lost + doubtText(rows) + choiceText(rows, programRows);
}

QString surplusReplyQuestionText(const QString &reply, const RowsInDoubt &rows, int programRows)
{
    const QString surplus = WindowTexts::tr("The controller sent \"%1\" while no command waited for a reply: the link "
                                            "garbles or forges replies. The job is held.\n\n")
                                .arg(reply);
    // A negative first row means no row is in doubt, so the passage that names a row range is left
    // out.
    if (rows.first < 0)
        return surplus + choiceText(rows, programRows);
    return surplus + doubtText(rows) + choiceText(rows, programRows);
}

QString surplusReplyConsoleText(const QString &reply)
{
    return WindowTexts::tr("A reply came while no command waited for one (%1): the link garbles or forges replies.")
        .arg(reply);
}
