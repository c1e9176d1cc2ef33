/*
 * Builds the G-code texts for zeroing axes, restoring an origin and setting coordinate offsets,
 * and reads offsets back out of the controller's "$#" reply. Computed numbers pass through one
 * formatter, while operator-typed fields are inserted unchanged. The functions keep nothing
 * between calls; the pending flags of ZeroRequests are the one state here, set by request() and
 * cleared by serveFirst().
 */
#include "manualcommands.h"

#include "dialogue/jogrules.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ManualCommands {

namespace {

// Six significant digits as C's %g, but never an exponent, which the controller rejects.
QString gcodeNumber(double value)
{
    return JogRules::roundedNumberText(value, 6);
}

QString axisWords(const std::array<double, 3> &values)
{
    return QStringLiteral("X%1Y%2Z%3").arg(gcodeNumber(values[0]), gcodeNumber(values[1]), gcodeNumber(values[2]));
}

} // namespace

QStringList commandListParts(const QString &text)
{
    // Empty parts keep their place, so "a;;b" gives three parts, and an empty text gives one empty
    // part, not an empty list.
    QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

namespace {

// name goes into the pattern unescaped, so it must be a plain word such as "G92" or "G55".
std::optional<std::array<double, 3>> offsetsOf(const QString &response, const QString &name)
{
    // The third value ends at a comma too: with rotary axes more values follow it.
    const QRegularExpression line(QStringLiteral("\\[") + name + QStringLiteral(":([^,]*),([^,]*),([^,\\]]*)"));
    const QRegularExpressionMatch match = line.match(response);
    if (!match.hasMatch())
        return std::nullopt;
    return std::array<double, 3>{match.captured(1).toDouble(), match.captured(2).toDouble(),
                                 match.captured(3).toDouble()};
}

} // namespace

std::optional<std::array<double, 3>> g92Offsets(const QString &response)
{
    return offsetsOf(response, QStringLiteral("G92"));
}

// axis indexes the letters unchecked and must be 0 to 2; G92 with axis 2 and position 1.5 gives
// "G92Z1.5".
QString workZeroCommand(ZeroingMethod method, int axis, double position)
{
    static const char letters[] = "XYZ";
    const QString prefix = method == ZeroingMethod::G92 ? QStringLiteral("G92") : QStringLiteral("G10L20P0");
    return prefix + QLatin1Char(letters[axis]) + gcodeNumber(position);
}

QString activeCoordinateSystem(const QString &parserState)
{
    static const QRegularExpression system(QStringLiteral("\\bG5[4-9]\\b"));
    const QRegularExpressionMatch match = system.match(parserState);
    return match.hasMatch() ? match.captured(0) : QStringLiteral("G54");
}

std::optional<std::array<double, 3>> zeroOffsets(const QString &response, ZeroingMethod method,
                                                 const QString &activeSystem)
{
    return offsetsOf(response, method == ZeroingMethod::G92 ? QStringLiteral("G92") : activeSystem);
}

std::optional<int> ZeroRequests::serveFirst()
{
    // With Y and Z pending, successive calls return 1, then 2, then nothing.
    for (int axis = 0; axis < 3; ++axis) {
        if (pending[axis]) {
            pending[axis] = false;
            return axis;
        }
    }
    return std::nullopt;
}

QString restoreOriginToolTip(const std::array<double, 3> &stored, ZeroingMethod method)
{
    // QT_TRANSLATE_NOOP only marks the literals; translate() looks them up, so both must use the
    // same context.
    const char *text = method == ZeroingMethod::G92
                           ? QT_TRANSLATE_NOOP("frmMain", "Restore origin: %1, %2, %3\n")
                           : QT_TRANSLATE_NOOP("frmMain", "Restore the active coordinate system's origin: %1, %2, %3\n");
    return QCoreApplication::translate("frmMain", text)
        .arg(stored[0], 0, 'g', 6)
        .arg(stored[1], 0, 'g', 6)
        .arg(stored[2], 0, 'g', 6);
}

QStringList restoreOriginCommands(const RestoreOrigin &restore)
{
    // The values are in millimetres; a controller left in inch mode would misread them without G21
    // in front.
    QStringList commands{QStringLiteral("G21")};
    if (restore.method == ZeroingMethod::G92) {
        const std::array<double, 3> &m = restore.machinePosition;
        const std::array<double, 3> &base = restore.baseOffset;
        // Machine 10, base 2 and stored 3 give 5: calling machine position 10 "5" leaves a G92
        // offset of 10 - 2 - 5 = 3, the stored one.
        const std::array<double, 3> position{m[0] - base[0] - restore.stored[0], m[1] - base[1] - restore.stored[1],
                                             m[2] - base[2] - restore.stored[2]};
        // The move must come first, because G92 names the position the machine stands at when it
        // is read.
        commands << QStringLiteral("G53G90G0") + axisWords(m) << QStringLiteral("G92") + axisWords(position);
    } else {
        commands << QStringLiteral("G10L2P0") + axisWords(restore.stored);
    }
    if (restore.moveOnRestore && restore.restoreMode == 0)
        commands << QStringLiteral("G0X0Y0");
    else if (restore.moveOnRestore && restore.restoreMode == 1)
        commands << QStringLiteral("G0X0Y0Z0");
    return commands;
}

// The fields go in as typed: the operator may write any number form the controller reads.
QString coordinateOffsetCommand(int systemIndex, const QString &x, const QString &y, const QString &z)
{
    // P counts from 1, hence the + 1. The three texts go in with one arg() call, so a "%" sequence
    // typed in one field is not replaced by another.
    return QStringLiteral("G10L20P%1X%2Y%3Z%4").arg(systemIndex + 1).arg(x, y, z);
}

} // namespace ManualCommands
