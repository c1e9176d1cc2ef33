/*
 * Judges whether a point lies on a piece by the detour a path from end to end makes through it,
 * which is zero on the piece itself.
 */
#include "parser/pathsegment.h"

namespace {

double distance(const QVector3D &a, const QVector3D &b)
{
    const double dx = double(a.x()) - double(b.x());
    const double dy = double(a.y()) - double(b.y());
    const double dz = double(a.z()) - double(b.z());
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

bool PathSegment::passesThrough(const QVector3D &p) const
{
    // The limit is on the detour, not on the sideways distance: beside the middle of a 10 mm
    // piece, a point 0.2 mm off adds about 0.008 and still passes.
    return distance(p, start) + distance(p, end) - distance(end, start) < 0.01;
}
