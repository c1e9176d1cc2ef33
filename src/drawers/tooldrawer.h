#pragma once

#include "drawers/shaderdrawable.h"

#include <QColor>
#include <QVector3D>

// Wire model of the cutting tool at the reported position, turning with the spindle.
// It is rebuilt only when one of its values changes.
class ToolDrawer : public ShaderDrawable
{
public:
    ToolDrawer() = default;

    double toolDiameter() const { return m_toolDiameter; }
    void setToolDiameter(double diameter);
    double toolLength() const { return m_toolLength; }
    void setToolLength(double length);
    QVector3D toolPosition() const { return m_toolPosition; }
    void setToolPosition(const QVector3D &position);
    double rotationAngle() const { return m_rotationAngle; }
    void rotateBy(double degrees);
    double toolAngle() const { return m_toolAngle; }
    void setToolAngle(double degrees);
    double tipLength() const { return m_tipLength; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    bool rebuildVertices() override;

private:
    void updateTipLength();
    void addCircle(const QVector3D &centre, double radius, const QVector3D &color);

    double m_toolDiameter = 3.0;
    double m_toolLength = 15.0;
    double m_tipLength = 0;
    QVector3D m_toolPosition;
    double m_rotationAngle = 0;
    double m_toolAngle = 0;
    QColor m_color;
};
