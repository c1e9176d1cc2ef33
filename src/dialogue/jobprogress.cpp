/*
 * Computes how far a job is and how long it will still take, and formats both as one line.
 * Everything is derived from the values passed in, so nothing is kept between updates.
 */
#include "dialogue/jobprogress.h"

#include "dialogue/windowtexts.h"

#include <QTime>

namespace JobProgress {

qint64 remainingMs(qint64 estimateMs, qint64 elapsedMs, int rowsDone, int rowsTotal)
{
    if (rowsTotal <= 0)
        return 0;
    if (rowsDone <= 0)
        return qMax<qint64>(0, estimateMs - elapsedMs);
    // Capped at 1, so surplus rows give no negative rest. With 100 of 400 rows, a 600 s estimate
    // and 100 s elapsed, 0.75 × (450 + 100) leaves 412.5 s.
    const double share = qMin(1.0, double(rowsDone) / rowsTotal);
    // The rest at the estimate's rate is (1 - share) × estimate, at the pace so far
    // (1 - share) × elapsed / share; weighted by (1 - share) and share they sum to this.
    const double left = (1.0 - share) * ((1.0 - share) * double(estimateMs) + double(elapsedMs));
    return qMax<qint64>(0, qRound64(left));
}

// Widened before multiplying to avoid int overflow, and rounded down: 399 of 400 rows show 99.
int percentDone(int rowsDone, int rowsTotal)
{
    if (rowsTotal <= 0)
        return 0;
    return int(qBound<qint64>(0, qint64(rowsDone) * 100 / rowsTotal, 100));
}

namespace {

// Hours do not wrap at 24.
QString clockText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString progressText(const Snapshot &job)
{
    return WindowTexts::tr("Rows %1 / %2 (%3%)  Elapsed %4  Remaining %5")
        .arg(job.rowsDone)
        .arg(job.rowsTotal)
        .arg(percentDone(job.rowsDone, job.rowsTotal))
        .arg(clockText(job.elapsedMs),
             clockText(job.plannedLeftMs >= 0 ? job.plannedLeftMs
                                              : remainingMs(job.estimateMs, job.elapsedMs, job.rowsDone, job.rowsTotal)));
}

} // namespace JobProgress
