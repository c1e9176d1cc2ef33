#include "tables/programfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

#include <functional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ProgramFile {

namespace {

// Far beyond any program (ten million lines are about 300 MB), and below what one byte
// array can hold; a device without end (/dev/zero) stops here.
constexpr qint64 MaxProgramBytes = qint64(1) << 30;

QString tooLargeText()
{
    return QCoreApplication::translate("ProgramFile", "the file is larger than 1 GB");
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Where the line end starting at p stops: "\n", or a run of "\r" with or without a "\n"
// after it. A run counts as one end because files converted twice end their lines with
// "\r\r\n"; the blank lines it could stand for are dropped from programs anyway.
template <typename Char>
const Char *skipLineEnd(const Char *p, const Char *end)
{
    while (p < end && *p == Char('\r'))
        ++p;
    if (p < end && *p == Char('\n'))
        ++p;
    return p;
}

// The first line end at or after p, or end.
const QChar *findLineEnd(const QChar *p, const QChar *end)
{
    while (p < end && !isLineEnd(*p))
        ++p;
    return p;
}

// Bytes are searched with memchr, far faster than a loop over long lines.
const char *findLineEnd(const char *p, const char *end)
{
    const auto *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const char *limit = newline ? newline : end;
    const auto *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(limit - p)));
    return cr ? cr : limit;
}

// The end of the line starting at p; *next receives where the next line starts.
template <typename Char>
const Char *lineEnd(const Char *p, const Char *end, const Char **next)
{
    p = findLineEnd(p, end);
    *next = p < end && *p == Char('\n') ? p + 1 : skipLineEnd(p, end);
    return p;
}

// Lines of text between begin and end, a last line without an end included.
template <typename Char>
int countLines(const Char *begin, const Char *end)
{
    int lines = 0;
    for (const Char *p = begin; p < end; ++lines)
        lineEnd(p, end, &p);
    return lines;
}

// ASCII text saved as UTF-16 without a byte-order mark has a zero in every other byte:
// the high byte of each unit. 1 for little-endian, 2 for big-endian, 0 when it is not that.
int utf16WithoutMark(const QByteArray &bytes)
{
    const int pairs = qMin(bytes.size(), 4096) / 2;
    if (pairs < 2)
        return 0;
    int little = 0;
    int big = 0;
    for (int i = 0; i < pairs; ++i) {
        const char first = bytes.at(2 * i);
        const char second = bytes.at(2 * i + 1);
        little += first != 0 && second == 0;
        big += first == 0 && second != 0;
    }
    // Nearly every unit must fit: binary or 8-bit text with a few NUL bytes is not UTF-16.
    const int needed = pairs - pairs / 16;
    if (little >= needed)
        return 1;
    if (big >= needed)
        return 2;
    return 0;
}

bool startsWith(const QByteArray &bytes, const char *mark, int length)
{
    return bytes.size() >= length && std::memcmp(bytes.constData(), mark, size_t(length)) == 0;
}

#ifdef Q_OS_UNIX
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads a pipe, FIFO or terminal to its end, waiting at most idleMilliseconds for each
// piece so that a writer that never comes cannot hold the reader for ever.
bool readSequential(int fd, QByteArray &bytes, QString *errorText, int idleMilliseconds)
{
    char buffer[1 << 16];
    for (;;) {
        pollfd request{fd, POLLIN, 0};
        const int ready = ::poll(&request, 1, idleMilliseconds);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            *errorText = systemError();
            return false;
        }
        if (ready == 0) {
            *errorText = QCoreApplication::translate("ProgramFile", "nothing arrived for %1 s")
                             .arg(idleMilliseconds / 1000.0);
            return false;
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count < 0) {
            *errorText = systemError();
            return false;
        }
        if (bytes.size() + count > MaxProgramBytes) {
            *errorText = tooLargeText();
            return false;
        }
        bytes.append(buffer, int(count));
    }
}

