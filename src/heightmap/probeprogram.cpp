/*
 * Writes the G-code rows that probe a grid and maps a row of that text back to the grid point it
 * measured. Both directions share the serpentine column rule, and the row constants must match
 * what the writer emits, so a change to the preamble or to the rows per point has to be made on
 * both sides.
 */
#include "heightmap/probeprogram.h"

namespace ProbeProgram {

namespace {

constexpr int preambleRows = 4;
constexpr int rowsPerPoint = 3;
constexpr int probingMoveOffset = 1; // G0 X Y, then the probing move, then G0 Z

QString zText(double z)
{
    return QString::number(z, 'g', 6);
}

double gridStep(double size, int points)
{
    // One column or row has no gap to divide by; with step 0 its points lie on the border's start
    // edge.
    return points >= 2 ? size / (points - 1) : 0;
}

// Even grid rows run from left to right, odd ones back.
int serpentineColumn(int row, int i, int columns)
{
    return row % 2 == 0 ? i : columns - 1 - i;
}

} // namespace

QStringList lines(const Grid &grid, int probingFeed)
{
    const QString up = QStringLiteral("G0Z%1").arg(zText(grid.zTop));
    const QString probe = QStringLiteral("G38.2Z%1").arg(zText(grid.zBottom));
    QStringList program{QStringLiteral("G21G90F%1G0Z%2").arg(probingFeed).arg(zText(grid.zTop)),
                        QStringLiteral("G0X0Y0"), probe, up};

    const double stepX = gridStep(grid.border.width(), grid.columns);
    const double stepY = gridStep(grid.border.height(), grid.rows);
    for (int row = 0; row < grid.rows; ++row) {
        const double y = grid.border.y() + row * stepY;
        for (int i = 0; i < grid.columns; ++i) {
            const double x = grid.border.x() + serpentineColumn(row, i, grid.columns) * stepX;
            program << QStringLiteral("G0X%1Y%2").arg(x, 0, 'f', 3).arg(y, 0, 'f', 3) << probe << up;
        }
    }
    return program;
}

std::optional<GridPoint> probedPoint(int programRow, int columns, int rows)
{
    // With 3 columns and 2 rows, row 14 gives offset 9 and visit 3, hence grid row 1, column 2,
    // where the return pass begins. The preamble's own probe, row 2, gives -3 and so no point.
    const int offset = programRow - preambleRows - probingMoveOffset;
    if (columns < 1 || offset < 0 || offset % rowsPerPoint != 0)
        return std::nullopt;
    const int visit = offset / rowsPerPoint;
    if (visit >= columns * rows)
        return std::nullopt;
    const int row = visit / columns;
    return GridPoint{row, serpentineColumn(row, visit % columns, columns)};
}

} // namespace ProbeProgram
