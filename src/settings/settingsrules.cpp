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

} // namespace SettingsRules
