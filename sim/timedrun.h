#pragma once

#include <QByteArrayList>

namespace mirabel::sim {

class GrblSimulator;

struct TimedRun
{
    double seconds = 0.0; // simulated, from the first row sent until the machine is idle again
    int errors = 0;       // rows answered with an error
    bool finished = false; // false when the time limit came first
};

// Streams rows into a started controller as a host does (counting the characters in its
// receive buffer, topping it up on every reply) while simulated time passes in steps, and
// measures how long the job takes. Steps of simulated time cost no real time.
TimedRun runTimed(GrblSimulator &controller, const QByteArrayList &rows, double step, double limitSeconds);

} // namespace mirabel::sim
