#pragma once

#include "drawers/shaderdrawable.h"
#include "tables/heightmaptablemodel.h"

#include <QRectF>

// The interpolated surface as a wireframe, coloured by height from blue (lowest) to red
// (highest) over the heights present.
class HeightMapInterpolationDrawer : public ShaderDrawable
{
public:
    QRectF borderRect() const { return m_borderRect; }
    // Takes effect with the next data.
    void setBorderRect(const QRectF &border) { m_borderRect = border; }
    const HeightGrid *interpolationData() const { return m_data; }
    // Not owned: the window keeps the grid alive while the drawer holds it.
    void setInterpolationData(const HeightGrid *data);

    bool rebuildVertices() override;

private:
    QRectF m_borderRect;
    const HeightGrid *m_data = nullptr;
};
