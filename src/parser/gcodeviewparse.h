#pragma once

#include "parser/gcodepreprocessorutils.h"
#include "parser/pathsegment.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>
#include <QVector3D>

#include <functional>

class GcodeParser;
class PathPoint;

// The segments made for one parser point: positions [first, last) in the segment list
// (the pieces of one point are always consecutive).
struct SegmentRange
{
    int first = 0;
    int last = 0;

    int size() const { return last - first; }
    bool isEmpty() const { return last <= first; }

    struct Iterator
    {
        int value;
        int operator*() const { return value; }
        Iterator &operator++() { ++value; return *this; }
        bool operator!=(const Iterator &other) const { return value != other.value; }
    };
    Iterator begin() const { return {first}; }
    Iterator end() const { return {last > first ? last : first}; }
};

// A problem found while building the segments, with the parser point it belongs to.
struct SegmentWarning
{
    int pointIndex;
    QString text;
};

// Turns the points of a finished parser run into straight drawable pieces, arcs expanded
// into chains, and keeps the index from points to pieces, the bounding box and the
// shortest straight piece. Callers clear before building.
class GcodeViewParse : public QObject
{
    Q_OBJECT

public:
    // Without a precision set, arcs are cut into the fewest pieces that stay within
    // MaxChordError mm of the true arc (round at any zoom the view allows), but never into
    // more than chords of MinArcLength mm give.
    static constexpr double MinArcLength = 0.1;
    static constexpr double MaxChordError = 0.005;
    // The segments of one program: past this, arcs are cut coarser (one warning), and past a
    // third more, into two pieces each through their middle (one more warning), so that no
    // program can hold the window's memory with arcs (a segment costs the window about 230
    // bytes with its vertices). Straight moves always get theirs.
    static constexpr int MaxSegments = 800 * 1000;

    using SegmentSink = std::function<void(const PathSegment &)>;

    explicit GcodeViewParse(QObject *parent = nullptr);

    // The budget of segments for the next builds (MaxSegments unless told otherwise).
    void setSegmentBudget(int segments) { m_segmentBudget = segments; }

    // Converts the parser's points to millimetres in place, appends their segments and
    // returns the list (an implicitly shared copy).
    QVector<PathSegment> buildSegments(GcodeParser &parser, double arcPrecision, bool degreeMode);
    // The same segments, box, index and warnings, but every segment is handed to sink instead
    // of being kept (for callers that count or list them, as the inspector does).
    void streamSegments(GcodeParser &parser, double arcPrecision, bool degreeMode,
                        const SegmentSink &sink);
    void clear();

    QVector<PathSegment> &segmentList() { return m_segments; }
    const QVector<PathSegment> &segmentList() const { return m_segments; }

    // Positions in segmentList() of the pieces made for the parser point with that index.
    SegmentRange segmentsByPoint(int pointIndex) const;
    // Number of point slots in the index (parser points, start point included).
    int indexedPointCount() const;

    const QVector3D &minimumCorner() const { return m_minimumCorner; }
    const QVector3D &maximumCorner() const { return m_maximumCorner; }
    double shortestSegment() const { return m_shortestSegment; }
    // Grid of shortest-segment cells over the box, for the drawer's raster mode.
    QSize gridResolution() const;

    const QVector<SegmentWarning> &warnings() const { return m_warnings; }

private:
    void extendBox(const QVector3D &point);
    void updateShortest(const PathSegment &segment);
    void emitSegment(const PathSegment &segment, const SegmentSink &sink);
    QVector<QVector3D> halvedArc(const PathPoint &point, const QVector<QVector3D> &chain);
    void addArcSegments(const PathPoint &point, bool metric, int counter, const QVector3D &previous,
                        const ArcCut &cut, int pointsLeft, const SegmentSink &sink);

    QVector<PathSegment> m_segments;
    int m_segmentCount = 0;
    int m_segmentBudget = MaxSegments;
    bool m_overBudget = false;
    bool m_halvedArcs = false;
    // m_pointStarts[i] is the position of the first piece of point i; one extra slot ends it.
    QVector<int> m_pointStarts;
    QVector3D m_minimumCorner;
    QVector3D m_maximumCorner;
    double m_shortestSegment;
    QVector<SegmentWarning> m_warnings;
};
