/*
 * Plans a probing workflow as a list of single-axis relative moves when constructed, then runs it
 * one command at a time, each sent only after the last was answered. For each command, onReplyLine
 * must see the controller's report before onAnswered gets the closing answer, which checks the
 * report, updates the tracked position and returns the next step. A fast and a slow probe together
 * make one touch. Later targets and the final result pick touches by their number, so the order of
 * the plan and those numbers must change together. A refusal, an unexpected report, an alarm or
 * abandon() ends the run without a result.
 */
#include "probing/probingsequence.h"

#include "dialogue/controllerframes.h"

#include <QCoreApplication>

#include <cmath>

namespace Probing {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Probing", text);
}

QString number(double value)
{
    // Fixed notation, because these numbers also go into commands, where an exponent would not be
    // read as part of the number.
    return QString::number(value, 'f', 3);
}

QChar axisLetter(int axis)
{
    // The axis must be 0, 1 or 2, as it indexes the letters directly.
    return QLatin1Char("XYZ"[axis]);
}

QString signedAxis(int axis, double distance)
{
    return axisLetter(axis) + (distance < 0 ? QLatin1Char('-') : QLatin1Char('+'));
}

bool isProbe(Move::Kind kind)
{
    return kind == Move::Kind::FastProbe || kind == Move::Kind::SlowProbe;
}

} // namespace

QString parameterProblem(const Parameters &p)
{
    // The tests here are negated comparisons so that NaN is refused too.
    if (!(p.tipDiameter >= 0))
        return tr("The tip diameter cannot be negative.");
    if (!(p.searchDistance > 0) || !(p.retractDistance > 0))
        return tr("The search and retract distances must be above 0.");
    if (!(p.fastFeed > 0) || !(p.slowFeed > 0))
        return tr("The fast and slow feeds must be above 0.");
    if (!(p.plateThickness >= 0))
        return tr("The plate thickness cannot be negative.");
    const bool centre = p.workflow == Workflow::HoleCentre || p.workflow == Workflow::BossCentre;
    if (centre && !(p.featureSize > p.tipDiameter))
        return tr("The hole or boss must be larger than the tip.");
    // The depth matters only to the workflows that move in Z by it, so the others accept any
    // value.
    if ((p.workflow == Workflow::BossCentre || (p.workflow == Workflow::Corner && p.cornerTop)) && !(p.depth > 0))
        return tr("The probing depth must be above 0.");
    return QString();
}

double Touch::spread() const
{
    // Only the touched axis is compared; the difference shows how well the two probes agree.
    return std::fabs(fast.axes[axis] - slow.axes[axis]);
}

Sequence::Sequence(const Parameters &parameters, bool reportsInInches)
    : m_parameters(parameters)
    , m_reportScale(reportsInInches ? 25.4 : 1.0)
{
    plan();
}

// ---- Planning

void Sequence::planTouch(int axis, int direction, double distance)
{
    const Parameters &p = m_parameters;
    const double retract = -direction * p.retractDistance;
    // With direction 1, distance 10 and retract 2 the moves are +10, -2, +4, -2. The slow probe
    // may go twice the retract distance, so it can still find a surface up to 2 mm beyond the fast
    // contact, and the touch ends clear of the surface. Retracts carry no feed because they are
    // sent as G0.
    m_moves << Move{Move::Kind::FastProbe, axis, direction * distance, {}, {}, p.fastFeed}
            << Move{Move::Kind::Retract, axis, retract, {}, {}, 0}
            << Move{Move::Kind::SlowProbe, axis, direction * 2 * p.retractDistance, {}, {}, p.slowFeed}
            << Move{Move::Kind::Retract, axis, retract, {}, {}, 0};
}

void Sequence::planTravel(int axis, double distance)
{
    m_moves << Move{Move::Kind::Travel, axis, distance, {}, {}, m_parameters.fastFeed};
}

