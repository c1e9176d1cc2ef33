#pragma once

#include "parser/pathsegment.h"
#include "tables/heightmaptablemodel.h"

#include <QRectF>
#include <QVector>

// Heights between the measured grid points, and the cutting of the tool path into pieces no
// longer than one interpolation cell. Values in, values out.
namespace Heightmap {

// No segment is cut into more pieces than this, whatever the border and the point counts.
constexpr int MaxPiecesPerSegment = 100000;

// Bicubic (Catmull-Rom) height at (x, y) from the 4 × 4 grid points around it; the outermost
// grid line is used twice at the edges, and points outside the border extrapolate from the
// nearest cell. NaN when one of the sixteen heights is unmeasured, when the grid has fewer
// than two columns or rows, when the border has no size, or when the result is not finite.
double interpolateHeight(const QRectF &border, const HeightGrid &heights, double x, double y);

// ny rows of nx heights spread evenly over the border (row i at Y = border y + i × step Y).
HeightGrid interpolationGrid(const QRectF &border, const HeightGrid &heights, int nx, int ny);
// The same shape, every height NaN.
HeightGrid unmeasuredGrid(int nx, int ny);

// The segment cut into pieces of one interpolation cell (along Y when it runs steeper than
// the cell diagonal, along X otherwise), plus a last shorter piece to its end; each piece is
// a copy of the segment with its own start and end. Empty when the segment is shorter than
// one piece or has no length: it is then kept as it is.
QVector<PathSegment> subdivideSegment(const PathSegment &segment, const QRectF &border, int nx, int ny);

// True when (x, y) lies within the border (a thousandth of a millimetre of slack).
bool insideBorder(const QRectF &border, double x, double y);

} // namespace Heightmap
