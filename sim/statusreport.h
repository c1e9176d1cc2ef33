#pragma once

#include "gcodeinterpreter.h"

#include <QByteArray>

namespace mirabel::sim {

// What one status report shows, gathered by the simulator at the moment of the request.
struct StatusSnapshot
{
    QByteArray state; // "Idle", "Hold:0", "Door:1", …
    bool busy = false; // Run, Hold, Jog, Home or Door: the slower refresh of WCO and Ov
    int axes = 3;
    Axes machine{};
    Axes workOffset{};
    bool machinePosition = true; // $10 bit 0
    bool bufferState = false;    // $10 bit 1
    bool inches = false;         // $13
    int plannerFree = 15;
    int receiveFree = 128;
    double feedRate = 0.0; // mm/min
    double spindleSpeed = 0.0;
    QByteArray pins;
    int feedOverride = 100;
    int rapidOverride = 100;
    int spindleOverride = 100;
    QByteArray accessories;
    bool fullReport = false; // every field at once (grblHAL's complete report)
};

// Formats reports and keeps the counters that decide when WCO and Ov are due.
class StatusReporter
{
public:
    void reset()
    {
        m_wcoCounter = 0;
        m_overrideCounter = 0;
    }
    void offsetsChanged() { m_wcoCounter = 0; }
    void overridesChanged() { m_overrideCounter = 0; }
    QByteArray report(const StatusSnapshot &snapshot);

private:
    int m_wcoCounter = 0;
    int m_overrideCounter = 0;
};

QByteArray formatAxes(const Axes &values, int axes, bool inches);

} // namespace mirabel::sim
