#pragma once

#include <QString>

#include <optional>

// The settings' decisions as values: what a typed or stored number may be, and what of it
// reaches the application style sheet.
namespace SettingsRules {

// The frame rate and the font size are typed as whole numbers in 1 … 999.
constexpr int minimumTypedNumber = 1;
constexpr int maximumTypedNumber = 999;

// The number text stands for, when it is a whole number in range; nothing otherwise.
std::optional<int> typedNumber(const QString &text);

// The sheet with every "font-size: N" given the new size; the unit after it is kept.
QString withFontSize(const QString &styleSheet, int size);

} // namespace SettingsRules
