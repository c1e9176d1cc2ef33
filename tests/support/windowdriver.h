#pragma once

#include <QString>

class frmMain;

namespace mirabel::test {

class ControllerFixture;

// The connection controls set as an operator sets them: a serial device with the plain
// protocol, or "ETHERNET" with the controller's loopback address and port.
void chooseSerialController(frmMain &window, const QString &devicePath);
void chooseNetworkController(frmMain &window, const QString &host, quint16 port);
void chooseController(frmMain &window, const ControllerFixture &controller);

// A command typed into the console's command line and sent with Return.
void typeCommand(frmMain &window, const QString &text);

} // namespace mirabel::test