// Standard input, or a named file that is not a regular one (FIFO, pipe, device): opened
// without waiting for a writer, then read with the bounded wait.
bool readNonRegular(const QString &fileName, QByteArray &bytes, QString *errorText,
                    int idleMilliseconds)
{
    if (fileName == QLatin1String("-"))
        return readSequential(STDIN_FILENO, bytes, errorText, idleMilliseconds);
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *errorText = systemError();
        return false;
    }
    const bool read = readSequential(fd, bytes, errorText, idleMilliseconds);
    ::close(fd);
    return read;
}

bool isRegularFile(const QString &fileName)
{
    struct stat status;
    return ::stat(QFile::encodeName(fileName).constData(), &status) != 0 || S_ISREG(status.st_mode);
}
#endif

bool readRegular(const QString &fileName, QByteArray &bytes, QString *errorText)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorText = file.errorString();
        return false;
    }
    if (file.size() > MaxProgramBytes) {
        *errorText = tooLargeText();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *errorText = file.errorString();
        return false;
    }
    return true;
}

bool writeCommands(const QString &fileName, int rowCount, const std::function<QString(int)> &commandOf,
                   QString *errorText)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }

    QTextStream stream(&file);
    for (int row = 0; row < rowCount - 1; ++row)
        stream << commandOf(row) << "\r\n";
    stream.flush();

    // A full disk shows up in the stream status or at commit; either way the old file stays,
    // since an uncommitted save file removes its temporary file.
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

} // namespace

ListLineSource::ListLineSource(QStringList lines) : m_lines(std::move(lines)), m_count(m_lines.size())
{
    for (const QString &line : qAsConst(m_lines))
        m_textSize += line.size();
}

bool ListLineSource::next(QString &line)
{
    if (m_next >= m_count)
        return false;
    line.swap(m_lines[m_next]);
    m_lines[m_next++] = QString();
    return true;
}

