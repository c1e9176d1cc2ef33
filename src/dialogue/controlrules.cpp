#include "dialogue/controlrules.h"

#include "dialogue/statusreport.h"

namespace ControlRules {

Enabled enabledControls(const Situation &situation)
{
    Enabled enabled;
    if (!situation.linkOpen)
        return enabled;
    const int state = situation.state;
    // At a tool change the job's rows wait and the machine stands: the hand is the operator's.
    const bool manual = !situation.jobRunning || situation.toolChangeWaiting;
    // The controller refuses jogs outside Idle and Jog (error 8 in Alarm, Hold, Check).
    enabled.jog = manual && (state == StateIdle || state == StateJog);
    enabled.workZero = manual && state == StateIdle;
    enabled.home = !situation.jobRunning && (state == StateIdle || state == StateAlarm);
    enabled.unlock = !situation.jobRunning;
    enabled.userCommands = !situation.jobRunning;
    return enabled;
}

} // namespace ControlRules
