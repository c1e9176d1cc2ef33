#include "tables/programfile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace ProgramFile {

Text readLines(QIODevice &device)
{
    Text text;
    QTextStream stream(&device);
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        const int before = line.size();
        line.remove(QChar(0));
        text.nulCount += before - line.size();
        text.lines.append(line);
    }
    return text;
}

Text readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLines(file);
}

bool writeRows(const QString &fileName, const QList<ProgramLine> &rows, QString *errorText)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }

    QTextStream stream(&file);
    for (int row = 0; row < rows.size() - 1; ++row)
        stream << rows.at(row).command << "\r\n";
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

bool isProgramFileName(const QString &fileName)
{
    static const QStringList extensions{".txt", ".nc", ".ncc", ".ngc", ".tap", ".gcode"};
    for (const QString &extension : extensions) {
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
