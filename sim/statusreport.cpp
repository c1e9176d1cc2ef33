/*
 * Builds one status line from a snapshot, with state, position, feed and spindle speed in each
 * report and the slower fields at intervals. Two counters kept between calls run down to the
 * reports that carry WCO and Ov; a counter at zero means its field is due.
 */
#include "statusreport.h"

#include <cmath>

namespace mirabel::sim {

namespace {
// Counted in reports: with 30, one report carries WCO and the next 29 do not.
constexpr int wcoRefreshBusy = 30;
constexpr int wcoRefreshIdle = 10;
constexpr int overrideRefreshBusy = 20;
constexpr int overrideRefreshIdle = 10;
}

QByteArray formatAxes(const Axes &values, int axes, bool inches)
{
    QByteArray text;
    for (int axis = 0; axis < axes; ++axis) {
        if (axis > 0)
            text += ',';
        const double value = inches ? values[axis] / mmPerInch : values[axis];
        // Never print "-0.000": the controller prints from an integer step count.
        const double rounded = std::fabs(value) < (inches ? 0.00005 : 0.0005) ? 0.0 : value;
        // The threshold is half the last printed digit: -0.0004 mm becomes 0.000, while -0.0006 mm
        // still prints as -0.001.
        text += QByteArray::number(rounded, 'f', inches ? 4 : 3);
    }
    return text;
}

QByteArray StatusReporter::report(const StatusSnapshot &s)
{
    QByteArray line = "<" + s.state;
    // Machine -10 with a work offset of -4 is reported as WPos -6.
    Axes position = s.machine;
    if (!s.machinePosition)
        for (int axis = 0; axis < s.axes; ++axis)
            position[axis] -= s.workOffset[axis];
    line += s.machinePosition ? "|MPos:" : "|WPos:";
    line += formatAxes(position, s.axes, s.inches);
    if (s.bufferState || s.fullReport)
        line += "|Bf:" + QByteArray::number(s.plannerFree) + "," + QByteArray::number(s.receiveFree);
    const double rate = s.inches ? s.feedRate / mmPerInch : s.feedRate;
    line += "|FS:" + (s.inches ? QByteArray::number(rate, 'f', 1) : QByteArray::number(qint64(std::lround(rate))));
    line += "," + QByteArray::number(qint64(std::lround(s.spindleSpeed)));
    if (!s.pins.isEmpty())
        line += "|Pn:" + s.pins;

    if (m_wcoCounter > 0 && !s.fullReport) {
        --m_wcoCounter;
    } else {
        m_wcoCounter = (s.busy ? wcoRefreshBusy : wcoRefreshIdle) - 1;
        // The check below uses up this 1 in the same call, so the counter is back at 0 and Ov is
        // due next time.
        if (m_overrideCounter == 0 && !s.fullReport)
            m_overrideCounter = 1; // Ov waits for the next report
        line += "|WCO:" + formatAxes(s.workOffset, s.axes, s.inches);
    }
    if (m_overrideCounter > 0 && !s.fullReport) {
        --m_overrideCounter;
    } else {
        m_overrideCounter = (s.busy ? overrideRefreshBusy : overrideRefreshIdle) - 1;
        line += "|Ov:" + QByteArray::number(s.feedOverride) + "," + QByteArray::number(s.rapidOverride) + ","
                + QByteArray::number(s.spindleOverride);
        if (!s.accessories.isEmpty())
            line += "|A:" + s.accessories;
    }
    return line + ">";
}

} // namespace mirabel::sim
