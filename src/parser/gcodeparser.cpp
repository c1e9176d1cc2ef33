#include "parser/gcodeparser.h"

#include "parser/gcodepreprocessorutils.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QVarLengthArray>
#include <QtMath>

#include <algorithm>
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
    qCDebug(lcProgram) << "reseting gp";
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
double GcodeParser::finiteWord(double value, QChar letter)
{
    if (std::isnan(value) || isUsableNumber(value))
        return value;
    warn(QStringLiteral("%1 value out of range is ignored").arg(letter));
    return qQNaN();
}

namespace {

// Codes that move (or end the drilling cycle) run after every other word of their line.
bool isMotionCode(float code)
{
    return code == 0.0f || code == 1.0f || code == 2.0f || code == 3.0f || code == 38.2f
           || code == 33.0f || code == 76.0f || code == 80.0f || code == 81.0f || code == 82.0f
           || code == 83.0f;
}

// Codes that take the line's axis words for themselves (offsets, reference points, tool
// length), so that the words are no move.
bool takesAxisWords(float code)
{
    return code == 10.0f || code == 28.0f || code == 28.1f || code == 30.0f || code == 30.1f
           || code == 92.0f || code == 43.1f;
}

bool hasAxisWords(const GcodeLineWords &words)
{
    return !std::isnan(words.x) || !std::isnan(words.y) || !std::isnan(words.z) || !std::isnan(words.a);
}

} // namespace

void GcodeParser::parseLine(const QStringList &words)
{
    parseLine(Utils::readLineWords(words));
}

void GcodeParser::parseLine(const GcodeLineWords &words)
{
    if (words.isEmpty())
        return;
    m_lineWarningsStart = m_warnings.size();

    QVarLengthArray<float, MaxCodesPerLine> codes;
    codes.append(words.codes, words.storedCodes());
    if (m_lastMotionCode != -1.0f && repeatsMotion(codes, words))
        codes.append(m_lastMotionCode);
    if (words.codeCount > MaxCodesPerLine)
        warn(QStringLiteral("only the first %1 of %2 G codes are applied")
                 .arg(MaxCodesPerLine)
                 .arg(words.codeCount));

    // The controller's order, so that G1 X1 G20 moves an inch and G20 G1 F10 feeds in inches.
    for (const float code : codes) {
        if (!isMotionCode(code))
            applyCode(code, words);
    }
    takeFeedSpeedAndDwell(words);
    if (!codes.isEmpty())
        takeRotaryWord(words);
    for (const float code : codes) {
        if (isMotionCode(code))
            applyCode(code, words);
    }
}

// A line without a motion code repeats the last one: always when it has no G code at all,
// and when its G codes are settings but it names an axis (G21 X2 moves, as on the machine).
bool GcodeParser::repeatsMotion(const QVarLengthArray<float, MaxCodesPerLine> &codes,
                                const GcodeLineWords &words) const
{
    if (codes.isEmpty())
        return true;
    if (!hasAxisWords(words))
        return false;
    return std::none_of(codes.cbegin(), codes.cend(),
                        [](float code) { return isMotionCode(code) || takesAxisWords(code); });
}

void GcodeParser::takeFeedSpeedAndDwell(const GcodeLineWords &words)
{
    const double feed = finiteWord(words.f, QLatin1Char('F'));
    if (!std::isnan(feed))
        m_feedRate = m_metric ? feed : feed * 25.4;
    const double speed = finiteWord(words.s, QLatin1Char('S'));
    if (!std::isnan(speed))
        m_spindleSpeed = speed;
    const double dwell = finiteWord(words.p, QLatin1Char('P'));
    if (!std::isnan(dwell))
        m_points.back().setDwell(dwell);
}

void GcodeParser::takeRotaryWord(const GcodeLineWords &words)
{
    const double rotary = words.a;
    if (std::isnan(rotary))
        return;
    if (!isUsableNumber(float(rotary))) {
        warn(QStringLiteral("A value out of range is ignored"));
        return;
    }
    // Only a changed angle turns the axis; repeating the angle on every line (as four-axis
    // programs do) must not draw a full turn per line.
    const double angle = double(float(rotary));
    if (angle != m_rotaryAngle) {
        m_rotaryClockwise = angle > m_rotaryAngle;
        m_rotaryWordSeen = true;
    }
    m_rotaryAngle = angle;
}

