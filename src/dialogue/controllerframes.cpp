/*
 * Recognises the text lines a Grbl-style controller sends and decides which of them answer the
 * oldest unanswered command. Raw bytes become trimmed lines first, because the recognisers compare
 * from the first character. routeLine then sorts a line into status report, reply or unsolicited,
 * and completesCommand tells whether a reply line ends the head command. Collected reply lines
 * travel as one string joined by replySeparator, which the console helpers count and split again.
 * Nothing is remembered between calls; the head command is passed in each time.
 */
#include "dialogue/controllerframes.h"

#include "dialogue/errorcodes.h"

#include <QRegularExpression>

namespace {

// An empty body is still a match: "[MSG:]" gives an empty string, while a line without the prefix
// or the closing bracket gives no value.
std::optional<QString> bracketedText(const QString &line, QLatin1String prefix)
{
    if (!line.startsWith(prefix) || !line.endsWith(QLatin1Char(']')))
        return std::nullopt;
    // The extra 1 drops the closing bracket: "[MSG:abc]" has 9 characters and a prefix of 5, so 3
    // are taken.
    return line.mid(prefix.size(), line.size() - prefix.size() - 1);
}

// The whole rest of the line must be a number: "error:22" gives 22, while "error:" and "error:Bad
// number" give no value.
std::optional<int> numberAfter(const QString &line, QLatin1String prefix)
{
    if (!line.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const int number = line.midRef(prefix.size()).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

QString receivedLineText(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    // Latin-1 maps each byte to one character, so line noise cannot make the decoding fail.
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul)).trimmed();
}

QStringList payloadLines(const QString &payload)
{
    QStringList lines;
    // A run of terminators counts as one break, yet "ok\r\n" still leaves an empty last part,
    // which the check below drops.
    for (const QString &part : payload.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const QString line = part.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool isStatusReportFrame(const QString &line)
{
    return line.startsWith(QLatin1Char('<'));
}

bool isOkFrame(const QString &line)
{
    return line == QLatin1String("ok");
}

std::optional<int> errorFrameNumber(const QString &line)
{
    return numberAfter(line, QLatin1String("error:"));
}

std::optional<int> alarmFrameNumber(const QString &line)
{
    return numberAfter(line, QLatin1String("ALARM:"));
}

std::optional<QString> messageFrameText(const QString &line)
{
    return bracketedText(line, QLatin1String("[MSG:"));
}

std::optional<QString> parserStateFrameText(const QString &line)
{
    return bracketedText(line, QLatin1String("[GC:"));
}

std::optional<ProbeResult> probeResultFrame(const QString &line)
{
    const std::optional<QString> text = bracketedText(line, QLatin1String("[PRB:"));
    if (!text)
        return std::nullopt;
    // x,y,z[,a,b...]:s, in machine coordinates
    const int colon = text->lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QStringList axes = text->left(colon).split(QLatin1Char(','));
    const QString flag = text->mid(colon + 1);
    // Further axes are accepted but not read: "1.000,2.000,-3.500,0.000:1" gives x 1, y 2, z -3.5
    // and touched.
    if (axes.size() < 3 || (flag != QLatin1String("0") && flag != QLatin1String("1")))
        return std::nullopt;
    ProbeResult result;
    bool okX = false, okY = false, okZ = false;
    result.x = axes.at(0).toDouble(&okX);
    result.y = axes.at(1).toDouble(&okY);
    result.z = axes.at(2).toDouble(&okZ);
    if (!okX || !okY || !okZ)
        return std::nullopt;
    result.touched = flag == QLatin1String("1");
    return result;
}

bool isResetBanner(const QString &line)
{
    // Upper case makes the match independent of how the firmware spells its name, and the search
    // finds the banner even behind stray characters.
    const QString upper = line.toUpper();
    // Controllers of the extended family announce themselves with their own name.
    return upper.contains(QLatin1String("GRBL 1.1")) || upper.contains(QLatin1String("GRBLHAL 1.1"));
}

// An error reply without a number ends up as Other here, although isFinalReply accepts it.
FrameKind classifyFrame(const QString &line)
{
    if (isStatusReportFrame(line))
        return FrameKind::StatusReport;
    if (isOkFrame(line))
        return FrameKind::Ok;
    if (errorFrameNumber(line))
        return FrameKind::Error;
    if (alarmFrameNumber(line))
        return FrameKind::Alarm;
    if (messageFrameText(line))
        return FrameKind::Message;
    if (parserStateFrameText(line))
        return FrameKind::ParserState;
    if (probeResultFrame(line))
        return FrameKind::ProbeResult;
    if (isResetBanner(line))
        return FrameKind::ResetBanner;
    return FrameKind::Other;
}

bool isFinalReply(const QString &line)
{
    // Only a reply of its own counts: text that merely contains the words (a startup line
    // result ">G54:ok", a user string) must not complete the wrong command.
    return isOkFrame(line) || line.startsWith(QLatin1String("error"));
}

bool isSurplusReply(const QString &line)
{
    return isOkFrame(line) || errorFrameNumber(line).has_value();
}

bool isUnsolicitedMessage(const QString &line)
{
    static const QLatin1String notices[] = {
        QLatin1String("Reset to continue"), QLatin1String("'$H'|'$X' to unlock"),
        QLatin1String("ALARM: Soft limit"), QLatin1String("ALARM: Hard limit"), QLatin1String("Check Door"),
    };
    for (const QLatin1String &notice : notices) {
        if (line.contains(notice))
            return true;
    }
    return false;
}

QString resetCommandText()
{
    return QStringLiteral("[CTRL+X]");
}

LineRoute routeLine(const QString &line, const QString *headCommand)
{
    if (!line.isEmpty() && isStatusReportFrame(line))
        return LineRoute::StatusReport;
    // A banner is a reply only while the reset command waits. With another command at the head it
    // means the controller restarted, so it must not join that command's answer.
    if (headCommand && !isUnsolicitedMessage(line)
        && (*headCommand == resetCommandText() || !isResetBanner(line)))
        return LineRoute::Reply;
    return LineRoute::Unsolicited;
}

bool completesCommand(const QString &headCommand, const QString &line)
{
    // An "ok" does not end a reset; only the banner shows that the controller is back.
    if (headCommand == resetCommandText())
        return isResetBanner(line);
    return isFinalReply(line);
}

QString replySeparator()
{
    return QStringLiteral("; ");
}

int replyExtraLines(const QString &response)
{
    return response.count(replySeparator());
}

QString replyConsoleText(const QString &response)
{
    // Works on a copy, since replace changes the string it is called on.
    return QStringLiteral(" < ") + QString(response).replace(replySeparator(), QStringLiteral("\r\n"));
}

int replyErrorNumber(const QString &response)
{
    return errorReplyNumber(response.toUpper());
}

QString errorConsoleLine(const QString &response)
{
    return QStringLiteral("ERROR: ") + errorMessageText(replyErrorNumber(response));
}
