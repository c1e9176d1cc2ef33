#pragma once

#include <QVector3D>

#include <memory>

// The arc part of a point reached by an arc move (or by a rotary A move drawn as an arc).
struct ArcGeometry
{
    QVector3D centre;
    double radius = 0;
    bool clockwise = false;
};

// One tool-path point recorded by the parser: the position a motion ends at, in the
// program's units at the time of the move, with the properties of that move.
class PathPoint
{
public:
    PathPoint();
    explicit PathPoint(const QVector3D &position, int index = -1);
    PathPoint(const PathPoint &other);
    PathPoint &operator=(const PathPoint &other);
    PathPoint(PathPoint &&) noexcept = default;
    PathPoint &operator=(PathPoint &&) noexcept = default;

    const QVector3D &position() const { return m_position; }
    void setPosition(const QVector3D &position) { m_position = position; }

    // Absent arc part reads as a NaN centre, radius 0 and counter-clockwise.
    QVector3D centre() const;
    // Creates the arc part when absent and marks the point as an arc.
    void setCentre(const QVector3D &centre);
    double radius() const { return m_arc ? m_arc->radius : 0.0; }
    void setRadius(double radius);
    bool clockwise() const { return m_arc ? m_arc->clockwise : false; }
    void setClockwise(bool clockwise);
    const ArcGeometry *arc() const { return m_arc.get(); }

    double feedRate() const { return m_feedRate; }
    void setFeedRate(double feedRate) { m_feedRate = float(feedRate); }
    double spindleSpeed() const { return m_spindleSpeed; }
    void setSpindleSpeed(double spindleSpeed) { m_spindleSpeed = float(spindleSpeed); }
    double dwell() const { return m_dwell; }
    void setDwell(double dwell) { m_dwell = float(dwell); }

    bool isMetric() const { return m_metric; }
    void setMetric(bool metric) { m_metric = metric; }
    bool isZOnly() const { return m_zOnly; }
    void setZOnly(bool zOnly) { m_zOnly = zOnly; }
    bool isArc() const { return m_isArc; }
    void setIsArc(bool isArc) { m_isArc = isArc; }
    bool isRapid() const { return m_rapid; }
    void setRapid(bool rapid) { m_rapid = rapid; }
    bool isAbsolute() const { return m_absolute; }
    void setAbsolute(bool absolute) { m_absolute = absolute; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    int plane() const { return m_plane; }
    void setPlane(int plane) { m_plane = quint8(plane) & 3; }

    // Converts an inch point (and its arc) to millimetres in place; a metric point is left alone.
    void toMetric();

private:
    ArcGeometry &arcPart();

    // 40 bytes a point, since a program has millions: single precision for the move's values
    // as for its position (feeds and speeds are whole numbers or a few decimals), the flags
    // in one byte.
    QVector3D m_position;
    float m_feedRate = 0;
    float m_spindleSpeed = 0;
    float m_dwell = 0;
    int m_index = -1;
    quint8 m_plane : 2;
    quint8 m_metric : 1;
    quint8 m_zOnly : 1;
    quint8 m_isArc : 1;
    quint8 m_rapid : 1;
    quint8 m_absolute : 1;
    std::unique_ptr<ArcGeometry> m_arc;
};
