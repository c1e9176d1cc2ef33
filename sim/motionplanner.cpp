#include "motionplanner.h"

#include <algorithm>
#include <cmath>

namespace mirabel::sim {

namespace {
constexpr double minimumLength = 1e-9;
}

MotionPlanner::MotionPlanner(const GrblSettings &settings, int axes, int capacity)
    : m_settings(settings)
    , m_axes(axes)
    , m_capacity(capacity)
{
}

double MotionPlanner::lengthBetween(const Axes &from, const Axes &to) const
{
    double sum = 0.0;
    for (int axis = 0; axis < m_axes; ++axis)
        sum += (to[axis] - from[axis]) * (to[axis] - from[axis]);
    return std::sqrt(sum);
}

double MotionPlanner::cornerSpeed(const Axes &before, const Axes &after) const
{
    double cosTheta = 0.0;
    for (int axis = 0; axis < m_axes; ++axis)
        cosTheta -= before[axis] * after[axis];
    if (cosTheta > 0.999999)
        return 0.0; // a reversal stops
    if (cosTheta < -0.999999)
        return 1e300; // straight on
    Axes bend{};
    double bendLength = 0.0;
    for (int axis = 0; axis < m_axes; ++axis) {
        bend[axis] = after[axis] - before[axis];
        bendLength += bend[axis] * bend[axis];
    }
    bendLength = std::sqrt(bendLength);
    for (int axis = 0; axis < m_axes; ++axis)
        bend[axis] /= bendLength;
    const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
    const double deviation = m_settings.value(11);
    return std::sqrt(acceleration(bend) * deviation * sinHalf / (1.0 - sinHalf));
}

void MotionPlanner::push(MotionBlock block)
{
    const Axes &from = m_blocks.empty() ? m_position : m_blocks.back().target;
    block.length = lengthBetween(from, block.target);
    if (block.length < minimumLength)
        return; // the controller drops empty blocks
    for (int axis = 0; axis < m_axes; ++axis)
        block.unit[axis] = (block.target[axis] - from[axis]) / block.length;
    block.entryLimit = m_blocks.empty() ? 0.0 : cornerSpeed(m_blocks.back().unit, block.unit);
    m_blocks.push_back(block);
}

void MotionPlanner::clear()
{
    m_blocks.clear();
    m_speed = 0.0;
    m_stopping = false;
}

bool MotionPlanner::takeProbeTrigger(Axes &where)
{
    if (!m_probeTriggered)
        return false;
    m_probeTriggered = false;
    where = m_probePosition;
    return true;
}

double MotionPlanner::blockSpeedLimit(const MotionBlock &block, const Axes &unit) const
{
    double limit = 1e300;
    for (int axis = 0; axis < m_axes; ++axis)
        if (std::fabs(unit[axis]) > 1e-12)
            limit = std::min(limit, m_settings.maxRate(axis) / std::fabs(unit[axis]));
    switch (block.kind) {
    case BlockKind::Rapid:
        return limit * m_rapidOverride / 100.0 / 60.0;
    case BlockKind::Feed:
        return std::min(limit, block.feed * m_feedOverride / 100.0) / 60.0;
    default: // jogs, probing and homing ignore the feed override
        return std::min(limit, block.feed) / 60.0;
    }
}

double MotionPlanner::acceleration(const Axes &unit) const
{
    double limit = 1e300;
    for (int axis = 0; axis < m_axes; ++axis)
        if (std::fabs(unit[axis]) > 1e-12)
            limit = std::min(limit, m_settings.acceleration(axis) / std::fabs(unit[axis]));
    return limit;
}

Axes MotionPlanner::contactPoint(const Axes &from, const Axes &to) const
{
    Axes low = from;
    Axes high = to;
    for (int i = 0; i < 40; ++i) {
        Axes middle{};
        for (int axis = 0; axis < maxAxes; ++axis)
            middle[axis] = 0.5 * (low[axis] + high[axis]);
        (m_probeInput(middle) ? high : low) = middle;
    }
    return high;
}

void MotionPlanner::finishFront()
{
    m_blocks.pop_front();
    if (m_blocks.empty())
        m_speed = 0.0;
}

// The fastest the machine may go now and still slow down in time for every corner ahead and
// for the end of the queue.
double MotionPlanner::lookAheadLimit(double remaining, double accel) const
{
    double limit = 1e300;
    double distance = remaining;
    for (std::size_t i = 1; i < m_blocks.size(); ++i) {
        if (2.0 * accel * distance >= limit * limit)
            return limit; // nothing further ahead can be stricter
        const double entry = m_blocks[i].entryLimit;
        limit = std::min(limit, std::sqrt(entry * entry + 2.0 * accel * distance));
        distance += m_blocks[i].length;
    }
    return std::min(limit, std::sqrt(2.0 * accel * distance));
}

MotionPlanner::Step MotionPlanner::advance(double dt)
{
    Step step;
    while (step.used < dt && !m_blocks.empty()) {
        MotionBlock &block = m_blocks.front();
        const double remaining = lengthBetween(m_position, block.target);
        if (remaining < minimumLength) {
            m_position = block.target;
            finishFront();
            step.blockFinished = true;
            return step;
        }
        Axes unit{};
        for (int axis = 0; axis < m_axes; ++axis)
            unit[axis] = (block.target[axis] - m_position[axis]) / remaining;
        const double h = std::min(m_substep, dt - step.used);
        const double accel = acceleration(unit);
        double next;
        if (m_stopping) {
            next = std::max(0.0, m_speed - accel * h);
        } else {
            const double limit = std::min(blockSpeedLimit(block, unit),
                                          std::max(lookAheadLimit(remaining, accel), accel * h));
            next = m_speed < limit ? std::min(limit, m_speed + accel * h) : limit;
        }
        const double distance = 0.5 * (m_speed + next) * h;
        m_speed = next;
        if (m_stopping && distance <= 0.0) {
            step.used = dt; // halted: time passes without motion
            return step;
        }
        const bool reachesEnd = distance >= remaining;
        Axes moved = block.target;
        if (!reachesEnd)
            for (int axis = 0; axis < m_axes; ++axis)
                moved[axis] = m_position[axis] + unit[axis] * distance;
        if (block.kind == BlockKind::Probe && m_probeInput && m_probeInput(moved)) {
            m_probePosition = contactPoint(m_position, moved);
            m_position = m_probePosition;
            m_probeTriggered = true;
            finishFront();
            m_speed = 0.0;
            step.used += h;
            step.blockFinished = true;
            return step;
        }
        m_position = moved;
        step.used += reachesEnd && distance > 0 ? h * remaining / distance : h;
        if (reachesEnd) {
            finishFront();
            step.blockFinished = true;
            return step;
        }
    }
    if (m_blocks.empty())
        step.used = dt;
    return step;
}

} // namespace mirabel::sim
