/*
 * Turns the controller's numbered settings into the limits the planner works with. Reading a
 * listing starts from the constructor's defaults, and apply overwrites one value at a time after
 * checking it, so a setting that is absent or refused keeps what was there before.
 */
#include "motion/machinelimits.h"

#include <QRegularExpression>

#include <cmath>

namespace motion {

MachineLimits::MachineLimits()
{
    maxRate.fill(500.0);
    acceleration.fill(10.0);
}

bool MachineLimits::apply(int number, double value)
{
    if (!std::isfinite(value))
        return false;
    // The range follows maxAxes, not axes: $113 is stored at index 3 even while axes is 3.
    const bool rate = number >= 110 && number < 110 + maxAxes;
    const bool accel = number >= 120 && number < 120 + maxAxes;
    // Zero rates or accelerations would make every move last forever.
    if ((rate || accel) && !(value > 0))
        return false;
    if (rate)
        maxRate[std::size_t(number - 110)] = value;
    else if (accel)
        acceleration[std::size_t(number - 120)] = value;
    else if (number == 11 && value >= 0)
        junctionDeviation = value;
    else if (number == 12 && value > 0)
        arcTolerance = value;
    else
        return false;
    return true;
}

MachineLimits MachineLimits::fromListing(const QString &text, QStringList *problems)
{
    static const QRegularExpression setting(QStringLiteral(R"(^\$(\d+)\s*=\s*([-+0-9.eE]+)\s*(?:[;(].*)?$)"));
    MachineLimits limits;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('(')))
            continue;
        const QRegularExpressionMatch match = setting.match(line);
        bool ok = false;
        const double value = match.hasMatch() ? match.captured(2).toDouble(&ok) : 0.0;
        if (!ok) {
            if (problems)
                *problems << QStringLiteral("line %1: not a $N=value setting: %2").arg(i + 1).arg(line);
            continue;
        }
        const int number = match.captured(1).toInt();
        // Numbers are sorted out first, so that a false from apply can only mean a bad value;
        // other settings pass without a problem.
        const bool used = (number >= 110 && number < 110 + maxAxes) || (number >= 120 && number < 120 + maxAxes)
                          || number == 11 || number == 12;
        // apply comes before the test of problems, so the value is stored even when no list was
        // given.
        if (used && !limits.apply(number, value) && problems)
            *problems << QStringLiteral("line %1: $%2 cannot be %3").arg(i + 1).arg(number).arg(match.captured(2));
    }
    return limits;
}

} // namespace motion
