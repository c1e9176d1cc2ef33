#pragma once

#include "drawers/shaderdrawable.h"

#include <QPointF>
#include <QRectF>

class HeightMapTableModel;

// The probe grid: a blue point at every measured height, joined to its measured neighbours,
// and an orange post from Z top down to Z bottom at every unmeasured node.
class HeightMapGridDrawer : public ShaderDrawable
{
public:
    HeightMapGridDrawer();

    QPointF gridSize() const { return m_gridSize; }
    void setGridSize(const QPointF &gridSize);
    QRectF borderRect() const { return m_borderRect; }
    void setBorderRect(const QRectF &border);
    double zTop() const { return m_zTop; }
    void setZTop(double zTop);
    double zBottom() const { return m_zBottom; }
    void setZBottom(double zBottom);
    HeightMapTableModel *model() const { return m_model; }
    void setModel(HeightMapTableModel *model);

    bool rebuildVertices() override;

private:
    QPointF m_gridSize;
    QRectF m_borderRect;
    double m_zTop = 0;
    double m_zBottom = 0;
    HeightMapTableModel *m_model = nullptr;  // not owned
};
