#pragma once

#include <QtGlobal>

// The top-level windows of another process on the display, found as a window manager finds
// them (by the process id the windows carry), for tests that run the real executable.
namespace mirabel::test {

// False when there is no display to talk to.
bool displayAvailable();
// Whether a window of the process is on the screen.
bool hasShownWindow(qint64 processId);
// Asks every shown window of the process to close, as the window manager's close button does.
// False when the process has no shown window.
bool closeShownWindows(qint64 processId);

} // namespace mirabel::test
