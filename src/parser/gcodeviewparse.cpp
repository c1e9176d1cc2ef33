/*
 * Walks the parser's points once and turns each into straight pieces that go one by one to a sink;
 * buildSegments only supplies a sink that appends to the member list. Straight moves give one
 * piece, while arcs are first cut into a chain of points whose length is weighed against the
 * segment budget. On the way the pass gathers the bounding box, the shortest straight move, the
 * index from points to pieces and the warnings. The piece count and the two budget flags carry
 * over from one pass to the next until clear() resets them.
 */
#include "parser/gcodeviewparse.h"

#include "parser/gcodeparser.h"
#include "parser/gcodepreprocessorutils.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// NaN stands for "nothing measured yet", so the box starts at the first drawn end instead of being
// stretched to the origin.
QVector3D nanPoint()
{
    return QVector3D(qQNaN(), qQNaN(), qQNaN());
}

bool isFinitePoint(const QVector3D &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// Exact on purpose: a tolerance would drop very short arc pieces and leave gaps in the chain.
bool differs(const QVector3D &a, const QVector3D &b)
{
    return a.x() != b.x() || a.y() != b.y() || a.z() != b.z();
}

PathSegment segmentOf(const PathPoint &point, bool metric, int pathIndex)
{
    PathSegment segment;
    segment.pathIndex = pathIndex;
    segment.rapid = point.isRapid();
    segment.zOnly = point.isZOnly();
    segment.absolute = point.isAbsolute();
    segment.feedRate = point.feedRate();
    segment.spindleSpeed = point.spindleSpeed();
    segment.dwell = point.dwell();
    segment.metric = metric;
    return segment;
}

int cellsAlong(float low, float high, double cell)
{
    // The extra cell gives a flat extent one cell instead of none: 0 to 10 mm with 0.5 mm cells
    // makes 21, and 0 to 0 makes 1.
    const double cells = (double(high) - double(low)) / cell + 1;
    // The negated test also catches NaN. The upper limit is applied while the value is still a
    // double, because converting one beyond the int range is undefined.
    if (!(cells >= 0))
        return 0;
    return cells >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                      : int(cells);
}

// Room for the segments the points will make, so that the list is not copied as it grows
// (a copy would hold the old and the new list at once). Arcs are counted generously: room
// never filled is never touched, and so takes no memory.
int expectedSegments(const std::deque<PathPoint> &points)
{
    constexpr qint64 RoomPerArc = 64;
    const qint64 arcs = std::count_if(points.cbegin(), points.cend(),
                                      [](const PathPoint &point) { return point.isArc(); });
    // Each arc is already counted once as a point, hence the 63 more: 1000 points with 10 arcs ask
    // for 1630.
    const qint64 room = qint64(points.size()) + arcs * (RoomPerArc - 1);
    // The cap is never below the point count, so a program of more than MaxSegments straight moves
    // still gets its full room.
    return int(qMin(room, qMax<qint64>(GcodeViewParse::MaxSegments, qint64(points.size()))));
}

} // namespace

GcodeViewParse::GcodeViewParse(QObject *parent)
    : QObject(parent),
      m_minimumCorner(nanPoint()),
      m_maximumCorner(nanPoint()),
      m_shortestSegment(qQNaN())
{
}

void GcodeViewParse::clear()
{
    // The segment budget is a setting rather than a result, and keeps its value.
    m_segments.clear();
    m_segmentCount = 0;
    m_overBudget = false;
    m_halvedArcs = false;
    m_pointStarts.clear();
    m_minimumCorner = nanPoint();
    m_maximumCorner = nanPoint();
    m_shortestSegment = qQNaN();
    m_warnings.clear();
}

SegmentRange GcodeViewParse::segmentsByPoint(int pointIndex) const
{
    // A range needs the slot after the point's own as its end. With starts 0, 0, 1, 5, point 2 has
    // pieces 1 to 4, point 0 has none, and 3 is not a point.
    if (pointIndex < 0 || pointIndex + 1 >= m_pointStarts.size())
        return {};
    return {m_pointStarts.at(pointIndex), m_pointStarts.at(pointIndex + 1)};
}

