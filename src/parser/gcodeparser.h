#pragma once

#include "parser/gcodepreprocessorutils.h"
#include "parser/pathpoint.h"

#include <QList>
#include <QVarLengthArray>
#include <QObject>
#include <QStringList>
#include <QVector3D>

#include <deque>

// Follows a program line by line, keeps the modal state the lines change and records the
// tool path as PathPoints, one for every position a motion ends at. Short-lived: create,
// setRapidFeed, parseLine for every non-empty line, then read the points.
class GcodeParser : public QObject
{
    Q_OBJECT

public:
    // A line never applies more G codes than this: a valid line holds at most one code of each
    // modal group (there are fewer), and a garbage line of repeated arc codes must not turn
    // into millions of pieces.
    static constexpr int MaxCodesPerLine = GcodeLineWords::MaxCodes;
    // Coordinates beyond this are not numbers a machine can reach; they are also the largest
    // that survive unit conversion and arc arithmetic in single precision.
    static constexpr double MaxCoordinate = 1e18;

    explicit GcodeParser(QObject *parent = nullptr);
    ~GcodeParser() override;

    // Deletes all points and puts the start point back at the origin, plane XY; the other
    // modal values stay.
    void restart();
    void setRapidFeed(double rapidFeed) { m_rapidFeed = rapidFeed; }
    double rapidFeed() const { return m_rapidFeed; }

    // Processes one line already split into words; an empty list does nothing. The words
    // take effect in the controller's order of execution, whatever their order on the line:
    // plane, units, distance modes and the other settings first, then feed, speed and dwell,
    // then motion.
    void parseLine(const QStringList &words);
    void parseLine(const GcodeLineWords &words);

    // Index of the last point created so far, -1 before the first.
    int lastPointIndex() const { return m_nextIndex - 1; }
    // The points, start point first; they stay owned by the parser.
    QList<PathPoint *> pathPoints();
    // The same points without building a list (addresses are stable while parsing).
    std::deque<PathPoint> &points() { return m_points; }
    const std::deque<PathPoint> &points() const { return m_points; }

    // Problems met in the lines parsed since the last call, oldest first.
    QStringList takeWarnings();

    const QVector3D &currentPoint() const { return m_currentPoint; }
    bool isMetric() const { return m_metric; }
    bool isAbsolute() const { return m_absolute; }
    bool isAbsoluteIJK() const { return m_absoluteIJK; }
    int plane() const { return m_plane; }
    float lastMotionCode() const { return m_lastMotionCode; }
    double feedRate() const { return m_feedRate; }
    double spindleSpeed() const { return m_spindleSpeed; }
    double rotaryAngle() const { return m_rotaryAngle; }

private:
    void applyCode(float code, const GcodeLineWords &words);
    void setMetric(bool metric);
    bool repeatsMotion(const QVarLengthArray<float, MaxCodesPerLine> &codes,
                       const GcodeLineWords &words) const;
    void takeFeedSpeedAndDwell(const GcodeLineWords &words);
    void takeRotaryWord(const GcodeLineWords &words);
    QVector3D targetOf(const GcodeLineWords &words);
    double finiteWord(double value, QChar letter);
    void addLinearPoint(const QVector3D &target, bool rapid);
    void addArcPoint(const QVector3D &target, bool clockwise, const GcodeLineWords &words);
    void addThreadingPass(const QVector3D &target, const GcodeLineWords &words);
    void addDrillingCycle(const QVector3D &target, bool depthGiven);
    PathPoint &appendPoint(const QVector3D &position, bool rapid, double feedRate);
    void warn(const QString &text);

    std::deque<PathPoint> m_points;
    QStringList m_warnings;
    int m_lineWarningsStart = 0;
    QVector3D m_currentPoint;
    int m_nextIndex = 0;
    bool m_metric = true;
    bool m_absolute = true;
    bool m_absoluteIJK = false;
    int m_plane = 0;
    float m_lastMotionCode = -1.0f;
    double m_feedRate = 0;
    double m_rapidFeed = 300.0;
    double m_spindleSpeed = 0;
    double m_rotaryAngle = 0;
    bool m_rotaryWordSeen = false;
    bool m_rotaryClockwise = true;
    double m_drillDepth;
};
