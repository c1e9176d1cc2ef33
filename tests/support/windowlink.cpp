#include "windowlink.h"

#include "app/frmmain.h"
#include "grblsimulator.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "widgets/combobox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace mirabel::test {

namespace {

QString stateText(frmMain &window)
{
    return findWidget<QLineEdit>(&window, "txtStatus")->text();
}

void typeCommand(frmMain &window, const QString &text)
{
    auto *box = findWidget<ComboBox>(&window, "cboCommand");
    QTest::keyClicks(box->lineEdit(), text);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
}

} // namespace

void selectController(frmMain &window, const ControllerFixture &controller)
{
    auto *interface = findWidget<QComboBox>(&window, "comboInterface");
    if (controller.transport() == ControllerFixture::Transport::Serial) {
        if (interface->findText(controller.devicePath()) < 0)
            interface->addItem(controller.devicePath());
        interface->setCurrentText(controller.devicePath());
        findWidget<QComboBox>(&window, "comboProtocol")->setCurrentIndex(0);
        return;
    }
    interface->setCurrentText(QStringLiteral("ETHERNET"));
    window.findChild<frmSettings *>()->setIpAddress(controller.host());
    window.setControllerTcpPort(controller.port());
}

bool connectWindow(frmMain &window, const ControllerFixture &controller, int timeoutMs)
{
    selectController(window, controller);
    QTest::mouseClick(findWidget<QPushButton>(&window, "btnConnect"), Qt::LeftButton);
    const auto settled = [&] {
        return stateText(window) == QLatin1String("Idle") || stateText(window) == QLatin1String("Alarm");
    };
    if (!waitUntil(settled, timeoutMs))
        return false;
    if (stateText(window) == QLatin1String("Alarm")) {
        typeCommand(window, QStringLiteral("$X"));
        if (!waitUntil([&] { return stateText(window) == QLatin1String("Idle"); }, timeoutMs))
            return false;
    }
    // The parser tick asks for the parser state once the last reset has been answered.
    if (sim::GrblSimulator *simulator = controller.simulator()) {
        if (!waitUntil([&] { return simulator->receivedLines().contains("$G"); }, timeoutMs))
            return false;
    }
    return waitUntil([&] { return window.bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, timeoutMs);
}

} // namespace mirabel::test