LineReader::LineReader(QByteArray bytes) : m_bytes(std::move(bytes))
{
    if (startsWith(m_bytes, "\xFF\xFE\0\0", 4))
        decodeWide(QTextCodec::codecForName("UTF-32LE"), 4);
    else if (startsWith(m_bytes, "\0\0\xFE\xFF", 4))
        decodeWide(QTextCodec::codecForName("UTF-32BE"), 4);
    else if (startsWith(m_bytes, "\xFF\xFE", 2))
        decodeWide(QTextCodec::codecForName("UTF-16LE"), 2);
    else if (startsWith(m_bytes, "\xFE\xFF", 2))
        decodeWide(QTextCodec::codecForName("UTF-16BE"), 2);
    else if (const int order = utf16WithoutMark(m_bytes))
        decodeWide(QTextCodec::codecForName(order == 1 ? "UTF-16LE" : "UTF-16BE"), 0);

    if (!m_wide.isEmpty()) {
        m_lineCount = countLines(m_wide.constData(), m_wide.constData() + m_wide.size());
        return;
    }
    m_position = startsWith(m_bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
    m_codec = QTextCodec::codecForLocale();
    m_utf8 = m_position == 3 || m_codec->mibEnum() == 106;
    m_lineCount = countLines(m_bytes.constData() + m_position, m_bytes.constData() + m_bytes.size());
}

void LineReader::decodeWide(QTextCodec *codec, int headerBytes)
{
    m_wide = codec->toUnicode(m_bytes.constData() + headerBytes, m_bytes.size() - headerBytes);
    m_bytes.clear();
}

QString LineReader::takeLine(const QChar *begin, const QChar *end)
{
    QString line(begin, int(end - begin));
    const int before = line.size();
    line.remove(QChar(0));
    m_nulCount += before - line.size();
    return line;
}

QString LineReader::takeLine(const char *begin, const char *end)
{
    const int length = int(end - begin);
    if (std::memchr(begin, 0, size_t(length))) {
        QByteArray bytes(begin, length);
        m_nulCount += bytes.count('\0');
        bytes.replace('\0', QByteArray());
        return m_utf8 ? QString::fromUtf8(bytes) : m_codec->toUnicode(bytes);
    }
    return m_utf8 ? QString::fromUtf8(begin, length) : m_codec->toUnicode(begin, length);
}

// Plain ASCII, the common case, is widened into the line's own storage: when the caller
// holds it alone no line costs an allocation.
void LineReader::takeLine(const char *begin, const char *end, QString &line)
{
    const int length = int(end - begin);
    if (length == 0 || !m_utf8) {
        line = takeLine(begin, end);
        return;
    }
    line.resize(length);
    ushort *out = reinterpret_cast<ushort *>(line.data());
    for (int i = 0; i < length; ++i) {
        const uchar byte = uchar(begin[i]);
        if (byte == 0 || byte >= 0x80) {
            line = takeLine(begin, end);
            return;
        }
        out[i] = byte;
    }
}

void LineReader::takeLine(const QChar *begin, const QChar *end, QString &line)
{
    line = takeLine(begin, end);
}

template <typename Char>
bool LineReader::nextIn(const Char *text, int size, QString &line)
{
    const Char *end = text + size;
    const Char *begin = text + m_position;
    if (begin >= end)
        return false;
    const Char *after;
    takeLine(begin, lineEnd(begin, end, &after), line);
    m_position = int(after - text);
    return true;
}

bool LineReader::next(QString &line)
{
    const bool taken = m_wide.isNull() ? nextIn(m_bytes.constData(), m_bytes.size(), line)
                                       : nextIn(m_wide.constData(), m_wide.size(), line);
    // The text is all in rows now; what comes after the reading (the view) gets its memory.
    if (!taken) {
        m_bytes = QByteArray();
        m_wide = QString();
    }
    return taken;
}

bool readAll(const QString &fileName, QByteArray &bytes, QString *errorText, int idleMilliseconds)
{
    QString ignored;
    QString &error = errorText ? *errorText : ignored;
    bytes.clear();
    if (QFileInfo(fileName).isDir()) {
        error = QCoreApplication::translate("ProgramFile", "it is a folder");
        return false;
    }
#ifdef Q_OS_UNIX
    if (fileName == QLatin1String("-") || !isRegularFile(fileName))
        return readNonRegular(fileName, bytes, &error, idleMilliseconds);
#else
    Q_UNUSED(idleMilliseconds)
#endif
    return readRegular(fileName, bytes, &error);
}

Text readLines(QIODevice &device)
{
    LineReader reader(device.readAll());
    Text text;
    QString line;
    while (reader.next(line))
        text.lines.append(line);
    text.nulCount = reader.nulCount();
    return text;
}

Text readLines(const QString &fileName)
{
    QByteArray bytes;
    if (!readAll(fileName, bytes))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readLines(buffer);
}

bool writeRows(const QString &fileName, const QList<ProgramLine> &rows, QString *errorText)
{
    return writeCommands(fileName, rows.size(), [&rows](int row) { return rows.at(row).command; },
                         errorText);
}

bool writeModel(const QString &fileName, const GCodeTableModel &model, QString *errorText)
{
    return writeCommands(fileName, model.rowCount(), [&model](int row) { return model.command(row); },
                         errorText);
}

namespace {
const QStringList programExtensions{".nc", ".ncc", ".ngc", ".tap", ".gcode", ".txt"};
} // namespace

QString openDialogFilter()
{
    QStringList patterns;
    for (const QString &extension : programExtensions)
        patterns << QLatin1Char('*') + extension;
    return QCoreApplication::translate("frmMain", "G-Code files (%1)").arg(patterns.join(QLatin1Char(' ')))
           + QStringLiteral(";;") + QCoreApplication::translate("frmMain", "All files (*)");
}

bool isProgramFileName(const QString &fileName)
{
    for (const QString &extension : programExtensions) {
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isHeightmapFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".map"), Qt::CaseInsensitive);
}

static bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString folderOf(const QString &path)
{
    int end = path.size();
    while (end > 0 && !isSeparator(path.at(end - 1)))
        --end;
    if (end == 0)
        return QString();
    while (end > 0 && isSeparator(path.at(end - 1)))
        --end;
    // A file straight under the root keeps the root rather than no folder at all.
    return end == 0 ? path.left(1) : path.left(end);
}

void rememberRecent(QStringList &list, const QString &path, int limit)
{
    list.removeAll(path);
    list.append(path);
    while (list.size() > limit)
        list.removeFirst();
}

} // namespace ProgramFile
