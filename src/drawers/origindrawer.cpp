/*
 * Fills the line list from constant coordinates: for each axis a shaft of 9 units and a closed
 * triangle with its tip at 10, then a square of side 2 centred on the origin.
 */
#include "drawers/origindrawer.h"

bool OriginDrawer::rebuildVertices()
{
    m_lines.clear();
    const QVector3D red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
    auto line = [this](const QVector3D &color, const QVector3D &from, const QVector3D &to) {
        addLine(VertexData::solid(from, color), VertexData::solid(to, color));
    };

    line(red, {0, 0, 0}, {9, 0, 0});
    line(red, {10, 0, 0}, {8, 0.5, 0});
    line(red, {8, 0.5, 0}, {8, -0.5, 0});
    line(red, {8, -0.5, 0}, {10, 0, 0});

    line(green, {0, 0, 0}, {0, 9, 0});
    line(green, {0, 10, 0}, {0.5, 8, 0});
    line(green, {0.5, 8, 0}, {-0.5, 8, 0});
    line(green, {-0.5, 8, 0}, {0, 10, 0});

    line(blue, {0, 0, 0}, {0, 0, 9});
    // This arrowhead lies in the plane Y = 0, so a view along X shows it edge-on.
    line(blue, {0, 0, 10}, {0.5, 0, 8});
    line(blue, {0.5, 0, 8}, {-0.5, 0, 8});
    line(blue, {-0.5, 0, 8}, {0, 0, 10});

    line(red, {1, 1, 0}, {-1, 1, 0});
    line(red, {-1, 1, 0}, {-1, -1, 0});
    line(red, {-1, -1, 0}, {1, -1, 0});
    line(red, {1, -1, 0}, {1, 1, 0});
    return true;
}
