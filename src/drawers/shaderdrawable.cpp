/*
 * Keeps the triangle, line and point lists of a drawable in one vertex buffer and draws them from
 * it. uploadGeometry asks rebuildVertices to refill the lists and copies them whole when it
 * returns true; on false the buffer keeps its storage, with any changes made through mapLines.
 * Both draw methods find their vertices by offsets computed from the list sizes, so these must not
 * change without a new upload. Uploading and drawing need a current GL context.
 */
#include "drawers/shaderdrawable.h"

#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

#include <algorithm>

namespace {
constexpr int vertexSize = int(sizeof(VertexData));
// A software renderer keeps what it was given to draw until it has drawn it, some 130 bytes a
// line vertex with Mesa's: a path of millions of lines drawn at once would take more memory than
// the program itself. Drawn in parts, each finished before the next, it takes one part's worth.
// Even, so that no line is split.
constexpr int verticesPerDrawCall = 1 << 16;
}

ShaderDrawable::ShaderDrawable()
    : m_vertexBuffer(QOpenGLBuffer::VertexBuffer)
{
}

ShaderDrawable::~ShaderDrawable()
{
    if (m_vertexArray.isCreated())
        m_vertexArray.destroy();
    if (m_vertexBuffer.isCreated())
        m_vertexBuffer.destroy();
}

QVector3D ShaderDrawable::extentSize() const
{
    return QVector3D(0, 0, 0);
}

QVector3D ShaderDrawable::extentMin() const
{
    return QVector3D(0, 0, 0);
}

QVector3D ShaderDrawable::extentMax() const
{
    return QVector3D(0, 0, 0);
}

int ShaderDrawable::vertexCount() const
{
    return m_lines.size() + m_points.size() + m_triangles.size();
}

void ShaderDrawable::createGlObjects()
{
    // Must come before any gl call made through this class, so creation waits for the first upload
    // instead of running in the constructor.
    initializeOpenGLFunctions();
    m_vertexArray.create(); // fails quietly where the platform has none; draw copes
    m_vertexBuffer.create();
}

void ShaderDrawable::uploadGeometry(QOpenGLShaderProgram *program)
{
    if (!m_vertexBuffer.isCreated())
        createGlObjects();
    // Bound before the attributes are set, so that the array records them and drawing only has to
    // bind it again.
    if (m_vertexArray.isCreated())
        m_vertexArray.bind();
    m_vertexBuffer.bind();

    if (rebuildVertices()) {
        ++m_generation;
        // Line indexes noted earlier refer to the replaced geometry.
        forgetRecolouredLines();
        allocateBuffer();
        if (m_vertexArray.isCreated()) {
            setAttributes(program);
            m_vertexArray.release();
        }
        m_vertexBuffer.release();
    } else {
        m_vertexBuffer.release();
        if (m_vertexArray.isCreated())
            m_vertexArray.release();
    }
    // Runs in both cases: a raster update returns false although its image has changed.
    syncTexture();
    m_needsUpload = false;
}

// Buffer layout: triangles, then lines, then points.
void ShaderDrawable::allocateBuffer()
{
    m_vertexBuffer.allocate(vertexCount() * vertexSize);
    // With 6 triangle vertices, 4 line vertices and 1 point, lines start at vertex 6 and the point
    // is vertex 10.
    int offset = 0;
    for (const QVector<VertexData> *list : {&m_triangles, &m_lines, &m_points}) {
        const int bytes = list->size() * vertexSize;
        if (bytes > 0)
            m_vertexBuffer.write(offset, list->constData(), bytes);
        offset += bytes;
    }
}

