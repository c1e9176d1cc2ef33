#pragma once

#include "programrun.h"

#include "motion/machinelimits.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace mirabel::sim {

// What the controller would make of a program before it runs: the rows it would refuse and
// the planned time, from the start to the end of every row.
struct Preflight
{
    std::vector<Refusal> refusals;
    std::vector<double> rowEndSeconds;
    double totalSeconds = 0.0;
};

struct PreflightRequest
{
    QByteArrayList rows;
    motion::MachineLimits limits;
    int feedOverride = 100;
    int rapidOverride = 100;
};

// Empty (and incomplete) when cancelled() says so before the end.
Preflight preflightProgram(const PreflightRequest &request, const std::function<bool()> &cancelled = {});

// Runs preflights on a thread of its own, the newest request only: a request abandons the
// one still running. Results come on the runner's thread, stamped with their request.
class PreflightRunner : public QObject
{
    Q_OBJECT

public:
    explicit PreflightRunner(QObject *parent = nullptr);
    ~PreflightRunner() override;

    // Returns the request's number.
    int start(PreflightRequest request);
    // Abandons the running request; nothing more is delivered for it.
    void cancel();
    int latest() const { return m_latest; }

signals:
    void finished(int request, const mirabel::sim::Preflight &result);

private:
    void waitForThread();

    std::unique_ptr<QThread> m_thread;
    std::atomic<int> m_latest{0};
};

} // namespace mirabel::sim
