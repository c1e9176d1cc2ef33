/*
 * Names the integers that go out after "error:" and "ALARM:". They are plain enums inside
 * namespaces, so a value passes as int and prints directly while call sites still carry the
 * Status:: or Alarm:: prefix.
 */
#pragma once

// Numbers that travel on the wire: the controller's error replies and alarms.
namespace mirabel::sim {

namespace Status {
enum : int {
    Ok = 0,
    ExpectedCommandLetter = 1,
    BadNumberFormat = 2,
    InvalidStatement = 3,
    NegativeValue = 4,
    SettingDisabled = 5,
    SettingStepPulseMin = 6,
    IdleError = 8,
    SystemGcLock = 9,
    SoftLimitError = 10,
    Overflow = 11,
    MaxStepRateExceeded = 12,
    CheckDoor = 13,
    LineLengthExceeded = 14,
    TravelExceeded = 15,
    InvalidJogCommand = 16,
    UnsupportedCommand = 20,
    ModalGroupViolation = 21,
    UndefinedFeedRate = 22,
    CommandValueNotInteger = 23,
    AxisCommandConflict = 24,
    WordRepeated = 25,
    NoAxisWords = 26,
    InvalidLineNumber = 27,
    ValueWordMissing = 28,
    UnsupportedCoordSys = 29,
    G53InvalidMotionMode = 30,
    AxisWordsExist = 31,
    NoAxisWordsInPlane = 32,
    InvalidTarget = 33,
    ArcRadiusError = 34,
    NoOffsetsInPlane = 35,
    UnusedWords = 36,
    G43DynamicAxisError = 37,
    MaxValueExceeded = 38,
    ToolChangePending = 40, // grblHAL
    SettingOutOfRange = 52, // grblHAL
};
}

namespace Alarm {
// Alarms are sent as messages of their own, so their numbers may overlap the error codes: 2 is a
// soft limit here but a bad number format in Status.
enum : int {
    HardLimit = 1,
    SoftLimit = 2,
    AbortCycle = 3,
    ProbeFailInitial = 4,
    ProbeFailContact = 5,
    HomingFailReset = 6,
    HomingFailDoor = 7,
};
}

} // namespace mirabel::sim
