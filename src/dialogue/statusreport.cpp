/*
 * Turns a controller's status line into values, folds them into the last known status, and
 * produces the texts and query timing that go with them. parseStatusReport searches the line for
 * each field by pattern and leaves absent ones unset; mergeStatusReport then overwrites just what
 * the report carried, so short reports keep earlier feeds, offsets and overrides. State numbers
 * index one table that gives the names for matching and the captions for display. StatusPoll is
 * separate from parsing: its caller asks shouldRequest, records the query with requested and the
 * reply with answered, passing the clock in.
 */
#include "dialogue/statusreport.h"

#include "dialogue/statecolours.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// Indexed by state number, so the rows must keep the order of the state constants and of the
// colour table in StateColours. The first text is matched against the report and stays
// untranslated; the other two are marked for translation here and looked up when asked for.
const ControllerStateInfo stateTable[controllerStateCount] = {
    {"Unknown", QT_TRANSLATE_NOOP("frmMain", "Unknown"), QT_TRANSLATE_NOOP("frmMain", "未知")},
    {"Idle", QT_TRANSLATE_NOOP("frmMain", "Idle"), QT_TRANSLATE_NOOP("frmMain", "空闲")},
    {"Alarm", QT_TRANSLATE_NOOP("frmMain", "Alarm"), QT_TRANSLATE_NOOP("frmMain", "报警")},
    {"Run", QT_TRANSLATE_NOOP("frmMain", "Run"), QT_TRANSLATE_NOOP("frmMain", "运行")},
    {"Home", QT_TRANSLATE_NOOP("frmMain", "Home"), QT_TRANSLATE_NOOP("frmMain", "归位中")},
    {"Hold:0", QT_TRANSLATE_NOOP("frmMain", "Hold"), QT_TRANSLATE_NOOP("frmMain", "进给保持")},
    {"Hold:1", QT_TRANSLATE_NOOP("frmMain", "Hold"), QT_TRANSLATE_NOOP("frmMain", "进给保持")},
    {"Queue", QT_TRANSLATE_NOOP("frmMain", "Queue"), QT_TRANSLATE_NOOP("frmMain", "队列")},
    {"Check", QT_TRANSLATE_NOOP("frmMain", "Check"), QT_TRANSLATE_NOOP("frmMain", "检查")},
    {"Door", QT_TRANSLATE_NOOP("frmMain", "Door"), QT_TRANSLATE_NOOP("frmMain", "安全门")},
    {"Jog", QT_TRANSLATE_NOOP("frmMain", "Jog"), QT_TRANSLATE_NOOP("frmMain", "手动进给")},
    {"Dwell", QT_TRANSLATE_NOOP("frmMain", "Dwell"), QT_TRANSLATE_NOOP("frmMain", "Dwell")},
    {"Tool", QT_TRANSLATE_NOOP("frmMain", "Tool Change"), QT_TRANSLATE_NOOP("frmMain", "换刀")},
};

// The field patterns, compiled once. Position fields come with three or five values.
QString axesPattern(const char *field, bool useRotary)
{
    // The last group also stops at ">" and "|", where a field ends. In a negated class the later
    // "^" are plain characters, so a caret ends the value too. The three-value pattern takes the
    // first three of five reported values, since its last group stops at the comma.
    return QLatin1String(field)
        + (useRotary ? QStringLiteral("([^,]*),([^,]*),([^,]*),([^,]*),([^,^>^|]*)")
                     : QStringLiteral("([^,]*),([^,]*),([^,^>^|]*)"));
}

struct ReportPatterns
{
    explicit ReportPatterns(bool useRotary)
        : machinePosition(axesPattern("MPos:", useRotary))
        , workPosition(axesPattern("WPos:", useRotary))
        , workOffset(axesPattern("WCO:", useRotary))
    {
    }

    QRegularExpression machinePosition;
    QRegularExpression workPosition;
    QRegularExpression workOffset;
    // Ends at a comma, ">" or "|" but not at a colon, so "<Hold:1|" gives "Hold:1", as the state
    // table spells it.
    QRegularExpression state{QStringLiteral("<([^,^>^|]*)")};
    QRegularExpression overrides{QStringLiteral("Ov:([^,]*),([^,]*),([^,^>^|]*)")};
    QRegularExpression pins{QStringLiteral("Pn:([^|^>]*)")};
    QRegularExpression accessories{QStringLiteral("A:([^,^>^|]+)")};
    QRegularExpression feedAndSpeed{QStringLiteral("FS:([^,]*),([^,^|^>]*)")};
    QRegularExpression feedOnly{QStringLiteral("\\|F:([^,^|^>]*)")};
    QRegularExpression buffer{QStringLiteral("Bf:([^,]*),([^,^|^>]*)")};
};

