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
} // namespace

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

double LookAheadPlanner::axisLimited(const Axes &perAxis, const Axes &unit) const
{
    double limit = unlimited;
    for (int axis = 0; axis < m_limits.axes; ++axis)
        if (std::fabs(unit[axis]) > 1e-12)
            limit = std::min(limit, perAxis[axis] / std::fabs(unit[axis]));
    return limit;
}

double LookAheadPlanner::junctionSpeedSq(const Axes &before, const Axes &after) const
{
    double cosTheta = 0.0;
    for (int axis = 0; axis < m_limits.axes; ++axis)
        cosTheta -= before[axis] * after[axis];
    if (cosTheta > 0.999999)
        return 0.0; // a reversal stops
    if (cosTheta < -0.999999)
        return unlimited; // straight on
    Axes bend{};
    double bendLength = 0.0;
    for (int axis = 0; axis < m_limits.axes; ++axis) {
        bend[axis] = after[axis] - before[axis];
        bendLength += bend[axis] * bend[axis];
    }
    bendLength = std::sqrt(bendLength);
    for (int axis = 0; axis < m_limits.axes; ++axis)
        bend[axis] /= bendLength;
    const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
    return axisLimited(m_limits.acceleration, bend) * m_limits.junctionDeviation * sinHalf / (1.0 - sinHalf);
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
    double sum = 0.0;
    for (int axis = 0; axis < m_limits.axes; ++axis)
        sum += (block.target[axis] - from[axis]) * (block.target[axis] - from[axis]);
    block.length = std::sqrt(sum);
    if (block.length < minimumLength)
        return false;
    for (int axis = 0; axis < m_limits.axes; ++axis)
        block.unit[axis] = (block.target[axis] - from[axis]) / block.length;
    block.accel = axisLimited(m_limits.acceleration, block.unit);
    block.brakingSq = 2.0 * block.accel * block.length;
    block.rapidRate = axisLimited(m_limits.maxRate, block.unit) / 60.0;
    updateNominal(block);
    // From an empty buffer the machine starts at rest; homing always does.
    block.maxJunctionSq = isEmpty() || block.kind == BlockKind::Homing
                              ? 0.0
                              : junctionSpeedSq(back().unit, block.unit);
    if (!isEmpty())
        updateMaxEntry(block, back());
    if (m_count == m_ring.size())
        grow();
    at(m_count) = block;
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
    double nextEntrySq = 0.0;
    for (std::size_t i = m_count; i-- > 1;) {
        PlannedBlock &block = at(i);
        const double entrySq = std::min(block.maxEntrySq, nextEntrySq + block.brakingSq);
        if (!whole && i + 1 < m_count && entrySq == block.entrySq)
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
