#pragma once

#include <QColor>
#include <QVector3D>

// The one vertex record of every drawable: position, colour and a start vector that
// tells the shaders how to draw the vertex (see the constructors below).
struct VertexData
{
    QVector3D position;
    QVector3D color;
    QVector3D start;

    // Any start component above 65535 means "not a coordinate" to the shaders.
    static constexpr float marker = 65536.0f;

    static QVector3D colorVector(const QColor &color)
    {
        return QVector3D(float(color.redF()), float(color.greenF()), float(color.blueF()));
    }

    // Solid line end, or a point of the default size.
    static VertexData solid(const QVector3D &position, const QVector3D &color)
    {
        return {position, color, QVector3D(marker, marker, marker)};
    }

    // Dashed line end; both ends of a line carry the same start point.
    static VertexData dashed(const QVector3D &position, const QVector3D &color, const QVector3D &lineStart)
    {
        return {position, color, lineStart};
    }

    // Point drawn sizePixels wide.
    static VertexData point(const QVector3D &position, const QVector3D &color, double sizePixels)
    {
        return {position, color, QVector3D(marker, marker, float(sizePixels))};
    }

    // Vertex of a textured triangle with texture coordinates (u, v).
    static VertexData textured(const QVector3D &position, const QVector3D &color, float u, float v)
    {
        return {position, color, QVector3D(marker, u, v)};
    }
};

static_assert(sizeof(VertexData) == 36, "the shaders read three packed float triples");
