#pragma once

#include "parser/pathsegment.h"
#include "tables/heightmaptablemodel.h"

#include <QRectF>
#include <QStringList>
#include <QVector>

#include <functional>

class GCodeTableModel;

// Bending a program onto a heightmap, in three stages on the program's segment list: cut the
// path into pieces of one interpolation cell, raise every piece end by the interpolated
// height, and rewrite every motion row as straight moves through the raised points.
namespace Heightmap {

// Thrown out of the stages by a progress callback when the operator aborts; the stages leave
// the segment list partly cut or raised, so the caller re-parses the program.
struct CancelException
{
};

// Called with the loop position (a multiple of 1000) and the current maximum.
using Progress = std::function<void(int position, int maximum)>;

// What stage 2 found at a piece's end.
enum PieceMark : quint8 {
    Measured = 0,
    Unmeasured = 1,      // no height: the piece keeps the program's own Z
    OutsideBorder = 2,   // beyond the probed border: the height is extrapolated
};

struct Surface
{
    QRectF border;
    HeightGrid heights;
    int interpolationX = 2;
    int interpolationY = 2;
};

// Stage 1: every segment that is not a Z-only move and is longer than one cell is replaced,
// at its place, by its pieces.
void subdivideSegments(QVector<PathSegment> &segments, const Surface &surface, const Progress &progress = {});

// Stage 2: every piece end (and the first start) gets the interpolated height added to its Z;
// every start becomes the previous end. Returns one PieceMark combination per segment.
QVector<quint8> raiseSegments(QVector<PathSegment> &segments, const Surface &surface,
                              const Progress &progress = {});

struct RewriteResult
{
    QStringList commands;        // the compensated rows, without the trailing empty row
    int unmeasuredRows = 0;      // rows with a piece where no height could be interpolated
    int firstUnmeasuredRow = 0;  // 1-based, 0 for none
    int outsideRows = 0;         // rows with a piece beyond the probed border
    int firstOutsideRow = 0;     // 1-based, 0 for none
};

// Stage 3: the program's rows (the model's trailing empty row left out) rewritten from the
// raised segments. Rows without a new point, non-motion rows and rows whose point has no
// segment are copied unchanged; no row is ever left out.
RewriteResult rewriteProgram(const GCodeTableModel &program, const QVector<PathSegment> &segments,
                             const QVector<quint8> &marks, const Progress &progress = {});

// The three stages at once, for callers without a progress dialog.
RewriteResult compensate(const GCodeTableModel &program, QVector<PathSegment> &segments, const Surface &surface);

} // namespace Heightmap
