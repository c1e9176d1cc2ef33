#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The commands of the Control panel, the coordinate systems and the user command buttons
// as values, and the work-zero offsets taken from the controller's "$#" reply.

namespace ManualCommands {

// A command list of the settings ("G21G91G38.2Z-30F80; G0Z1"): split at ";" keeping empty
// parts, each part without surrounding white space, in order.
QStringList commandListParts(const QString &text);

// ---- Work zero

// How the zero buttons set the work zero: a G92 offset, which a controller reset clears, or
// the active coordinate system's offset (G10 L20 P0), which the controller keeps.
enum class ZeroingMethod { G92 = 0, CoordinateSystem = 1 };

// The command that makes the current position read position on axis (0 X, 1 Y, 2 Z).
QString workZeroCommand(ZeroingMethod method, int axis, double position);

// The active coordinate system of a parser state line ("G54" … "G59"); "G54" when the line
// names none.
QString activeCoordinateSystem(const QString &parserState);

// The offsets the zero buttons keep: the G92 line of a "$#" reply, or the line of the active
// coordinate system; empty when the reply lacks it.
std::optional<std::array<double, 3>> zeroOffsets(const QString &response, ZeroingMethod method,
                                                 const QString &activeSystem);

// The three G92 offsets of a "$#" reply ("[G92:1.000,2.000,0.000]"), as reported; empty
// when the reply has no G92 line.
std::optional<std::array<double, 3>> g92Offsets(const QString &response);

// The axes zeroed and not yet served by a "$#" reply.
struct ZeroRequests
{
    std::array<bool, 3> pending{};   // X, Y, Z

    void request(int axis) { pending[axis] = true; }
    // Serves the first pending request (X before Y before Z): clears it and returns its axis,
    // or nothing when none is pending. One reply serves one request.
    std::optional<int> serveFirst();
};

// "Restore origin: %1, %2, %3\n" (translatable), the stored origin after a "$#" reply.
QString restoreOriginToolTip(const std::array<double, 3> &stored,
                              ZeroingMethod method = ZeroingMethod::G92);

// ---- Restore origin

struct RestoreOrigin
{
    std::array<double, 3> machinePosition{};   // mm
    std::array<double, 3> stored{};            // mm
    bool moveOnRestore = false;
    int restoreMode = 0;                       // 0 plane (XY), 1 space (XYZ)
    // The offsets under the G92 one (coordinate system and tool length, mm): the G92 is
    // reckoned on top of them, so they stay in force.
    std::array<double, 3> baseOffset{};
    ZeroingMethod method = ZeroingMethod::G92;
};

// G92: "G21", the move to the machine position in machine coordinates, the G92 that puts the
// stored origin back. Coordinate system: "G21" and the G10 L2 P0 that writes the stored
// offsets back. Then the move to the origin when asked for.
QStringList restoreOriginCommands(const RestoreOrigin &restore);

// ---- Coordinate systems

// "G10L20P3X10Y0Z5" for the third system (index 2) with the fields as typed; the queue adds
// the line terminator.
QString coordinateOffsetCommand(int systemIndex, const QString &x, const QString &y, const QString &z);

} // namespace ManualCommands
