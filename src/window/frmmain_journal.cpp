// The job journal and the way back into a stopped job: the journal follows the job's events
// and its certain rows on disk; a journal that did not end is offered back, at start-up,
// after a connect, and at once when the link or the controller stopped the job.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/jobjournal.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"
#include "tables/gcodetablemodel.h"

#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace JobRecovery;

void frmMain::setupJobJournal()
{
    jobJournalPath = JobJournalFile::defaultPath();
    journalClock.start();
    pendingJournal = JobJournalFile::read(jobJournalPath);
    if (pendingJournal && !pendingJournal->done)
        QTimer::singleShot(0, this, [this] { offerJobRecovery(false); });
}

// Program jobs only: a probing run or a check-mode pass leaves nothing to resume.
bool frmMain::jobIsJournalled() const
{
    return !heightMapMode && !ui->chkTestMode->isChecked();
}

void frmMain::startJournal(int startRow)
{
    journalFirstRowInDoubt = -1;
    if (!jobIsJournalled()) {
        runningJournal.reset();
        return;
    }
    closeRecoveryPrompt();
    JobJournal journal;
    journal.programPath = programFileName;
    if (const auto stamp = JobJournalFile::stampOf(programFileName)) {
        journal.programSize = stamp->size;
        journal.programChecksum = stamp->checksum;
    }
    journal.unsavedEdits = programChanged;
    journal.compensated = currentModel == &compensatedModel;
    journal.startRow = startRow;
    runningJournal = journal;
    writeJournal(QString());
}

void frmMain::writeJournal(const QString &stopReason)
{
    if (!runningJournal)
        return;
    JobJournal &journal = *runningJournal;
    const int certain = lastCertainRow(lastAnsweredJobRow(), journalFirstRowInDoubt);
    // Rows certain once stay certain: a later row in doubt never moves the journal back past them.
    if (certain >= journal.startRow)
        journal.lastCertainRow = std::max(journal.lastCertainRow, certain);
    if (journalFirstRowInDoubt >= 0)
        journal.lastCertainRow = std::min(journal.lastCertainRow, journalFirstRowInDoubt - 1);
    journal.parserState = parserStateLine;
    journal.coordinateSystem = coordinateSystemOf(parserStateLine);
    journal.tool = toolOf(parserStateLine);
    journal.spindleSpeed = ui->slbSpindle->value();
    journal.offsets = knownOffsets();
    journal.time = QDateTime::currentDateTimeUtc();
    if (!stopReason.isEmpty())
        journal.stopReason = stopReason;
    QString error;
    if (!JobJournalFile::write(jobJournalPath, journal, &error))
        appendConsoleLine(tr("The job journal %1 could not be written: %2").arg(jobJournalPath, error));
    journalThrottle.written(journalClock.elapsed());
}

QMap<QString, QVector3D> frmMain::knownOffsets() const
{
    QMap<QString, QVector3D> offsets = controllerOffsets;
    const AxisValues &wco = controllerStatus.workOffset;
    if (wco.count >= 3)
        offsets.insert(QStringLiteral("WCO"), QVector3D(float(wco.values[0]), float(wco.values[1]),
                                                        float(wco.values[2])));
    return offsets;
}

void frmMain::journalRowAnswered()
{
    if (runningJournal && journalThrottle.rowAnswered(journalClock.elapsed()))
        writeJournal(QString());
}

void frmMain::journalRowsInDoubt(int firstRow)
{
    if (!runningJournal || firstRow < 0)
        return;
    journalFirstRowInDoubt = journalFirstRowInDoubt < 0 ? firstRow : std::min(journalFirstRowInDoubt, firstRow);
    writeJournal(QString());
}

void frmMain::journalJobDone()
{
    if (!runningJournal)
        return;
    writeJournal(QString());
    runningJournal->done = true;
    JobJournalFile::write(jobJournalPath, *runningJournal);
    runningJournal.reset();
    pendingJournal.reset();
}

// The job stopped without its end: the journal keeps why, and the operator is asked at once.
void frmMain::journalJobStopped(const QString &reason)
{
    if (!runningJournal)
        return;
    writeJournal(reason);
    pendingJournal = runningJournal;
    runningJournal.reset();
    recoveryOfferDue = true;
    QTimer::singleShot(0, this, [this] { offerJobRecovery(MachineLink::isOpen() && controllerReady); });
}

// ---- The offer

// Once per connect, and once after the reset that stopped a job: not after every reset.
void frmMain::followJournalOnControllerReady()
{
    if (!recoveryOfferDue || !pendingJournal || pendingJournal->done || jobRunning)
        return;
    recoveryOfferDue = false;
    // The offsets are compared with the controller's before the operator decides.
    recoveryAwaitsOffsets = true;
    sendCommand(QStringLiteral("$#"), QuietReplyMarker, false);
}

void frmMain::followJournalOffsetsReply(const CommandEntry &head)
{
    if (head.command != QLatin1String("$#"))
        return;
    const QMap<QString, QVector3D> offsets = offsetsOfReply(response);
    if (offsets.isEmpty())
        return;
    controllerOffsets = offsets;
    if (recoveryAwaitsOffsets) {
        recoveryAwaitsOffsets = false;
        offerJobRecovery(true);
    }
}

