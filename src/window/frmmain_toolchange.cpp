// The tool change stop: the non-modal tool change prompt, opened when the machine has
// finished everything before the tool change, and what its answer tells the controller.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/statusreport.h"
#include "dialogue/logging.h"
#include "link/machinelink.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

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

// Non-modal: while it waits the operator jogs, zeroes, touches off and types commands.
void frmMain::showToolChangeBox()
{
    // Released before the prompt came up (a reset, an abort, the link gone).
    if (!toolChangePrompt.isBoxOpen())
        return;
    qCDebug(lcWindow) << "Waiting for tool change...";
    if (!toolChangeBox)
        toolChangeBox = makeToolChangePrompt();
    const int row = toolChangePrompt.isRowKeptBack() ? keptBackToolChangeRow.tableIndex : toolChangeTool.row();
    toolChangeBox->findChild<QLabel *>(QStringLiteral("lblToolChangePrompt"))
        ->setText(tr("Confirm tool change") + QLatin1Char('\n') + toolChangePromptText(toolChangeTool.tool(), row));
    toolChangeBox->show();
    toolChangeBox->raise();
    updateControlsState();
}

QWidget *frmMain::makeToolChangePrompt()
{
    auto *prompt = new QDialog(this);
    prompt->setObjectName(QStringLiteral("toolChangePrompt"));
    prompt->setWindowTitle(QApplication::applicationDisplayName());
    prompt->setModal(false);
    auto *text = new QLabel(prompt);
    text->setObjectName(QStringLiteral("lblToolChangePrompt"));
    text->setWordWrap(true);
    auto *proceed = new QPushButton(tr("Continue"), prompt);
    proceed->setObjectName(QStringLiteral("btnToolChangeContinue"));
    proceed->setDefault(true);
    auto *abort = new QPushButton(tr("Abort"), prompt);
    abort->setObjectName(QStringLiteral("btnToolChangeAbort"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(proceed);
    buttons->addWidget(abort);
    auto *layout = new QVBoxLayout(prompt);
    layout->addWidget(text);
    layout->addLayout(buttons);
    connect(proceed, &QPushButton::clicked, this, [this] { finishToolChange(true); });
    connect(abort, &QPushButton::clicked, this, &frmMain::abortAtToolChange);
    // Closing the prompt decides nothing: the job holds until Continue or Abort.
    connect(prompt, &QDialog::rejected, this, [this] {
        if (toolChangePrompt.isBoxOpen())
            QTimer::singleShot(0, this, &frmMain::showToolChangeBox);
    });
    return prompt;
}

void frmMain::finishToolChange(bool confirmed)
{
    if (!toolChangePrompt.isBoxOpen())
        return;
    const bool rowKeptBack = toolChangePrompt.isRowKeptBack();
    toolChangePrompt.answered();
    toolChangeBox->hide();
    releaseZJog();
    updateControlsState();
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
    sendWhatFits();
}

// Abort ends the job as Stop does; the row kept back is never written.
void frmMain::abortAtToolChange()
{
    if (!toolChangePrompt.isBoxOpen())
        return;
    on_cmdFileAbort_clicked();
}

void frmMain::sendManualCommandsDuringToolChange()
{
    CommandEntry entry;
    while (MachineLink::isOpen() && commands.moveFirstCommandAheadOfRows(&entry))
        writeCommandLine(entry);
}

void frmMain::releaseToolChangeHold()
{
    toolChangeHold = false;
    toolChangePrompt.release();
    if (toolChangeBox)
        toolChangeBox->hide();
}
