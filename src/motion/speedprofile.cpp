/*
 * Splits the rest of a block into up to three phases and answers where the machine is after a time
 * step. plan works in squared speeds (v² changes by 2·a·d), which gives phase lengths without
 * times; duration and follow derive the times from them. follow leaves the profile unchanged, so
 * its dt counts from the planned start. brake needs no profile and shares the helpers. The
 * acceleration must be above zero, as it is a divisor.
 */
#include "motion/speedprofile.h"

#include <algorithm>
#include <cmath>

namespace motion {

namespace {

// Speed changes evenly within a phase, so its mean speed gives its time.
double phaseTime(double from, double to, double distance)
{
    const double sum = from + to;
    return distance > 0 && sum > 0 ? 2.0 * distance / sum : 0.0;
}

// Speed after distance d from speed v changing at rate a (a < 0 slows down).
double speedAfter(double v, double a, double d)
{
    return std::sqrt(std::max(0.0, v * v + 2.0 * a * d));
}

// Distance covered in time t from speed v at rate a, never past the stop.
double distanceIn(double v, double a, double t)
{
    // Beyond the stop the formula would run backwards: from 10 mm/s at -5 mm/s², 3 s would give
    // 7.5 mm instead of the 10 mm reached after 2 s.
    if (a < 0)
        t = std::min(t, v / -a);
    return v * t + 0.5 * a * t * t;
}

} // namespace

SpeedProfile SpeedProfile::plan(double remaining, double speed, double nominal, double exit, double accel)
{
    SpeedProfile p;
    p.speed = speed;
    p.accel = accel;
    const double reachable = speedAfter(speed, accel, remaining);
    exit = std::min({exit, reachable, nominal});
    const double twoA = 2.0 * accel;
    if (speed * speed >= exit * exit + twoA * remaining) {
        // Slowing down all the way (after a lower override), ending where that leads.
        p.top = speed;
        // May end above the exit asked for: 20 mm/s at 100 mm/s² with 1 mm left still leaves at
        // about 14.1 mm/s.
        p.exit = speedAfter(speed, -accel, remaining);
        p.lastDistance = remaining;
        return p;
    }
    // The speed at which speeding up and slowing down together use exactly the remaining distance.
    // From rest to rest over 10 mm at 100 mm/s² it is about 31.6 mm/s; a nominal of 20 caps that,
    // giving 2 mm up, 6 mm cruise and 2 mm down.
    const double peak = std::sqrt(0.5 * (twoA * remaining + speed * speed + exit * exit));
    p.top = std::min(nominal, peak);
    p.exit = exit;
    p.firstDistance = std::fabs(p.top * p.top - speed * speed) / twoA;
    p.lastDistance = std::max(0.0, (p.top * p.top - exit * exit) / twoA);
    // With top at the peak nothing is left to cruise, and rounding could make the difference
    // slightly negative.
    p.cruiseDistance = std::max(0.0, remaining - p.firstDistance - p.lastDistance);
    return p;
}

double SpeedProfile::duration() const
{
    return phaseTime(speed, top, firstDistance) + phaseTime(top, top, cruiseDistance)
           + phaseTime(top, exit, lastDistance);
}

SpeedProfile::Move SpeedProfile::follow(double dt) const
{
    Move move;
    struct Phase
    {
        double from, to, distance;
    };
    const Phase phases[] = {{speed, top, firstDistance}, {top, top, cruiseDistance}, {top, exit, lastDistance}};
    move.speed = speed;
    for (const Phase &phase : phases) {
        if (phase.distance <= 0)
            continue;
        const double time = phaseTime(phase.from, phase.to, phase.distance);
        // A phase that ends exactly at dt counts as done, so a block that ends with the step is
        // reported as finished.
        if (move.time + time <= dt) {
            move.time += time;
            move.distance += phase.distance;
            move.speed = phase.to;
            continue;
        }
        const double t = dt - move.time;
        const double rate = phase.to > phase.from ? accel : phase.to < phase.from ? -accel : 0.0;
        const double d = std::min(phase.distance, distanceIn(phase.from, rate, t));
        move.distance += d;
        move.speed = rate == 0.0 ? phase.from : speedAfter(phase.from, rate, d);
        move.time = dt;
        return move;
    }
    move.finished = true;
    return move;
}

SpeedProfile::Move brake(double remaining, double speed, double accel, double dt)
{
    SpeedProfile::Move move;
    const double stopTime = speed / accel;
    const double t = std::min(dt, stopTime);
    const double distance = distanceIn(speed, -accel, t);
    // The block ends before the stop: from 10 mm/s at 5 mm/s² with 7.5 mm left, it is left at 5
    // mm/s after 1 s.
    if (distance >= remaining) {
        const double end = speedAfter(speed, -accel, remaining);
        move.distance = remaining;
        move.speed = end;
        move.time = (speed - end) / accel;
        move.finished = true;
        return move;
    }
    move.distance = distance;
    move.speed = std::max(0.0, speed - accel * t);
    // Standing still after the stop uses up the step too, and finished stays false because part of
    // the block remains.
    move.time = dt;
    return move;
}

} // namespace motion
