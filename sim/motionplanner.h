#pragma once

#include "gcodeinterpreter.h"
#include "grblsettings.h"

#include "motion/lookaheadplanner.h"

#include <functional>

namespace mirabel::sim {

using BlockKind = motion::BlockKind;
using MotionBlock = motion::PlannedBlock;

// The machine following the planner's blocks in simulated time, along the speed profiles the
// time estimate uses too: ramps at the axes' acceleration, corners by junction deviation ($11),
// the overrides, a stop at the end of the queue and on a hold; a probing block stops where the
// probe input first becomes active.
class MotionPlanner
{
public:
    MotionPlanner(const GrblSettings &settings, int axes, int capacity);

    int capacity() const { return m_plan.capacity(); }
    int freeBlocks() const { return m_plan.capacity() - m_plan.size(); }
    bool isFull() const { return m_plan.isFull(); }
    bool isEmpty() const { return m_plan.isEmpty(); }
    BlockKind currentKind() const { return m_plan.front().kind; }
    void push(MotionBlock block);
    void clear();

    const Axes &position() const { return m_position; }
    void setPosition(const Axes &position) { m_position = position; }
    double rate() const { return m_speed * 60.0; } // mm/min
    bool isHalted() const { return m_speed <= 0.0; }

    void setOverrides(int feed, int rapid) { m_plan.setOverrides(feed, rapid); }
    void setStopping(bool stopping) { m_stopping = stopping; }
    // Longest step while probing, in simulated seconds, so that the contact is found in time.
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
    double remainingLength() const;
    Axes contactPoint(const Axes &from, const Axes &to) const;
    void finishFront();

    const GrblSettings &m_settings;
    int m_axes;
    motion::LookAheadPlanner m_plan;
    Axes m_position{};
    double m_speed = 0.0; // mm/s
    bool m_stopping = false;
    double m_substep = 0.001;
    std::function<bool(const Axes &)> m_probeInput;
    bool m_probeTriggered = false;
    Axes m_probePosition{};
};

// The planner's limits as the settings hold them now.
motion::MachineLimits machineLimits(const GrblSettings &settings, int axes);

} // namespace mirabel::sim