// The point the line's X, Y and Z lead to.
QVector3D GcodeParser::targetOf(const GcodeLineWords &words)
{
    QVector3D target = Utils::movePoint(m_currentPoint, words.x, words.y, words.z, m_absolute);
    if (!isUsablePoint(target)) {
        warn(QStringLiteral("coordinate out of range is ignored"));
        for (int axis = 0; axis < 3; ++axis) {
            if (!isUsableNumber(target[axis]))
                target[axis] = m_currentPoint[axis];
        }
    }
    return target;
}

// Positions are kept in the units in force, so a switch converts them: axes a later line
// does not name stay where the machine is.
void GcodeParser::setMetric(bool metric)
{
    if (metric == m_metric)
        return;
    const double factor = metric ? 25.4 : 1 / 25.4;
    for (int axis = 0; axis < 3; ++axis)
        m_currentPoint[axis] = float(double(m_currentPoint[axis]) * factor);
    m_metric = metric;
}

void GcodeParser::applyCode(float code, const GcodeLineWords &words)
{
    if (code == 0.0f || code == 1.0f || code == 38.2f) {
        addLinearPoint(targetOf(words), code == 0.0f);
        m_lastMotionCode = code;
    } else if (code == 2.0f || code == 3.0f) {
        addArcPoint(targetOf(words), code == 2.0f, words);
        m_lastMotionCode = code;
    } else if (code == 33.0f) {
        addLinearPoint(targetOf(words), false);
    } else if (code == 17.0f || code == 18.0f || code == 19.0f) {
        m_plane = int(code) - 17;
    } else if (code == 20.0f || code == 21.0f) {
        setMetric(code == 21.0f);
    } else if (code == 90.0f || code == 91.0f) {
        m_absolute = code == 90.0f;
    } else if (code == 90.1f || code == 91.1f) {
        m_absoluteIJK = code == 90.1f;
    } else if (code == 76.0f) {
        addThreadingPass(targetOf(words), words);
    } else if (code == 81.0f || code == 82.0f || code == 83.0f) {
        addDrillingCycle(targetOf(words), !std::isnan(words.z));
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

void GcodeParser::addArcPoint(const QVector3D &target, bool clockwise, const GcodeLineWords &words)
{
    PathPoint &point = appendPoint(target, false, m_feedRate);
    QVector3D centre = Utils::arcCenter(words, m_currentPoint, target, m_absoluteIJK, clockwise,
                                        m_plane);
    const double r = words.r;
    double radius;
    if (!std::isnan(r)) {
        radius = std::fabs(r);
    } else {
        const QVector3D from = Utils::toPlaneXY(m_plane, m_currentPoint);
        const QVector3D to = Utils::toPlaneXY(m_plane, centre);
        radius = std::hypot(double(from.x()) - double(to.x()), double(from.y()) - double(to.y()));
    }
    if (std::isnan(r) && (std::isnan(centre.x()) || std::isnan(centre.y()))) {
        // A line such as S1000 repeats the arc code without going anywhere: nothing is missing.
        if (target != m_currentPoint)
            warn(QStringLiteral("arc without I, J, K or R: the arc is not drawn"));
    } else if (std::isnan(centre.x()) || std::isnan(centre.y())) {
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

void GcodeParser::addThreadingPass(const QVector3D &target, const GcodeLineWords &words)
{
    double i = finiteWord(words.i, QLatin1Char('I'));
    double k = finiteWord(words.k, QLatin1Char('K'));
    if (std::isnan(i) || std::isnan(k)) {
        warn(QStringLiteral("G76 without I or K: the missing word counts as 0"));
        i = std::isnan(i) ? 0 : i;
        k = std::isnan(k) ? 0 : k;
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
    if (!std::isnan(m_drillDepth) && !depthGiven)
        depth = float(m_drillDepth);
    addLinearPoint(QVector3D(target.x(), target.y(), clearance), true);
    addLinearPoint(QVector3D(target.x(), target.y(), depth), false);
    m_drillDepth = depth;
    addLinearPoint(QVector3D(target.x(), target.y(), clearance), true);
}
