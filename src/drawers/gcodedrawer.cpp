#include "drawers/gcodedrawer.h"

#include "parser/gcodeviewparse.h"
#include "parser/pathsegment.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLTexture>

#include <algorithm>
#include <cmath>

namespace {

const QVector3D solidStart(VertexData::marker, VertexData::marker, VertexData::marker);

bool isFinite(const QVector3D &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y()) && std::isfinite(point.z());
}

// A move that ends where it starts (a dwell, a repeated position) has nothing to draw, and a
// program of millions of them would otherwise take two vertices each in memory and on the GL side.
bool staysInPlace(const PathSegment &segment)
{
    return segment.start == segment.end;
}

// Segments of one kind may be merged into one line.
int kindOf(const PathSegment &segment)
{
    return int(segment.rapid) + 2 * int(segment.zOnly);
}

int grayLightness(double value, int minimum, int maximum)
{
    // The minimum only scales; it is not subtracted from the value.
    const double lightness = 255 - (255.0 / (maximum - minimum)) * value;
    if (std::isnan(lightness)) // an empty range at value 0, or no value at all
        return 255;
    return int(std::clamp(std::trunc(lightness), 0.0, 255.0));
}

// The raster cell of a point at offset from the minimum corner. Points of a raster program lie
// on multiples of the cell size, which single-precision coordinates miss by a hair: without
// the allowance, whole rows would fall into the row below and leave stripes.
double rasterCell(double offset, double cellSize)
{
    return std::floor(offset / cellSize + 1e-3);
}

} // namespace

// The colours of one build, converted once instead of per segment.
struct GcodeDrawer::Palette
{
    const GcodeDrawer *drawer;
    QVector3D normal, drawn, highlight, zMovement;

    QVector3D colorOf(const PathSegment &segment) const
    {
        if (segment.done)
            return drawn;
        if (segment.highlight)
            return highlight;
        if (segment.rapid)
            return normal;
        if (segment.zOnly)
            return zMovement;
        if (drawer->m_grayscaleSegments)
            return VertexData::colorVector(drawer->segmentColor(segment));
        return normal;
    }
};

GcodeDrawer::GcodeDrawer(QObject *parent)
    : QObject(parent)
{
    setPointSize(6.0);
    connect(&m_timerVertexUpdate, &QTimer::timeout, this, &GcodeDrawer::onTimerVertexUpdate);
    m_timerVertexUpdate.start(100);
}

GcodeDrawer::~GcodeDrawer()
{
    deleteTexture();
}

void GcodeDrawer::deleteTexture()
{
    if (!m_texture)
        return;
    // GL objects can only be freed with a context; at shutdown there may be none left.
    if (QOpenGLContext::currentContext())
        m_texture->destroy();
    delete m_texture;
    m_texture = nullptr;
}

void GcodeDrawer::rebuildAll()
{
    m_pendingIndexes.clear();
    m_geometryPrepared = false;
    requestUpdate();
}

void GcodeDrawer::updateSegments(const QList<int> &indexes)
{
    m_pendingIndexes.append(indexes);
}

void GcodeDrawer::onTimerVertexUpdate()
{
    if (!m_pendingIndexes.isEmpty())
        requestUpdate();
}

QColor GcodeDrawer::segmentColor(const PathSegment &segment) const
{
    if (segment.done)
        return m_colorDrawn;
    if (segment.highlight)
        return m_colorHighlight;
    if (segment.rapid)
        return m_colorNormal;
    if (segment.zOnly)
        return m_colorZMovement;
    if (m_grayscaleSegments) {
        const double value = m_grayscaleCode == S ? segment.spindleSpeed : double(segment.start.z());
        const int lightness = grayLightness(value, m_grayscaleMin, m_grayscaleMax);
        return QColor::fromHsl(0, 0, lightness, 255);
    }
    return m_colorNormal;
}

GcodeDrawer::Palette GcodeDrawer::palette() const
{
    return {this, VertexData::colorVector(m_colorNormal), VertexData::colorVector(m_colorDrawn),
            VertexData::colorVector(m_colorHighlight), VertexData::colorVector(m_colorZMovement)};
}

QVector3D GcodeDrawer::flattened(const QVector3D &point) const
{
    return m_ignoreZ ? QVector3D(point.x(), point.y(), 0) : point;
}

QVector3D GcodeDrawer::extentSize() const
{
    if (!m_viewParser)
        return QVector3D(0, 0, 0);
    return m_viewParser->maximumCorner() - m_viewParser->minimumCorner();
}

