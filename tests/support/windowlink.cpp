#include "windowlink.h"

#include "window/frmmain.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QLineEdit>
#include <QPushButton>

namespace mirabel::test {

namespace {

QString stateText(frmMain &window)
{
    return findWidget<QLineEdit>(&window, "txtStatus")->text();
}

} // namespace

bool connectWindow(frmMain &window, const ControllerFixture &controller, int timeoutMs)
{
    chooseController(window, controller);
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
    // The parser tick asks for the parser state once the last reset has been answered; a job
    // started before the answer would have no modes to restore after an abort.
    if (!waitUntil([&] { return !window.parserState().isEmpty(); }, timeoutMs))
        return false;
    return waitUntil([&] { return window.bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, timeoutMs);
}

} // namespace mirabel::test
