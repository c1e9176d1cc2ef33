// Any bytes as a .map file: the reader must never crash or hang, the grid it gives a window
// or the inspector holds only heights that are numbers or unmeasured, and a map it does not
// refuse holds none outside its probing range.
#include "heightmap/heightmapcompensation.h"
#include "heightmap/heightmapfile.h"
#include "heightmap/heightmapinterpolation.h"

#include <QBuffer>

#include <cmath>
#include <cstdlib>

namespace {

int longestRow(const HeightGrid &rows)
{
    int longest = 0;
    for (const QVector<double> &row : rows)
        longest = qMax(longest, row.size());
    return longest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const HeightmapFile::Content content = HeightmapFile::read(buffer);
    // A map that is not refused holds only heights of its probing range.
    const double low = std::fmin(content.settings.zBottom, content.settings.zTop);
    const double high = std::fmax(content.settings.zBottom, content.settings.zTop);
    for (const QVector<double> &row : content.rows) {
        for (const double height : row) {
            if (std::isinf(height) || (content.refusal.isEmpty() && !std::isnan(height) && (height < low || height > high)))
                std::abort();
        }
    }

    // The shape the window's spin boxes allow at the most, but no more than two past the
    // file's data: the cells beyond it are only unmeasured padding, and a grid of a million of
    // them made each input cost twenty times more without reaching any other code.
    const int columns = qBound(2, int(std::fmin(std::fabs(content.settings.gridX), 1000)),
                               qMin(1000, longestRow(content.rows) + 2));
    const int rows = qBound(2, int(std::fmin(std::fabs(content.settings.gridY), 1000)),
                            qMin(1000, content.rows.size() + 2));
    const HeightGrid grid = HeightmapFile::gridCells(content.rows, columns, rows);
    for (const QVector<double> &row : grid) {
        for (const double height : row) {
            if (std::isinf(height))
                std::abort();
        }
    }
    const double height = Heightmap::interpolateHeight(content.settings.border, grid, 1.5, -2.5);
    if (std::isinf(height))
        std::abort();
    return 0;
}
