#pragma once

#include <optional>

// The override steering as values: the controller is brought to the override boxes' targets
// one real-time byte per status report and kind, so it converges without overshooting.

namespace OverrideRules {

// Base bytes of the stepped overrides: +10 %; base + 1 is −10 %, + 2 is +1 %, + 3 is −1 %.
constexpr char feedBase = char(0x91);
constexpr char spindleBase = char(0x9A);

constexpr char rapidFull = char(0x95);
constexpr char rapidHalf = char(0x96);
constexpr char rapidQuarter = char(0x97);

// The spindle stop toggle, sent instead of M3/M5 while a job is held.
constexpr char spindleStopToggle = char(0x9E);

// Within this distance of the target the steps are 1 %.
constexpr int fineStepRange = 9;
// Status queries this frequent give so many reports that 1 % steps are quick enough.
constexpr int fineStepQueryMs = 100;

struct Box
{
    bool checked = false;
    int value = 100;      // the operator's target while checked
};

// The target: the box's value while it is checked, 100 % otherwise.
int overrideTarget(const Box &box);

// The one byte that moves the reported feed or spindle override towards the target, or
// nothing once it is there.
std::optional<char> overrideStep(const Box &box, int reported, char base, int queryStateTimeMs);

// The rapid override has three settings: 25, 50 and 100 %. A checked box at another value
// sends nothing; an unchecked box brings the controller back to 100 %.
std::optional<char> rapidOverrideStep(const Box &box, int reported);

} // namespace OverrideRules
