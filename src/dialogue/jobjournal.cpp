/*
 * Saves the state of a running job as a JSON file, reads it back with strict checks, and works out
 * from it whether and where the job can be taken up again. On the way out a journal passes through
 * toJson into a file that is replaced as a whole; on the way in fromJson yields either a complete
 * journal or nothing. The recovery functions then compare the program file's stamp and the
 * controller's present offsets with the recorded ones, and offerText joins the results into the
 * prompt. Apart from the write throttle, which remembers its last write time, the recovery code
 * keeps no state between calls. Rows are counted from 0 throughout and become 1-based only in the
 * prompt.
 */
#include "dialogue/jobjournal.h"

#include "dialogue/windowtexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

// Covers all the fields, with offsets compared exactly and not to three decimals. A new field has
// to be added here as well as in toJson and fromJson, or two journals that differ in it would
// count as equal.
bool JobJournal::operator==(const JobJournal &other) const
{
    return programPath == other.programPath && programSize == other.programSize
           && programChecksum == other.programChecksum && unsavedEdits == other.unsavedEdits
           && compensated == other.compensated && startRow == other.startRow
           && lastCertainRow == other.lastCertainRow && coordinateSystem == other.coordinateSystem
           && offsets == other.offsets && parserState == other.parserState && tool == other.tool
           && spindleSpeed == other.spindleSpeed && time == other.time && stopReason == other.stopReason
           && done == other.done;
}

namespace JobJournalFile {

namespace {

// Written first and checked first: a file of another program, or of a later format, is not read.
const QString formatName = QStringLiteral("mirabel-job-journal");
// fromJson asks for exactly this number, so raising it also makes journals already on disk
// unreadable.
constexpr int formatVersion = 1;

QJsonArray vectorJson(const QVector3D &v)
{
    return QJsonArray{double(v.x()), double(v.y()), double(v.z())};
}

std::optional<QVector3D> vectorOf(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 3)
        return std::nullopt;
    for (const QJsonValue &item : array)
        if (!item.isDouble() || !std::isfinite(item.toDouble()))
            return std::nullopt;
    return QVector3D(float(array.at(0).toDouble()), float(array.at(1).toDouble()), float(array.at(2).toDouble()));
}

} // namespace

// Only builds the path; the folder may not exist yet and is created by write.
QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/job-journal.json");
}

QByteArray toJson(const JobJournal &journal)
{
    QJsonObject offsets;
    for (auto it = journal.offsets.cbegin(); it != journal.offsets.cend(); ++it)
        offsets.insert(it.key(), vectorJson(it.value()));
    // JSON numbers are doubles, so the 64-bit size is converted explicitly; it stays exact up to
    // 2^53 bytes. The time is stored in UTC, so it names the same instant if the time zone changes
    // before the journal is read.
    QJsonObject object{
        {QStringLiteral("format"), formatName},
        {QStringLiteral("version"), formatVersion},
        {QStringLiteral("programPath"), journal.programPath},
        {QStringLiteral("programSize"), double(journal.programSize)},
        {QStringLiteral("programChecksum"), journal.programChecksum},
        {QStringLiteral("unsavedEdits"), journal.unsavedEdits},
        {QStringLiteral("compensated"), journal.compensated},
        {QStringLiteral("startRow"), journal.startRow},
        {QStringLiteral("lastCertainRow"), journal.lastCertainRow},
        {QStringLiteral("coordinateSystem"), journal.coordinateSystem},
        {QStringLiteral("offsets"), offsets},
        {QStringLiteral("parserState"), journal.parserState},
        {QStringLiteral("tool"), journal.tool},
        {QStringLiteral("spindleSpeed"), journal.spindleSpeed},
        {QStringLiteral("time"), journal.time.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("stopReason"), journal.stopReason},
        {QStringLiteral("done"), journal.done},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Checks the format first, then the numbers, then each offset; the first failure drops the whole
// journal. Missing texts and flags are no failure: they read as empty and false.
std::optional<JobJournal> fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("format")).toString() != formatName
        || object.value(QStringLiteral("version")).toInt() != formatVersion)
        return std::nullopt;
    for (const char *key : {"programSize", "startRow", "lastCertainRow", "tool", "spindleSpeed"})
        if (!object.value(QLatin1String(key)).isDouble())
            return std::nullopt;

    JobJournal journal;
    journal.programPath = object.value(QStringLiteral("programPath")).toString();
    journal.programSize = qint64(object.value(QStringLiteral("programSize")).toDouble());
    journal.programChecksum = object.value(QStringLiteral("programChecksum")).toString();
    journal.unsavedEdits = object.value(QStringLiteral("unsavedEdits")).toBool();
    journal.compensated = object.value(QStringLiteral("compensated")).toBool();
    journal.startRow = object.value(QStringLiteral("startRow")).toInt();
    journal.lastCertainRow = object.value(QStringLiteral("lastCertainRow")).toInt();
    journal.coordinateSystem = object.value(QStringLiteral("coordinateSystem")).toString();
    const QJsonObject offsets = object.value(QStringLiteral("offsets")).toObject();
    // One unreadable offset refuses the journal, since leaving it out would hide a difference from
    // the later comparison.
    for (auto it = offsets.constBegin(); it != offsets.constEnd(); ++it) {
        const std::optional<QVector3D> offset = vectorOf(it.value());
        if (!offset)
            return std::nullopt;
        journal.offsets.insert(it.key(), *offset);
    }
    journal.parserState = object.value(QStringLiteral("parserState")).toString();
    journal.tool = object.value(QStringLiteral("tool")).toInt();
    journal.spindleSpeed = object.value(QStringLiteral("spindleSpeed")).toDouble();
    journal.time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    journal.stopReason = object.value(QStringLiteral("stopReason")).toString();
    journal.done = object.value(QStringLiteral("done")).toBool();
    // -1 is valid for lastCertainRow and means that no row is certain; startRow is a table row and
    // begins at 0.
    if (journal.startRow < 0 || journal.lastCertainRow < -1)
        return std::nullopt;
    return journal;
}

