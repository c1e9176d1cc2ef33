// The job's progress in the state area: rows, percent, elapsed and remaining time.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/jobprogress.h"

void frmMain::showJobProgress()
{
    JobProgress::Snapshot job;
    job.rowsDone = jobRowsDone;
    job.rowsTotal = currentModel->rowCount() - 1;
    job.elapsedMs = jobStartTime.elapsed();
    job.estimateMs = programEstimateMs;
    ui->lblJobProgress->setText(JobProgress::progressText(job));
}
