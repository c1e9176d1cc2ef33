#include "motion/lookaheadplanner.h"

#include <algorithm>
#include <cmath>

namespace motion {

namespace {
constexpr double minimumLength = 1e-9;
constexpr double minimumFeed = 1.0; // mm/min: the slowest the controller plans
constexpr double unlimited = 1e300;

std::size_t ringSlots(int capacity)
{
    std::size_t slots = 1;
    while (slots < std::size_t(std::max(capacity, 1)))
        slots *= 2;
    return slots;
}

// The geometry of a block, the loops over the axes unrolled for the usual counts (`Count`),
// or over the limits' own count where it is 0: this runs for every move of a program.
template <int Count>
struct BlockGeometry
{
    const MachineLimits &limits;

    int axes() const { return Count ? Count : limits.axes; }

    double axisLimited(const Axes &perAxis, const Axes &unit) const
    {
        double limit = unlimited;
        for (int axis = 0; axis < axes(); ++axis)
            if (std::fabs(unit[axis]) > 1e-12)
                limit = std::min(limit, perAxis[axis] / std::fabs(unit[axis]));
        return limit;
    }

    double junctionSpeedSq(const Axes &before, const Axes &after) const
    {
        double cosTheta = 0.0;
        for (int axis = 0; axis < axes(); ++axis)
            cosTheta -= before[axis] * after[axis];
        if (cosTheta > 0.999999)
            return 0.0; // a reversal stops
        if (cosTheta < -0.999999)
            return unlimited; // straight on
        Axes bend{};
        double bendLength = 0.0;
        for (int axis = 0; axis < axes(); ++axis) {
            bend[axis] = after[axis] - before[axis];
            bendLength += bend[axis] * bend[axis];
        }
        bendLength = std::sqrt(bendLength);
        for (int axis = 0; axis < axes(); ++axis)
            bend[axis] /= bendLength;
        const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
        return axisLimited(limits.acceleration, bend) * limits.junctionDeviation * sinHalf / (1.0 - sinHalf);
    }

    // Length, direction and the axes' limits along it; false for a move too short to plan.
    bool measure(const Axes &from, PlannedBlock &block) const
    {
        double sum = 0.0;
        for (int axis = 0; axis < axes(); ++axis)
            sum += (block.target[axis] - from[axis]) * (block.target[axis] - from[axis]);
        block.length = std::sqrt(sum);
        if (block.length < minimumLength)
            return false;
        for (int axis = 0; axis < axes(); ++axis)
            block.unit[axis] = (block.target[axis] - from[axis]) / block.length;
        block.accel = axisLimited(limits.acceleration, block.unit);
        block.brakingSq = 2.0 * block.accel * block.length;
        block.rapidRate = axisLimited(limits.maxRate, block.unit) / 60.0;
        return true;
    }
};

// The count of axes looked at once a call, the geometry's loops unrolled for it.
template <typename Work>
auto forAxes(const MachineLimits &limits, Work work)
{
    switch (limits.axes) {
    case 3:
        return work(BlockGeometry<3>{limits});
    case 4:
        return work(BlockGeometry<4>{limits});
    case 5:
        return work(BlockGeometry<5>{limits});
    default:
        return work(BlockGeometry<0>{limits});
    }
}
} // namespace

bool LookAheadPlanner::measure(const MachineLimits &limits, const Axes &from, PlannedBlock &block)
{
    return forAxes(limits, [&](const auto &geometry) { return geometry.measure(from, block); });
}

LookAheadPlanner::LookAheadPlanner(int capacity)
    : m_capacity(capacity), m_ring(ringSlots(capacity)), m_mask(m_ring.size() - 1)
{
}

// Only a caller that pushes past the capacity gets here; the blocks keep their order.
void LookAheadPlanner::grow()
{
    std::vector<PlannedBlock> ring(m_ring.size() * 2);
    for (std::size_t i = 0; i < m_count; ++i)
        ring[i] = at(i);
    m_ring.swap(ring);
    m_mask = m_ring.size() - 1;
    m_head = 0;
}

void LookAheadPlanner::updateNominal(PlannedBlock &block) const
{
    double perMinute = 0;
    switch (block.kind) {
    case BlockKind::Rapid:
        perMinute = block.rapidRate * 60.0 * m_rapidOverride / 100.0;
        break;
    case BlockKind::Feed:
        perMinute = block.feed * m_feedOverride / 100.0;
        break;
    default: // jogs, probing and homing ignore the feed override
        perMinute = block.feed;
    }
    block.nominal = std::min(std::max(perMinute, minimumFeed) / 60.0, block.rapidRate);
}

void LookAheadPlanner::updateMaxEntry(PlannedBlock &block, const PlannedBlock &before)
{
    block.maxEntrySq = std::min({block.maxJunctionSq, block.nominal * block.nominal, before.nominal * before.nominal});
}

void LookAheadPlanner::setOverrides(int feed, int rapid)
{
    if (feed == m_feedOverride && rapid == m_rapidOverride)
        return;
    m_feedOverride = feed;
    m_rapidOverride = rapid;
    for (std::size_t i = 0; i < m_count; ++i)
        updateNominal(at(i));
    for (std::size_t i = 1; i < m_count; ++i)
        updateMaxEntry(at(i), at(i - 1));
    replan(true);
}

bool LookAheadPlanner::push(const Axes &from, PlannedBlock block)
{
    return measure(m_limits, from, block) && pushMeasured(block);
}

bool LookAheadPlanner::pushMeasured(const PlannedBlock &measured)
{
    if (measured.length < minimumLength)
        return false;
    if (m_count == m_ring.size())
        grow();
    // Completed in its slot rather than copied there.
    PlannedBlock &block = at(m_count);
    block = measured;
    // From an empty buffer the machine starts at rest; homing always does.
    block.maxJunctionSq = isEmpty() || block.kind == BlockKind::Homing
                              ? 0.0
                              : forAxes(m_limits, [&](const auto &geometry) {
                                    return geometry.junctionSpeedSq(back().unit, block.unit);
                                });
    updateNominal(block);
    if (!isEmpty())
        updateMaxEntry(block, back());
    ++m_count;
    replan(false);
    return true;
}

// Backwards from a stop after the last block: each entry is the lowest of its corner, both
// nominal speeds and what slowing down over the block allows. Whether a block can reach its
// entry from behind is left to the profile, which speeds up as far as the block allows.
// An entry depends only on the blocks after it, so where one comes out as it was, the blocks
// before it keep theirs (unless every speed changed with an override).
void LookAheadPlanner::replan(bool whole)
{
    if (m_count < 2)
        return; // the front block's entry is where the machine is
    std::size_t slot = (m_head + m_count - 1) & m_mask;
    PlannedBlock &last = m_ring[slot];
    double nextEntrySq = last.entrySq = std::min(last.maxEntrySq, last.brakingSq);
    for (std::size_t left = m_count - 2; left > 0; --left) {
        slot = (slot - 1) & m_mask;
        PlannedBlock &block = m_ring[slot];
        const double entrySq = std::min(block.maxEntrySq, nextEntrySq + block.brakingSq);
        if (entrySq == block.entrySq && !whole)
            return;
        block.entrySq = entrySq;
        nextEntrySq = entrySq;
    }
}

double LookAheadPlanner::frontExitSpeed() const
{
    return m_count > 1 ? std::sqrt(at(1).entrySq) : 0.0;
}

} // namespace motion
