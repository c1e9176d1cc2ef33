#pragma once

#include "tables/heightmaptablemodel.h"

#include <QRectF>
#include <QString>
#include <QStringList>

class QIODevice;

// The ".map" heightmap file: ";"-separated text lines ending in CR LF. Line 1 holds the
// border (x; y; width; height), line 2 the probe grid (points X; points Y; Z bottom; Z top),
// line 3 the interpolation (type; points X; points Y), and every further line one grid row,
// the lowest Y first.
namespace HeightmapFile {

struct Settings
{
    QRectF border;
    double gridX = 0;
    double gridY = 0;
    double zBottom = 0;
    double zTop = 0;
    int interpolationType = 0;
    double interpolationX = 0;
    double interpolationY = 0;
};

struct Content
{
    Settings settings;
    // The data lines as read, each cut or padded to the columns of its line; NaN where a
    // field is "nan", empty or not a number.
    HeightGrid rows;
    // False when one of the first three lines is missing or has a field that is not a number
    // (such a field reads as 0).
    bool settingsParsed = true;
    // One line per problem, with its 1-based line number.
    QStringList warnings;
    // Why the map must not be applied, naming its first bad cell: a height that is not finite
    // or lies outside the probing range (Z bottom to Z top). Empty for a usable map.
    QString refusal;
};

Content read(QIODevice &device);

// The cells of a columns × rows grid from the data lines: a missing line or field leaves its
// cell NaN, extra fields and lines are left out.
HeightGrid gridCells(const HeightGrid &dataRows, int columns, int rows);

// The text of the whole file for these settings and cells.
QByteArray text(const Settings &settings, const HeightGrid &grid);

// Writes through a temporary file that replaces fileName only once it is complete, so a
// failed save never costs the old file. On failure errorText says why.
bool write(const QString &fileName, const Settings &settings, const HeightGrid &grid, QString *errorText);

} // namespace HeightmapFile
