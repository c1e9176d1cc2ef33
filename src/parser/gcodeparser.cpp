#include "parser/gcodeparser.h"

#include "parser/gcodepreprocessorutils.h"

#include <QDebug>
#include <QtMath>

#include <cmath>

using Utils = GcodePreprocessorUtils;

namespace {

bool isUsableNumber(double value)
{
    return std::isfinite(value) && std::fabs(value) <= GcodeParser::MaxCoordinate;
}

bool isUsablePoint(const QVector3D &p)
{
    return isUsableNumber(p.x()) && isUsableNumber(p.y()) && isUsableNumber(p.z());
}

} // namespace

GcodeParser::GcodeParser(QObject *parent) : QObject(parent), m_drillDepth(qQNaN())
{
    restart();
}

GcodeParser::~GcodeParser() = default;

void GcodeParser::restart()
{
    qDebug() << "reseting gp";
    m_points.clear();
    m_currentPoint = QVector3D(0, 0, 0);
    m_plane = 0;
    // Indices restart with the points, so that every index names a point of the list.
    m_nextIndex = 0;
    m_points.emplace_back(QVector3D(0, 0, 0), -1);
}

QList<PathPoint *> GcodeParser::pathPoints()
{
    QList<PathPoint *> list;
    list.reserve(int(m_points.size()));
    for (PathPoint &point : m_points)
        list.append(&point);
    return list;
}

QStringList GcodeParser::takeWarnings()
{
    QStringList warnings;
    warnings.swap(m_warnings);
    m_lineWarningsStart = 0;
    return warnings;
}

// Every code of a line reads the same words, so a problem is told once per line.
void GcodeParser::warn(const QString &text)
{
    for (int i = m_lineWarningsStart; i < m_warnings.size(); ++i) {
        if (m_warnings.at(i) == text)
            return;
    }
    m_warnings.append(text);
}

// A word's value when it is a usable number; NaN (absent) otherwise, with a warning.
double GcodeParser::finiteWord(const QStringList &words, QChar letter)
{
    const double value = Utils::wordValue(words, letter);
    if (qIsNaN(value) || isUsableNumber(value))
        return value;
    warn(QStringLiteral("%1 value out of range is ignored").arg(letter));
    return qQNaN();
}

void GcodeParser::parseLine(const QStringList &words)
{
    if (words.isEmpty())
        return;
    m_lineWarningsStart = m_warnings.size();

    const double feed = finiteWord(words, QLatin1Char('F'));
    if (!qIsNaN(feed))
        m_feedRate = m_metric ? feed : feed * 25.4;
    const double speed = finiteWord(words, QLatin1Char('S'));
    if (!qIsNaN(speed))
        m_spindleSpeed = speed;
    const double dwell = finiteWord(words, QLatin1Char('P'));
    if (!qIsNaN(dwell))
        m_points.back().setDwell(dwell);

    QVector<float> codes = Utils::wordValues(words, QLatin1Char('G'));
    if (codes.isEmpty() && m_lastMotionCode != -1.0f)
        codes.append(m_lastMotionCode);
    if (codes.size() > MaxCodesPerLine) {
        warn(QStringLiteral("only the first %1 of %2 G codes are applied")
                 .arg(MaxCodesPerLine)
                 .arg(codes.size()));
        codes.resize(MaxCodesPerLine);
    }
    for (const float code : codes)
        applyCode(code, words);
}

// The point the line's X, Y and Z lead to; takes the A word into the rotary state.
QVector3D GcodeParser::targetOf(const QStringList &words)
{
    float rotary;
    QVector3D target = Utils::applyWords(words, m_currentPoint, m_absolute, &rotary);
    if (!isUsablePoint(target)) {
        warn(QStringLiteral("coordinate out of range is ignored"));
        for (int axis = 0; axis < 3; ++axis) {
            if (!isUsableNumber(target[axis]))
                target[axis] = m_currentPoint[axis];
        }
    }
    if (!qIsNaN(rotary)) {
        if (isUsableNumber(rotary)) {
            // Only a changed angle turns the axis; repeating the angle on every line (as
            // four-axis programs do) must not draw a full turn per line.
            if (double(rotary) != m_rotaryAngle) {
                m_rotaryClockwise = double(rotary) > m_rotaryAngle;
                m_rotaryWordSeen = true;
            }
            m_rotaryAngle = rotary;
        } else {
            warn(QStringLiteral("A value out of range is ignored"));
        }
    }
    return target;
}

void GcodeParser::applyCode(float code, const QStringList &words)
{
    const QVector3D target = targetOf(words);

    if (code == 0.0f || code == 1.0f || code == 38.2f) {
        addLinearPoint(target, code == 0.0f);
        m_lastMotionCode = code;
    } else if (code == 2.0f || code == 3.0f) {
        addArcPoint(target, code == 2.0f, words);
        m_lastMotionCode = code;
    } else if (code == 33.0f) {
        addLinearPoint(target, false);
    } else if (code == 17.0f || code == 18.0f || code == 19.0f) {
        m_plane = int(code) - 17;
    } else if (code == 20.0f || code == 21.0f) {
        m_metric = code == 21.0f;
    } else if (code == 90.0f || code == 91.0f) {
        m_absolute = code == 90.0f;
    } else if (code == 90.1f || code == 91.1f) {
        m_absoluteIJK = code == 90.1f;
    } else if (code == 76.0f) {
        addThreadingPass(target, words);
    } else if (code == 81.0f || code == 82.0f || code == 83.0f) {
        addDrillingCycle(target, !qIsNaN(Utils::wordValue(words, QLatin1Char('Z'))));
    }

    // G80 is no motion code here: it only forgets the drilling depth.
    if (code > 80.0f && code < 84.0f)
        m_lastMotionCode = code;
    else
        m_drillDepth = qQNaN();
}

