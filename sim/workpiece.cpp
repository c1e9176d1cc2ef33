/*
 * Decides whether a vertical cylindrical probe touches the stock or the boss, and parses the texts
 * that describe them. The contact tests compare heights first, then horizontal distances that
 * allow for the probe radius. The parsers write to the piece only after all numbers have passed
 * their checks.
 */
#include "workpiece.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mirabel::sim {

namespace {

// Contact is decided on the boundary itself, so a probe stopped at contact still reads it.
constexpr double contactTolerance = 1e-9;

std::optional<std::vector<double>> numbers(const QString &text, int count)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    std::vector<double> values;
    for (const QString &part : parts) {
        bool ok = false;
        const double value = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        values.push_back(value);
    }
    return values;
}

} // namespace

bool Workpiece::touches(double x, double y, double z) const
{
    return touchesStock(x, y, z) || touchesBoss(x, y, z);
}

bool Workpiece::touchesStock(double x, double y, double z) const
{
    // The probe extends upwards from z, so only the top face limits the height and z0 plays no
    // part.
    if (z > z1 + contactTolerance)
        return false;
    // Clamping gives the nearest point of the rectangle, at distance zero inside it. With x1 = y1
    // = 10 and a radius of 1, a probe at (11, 5) touches, but at (11, 11) the corner is 1.41 away
    // and it does not.
    const double dx = x - std::clamp(x, x0, x1);
    const double dy = y - std::clamp(y, y0, y1);
    if (std::hypot(dx, dy) > probeRadius + contactTolerance)
        return false;
    // Wholly inside the hole, the probe meets nothing of the stock.
    return !hole || std::hypot(x - hole->cx, y - hole->cy) + probeRadius >= hole->r - contactTolerance;
}

bool Workpiece::touchesBoss(double x, double y, double z) const
{
    return boss && z <= z1 + bossHeight + contactTolerance
           && std::hypot(x - boss->cx, y - boss->cy) <= boss->r + probeRadius + contactTolerance;
}

bool Workpiece::parseStock(const QString &text, Workpiece &piece)
{
    const QStringList corners = text.split(QLatin1Char(':'));
    if (corners.size() != 2)
        return false;
    const auto a = numbers(corners.at(0), 3);
    const auto b = numbers(corners.at(1), 3);
    if (!a || !b)
        return false;
    // Sorted because std::clamp in touchesStock() needs the lower bound first.
    piece.x0 = std::min((*a)[0], (*b)[0]);
    piece.y0 = std::min((*a)[1], (*b)[1]);
    piece.z0 = std::min((*a)[2], (*b)[2]);
    piece.x1 = std::max((*a)[0], (*b)[0]);
    piece.y1 = std::max((*a)[1], (*b)[1]);
    piece.z1 = std::max((*a)[2], (*b)[2]);
    return true;
}

bool Workpiece::parseHole(const QString &text, Workpiece &piece)
{
    const auto v = numbers(text, 3);
    if (!v || (*v)[2] <= 0)
        return false;
    piece.hole = Circle{(*v)[0], (*v)[1], (*v)[2]};
    return true;
}

bool Workpiece::parseBoss(const QString &text, Workpiece &piece)
{
    const auto v = numbers(text, 4);
    if (!v || (*v)[2] <= 0 || (*v)[3] <= 0)
        return false;
    piece.boss = Circle{(*v)[0], (*v)[1], (*v)[2]};
    piece.bossHeight = (*v)[3];
    return true;
}

} // namespace mirabel::sim
