#pragma once

#include "drawers/vertexdata.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QVector>
#include <QVector3D>

class QOpenGLShaderProgram;
class QOpenGLTexture;

// Base of everything drawn in the 3D view. A drawer fills the three vertex lists in plain
// code (rebuildVertices, testable without GL); the view uploads them into one buffer and
// draws them inside its paint, with the context current and the shader program bound.
class ShaderDrawable : protected QOpenGLFunctions
{
public:
    ShaderDrawable();
    virtual ~ShaderDrawable();
    ShaderDrawable(const ShaderDrawable &) = delete;
    ShaderDrawable &operator=(const ShaderDrawable &) = delete;

    virtual QVector3D extentSize() const;
    virtual QVector3D extentMin() const;
    virtual QVector3D extentMax() const;
    virtual int vertexCount() const;
    // Refills the lists. True: the whole buffer must be reallocated from them; false: the
    // buffer was changed in place (or nothing changed).
    virtual bool rebuildVertices() = 0;

    // A drawable that changes between full builds only by recolouring its lines in place may
    // be kept in the view's cached image; the view then draws just those lines over it.
    virtual bool cacheable() const { return false; }
    // Counts the full builds: a cached image made before the last one is out of date.
    int generation() const { return m_generation; }
    // Line vertices recoloured in place since the view last took them into its image.
    bool hasRecolouredLines() const { return !m_recolouredLines.isEmpty(); }
    void forgetRecolouredLines() { m_recolouredLines.clear(); }
    void drawRecolouredLines(QOpenGLShaderProgram *program);

    void requestUpdate() { m_needsUpload = true; }
    bool needsUpload() const { return m_needsUpload; }
    void uploadGeometry(QOpenGLShaderProgram *program);
    void draw(QOpenGLShaderProgram *program);

    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double lineWidth) { m_lineWidth = lineWidth; }
    double pointSize() const { return m_pointSize; }
    void setPointSize(double pointSize) { m_pointSize = pointSize; }

    const QVector<VertexData> &lines() const { return m_lines; }
    const QVector<VertexData> &points() const { return m_points; }
    const QVector<VertexData> &triangles() const { return m_triangles; }

protected:
    // Runs inside the upload, after rebuildVertices, with the context current: the place
    // for a drawer to create or refresh its texture.
    virtual void syncTexture() {}

    // The lines part of the GL buffer mapped for writing, for in-place colour changes made
    // within rebuildVertices; null when there is no buffer yet or it cannot be mapped.
    VertexData *mapLines();
    void unmapLines();
    // The line starting at this vertex was given another colour in place.
    void noteRecolouredLine(int firstVertex) { m_recolouredLines.append(firstVertex / 2); }

    void addLine(const VertexData &from, const VertexData &to)
    {
        m_lines.append(from);
        m_lines.append(to);
    }

    double m_lineWidth = 1.0;
    double m_pointSize = 1.0;
    bool m_visible = true;
    QVector<VertexData> m_lines;
    QVector<VertexData> m_points;
    QVector<VertexData> m_triangles;
    QOpenGLTexture *m_texture = nullptr;

private:
    void createGlObjects();
    void allocateBuffer();
    void setAttributes(QOpenGLShaderProgram *program);
    void bindForDrawing(QOpenGLShaderProgram *program);
    void releaseAfterDrawing();

    QOpenGLBuffer m_vertexBuffer;
    QOpenGLVertexArrayObject m_vertexArray;
    bool m_needsUpload = true;
    int m_generation = 0;
    QVector<int> m_recolouredLines;   // line indexes, in the order recoloured
};