QVector3D GcodeDrawer::extentMin() const
{
    return m_viewParser ? flattened(m_viewParser->minimumCorner()) : QVector3D(0, 0, 0);
}

QVector3D GcodeDrawer::extentMax() const
{
    return m_viewParser ? flattened(m_viewParser->maximumCorner()) : QVector3D(0, 0, 0);
}

bool GcodeDrawer::rebuildVertices()
{
    // Queued recolouring can only use vertex indexes of a completed full build.
    const bool fullBuild = !m_geometryPrepared || m_pendingIndexes.isEmpty();
    if (m_drawMode == Vectors)
        return fullBuild ? prepareVectors() : updateVectors();
    return fullBuild ? prepareRaster() : updateRaster();
}

void GcodeDrawer::clearGeometry()
{
    m_lines.clear();
    m_points.clear();
    m_triangles.clear();
    deleteTexture();
    m_image = QImage();
    m_pendingIndexes.clear();
    m_geometryPrepared = true;
}

// The first segment with a drawable end only places the start marker; returns the index
// after it.
int GcodeDrawer::addStartMarker(QVector<PathSegment> &segments)
{
    const QVector3D color = VertexData::colorVector(m_colorStart);
    for (int i = 0; i < segments.size(); ++i) {
        PathSegment &segment = segments[i];
        segment.firstVertex = -1;
        if (isFinite(segment.end)) {
            m_points.append(VertexData::point(flattened(segment.end), color, m_pointSize));
            return i + 1;
        }
    }
    return segments.size();
}

// With simplification, the following segments of the same kind join the line of segment
// first while their summed length stays below the precision. Members share the line's
// vertex index. Returns the last member.
int GcodeDrawer::lastOfGroup(QVector<PathSegment> &segments, int first, int vertexIndex) const
{
    int last = first;
    if (!m_simplify)
        return last;
    double length = segments[first].length();
    const int kind = kindOf(segments[first]);
    while (last + 1 < segments.size()) {
        PathSegment &next = segments[last + 1];
        length += next.length();
        if (length >= m_simplifyPrecision || kindOf(next) != kind || !isFinite(next.end))
            break;
        next.firstVertex = vertexIndex;
        ++last;
    }
    return last;
}

bool GcodeDrawer::prepareVectors()
{
    clearGeometry();
    if (!m_viewParser)
        return true;

    QVector<PathSegment> &segments = m_viewParser->segmentList();
    const int count = segments.size();
    qCDebug(lcView) << "preparing vectors" << this;
    qCDebug(lcView) << "lines count" << count;
    const Palette colors = palette();
    const QVector3D endColor = VertexData::colorVector(m_colorEnd);
    m_lines.reserve(2 * count);

    int i = addStartMarker(segments);
    while (i < count) {
        PathSegment &first = segments[i];
        if (!isFinite(first.start) || !isFinite(first.end)) {
            first.firstVertex = -1;
            ++i;
            continue;
        }
        if (staysInPlace(first)) {
            first.firstVertex = -1;
            if (i == count - 1)
                m_points.append(VertexData::point(flattened(first.end), endColor, m_pointSize));
            ++i;
            continue;
        }
        const int vertexIndex = m_lines.size();
        first.firstVertex = vertexIndex;
        const int last = lastOfGroup(segments, i, vertexIndex);

        const PathSegment &tail = segments[last];
        const QVector3D color = colors.colorOf(tail);
        const QVector3D start = first.rapid ? flattened(first.start) : solidStart; // rapids dashed
        addLine({flattened(first.start), color, start}, {flattened(tail.end), color, start});
        if (last == count - 1)
            m_points.append(VertexData::point(flattened(tail.end), endColor, m_pointSize));
        i = last + 1;
    }
    return true;
}

// Recolours the queued segments in the mapped buffer, keeping the lists in step with it.
bool GcodeDrawer::updateVectors()
{
    const QList<int> indexes = m_pendingIndexes;
    m_pendingIndexes.clear();
    VertexData *mapped = mapLines();
    const QVector<PathSegment> &segments = m_viewParser->segmentList();
    const Palette colors = palette();

    for (int index : indexes) {
        if (index < 0 || index >= segments.size())
            continue;
        const int c = segments[index].firstVertex;
        if (c < 0 || c + 1 >= m_lines.size())
            continue;
        const QVector3D color = colors.colorOf(segments[index]);
        m_lines[c].color = m_lines[c + 1].color = color;
        if (mapped)
            mapped[c].color = mapped[c + 1].color = color;
        noteRecolouredLine(c);
    }
    if (mapped)
        unmapLines();
    return mapped == nullptr; // without a mapping the changed lists must be uploaded whole
}

