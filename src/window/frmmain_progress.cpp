// The job's progress in the state area: rows, percent, elapsed and remaining time.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/jobprogress.h"

#include <cmath>

void frmMain::showJobProgress()
{
    JobProgress::Snapshot job;
    job.rowsDone = jobRowsDone;
    job.rowsTotal = currentModel->rowCount() - 1;
    job.elapsedMs = jobStartTime.elapsed();
    job.estimateMs = programEstimateMs;
    // The plan was made for the program as loaded, not for a compensated one.
    const double plannedLeft = currentModel == &programModel ? plannedSecondsLeft(jobRowsDone) : -1;
    job.plannedLeftMs = plannedLeft >= 0 ? qint64(std::round(plannedLeft * 1000)) : -1;
    ui->lblJobProgress->setText(JobProgress::progressText(job));
}
