/*
 * Describes the controller's numbered settings and moves their values between text, checks and
 * backups. Definitions come from a built-in table for GRBL 1.1 or from the setting lines a grblHAL
 * controller sends, and mergedDefinition joins the two for one number. checkValue tests typed text
 * against a definition, settingCommand forms the line to send, and settingsNotTaken compares what
 * was written with what was read back. Backups use the same "$number=value" lines, so
 * parseSettingLine reads them too, and differences compares a file with the current values. Group
 * frames must be parsed before setting frames, whose group names are looked up in the resulting
 * map.
 */
#include "controllersettings.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace ControllerSettings {

namespace {

// Must equal the context literal in the table's QT_TRANSLATE_NOOP marks. The texts are extracted
// under that name, and a lookup under another one would just return the source text.
const char *const context = "frmControllerSettings";

// Stands in for QObject::tr, as the functions here belong to no class that could supply a
// translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate(context, text);
}

// One entry of the built-in table, filled by position, so a change in the field order must be
// carried into each row. It holds untranslated literals; definitionOf translates them on use,
// because the table exists before a translator can be installed.
struct Row
{
    int number;
    const char *name;
    // Empty for a setting without a unit, but never null, since definitionOf reads its first
    // character.
    const char *unit;
    Kind kind;
    // Both bounds are inclusive, and masks are checked against them as plain numbers too.
    double minimum;
    double maximum;
    Group group;
    const char *summary;
    const char *details;
};

// With infinity as the maximum no finite value is too large, and rangeText recognises it and
// leaves out the upper bound.
constexpr double unbounded = std::numeric_limits<double>::infinity();
// GRBL keeps its whole-number settings in one byte.
constexpr double byteMaximum = 255;
// The bits of X, Y and Z together: 1 + 2 + 4.
constexpr double threeAxes = 7;