bool GcodeDrawer::prepareRaster()
{
    clearGeometry();
    if (!m_viewParser)
        return true;

    qCDebug(lcView) << "preparing raster" << this;
    const QVector3D size = m_viewParser->maximumCorner() - m_viewParser->minimumCorner();
    const double pixelSize = m_viewParser->shortestSegment();
    const double width = rasterCell(size.x(), pixelSize) + 1;
    const double height = rasterCell(size.y(), pixelSize) + 1;
    qCDebug(lcView) << "image info" << width << height << pixelSize;
    // Written so that NaN sizes fail too.
    const bool fits = width >= 1 && width <= MaxRasterSize && height >= 1 && height <= MaxRasterSize;
    if (fits) {
        m_image = QImage(int(width), int(height), QImage::Format_RGB888);
        m_image.fill(Qt::white);
        const QVector<PathSegment> &segments = m_viewParser->segmentList();
        qCDebug(lcView) << "lines count" << segments.size();
        for (const PathSegment &segment : segments) {
            if (isFinite(segment.end))
                setPixel(segment, segmentColor(segment));
        }
    }
    addRasterQuad(!m_image.isNull());
    m_imageChanged = true;
    return true;
}

// Two triangles over the XY extents, textured with the raster; without a raster the same
// six vertices are drawn as solid red lines, outlining the extents.
void GcodeDrawer::addRasterQuad(bool textured)
{
    const QVector3D minimum = extentMin();
    const QVector3D maximum = extentMax();
    if (!isFinite(minimum) || !isFinite(maximum))
        return; // nothing to draw
    const QVector3D red(1, 0, 0);
    auto corner = [&](float x, float y, float u, float v) {
        const QVector3D position(x, y, 0);
        return textured ? VertexData::textured(position, red, u, v) : VertexData::solid(position, red);
    };
    const float x0 = minimum.x(), y0 = minimum.y(), x1 = maximum.x(), y1 = maximum.y();
    QVector<VertexData> &target = textured ? m_triangles : m_lines;
    target = {corner(x0, y0, 0, 0), corner(x1, y1, 1, 1), corner(x0, y1, 0, 1),
              corner(x0, y0, 0, 0), corner(x1, y0, 1, 0), corner(x1, y1, 1, 1)};
}

bool GcodeDrawer::updateRaster()
{
    const QList<int> indexes = m_pendingIndexes;
    m_pendingIndexes.clear();
    if (m_image.isNull())
        return false;
    const QVector<PathSegment> &segments = m_viewParser->segmentList();
    for (int index : indexes) {
        if (index >= 0 && index < segments.size())
            setPixel(segments[index], segmentColor(segments[index]));
    }
    m_imageChanged = true;
    return false; // the texture changed, the vertices did not
}

// Writes only pixels that lie inside the image.
void GcodeDrawer::setPixel(const PathSegment &segment, const QColor &color)
{
    const QVector3D minimum = m_viewParser->minimumCorner();
    const double pixelSize = m_viewParser->shortestSegment();
    const double column = rasterCell(double(segment.end.x()) - minimum.x(), pixelSize);
    const double row = rasterCell(double(segment.end.y()) - minimum.y(), pixelSize);
    if (!(column >= 0 && column < m_image.width() && row >= 0 && row < m_image.height())) {
        qCDebug(lcView) << "Error updating pixel" << segment.end.x() << segment.end.y();
        return;
    }
    uchar *pixel = m_image.scanLine(int(row)) + 3 * int(column);
    pixel[0] = uchar(color.red());
    pixel[1] = uchar(color.green());
    pixel[2] = uchar(color.blue());
}

void GcodeDrawer::syncTexture()
{
    if (!m_imageChanged)
        return;
    m_imageChanged = false;
    if (m_image.isNull())
        return;
    if (!m_texture) {
        m_texture = new QOpenGLTexture(m_image);
        // Zoomed in, a raster shows its pixels as they are, without bleeding across the edges.
        m_texture->setMagnificationFilter(QOpenGLTexture::Nearest);
        m_texture->setWrapMode(QOpenGLTexture::ClampToEdge);
        return;
    }
    m_texture->setData(QOpenGLTexture::RGB, QOpenGLTexture::UInt8, m_image.constBits());
    m_texture->generateMipMaps();
}
