#include "dialogue/statecolours.h"

#include "dialogue/statusreport.h"

#include <QtMath>

namespace StateColours {

namespace {

// Stopped for a fault in reds, moving in greens and blues, waiting in yellows; the rest in
// hues of their own. The text is black on the light colours and white on the dark ones.
// Style sheet colour names, which QColor reads as well.
struct Names
{
    const char *back;
    const char *fore;
};

const Names names[controllerStateCount] = {
    {"#795548", "white"},   // Unknown: brown
    {"#82b1ff", "black"},   // Idle: light blue
    {"#d50000", "white"},   // Alarm: red
    {"lime", "black"},      // Run
    {"#00e5ff", "black"},   // Home: cyan
    {"yellow", "black"},    // Hold:0
    {"yellow", "black"},    // Hold:1
    {"#ffab00", "black"},   // Queue: amber
    {"#b388ff", "black"},   // Check: violet
    {"#ff6d00", "black"},   // Door: orange
    {"#00e676", "black"},   // Jog: spring green
    {"#dce775", "black"},   // Dwell: pale olive
    {"#ff80ab", "black"},   // Tool: pink
};

const Names &namesOf(int state)
{
    return names[state >= 0 && state < controllerStateCount ? state : int(StateUnknown)];
}

double channelLuminance(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &colour)
{
    return 0.2126 * channelLuminance(colour.redF()) + 0.7152 * channelLuminance(colour.greenF())
           + 0.0722 * channelLuminance(colour.blueF());
}

} // namespace

Pair stateColours(int state)
{
    const Names &pair = namesOf(state);
    return {QColor(QLatin1String(pair.back)), QColor(QLatin1String(pair.fore))};
}

QString stateStyleSheet(int state)
{
    const Names &pair = namesOf(state);
    return QStringLiteral("background-color: %1; color: %2;").arg(QLatin1String(pair.back), QLatin1String(pair.fore));
}

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

} // namespace StateColours
