/*
 * Translates the pendant's text lines into actions, without touching a port or the queue. decode
 * strips the line end, takes the jog step from the first character and tries the line as a jog
 * key; what is not a jog goes to keyCommand. Only the jog step survives from one line to the next.
 * passThroughAction is the separate route for lines that are not decoded.
 */
#include "handwheel/pendantcommands.h"

namespace {

// The line without its line feed (and the carriage return before it, from pendants that
// send both); the queue adds the controller's own terminator.
QString withoutTerminator(const QString &line)
{
    QString text = line;
    // The line feed has to go first, or the carriage return before it would not be at the end. At
    // most one of each is removed.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QString stepOfSelector(QChar selector, const QString &current)
{
    switch (selector.unicode()) {
    case '1':
        return QStringLiteral("1");
    case '2':
        return QStringLiteral("0.1");
    case '3':
        return QStringLiteral("0.01");
    default:
        return current;
    }
}

// The pendant's X and Y keys are exchanged, and its Y key runs the machine's X axis
// reversed: that is how the pendant sits in front of the machine.
struct JogAxis
{
    char machineAxis;
    int sign;
};

// axis is written only when the key is known. The match is case-sensitive, so the small second
// letters of words such as "za" are not taken for axes.
bool jogAxisOfKey(QChar key, JogAxis *axis)
{
    switch (key.unicode()) {
    case 'X':
        *axis = {'Y', 1};
        return true;
    case 'Y':
        *axis = {'X', -1};
        return true;
    case 'Z':
        *axis = {'Z', 1};
        return true;
    case 'A':
        *axis = {'A', 1};
        return true;
    default:
        return false;
    }
}

PendantAction queued(const QString &command)
{
    // A key with no text assigned does nothing instead of queueing an empty command.
    if (command.isEmpty())
        return {};
    return {PendantAction::Kind::Queue, command};
}

} // namespace

QString pendantLineText(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

PendantAction PendantDecoder::decode(const QString &line, const PendantKeys &keys)
{
    const QString text = withoutTerminator(line);
    if (text.isEmpty())
        return {};
    // Done before the line is recognised, so a line with only a selector still changes the step.
    // Other first characters leave it as it was.
    m_jogStep = stepOfSelector(text.at(0), m_jogStep);

    JogAxis axis{};
    if (text.size() >= 2 && jogAxisOfKey(text.at(1), &axis)) {
        const bool positiveKey = text.size() >= 3 && text.at(2) == QLatin1Char('+');
        // Anything but '+' in third place counts as the minus key, and a reversed axis swaps the
        // two. "2X+" gives Y0.1, while "1Y+" gives X-1.
        const bool negative = (axis.sign < 0) == positiveKey;
        return queued(QStringLiteral("$J=G21G91") + QLatin1Char(axis.machineAxis)
                      + (negative ? QStringLiteral("-") : QString()) + m_jogStep + QStringLiteral("F")
                      + keys.jogFeed);
    }
    return keyCommand(text, keys);
}

PendantAction PendantDecoder::keyCommand(const QString &text, const PendantKeys &keys) const
{
    // These three match by their beginning, so trailing characters are accepted; the custom keys
    // and "tingzhi" below must match exactly.
    if (text.startsWith(QLatin1String("fu")))
        return {PendantAction::Kind::ResetController, {}};
    if (text.startsWith(QLatin1String("qi")))
        return {PendantAction::Kind::CycleStart, {}};
    if (text.startsWith(QLatin1String("za")))
        return {PendantAction::Kind::FeedHold, {}};
    static const QString customKeys[] = {QStringLiteral("zdy1"), QStringLiteral("zdy2"), QStringLiteral("zdy3")};
    for (int key = 0; key < 3; ++key) {
        if (text == customKeys[key])
            return queued(keys.custom[key]);
    }
    if (text == QLatin1String("tingzhi"))
        return {PendantAction::Kind::Stop, {}};
    return {};
}

PendantAction passThroughAction(const QString &line)
{
    const QString text = withoutTerminator(line);
    // Unlike in decode, an empty line is not ignored here: it stops.
    if (text.size() <= 1)
        return {PendantAction::Kind::Stop, {}};
    return {PendantAction::Kind::Queue, text};
}
