/*
 * Draws a grid of heights as lines between neighbouring nodes, along the rows and along the
 * columns. Each rebuild first scans the grid for its lowest and highest value; vertices are then
 * coloured by their place in that range. NaN cells take no part in the range and leave gaps in the
 * wireframe.
 */
#include "drawers/heightmapinterpolationdrawer.h"

#include <QColor>
#include <QtNumeric>

namespace {

struct HeightRange
{
    // NaN stands for no height seen yet. rangeOf has to test for it, since comparing with NaN is
    // false and would never replace it.
    double lowest = qQNaN();
    double highest = qQNaN();
};

HeightRange rangeOf(const HeightGrid &grid)
{
    HeightRange range;
    for (const QVector<double> &row : grid) {
        for (const double z : row) {
            if (qIsNaN(z))
                continue;
            if (qIsNaN(range.lowest) || z < range.lowest)
                range.lowest = z;
            if (qIsNaN(range.highest) || z > range.highest)
                range.highest = z;
        }
    }
    return range;
}

// Hue 0 (red) at the highest point to 0.67 (blue) at the lowest; a surface of one height
// has no scale and is drawn green, the middle of it.
QVector3D heightColor(double z, const HeightRange &range)
{
    const double span = range.highest - range.lowest;
    // For heights from -1 to 3 the span is 4: z = 3 gives hue 0, z = 1 gives 2 * 0.67 / 4 = 0.335
    // and z = -1 gives 0.67.
    const double hue = span > 0 ? (range.highest - z) * 0.67 / span : 0.335;
    return VertexData::colorVector(QColor::fromHsvF(qBound(0.0, hue, 1.0), 1, 1, 1));
}

} // namespace

void HeightMapInterpolationDrawer::setInterpolationData(const HeightGrid *data)
{
    m_data = data;
    requestUpdate();
}

bool HeightMapInterpolationDrawer::rebuildVertices()
{
    m_lines.clear();
    if (!m_data || m_data->isEmpty())
        return true;

    const HeightGrid &grid = *m_data;
    const int rows = grid.size();
    const int n = grid.first().size();
    const double stepX = n >= 2 ? m_borderRect.width() / (n - 1) : 0;
    const double stepY = rows >= 2 ? m_borderRect.height() / (rows - 1) : 0;
    const HeightRange range = rangeOf(grid);
    // Rows shorter than the first are read as if filled up with NaN.
    auto height = [&](int i, int j) { return j < grid.at(i).size() ? grid.at(i).at(j) : qQNaN(); };
    auto vertex = [&](int i, int j) {
        const double z = height(i, j);
        const QVector3D position(float(m_borderRect.x() + j * stepX), float(m_borderRect.y() + i * stepY), float(z));
        return VertexData::solid(position, heightColor(z, range));
    };

    for (int i = 0; i < rows; ++i) {
        for (int j = 1; j < n; ++j) {
            if (!qIsNaN(height(i, j - 1)) && !qIsNaN(height(i, j)))
                addLine(vertex(i, j - 1), vertex(i, j));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 1; i < rows; ++i) {
            if (!qIsNaN(height(i - 1, j)) && !qIsNaN(height(i, j)))
                addLine(vertex(i - 1, j), vertex(i, j));
        }
    }
    return true;
}