void Sequence::planTravelTo(int axis, std::function<double(const QVector<Touch> &)> target, const QString &words)
{
    // The target is a coordinate that depends on touches not made yet, so sendCurrent turns it
    // into a distance when the move's turn comes. The preview shows the words instead.
    m_moves << Move{Move::Kind::Travel, axis, 0, std::move(target), words, m_parameters.fastFeed};
}

// Two touches from inside along one axis, then to their middle.
void Sequence::planEdgePair(int axis, double size)
{
    // The number this pair's first touch will have in the run. It is fixed now and copied into the
    // function below, which is called long after this one has returned.
    const int first = touchesPlanned();
    // From near the middle, half the size reaches the first side, but the second touch has to
    // cross the whole width: size 20 with search distance 5 allows 15 and then 25.
    planTouch(axis, 1, size / 2 + m_parameters.searchDistance);
    planTouch(axis, -1, size + m_parameters.searchDistance);
    planTravelTo(axis, [first, axis](const QVector<Touch> &t) {
        return (t.at(first).slow.axes[axis] + t.at(first + 1).slow.axes[axis]) / 2;
    }, tr("to the middle of the two touches"));
}

// Down beside the boss, touch, up, over it at the start's height, down on the far side,
// touch, up, then to the middle.
void Sequence::planBossPair(int axis, double size)
{
    const Parameters &p = m_parameters;
    const int first = touchesPlanned();
    const double r = radius();
    // Leaves the search distance between tip and face. With size 20, radius 1 and search distance
    // 5 the centre goes to -16, so the tip's edge is at -15 and the face at -10.
    planTravel(axis, -(size / 2 + r + p.searchDistance));
    planTravel(axisZ, -p.depth);
    // Twice the search distance allows for a face as far beyond its expected place as the tip is
    // before it.
    planTouch(axis, 1, 2 * p.searchDistance);
    planTravel(axisZ, p.depth);
    // Measured from the real contact, so an error in the start position is not carried over: a
    // touch at -11 gives 16, the mirror image of the first approach. The parameters are copied
    // into the function, which outlives this call.
    planTravelTo(axis, [first, axis, size, r, p](const QVector<Touch> &t) {
        return t.at(first).slow.axes[axis] + size + 2 * r + p.searchDistance;
    }, tr("past the far side"));
    planTravel(axisZ, -p.depth);
    planTouch(axis, -1, 2 * p.searchDistance);
    planTravel(axisZ, p.depth);
    planTravelTo(axis, [first, axis](const QVector<Touch> &t) {
        return (t.at(first).slow.axes[axis] + t.at(first + 1).slow.axes[axis]) / 2;
    }, tr("to the middle of the two touches"));
}

int Sequence::touchesPlanned() const
{
    int count = 0;
    // Each touch has exactly one slow probe, so counting those counts touches.
    for (const Move &move : m_moves)
        count += move.kind == Move::Kind::SlowProbe;
    return count;
}

void Sequence::plan()
{
    const Parameters &p = m_parameters;
    const double r = radius();
    switch (p.workflow) {
    case Workflow::ZPlate:
        planTouch(axisZ, -1, p.searchDistance);
        break;
    case Workflow::Edge:
        // Any direction that is not negative, zero included, probes towards plus.
        planTouch(p.edgeAxis, p.edgeDirection < 0 ? -1 : 1, p.searchDistance);
        break;
    case Workflow::Corner: {
        // The tip starts outside the corner; it moves along each face to reach the other.
        const int towardX = p.cornerSideX < 0 ? 1 : -1;
        const int towardY = p.cornerSideY < 0 ? 1 : -1;
        // At a side touch the centre is one radius before the face, so two radii bring the whole
        // tip past it and half the search distance is margin. Radius 1 and search distance 10 give
        // 7, from 1 before the face to 6 behind it.
        const double past = 2 * r + p.searchDistance / 2;
        // Brings the tip alongside the X face, as it starts outside both faces and would otherwise
        // pass the corner by.
        planTravel(axisY, towardY * p.searchDistance);
        planTouch(axisX, towardX, p.searchDistance);
        // Back out in Y first, or the move along X would run into the face just touched.
        planTravel(axisY, -towardY * p.searchDistance);
        planTravelTo(axisX, [towardX, past](const QVector<Touch> &t) { return t.at(0).slow.axes[axisX] + towardX * past; },
                     tr("past the X face"));
        // This is touch 1, and the X face was touch 0; the target below and computeResult rely on
        // these numbers.
        planTouch(axisY, towardY, p.searchDistance);
        if (p.cornerTop) {
            // Up to the retract distance above the top, over it, then down onto it.
            planTravel(axisZ, p.depth + p.retractDistance);
            planTravelTo(axisY, [towardY, past](const QVector<Touch> &t) { return t.at(1).slow.axes[axisY] + towardY * past; },
                         tr("over the top"));
            planTouch(axisZ, -1, p.retractDistance + p.searchDistance);
        }
        break;
    }
    case Workflow::HoleCentre:
        // The X pair ends in the middle, so the Y pair then runs across the full diameter and not
        // along a shorter chord.
        planEdgePair(axisX, p.featureSize);
        planEdgePair(axisY, p.featureSize);
        break;
    case Workflow::BossCentre:
        planBossPair(axisX, p.featureSize);
        planBossPair(axisY, p.featureSize);
        break;
    }
}

