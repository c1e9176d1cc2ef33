#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace motion {

constexpr int maxAxes = 5;
using Axes = std::array<double, maxAxes>;

// What the controller's planner needs of its `$` settings, with the controller's defaults.
struct MachineLimits
{
    int axes = 3;
    Axes maxRate{};              // $110…: mm/min
    Axes acceleration{};         // $120…: mm/s²
    double junctionDeviation = 0.01; // $11: mm
    double arcTolerance = 0.002;     // $12: mm

    MachineLimits();
    // Takes one `$number=value`; false for a number the planner does not use or a value the
    // controller would refuse (not positive where it must be).
    bool apply(int number, double value);
    // Reads a `$$` listing: `$N=value` a line; blank lines and comments (`;`, `(`) are skipped.
    // Lines that do not read are described in problems, which may be null.
    static MachineLimits fromListing(const QString &text, QStringList *problems = nullptr);
};

} // namespace motion
