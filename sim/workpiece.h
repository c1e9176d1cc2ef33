#pragma once

#include <QString>

#include <optional>

namespace mirabel::sim {

// A block of stock on the table, optionally with a round hole through it and a round boss on
// its top, in machine millimetres. The probe is a vertical cylinder of the tip's radius whose
// bottom is the machine position, so it meets a side wall with its flank and a top with its
// bottom, the way a touch at one point of a round tip measures.
struct Workpiece
{
    struct Circle
    {
        double cx = 0.0;
        double cy = 0.0;
        double r = 0.0;
    };

    double x0 = 0.0, y0 = 0.0, z0 = 0.0; // lowest corner
    double x1 = 0.0, y1 = 0.0, z1 = 0.0; // highest corner: z1 is the top face
    std::optional<Circle> hole;
    std::optional<Circle> boss;
    double bossHeight = 0.0;             // above the top face
    double probeRadius = 0.0;

    // Whether a probe whose bottom centre is at (x, y, z) touches the stock or the boss.
    bool touches(double x, double y, double z) const;

    // Readers of the command-line forms; false (and the value left alone) when malformed.
    // "X0,Y0,Z0:X1,Y1,Z1" in any corner order.
    static bool parseStock(const QString &text, Workpiece &piece);
    // "CX,CY,R" with R > 0.
    static bool parseHole(const QString &text, Workpiece &piece);
    // "CX,CY,R,H" with R > 0 and H > 0.
    static bool parseBoss(const QString &text, Workpiece &piece);

private:
    bool touchesStock(double x, double y, double z) const;
    bool touchesBoss(double x, double y, double z) const;
};

} // namespace mirabel::sim
