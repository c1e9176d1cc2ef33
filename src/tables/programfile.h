#pragma once

#include "tables/gcodetablemodel.h"

#include <QStringList>

class QIODevice;

// Program text in and out of files: plain lines, read with the local 8-bit codec and
// written with "\r\n" line ends. No widgets, so tests and tools use it directly.
namespace ProgramFile {

struct Text
{
    QStringList lines;
    // NUL characters carry no G-code and would cut the line wherever it becomes a C string
    // on its way to the controller, so they are taken out; the count lets the caller say so.
    int nulCount = 0;
};

// Every line of the device, up to its end. A byte-order mark is recognised.
Text readLines(QIODevice &device);
// The same for a named file; no lines when it cannot be opened.
Text readLines(const QString &fileName);

// Writes the command of every row but the last (the empty row) through a temporary file in
// the same folder that replaces fileName only once everything is written, so a failure never
// leaves a half-written program in place of the old one. On failure errorText (when given)
// says why.
bool writeRows(const QString &fileName, const QList<ProgramLine> &rows, QString *errorText = nullptr);

bool isProgramFileName(const QString &fileName);
bool isHeightmapFileName(const QString &fileName);

// The folder part of a path: everything before the last run of '/' or '\'.
QString folderOf(const QString &path);

// Moves path to the end of list (newest last), once, keeping at most limit entries.
void rememberRecent(QStringList &list, const QString &path, int limit = 5);

} // namespace ProgramFile
