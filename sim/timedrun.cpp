/*
 * Plays the sending host against a simulated controller. Rows go out while their bytes fit the
 * receive window; each ok or error line releases the oldest row's bytes and sends more, while the
 * main loop steps the clock until the job ends or the limit is reached.
 */
#include "timedrun.h"

#include "grblsimulator.h"

#include <deque>

namespace mirabel::sim {

TimedRun runTimed(GrblSimulator &controller, const QByteArrayList &rows, double step, double limitSeconds)
{
    constexpr int receiveBuffer = 128;
    TimedRun run;
    int next = 0;
    int inFlight = 0;
    std::deque<int> sizes;
    auto topUp = [&] {
        // The newline counts too: with 100 bytes in flight, a row of 27 characters still fits and
        // one of 28 waits.
        while (next < rows.size() && inFlight + rows.at(next).size() + 1 <= receiveBuffer) {
            const QByteArray line = rows.at(next++) + '\n';
            sizes.push_back(int(line.size()));
            inFlight += int(line.size());
            controller.receive(line);
        }
    };
    const QMetaObject::Connection replies =
        QObject::connect(&controller, &GrblSimulator::lineOut, [&](const QByteArray &line) {
            const bool error = line.startsWith("error:");
            if ((line != "ok" && !error) || sizes.empty())
                return;
            run.errors += error;
            inFlight -= sizes.front();
            sizes.pop_front();
            topUp();
        });
    const double start = controller.simulatedTime();
    topUp();
    while (controller.simulatedTime() - start < limitSeconds) {
        // Idle alone would not show that rows are still unsent or unanswered.
        if (next == rows.size() && sizes.empty() && controller.queuedBlocks() == 0
            && controller.state() == GrblSimulator::State::Idle) {
            run.finished = true;
            break;
        }
        controller.advanceClock(step);
    }
    QObject::disconnect(replies);
    run.seconds = controller.simulatedTime() - start;
    return run;
}

} // namespace mirabel::sim
