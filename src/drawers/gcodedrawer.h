#pragma once

#include "drawers/shaderdrawable.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QTimer>

class GcodeViewParse;
struct PathSegment;

// The program's toolpath. Vectors mode draws every segment (or a run of short ones merged)
// as a coloured line, rapids dashed; raster mode lays one pixel per segment end in an image
// textured over the XY extents. While a job runs, marked segments are recoloured in place
// on the next upload instead of rebuilding everything.
class GcodeDrawer : public QObject, public ShaderDrawable
{
    Q_OBJECT

public:
    enum DrawMode { Vectors = 0, Raster = 1 };
    enum GrayscaleCode { S = 0, Z = 1 };

    // Neither side of a raster may exceed this many pixels.
    static constexpr int MaxRasterSize = 8192;

    explicit GcodeDrawer(QObject *parent = nullptr);
    ~GcodeDrawer() override;

    GcodeViewParse *viewParser() const { return m_viewParser; }
    void setViewParser(GcodeViewParse *viewParser) { m_viewParser = viewParser; }

    DrawMode drawMode() const { return m_drawMode; }
    void setDrawMode(DrawMode mode) { m_drawMode = mode; }
    bool simplify() const { return m_simplify; }
    void setSimplify(bool simplify) { m_simplify = simplify; }
    double simplifyPrecision() const { return m_simplifyPrecision; }
    void setSimplifyPrecision(double precision) { m_simplifyPrecision = precision; }
    bool ignoreZ() const { return m_ignoreZ; }
    void setIgnoreZ(bool ignoreZ) { m_ignoreZ = ignoreZ; }
    bool grayscaleSegments() const { return m_grayscaleSegments; }
    void setGrayscaleSegments(bool on) { m_grayscaleSegments = on; }
    GrayscaleCode grayscaleCode() const { return m_grayscaleCode; }
    void setGrayscaleCode(GrayscaleCode code) { m_grayscaleCode = code; }
    int grayscaleMin() const { return m_grayscaleMin; }
    void setGrayscaleMin(int value) { m_grayscaleMin = value; }
    int grayscaleMax() const { return m_grayscaleMax; }
    void setGrayscaleMax(int value) { m_grayscaleMax = value; }

    QColor colorNormal() const { return m_colorNormal; }
    void setColorNormal(const QColor &color) { m_colorNormal = color; }
    QColor colorDrawn() const { return m_colorDrawn; }
    void setColorDrawn(const QColor &color) { m_colorDrawn = color; }
    QColor colorHighlight() const { return m_colorHighlight; }
    void setColorHighlight(const QColor &color) { m_colorHighlight = color; }
    QColor colorZMovement() const { return m_colorZMovement; }
    void setColorZMovement(const QColor &color) { m_colorZMovement = color; }
    QColor colorStart() const { return m_colorStart; }
    void setColorStart(const QColor &color) { m_colorStart = color; }
    QColor colorEnd() const { return m_colorEnd; }
    void setColorEnd(const QColor &color) { m_colorEnd = color; }

    // Drops queued recolouring and rebuilds everything at the next paint.
    void rebuildAll();
    // Queues segments (by index in the list) whose marks changed, for recolouring in place.
    void updateSegments(const QList<int> &indexes);
    // True once the segments carry valid vertex indexes, until the next rebuildAll.
    bool geometryPrepared() const { return m_geometryPrepared; }

    QColor segmentColor(const PathSegment &segment) const;
    // The raster of the last raster build; null when it would exceed MaxRasterSize.
    const QImage &image() const { return m_image; }

    bool rebuildVertices() override;
    // Vectors change between builds only by recolouring; a raster changes its texture.
    bool cacheable() const override { return m_drawMode == Vectors; }
    QVector3D extentSize() const override;
    QVector3D extentMin() const override;
    QVector3D extentMax() const override;

public slots:
    void onTimerVertexUpdate();

protected:
    void syncTexture() override;

private:
    struct Palette;
    Palette palette() const;
    QVector3D flattened(const QVector3D &point) const;
    void deleteTexture();
    void clearGeometry();
    int addStartMarker(QVector<PathSegment> &segments);
    int lastOfGroup(QVector<PathSegment> &segments, int first, int vertexIndex) const;
    bool prepareVectors();
    bool updateVectors();
    bool prepareRaster();
    bool updateRaster();
    void addRasterQuad(bool textured);
    void setPixel(const PathSegment &segment, const QColor &color);

    GcodeViewParse *m_viewParser = nullptr;
    DrawMode m_drawMode = Vectors;
    bool m_simplify = false;
    double m_simplifyPrecision = 0;
    bool m_ignoreZ = false;
    bool m_grayscaleSegments = false;
    GrayscaleCode m_grayscaleCode = S;
    int m_grayscaleMin = 0;
    int m_grayscaleMax = 255;
    QColor m_colorNormal;
    QColor m_colorDrawn;
    QColor m_colorHighlight;
    QColor m_colorZMovement;
    QColor m_colorStart;
    QColor m_colorEnd;
    QTimer m_timerVertexUpdate;
    QImage m_image;
    bool m_imageChanged = false;
    QList<int> m_pendingIndexes;
    bool m_geometryPrepared = false;
};
