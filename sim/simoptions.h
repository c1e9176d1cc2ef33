#pragma once

#include "workpiece.h"

#include <QString>

#include <optional>

namespace mirabel::sim {

enum class Firmware { Grbl, GrblHal };

// How one virtual controller is built and which faults it injects. Line counts are 1-based;
// 0 switches a fault off.
struct SimOptions
{
    Firmware firmware = Firmware::Grbl;
    int axes = 3;               // 3 (X Y Z) or 5 (adds A and B)
    double speed = 1.0;         // simulated seconds per real second
    bool homingEnabled = false; // $22 at power-up: starts in Alarm until $H or $X
    double surfaceZ = -15.0;    // default probe surface: a plane at this machine Z at X0 Y0,
    double surfaceSlopeX = 0.0; // rising by these millimetres per millimetre along X
    double surfaceSlopeY = 0.0; // and along Y
    std::optional<Workpiece> workpiece; // when set, the probe meets it instead of the surface
    int dropAfter = 0;          // close the link once after this many lines
    int resetAfter = 0;         // restart by itself once after this many lines
    int errorOn = 0;            // answer this line with errorCode instead of running it
    int errorCode = 20;
    double noise = 0.0;         // probability that an outgoing byte is garbled
    quint32 noiseSeed = 1;
    QString recordFile;         // every received line, in order
};

} // namespace mirabel::sim