int GcodeViewParse::indexedPointCount() const
{
    // The index is empty before the first pass, which would otherwise count as -1.
    return qMax(0, m_pointStarts.size() - 1);
}

QSize GcodeViewParse::gridResolution() const
{
    if (qIsNaN(m_shortestSegment))
        return QSize(0, 0);
    return QSize(cellsAlong(m_minimumCorner.x(), m_maximumCorner.x(), m_shortestSegment),
                 cellsAlong(m_minimumCorner.y(), m_maximumCorner.y(), m_shortestSegment));
}

void GcodeViewParse::extendBox(const QVector3D &point)
{
    for (int axis = 0; axis < 3; ++axis) {
        const float value = point[axis];
        if (std::isnan(value))
            continue;
        float &low = m_minimumCorner[axis];
        float &high = m_maximumCorner[axis];
        // The first value on an axis sets both ends, since each is still NaN.
        if (std::isnan(low) || value < low)
            low = value;
        if (std::isnan(high) || value > high)
            high = value;
    }
}

void GcodeViewParse::updateShortest(const PathSegment &segment)
{
    const double length = segment.length();
    // A move that goes nowhere must not count, because gridResolution divides by this length.
    if (std::isnan(length) || length == 0)
        return;
    if (std::isnan(m_shortestSegment) || length < m_shortestSegment)
        m_shortestSegment = length;
}

QVector<PathSegment> GcodeViewParse::buildSegments(GcodeParser &parser, double arcPrecision,
                                                   bool degreeMode)
{
    m_segments.reserve(m_segments.size() + expectedSegments(parser.points()));
    streamSegments(parser, arcPrecision, degreeMode,
                   [this](const PathSegment &segment) { m_segments.append(segment); });
    return m_segments;
}

void GcodeViewParse::emitSegment(const PathSegment &segment, const SegmentSink &sink)
{
    sink(segment);
    // Counted here and not taken from the list's size, so that the index and the budget also work
    // when the sink keeps nothing.
    ++m_segmentCount;
}

// Two pieces, to the middle of the arc's chain and on to its end: still its side and its
// extent, for the cost of a straight move.
QVector<QVector3D> GcodeViewParse::halvedArc(const PathPoint &point, const QVector<QVector3D> &chain)
{
    if (!m_halvedArcs) {
        m_halvedArcs = true;
        m_warnings.append({point.index(), QStringLiteral("the program has more arc pieces than the view holds: "
                                                         "arcs from here on are drawn as two straight pieces")});
    }
    if (chain.size() <= 2)
        return chain;
    // A chain of 8 keeps its fourth and eighth points, so the arc still ends exactly where the
    // next move starts.
    return {chain.at(chain.size() / 2 - 1), chain.last()};
}

