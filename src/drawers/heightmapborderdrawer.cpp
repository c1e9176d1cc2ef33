/*
 * Keeps one rectangle and, on each rebuild, replaces the line list with its four sides.
 */
#include "drawers/heightmapborderdrawer.h"

void HeightMapBorderDrawer::setBorderRect(const QRectF &border)
{
    m_borderRect = border;
    requestUpdate();
}

bool HeightMapBorderDrawer::rebuildVertices()
{
    m_lines.clear();
    const QVector3D red(1, 0, 0);
    const QRectF &b = m_borderRect;
    const QVector3D corners[] = {{float(b.x()), float(b.y()), 0},
                                 {float(b.x()), float(b.y() + b.height()), 0},
                                 {float(b.x() + b.width()), float(b.y() + b.height()), 0},
                                 {float(b.x() + b.width()), float(b.y()), 0}};
    // The modulo closes the outline: at i = 3 the end index is (3 + 1) % 4 = 0, the first corner.
    for (int i = 0; i < 4; ++i)
        addLine(VertexData::solid(corners[i], red), VertexData::solid(corners[(i + 1) % 4], red));
    return true;
}
