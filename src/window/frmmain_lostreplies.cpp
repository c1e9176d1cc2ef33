// Replies lost on the line, found from the status reports: forgotten with a word in the
// console outside a job, asked about during one. Nothing is resent by itself.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

void frmMain::watchForLostReplies(int state)
{
    if (lostReplyQuestionOpen)
        return;
    const QList<CommandEntry> unanswered = commands.sentCommands();
    LostReplyWatch::Report report;
    report.idle = state == StateIdle || state == StateCheck;
    report.stateKnown = state != StateUnknown;
    report.unanswered = unanswered.size();
    report.dwellSeconds = dwellSeconds(unanswered);
    report.nowMs = dialogueClock.elapsed();
    report.intervalMs = timerStatusQuery.interval();
    if (!lostReplyWatch.onReport(report))
        return;
    lostReplyWatch.forget();
    const RowsInDoubt rows = rowsInDoubt(unanswered);
    if (jobRunning && rows.first >= 0)
        askAboutLostReplies(rows);
    else
        forgetLostReplies();
}

void frmMain::forgetLostReplies()
{
    const QList<CommandEntry> lost = commands.forgetUnanswered();
    // A reply half collected belonged to one of them.
    response.clear();
    qDebug() << "replies lost:" << lost.size();
    appendConsoleLine(lostRepliesConsoleText(lost));
}

// The sender holds until the operator has answered; asked from the event loop, like the job
// error box, so the lines arriving meanwhile are handled in order.
void frmMain::askAboutLostReplies(const RowsInDoubt &rows)
{
    lostReplyQuestionOpen = true;
    journalRowsInDoubt(rows.first);
    QTimer::singleShot(0, this, [this, rows] { showLostRepliesQuestion(rows); });
}

void frmMain::showLostRepliesQuestion(const RowsInDoubt &rows)
{
    if (!jobRunning) {
        lostReplyQuestionOpen = false;
        return;
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    lostRepliesQuestionText(rows, currentModel->rowCount() - 1), QMessageBox::Abort, this);
    QPushButton *continueButton = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Abort);
    QApplication::beep();
    box.exec();
    lostReplyQuestionOpen = false;
    // The job may have ended underneath the box (link lost, controller restarted).
    if (!jobRunning)
        return;
    if (box.clickedButton() == continueButton)
        continueAfterLostReplies(rows);
    else
        on_cmdFileAbort_clicked();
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
