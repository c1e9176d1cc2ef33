#pragma once

#include <QByteArray>

// The widget states settings.ini keeps (window geometry, splitter, table header) checked
// before a widget reads them: Qt's readers take the sizes and counts such a state claims as
// they are, so one damaged value could abort or crash every start. A state that does not
// pass is not restored, and the widget keeps its default.
namespace WidgetStates {

// Longest side, in pixels, and most sections any state of this window holds.
constexpr int maximumSide = 100000;
constexpr int maximumSections = 1000;

bool geometryFits(const QByteArray &state);
bool splitterFits(const QByteArray &state);
bool headerFits(const QByteArray &state);

} // namespace WidgetStates
