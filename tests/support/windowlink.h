#pragma once

#include "controllerfixture.h"

class frmMain;

namespace mirabel::test {

// Chooses the controller, clicks Connect and waits until the controller is ready, Idle (an
// alarm left by an earlier test is unlocked), the parser state is known and
// nothing is in flight. False on a timeout.
bool connectWindow(frmMain &window, const ControllerFixture &controller, int timeoutMs = 10000);

} // namespace mirabel::test
