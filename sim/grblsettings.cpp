/*
 * Keeps the controller's numbered settings in a map from number to double, whose keys also decide
 * which settings exist. The constructor fills the map through restoreDefaults(), which needs the
 * axis count and firmware flag already set. store() checks a value against the rest of the map
 * before writing it, and report() prints the map back. The two grblHAL reports come from static
 * tables instead, so a new setting needs an entry in both places to be stored and described.
 */
#include "grblsettings.h"

#include "grblcodes.h"

#include <cmath>

namespace mirabel::sim {

namespace {
// Steps per second, while rates are kept per minute, hence the factor 60 in store(): the limit is
// 1,800,000 steps per minute. At the default 250 steps/mm an axis can be set to at most 7200
// mm/min.
constexpr double maxStepRateHz = 30000.0;
}

GrblSettings::GrblSettings(int axes, bool hal)
    : m_axes(axes)
    , m_hal(hal)
{
    restoreDefaults();
}

void GrblSettings::restoreDefaults()
{
    // Replaces the whole map. A number left out here is unknown to store() from then on.
    m_values = {{0, 10},  {1, 25},      {2, 0},     {3, 0},   {4, 0},     {5, 0},   {6, 0},
                {10, 1},  {11, 0.010},  {12, 0.002}, {13, 0}, {20, 0},    {21, 0},  {22, 0},
                {23, 0},  {24, 25.0},   {25, 500.0}, {26, 250}, {27, 1.0}, {30, 1000}, {31, 0},
                {32, 0}};
    // Each group of ten holds one value per axis. With three axes 100 to 102 exist, and 103 is
    // refused as unknown.
    for (int axis = 0; axis < m_axes; ++axis) {
        m_values.insert(100 + axis, 250.0);
        m_values.insert(110 + axis, 500.0);
        m_values.insert(120 + axis, 10.0);
        m_values.insert(130 + axis, 200.0);
    }
    if (m_hal) {
        m_values.insert(33, 5000.0);    // spindle PWM frequency
        m_values.insert(341, 0);        // tool change mode
        m_values.insert(342, 30.0);     // tool change probing distance
    }
}

// One answer serves both storing and printing, so the two cannot disagree: $13 prints as "0", $11
// as "0.010".
bool GrblSettings::isInteger(int number) const
{
    return number == 341 || (number < 100 && number != 11 && number != 12 && number != 24 && number != 25
           && number != 27 && number != 33);
}

int GrblSettings::store(int number, double value)
{
    // The sign is tested before the number is looked up, so a negative value for an unknown
    // setting gets error 4, not 3.
    if (value < 0.0)
        return Status::NegativeValue;
    if (!isKnown(number))
        return Status::InvalidStatement;
    if (number >= 100 && number < 140) {
        const int axis = number % 10;
        // The step rate is steps/mm times maximum rate, so a change to either is tested against
        // the stored value of the other. When both are to change, the order of the two commands
        // can decide whether the first is accepted.
        if (number < 110 && value * maxRate(axis) > maxStepRateHz * 60.0)
            return Status::MaxStepRateExceeded;
        if (number >= 110 && number < 120 && value * this->value(100 + axis) > maxStepRateHz * 60.0)
            return Status::MaxStepRateExceeded;
        m_values[number] = value;
        return Status::Ok;
    }
    if (number == 341 && value > 4)
        return Status::SettingOutOfRange;
    const int integer = int(std::fmod(std::trunc(value), 256.0)); // stored in one byte, as its low bits
    // Tested on the reduced number: 258 becomes 2 and is refused.
    if (number == 0 && integer < 3)
        return Status::SettingStepPulseMin;
    // Together with the reset of 20 below, this keeps the rule that soft limits are on only while
    // homing is on. Switching soft limits off is accepted either way.
    if (number == 20 && integer != 0 && !homingEnabled())
        return Status::SoftLimitError;
    if (isInteger(number)) {
        m_values[number] = integer;
        if (number == 22 && integer == 0)
            m_values[20] = 0; // soft limits cannot work without homing
    } else {
        m_values[number] = value;
    }
    return Status::Ok;
}

QByteArrayList GrblSettings::report() const
{
    // QMap iterates in ascending key order, which gives the lines their numeric order.
    QByteArrayList lines;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const QByteArray number = QByteArray::number(it.key());
        const QByteArray text = isInteger(it.key()) ? QByteArray::number(int(it.value()))
                                                    : QByteArray::number(it.value(), 'f', 3);
        lines << "$" + number + "=" + text;
    }
    return lines;
}

