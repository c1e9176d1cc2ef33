#pragma once

// Which manual controls are enabled: only where the controller takes what they send, so that
// a control that looks ready never answers with a refusal.

namespace ControlRules {

struct Situation
{
    bool linkOpen = false;
    bool jobRunning = false;
    bool toolChangeWaiting = false;   // the job holds at a tool change and the operator works
    int state = 0;                    // the last reported controller state (StateUnknown …)
};

struct Enabled
{
    bool jog = false;                 // the jog buttons and the keyboard jog
    bool workZero = false;            // zero X/Y/Z, restore origin, safe position, touch
    bool home = false;
    bool unlock = false;
    bool userCommands = false;
};

Enabled enabledControls(const Situation &situation);

} // namespace ControlRules
