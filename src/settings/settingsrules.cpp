#include "settings/settingsrules.h"

#include <QRegularExpression>

namespace SettingsRules {

std::optional<int> typedNumber(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < minimumTypedNumber || number > maximumTypedNumber)
        return std::nullopt;
    return number;
}

QString withFontSize(const QString &styleSheet, int size)
{
    static const QRegularExpression fontSize(QStringLiteral("font-size:\\s*\\d+"));
    QString sheet = styleSheet;
    return sheet.replace(fontSize, QStringLiteral("font-size: ") + QString::number(size));
}

std::optional<QString> controllerAddress(const QString &text)
{
    static const QRegularExpression group(QStringLiteral("^\\d{1,3}$"));
    const QStringList groups = text.trimmed().split(QLatin1Char('.'));
    if (groups.size() != 4)
        return std::nullopt;
    QStringList decimal;
    for (const QString &part : groups) {
        if (!group.match(part).hasMatch() || part.toInt() > 255)
            return std::nullopt;
        decimal << QString::number(part.toInt());
    }
    return decimal.join(QLatin1Char('.'));
}

namespace {

// Qt's reader joins a line ending in a backslash with the next one.
QList<QByteArray> logicalLines(const QByteArray &ini)
{
    QList<QByteArray> lines;
    QByteArray pending;
    for (const QByteArray &physical : ini.split('\n')) {
        pending += physical;
        const QByteArray content = pending.endsWith('\r') ? pending.chopped(1) : pending;
        if (content.endsWith('\\')) {
            pending += '\n';
            continue;
        }
        lines << pending;
        pending.clear();
    }
    if (!pending.isEmpty())
        lines << pending;
    return lines;
}

bool holdsSerializedValue(const QByteArray &line)
{
    // A value, or one element of a list value, that starts "@Variant(" (a text that starts
    // with "@" is written as "@@…", so it never matches).
    static const QRegularExpression serialized(QStringLiteral("(^|,)\\s*@Variant\\("));
    const int equals = line.indexOf('=');
    return equals > 0 && serialized.match(QString::fromLatin1(line.mid(equals + 1))).hasMatch();
}

} // namespace

CleanedIni withoutSerializedValues(const QByteArray &ini)
{
    CleanedIni cleaned;
    const QList<QByteArray> lines = logicalLines(ini);
    QList<QByteArray> kept;
    for (const QByteArray &line : lines) {
        if (holdsSerializedValue(line))
            cleaned.droppedKeys << QString::fromUtf8(line.left(line.indexOf('=')).trimmed());
        else
            kept << line;
    }
    cleaned.text = cleaned.droppedKeys.isEmpty() ? ini : kept.join('\n');
    return cleaned;
}

} // namespace SettingsRules