QStringList Sequence::preview() const
{
    QStringList lines;
    lines << tr("Read the parser modes ($G), to restore them at the end");
    for (const Move &move : m_moves) {
        QString line;
        switch (move.kind) {
        case Move::Kind::FastProbe:
            line = tr("Probe %1 up to %2 mm at %3 mm/min (fast)").arg(signedAxis(move.axis, move.distance), number(std::fabs(move.distance)), QString::number(move.feed));
            break;
        case Move::Kind::SlowProbe:
            line = tr("Probe %1 up to %2 mm at %3 mm/min (slow, measures)").arg(signedAxis(move.axis, move.distance), number(std::fabs(move.distance)), QString::number(move.feed));
            break;
        case Move::Kind::Retract:
            line = tr("Retract %1 %2 mm").arg(signedAxis(move.axis, move.distance), number(std::fabs(move.distance)));
            break;
        case Move::Kind::Travel:
            line = move.target ? tr("Move %1 %2, stopping at any contact").arg(axisLetter(move.axis)).arg(move.targetWords)
                               : tr("Move %1 %2 mm, stopping at any contact").arg(signedAxis(move.axis, move.distance), number(std::fabs(move.distance)));
            break;
        }
        // The line about $G is already in the list, so the first move gets number 1.
        lines << QStringLiteral("%1. %2").arg(lines.size()).arg(line);
    }
    lines << tr("Restore the distance and unit modes");
    return lines;
}

// ---- Running

Sequence::Step Sequence::start()
{
    m_running = true;
    // -1 means that the answer to $G is awaited and no move has been sent.
    m_current = -1;
    m_touches.clear();
    m_result.reset();
    m_restore.clear();
    return Step{Outcome::Send, QStringLiteral("$G"), QString()};
}

Sequence::Step Sequence::sendCurrent()
{
    Move &move = m_moves[m_current];
    // Every planned target comes after a touch, so the position already rests on a probe report.
    // With touches at -9 and 9.1 and a retract of 2 the tip is at 7.1, and the middle at 0.05
    // gives -7.05. The distance is stored in the move because advance() and the messages read it.
    if (move.target)
        move.distance = move.target(m_touches) - m_position.axes[move.axis];
    // Forgets the previous move's report, so that it cannot pass for this one's.
    m_probeTouched.reset();
    const QString axis = axisLetter(move.axis) + number(move.distance);
    QString command;
    switch (move.kind) {
    case Move::Kind::FastProbe:
    case Move::Kind::SlowProbe:
        // Units and relative distance are repeated in every command, so none depends on the modes
        // left active. G38.2 raises an alarm when nothing is met.
        command = QStringLiteral("G21G91G38.2") + axis + QStringLiteral("F") + QString::number(move.feed);
        break;
    case Move::Kind::Retract:
        // A retract starts with the tip in contact, where a probing move would raise an alarm, so
        // it is a plain rapid.
        command = QStringLiteral("G21G91G0") + axis;
        break;
    case Move::Kind::Travel:
        // G38.3 stops at a contact but accepts reaching the end without one, which is the normal
        // case between touches.
        command = QStringLiteral("G21G91G38.3") + axis + QStringLiteral("F") + QString::number(move.feed);
        break;
    }
    return Step{Outcome::Send, command, QString()};
}