void ShaderDrawable::setAttributes(QOpenGLShaderProgram *program)
{
    const char *names[] = {"a_position", "a_color", "a_start"};
    for (int i = 0; i < 3; ++i) {
        const int location = program->attributeLocation(names[i]);
        if (location < 0)
            continue; // optimised away by the shader compiler
        program->enableAttributeArray(location);
        // The names follow the field order of VertexData, three floats each, giving byte offsets
        // 0, 12 and 24.
        program->setAttributeBuffer(location, GL_FLOAT, i * int(sizeof(QVector3D)), 3, vertexSize);
    }
}

void ShaderDrawable::bindForDrawing(QOpenGLShaderProgram *program)
{
    if (m_vertexArray.isCreated()) {
        m_vertexArray.bind();
    } else {
        m_vertexBuffer.bind();
        setAttributes(program);
    }
}

void ShaderDrawable::releaseAfterDrawing()
{
    if (m_vertexArray.isCreated())
        m_vertexArray.release();
    else
        m_vertexBuffer.release();
}

// One draw call per run of neighbouring lines: a job recolours a few runs between frames.
void ShaderDrawable::drawRecolouredLines(QOpenGLShaderProgram *program)
{
    if (!m_visible || !m_vertexBuffer.isCreated() || m_recolouredLines.isEmpty())
        return;
    // Entries count lines, not vertices. Sorting and removing duplicates lets the loop find runs:
    // 3, 1, 2, 2, 7 becomes 1 to 3 and 7, two draw calls.
    std::sort(m_recolouredLines.begin(), m_recolouredLines.end());
    m_recolouredLines.erase(std::unique(m_recolouredLines.begin(), m_recolouredLines.end()), m_recolouredLines.end());
    const int lineCount = m_lines.size() / 2;
    bindForDrawing(program);
    glLineWidth(GLfloat(m_lineWidth));
    for (int i = 0; i < m_recolouredLines.size();) {
        const int first = m_recolouredLines.at(i);
        int last = first;
        // The condition itself advances i, even when it ends the run, so the outer loop has no
        // step.
        while (++i < m_recolouredLines.size() && m_recolouredLines.at(i) == last + 1)
            ++last;
        if (first >= 0 && last < lineCount)
            glDrawArrays(GL_LINES, m_triangles.size() + 2 * first, 2 * (last - first + 1));
    }
    releaseAfterDrawing();
}

void ShaderDrawable::draw(QOpenGLShaderProgram *program)
{
    if (!m_visible || !m_vertexBuffer.isCreated())
        return;

    bindForDrawing(program);

    if (!m_triangles.isEmpty()) {
        if (m_texture) {
            m_texture->bind();
            program->setUniformValue("texture", 0);
        }
        glDrawArrays(GL_TRIANGLES, 0, m_triangles.size());
        if (m_texture)
            m_texture->release();
    }
    if (!m_lines.isEmpty()) {
        glLineWidth(GLfloat(m_lineWidth));
        // 100000 vertices are drawn as 65536 and then 34464, with one wait between them.
        for (int first = 0; first < m_lines.size(); first += verticesPerDrawCall) {
            if (first > 0)
                glFinish();
            glDrawArrays(GL_LINES, m_triangles.size() + first, std::min(verticesPerDrawCall, m_lines.size() - first));
        }
    }
    if (!m_points.isEmpty())
        glDrawArrays(GL_POINTS, m_triangles.size() + m_lines.size(), m_points.size());

    releaseAfterDrawing();
}

// Returns the first line vertex, so indexes match m_lines. The buffer must be bound, as it is
// during rebuildVertices. On null nothing is mapped and the lists need a full upload; otherwise
// unmapLines must follow before drawing.
VertexData *ShaderDrawable::mapLines()
{
    if (!m_vertexBuffer.isCreated() || m_vertexBuffer.size() < vertexCount() * vertexSize)
        return nullptr;
    auto *mapped = static_cast<VertexData *>(m_vertexBuffer.map(QOpenGLBuffer::WriteOnly));
    return mapped ? mapped + m_triangles.size() : nullptr;
}

void ShaderDrawable::unmapLines()
{
    m_vertexBuffer.unmap();
}
