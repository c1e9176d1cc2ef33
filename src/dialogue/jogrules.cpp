/*
 * Turns held directions, selector texts and key codes into jog command lines and labels.
 * HeldDirections gathers presses and releases in a bit mask, and its vector goes to
 * linearJogCommand, which builds either a step or a continuous segment. Rotary commands bypass the
 * mask and are joined from a prefix, a length and a feed. Every length passes through one of the
 * two number formatters, so no exponent reaches the command text. Apart from the mask, no state is
 * kept between calls.
 */
#include "jogrules.h"

#include "dialogue/windowtexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace JogRules {

namespace {

// "12.3400" → "12.34", "5.000" → "5", "-0" → "0".
QString withoutTrailingZeros(QString text)
{
    // Zeros are trimmed only behind a decimal point; without this test "100" would shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Tested after the trimming, because "-0.00" becomes "-0" only then.
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

unsigned bit(Direction direction)
{
    // The enumerator's value is the bit number, so YPlus, value 2, gives mask 4, and the six
    // directions fill bits 0 to 5.
    return 1u << static_cast<unsigned>(direction);
}

QString jogCommandText(const std::array<double, 3> &move, int feed, QString (*format)(double))
{
    return QStringLiteral("$J=G21G91X%1Y%2Z%3F%4")
        .arg(format(move[0]), format(move[1]), format(move[2]), QString::number(feed));
}

QString fourDigits(double value)
{
    return roundedNumberText(value, 4);
}

// The prefixes of the rotary commands: a step of B+ carries its sign, a segment does not.
QString rotaryPrefix(Rotary rotary, bool step)
{
    switch (rotary) {
    case Rotary::APlus:
        return QStringLiteral("$J=G21G91A");
    case Rotary::AMinus:
        return QStringLiteral("$J=G21G91A-");
    case Rotary::BPlus:
        return step ? QStringLiteral("$J=G21G91B+") : QStringLiteral("$J=G21G91B");
    case Rotary::BMinus:
        return QStringLiteral("$J=G21G91B-");
    }
    return QString();
}

} // namespace

QString roundedNumberText(double value, int significantDigits)
{
    // Zero has no logarithm to take a magnitude from, and an infinity or NaN must not reach the
    // command text; they all become "0".
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // The magnitude is the power of ten of the first digit. For 0.016666 it is -2, so four
    // significant digits need 4 - 1 + 2 = 5 decimals and the text is "0.01667".
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, significantDigits - 1 - magnitude);
    return withoutTrailingZeros(QString::number(value, 'f', decimals));
}

QString exactNumberText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    return withoutTrailingZeros(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

bool HeldDirections::press(Direction direction)
{
    // A repeated press of a direction already held changes nothing and returns false, so a caller
    // can tell it from a new press.
    if (m_held & bit(direction))
        return false;
    m_held |= bit(direction);
    return true;
}

bool HeldDirections::release(Direction direction)
{
    if (!(m_held & bit(direction)))
        return false;
    m_held &= ~bit(direction);
    return true;
}

void HeldDirections::releaseAxis(int axis)
{
    // Relies on the order of Direction, with plus and minus of an axis side by side: axis 1 gives
    // the values 2 and 3, YPlus and YMinus. The axis must be 0, 1 or 2.
    m_held &= ~(bit(Direction(2 * axis)) | bit(Direction(2 * axis + 1)));
}

std::array<int, 3> HeldDirections::vector() const
{
    // With X+ and X- both held the X part is 0, so the vector can be all zero while isEmpty() is
    // still false.
    const auto held = [this](Direction direction) { return (m_held & bit(direction)) ? 1 : 0; };
    return {held(Direction::XPlus) - held(Direction::XMinus), held(Direction::YPlus) - held(Direction::YMinus),
            held(Direction::ZPlus) - held(Direction::ZMinus)};
}

double stepValue(const QString &stepText)
{
    return stepText.toDouble();
}

int feedValue(const QString &feedText)
{
    return feedText.toInt(nullptr, 10);
}

JogCommand linearJogCommand(const std::array<int, 3> &vector, double step, int feed, int acceleration)
{
    // An all-zero vector leaves here as Kind::Nothing, which also keeps the divisions by length
    // further down from dividing by zero.
    const double length = std::sqrt(double(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]));
    if (length == 0)
        return {};

    if (step != 0) {
        // Not normalised: two held axes move the step on each. Exact digits, so the machine
        // moves the step the operator chose.
        const std::array<double, 3> move{vector[0] * step, vector[1] * step, vector[2] * step};
        return {JogCommand::Kind::Step, jogCommandText(move, feed, exactNumberText)};
    }

    // The segment length divides by the acceleration: 0 would give no finite number.
    if (acceleration <= 0)
        return {JogCommand::Kind::RefusedAcceleration, QString()};
    // The feed is in mm/min. A negative one is raised to 0 so that the square root below stays a
    // real number.
    const double speed = std::max(0, feed) / 60.0;   // mm/s
    // The segment's duration grows with speed but is at least 0.01 s. Feed 100 with acceleration
    // 10 works out at about 0.0046 s and is raised to 0.01 s; feed 6000 gives 100 mm/s, about
    // 0.036 s and a segment of about 3.6 mm.
    const double dt = std::max(0.01, std::sqrt(speed) / (2.0 * acceleration * 14.0));
    const double segment = speed * dt;
    // Normalised, unlike a step: a diagonal covers the same path length as a single axis. With
    // feed 100 and acceleration 10, X+ and Y+ together move 0.01179 on each axis instead of
    // 0.01667.
    const std::array<double, 3> move{vector[0] / length * segment, vector[1] / length * segment,
                                     vector[2] / length * segment};
    return {JogCommand::Kind::Segment, jogCommandText(move, feed, fourDigits)};
}

