#pragma once

#include <QString>
#include <QStringList>

// The tool setter's side of the handwheel module: test.ini, which keeps the tool setter and
// handwheel fields between runs, and the touch-off sequence the reply processor follows.

// test.ini: INI, group "encs", seven string values. It lives beside the executable; when
// that folder cannot be written (an installed program), the per-user configuration folder
// beside settings.ini takes the written copy, over the executable folder's one.
class ToolSetterFile
{
public:
    // The keys of group "encs", in the order they are written.
    static const QStringList &keys();

    // Where test.ini is looked for first: the executable's folder unless a test set another.
    static QString applicationFolder();
    static void setApplicationFolder(const QString &folder);

    ToolSetterFile(const QString &applicationFolder, const QString &userFolder);

    QString applicationFilePath() const;
    QString userFilePath() const;
    // The file written: the executable folder's when that folder can be written, else the user's.
    QString writtenFilePath() const;

    // True when any file there is to read.
    bool exists() const;
    // The values in the order of keys(): the executable folder's file when it exists (a key
    // missing there reads as empty), then the user's file over it when that is the one
    // written. values is left alone when no file exists.
    void read(QStringList &values) const;
    // Writes the values in the order of keys(); false with the reason when it failed.
    bool write(const QStringList &values, QString *error) const;

private:
    bool applicationFolderWritable() const;

    QString m_applicationFolder;
    QString m_userFolder;
};

// "G91" when the parser state line shows relative distances, else "G90": the mode the
// touch-off's own relative moves leave behind unless it is put back.
QString distanceModeOf(const QString &parserState);

// The touch-off: two probing moves, then the work Z is set to the block height. Probe reports
// are counted only while a sequence runs; the second success finishes it, and an alarm, an
// error reply or a failed probe during it ends it as failed, so that no later, unrelated
// probe can set a wrong work Z.
class TouchOffSequence
{
public:
    enum class Outcome { None, Succeeded, Failed };

    void start();
    // The controller was reset or the link closed: the sequence's commands are gone.
    void cancel();
    bool isActive() const { return m_active; }
    int probeCount() const { return m_probeCount; }

    // Every line the controller sends, whatever it answers.
    Outcome onControllerLine(const QString &line);

private:
    bool m_active = false;
    int m_probeCount = 0;
};
