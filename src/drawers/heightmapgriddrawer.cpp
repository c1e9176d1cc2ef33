/*
 * Turns the table model's measured heights into points and connecting lines, and its NaN cells
 * into vertical posts. The setters store a value and request an update; rebuildVertices then reads
 * the model's grid afresh. Node spacing comes from the border rectangle and the grid's dimensions,
 * not from the stored grid size.
 */
#include "drawers/heightmapgriddrawer.h"

#include "tables/heightmaptablemodel.h"

#include <QtNumeric>

HeightMapGridDrawer::HeightMapGridDrawer()
{
    m_pointSize = 4.0;
}

void HeightMapGridDrawer::setGridSize(const QPointF &gridSize)
{
    m_gridSize = gridSize;
    requestUpdate();
}

void HeightMapGridDrawer::setBorderRect(const QRectF &border)
{
    m_borderRect = border;
    requestUpdate();
}

void HeightMapGridDrawer::setZTop(double zTop)
{
    m_zTop = zTop;
    requestUpdate();
}

void HeightMapGridDrawer::setZBottom(double zBottom)
{
    m_zBottom = zBottom;
    requestUpdate();
}

void HeightMapGridDrawer::setModel(HeightMapTableModel *model)
{
    m_model = model;
    requestUpdate();
}

bool HeightMapGridDrawer::rebuildVertices()
{
    // Both lists are emptied before the model is checked, so removing the model also removes the
    // old drawing.
    m_lines.clear();
    m_points.clear();
    if (!m_model)
        return true;

    const HeightGrid &grid = m_model->grid();
    const int rows = grid.size();
    const int cols = rows > 0 ? grid.first().size() : 0;
    // Nodes lie on both edges, so the steps are one fewer than the nodes: 5 columns over a width
    // of 100 are 25 apart. A single column or row gets step 0, which avoids a division by zero.
    const double stepX = cols >= 2 ? m_borderRect.width() / (cols - 1) : 0;
    const double stepY = rows >= 2 ? m_borderRect.height() / (rows - 1) : 0;
    auto node = [&](int r, int c, double z) {
        return QVector3D(float(m_borderRect.x() + c * stepX), float(m_borderRect.y() + r * stepY), float(z));
    };
    auto vertex = [&](const QVector3D &position, const QVector3D &color) {
        return VertexData::point(position, color, m_pointSize);
    };
    // The column count is that of the first row; cells that a shorter row lacks read as NaN and
    // count as unmeasured.
    auto height = [&](int r, int c) { return c < grid.at(r).size() ? grid.at(r).at(c) : qQNaN(); };

    const QVector3D blue(0, 0, 1), orange(1, 0.6f, 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double z = height(r, c);
            if (qIsNaN(z))
                addLine(vertex(node(r, c, m_zTop), orange), vertex(node(r, c, m_zBottom), orange));
            else
                m_points.append(vertex(node(r, c, z), blue));
        }
    }
    // Connections only between two measured nodes, first along the rows, then the columns.
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < cols; ++c) {
            if (!qIsNaN(height(r, c - 1)) && !qIsNaN(height(r, c)))
                addLine(vertex(node(r, c - 1, height(r, c - 1)), blue), vertex(node(r, c, height(r, c)), blue));
        }
    }
    for (int c = 0; c < cols; ++c) {
        for (int r = 1; r < rows; ++r) {
            if (!qIsNaN(height(r - 1, c)) && !qIsNaN(height(r, c)))
                addLine(vertex(node(r - 1, c, height(r - 1, c)), blue), vertex(node(r, c, height(r, c)), blue));
        }
    }
    return true;
}
