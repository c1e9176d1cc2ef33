#pragma once

#include "motion/machinelimits.h"

#include <cstddef>
#include <vector>

namespace motion {

enum class BlockKind { Rapid, Feed, Jog, Probe, Homing };

struct PlannedBlock
{
    Axes target{};
    double feed = 0.0; // mm/min; rapids run at the axes' maximum rates
    BlockKind kind = BlockKind::Feed;
    int tag = 0;       // the caller's own mark (the program row)
    double length = 0.0;
    Axes unit{};
    double accel = 0.0;       // mm/s² along the block, the strictest axis deciding
    double rapidRate = 0.0;   // mm/s along the block
    double nominal = 0.0;     // mm/s, overrides applied
    double maxJunctionSq = 0.0; // from the corner with the block before (junction deviation)
    // What the backward pass needs of the block, worked out once when it comes in (and again
    // after an override) instead of on every pass over it: the highest entry² its corner and
    // both nominal speeds allow, and the speed² it can lose over its length.
    double maxEntrySq = 0.0;
    double brakingSq = 0.0;
    double entrySq = 0.0;       // highest entry speed² the blocks ahead allow
};

// The controller's block buffer and its look-ahead: every block knows how fast it may be
// entered, so that the machine can always stop at the end of the last block in the buffer.
// Corners are limited by junction deviation; speeds by the axes' rates and accelerations.
class LookAheadPlanner
{
public:
    explicit LookAheadPlanner(int capacity);

    void setLimits(const MachineLimits &limits) { m_limits = limits; }
    const MachineLimits &limits() const { return m_limits; }
    // Percentages; the nominal speeds and the plan follow at once.
    void setOverrides(int feed, int rapid);

    int capacity() const { return m_capacity; }
    int size() const { return int(m_count); }
    bool isFull() const { return size() >= m_capacity; }
    bool isEmpty() const { return m_count == 0; }
    const PlannedBlock &front() const { return at(0); }
    const PlannedBlock &back() const { return at(m_count - 1); }

    // Adds a straight move from `from` (the end of the last block, or where the machine is
    // when the buffer is empty). Returns false for a move too short to plan, which the
    // controller drops.
    bool push(const Axes &from, PlannedBlock block);
    // The same in two halves, of which the first needs no buffer and may run ahead (on
    // another thread): the block's length, direction and the axes' limits along it. False for
    // a move too short.
    static bool measure(const MachineLimits &limits, const Axes &from, PlannedBlock &block);
    // Adds a measured block; a move too short is dropped here too.
    bool pushMeasured(const PlannedBlock &measured);
    void popFront()
    {
        m_head = (m_head + 1) & m_mask;
        --m_count;
    }
    void clear() { m_count = 0; }

    // Speed (mm/s) at which the front block may leave: the entry the next block allows, or a
    // stop when it is the last.
    double frontExitSpeed() const;

private:
    void updateNominal(PlannedBlock &block) const;
    static void updateMaxEntry(PlannedBlock &block, const PlannedBlock &before);
    void replan(bool whole);
    // The i-th block from the front.
    PlannedBlock &at(std::size_t i) { return m_ring[(m_head + i) & m_mask]; }
    const PlannedBlock &at(std::size_t i) const { return m_ring[(m_head + i) & m_mask]; }
    void grow();

    int m_capacity;
    MachineLimits m_limits;
    int m_feedOverride = 100;
    int m_rapidOverride = 100;
    // The blocks in a ring of a power of two slots: the backward pass runs over the whole
    // buffer for nearly every block, and a deque's indexing cost more than the pass itself.
    std::vector<PlannedBlock> m_ring;
    std::size_t m_mask = 0;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};

} // namespace motion
