/*
 * Checks a program for refused rows and then times it, on a worker thread when started through
 * PreflightRunner. Each start() or cancel() raises m_latest, and a run whose number no longer
 * matches gives up. Results travel back through the runner's event loop.
 */
#include "programpreflight.h"

#include <QThread>

namespace mirabel::sim {

Preflight preflightProgram(const PreflightRequest &request, const std::function<bool()> &cancelled)
{
    Preflight result;
    ParserConfig config;
    config.axes = request.limits.axes;
    config.arcTolerance = request.limits.arcTolerance;
    result.refusals = checkProgram(request.rows, config, cancelled);
    ProgramTimer timer(request.limits);
    timer.setOverrides(request.feedOverride, request.rapidOverride);
    for (int i = 0; i < request.rows.size(); ++i) {
        // Also covers a cancel during checkProgram(), which returns a partial list: row 0 is
        // tested at once.
        if (cancelled && i % 4096 == 0 && cancelled())
            return Preflight();
        timer.addRow(request.rows.at(i));
    }
    result.totalSeconds = timer.finish();
    result.rowEndSeconds = timer.rowEndSeconds();
    return result;
}

PreflightRunner::PreflightRunner(QObject *parent)
    : QObject(parent)
{
}

PreflightRunner::~PreflightRunner()
{
    // Cancelling first keeps the wait short; the wait is needed because the worker uses this
    // object.
    cancel();
    waitForThread();
}

void PreflightRunner::cancel()
{
    ++m_latest;
}

void PreflightRunner::waitForThread()
{
    if (m_thread)
        m_thread->wait(); // an abandoned run stops within a few thousand rows
    m_thread.reset();
}

int PreflightRunner::start(PreflightRequest request)
{
    // Raised before waiting, so the old run sees that it is stale and stops.
    const int number = ++m_latest;
    waitForThread();
    m_thread.reset(QThread::create([this, number, request = std::move(request)] {
        const Preflight result = preflightProgram(request, [this, number] { return m_latest != number; });
        if (m_latest != number)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, number, result] {
                // Tested again on delivery, since a newer request may come while the result is
                // queued.
                if (m_latest == number)
                    emit finished(number, result);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start(QThread::LowPriority);
    return number;
}

} // namespace mirabel::sim
