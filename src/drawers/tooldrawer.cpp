/*
 * Builds the tool as a wire model of line pairs: a shaft between two rings, a cone or flat end
 * below it, and a mark at height zero. The setters store a changed value and request an upload;
 * those that shape the tip also run updateTipLength before that. rebuildVertices then works from
 * the stored values alone, so tip length and tool length must already agree when it runs.
 */
#include "drawers/tooldrawer.h"

#include "drawers/viewcamera.h"

#include <QtMath>

#include <cmath>

namespace {
constexpr int circleSegments = 20;
}

void ToolDrawer::setToolDiameter(double diameter)
{
    if (diameter != m_toolDiameter) { // a NaN always counts as a change
        m_toolDiameter = diameter;
        updateTipLength();
        requestUpdate();
    }
}

void ToolDrawer::setToolLength(double length)
{
    if (length != m_toolLength) {
        m_toolLength = length;
        updateTipLength();
        requestUpdate();
    }
}

void ToolDrawer::setToolPosition(const QVector3D &position)
{
    if (position != m_toolPosition) {
        m_toolPosition = position;
        requestUpdate();
    }
}

void ToolDrawer::rotateBy(double degrees)
{
    // A full turn from 90 gives 450, which wraps back to 90 and so requests no upload.
    const double angle = wrapDegrees(m_rotationAngle + degrees);
    if (angle != m_rotationAngle) {
        m_rotationAngle = angle;
        requestUpdate();
    }
}

void ToolDrawer::setToolAngle(double degrees)
{
    if (degrees != m_toolAngle) {
        m_toolAngle = degrees;
        updateTipLength();
        requestUpdate();
    }
}

// The tip follows the diameter as well as the angle, and the tool is never shorter than it.
void ToolDrawer::updateTipLength()
{
    const bool conic = m_toolAngle > 0 && m_toolAngle < 180;
    // Half the tip angle lies between the axis and the cone's side: diameter 3 and angle 90 give
    // 1.5 / tan(45°) = 1.5. Angles outside 0..180, and both ends of that range, mean a flat tool
    // with no tip.
    m_tipLength = conic ? (m_toolDiameter / 2) / std::tan(qDegreesToRadians(m_toolAngle) / 2) : 0;
    // Runs after the caller has stored its new value, so a length set shorter than the tip is
    // raised here. The length is not lowered again when the tip shrinks.
    if (m_tipLength > m_toolLength)
        m_toolLength = m_tipLength;
}

void ToolDrawer::addCircle(const QVector3D &centre, double radius, const QVector3D &color)
{
    auto pointAt = [&](int k) {
        const double a = 2 * M_PI * k / circleSegments;
        return QVector3D(centre.x() + float(radius * std::cos(a)), centre.y() + float(radius * std::sin(a)),
                         centre.z());
    };
    // The last step asks for point 20, a full turn from point 0, which closes the ring.
    for (int k = 0; k < circleSegments; ++k)
        addLine(VertexData::solid(pointAt(k), color), VertexData::solid(pointAt(k + 1), color));
}

bool ToolDrawer::rebuildVertices()
{
    m_lines.clear();
    m_points.clear();

    const QVector3D color = VertexData::colorVector(m_color);
    const QVector3D tip = m_toolPosition;
    const float px = tip.x(), py = tip.y(), pz = tip.z();
    const double r = m_toolDiameter / 2;
    const float t = float(m_tipLength);
    const float length = float(m_toolLength);
    const double a = qDegreesToRadians(m_rotationAngle);
    auto line = [&](const QVector3D &from, const QVector3D &to) {
        addLine(VertexData::solid(from, color), VertexData::solid(to, color));
    };

    // Four spokes per level, so the model visibly turns with the rotation angle.
    for (int i = 0; i < 4; ++i) {
        const double o = a + i * M_PI / 2;
        const float x = px + float(r * std::cos(o));
        const float y = py + float(r * std::sin(o));
        line(QVector3D(x, y, pz + t), QVector3D(x, y, pz + length));
        line(QVector3D(px, py, pz), QVector3D(x, y, pz + t));
        line(QVector3D(px, py, pz + length), QVector3D(x, y, pz + length));
        // A cross at height zero below or above the tool, whatever its own height.
        line(QVector3D(px, py, 0), QVector3D(x, y, 0));
    }
    addCircle(QVector3D(px, py, pz + t), r, color);
    addCircle(QVector3D(px, py, pz + length), r, color);
    // A flat tool also gets a ring around that cross; a conic one shows the cross alone.
    if (m_tipLength == 0)
        addCircle(QVector3D(px, py, 0), r, color);
    return true;
}