// A folder that cannot be created shows up as a failed open just below, so mkpath's result is not
// tested. The caller may pass no error string.
bool write(const QString &path, const JobJournal &journal, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray json = toJson(journal);
    // The steps run in this order and stop at the first failure. Until commit() succeeds the file
    // at path is untouched, so a full disk costs the new journal but not the previous one.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// A missing file and a refused one both give nothing; the caller cannot tell them apart.
std::optional<JobJournal> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromJson(file.readAll());
}

std::optional<FileStamp> stampOf(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The hash reads from the open file piece by piece, so a large program is not loaded whole.
    // The hex text must keep this form, as checkFile compares it with the recorded checksum
    // character by character.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return FileStamp{file.size(), QString::fromLatin1(hash.result().toHex())};
}

} // namespace JobJournalFile

namespace JobRecovery {

// Before the first write m_lastWriteMs is -1 and the row is due at once. Returning true also
// starts the next interval, so the caller is expected to write then. After a write at 5000, a row
// at 5400 is not due and one at 6000 is. Times given here and to written() must come from the same
// clock.
bool WriteThrottle::rowAnswered(qint64 nowMs)
{
    if (m_lastWriteMs >= 0 && nowMs - m_lastWriteMs < intervalMs)
        return false;
    m_lastWriteMs = nowMs;
    return true;
}

// With startRow 40 and no certain row this is max(40, 0) = 40; once row 57 is certain it is 58.
int resumeRow(const JobJournal &journal)
{
    return std::max(journal.startRow, journal.lastCertainRow + 1);
}

// A negative firstRowInDoubt means that no row is in doubt. With row 20 answered and doubt from 18
// on, the result is 17; doubt from row 0 gives -1, no certain row.
int lastCertainRow(int lastAnsweredRow, int firstRowInDoubt)
{
    if (firstRowInDoubt < 0)
        return lastAnsweredRow;
    return std::min(lastAnsweredRow, firstRowInDoubt - 1);
}

// The order decides which reason is reported. Unsaved edits come last because there the file is
// unchanged and yet not what the job ran.
FileCheck checkFile(const JobJournal &journal, const std::optional<JobJournalFile::FileStamp> &now)
{
    if (journal.programPath.isEmpty())
        return FileCheck::Untitled;
    if (!now)
        return FileCheck::Missing;
    if (now->size != journal.programSize || now->checksum != journal.programChecksum)
        return FileCheck::Changed;
    if (journal.unsavedEdits)
        return FileCheck::UnsavedEdits;
    return FileCheck::Same;
}

QString fileRefusalText(FileCheck check)
{
    switch (check) {
    case FileCheck::Same:
        return QString();
    case FileCheck::Untitled:
        return WindowTexts::tr("The job ran a program that was never saved: it cannot be resumed from a file.");
    case FileCheck::Missing:
        return WindowTexts::tr("The program file can no longer be read: the job cannot be resumed from it.");
    case FileCheck::Changed:
        return WindowTexts::tr("The program file has changed since the job ran: the job cannot be resumed from it.");
    case FileCheck::UnsavedEdits:
        return WindowTexts::tr("The job ran changes that were never saved to the file: the job cannot be resumed "
                               "from it.");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

QMap<QString, QVector3D> offsetsOfReply(const QString &reply)
{
    // No closing bracket is required after the third number, so the values of further axes are
    // ignored. The colon must follow the name directly. "WCO" is not among the names matched, so
    // it never comes from this function.
    static const QRegularExpression line(
        QStringLiteral("\\[(G5[4-9]|G28|G30|G92):(-?[\\d.]+),(-?[\\d.]+),(-?[\\d.]+)"));
    QMap<QString, QVector3D> offsets;
    QRegularExpressionMatchIterator it = line.globalMatch(reply);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        offsets.insert(match.captured(1), QVector3D(match.captured(2).toFloat(), match.captured(3).toFloat(),
                                                    match.captured(4).toFloat()));
    }
    return offsets;
}

// The word boundaries keep a longer number such as G540 from being read as G54.
QString coordinateSystemOf(const QString &parserState)
{
    static const QRegularExpression system(QStringLiteral("\\b(G5[4-9])\\b"));
    const QRegularExpressionMatch match = system.match(parserState);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("G54");
}

// "T0" and a line without a T word both give 0.
int toolOf(const QString &parserState)
{
    static const QRegularExpression tool(QStringLiteral("\\bT(\\d+)\\b"));
    const QRegularExpressionMatch match = tool.match(parserState);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

namespace {

QString vectorText(const QVector3D &v)
{
    return QStringLiteral("X%1 Y%2 Z%3")
        .arg(double(v.x()), 0, 'f', 3)
        .arg(double(v.y()), 0, 'f', 3)
        .arg(double(v.z()), 0, 'f', 3);
}

// Offsets agree to the controller's three decimals.
bool sameOffset(const QVector3D &a, const QVector3D &b)
{
    // The limit is half of the last decimal: 1.000 and 1.001 differ, while float rounding of the
    // same printed number does not count. All three axes must agree.
    return std::abs(a.x() - b.x()) < 0.0005f && std::abs(a.y() - b.y()) < 0.0005f && std::abs(a.z() - b.z()) < 0.0005f;
}

} // namespace

// Walks the recorded offsets only. A name the controller does not report now is skipped, and one
// that is new since the job is not mentioned.
QStringList offsetDifferences(const QMap<QString, QVector3D> &then, const QMap<QString, QVector3D> &now)
{
    QStringList lines;
    for (auto it = then.cbegin(); it != then.cend(); ++it) {
        if (!now.contains(it.key()) || sameOffset(it.value(), now.value(it.key())))
            continue;
        lines << WindowTexts::tr("%1 was %2, is now %3.").arg(it.key(), vectorText(it.value()),
                                                              vectorText(now.value(it.key())));
    }
    // value() gives a zero vector for a missing name, so contains() is needed to tell "not
    // reported" from "cleared". If G92 was X10 and is now zero, the list holds both the general
    // line and this advice.
    const QVector3D g92Then = then.value(QStringLiteral("G92"));
    if (then.contains(QStringLiteral("G92")) && now.contains(QStringLiteral("G92")) && !sameOffset(g92Then, {})
        && sameOffset(now.value(QStringLiteral("G92")), {}))
        lines << WindowTexts::tr("The G92 offset is gone: the controller was reset or powered off since. Set the work "
                                 "zero again (Restore origin) before you resume.");
    return lines;
}

QString offerText(const JobJournal &journal, FileCheck check, const QStringList &offsetLines, bool offsetsKnown)
{
    QStringList lines;
    lines << WindowTexts::tr("A job did not end:");
    lines << WindowTexts::tr("File: %1").arg(journal.programPath.isEmpty() ? WindowTexts::tr("(untitled program)")
                                                                          : journal.programPath);
    if (journal.compensated)
        lines << WindowTexts::tr("It ran the heightmap-compensated program.");
    // Rows are shown from 1: with lastCertainRow 57 the text names row 58 as done and row 59 as
    // the one to resume from.
    lines << (journal.lastCertainRow >= 0
                  ? WindowTexts::tr("Last row certainly done: %1. Resume from row %2.")
                        .arg(journal.lastCertainRow + 1)
                        .arg(resumeRow(journal) + 1)
                  : WindowTexts::tr("No row was certainly done. Resume from row %1.").arg(resumeRow(journal) + 1));
    // Both values go into a single arg() call, so a percent sign in the stop reason is not taken
    // for a placeholder.
    lines << WindowTexts::tr("Stopped: %1, %2")
                 .arg(journal.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      journal.stopReason.isEmpty() ? WindowTexts::tr("the program ended without a word (a crash or a "
                                                                     "power loss)")
                                                   : journal.stopReason);
    // An empty list alone could mean "equal" or "not compared"; offsetsKnown separates the two,
    // and when it is false offsetLines is ignored.
    if (!offsetsKnown)
        lines << WindowTexts::tr("Connect to compare the work offsets with the controller's.");
    else if (offsetLines.isEmpty())
        lines << WindowTexts::tr("The work offsets are as they were.");
    else
        lines << offsetLines;
    const QString refusal = fileRefusalText(check);
    if (!refusal.isEmpty())
        lines << refusal;
    return lines.join(QLatin1Char('\n'));
}

} // namespace JobRecovery
