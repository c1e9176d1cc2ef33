#pragma once

#include "tables/gcodetablemodel.h"

#include <QByteArray>
#include <QStringList>

class QIODevice;
class QTextCodec;

// Program text in and out of files: plain lines, written with "\r\n" line ends. No widgets,
// so the window, the inspector, tests and tools all read through the same code.
namespace ProgramFile {

// Where program lines come from, one at a time, so that a big file never exists twice over
// as a list of lines.
class LineSource
{
public:
    virtual ~LineSource() = default;
    // How many lines next() gives in all.
    virtual int lineCount() const = 0;
    // About how many bytes of text the lines hold, to reserve for them.
    virtual qint64 textSize() const = 0;
    // The next line; false at the end.
    virtual bool next(QString &line) = 0;
};

// Lines of a list, taken from its front so that their memory goes as they are used.
class ListLineSource : public LineSource
{
public:
    explicit ListLineSource(QStringList lines);
    int lineCount() const override { return m_count; }
    qint64 textSize() const override { return m_textSize; }
    bool next(QString &line) override;

private:
    QStringList m_lines;
    int m_count;
    qint64 m_textSize = 0;
    int m_next = 0;
};

// A program file's bytes decoded line by line. A byte-order mark is recognised, and so is
// UTF-16 without one (ASCII text with every other byte zero); anything else is read with the
// local 8-bit codec. "\n", "\r\n" and a lone "\r" each end a line. NUL characters carry no
// G-code and would cut the line wherever it becomes a C string on its way to the controller,
// so they are left out; nulCount() lets the caller say so.
class LineReader : public LineSource
{
public:
    explicit LineReader(QByteArray bytes);
    int lineCount() const override { return m_lineCount; }
    qint64 textSize() const override { return qMax<qint64>(m_bytes.size(), m_wide.size()); }
    bool next(QString &line) override;
    int nulCount() const { return m_nulCount; }

private:
    void decodeWide(QTextCodec *codec, int headerBytes);
    template <typename Char>
    bool nextIn(const Char *text, int size, QString &line);
    QString takeLine(const QChar *begin, const QChar *end);
    QString takeLine(const char *begin, const char *end);
    void takeLine(const QChar *begin, const QChar *end, QString &line);
    void takeLine(const char *begin, const char *end, QString &line);

    QByteArray m_bytes;
    QString m_wide; // the whole text when it is UTF-16 or UTF-32, else empty
    QTextCodec *m_codec = nullptr;
    bool m_utf8 = false;
    int m_position = 0;
    int m_lineCount = 0;
    int m_nulCount = 0;
};

struct Text
{
    QStringList lines;
    int nulCount = 0;
};

// Every byte of a file, a pipe, a FIFO or, for "-", standard input, up to its end. A pipe
// or FIFO that brings nothing for idleMilliseconds (no writer, or a writer that went quiet)
// is an error rather than a wait without end. On failure errorText says why.
constexpr int SequentialIdleMilliseconds = 30000;
bool readAll(const QString &fileName, QByteArray &bytes, QString *errorText = nullptr,
             int idleMilliseconds = SequentialIdleMilliseconds);

// Every line of the device or file, through LineReader; no lines when it cannot be read.
Text readLines(QIODevice &device);
Text readLines(const QString &fileName);

// Writes the command of every row but the last (the empty row) through a temporary file in
// the same folder that replaces fileName only once everything is written, so a failure never
// leaves a half-written program in place of the old one. On failure errorText (when given)
// says why.
bool writeRows(const QString &fileName, const QList<ProgramLine> &rows, QString *errorText = nullptr);
bool writeModel(const QString &fileName, const GCodeTableModel &model, QString *errorText = nullptr);

bool isProgramFileName(const QString &fileName);
// The Open and Save dialogs' filter: every program extension, then all files.
QString openDialogFilter();
bool isHeightmapFileName(const QString &fileName);

// The folder part of a path: everything before the last run of '/' or '\'.
QString folderOf(const QString &path);

// Moves path to the end of list (newest last), once, keeping at most limit entries.
void rememberRecent(QStringList &list, const QString &path, int limit = 5);

} // namespace ProgramFile