void Sequence::onReplyLine(const QString &line)
{
    if (!m_running)
        return;
    if (m_current < 0) {
        const std::optional<QString> modes = parserStateFrameText(line);
        if (modes) {
            // Without G91 or G20 among the words, G90 and G21 are taken. "G0 G54 G17 G20 G91" is
            // kept as "G91G20", and text in m_restore also tells onAnswered that the modes
            // arrived.
            const QStringList words = modes->split(QLatin1Char(' '));
            const QString distance = words.contains(QStringLiteral("G91")) ? QStringLiteral("G91") : QStringLiteral("G90");
            const QString units = words.contains(QStringLiteral("G20")) ? QStringLiteral("G20") : QStringLiteral("G21");
            m_restore = distance + units;
        }
        return;
    }
    const std::optional<ProbeResult> probe = probeResultFrame(line);
    if (!probe)
        return;
    m_probeTouched = probe->touched;
    // Reports come in the controller's units, while the plan and the results are in millimetres.
    m_probeAt.axes = {probe->x * m_reportScale, probe->y * m_reportScale, probe->z * m_reportScale};
}

Sequence::Step Sequence::onAnswered(const QString &response)
{
    if (!m_running)
        return Step{};
    if (!response.trimmed().endsWith(QLatin1String("ok")))
        return fail(tr("The controller refused a move: %1").arg(response));
    if (m_current < 0 && m_restore.isEmpty())
        return fail(tr("The controller did not report its parser modes."));
    if (m_current >= 0) {
        // Checked before advance(), which would otherwise record a missing or failed contact as a
        // touch.
        const QString problem = probeProblem();
        if (!problem.isEmpty())
            return fail(problem);
    }
    return advance();
}

// Each move's "[PRB:…]" must say what that move expects: a contact for a probe, none for a
// move between touches (meeting something there means the stock is not where it was thought).
QString Sequence::probeProblem() const
{
    const Move &move = m_moves.at(m_current);
    if (isProbe(move.kind)) {
        // No report at all and a report without contact are different failures, which is why the
        // flag is optional.
        if (!m_probeTouched)
            return tr("The controller did not report the probe's result.");
        if (!*m_probeTouched)
            return tr("No contact within %1 mm.").arg(number(std::fabs(move.distance)));
        return QString();
    }
    // A travel move without a report passes as having met nothing; retracts are not checked.
    if (move.kind == Move::Kind::Travel && m_probeTouched.value_or(false))
        return tr("The probe met something while moving %1.").arg(signedAxis(move.axis, move.distance));
    return QString();
}

void Sequence::recordProbe(const Position &where)
{
    const Move &move = m_moves.at(m_current);
    // The fast probe opens the touch and the slow one completes the last opened, so the two must
    // stay in this order in the plan.
    if (move.kind == Move::Kind::FastProbe) {
        Touch touch;
        touch.axis = move.axis;
        touch.direction = move.distance < 0 ? -1 : 1;
        touch.fast = where;
        m_touches << touch;
        return;
    }
    Touch &touch = m_touches.last();
    touch.slow = where;
    m_touchLines << tr("Touch %1 %2: fast %3, slow %4, spread %5 mm")
                        .arg(m_touches.size())
                        .arg(signedAxis(touch.axis, touch.direction))
                        .arg(number(touch.fast.axes[touch.axis]), number(touch.slow.axes[touch.axis]), number(touch.spread()));
}

