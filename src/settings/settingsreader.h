#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

class QSettings;

// Reads settings.ini values of any stored type without trusting them: a missing key gives
// its default, a present value that does not convert gives 0, false or empty (the widget
// it goes to then clamps it), and nothing of absurd size is taken.
class SettingsReader
{
public:
    explicit SettingsReader(QSettings &settings)
        : settings(settings)
    {
    }

    bool boolean(const QString &key, bool fallback) const;
    int integer(const QString &key, int fallback) const;
    double number(const QString &key, double fallback) const;
    QString text(const QString &key, const QString &fallback = QString()) const;
    QStringList textList(const QString &key) const;
    QByteArray bytes(const QString &key) const;
    // An empty size when the stored one is missing, not a size, or not on any screen's scale.
    QSize size(const QString &key) const;
    // The colour named by the value; an invalid colour when it names none.
    QColor color(const QString &key, const QColor &fallback) const;

    // Longest list and byte array taken; more is no state this window ever wrote.
    static constexpr int maximumListLength = 1000;
    static constexpr int maximumBytes = 1 << 20;
    static constexpr int maximumSide = 100000;

private:
    QSettings &settings;
};
