// A ".map" file of any content through the heightmap reader, the grid the window makes of it
// and the text written back: nothing may crash, and the rows kept stay within the reader's
// bounds however long the file's lines are.
#include "heightmap/heightmapfile.h"

#include <QBuffer>

#include <cstdlib>

namespace {

// The window's grid spin boxes hold no more points than this.
constexpr int largestGrid = 1000;

int gridPoints(double value)
{
    return value >= 0 && value <= largestGrid ? int(value) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const HeightmapFile::Content content = HeightmapFile::read(device);
    if (content.rows.size() > largestGrid)
        std::abort();
    for (const QVector<double> &row : content.rows)
        if (row.size() > largestGrid)
            std::abort();
    const HeightGrid grid = HeightmapFile::gridCells(content.rows, gridPoints(content.settings.gridX),
                                                     gridPoints(content.settings.gridY));
    HeightmapFile::text(content.settings, grid);
    return 0;
}
