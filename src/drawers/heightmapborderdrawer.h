#pragma once

#include "drawers/shaderdrawable.h"

#include <QRectF>

// The outline of the probed rectangle, red at Z 0.
class HeightMapBorderDrawer : public ShaderDrawable
{
public:
    QRectF borderRect() const { return m_borderRect; }
    void setBorderRect(const QRectF &border);

    bool rebuildVertices() override;

private:
    QRectF m_borderRect;
};
