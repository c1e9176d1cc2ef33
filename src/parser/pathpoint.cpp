/*
 * Keeps a point small by holding its arc data in a separate block, which the arc setters allocate
 * on first use. Copies duplicate that block, so no two points share one.
 */
#include "parser/pathpoint.h"

#include <QtNumeric>

PathPoint::PathPoint() : PathPoint(QVector3D())
{
}

PathPoint::PathPoint(const QVector3D &position, int index)
    : m_position(position), m_index(index), m_plane(0), m_metric(true), m_zOnly(false),
      m_isArc(false), m_rapid(false), m_absolute(true)
{
}

PathPoint::PathPoint(const PathPoint &other)
    : m_position(other.m_position),
      m_feedRate(other.m_feedRate),
      m_spindleSpeed(other.m_spindleSpeed),
      m_dwell(other.m_dwell),
      m_index(other.m_index),
      m_plane(other.m_plane),
      m_metric(other.m_metric),
      m_zOnly(other.m_zOnly),
      m_isArc(other.m_isArc),
      m_rapid(other.m_rapid),
      m_absolute(other.m_absolute),
      m_arc(other.m_arc ? std::make_unique<ArcGeometry>(*other.m_arc) : nullptr)
{
}

PathPoint &PathPoint::operator=(const PathPoint &other)
{
    // The copy is completed before it is moved in, so a failed allocation leaves this point
    // unchanged.
    if (this != &other)
        *this = PathPoint(other);
    return *this;
}

QVector3D PathPoint::centre() const
{
    return m_arc ? m_arc->centre : QVector3D(qQNaN(), qQNaN(), qQNaN());
}

ArcGeometry &PathPoint::arcPart()
{
    if (!m_arc)
        m_arc = std::make_unique<ArcGeometry>();
    return *m_arc;
}

void PathPoint::setCentre(const QVector3D &centre)
{
    arcPart().centre = centre;
    // Only the centre marks the point as an arc; a radius or direction alone does not.
    m_isArc = true;
}

void PathPoint::setRadius(double radius)
{
    arcPart().radius = radius;
}

void PathPoint::setClockwise(bool clockwise)
{
    arcPart().clockwise = clockwise;
}

void PathPoint::toMetric()
{
    // The flag keeps a second call from scaling again: 2 inches become 50.8 mm once.
    if (m_metric)
        return;
    m_position *= 25.4f;
    if (m_arc) {
        m_arc->centre *= 25.4f;
        m_arc->radius *= 25.4;
    }
    m_metric = true;
}
