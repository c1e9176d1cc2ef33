// Lines from the controller, as a noisy link may deliver them, through the status report
// parser, the merge into the known state and every reply classifier: nothing may crash, and
// the state shown must stay one of the table's.
#include "dialogue/controllerframes.h"
#include "dialogue/statusreport.h"

#include <cstdlib>

namespace {

void classify(const QString &line)
{
    classifyFrame(line);
    isFinalReply(line);
    isUnsolicitedMessage(line);
    probeResultFrame(line);
    const QString heads[] = {QStringLiteral("G0 X1"), QStringLiteral("$G"), QStringLiteral("$#"), resetCommandText()};
    routeLine(line, nullptr);
    for (const QString &head : heads) {
        routeLine(line, &head);
        completesCommand(head, line);
    }
    replyExtraLines(line);
    replyConsoleText(line);
    replyErrorNumber(line);
    errorConsoleLine(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    ControllerStatus status;
    for (const QString &line : payloadLines(receivedLineText(bytes))) {
        classify(line);
        for (const bool rotary : {false, true}) {
            const StatusReport report = parseStatusReport(line, rotary);
            status = mergeStatusReport(status, report);
            if (status.state < 0 || status.state >= controllerStateCount)
                std::abort();
            pinStateText(status);
            speedStateText(status);
            statusStyleSheet(status.state);
            for (const double value : status.workPosition)
                formatPosition(value, rotary);
        }
    }
    return 0;
}
