/*
 * Works the main window through its own widgets, found by object name, so that tests take the same
 * path as a user. chooseController() picks the serial or the network route from the fixture's
 * transport; both only set the controls, and connecting is left to the caller.
 */
#include "windowdriver.h"

#include "window/frmmain.h"
#include "controllerfixture.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "widgets/combobox.h"

#include <QComboBox>
#include <QLineEdit>

namespace mirabel::test {

void chooseSerialController(frmMain &window, const QString &devicePath)
{
    auto *interface = findWidget<QComboBox>(&window, "comboInterface");
    // A combo box that is not editable ignores setCurrentText() for a text it does not list, so an
    // unlisted path is added first.
    if (interface->findText(devicePath) < 0)
        interface->addItem(devicePath);
    interface->setCurrentText(devicePath);
    findWidget<QComboBox>(&window, "comboProtocol")->setCurrentIndex(0);
}

void chooseNetworkController(frmMain &window, const QString &host, quint16 port)
{
    findWidget<QComboBox>(&window, "comboInterface")->setCurrentText(QStringLiteral("ETHERNET"));
    // Looked up by type, with no object name.
    window.findChild<frmSettings *>()->setIpAddress(host);
    window.setControllerTcpPort(port);
}

void chooseController(frmMain &window, const ControllerFixture &controller)
{
    if (controller.transport() == ControllerFixture::Transport::Serial)
        chooseSerialController(window, controller.devicePath());
    else
        chooseNetworkController(window, controller.host(), controller.port());
}

void typeCommand(frmMain &window, const QString &text)
{
    auto *box = findWidget<ComboBox>(&window, "cboCommand");
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

} // namespace mirabel::test