namespace {

struct HalDescription
{
    int number;
    int group;
    const char *name;
    const char *unit;
    int type;   // 0 boolean, 1 bit field, 3 choice, 4 axis mask, 5 integer, 6 decimal
    const char *format;
    const char *minimum;
    const char *maximum;
};

// These values must match the group numbers written out in halGroupReport().
enum HalGroupId { General = 1, Motion = 2, Homing = 3, Spindle = 4, ToolChange = 5 };

// Minimum and maximum are only text for the report; store() applies its own checks.
const HalDescription halDescriptions[] = {
    {0, General, "Step pulse time", "microseconds", 6, "#0.0", "2.0", ""},
    {1, General, "Step idle delay", "milliseconds", 5, "####0", "0", "65535"},
    {2, General, "Step pulse invert", "", 4, "", "", ""},
    {3, General, "Step direction invert", "", 4, "", "", ""},
    {4, General, "Invert stepper enable output", "", 4, "", "", ""},
    {5, General, "Invert limit inputs", "", 4, "", "", ""},
    {6, General, "Invert probe input", "", 0, "", "", ""},
    {10, General, "Status report options", "", 1,
     "Position in machine coordinate,Buffer state,Line numbers,Feed & speed,Pin state,Work coordinate offset,Overrides,"
     "Probe coordinates,Buffer sync on WCO change,Parser state,Alarm substatus,Run substatus", "", ""},
    {11, Motion, "Junction deviation", "mm", 6, "#####0.000", "", ""},
    {12, Motion, "Arc tolerance", "mm", 6, "0.000", "", ""},
    {13, General, "Report in inches", "", 0, "", "", ""},
    {20, Homing, "Soft limits enable", "", 0, "", "", ""},
    {21, Homing, "Hard limits enable", "", 0, "", "", ""},
    {22, Homing, "Homing cycle", "", 0, "", "", ""},
    {23, Homing, "Homing direction invert", "", 4, "", "", ""},
    {24, Homing, "Homing locate feed rate", "mm/min", 6, "#####0.0", "", ""},
    {25, Homing, "Homing search seek rate", "mm/min", 6, "#####0.0", "", ""},
    {26, Homing, "Homing switch debounce delay", "milliseconds", 5, "##0", "", ""},
    {27, Homing, "Homing switch pull-off distance", "mm", 6, "#####0.000", "", ""},
    {30, Spindle, "Maximum spindle speed", "RPM", 6, "#####0.000", "", ""},
    {31, Spindle, "Minimum spindle speed", "RPM", 6, "#####0.000", "", ""},
    {32, Spindle, "Laser mode", "", 0, "", "", ""},
    {33, Spindle, "Spindle PWM frequency", "Hz", 6, "#####0", "100", "100000"},
    {341, ToolChange, "Tool change mode", "", 3,
     "Normal,Manual touch off,Manual touch off @ G59.3,Automatic touch off,Ignore M6", "", ""},
    {342, ToolChange, "Tool change probing distance", "mm", 6, "#####0.0", "0", "1000"},
};

struct HalAxisDescription
{
    int base;
    const char *name;
    const char *unit;
};

const HalAxisDescription halAxisDescriptions[] = {
    {100, "travel resolution", "step/mm"},
    {110, "maximum rate", "mm/min"},
    {120, "acceleration", "mm/sec^2"},
    {130, "maximum travel", "mm"},
};

// Empty fields keep their separators, so the field count stays fixed: setting 110 gives
// "[SETTING:110|2|X-axis maximum rate|mm/min|6|#####0.000|||0]".
QByteArray halSettingLine(int number, int group, const QByteArray &name, const QByteArray &unit, int type,
                          const QByteArray &format, const QByteArray &minimum, const QByteArray &maximum)
{
    return "[SETTING:" + QByteArray::number(number) + "|" + QByteArray::number(group) + "|" + name + "|" + unit + "|"
           + QByteArray::number(type) + "|" + format + "|" + minimum + "|" + maximum + "|0]";
}

} // namespace

QByteArrayList GrblSettings::halGroupReport()
{
    return {"[SETTINGGROUP:1|0|General]", "[SETTINGGROUP:2|0|Motion]", "[SETTINGGROUP:3|0|Homing]",
            "[SETTINGGROUP:4|0|Spindle]", "[SETTINGGROUP:5|0|Tool change]"};
}

QByteArrayList GrblSettings::halSettingReport() const
{
    // Indexed by axis, so the six letters bound the axis count.
    static const char axisLetters[] = "XYZABC";
    QByteArrayList lines;
    for (const HalDescription &d : halDescriptions)
        lines << halSettingLine(d.number, d.group, d.name, d.unit, d.type, d.format, d.minimum, d.maximum);
    for (const HalAxisDescription &d : halAxisDescriptions) {
        for (int axis = 0; axis < m_axes; ++axis)
            lines << halSettingLine(d.base + axis, Motion, QByteArray(1, axisLetters[axis]) + "-axis " + d.name, d.unit, 6,
                                    "#####0.000", "", "");
    }
    return lines;
}

} // namespace mirabel::sim
