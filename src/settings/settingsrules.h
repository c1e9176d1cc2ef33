#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The settings' decisions as values: what a typed or stored number may be, what of it
// reaches the application style sheet, which address the network test may ping, and which
// lines of settings.ini may reach Qt's reader.
namespace SettingsRules {

// The frame rate and the font size are typed as whole numbers, the frame rate in 1 … 999.
constexpr int minimumTypedNumber = 1;
constexpr int maximumTypedNumber = 999;

// The number text stands for, when it is a whole number in range; nothing otherwise.
std::optional<int> typedNumber(const QString &text);

// The font size in points: larger, the window outgrows a 1366 x 768 screen (at 10 points by
// a few pixels, at 999 it took gigabytes and the X server refused it), and the dialog to
// undo it is out of reach.
constexpr int minimumFontSize = 6;
constexpr int maximumFontSize = 9;
std::optional<int> fontSize(const QString &text);
// A stored size is brought into that range: files written when up to 12 points were offered
// keep the largest size rather than fall back to the default.
std::optional<int> storedFontSize(const QString &text);

// The sheet with every "font-size: N" given the new size; the unit after it is kept.
QString withFontSize(const QString &styleSheet, int size);

// The address of the controller field as four decimal groups of 0 … 255 ("010" reads as
// 10, never as octal); nothing when any group is missing, empty or out of range.
std::optional<QString> controllerAddress(const QString &text);

// settings.ini without the values in Qt's serialized form ("@Variant(…)"), which this
// window never writes: Qt reserves whatever size such a value claims before reading it, so
// one hostile line aborted every start. The keys of the dropped lines take their defaults.
struct CleanedIni {
    QByteArray text;
    QStringList droppedKeys;
};
CleanedIni withoutSerializedValues(const QByteArray &ini);

// False for a file Qt's INI reader would misread as a whole: text in UTF-16 or UTF-32 (a
// byte order mark of its own, or NUL bytes between the characters) read as UTF-8 gives no
// key of this window, and writing over it would lose every setting the operator made.
bool readableAsIni(const QByteArray &ini);

} // namespace SettingsRules
