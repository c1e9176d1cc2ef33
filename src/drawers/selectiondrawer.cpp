/*
 * Rebuilds a list of one point from the stored position, colour and size.
 */
#include "drawers/selectiondrawer.h"

SelectionDrawer::SelectionDrawer()
{
    setPointSize(6.0);
}

bool SelectionDrawer::rebuildVertices()
{
    m_points.clear();
    m_points.append(VertexData::point(m_markerPosition, VertexData::colorVector(m_color), pointSize()));
    return true;
}
