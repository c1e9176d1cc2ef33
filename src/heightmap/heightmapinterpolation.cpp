#include "heightmap/heightmapinterpolation.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QtNumeric>

#include <array>
#include <cmath>

namespace Heightmap {

namespace {

double gridStep(double size, int points)
{
    return points >= 2 ? size / (points - 1) : 0;
}

// Catmull-Rom between b and c, with a and d the neighbours outside them.
double catmullRom(double a, double b, double c, double d, double t)
{
    return b + 0.5 * t * ((c - a) + t * ((2 * a - 5 * b + 4 * c - d) + t * (3 * (b - c) + d - a)));
}

// The cell a grid position falls in, clamped to the first and the last cell so that points
// outside the border on any side extrapolate from the nearest cell. Negative positions
// must not reach cells before the first one: those do not exist.
int cellIndex(double position, int points)
{
    const double last = points - 2;
    return int(qBound(0.0, std::trunc(position), last));
}

// The four grid lines around cell index i: the outermost line is used twice at the edges.
std::array<int, 4> neighbourLines(int i, int points)
{
    return {i <= 0 ? i : i - 1, i, i + 1, i + 2 >= points ? i + 1 : i + 2};
}

} // namespace

double interpolateHeight(const QRectF &border, const HeightGrid &heights, double x, double y)
{
    const int rows = heights.size();
    const int cols = rows > 0 ? heights.first().size() : 0;
    if (cols < 2 || rows < 2)
        return qQNaN();
    const double gx = (x - border.x()) / gridStep(border.width(), cols);
    const double gy = (y - border.y()) / gridStep(border.height(), rows);
    if (!std::isfinite(gx) || !std::isfinite(gy))
        return qQNaN();

    const int ix = cellIndex(gx, cols);
    const int iy = cellIndex(gy, rows);
    const std::array<int, 4> c = neighbourLines(ix, cols);
    const std::array<int, 4> r = neighbourLines(iy, rows);
    const double tx = gx - ix;
    const double ty = gy - iy;

    double q[4];
    for (int k = 0; k < 4; ++k) {
        const QVector<double> &row = heights.at(r[k]);
        if (row.size() < cols)
            return qQNaN();
        q[k] = catmullRom(row.at(c[0]), row.at(c[1]), row.at(c[2]), row.at(c[3]), tx);
    }
    const double height = catmullRom(q[0], q[1], q[2], q[3], ty);
    // Far outside the grid the cubic runs off to infinity: that is no height either.
    return std::isfinite(height) ? height : qQNaN();
}

HeightGrid interpolationGrid(const QRectF &border, const HeightGrid &heights, int nx, int ny)
{
    const double stepX = gridStep(border.width(), nx);
    const double stepY = gridStep(border.height(), ny);
    HeightGrid grid(qMax(0, ny), QVector<double>(qMax(0, nx)));
    for (int i = 0; i < grid.size(); ++i) {
        for (int j = 0; j < grid[i].size(); ++j)
            grid[i][j] = interpolateHeight(border, heights, border.x() + j * stepX, border.y() + i * stepY);
    }
    return grid;
}

HeightGrid unmeasuredGrid(int nx, int ny)
{
    return HeightGrid(qMax(0, ny), QVector<double>(qMax(0, nx), qQNaN()));
}

QVector<PathSegment> subdivideSegment(const PathSegment &segment, const QRectF &border, int nx, int ny)
{
    const QVector3D v = segment.end - segment.start;
    const float length = v.length();
    if (qIsNaN(length))
        return {};

    const double sx = border.width() / (nx - 1);
    const double sy = border.height() / (ny - 1);
    const bool steep = sx / sy > std::abs(v.x()) / std::abs(v.y());
    double piece = std::abs(steep ? sy / (v.y() / length) : sx / (v.x() / length));
    if (qIsNaN(piece)) {
        qCDebug(lcProgram) << "ERROR length:" << segment.start << segment.end;
        return {};
    }
    // A border or cell of no size gives no piece length to cut by.
    if (!std::isfinite(piece) || piece <= 0)
        return {};

    double count = std::trunc(length / piece);
    if (count < 1)
        return {};
    // A long move over a tiny border would otherwise make pieces without end.
    if (count > MaxPiecesPerSegment) {
        count = MaxPiecesPerSegment;
        piece = length / count;
    }
    const QVector3D direction = v.normalized();
    const float pieceLength = float(piece);

    QVector<PathSegment> pieces;
    pieces.reserve(int(count) + 1);
    QVector3D start = segment.start;
    for (int i = 0; i < int(count); ++i) {
        PathSegment p = segment;
        p.start = start;
        p.end = start + direction * pieceLength;
        start = p.end;
        pieces.append(p);
    }
    if (start != segment.end) {
        PathSegment last = segment;
        last.start = start;
        last.end = segment.end;
        pieces.append(last);
    }
    return pieces;
}

bool insideBorder(const QRectF &border, double x, double y)
{
    constexpr double slack = 1e-3;
    const QRectF r = border.normalized();
    return x >= r.left() - slack && x <= r.right() + slack && y >= r.top() - slack && y <= r.bottom() + slack;
}

} // namespace Heightmap