QString accelerationRefusalText(int acceleration)
{
    return WindowTexts::tr("Continuous jogging needs a positive acceleration: the setting \"Acceleration\" is %1. "
              "Set it in the settings, or choose a jog step.")
        .arg(acceleration);
}

namespace {
const QString storedContinuousText = QStringLiteral("连续");
} // namespace

// Shown translated: the source text leaked into the English window's step list.
QString continuousItemText()
{
    return WindowTexts::tr("连续");
}

bool isContinuousItem(const QString &stepText)
{
    // Both spellings are accepted, so the two conversions below work on text from the window and
    // from the settings alike, and converting twice does no harm.
    return stepText == continuousItemText() || stepText == storedContinuousText;
}

QString storedStepText(const QString &shownText)
{
    return isContinuousItem(shownText) ? storedContinuousText : shownText;
}

QString shownStepText(const QString &storedText)
{
    return isContinuousItem(storedText) ? continuousItemText() : storedText;
}

QString rotaryStepCommand(Rotary rotary, double step, int feed)
{
    // The sign comes from the prefix, so the step must not be negative: A- with step 5 gives
    // "A-5".
    return rotaryPrefix(rotary, true) + exactNumberText(step) + QStringLiteral("F") + QString::number(feed);
}

QString rotarySegmentCommand(Rotary rotary, int feed)
{
    return rotaryPrefix(rotary, false) + exactNumberText(rotarySegment) + QStringLiteral("F") + QString::number(feed);
}

bool isRotarySegmentCommand(const QString &command)
{
    // Asked for every reply: a line that is no jog needs no texts built to tell.
    if (!command.startsWith(QLatin1String("$J=")))
        return false;
    // The F closes the number, so a length that merely begins with the same digits does not match.
    // The feed behind it is not compared.
    const QString segment = exactNumberText(rotarySegment) + QLatin1Char('F');
    for (Rotary rotary : {Rotary::APlus, Rotary::AMinus, Rotary::BPlus, Rotary::BMinus}) {
        const QString start = rotaryPrefix(rotary, false) + segment;
        if (command.startsWith(start))
            return true;
    }
    return false;
}

std::optional<Direction> directionForKey(int key)
{
    switch (key) {
    case Qt::Key_8:
        return Direction::YPlus;
    case Qt::Key_2:
        return Direction::YMinus;
    case Qt::Key_4:
        return Direction::XMinus;
    case Qt::Key_6:
        return Direction::XPlus;
    case Qt::Key_9:
        return Direction::ZPlus;
    case Qt::Key_3:
        return Direction::ZMinus;
    default:
        return std::nullopt;
    }
}

KeyAction keyAction(int key)
{
    // None of these keys is also a direction key in directionForKey, so the order in which the two
    // are asked does not matter.
    switch (key) {
    case Qt::Key_1:
        return KeyAction::NextStep;
    case Qt::Key_7:
        return KeyAction::PreviousStep;
    case Qt::Key_Plus:
        return KeyAction::NextFeed;
    case Qt::Key_Minus:
        return KeyAction::PreviousFeed;
    case Qt::Key_5:
        return KeyAction::Stop;
    case Qt::Key_0:
        return KeyAction::ToggleSpindle;
    case Qt::Key_Asterisk:
        return KeyAction::SpindleFaster;
    case Qt::Key_Slash:
        return KeyAction::SpindleSlower;
    default:
        return KeyAction::None;
    }
}

QString jogTitle(bool keyboardControl, const QString &stepText, const QString &feedText)
{
    if (!keyboardControl)
        return WindowTexts::tr("Jog");
    // Any step that does not read as more than 0 shows the letter for continuous mode, which
    // covers the continuous item in every language.
    const QString step = stepValue(stepText) > 0 ? stepText : WindowTexts::tr("C");
    return WindowTexts::tr("Jog") + WindowTexts::tr(" (%1/%2)").arg(step, feedText);
}

QStringList defaultStepItems()
{
    // defaultStepIndex counts into this list: an item inserted before "1" would change the step
    // selected at start-up.
    return {continuousItemText(), QStringLiteral("0.01"), QStringLiteral("0.1"), QStringLiteral("1"),
            QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50")};
}

QStringList defaultFeedItems()
{
    // defaultFeedIndex points at "100" by position, so the order matters here as well.
    return {QStringLiteral("10"),  QStringLiteral("20"),  QStringLiteral("50"),   QStringLiteral("100"),
            QStringLiteral("200"), QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("2000")};
}

} // namespace JogRules