const ReportPatterns &reportPatterns(bool useRotary)
{
    // Both sets are built in the first call, whichever is asked for, and live until the program
    // ends, so the returned reference stays valid.
    static const ReportPatterns threeAxes(false);
    static const ReportPatterns fiveAxes(true);
    return useRotary ? fiveAxes : threeAxes;
}

std::optional<AxisValues> axisValues(const QRegularExpression &pattern, const QString &line)
{
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    AxisValues axes;
    // Equals the number of groups in the pattern, three or five, because an empty value still
    // counts as captured.
    axes.count = match.lastCapturedIndex();
    for (int i = 0; i < axes.count; ++i) {
        axes.texts[size_t(i)] = match.captured(i + 1);
        // The text is kept as reported; one that is not a number gives the value 0.
        axes.values[size_t(i)] = axes.texts[size_t(i)].toDouble();
    }
    return axes;
}

// Nothing means the field is absent, while an empty string means it is there without a value. The
// merge relies on this: the first keeps the old value, the second replaces it.
std::optional<QString> capture(const QRegularExpression &pattern, const QString &line, int index = 1)
{
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(index);
}

// A garbled field on a noisy link is left out, so the last overrides known stay, instead of
// becoming an absurd percentage or an overflowing conversion.
std::optional<Overrides> overridesField(const QRegularExpressionMatch &match)
{
    constexpr double maxPercent = 1000;
    std::array<int, 3> percents{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const double value = match.captured(i + 1).toDouble(&ok);
        if (!ok || !(value >= 0.0 && value <= maxPercent))
            return std::nullopt;
        percents[size_t(i)] = int(value);
    }
    return Overrides{percents[0], percents[1], percents[2]};
}

// Gives a + sign * b, so +1 adds: a work position of 15 with an offset of 10 gives 25. The axis
// count comes from a, and the texts are rewritten with three decimals to match the new values.
AxisValues difference(const AxisValues &a, const AxisValues &b, int sign)
{
    AxisValues result = a;
    for (int i = 0; i < a.count; ++i) {
        result.values[size_t(i)] = a.values[size_t(i)] + sign * b.values[size_t(i)];
        result.texts[size_t(i)] = QString::number(result.values[size_t(i)], 'f', 3);
    }
    return result;
}

} // namespace

const ControllerStateInfo &controllerStateInfo(int state)
{
    return stateTable[state >= 0 && state < controllerStateCount ? state : StateUnknown];
}

int controllerStateIndex(const QString &name)
{
    // The comparison is exact and case-sensitive, so an empty or garbled name ends as
    // StateUnknown.
    for (int i = 0; i < controllerStateCount; ++i) {
        if (name == QLatin1String(stateTable[i].name))
            return i;
    }
    return StateUnknown;
}

QStringList statusNames()
{
    QStringList names;
    for (const ControllerStateInfo &info : stateTable)
        names << QLatin1String(info.name);
    return names;
}

QString statusCaption(int state)
{
    return QCoreApplication::translate("frmMain", controllerStateInfo(state).caption);
}

QString statusStateText(int state)
{
    return QCoreApplication::translate("frmMain", controllerStateInfo(state).stateText);
}

QString statusStyleSheet(int state)
{
    return StateColours::stateStyleSheet(state);
}

bool isHoldState(int state)
{
    // Queue counts as a hold along with the two Hold states.
    return state == StateHold0 || state == StateHold1 || state == StateQueue;
}

StatusReport parseStatusReport(const QString &line, bool useRotary)
{
    const ReportPatterns &patterns = reportPatterns(useRotary);
    StatusReport report;
    report.stateName = capture(patterns.state, line).value_or(QString());
    report.state = controllerStateIndex(report.stateName);
    report.machinePosition = axisValues(patterns.machinePosition, line);
    report.workPosition = axisValues(patterns.workPosition, line);
    report.workOffset = axisValues(patterns.workOffset, line);

    const QRegularExpressionMatch feedAndSpeed = patterns.feedAndSpeed.match(line);
    // The combined field is tried first; a report with just "F:" sets the feed and leaves the
    // spindle speed unset, so the merge keeps the last speed.
    if (feedAndSpeed.hasMatch()) {
        report.feed = feedAndSpeed.captured(1);
        report.spindleSpeed = feedAndSpeed.captured(2);
    } else {
        report.feed = capture(patterns.feedOnly, line);
    }

    const QRegularExpressionMatch buffer = patterns.buffer.match(line);
    if (buffer.hasMatch()) {
        report.plannerBlocksFree = buffer.captured(1).toInt();
        report.rxBytesFree = buffer.captured(2).toInt();
    }

    const QRegularExpressionMatch overrides = patterns.overrides.match(line);
    if (overrides.hasMatch())
        report.overrides = overridesField(overrides);
    report.pins = capture(patterns.pins, line);
    report.accessories = capture(patterns.accessories, line);
    return report;
}

