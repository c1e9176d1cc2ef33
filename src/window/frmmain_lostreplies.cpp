// Replies lost on the line, found from the status reports, and replies that came with no
// command waiting: a word in the console outside a job, a question during one naming the rows
// in doubt. Nothing is resent by itself.
#include "window/frmmain.h"
#include "ui_frmmain.h"
#include "dialogue/logging.h"

#include "tables/gcodetablemodel.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

void frmMain::watchForLostReplies(int state)
{
    if (lostReplyQuestionOpen)
        return;
    const QList<CommandEntry> unanswered = commands.sentCommands();
    LostReplyWatch::Report report;
    report.idle = state == StateIdle || state == StateCheck;
    if (jobRunning)
        replyCertainty.reported(report.idle && unanswered.isEmpty());
    report.stateKnown = state != StateUnknown;
    report.unanswered = unanswered.size();
    report.dwellSeconds = dwellSeconds(unanswered);
    report.nowMs = dialogueClock.elapsed();
    report.intervalMs = timerStatusQuery.interval();
    if (!lostReplyWatch.onReport(report))
        return;
    lostReplyWatch.forget();
    const RowsInDoubt rows = rowsInDoubt(replyCertainty.lastCertainRow(), lastSentJobRow, unanswered);
    if (jobRunning && rows.first >= 0)
        askAboutLinkFault(LinkFault::LostReplies, QString(), rows);
    else
        forgetLostReplies();
}

int frmMain::lastCertainJobRow() const
{
    return replyCertainty.lastCertainRow();
}

// A final reply with nothing in flight: counted against the next command it would free room
// the controller does not have, so it is never counted; during a job the job is held.
void frmMain::noticeSurplusReply(const QString &line)
{
    qCDebug(lcWindow) << "surplus reply:" << line;
    if (!jobRunning || lostReplyQuestionOpen) {
        appendConsoleLine(surplusReplyConsoleText(line));
        return;
    }
    sendRealtime('!');
    askAboutLinkFault(LinkFault::SurplusReply, line, rowsInDoubt(replyCertainty.lastCertainRow(), lastSentJobRow, {}));
}

// Rows whose reply may have belonged to another row are not shown as processed.
void frmMain::unmarkRowsInDoubt(const RowsInDoubt &rows)
{
    for (int row = std::max(0, rows.first); row <= rows.last && row < currentModel->rowCount() - 1; ++row) {
        if (currentModel->state(row) == ProgramLineState::Processed
            && !programRowToSend(currentModel->command(row)).isEmpty()) {
            currentModel->setState(row, ProgramLineState::Sent);
            currentModel->setResponse(row, QString());
            rowMarkedForTable(row);
        }
    }
}

void frmMain::forgetLostReplies()
{
    const QList<CommandEntry> lost = commands.forgetUnanswered();
    // A reply half collected belonged to one of them.
    response.clear();
    replyTooLong = false;
    qCDebug(lcWindow) << "replies lost:" << lost.size();
    appendConsoleLine(lostRepliesConsoleText(lost));
}

// The sender holds until the operator has answered; asked from the event loop, like the job
// error box, so the lines arriving meanwhile are handled in order.
void frmMain::askAboutLinkFault(LinkFault fault, const QString &reply, const RowsInDoubt &rows)
{
    lostReplyQuestionOpen = true;
    journalRowsInDoubt(rows.first);
    unmarkRowsInDoubt(rows);
    const QString text = fault == LinkFault::LostReplies
                             ? lostRepliesQuestionText(rows, currentModel->rowCount() - 1)
                             : surplusReplyQuestionText(reply, rows, currentModel->rowCount() - 1);
    appendConsoleLine(text.section(QLatin1Char('\n'), 0, 0));
    QTimer::singleShot(0, this, [this, fault, text, rows] { showLinkFaultQuestion(fault, text, rows); });
}

void frmMain::showLinkFaultQuestion(LinkFault fault, const QString &text, const RowsInDoubt &rows)
{
    if (!jobRunning) {
        lostReplyQuestionOpen = false;
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Abort, this);
    QPushButton *continueButton = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Abort);
    QApplication::beep();
    box.exec();
    lostReplyQuestionOpen = false;
    // The job may have ended underneath the box (link lost, controller restarted).
    if (!jobRunning)
        return;
    if (box.clickedButton() != continueButton) {
        on_cmdFileAbort_clicked();
        return;
    }
    replyCertainty.passedByOperator(rows.last);
    if (fault == LinkFault::LostReplies)
        continueAfterLostReplies(rows);
    else
        resumeHeldJob();
}

// The rows in doubt count as passed: the job goes on with the rows after them.
void frmMain::continueAfterLostReplies(const RowsInDoubt &rows)
{
    forgetLostReplies();
    lastProcessedRow = rows.last;
    if (rows.programEnd)
        commands.dropQueuedRows();
    continueJobAfterRow(rows.programEnd);
    sendWhatFits();
}
