#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Status reports ("<Idle|MPos:...|FS:...>") as values: parsing one report, merging it into
// what is known of the controller, and the table of machine states.

enum ControllerState {
    StateUnknown = 0,
    StateIdle,
    StateAlarm,
    StateRun,
    StateHome,
    StateHold0,
    StateHold1,
    StateQueue,
    StateCheck,
    StateDoor,
    StateJog,
    StateDwell,
    StateTool,
};
constexpr int controllerStateCount = 13;

struct ControllerStateInfo
{
    const char *name;         // as reported by the controller
    const char *caption;      // for txtStatus, translatable
    const char *stateText;    // for new_txt_zhuangtai, translatable
};

const ControllerStateInfo &controllerStateInfo(int state);
// Index of an exact state name; 0 (Unknown) for any name not in the table.
int controllerStateIndex(const QString &name);
QStringList statusNames();
// Translated, in the main window's context.
QString statusCaption(int state);
QString statusStateText(int state);
// "background-color: %1; color: %2;" with the state's colours.
QString statusStyleSheet(int state);
// Hold:0, Hold:1 or Queue: the job is paused.
bool isHoldState(int state);

constexpr int maxAxes = 5;   // X, Y, Z and the rotary A, B

// Axis values of one field as reported: the text as sent and its number (0 when not one).
struct AxisValues
{
    int count = 0;                       // 3, or 5 with the rotary option
    std::array<QString, maxAxes> texts{};
    std::array<double, maxAxes> values{};
};

struct Overrides
{
    int feed = 100;
    int rapid = 100;
    int spindle = 100;
};

// One report, field by field; an absent field is an empty optional.
struct StatusReport
{
    QString stateName;                   // e.g. "Hold:0"
    int state = StateUnknown;
    std::optional<AxisValues> machinePosition;   // MPos
    std::optional<AxisValues> workPosition;      // WPos (controllers set to report it)
    std::optional<AxisValues> workOffset;        // WCO
    std::optional<QString> feed;                 // FS first value, or F
    std::optional<QString> spindleSpeed;         // FS second value
    std::optional<int> plannerBlocksFree;        // Bf
    std::optional<int> rxBytesFree;
    std::optional<Overrides> overrides;          // Ov
    std::optional<QString> pins;                 // Pn
    std::optional<QString> accessories;          // A
};

// Parses a report line (trimmed, starting with "<"). With useRotary the position fields
// carry five values, else three; numbers read without regard to the locale.
StatusReport parseStatusReport(const QString &line, bool useRotary);

// What is known of the controller after the latest report.
struct ControllerStatus
{
    int state = StateUnknown;
    bool hasMachinePosition = false;
    AxisValues machinePosition;          // as last reported (or derived from WPos + WCO)
    AxisValues workOffset;               // the last offset reported; 0 until the first
    std::array<double, maxAxes> workPosition{};
    QString feed;
    QString spindleSpeed;
    bool hasOverrides = false;
    Overrides overrides;
    QString pins;                        // updated together with the overrides
    QString accessories;                 // updated together with the overrides
    bool spindleOn = false;              // accessories hold S or C
    bool spindleClockwise = false;       // accessories hold S
};

// Merges a report into the last known status: fields the controller sends only now and
// then (WCO, Ov with Pn and A) keep their last value when absent; the work position is
// machine position minus the kept offset.
ControllerStatus mergeStatusReport(const ControllerStatus &last, const StatusReport &report);

// Fixed-point text of a position: 3 decimals in millimetres, 4 in inches.
QString formatPosition(double value, bool inches);

// "PS: %1" for the pins, " / " and "AS: %1" for the accessories (translatable).
QString pinStateText(const ControllerStatus &status);
// "F/S: %1 / %2" (translatable); empty when no speed was reported yet.
QString speedStateText(const ControllerStatus &status);

// Millimetres from a value in the program's units.
inline double toMetric(double value, bool inches) { return inches ? value * 25.4 : value; }

// When to ask for a status report: one request outstanding at a time, but a request or
// report lost on the line does not stop the polling for good: after silentIntervals
// intervals without a report the next tick asks again, and the controller counts as silent.
class StatusPoll
{
public:
    static constexpr int silentIntervals = 3;

    bool shouldRequest(qint64 nowMs, int intervalMs) const;
    void requested(qint64 nowMs);
    void answered();
    // True once the oldest unanswered request has waited silentIntervals intervals.
    bool controllerSilent(qint64 nowMs, int intervalMs) const;
    // Back to the start: nothing outstanding (after a reset).
    void reset();

    bool statusAnswered() const { return m_answered; }

private:
    bool m_answered = true;
    qint64 m_waitingSinceMs = 0;   // the first request not answered yet
    qint64 m_lastRequestMs = 0;
};

// The state line shown while the controller does not answer status requests.
QString silentControllerCaption();
