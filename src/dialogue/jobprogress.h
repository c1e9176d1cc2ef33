#pragma once

#include <QString>
#include <QtGlobal>

// A running job at a glance: rows answered of the program's rows, and the time left, the
// estimate corrected by the pace so far.
namespace JobProgress {

struct Snapshot
{
    int rowsDone = 0;
    int rowsTotal = 0;
    qint64 elapsedMs = 0;
    qint64 estimateMs = 0;   // the whole program's estimated running time
    qint64 plannedLeftMs = -1;   // the controller model's time for the rows not done; -1 unknown
};

// The time left: early in a job the estimate counts most, later the pace measured so far,
// each weighted by the share of rows not done and done. Before the first answered row, the
// estimate less the time gone. Never below zero.
qint64 remainingMs(qint64 estimateMs, qint64 elapsedMs, int rowsDone, int rowsTotal);

int percentDone(int rowsDone, int rowsTotal);

// "Rows 120 / 400 (30%)  Elapsed 00:01:05  Remaining 00:02:31"; the remaining time is the
// planned time of the rows not done when it is known.
QString progressText(const Snapshot &job);

} // namespace JobProgress
