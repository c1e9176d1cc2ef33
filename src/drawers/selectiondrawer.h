#pragma once

#include "drawers/shaderdrawable.h"

#include <QColor>
#include <QVector3D>

// One marker point at the end of the program line selected in the table. At the marker
// value position (nothing selected) the point lies far outside every program.
class SelectionDrawer : public ShaderDrawable
{
public:
    SelectionDrawer();

    // Store only: the caller requests the update.
    QVector3D markerPosition() const { return m_markerPosition; }
    void setMarkerPosition(const QVector3D &position) { m_markerPosition = position; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    bool rebuildVertices() override;

private:
    QVector3D m_markerPosition{VertexData::marker, VertexData::marker, VertexData::marker};
    QColor m_color;
};
