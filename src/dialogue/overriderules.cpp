/*
 * Compares the override boxes with the percentages the controller reported and picks the byte that
 * narrows the gap. No state is kept: the next report shows what the last byte did.
 */
#include "overriderules.h"

#include <cstdlib>

namespace OverrideRules {

int overrideTarget(const Box &box)
{
    return box.checked ? box.value : 100;
}

std::optional<char> overrideStep(const Box &box, int reported, char base, int queryStateTimeMs)
{
    const int target = overrideTarget(box);
    if (target == reported)
        return std::nullopt;
    // From 100 towards 115 this gives one +10 step to 110, then five +1 steps, since 5 is within
    // the fine range.
    const bool fine = std::abs(target - reported) <= fineStepRange || queryStateTimeMs < fineStepQueryMs;
    if (target > reported)
        return char(base + (fine ? 2 : 0));
    return char(base + (fine ? 3 : 1));
}

std::optional<char> rapidOverrideStep(const Box &box, int reported)
{
    if (!box.checked)
        return reported != 100 ? std::optional<char>(rapidFull) : std::nullopt;
    if (box.value == reported)
        return std::nullopt;
    switch (box.value) {
    case 25:
        return rapidQuarter;
    case 50:
        return rapidHalf;
    case 100:
        return rapidFull;
    default:
        return std::nullopt;
    }
}

} // namespace OverrideRules
