#pragma once

#include <QString>

#include <array>
#include <optional>

// The decisions of jogging as values: which directions are held, the jog command for them
// (a step or one segment of a continuous jog), the rotary A/B commands, what the keys of
// keyboard control do, and the texts the operator reads. The main window feeds them the
// selectors, the settings and the events, and sends what they answer.

namespace JogRules {

// ---- Numbers in jog commands

// Fixed-point text (never an exponent, which the controller rejects) with at most
// significantDigits significant digits, trailing zeros dropped: 0.016666 → "0.01667" (4).
QString roundedNumberText(double value, int significantDigits);

// Fixed-point text that reads back as exactly value: a step of 123.45 stays "123.45".
QString exactNumberText(double value);

// ---- Held directions

// Two per axis, in axis order.
enum class Direction { XPlus, XMinus, YPlus, YMinus, ZPlus, ZMinus };

// The linear directions the operator holds, by button or key. Each direction counts once,
// so a release whose press was already forgotten (the window lost the focus meanwhile)
// cannot push the vector the other way.
class HeldDirections
{
public:
    // False when nothing changed (already held, or not held).
    bool press(Direction direction);
    bool release(Direction direction);
    void clear() { m_held = 0; }
    // Forgets both directions of one axis (0 X, 1 Y, 2 Z).
    void releaseAxis(int axis);
    bool isEmpty() const { return m_held == 0; }

    // jogVector: +1 or −1 on the axis of each held direction (opposites cancel).
    std::array<int, 3> vector() const;

private:
    unsigned m_held = 0;
};

// ---- Linear jog commands

// The step selector's text as a number: 0 (continuous mode) for "连续" or any other text
// that is not a number.
double stepValue(const QString &stepText);
// The feed selector's text as an integer (base 10); 0 when it is not one.
int feedValue(const QString &feedText);

struct JogCommand
{
    enum class Kind {
        Nothing,                // no direction held
        Step,                   // one move of the step on each held axis
        Segment,                // one short segment of a continuous jog
        RefusedAcceleration,    // continuous mode needs a positive acceleration
    };
    Kind kind = Kind::Nothing;
    QString text;
};

// The command for the held vector: step mode when step is not 0, else one continuous
// segment whose length lets the machine stop within about one planner's worth of motion.
// Examples: X+ with step 1 and feed 100 → "$J=G21G91X1Y0Z0F100"; continuous with feed 100
// and acceleration 10 → "$J=G21G91X0.01667Y0Z0F100".
JogCommand linearJogCommand(const std::array<int, 3> &vector, double step, int feed, int acceleration);

// The console line when continuous jogging is refused for the acceleration setting.
QString accelerationRefusalText(int acceleration);

// ---- Rotary axes A and B

enum class Rotary { APlus, AMinus, BPlus, BMinus };

// Length of one continuous A/B segment, repeated every rotaryRepeatMs while held.
constexpr double rotarySegment = 0.75;
constexpr int rotaryRepeatMs = 150;

// Continuous mode is the step item "连续", shown in the window's language (a typed 0 is a
// zero-length step). The settings file keeps the source text, whatever the language.
bool isContinuousItem(const QString &stepText);
QString continuousItemText();
// A step item as the settings file keeps it, and as the window shows it.
QString storedStepText(const QString &shownText);
QString shownStepText(const QString &storedText);

// One step move: "$J=G21G91B+5F100" for B+ with step 5 and feed 100.
QString rotaryStepCommand(Rotary rotary, double step, int feed);
// One continuous segment: "$J=G21G91B0.75F100" for B+ with feed 100.
QString rotarySegmentCommand(Rotary rotary, int feed);
// True for the text of a rotary segment, whichever its axis and direction.
bool isRotarySegmentCommand(const QString &command);

// ---- Keyboard control

// The direction a digit key moves while keyboard control is on (8 Y+, 2 Y−, 4 X−,
// 6 X+, 9 Z+, 3 Z−); compared by key code, so the keypad's digits act alike.
std::optional<Direction> directionForKey(int key);

enum class KeyAction {
    None,
    NextStep,        // 1
    PreviousStep,    // 7
    NextFeed,        // +
    PreviousFeed,    // -
    Stop,            // 5
    ToggleSpindle,   // 0
    SpindleFaster,   // *
    SpindleSlower,   // /
};
KeyAction keyAction(int key);

// ---- Texts

// "Jog" or, with keyboard control on, "Jog (1/100)" and "Jog (C/100)" in continuous mode.
QString jogTitle(bool keyboardControl, const QString &stepText, const QString &feedText);

// The step items the selector is filled with at start-up; index 3 ("1") is selected.
QStringList defaultStepItems();
constexpr int defaultStepIndex = 3;
// The feeds the selector holds when the settings store none; index 3 ("100") is selected.
QStringList defaultFeedItems();
constexpr int defaultFeedIndex = 3;

} // namespace JogRules
