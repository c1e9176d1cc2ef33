/*
 * Decides when the operator is asked to change a tool, and with what words. A row kept back arms
 * the prompt; status reports then pass through onReport, which returns true once per box, and
 * answered or release ends the wait. Separately, rowPassed gathers the tool and row that
 * toolChangePromptText puts into the message.
 */
#include "handwheel/toolchange.h"

#include "dialogue/commandqueue.h"

#include <QCoreApplication>
#include <QRegularExpression>

ControllerFirmware firmwareOfBanner(const QString &banner)
{
    return banner.toUpper().contains(QLatin1String("GRBLHAL")) ? ControllerFirmware::GrblHal
                                                              : ControllerFirmware::Grbl;
}

bool keepsToolChangeRowBack(const QString &command, bool useM6, ControllerFirmware firmware)
{
    return firmware == ControllerFirmware::Grbl && isToolChangeCommand(command, useM6);
}

void ToolChangePrompt::rowKeptBack()
{
    m_rowKeptBack = true;
    m_idleReports = 0;
}

bool ToolChangePrompt::onReport(const Report &report)
{
    // Done even while the box is open: once the Tool state has gone, its next appearance asks
    // again.
    if (!report.toolState)
        m_toolStateAnswered = false;
    if (m_boxOpen)
        return false;
    if (report.toolState && !m_toolStateAnswered) {
        m_boxOpen = true;
        return true;
    }
    if (!m_rowKeptBack)
        return false;
    // A busy report or a missing reply restarts the count: idle, busy, idle, idle opens the box at
    // the fourth report.
    m_idleReports = report.idle && report.nothingUnanswered ? m_idleReports + 1 : 0;
    if (m_idleReports < 2)
        return false;
    m_boxOpen = true;
    return true;
}

void ToolChangePrompt::answered()
{
    // Read before the flags below are cleared. After a kept-back row it stays false, so a Tool
    // state that follows still asks.
    m_toolStateAnswered = m_boxOpen && !m_rowKeptBack;
    m_boxOpen = false;
    m_rowKeptBack = false;
    m_idleReports = 0;
}

// Unlike answered, this leaves a Tool state that is still reported free to open the box again.
void ToolChangePrompt::release()
{
    *this = ToolChangePrompt();
}

void ToolChangeTool::rowPassed(int row, const QString &command)
{
    // Every program row passes here: a row without a T or an M word (most of them) can name
    // no tool and change none, and is not worth the expressions below.
    if (!command.contains(QLatin1Char('T'), Qt::CaseInsensitive)
        && !command.contains(QLatin1Char('M'), Qt::CaseInsensitive))
        return;
    // A comment may name anything; only the words of the row count.
    static const QRegularExpression comments(QStringLiteral("\\(.*?\\)|;.*$"));
    QString words = command.toUpper();
    words.remove(comments);
    static const QRegularExpression toolWord(QStringLiteral("T\\s*(\\d+)"));
    const QRegularExpressionMatch match = toolWord.match(words);
    // The number drops leading zeros, so "T03" is kept as "T3"; a row without a T word leaves the
    // earlier tool standing.
    if (match.hasMatch())
        m_tool = QStringLiteral("T") + QString::number(match.captured(1).toInt());
    if (isToolChangeCommand(words, true))
        m_row = row;
}

QString toolChangePromptText(const QString &tool, int row)
{
    // Rows count from 0 here but from 1 for the operator: 4 reads "row 5".
    const QString where = row >= 0 ? QCoreApplication::translate("frmMain", "row %1").arg(row + 1)
                                   : QCoreApplication::translate("frmMain", "this row");
    if (tool.isEmpty())
        return QCoreApplication::translate("frmMain",
                                           "Tool change at %1: change the tool, set its zero, then press Continue.")
            .arg(where);
    return QCoreApplication::translate("frmMain",
                                       "Tool change at %1: put in tool %2, set its zero, then press Continue.")
        .arg(where, tool);
}