Sequence::Step Sequence::advance()
{
    if (m_current >= 0) {
        const Move &move = m_moves.at(m_current);
        if (isProbe(move.kind)) {
            // A probe stops at an unknown place, so its position comes from the report. Other
            // moves have run their full distance by now, and adding it is enough.
            m_position = m_probeAt;
            recordProbe(m_probeAt);
        } else {
            m_position.axes[move.axis] += move.distance;
        }
    }
    // The finished move is accounted for first, because the next one's target may need its touch
    // and position. After the answer to $G this goes from -1 to the first move.
    ++m_current;
    if (m_current < m_moves.size())
        return sendCurrent();
    m_running = false;
    m_result = computeResult();
    return Step{Outcome::Finished, QString(), QString()};
}

Sequence::Step Sequence::onAlarm(int code)
{
    if (!m_running)
        return Step{};
    return fail(code == 4 ? tr("ALARM:4: the probe was already touching at the start of a move.")
                : code == 5 ? tr("ALARM:5: no contact within the probing distance.")
                            : tr("ALARM:%1 during the sequence.").arg(code));
}

Sequence::Step Sequence::abandon(const QString &why)
{
    if (!m_running)
        return Step{};
    return fail(why);
}

Sequence::Step Sequence::fail(const QString &why)
{
    // Later replies and alarms are then ignored, and the result stays empty as start() left it.
    m_running = false;
    return Step{Outcome::Failed, QString(), why};
}

QStringList Sequence::takeTouchLines()
{
    QStringList lines;
    // The swap empties the store, so each line is handed out once.
    lines.swap(m_touchLines);
    return lines;
}

Result Sequence::computeResult() const
{
    const Parameters &p = m_parameters;
    const double r = radius();
    Result result;
    // The worst touch decides the spread reported for the whole sequence.
    for (const Touch &touch : m_touches)
        result.spread = std::max(result.spread, touch.spread());
    auto setAxis = [&result](int axis, double value) {
        result.measured[axis] = true;
        result.position.axes[axis] = value;
    };
    // A side touch stops with the tip's centre one radius before the face.
    auto face = [r](const Touch &touch) { return touch.slow.axes[touch.axis] + touch.direction * r; };
    // The tip radius cancels out between opposite touches: in a 20 mm hole a tip of radius 1 stops
    // at -9 and 9, and the middle is 0 either way.
    auto middle = [](const Touch &a, const Touch &b) { return (a.slow.axes[a.axis] + b.slow.axes[b.axis]) / 2; };
    switch (p.workflow) {
    case Workflow::ZPlate:
        // The tip touches the plate's top, so the surface under it is one thickness lower: contact
        // at -12 with a 1.5 mm plate gives -13.5. No radius enters in Z.
        setAxis(axisZ, m_touches.at(0).slow.axes[axisZ] - p.plateThickness);
        break;
    case Workflow::Edge:
        setAxis(m_touches.at(0).axis, face(m_touches.at(0)));
        break;
    case Workflow::Corner:
        setAxis(axisX, face(m_touches.at(0)));
        setAxis(axisY, face(m_touches.at(1)));
        if (p.cornerTop)
            setAxis(axisZ, m_touches.at(2).slow.axes[axisZ]);
        break;
    case Workflow::HoleCentre:
    case Workflow::BossCentre:
        setAxis(axisX, middle(m_touches.at(0), m_touches.at(1)));
        setAxis(axisY, middle(m_touches.at(2), m_touches.at(3)));
        break;
    }
    return result;
}

std::array<std::optional<double>, 3> zeroPositions(const Result &result, const Position &machine, bool inches)
{
    std::array<std::optional<double>, 3> positions;
    for (int axis = axisX; axis <= axisZ; ++axis) {
        // An axis that was not measured stays empty, since 0 would be a valid position.
        if (!result.measured[axis])
            continue;
        // The coordinate the machine's present place has once the feature is zero: standing at 12
        // with the face at 10 gives 2.
        const double millimetres = machine.axes[axis] - result.position.axes[axis];
        positions[axis] = inches ? millimetres / 25.4 : millimetres;
    }
    return positions;
}

} // namespace Probing