void frmMain::offerJobRecovery(bool offsetsKnown)
{
    if (!pendingJournal || pendingJournal->done || jobRunning)
        return;
    const JobJournal &journal = *pendingJournal;
    const FileCheck check = checkFile(journal, JobJournalFile::stampOf(journal.programPath));
    const QStringList differences = offsetsKnown ? offsetDifferences(journal.offsets, knownOffsets()) : QStringList();
    const QString text = offerText(journal, check, differences, offsetsKnown);
    appendConsoleLine(text.section(QLatin1Char('\n'), 0, 2).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    showRecoveryPrompt(text, check == FileCheck::Same, resumeRow(journal));
}

void frmMain::showRecoveryPrompt(const QString &text, bool resumable, int row)
{
    if (!recoveryPrompt)
        buildRecoveryPrompt();
    recoveryPrompt->findChild<QLabel *>(QStringLiteral("lblJobRecovery"))->setText(text);
    recoveryPrompt->findChild<QLabel *>(QStringLiteral("lblJobRecoveryProblem"))->clear();
    auto *rowBox = recoveryPrompt->findChild<QSpinBox *>(QStringLiteral("spnJobRecoveryRow"));
    // The program may not be loaded yet (at start-up): the journal's row is offered whatever it holds.
    rowBox->setRange(1, std::max(row + 1, currentModel->rowCount() - 1));
    rowBox->setValue(row + 1);
    rowBox->setEnabled(resumable);
    recoveryPrompt->findChild<QPushButton *>(QStringLiteral("btnJobRecoveryResume"))->setEnabled(resumable);
    recoveryPrompt->show();
    recoveryPrompt->raise();
}

// Not modal: the operator may jog, zero and look at the program before deciding.
void frmMain::buildRecoveryPrompt()
{
    recoveryPrompt = new QDialog(this);
    recoveryPrompt->setObjectName(QStringLiteral("jobRecoveryPrompt"));
    recoveryPrompt->setWindowTitle(tr("Resume the job?"));
    recoveryPrompt->setModal(false);
    auto *layout = new QVBoxLayout(recoveryPrompt);
    auto *label = new QLabel(recoveryPrompt);
    label->setObjectName(QStringLiteral("lblJobRecovery"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    auto *rowLine = new QHBoxLayout;
    rowLine->addWidget(new QLabel(tr("Resume from row:"), recoveryPrompt));
    auto *rowBox = new QSpinBox(recoveryPrompt);
    rowBox->setObjectName(QStringLiteral("spnJobRecoveryRow"));
    rowLine->addWidget(rowBox);
    rowLine->addStretch();
    layout->addLayout(rowLine);
    auto *problem = new QLabel(recoveryPrompt);
    problem->setObjectName(QStringLiteral("lblJobRecoveryProblem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(problem);
    auto *buttons = new QDialogButtonBox(recoveryPrompt);
    auto *resume = buttons->addButton(tr("Resume"), QDialogButtonBox::AcceptRole);
    resume->setObjectName(QStringLiteral("btnJobRecoveryResume"));
    auto *later = buttons->addButton(tr("Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("btnJobRecoveryLater"));
    auto *forget = buttons->addButton(tr("Forget"), QDialogButtonBox::DestructiveRole);
    forget->setObjectName(QStringLiteral("btnJobRecoveryForget"));
    layout->addWidget(buttons);
    connect(resume, &QPushButton::clicked, this, [this, rowBox] { resumeJournalledJob(rowBox->value() - 1); });
    connect(later, &QPushButton::clicked, recoveryPrompt, &QDialog::hide);
    connect(forget, &QPushButton::clicked, this, &frmMain::forgetJournal);
}

void frmMain::closeRecoveryPrompt()
{
    if (recoveryPrompt)
        recoveryPrompt->hide();
}

void frmMain::forgetJournal()
{
    closeRecoveryPrompt();
    if (!pendingJournal)
        return;
    pendingJournal->done = true;
    JobJournalFile::write(jobJournalPath, *pendingJournal);
    pendingJournal.reset();
}

// ---- Resume

void frmMain::resumeJournalledJob(int row)
{
    if (!pendingJournal)
        return;
    const JobJournal journal = *pendingJournal;
    // Checked again: the file may have changed while the prompt stood open.
    const FileCheck check = checkFile(journal, JobJournalFile::stampOf(journal.programPath));
    if (check != FileCheck::Same) {
        showRecoveryPrompt(offerText(journal, check, {}, false), false, resumeRow(journal));
        refuseResume(fileRefusalText(check));
        return;
    }
    if (!MachineLink::isOpen() || !controllerReady) {
        refuseResume(tr("Connect to the controller before you resume the job."));
        return;
    }
    // Every row would be refused, and the machine's position may be lost with the alarm.
    if (lastStatus == StateAlarm) {
        refuseResume(tr("The controller is in Alarm: unlock it, or home the machine, before you resume."));
        return;
    }
    if (!showJournalledProgram(journal))
        return;
    if (row < 0 || row >= currentModel->rowCount() - 1) {
        refuseResume(tr("Row %1 is not in the program.").arg(row + 1));
        return;
    }
    ui->tblProgram->setCurrentIndex(currentModel->index(row, GCodeTableModel::CommandColumn));
    // The restart commands are always shown: the machine moves only once the operator saw them.
    if (sendFromLine(row, true))
        closeRecoveryPrompt();
}

// The journal's program in the table: the one loaded when it is that file unchanged, else
// the file opened again. A compensated job needs its heightmap applied by the operator.
bool frmMain::showJournalledProgram(const JobJournal &journal)
{
    const bool loaded = programFileName == journal.programPath && !programChanged;
    if (!loaded && !openProgramFile(journal.programPath))
        return false;
    if (journal.compensated && currentModel != &compensatedModel) {
        refuseResume(tr("The job ran the heightmap-compensated program: open its heightmap and check "
                        "\"Use heightmap\", then resume."));
        return false;
    }
    return true;
}

// Said in the prompt, where the operator looks, as well as in the console.
void frmMain::refuseResume(const QString &text)
{
    appendConsoleLine(text);
    if (recoveryPrompt)
        recoveryPrompt->findChild<QLabel *>(QStringLiteral("lblJobRecoveryProblem"))->setText(text);
}
