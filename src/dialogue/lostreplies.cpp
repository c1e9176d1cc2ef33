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
    if (!report.stateKnown)
        return false;
    if (!report.idle || report.unanswered == 0) {
        forget();
        return false;
    }
    if (m_idleReports == 0)
        m_firstIdleMs = report.nowMs;
    ++m_idleReports;
    const qint64 span = report.nowMs - m_firstIdleMs;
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
    static const QRegularExpression dwell(QStringLiteral("G0*4(?![0-9.])"));
    static const QRegularExpression seconds(QStringLiteral("P\\s*([0-9]*\\.?[0-9]+)"));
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

RowsInDoubt rowsInDoubt(const QList<CommandEntry> &commands)
{
    RowsInDoubt rows;
    for (const CommandEntry &entry : commands) {
        if (entry.tableIndex < 0)
            continue;
        rows.first = rows.first < 0 ? entry.tableIndex : std::min(rows.first, entry.tableIndex);
        rows.last = std::max(rows.last, entry.tableIndex);
        rows.programEnd = rows.programEnd || isProgramEndCommand(entry.command);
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

QString lostRepliesQuestionText(const RowsInDoubt &rows, int programRows)
{
    const QString lost = WindowTexts::tr("The controller is idle, but no reply came for %1 of the job: they may or may not "
                            "have run. Nothing is sent again by itself.\n\n")
                             .arg(rowRangeText(rows));
    const int next = rows.last + 1;
    if (rows.programEnd || next >= programRows)
        return lost + WindowTexts::tr("Continue (no rows are left to send) or abort the job?");
    return lost + WindowTexts::tr("Continue from row %1 or abort the job?").arg(next + 1);
}
