/*
 * Looks up one key per call in the shared QSettings and turns the stored variant into a plain
 * value. Numbers convert from whatever type is stored, while texts, lists, byte arrays and sizes
 * are accepted by stored type. Nothing is cached or written, so calls may come in any order while
 * the QSettings object lives.
 */
#include "settings/settingsreader.h"

#include <QSettings>

#include <cmath>
#include <limits>

bool SettingsReader::boolean(const QString &key, bool fallback) const
{
    const QVariant value = settings.value(key);
    // A key can be present yet hold an invalid variant; contains() tells that from a missing key.
    if (!value.isValid())
        return settings.contains(key) ? false : fallback;
    if (value.type() == QVariant::Bool)
        return value.toBool();
    // Qt takes any text but "false" and "0" for true; only the words it writes count.
    const QString word = value.toString().trimmed().toLower();
    return word == QLatin1String("true") || word == QLatin1String("1");
}

int SettingsReader::integer(const QString &key, int fallback) const
{
    if (!settings.contains(key))
        return fallback;
    // Qt's own conversion of a text cuts a number beyond int to its low bits.
    bool ok = false;
    const qlonglong value = settings.value(key).toLongLong(&ok);
    // Out of range gives 0, not the nearest limit: 4294967297 would be cut to 1.
    return ok && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? int(value) : 0;
}

double SettingsReader::number(const QString &key, double fallback) const
{
    if (!settings.contains(key))
        return fallback;
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // Text such as "inf" or "nan" converts with ok set, hence the finite check.
    return ok && std::isfinite(value) ? value : 0;
}

QString SettingsReader::text(const QString &key, const QString &fallback) const
{
    if (!settings.contains(key))
        return fallback;
    // An unquoted comma in the file makes the value a list, which ends up empty here.
    const QVariant value = settings.value(key);
    // A list or any other structure is no text; its conversion would make one up.
    if (value.type() != QVariant::String && value.type() != QVariant::ByteArray)
        return QString();
    return value.toString();
}

QStringList SettingsReader::textList(const QString &key) const
{
    const QVariant value = settings.value(key);
    // A list of one entry reads back from an INI file as a plain string.
    if (value.type() == QVariant::String)
        return {value.toString()};
    if (value.type() != QVariant::StringList)
        return {};
    QStringList list = value.toStringList();
    if (list.size() > maximumListLength)
        list.erase(list.begin() + maximumListLength, list.end());
    return list;
}

QByteArray SettingsReader::bytes(const QString &key) const
{
    const QVariant value = settings.value(key);
    if (value.type() != QVariant::ByteArray)
        return {};
    const QByteArray bytes = value.toByteArray();
    // Too long an array is dropped whole, whereas textList() keeps the first entries.
    return bytes.size() <= maximumBytes ? bytes : QByteArray();
}

QSize SettingsReader::size(const QString &key) const
{
    const QVariant value = settings.value(key);
    if (value.type() != QVariant::Size)
        return {};
    const QSize size = value.toSize();
    const bool sensible = size.width() > 0 && size.height() > 0 && size.width() <= maximumSide
                          && size.height() <= maximumSide;
    // QSize() is -1 by -1, so callers can test isValid().
    return sensible ? size : QSize();
}

QColor SettingsReader::color(const QString &key, const QColor &fallback) const
{
    if (!settings.contains(key))
        return fallback;
    // An unknown colour name does not bring the fallback back.
    return QColor(text(key));
}