void GcodeViewParse::addArcSegments(const PathPoint &point, bool metric, int counter,
                                    const QVector3D &previous, const ArcCut &fineCut,
                                    int pointsLeft, const SegmentSink &sink)
{
    ArcCut cut = fineCut;
    // Once the budget has been passed, every later arc is cut coarse at the first attempt.
    cut.coarse = m_overBudget;
    bool capped = false;
    QVector<QVector3D> chain = GcodePreprocessorUtils::arcToPoints(
        point.plane(), previous, point.position(), point.centre(), point.clockwise(),
        point.radius(), cut, &capped);
    // The moves still to come keep a segment each; arcs give way first.
    if (!m_overBudget && qint64(m_segmentCount) + chain.size() + pointsLeft > m_segmentBudget) {
        m_overBudget = true;
        m_warnings.append({point.index(),
                           QStringLiteral("the program has more arc pieces than the view takes: "
                                          "arcs from here on are drawn coarser")});
        cut.coarse = true;
        chain = GcodePreprocessorUtils::arcToPoints(point.plane(), previous, point.position(),
                                                    point.centre(), point.clockwise(),
                                                    point.radius(), cut, &capped);
    }
    // The second limit is a third above the budget, 1066666 for 800000, and is tested on the
    // coarse chain.
    if (m_overBudget && qint64(m_segmentCount) + chain.size() + pointsLeft > m_segmentBudget + m_segmentBudget / 3)
        chain = halvedArc(point, chain);
    // With halved arcs the number of pieces no longer comes from the cutter's limit, so this
    // warning would mislead.
    if (capped && !m_halvedArcs)
        m_warnings.append({point.index(),
                           QStringLiteral("arc cut into %1 pieces only (the most allowed)")
                               .arg(GcodePreprocessorUtils::MaxArcPieces)});
    QVector3D runningStart = previous;
    for (const QVector3D &chainPoint : qAsConst(chain)) {
        // Pieces without length are skipped, so an arc whose chain never leaves its start makes no
        // piece and its point gets an empty range.
        if (!differs(chainPoint, runningStart))
            continue;
        PathSegment segment = segmentOf(point, metric, counter);
        segment.start = runningStart;
        segment.end = chainPoint;
        segment.isArc = true;
        segment.clockwise = point.clockwise();
        segment.plane = qint8(point.plane());
        // Arc pieces extend the box but not the shortest length: their size comes from the
        // cutting, and would make the raster grid needlessly fine.
        extendBox(chainPoint);
        emitSegment(segment, sink);
        runningStart = chainPoint;
    }
}

void GcodeViewParse::streamSegments(GcodeParser &parser, double arcPrecision, bool degreeMode,
                                    const SegmentSink &sink)
{
    std::deque<PathPoint> &points = parser.points();
    const int pointCount = int(points.size());
    // One slot per parser point (start point included) and one more that ends the last range.
    m_pointStarts.fill(m_segmentCount, pointCount + 1);

    ArcCut cut;
    cut.minArcLength = MinArcLength;
    cut.precision = arcPrecision;
    cut.degreeMode = degreeMode;
    cut.maxChordError = MaxChordError;

    // The first point is only where the first move starts and makes no piece. The list must hold
    // at least this point.
    QVector3D previous = points.front().position();
    int counter = 0;
    for (int p = 1; p < pointCount; ++p) {
        PathPoint &point = points[size_t(p)];
        // Read before the conversion, which sets the flag: the segment has to remember the units
        // the program used, and the restart commands choose G20 or G21 by it.
        const bool metric = point.isMetric();
        point.toMetric();
        const QVector3D current = point.position();
        // An index outside the list, such as the default -1, gets no slot, but its move is drawn
        // all the same.
        const int slot = point.index();
        if (slot >= 0 && slot < pointCount)
            m_pointStarts[slot] = m_segmentCount;

        if (!isFinitePoint(current)) {
            m_warnings.append({point.index(), QStringLiteral("move out of range is not drawn")});
        } else if (point.isArc()) {
            addArcSegments(point, metric, counter, previous, cut, pointCount - 1 - p, sink);
        } else {
            PathSegment segment = segmentOf(point, metric, counter);
            segment.start = previous;
            segment.end = current;
            // The box takes in the ends of moves only, so the starting point counts only if some
            // move ends there.
            extendBox(current);
            updateShortest(segment);
            emitSegment(segment, sink);
        }
        // Advanced for every point, drawn or not, so that a piece's pathIndex always equals the
        // index of its point (the program table relies on that).
        ++counter;
        // After a move that is not drawn, the next one starts from the last finite position, which
        // keeps NaN and infinity out of the segments.
        if (isFinitePoint(current))
            previous = current;
        // Closes the range at once, even if no point carries the next index. Points 1 and 2 with
        // one and four pieces leave the starts 0, 0, 1, 5.
        if (slot >= 0 && slot + 1 <= pointCount)
            m_pointStarts[slot + 1] = m_segmentCount;
    }
    m_pointStarts[pointCount] = m_segmentCount;
}
