#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// The controller's own `$n` settings as values: what each GRBL 1.1 setting means, the
// `$$` lines, the checks of an edited value, the backup file, the difference against a
// file and grblHAL's self-descriptions (`$ES`, `$EG`). The settings dialog feeds them.

namespace ControllerSettings {

enum class Kind {
    Integer,
    Decimal,
    Boolean,
    AxisMask,   // one bit per axis, X first
    Bitmask,    // named bits ($10 and grblHAL's bit fields)
    Choice,     // one of named values (grblHAL's radio buttons)
    Text,       // grblHAL's strings and addresses: sent as typed
};

// The order the dialog shows its groups in.
enum class Group { General, Motion, LimitsHoming, SpindleLaser, Reports, Other };
QString groupTitle(Group group);

struct Definition
{
    int number = -1;
    QString name;
    QString unit;
    Kind kind = Kind::Decimal;
    double minimum = 0.0;
    double maximum = std::numeric_limits<double>::infinity();
    Group group = Group::Other;
    QString groupName;      // the controller's own group title; empty for ours
    QString summary;        // one line
    QString details;        // the tooltip
    QStringList bits;       // names of the bits (masks) or of the values (choices)
};

// Every GRBL 1.1 setting, in number order, with its texts translated.
QList<Definition> grblDefinitions();
std::optional<Definition> grblDefinition(int number);

// A setting as the controller printed it: "$110=500.000".
struct SettingLine
{
    int number = -1;
    QString value;
};
std::optional<SettingLine> parseSettingLine(const QString &line);
// "$N=value", as it is sent.
QString settingCommand(int number, const QString &value);

// ---- Checking an edited value before anything is sent

struct Check
{
    bool accepted = false;
    QString value;    // the text to send, trimmed
    QString reason;   // why it was refused
};
Check checkValue(const Definition &definition, const QString &text);

// Whether the controller holds the value: numbers compare to the three decimals it prints.
bool sameValue(const QString &a, const QString &b);
// The settings written with "ok" whose value read back differs, or that were not listed.
QList<int> settingsNotTaken(const QMap<int, QString> &written, const QMap<int, QString> &readBack);

// ---- The controller's identity, from `$I`

struct Firmware
{
    QString name = QStringLiteral("Grbl");
    QString version;
    bool hal = false;
};
// Reads "[VER:1.1h.20190830:...]" and "[FIRMWARE:grblHAL]" lines into firmware.
void readBuildInfo(const QStringList &lines, Firmware &firmware);

// ---- Backup and restore

QString backupText(const QList<SettingLine> &settings, const Firmware &firmware, const QDateTime &when);

struct Backup
{
    QList<SettingLine> settings;
    QStringList rejected;   // "line 4: text", for every line that is neither a setting nor a comment
};
Backup readBackup(const QString &text);

struct Difference
{
    int number = -1;
    QString current;   // empty when the controller has no such setting
    QString file;
};
// The file's settings whose value differs from the controller's, in file order.
QList<Difference> differences(const QMap<int, QString> &current, const QList<SettingLine> &file);

// ---- grblHAL's self-description

struct HalGroup
{
    int id = 0;
    int parent = 0;
    QString name;
};
// "[SETTINGGROUP:id|parent|name]"
std::optional<HalGroup> parseHalGroup(const QString &line);
// "[SETTING:id|group|name|unit|type|format|min|max...]"; the group's title from groups.
std::optional<Definition> parseHalSetting(const QString &line, const QMap<int, QString> &groups);

// The definition the dialog uses: the controller's own description wins for what it says
// about kind and range (it knows its build), our texts where we have them.
Definition mergedDefinition(int number, const std::optional<Definition> &ours, const std::optional<Definition> &controller);

} // namespace ControllerSettings
