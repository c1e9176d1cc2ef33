#pragma once

#include "gcodeinterpreter.h"
#include "grblsettings.h"

#include <deque>
#include <functional>

namespace mirabel::sim {

enum class BlockKind { Rapid, Feed, Jog, Probe, Homing };

struct MotionBlock
{
    Axes target{};
    double feed = 0.0; // mm/min; rapids run at the axes' maximum rates
    BlockKind kind = BlockKind::Feed;
    double length = 0.0;     // filled in by the planner
    Axes unit{};             // direction, filled in by the planner
    double entryLimit = 0.0; // highest speed at its start (mm/s), from the corner it makes
};

// The block queue and the machine that follows it in simulated time. Speed ramps with the
// axes' acceleration, follows the overrides, slows down for corners (junction deviation $11)
// and to a stop at the end of the queue and on a hold; a probing block stops where the probe
// input first becomes active.
class MotionPlanner
{
public:
    MotionPlanner(const GrblSettings &settings, int axes, int capacity);

    int capacity() const { return m_capacity; }
    int freeBlocks() const { return m_capacity - int(m_blocks.size()); }
    bool isFull() const { return freeBlocks() <= 0; }
    bool isEmpty() const { return m_blocks.empty(); }
    BlockKind currentKind() const { return m_blocks.front().kind; }
    void push(MotionBlock block);
    void clear();

    const Axes &position() const { return m_position; }
    void setPosition(const Axes &position) { m_position = position; }
    double rate() const { return m_speed * 60.0; } // mm/min
    bool isHalted() const { return m_speed <= 0.0; }

    void setOverrides(int feed, int rapid) { m_feedOverride = feed; m_rapidOverride = rapid; }
    void setStopping(bool stopping) { m_stopping = stopping; }
    // Integration step in simulated seconds; larger when time runs fast.
    void setSubstep(double seconds) { m_substep = seconds; }
    bool isStopping() const { return m_stopping; }

    // The probe input as a function of the position; checked only during probing blocks.
    void setProbeInput(std::function<bool(const Axes &)> input) { m_probeInput = std::move(input); }
    bool takeProbeTrigger(Axes &where);

    struct Step
    {
        double used = 0.0;
        bool blockFinished = false;
    };
    // Advances by at most dt seconds, stopping early when a block ends so that the caller can
    // hand more blocks in before the machine goes on.
    Step advance(double dt);

private:
    double blockSpeedLimit(const MotionBlock &block, const Axes &unit) const;
    double acceleration(const Axes &unit) const;
    double lengthBetween(const Axes &from, const Axes &to) const;
    double cornerSpeed(const Axes &before, const Axes &after) const;
    double lookAheadLimit(double remaining, double accel) const;
    Axes contactPoint(const Axes &from, const Axes &to) const;
    void finishFront();

    const GrblSettings &m_settings;
    int m_axes;
    int m_capacity;
    std::deque<MotionBlock> m_blocks;
    Axes m_position{};
    double m_speed = 0.0; // mm/s
    int m_feedOverride = 100;
    int m_rapidOverride = 100;
    bool m_stopping = false;
    double m_substep = 0.001;
    std::function<bool(const Axes &)> m_probeInput;
    bool m_probeTriggered = false;
    Axes m_probePosition{};
};

} // namespace mirabel::sim
