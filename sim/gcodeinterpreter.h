#pragma once

#include "simoptions.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

namespace mirabel::sim {

constexpr int maxAxes = 5;
using Axes = std::array<double, maxAxes>;
constexpr double mmPerInch = 25.4;

enum class MotionMode { Seek, Linear, CwArc, CcwArc, ProbeToward, ProbeTowardNoError, ProbeAway, ProbeAwayNoError, None };
enum class ProgramFlow { Running, Paused, Completed };

struct ModalState
{
    MotionMode motion = MotionMode::Seek;
    int plane = 17;      // 17, 18, 19
    bool inches = false; // G20
    bool incremental = false;
    bool inverseTime = false;
    int coordSelect = 0; // 0 = G54 … 5 = G59
    int spindle = 5;     // 3, 4 or 5
    bool flood = false;
    bool mist = false;
};

// The parser's state between blocks; positions are machine millimetres.
struct GcodeState
{
    ModalState modal;
    double feed = 0.0; // mm/min, or 1/min in inverse time
    double spindleSpeed = 0.0;
    int tool = 0;
    Axes position{};
    Axes coordSystem{};
    Axes g92{};
    double toolLengthOffset = 0.0;
    Axes workOffset() const; // what WCO reports
};

// What the controller keeps across resets: G54–G59, G28 and G30.
struct StoredOffsets
{
    std::array<Axes, 6> coordSystems{};
    Axes g28{};
    Axes g30{};
};

struct LinearMove
{
    Axes target{};
    double feed = 0.0; // mm/min; ignored for rapids
    bool rapid = false;
};

struct ProbeMove
{
    Axes target{};
    double feed = 0.0;
    bool away = false;
    bool noError = false;
};

struct ParserConfig
{
    int axes = 3;
    Firmware firmware = Firmware::Grbl;
    double arcTolerance = 0.002;
};

// One block, checked completely before anything is run, and what running it does in order.
struct ParsedBlock
{
    int status = 0;
    GcodeState next;       // parser state once the block is accepted
    StoredOffsets stored;  // stored offsets once the block is accepted
    bool spindleChanged = false;
    bool coolantChanged = false;
    double dwellSeconds = -1.0;
    bool offsetsChanged = false;
    std::vector<LinearMove> moves;
    std::optional<ProbeMove> probe;
    ProgramFlow flow = ProgramFlow::Running;
    bool programEndCode30 = false;
    bool toolChange = false;
};

// Parses one cleaned line (upper case, no spaces or comments). A jog passes the text after
// "$J=" with jog set: only distance, units and G53 are allowed and the modal state is kept.
ParsedBlock parseBlock(const QByteArray &line, const GcodeState &state, const StoredOffsets &stored,
                       const ParserConfig &config, bool jog = false);

// Reads a number at text[index] the way the controller does; advances index.
std::optional<double> readNumber(const QByteArray &text, int &index);

// `[GC:…]` for `$G`.
QByteArray parserStateReport(const GcodeState &state, bool paused, bool inchReport);

// Splits an arc from start into short lines within the arc tolerance.
std::vector<Axes> arcSegments(const Axes &start, const Axes &target, const Axes &offset, double radius,
                              int axis0, int axis1, int linearAxis, bool clockwise, double tolerance,
                              int axes);

} // namespace mirabel::sim
