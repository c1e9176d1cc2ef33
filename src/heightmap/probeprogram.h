#pragma once

#include <QRectF>
#include <QStringList>

#include <optional>

// The probing program of a heightmap grid: a preamble with one probe at X0 Y0, then every grid
// point along a serpentine path (row 0 from left to right, row 1 back, ...), each visited with
// a rapid move at Z top, a probing move down to Z bottom and a rapid move back up.
namespace ProbeProgram {

struct Grid
{
    QRectF border;
    int columns = 0;
    int rows = 0;
    double zTop = 0;
    double zBottom = 0;
};

QStringList lines(const Grid &grid, int probingFeed);

struct GridPoint
{
    int row = 0;     // Y index
    int column = 0;  // X index
};

// The grid point whose probing move is program row programRow (0-based), or none when that
// row is not the probing move of a grid point.
std::optional<GridPoint> probedPoint(int programRow, int columns, int rows);

} // namespace ProbeProgram