PathPoint &GcodeParser::appendPoint(const QVector3D &position, bool rapid, double feedRate)
{
    m_points.emplace_back(position, m_nextIndex++);
    PathPoint &point = m_points.back();
    point.setMetric(m_metric);
    point.setAbsolute(m_absolute);
    point.setRapid(rapid);
    point.setFeedRate(feedRate);
    point.setSpindleSpeed(m_spindleSpeed);
    return point;
}

void GcodeParser::addLinearPoint(const QVector3D &target, bool rapid)
{
    const bool zOnly = target.x() == m_currentPoint.x() && target.y() == m_currentPoint.y()
                       && target.z() != m_currentPoint.z();
    const double feed = rapid ? m_rapidFeed : m_feedRate;

    if (std::fabs(m_rotaryAngle) < 0.0001) {
        appendPoint(target, rapid, feed).setZOnly(zOnly);
    } else {
        PathPoint &point = appendPoint(Utils::rotateAboutX(target, m_rotaryAngle), rapid, feed);
        if (m_rotaryWordSeen) {
            // The move that turns the A axis is drawn as an arc about X.
            m_rotaryWordSeen = false;
            point.setCentre(QVector3D(m_currentPoint.x(), 0, 0));
            point.setRadius(std::hypot(double(m_currentPoint.y()), double(m_currentPoint.z())));
            // Seen in the YZ plane a growing angle turns clockwise; the drawn turn follows
            // the axis, the short way back when the angle falls.
            point.setClockwise(m_rotaryClockwise);
            point.setPlane(2);
        } else {
            point.setZOnly(zOnly);
        }
    }
    m_currentPoint = target;
}

void GcodeParser::addArcPoint(const QVector3D &target, bool clockwise, const QStringList &words)
{
    PathPoint &point = appendPoint(target, false, m_feedRate);
    QVector3D centre = Utils::arcCenterFromWords(words, m_currentPoint, target, m_absoluteIJK,
                                                 clockwise, m_plane);
    const double r = Utils::wordValue(words, QLatin1Char('R'));
    double radius;
    if (!qIsNaN(r)) {
        radius = std::fabs(r);
    } else {
        const QVector3D from = Utils::toPlaneXY(m_plane, m_currentPoint);
        const QVector3D to = Utils::toPlaneXY(m_plane, centre);
        radius = std::hypot(double(from.x()) - double(to.x()), double(from.y()) - double(to.y()));
    }
    if (qIsNaN(r) && (qIsNaN(centre.x()) || qIsNaN(centre.y()))) {
        // A line such as S1000 repeats the arc code without going anywhere: nothing is missing.
        if (target != m_currentPoint)
            warn(QStringLiteral("arc without I, J, K or R: the arc is not drawn"));
    } else if (qIsNaN(centre.x()) || qIsNaN(centre.y())) {
        warn(QStringLiteral("arc radius %1 does not reach between its ends: the arc is not drawn")
                 .arg(r));
    } else if (!isUsablePoint(centre) || !isUsableNumber(radius)) {
        warn(QStringLiteral("arc centre out of range: the arc is not drawn"));
        centre = QVector3D(qQNaN(), qQNaN(), qQNaN());
    }
    point.setCentre(centre);
    point.setRadius(radius);
    point.setClockwise(clockwise);
    point.setPlane(m_plane);
    m_currentPoint = target;
}

void GcodeParser::addThreadingPass(const QVector3D &target, const QStringList &words)
{
    double i = finiteWord(words, QLatin1Char('I'));
    double k = finiteWord(words, QLatin1Char('K'));
    if (qIsNaN(i) || qIsNaN(k)) {
        warn(QStringLiteral("G76 without I or K: the missing word counts as 0"));
        i = qIsNaN(i) ? 0 : i;
        k = qIsNaN(k) ? 0 : k;
    }
    const QVector3D from = m_currentPoint;
    const float x = float(double(from.x()) + i - k);
    addLinearPoint(QVector3D(x, from.y(), from.z()), true);
    addLinearPoint(QVector3D(x, from.y(), target.z()), false);
    addLinearPoint(QVector3D(from.x(), from.y(), target.z()), true);
}

void GcodeParser::addDrillingCycle(const QVector3D &target, bool depthGiven)
{
    const float clearance = m_currentPoint.z();
    float depth = target.z();
    // A line of its own Z sets a new depth; later lines with only X and Y keep it.
    if (!qIsNaN(m_drillDepth) && !depthGiven)
        depth = float(m_drillDepth);
    addLinearPoint(QVector3D(target.x(), target.y(), clearance), true);
    addLinearPoint(QVector3D(target.x(), target.y(), depth), false);
    m_drillDepth = depth;
    addLinearPoint(QVector3D(target.x(), target.y(), clearance), true);
}
