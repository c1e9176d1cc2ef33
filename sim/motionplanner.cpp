/*
 * Moves a simulated machine along queued blocks in slices of time. push() plans each block from
 * the end of the one before, and advance() follows the front block's speed profile, carrying
 * m_position and m_speed from call to call. It returns as soon as a block ends, so the caller has
 * to call again to use up the rest of its time. A probe contact ends its block early and is kept
 * until takeProbeTrigger() collects it.
 */
#include "motionplanner.h"

#include "motion/speedprofile.h"

#include <algorithm>
#include <cmath>

namespace mirabel::sim {

namespace {
// A shorter distance than this counts as having arrived.
constexpr double minimumLength = 1e-9;
}

motion::MachineLimits machineLimits(const GrblSettings &settings, int axes)
{
    motion::MachineLimits limits;
    limits.axes = axes;
    for (int axis = 0; axis < axes; ++axis) {
        limits.maxRate[std::size_t(axis)] = settings.maxRate(axis);
        limits.acceleration[std::size_t(axis)] = settings.acceleration(axis);
    }
    limits.junctionDeviation = settings.value(11);
    limits.arcTolerance = settings.value(12);
    return limits;
}

MotionPlanner::MotionPlanner(const GrblSettings &settings, int axes, int capacity)
    : m_settings(settings)
    , m_axes(axes)
    , m_plan(capacity)
{
}

void MotionPlanner::push(MotionBlock block)
{
    // Settings may change between blocks; each block is planned with those in force.
    m_plan.setLimits(machineLimits(m_settings, m_axes));
    // A block starts where the last queued one ends; the machine's own position serves only when
    // nothing is queued.
    m_plan.push(m_plan.isEmpty() ? m_position : m_plan.back().target, block);
}

void MotionPlanner::clear()
{
    // The position stays, so the next block starts from where the machine stopped.
    m_plan.clear();
    m_speed = 0.0;
    m_stopping = false;
}

bool MotionPlanner::takeProbeTrigger(Axes &where)
{
    if (!m_probeTriggered)
        return false;
    // Each contact is reported once.
    m_probeTriggered = false;
    where = m_probePosition;
    return true;
}

// Halves the stretch between the two points, keeping an active point at the high end. Forty
// halvings shrink 1 mm to about 1e-12 mm, and returning the high end gives a point where the input
// is active.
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

double MotionPlanner::remainingLength() const
{
    const Axes &target = m_plan.front().target;
    double sum = 0.0;
    for (int axis = 0; axis < m_axes; ++axis)
        sum += (target[axis] - m_position[axis]) * (target[axis] - m_position[axis]);
    return std::sqrt(sum);
}

void MotionPlanner::finishFront()
{
    m_plan.popFront();
    // Otherwise the speed carries over into the next block, which is what rounds off a corner
    // without a stop.
    if (m_plan.isEmpty())
        m_speed = 0.0;
}

MotionPlanner::Step MotionPlanner::advance(double dt)
{
    Step step;
    while (step.used < dt && !m_plan.isEmpty()) {
        const MotionBlock &block = m_plan.front();
        const double remaining = remainingLength();
        if (remaining < minimumLength) {
            m_position = block.target;
            finishFront();
            step.blockFinished = true;
            return step;
        }
        double h = dt - step.used;
        // The input is tested only at the end of a step, so short steps keep contact from being
        // passed over. At 600 mm/min a 0.001 s step covers 0.01 mm.
        if (block.kind == BlockKind::Probe)
            h = std::min(h, m_substep);
        // Planned anew on every pass from the current speed, so overrides and blocks added since
        // the last one take effect midway through a move.
        const motion::SpeedProfile::Move move =
            m_stopping ? motion::brake(remaining, m_speed, block.accel, h)
                       : motion::SpeedProfile::plan(remaining, m_speed, block.nominal, m_plan.frontExitSpeed(),
                                                    block.accel)
                             .follow(h);
        m_speed = move.speed;
        if (m_stopping && move.distance <= 0.0) {
            step.used = dt; // halted: time passes without motion
            return step;
        }
        // A finished move lands on the target itself, so rounding from many small steps does not
        // build up.
        Axes moved = block.target;
        if (!move.finished)
            for (int axis = 0; axis < m_axes; ++axis)
                moved[axis] = m_position[axis] + block.unit[axis] * move.distance;
        if (block.kind == BlockKind::Probe && m_probeInput && m_probeInput(moved)) {
            // Contact lies between the last position and this one, so m_position must still hold
            // the old point here.
            m_probePosition = contactPoint(m_position, moved);
            m_position = m_probePosition;
            m_probeTriggered = true;
            finishFront();
            m_speed = 0.0;
            step.used += move.time;
            step.blockFinished = true;
            return step;
        }
        m_position = moved;
        step.used += move.time;
        if (move.finished) {
            finishFront();
            step.blockFinished = true;
            return step;
        }
    }
    // Finishing a block returns from inside the loop, so the queue is empty here only if it was on
    // entry; idle time then counts as used.
    if (m_plan.isEmpty())
        step.used = dt;
    return step;
}

} // namespace mirabel::sim