// Texts in our own words; ranges are what GRBL 1.1 stores without complaint.
const Row grblRows[] = {
    {0, QT_TRANSLATE_NOOP("frmControllerSettings", "Step pulse time"), QT_TRANSLATE_NOOP("frmControllerSettings", "µs"),
     Kind::Integer, 3, byteMaximum, Group::General,
     QT_TRANSLATE_NOOP("frmControllerSettings", "How long each step pulse lasts."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "The width of the pulse sent to the stepper drivers. Use the shortest the drivers accept; GRBL refuses less than 3 µs.")},
    {1, QT_TRANSLATE_NOOP("frmControllerSettings", "Step idle delay"), QT_TRANSLATE_NOOP("frmControllerSettings", "ms"),
     Kind::Integer, 0, byteMaximum, Group::General,
     QT_TRANSLATE_NOOP("frmControllerSettings", "How long the motors stay powered after motion stops."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "After the last move the motors are held this long before they are released. 255 keeps them powered for good, which holds position but warms the motors.")},
    {2, QT_TRANSLATE_NOOP("frmControllerSettings", "Step pulse invert"), QT_TRANSLATE_NOOP("frmControllerSettings", "mask"),
     Kind::AxisMask, 0, threeAxes, Group::General,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Axes whose step signal is active low."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Ticked axes get an inverted step pulse; needed only by drivers that step on the falling edge.")},
    {3, QT_TRANSLATE_NOOP("frmControllerSettings", "Direction invert"), QT_TRANSLATE_NOOP("frmControllerSettings", "mask"),
     Kind::AxisMask, 0, threeAxes, Group::General,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Axes that move the wrong way round."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Tick an axis whose positive moves go towards negative; the motor wiring stays as it is.")},
    {4, QT_TRANSLATE_NOOP("frmControllerSettings", "Step enable invert"), "",
     Kind::Boolean, 0, 1, Group::General,
     QT_TRANSLATE_NOOP("frmControllerSettings", "The drivers' enable signal is active high."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Most drivers are enabled by a low signal; tick this for those enabled by a high one.")},
    {5, QT_TRANSLATE_NOOP("frmControllerSettings", "Limit pins invert"), "",
     Kind::Boolean, 0, 1, Group::General,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Limit switches read as triggered when high."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Leave off for normally open switches on the usual pull-up inputs; tick for normally closed ones or active-high sensors.")},
    {6, QT_TRANSLATE_NOOP("frmControllerSettings", "Probe pin invert"), "",
     Kind::Boolean, 0, 1, Group::General,
     QT_TRANSLATE_NOOP("frmControllerSettings", "The probe reads as touching when high."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Leave off for a probe that pulls its input low on contact; tick for one that raises it.")},
    {10, QT_TRANSLATE_NOOP("frmControllerSettings", "Status report options"), QT_TRANSLATE_NOOP("frmControllerSettings", "mask"),
     Kind::Bitmask, 0, 3, Group::Reports,
     QT_TRANSLATE_NOOP("frmControllerSettings", "What the status reports contain."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Machine position reports MPos instead of WPos; buffer state adds the free planner blocks and receive bytes. This program works with either position.")},
    {11, QT_TRANSLATE_NOOP("frmControllerSettings", "Junction deviation"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "How fast corners are taken."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Larger values carry more speed through a corner between two moves; smaller ones slow down more. Typical values lie between 0.005 and 0.02 mm.")},
    {12, QT_TRANSLATE_NOOP("frmControllerSettings", "Arc tolerance"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "How closely arcs are followed."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Arcs are cut into short straight pieces that stay within this distance of the true arc. Smaller values give smoother arcs and more pieces.")},
    {13, QT_TRANSLATE_NOOP("frmControllerSettings", "Report in inches"), "",
     Kind::Boolean, 0, 1, Group::Reports,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Positions and speeds are reported in inches."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Affects the reports only, not the units programs are written in.")},
    {20, QT_TRANSLATE_NOOP("frmControllerSettings", "Soft limits"), "",
     Kind::Boolean, 0, 1, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Refuse moves that leave the travel."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Checks every target against the maximum travel ($130 to $132). Needs homing, so the controller knows where the machine is.")},
    {21, QT_TRANSLATE_NOOP("frmControllerSettings", "Hard limits"), "",
     Kind::Boolean, 0, 1, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Stop at once when a limit switch trips."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "A tripped switch halts everything and raises an alarm; position is probably lost afterwards.")},
    {22, QT_TRANSLATE_NOOP("frmControllerSettings", "Homing cycle"), "",
     Kind::Boolean, 0, 1, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Allow homing with $H."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Needs limit switches. With homing on, the controller starts locked until the machine is homed or unlocked.")},
    {23, QT_TRANSLATE_NOOP("frmControllerSettings", "Homing direction invert"), QT_TRANSLATE_NOOP("frmControllerSettings", "mask"),
     Kind::AxisMask, 0, threeAxes, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Axes that home towards negative."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Homing searches in the positive direction; tick the axes whose switches sit at the negative end.")},
    {24, QT_TRANSLATE_NOOP("frmControllerSettings", "Homing locate feed"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/min"),
     Kind::Decimal, 0, unbounded, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Slow feed that finds the switch exactly."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "After the fast search the axis backs off and touches the switch again at this feed, for a repeatable position.")},
    {25, QT_TRANSLATE_NOOP("frmControllerSettings", "Homing search seek"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/min"),
     Kind::Decimal, 0, unbounded, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Fast feed that looks for the switch."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "The first approach to the switch; fast, but slow enough to stop before anything hits.")},
    {26, QT_TRANSLATE_NOOP("frmControllerSettings", "Homing switch debounce"), QT_TRANSLATE_NOOP("frmControllerSettings", "ms"),
     Kind::Integer, 0, byteMaximum, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Pause that lets the switch settle."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Mechanical switches bounce; homing waits this long before reading them again.")},
    {27, QT_TRANSLATE_NOOP("frmControllerSettings", "Homing pull-off"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm"),
     Kind::Decimal, 0, unbounded, Group::LimitsHoming,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Distance moved off the switch after homing."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Leaves the switches released, so a hard limit does not trip at once. Too short a distance ends homing with an alarm.")},
    {30, QT_TRANSLATE_NOOP("frmControllerSettings", "Maximum spindle speed"), QT_TRANSLATE_NOOP("frmControllerSettings", "RPM"),
     Kind::Decimal, 0, unbounded, Group::SpindleLaser,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Speed at full spindle output."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "An S word of this value or more gives full PWM output; speeds in between are scaled linearly.")},
    {31, QT_TRANSLATE_NOOP("frmControllerSettings", "Minimum spindle speed"), QT_TRANSLATE_NOOP("frmControllerSettings", "RPM"),
     Kind::Decimal, 0, unbounded, Group::SpindleLaser,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Speed at the lowest spindle output."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Lower S words are raised to this speed, so a spindle that stalls at low output keeps turning.")},
    {32, QT_TRANSLATE_NOOP("frmControllerSettings", "Laser mode"), "",
     Kind::Boolean, 0, 1, Group::SpindleLaser,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Keep moving while the power changes."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "For lasers: S changes no longer stop motion, and the output is off during rapids. Leave off for a spindle.")},
    {100, QT_TRANSLATE_NOOP("frmControllerSettings", "X steps per mm"), QT_TRANSLATE_NOOP("frmControllerSettings", "steps/mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Motor steps for one millimetre of X."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Full steps per turn × microstepping ÷ millimetres per turn. A wrong value scales every X move.")},
    {101, QT_TRANSLATE_NOOP("frmControllerSettings", "Y steps per mm"), QT_TRANSLATE_NOOP("frmControllerSettings", "steps/mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Motor steps for one millimetre of Y."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Full steps per turn × microstepping ÷ millimetres per turn. A wrong value scales every Y move.")},
    {102, QT_TRANSLATE_NOOP("frmControllerSettings", "Z steps per mm"), QT_TRANSLATE_NOOP("frmControllerSettings", "steps/mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Motor steps for one millimetre of Z."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Full steps per turn × microstepping ÷ millimetres per turn. A wrong value scales every Z move.")},
    {110, QT_TRANSLATE_NOOP("frmControllerSettings", "X maximum rate"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/min"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Fastest X speed, rapids included."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Rapids run at this speed and feeds are capped by it. Find it by raising it until the motor stalls, then keep a margin.")},
    {111, QT_TRANSLATE_NOOP("frmControllerSettings", "Y maximum rate"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/min"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Fastest Y speed, rapids included."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Rapids run at this speed and feeds are capped by it. Find it by raising it until the motor stalls, then keep a margin.")},
    {112, QT_TRANSLATE_NOOP("frmControllerSettings", "Z maximum rate"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/min"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Fastest Z speed, rapids included."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Rapids run at this speed and feeds are capped by it. Find it by raising it until the motor stalls, then keep a margin.")},
    {120, QT_TRANSLATE_NOOP("frmControllerSettings", "X acceleration"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/s²"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "How quickly X speeds up and slows down."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Too high and the motor skips steps on starts and stops; too low and short moves never reach their feed.")},
    {121, QT_TRANSLATE_NOOP("frmControllerSettings", "Y acceleration"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/s²"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "How quickly Y speeds up and slows down."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Too high and the motor skips steps on starts and stops; too low and short moves never reach their feed.")},
    {122, QT_TRANSLATE_NOOP("frmControllerSettings", "Z acceleration"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm/s²"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "How quickly Z speeds up and slows down."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Too high and the motor skips steps on starts and stops; too low and short moves never reach their feed.")},
    {130, QT_TRANSLATE_NOOP("frmControllerSettings", "X maximum travel"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Length of the X travel."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Used by soft limits and by homing to bound its search. Measured from the homed position.")},
    {131, QT_TRANSLATE_NOOP("frmControllerSettings", "Y maximum travel"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Length of the Y travel."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Used by soft limits and by homing to bound its search. Measured from the homed position.")},
    {132, QT_TRANSLATE_NOOP("frmControllerSettings", "Z maximum travel"), QT_TRANSLATE_NOOP("frmControllerSettings", "mm"),
     Kind::Decimal, 0, unbounded, Group::Motion,
     QT_TRANSLATE_NOOP("frmControllerSettings", "Length of the Z travel."),
     QT_TRANSLATE_NOOP("frmControllerSettings", "Used by soft limits and by homing to bound its search. Measured from the homed position.")},
};

// The order gives the bit: X is 1, Y is 2 and Z is 4, so a mask of 5 selects X and Z. Reordering
// the letters would label the wrong axes.
const QStringList axisLetters{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};

// Names for the bits of a mask, lowest bit first. Rows of other kinds get an empty list, and so
// would a new Bitmask row until its names are added here.
QStringList bitsOf(const Row &row)
{
    if (row.kind == Kind::AxisMask)
        return axisLetters;
    // Two names for two bits, in step with the row's maximum of 3.
    if (row.number == 10)
        return {tr("Machine position"), tr("Buffer state")};
    return {};
}

// Translates at the moment of the call, so a definition keeps the language it was made in and has
// to be fetched again after a language change. The group name stays unset; table rows are grouped
// by the enum alone.
Definition definitionOf(const Row &row)
{
    Definition definition;
    definition.number = row.number;
    definition.name = tr(row.name);
    definition.unit = *row.unit ? tr(row.unit) : QString();
    definition.kind = row.kind;
    definition.minimum = row.minimum;
    definition.maximum = row.maximum;
    definition.group = row.group;
    definition.summary = tr(row.summary);
    definition.details = tr(row.details);
    definition.bits = bitsOf(row);
    return definition;
}

// Gives no value for empty text, for text with anything but a number in it, and for a decimal
// comma: "0.5" is read, "0,5" is not.
std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);   // C locale: the controller's own form
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives "from 3 to 255" for the step pulse time and "at least 0" where there is no upper limit.
QString rangeText(const Definition &definition)
{
    if (std::isinf(definition.maximum))
        return tr("at least %1").arg(definition.minimum);
    return tr("from %1 to %2").arg(definition.minimum).arg(definition.maximum);
}

// Masks and choices count as whole numbers because they are sent as a bit sum or an index. Decimal
// and Text are the kinds left out.
bool isWholeNumberKind(Kind kind)
{
    return kind == Kind::Integer || kind == Kind::Boolean || kind == Kind::AxisMask || kind == Kind::Bitmask
           || kind == Kind::Choice;
}

// The part of a bracketed frame after "[NAME:", split at '|'; empty when the line is another frame.
QStringList halFields(const QString &line, const QString &name)
{
    // The colon belongs to the match: without it a search for "SETTING" would also accept
    // "[SETTINGGROUP:" lines.
    const QString start = QLatin1Char('[') + name + QLatin1Char(':');
    if (!line.startsWith(start) || !line.endsWith(QLatin1Char(']')))
        return {};
    // Empty fields are kept, so each field stays at its fixed position when an earlier one is
    // blank. "[SETTINGGROUP:3|0|Limits]" gives "3", "0" and "Limits".
    return line.mid(start.size(), line.size() - start.size() - 1).split(QLatin1Char('|'));
}

// Maps the type number of a grblHAL setting frame to the kind that decides how its value is
// checked.
Kind halKind(int type)
{
    switch (type) {
    case 0: return Kind::Boolean;
    case 1: return Kind::Bitmask;
    case 2: return Kind::Bitmask;   // exclusive bit field: still one bit per name
    case 3: return Kind::Choice;
    case 4: return Kind::AxisMask;
    case 5: return Kind::Integer;
    case 6: return Kind::Decimal;
    // A type not listed above becomes Text, so its value can still be edited and sent, with only
    // the printable-character check applied.
    default: return Kind::Text;
    }
}

} // namespace

QString groupTitle(Group group)
{
    switch (group) {
    case Group::General: return tr("General");
    case Group::Motion: return tr("Motion");
    case Group::LimitsHoming: return tr("Limits and homing");
    case Group::SpindleLaser: return tr("Spindle and laser");
    case Group::Reports: return tr("Reports");
    // Leaves the switch for the shared return below. With no default label, a compiler can warn
    // when a new group lacks a title.
    case Group::Other: break;
    }
    return tr("Other settings");
}

// Keeps the order of the table and translates anew on each call.
QList<Definition> grblDefinitions()
{
    QList<Definition> definitions;
    for (const Row &row : grblRows)
        definitions << definitionOf(row);
    return definitions;
}

// A linear search that translates only the row it finds. A number outside the table gives no
// value, which mergedDefinition accepts as its "ours" argument.
std::optional<Definition> grblDefinition(int number)
{
    for (const Row &row : grblRows) {
        if (row.number == number)
            return definitionOf(row);
    }
    return std::nullopt;
}

// Reads "$110=500.000" as number 110 and value "500.000". An empty value is allowed, while lines
// such as "$N0=G21" do not match because digits must follow the dollar sign.
std::optional<SettingLine> parseSettingLine(const QString &line)
{
    // Five digits at most keep the number within an int, so the conversion below cannot overflow.
    // The pattern is compiled once and reused.
    static const QRegularExpression form(QStringLiteral("^\\$(\\d{1,5})=(.*)$"));
    const QRegularExpressionMatch match = form.match(line.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return SettingLine{match.captured(1).toInt(), match.captured(2).trimmed()};
}

// The inverse of parseSettingLine. The value goes in unchanged, so it should already have passed
// checkValue.
QString settingCommand(int number, const QString &value)
{
    // The value is inserted last on purpose: a "%1" inside it is then left alone, whereas a later
    // arg call would replace it.
    return QStringLiteral("$%1=%2").arg(number).arg(value);
}

// Tests run from form to range and the first failure supplies the message. The trimmed text is
// handed back in each case and is not reformatted, so "0.010" stays "0.010".
Check checkValue(const Definition &definition, const QString &text)
{
    const QString value = text.trimmed();
    if (definition.kind == Kind::Text) {
        // The controller reads a line of at most a few dozen printable characters.
        static const QRegularExpression printable(QStringLiteral("^[\\x21-\\x7e]([\\x20-\\x7e]*[\\x21-\\x7e])?$"));
        // Empty text is accepted for a Text setting, which allows it to be cleared. Spaces may
        // stand inside the value but not at its ends, and characters outside ASCII are refused.
        if (!value.isEmpty() && !printable.match(value).hasMatch())
            return {false, value, tr("Only plain printable characters can be sent.")};
        return {true, value, {}};
    }
    const std::optional<double> number = numberOf(value);
    if (!number)
        return {false, value, tr("Not a number.")};
    // Tests the value, not its spelling: "3.0" passes for a whole-number setting and "3.5" does
    // not.
    if (isWholeNumberKind(definition.kind) && *number != std::trunc(*number))
        return {false, value, tr("A whole number is needed.")};
    // The limits themselves are allowed. For the step pulse time, 3 and 255 pass, while 2 is
    // refused with "Out of range: from 3 to 255."
    if (*number < definition.minimum || *number > definition.maximum)
        return {false, value, tr("Out of range: %1.").arg(rangeText(definition))};
    return {true, value, {}};
}

// Compares by value where both texts are numbers, because the controller may print a value
// differently from how it was typed: "250" and "250.000" are the same. If either is not a number,
// the trimmed texts must match exactly, including case.
bool sameValue(const QString &a, const QString &b)
{
    const std::optional<double> x = numberOf(a);
    const std::optional<double> y = numberOf(b);
    // The tolerance is half a unit of the third decimal, so 0.0104 read back as "0.010" counts as
    // the same, while 0.011 does not.
    if (x && y)
        return std::abs(*x - *y) < 0.0005;
    return a.trimmed() == b.trimmed();
}

// Lists written settings that the controller does not hold, in ascending order of number. With 100
// written as "250" and 110 as "500", and only 100 read back as "250.000", the result is 110.
QList<int> settingsNotTaken(const QMap<int, QString> &written, const QMap<int, QString> &readBack)
{
    QList<int> notTaken;
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const auto held = readBack.constFind(it.key());
        // A setting missing from the read-back counts as not taken. The end test must come first,
        // since held may not be dereferenced there.
        if (held == readBack.constEnd() || !sameValue(*held, *it))
            notTaken << it.key();
    }
    return notTaken;
}

// Fills in only what the lines mention and resets nothing, so the caller has to pass a Firmware
// with suitable starting values. Lines may come in either order.
void readBuildInfo(const QStringList &lines, Firmware &firmware)
{
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("[VER:")) && line.endsWith(QLatin1Char(']'))) {
            // Skips the 5 characters of "[VER:" and drops the bracket, then keeps the part before
            // the first colon: "[VER:1.1h:Mill]" gives "1.1h", leaving out the user's own text.
            firmware.version = line.mid(5, line.size() - 6).section(QLatin1Char(':'), 0, 0);
        } else if (line.compare(QLatin1String("[FIRMWARE:grblHAL]"), Qt::CaseInsensitive) == 0) {
            firmware.name = QStringLiteral("grblHAL");
            firmware.hal = true;
        }
    }
}

// Writes a comment line and then one command per setting, in the order given. The leading
// semicolon matters: readBackup skips such lines, so the heading is not reported as rejected.
QString backupText(const QList<SettingLine> &settings, const Firmware &firmware, const QDateTime &when)
{
    // One arg call with three strings replaces the markers in a single pass, so a percent sign in
    // the firmware name or version is not taken for a marker.
    QString text = QStringLiteral("; Controller settings: %1 %2, saved %3\n")
                       .arg(firmware.name, firmware.version.isEmpty() ? QStringLiteral("(version unknown)") : firmware.version,
                            when.toString(Qt::ISODate));
    for (const SettingLine &setting : settings)
        text += settingCommand(setting.number, setting.value) + QLatin1Char('\n');
    return text;
}

// Reads what backupText writes, and hand-edited files as well. A bad line does not stop the
// reading; it is listed in rejected and the rest is still used. Repeated numbers are kept in file
// order, without merging.
Backup readBackup(const QString &text)
{
    Backup backup;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return left over from files with Windows line ends.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (const std::optional<SettingLine> setting = parseSettingLine(line))
            backup.settings << *setting;
        else
            backup.rejected << tr("line %1: %2").arg(i + 1).arg(line);
    }
    return backup;
}

// Lists the file's settings that would change something, in file order. With 100 at "250.000" and
// 110 at "500.000", a file holding 250 and 800 yields one entry, for 110. Settings the controller
// has but the file lacks are not mentioned.
QList<Difference> differences(const QMap<int, QString> &current, const QList<SettingLine> &file)
{
    QList<Difference> found;
    for (const SettingLine &setting : file) {
        const auto held = current.constFind(setting.number);
        if (held != current.constEnd() && sameValue(*held, setting.value))
            continue;
        // A number the controller does not have is reported too, with a null string as its current
        // value.
        found << Difference{setting.number, held != current.constEnd() ? *held : QString(), setting.value};
    }
    return found;
}

// Expects id, parent id and name, in that order; further fields are ignored. Both ids must be
// numbers, otherwise the line gives no value.
std::optional<HalGroup> parseHalGroup(const QString &line)
{
    const QStringList fields = halFields(line, QStringLiteral("SETTINGGROUP"));
    if (fields.size() < 3)
        return std::nullopt;
    bool idOk = false;
    bool parentOk = false;
    // Braces evaluate their parts from left to right and finish before the next statement, so both
    // flags are set when they are tested.
    HalGroup group{fields.at(0).toInt(&idOk), fields.at(1).toInt(&parentOk), fields.at(2)};
    if (!idOk || !parentOk)
        return std::nullopt;
    return group;
}

// Reads the fields by position: number, group id, name, unit, type, names of bits or choices,
// minimum, maximum. Only number and type must be valid. The other fields fall back to defaults, so
// a sparse description still gives a usable definition.
std::optional<Definition> parseHalSetting(const QString &line, const QMap<int, QString> &groups)
{
    const QStringList fields = halFields(line, QStringLiteral("SETTING"));
    // Eight fields must be present even if some are blank, since field 7 is read below without a
    // further check.
    if (fields.size() < 8)
        return std::nullopt;
    bool numberOk = false;
    bool typeOk = false;
    Definition definition;
    definition.number = fields.at(0).toInt(&numberOk);
    const int type = fields.at(4).toInt(&typeOk);
    if (!numberOk || !typeOk || definition.number < 0)
        return std::nullopt;
    // An id missing from the map gives an empty name, so the groups have to be collected before
    // the settings are parsed.
    definition.groupName = groups.value(fields.at(1).toInt());
    definition.name = fields.at(2);
    definition.unit = fields.at(3);
    definition.kind = halKind(type);
    // For other types field 5 is not a list of names, so it is left unread.
    if (definition.kind == Kind::Bitmask || definition.kind == Kind::Choice)
        definition.bits = fields.at(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A blank or unreadable limit becomes 0 below and no limit above. The branches that follow
    // narrow the upper one where the kind itself implies a bound.
    definition.minimum = numberOf(fields.at(6)).value_or(0.0);
    definition.maximum = numberOf(fields.at(7)).value_or(unbounded);
    if (definition.kind == Kind::AxisMask)
        definition.bits = axisLetters;   // the controller names no axes: the first three are ours
    // An on/off setting ends at 1 whatever the maximum field says. For masks and choices a maximum
    // stated by the controller wins, and one is derived only when field 7 holds no number.
    if (definition.kind == Kind::Boolean)
        definition.maximum = 1;
    else if (definition.kind == Kind::AxisMask && !numberOf(fields.at(7)))
        definition.maximum = std::pow(2.0, definition.bits.size()) - 1;
    else if (definition.kind == Kind::Bitmask && !definition.bits.isEmpty() && !numberOf(fields.at(7)))
        definition.maximum = std::pow(2.0, definition.bits.size()) - 1;
    else if (definition.kind == Kind::Choice && !definition.bits.isEmpty() && !numberOf(fields.at(7)))
        definition.maximum = definition.bits.size() - 1;
    return definition;
}

// Decides which source wins for one setting. The controller knows its own kind, limits and bits,
// so those are kept from its description, while the built-in table supplies the translated texts
// and the group.
Definition mergedDefinition(int number, const std::optional<Definition> &ours, const std::optional<Definition> &controller)
{
    // The number argument is used only here; otherwise it comes with the definition that is
    // returned.
    if (!ours && !controller) {
        Definition unknown;
        unknown.number = number;
        unknown.kind = Kind::Text;   // nobody describes it: sent as typed, checked by the controller
        return unknown;
    }
    if (!controller)
        return *ours;
    Definition merged = *controller;
    if (ours) {
        merged.name = ours->name;
        merged.summary = ours->summary;
        merged.details = ours->details;
        merged.group = ours->group;
        // The group now comes from the enum, so the controller's own group name is cleared rather
        // than left to contradict it.
        merged.groupName.clear();
        // Our unit only fills a gap, because the limits kept above are in the unit the controller
        // states.
        if (merged.unit.isEmpty())
            merged.unit = ours->unit;
    }
    return merged;
}

} // namespace ControllerSettings
