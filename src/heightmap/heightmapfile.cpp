#include "heightmap/heightmapfile.h"

#include <QIODevice>
#include <QLocale>
#include <QSaveFile>
#include <QtNumeric>

#include <cmath>
#include <limits>

namespace HeightmapFile {

namespace {

// A data line longer than any real grid row is not kept whole: a binary file read as text
// must not cost more than a grid of the largest size the window allows.
constexpr int maxFieldsKept = 1000;
// A longer line is read in pieces, each taken as a line of its own.
constexpr int maxLineLength = 64 * 1024 - 1;

QStringList fieldsOf(const QByteArray &line)
{
    return QString::fromLatin1(line).trimmed().split(QLatin1Char(';'));
}

// Settings fields: a missing or malformed field reads as 0, and is reported.
double settingsField(const QStringList &fields, int index, int lineNumber, Content &content)
{
    bool ok = false;
    const double value = index < fields.size() ? fields.at(index).trimmed().toDouble(&ok) : 0;
    if (ok && std::isfinite(value))
        return value;
    content.settingsParsed = false;
    content.warnings << QStringLiteral("line %1: field %2 is not a number").arg(lineNumber).arg(index + 1);
    return 0;
}

double heightField(const QString &field, int lineNumber, int column, Content &content)
{
    const QString text = field.trimmed();
    if (text.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
        return qQNaN();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    // A height that cannot be read is unmeasured, never the valid height 0.
    content.warnings << QStringLiteral("line %1: field %2 \"%3\" is not a height, read as unmeasured")
                            .arg(lineNumber)
                            .arg(column + 1)
                            .arg(text.left(20));
    // An infinite one is kept until the map is checked, which then refuses it.
    return ok ? value : qQNaN();
}

void readSettingsLine(const QStringList &fields, int lineNumber, int fieldCount, Content &content)
{
    Settings &s = content.settings;
    double values[4] = {0, 0, 0, 0};
    for (int i = 0; i < fieldCount; ++i)
        values[i] = settingsField(fields, i, lineNumber, content);
    switch (lineNumber) {
    case 1:
        s.border = QRectF(values[0], values[1], values[2], values[3]);
        break;
    case 2:
        s.gridX = values[0];
        s.gridY = values[1];
        s.zBottom = values[2];
        s.zTop = values[3];
        break;
    default:
        // Clamped first: a huge field must not overflow the conversion.
        s.interpolationType = int(qBound<double>(std::numeric_limits<int>::min(), values[0], std::numeric_limits<int>::max()));
        s.interpolationX = values[1];
        s.interpolationY = values[2];
        break;
    }
}

QVector<double> dataRow(const QStringList &fields, int lineNumber, Content &content)
{
    QVector<double> row;
    const int kept = qMin(fields.size(), maxFieldsKept);
    row.reserve(kept);
    for (int column = 0; column < kept; ++column)
        row.append(heightField(fields.at(column), lineNumber, column, content));
    return row;
}

// Every probed height lies between the probing program's Z bottom and Z top; one that does
// not was never measured by it, and applying it would send the tool far off the work.
QString badHeightText(int r, int c, double height, double low, double high)
{
    const QString cell = QStringLiteral("line %1, field %2: ").arg(r + 4).arg(c + 1);
    if (std::isinf(height))
        return cell + QStringLiteral("the height is not a finite number");
    return cell + QStringLiteral("the height %1 lies outside the probing range Z %2 to %3").arg(height).arg(low).arg(high);
}

// The first bad cell is named; infinite heights are then left unmeasured.
QString checkedHeights(Content &content)
{
    const double low = qMin(content.settings.zBottom, content.settings.zTop);
    const double high = qMax(content.settings.zBottom, content.settings.zTop);
    QString refusal;
    for (int r = 0; r < content.rows.size(); ++r) {
        for (int c = 0; c < content.rows.at(r).size(); ++c) {
            double &height = content.rows[r][c];
            const bool bad = !std::isnan(height) && !(height >= low && height <= high);
            if (bad && refusal.isEmpty())
                refusal = badHeightText(r, c, height, low, high);
            if (std::isinf(height))
                height = qQNaN();
        }
    }
    return refusal;
}

} // namespace

Content read(QIODevice &device)
{
    Content content;
    const int settingsFieldCounts[3] = {4, 4, 3};
    int lineNumber = 0;
    // One buffer for all lines: a new one of the longest length per line cost more than the
    // line itself for a file of many short lines.
    QByteArray buffer(maxLineLength + 1, Qt::Uninitialized); // and the terminating NUL
    while (!device.atEnd()) {
        const qint64 length = device.readLine(buffer.data(), buffer.size());
        if (length < 0)
            break;
        const QByteArray line = QByteArray::fromRawData(buffer.constData(), int(length));
        ++lineNumber;
        const QStringList fields = fieldsOf(line);
        if (lineNumber <= 3)
            readSettingsLine(fields, lineNumber, settingsFieldCounts[lineNumber - 1], content);
        else if (content.rows.size() < maxFieldsKept)
            content.rows.append(dataRow(fields, lineNumber, content));
    }
    if (lineNumber < 3) {
        content.settingsParsed = false;
        content.warnings << QStringLiteral("the file ends before its three settings lines");
    }
    content.refusal = checkedHeights(content);
    return content;
}

HeightGrid gridCells(const HeightGrid &dataRows, int columns, int rows)
{
    HeightGrid grid(qMax(0, rows), QVector<double>(qMax(0, columns), qQNaN()));
    for (int r = 0; r < grid.size() && r < dataRows.size(); ++r) {
        const QVector<double> &source = dataRows.at(r);
        for (int c = 0; c < columns && c < source.size(); ++c)
            grid[r][c] = source.at(c);
    }
    return grid;
}

static QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QByteArray text(const Settings &s, const HeightGrid &grid)
{
    QStringList lines;
    lines << QStringList{fixed(s.border.x(), 2), fixed(s.border.y(), 2), fixed(s.border.width(), 2),
                         fixed(s.border.height(), 2)}
                 .join(QLatin1Char(';'));
    lines << QStringList{fixed(s.gridX, 0), fixed(s.gridY, 0), fixed(s.zBottom, 2), fixed(s.zTop, 2)}
                 .join(QLatin1Char(';'));
    lines << QStringList{QString::number(s.interpolationType), fixed(s.interpolationX, 0),
                         fixed(s.interpolationY, 0)}
                 .join(QLatin1Char(';'));
    for (const QVector<double> &row : grid) {
        QStringList cells;
        for (const double height : row)
            cells << (qIsNaN(height) ? QStringLiteral("nan") : QString::number(height, 'g', QLocale::FloatingPointShortest));
        lines << cells.join(QLatin1Char(';'));
    }
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

bool write(const QString &fileName, const Settings &settings, const HeightGrid &grid, QString *errorText)
{
    QSaveFile file(fileName);
    const QByteArray bytes = text(settings, grid);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

} // namespace HeightmapFile
