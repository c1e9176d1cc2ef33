#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector3D>

#include <optional>

// What the window knows of a running job, kept on disk so that a job stopped by a crash, a
// power loss, a lost link or a controller reset can be taken up again at a known row. The
// journal names only rows whose reply is certain: a row that may not have run is never
// passed over.
struct JobJournal
{
    QString programPath;        // empty for a program that was never saved
    qint64 programSize = -1;    // of the file when the job started
    QString programChecksum;    // SHA-256 of the file's bytes, hex
    bool unsavedEdits = false;  // the job ran rows that differ from the file
    bool compensated = false;   // the heightmap-compensated program ran
    int startRow = 0;
    int lastCertainRow = -1;    // table row; -1 when no row is certain yet
    QString coordinateSystem;   // "G54" … "G59"
    QMap<QString, QVector3D> offsets;   // "G54" … "G59", "G28", "G30", "G92" of "$#", and "WCO"
    QString parserState;        // the controller's last "[GC:…]" line
    int tool = 0;
    double spindleSpeed = 0;
    QDateTime time;
    QString stopReason;         // empty while the job runs
    bool done = false;

    bool operator==(const JobJournal &other) const;
};

namespace JobJournalFile {

// job-journal.json in the user's data folder (not the settings folder: it is state, not a choice).
QString defaultPath();

QByteArray toJson(const JobJournal &journal);
// Nothing for a text that is not a whole journal, so a torn or foreign file is never trusted.
std::optional<JobJournal> fromJson(const QByteArray &json);

// Written through a temporary file that replaces the old journal only once it is complete.
bool write(const QString &path, const JobJournal &journal, QString *error = nullptr);
std::optional<JobJournal> read(const QString &path);

// Size and SHA-256 of a file as the journal records them; nothing when it cannot be read.
struct FileStamp
{
    qint64 size = -1;
    QString checksum;
};
std::optional<FileStamp> stampOf(const QString &path);

} // namespace JobJournalFile

namespace JobRecovery {

// At most one write a second between job events, so a fast job does not wear the disk.
class WriteThrottle
{
public:
    static constexpr qint64 intervalMs = 1000;
    // A row answered at nowMs: true when the journal is due.
    bool rowAnswered(qint64 nowMs);
    // A job event is written at once; the next row waits a whole interval again.
    void written(qint64 nowMs) { m_lastWriteMs = nowMs; }

private:
    qint64 m_lastWriteMs = -1;
};

// The row a resume starts from: the one after the last certain row, or the job's first row.
int resumeRow(const JobJournal &journal);

// The last certain row when replies were lost: the rows from firstInDoubt on may not have run.
int lastCertainRow(int lastAnsweredRow, int firstRowInDoubt);

enum class FileCheck { Same, Untitled, Missing, Changed, UnsavedEdits };
FileCheck checkFile(const JobJournal &journal, const std::optional<JobJournalFile::FileStamp> &now);
// Why a resume from this file is refused; empty when it is not.
QString fileRefusalText(FileCheck check);

// The offsets of a "$#" reply, by name ("[G54:1.000,2.000,3.000]" …, "[TLO:0.000]" left out).
QMap<QString, QVector3D> offsetsOfReply(const QString &reply);
// The active coordinate system of a "[GC:…]" line, "G54" when it names none.
QString coordinateSystemOf(const QString &parserState);
// The T word of a "[GC:…]" line, 0 when it has none.
int toolOf(const QString &parserState);

// One line per offset that differs between the journal and the controller now, and a plain
// word when the G92 offset is gone (a reset or power loss clears it).
QStringList offsetDifferences(const QMap<QString, QVector3D> &then, const QMap<QString, QVector3D> &now);

// The prompt's text: the file, the row, the time, the reason and the offsets compared.
QString offerText(const JobJournal &journal, FileCheck check, const QStringList &offsetLines, bool offsetsKnown);

} // namespace JobRecovery