ControllerStatus mergeStatusReport(const ControllerStatus &last, const StatusReport &report)
{
    ControllerStatus status = last;
    status.state = report.state;
    // Must come before the positions, which are reckoned with the offset: a report that brings
    // both has to use its own new offset, not the previous one.
    if (report.workOffset)
        status.workOffset = *report.workOffset;

    if (report.machinePosition) {
        status.machinePosition = *report.machinePosition;
        status.hasMachinePosition = true;
    } else if (report.workPosition) {
        // Controllers set to report work positions: the machine position is derived.
        status.machinePosition = difference(*report.workPosition, status.workOffset, +1);
        status.hasMachinePosition = true;
    }
    // Work positions are always derived from the machine position: 25 with an offset of 10 reads
    // 15. Before the first position report they stay as they were.
    if (status.hasMachinePosition) {
        for (int i = 0; i < maxAxes; ++i)
            status.workPosition[size_t(i)] = status.machinePosition.values[size_t(i)] - status.workOffset.values[size_t(i)];
    }

    if (report.feed)
        status.feed = *report.feed;
    if (report.spindleSpeed)
        status.spindleSpeed = *report.spindleSpeed;

    // Pins and accessories travel with the overrides; a report without them changes none.
    if (report.overrides) {
        status.hasOverrides = true;
        status.overrides = *report.overrides;
        // A report with overrides but no pins means that no pin is active, so the old text is
        // cleared. If the override field was garbled this block is skipped and the old pins stay
        // too.
        status.pins = report.pins.value_or(QString());
        status.accessories = report.accessories.value_or(QString());
        status.spindleClockwise = status.accessories.contains(QLatin1Char('S'));
        // Either letter means the spindle turns: "S" clockwise, "C" the other way.
        status.spindleOn = status.spindleClockwise || status.accessories.contains(QLatin1Char('C'));
    }
    return status;
}

QString formatPosition(double value, bool inches)
{
    // Sets the decimals without converting, so value must already be in the unit shown.
    return QString::number(value, 'f', inches ? 4 : 3);
}

QString pinStateText(const ControllerStatus &status)
{
    QString text;
    if (!status.pins.isEmpty())
        text = QCoreApplication::translate("frmMain", "PS: %1").arg(status.pins);
    if (!status.accessories.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(" / ");
        text += QCoreApplication::translate("frmMain", "AS: %1").arg(status.accessories);
    }
    return text;
}

QString speedStateText(const ControllerStatus &status)
{
    if (status.feed.isEmpty() && status.spindleSpeed.isEmpty())
        return QString();
    // Both texts go in with one arg call, so a "%" inside a garbled feed is not taken for a place
    // marker.
    return QCoreApplication::translate("frmMain", "F/S: %1 / %2").arg(status.feed, status.spindleSpeed);
}

namespace {
bool waitedIntervals(qint64 sinceMs, qint64 nowMs, int intervalMs)
{
    // The product is reckoned in 64 bits so a long interval cannot overflow, and an interval of 0
    // or less counts as 1 ms. Reaching the limit exactly is enough.
    return nowMs - sinceMs >= qint64(StatusPoll::silentIntervals) * qMax(intervalMs, 1);
}
} // namespace

bool StatusPoll::shouldRequest(qint64 nowMs, int intervalMs) const
{
    // Keeps one query outstanding at a time, yet asks again once the last one has gone unanswered
    // long enough, so a lost reply does not end the polling.
    return m_answered || waitedIntervals(m_lastRequestMs, nowMs, intervalMs);
}

void StatusPoll::requested(qint64 nowMs)
{
    // Tested before the flag is cleared, so a repeated query does not restart the silence clock:
    // asked at 0 ms and again at 1000 ms without a reply, the wait still counts from 0.
    if (m_answered)
        m_waitingSinceMs = nowMs;
    m_answered = false;
    m_lastRequestMs = nowMs;
}

void StatusPoll::answered()
{
    m_answered = true;
}

bool StatusPoll::controllerSilent(qint64 nowMs, int intervalMs) const
{
    // Measured from the first unanswered query, not from the latest repeat, so it stays true
    // through the repeats until a reply or a reset.
    return !m_answered && waitedIntervals(m_waitingSinceMs, nowMs, intervalMs);
}

void StatusPoll::reset()
{
    // Allows a query at once and reports no silence until one is sent. The zero times are never
    // compared, since requested sets both before the flag lets them be read.
    m_answered = true;
    m_waitingSinceMs = 0;
    m_lastRequestMs = 0;
}

QString silentControllerCaption()
{
    return QCoreApplication::translate("frmMain", "No answer");
}
