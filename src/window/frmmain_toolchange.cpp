// The tool change stop: the "Confirm tool change" box, opened when the machine has finished
// everything before the tool change, and what its answer tells the controller.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/statusreport.h"
#include "dialogue/logging.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

namespace {

// grblHAL's real-time tool change acknowledgement.
constexpr char toolChangeAcknowledgeByte = char(0xA3);

} // namespace

// GRBL 1.1 would answer M6 with error:20: the row waits here, unwritten, and holds the sender.
void frmMain::keepToolChangeRowBack(const CommandEntry &row)
{
    qCDebug(lcWindow) << "Tool change command";
    keptBackToolChangeRow = row;
    toolChangeHold = true;
    toolChangePrompt.rowKeptBack();
}

// grblHAL waits in its Tool state whatever useM6 says; without the box nothing would ever
// release it.
void frmMain::followToolChangeOnReport(int state)
{
    ToolChangePrompt::Report report;
    report.toolState = state == StateTool;
    report.idle = state == StateIdle || state == StateCheck;
    report.nothingUnanswered = commands.sentCommands().isEmpty();
    // Asked from the event loop, not from inside the report being handled, so the lines
    // arriving meanwhile are handled in order.
    if (toolChangePrompt.onReport(report))
        QTimer::singleShot(0, this, &frmMain::showToolChangeBox);
}

void frmMain::showToolChangeBox()
{
    // Released before the box came up (a reset, an abort, the link gone).
    if (!toolChangePrompt.isBoxOpen())
        return;
    qCDebug(lcWindow) << "Waiting for tool change...";
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), tr("Confirm tool change"),
                    QMessageBox::Ok | QMessageBox::Abort, this);
    toolChangeBox = &box;
    const int answer = box.exec();
    toolChangeBox = nullptr;
    // Released underneath the box: its answer no longer applies to anything.
    if (!toolChangePrompt.isBoxOpen())
        return;
    finishToolChange(answer == QMessageBox::Ok);
}

// Abort does not abort the job: the job goes on without the tool being confirmed.
void frmMain::finishToolChange(bool confirmed)
{
    const bool rowKeptBack = toolChangePrompt.isRowKeptBack();
    toolChangePrompt.answered();
    releaseZJog();
    if (!rowKeptBack) {
        // grblHAL takes the acknowledgement, then goes on with the program at cycle start.
        sendRealtime(toolChangeAcknowledgeByte);
        sendRealtime('~');
        return;
    }
    toolChangeHold = false;
    response = confirmed ? tr("Tool change confirmed") : tr("Tool change aborted");
    completeReply(keptBackToolChangeRow);
    response.clear();
}

void frmMain::releaseToolChangeHold()
{
    toolChangeHold = false;
    toolChangePrompt.release();
    if (toolChangeBox)
        toolChangeBox->reject();
}
