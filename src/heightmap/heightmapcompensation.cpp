#include "heightmap/heightmapcompensation.h"

#include "heightmap/heightmapinterpolation.h"
#include "tables/gcodetablemodel.h"

#include <QtNumeric>

#include <cmath>
#include <charconv>

namespace Heightmap {

namespace {

constexpr int progressInterval = 1000;

void report(const Progress &progress, int position, int maximum)
{
    if (progress && position % progressInterval == 0)
        progress(position, maximum);
}

bool hasNaN(const QVector3D &p)
{
    return qIsNaN(p.x()) || qIsNaN(p.y()) || qIsNaN(p.z());
}

// Raises point by the height under it; a point without a height keeps its Z.
quint8 raisePoint(QVector3D &point, const Surface &surface)
{
    quint8 mark = insideBorder(surface.border, point.x(), point.y()) ? Measured : OutsideBorder;
    const double height = interpolateHeight(surface.border, surface.heights, point.x(), point.y());
    if (qIsNaN(height))
        mark |= Unmeasured;
    else
        point.setZ(float(point.z() + height));
    return mark;
}

// The words of a row and what the rewrite makes of them.
struct RowWords
{
    QString prefix;          // every word but the coordinates, arcs as G1, planes left out
    bool motion = false;     // G0 to G3
    bool otherWord = false;  // an M word or a G word other than G0 and G1
    bool linearMotion = false;
    bool x = false;          // an X word
    bool y = false;          // a Y word
    int distanceMode = 0;    // 90 or 91 when the row sets it, else 0
};

bool isCoordinateLetter(QChar c)
{
    return QStringLiteral("XxYyZzIiJjKkRr").contains(c);
}

RowWords classifyWords(const QStringList &words)
{
    RowWords row;
    for (const QString &word : words) {
        const QChar letter = word.at(0);
        row.x = row.x || letter == QLatin1Char('X') || letter == QLatin1Char('x');
        row.y = row.y || letter == QLatin1Char('Y') || letter == QLatin1Char('y');
        if (isCoordinateLetter(letter))
            continue;
        if (letter != QLatin1Char('G') && letter != QLatin1Char('g')) {
            row.prefix += word;
            if (letter == QLatin1Char('M') || letter == QLatin1Char('m'))
                row.otherWord = true;
            continue;
        }
        const double number = word.midRef(1).toDouble();
        if (number == 90 || number == 91)
            row.distanceMode = int(number);
        if (number == 0 || number == 1) {
            row.linearMotion = true;
            row.motion = true;
        }
        if (number == 2 || number == 3) {
            // An arc becomes a chain of straight moves.
            row.prefix += QLatin1String("G1");
            row.motion = true;
            row.otherWord = true;
            continue;
        }
        row.otherWord = true;
        if (number != 17 && number != 18 && number != 19)
            row.prefix += word;
    }
    return row;
}

// The piece end as the program writes it: displacement in relative mode, inches when the
// program is in inches.
// A Z-only piece writes Z alone: its X and Y are where the tool already stands.
QString pieceCoordinates(const PathSegment &piece, bool zAlone)
{
    QVector3D p = piece.absolute ? piece.end : piece.end - piece.start;
    if (!piece.metric)
        p /= 25.4f;
    // Formatted without QString::arg and independent of the C locale: this runs for every
    // piece of a program of millions of rows.
    char text[128];
    char *end = text;
    const char letters[] = {'X', 'Y', 'Z'};
    for (int axis = zAlone ? 2 : 0; axis < 3; ++axis) {
        *end++ = letters[axis];
        end = std::to_chars(end, text + sizeof text, double(p[axis]), std::chars_format::fixed, 3).ptr;
    }
    return QString::fromLatin1(text, int(end - text));
}

class Rewriter
{
public:
    Rewriter(const QVector<PathSegment> &segments, const QVector<quint8> &marks)
        : m_segments(segments), m_marks(marks)
    {
    }

    void addRow(int row, const QString &command, const QStringList &words, int line);
    RewriteResult &result() { return m_result; }

private:
    int findSegment(int line);
    quint8 marksOf(int first, int line) const;
    void countMarks(int row, quint8 marks);
    void noteKnownPosition(const RowWords &words);

    const QVector<PathSegment> &m_segments;
    const QVector<quint8> &m_marks;
    RewriteResult m_result;
    int m_previousLine = -1;
    int m_cursor = 0;
    bool m_linearMotionSeen = false;
    bool m_absolute = true;
    bool m_xKnown = false;
    bool m_yKnown = false;
};

// Only absolute X and Y words tell where the tool stands; relative ones move it from there.
void Rewriter::noteKnownPosition(const RowWords &words)
{
    if (words.distanceMode != 0)
        m_absolute = words.distanceMode == 90;
    m_xKnown = m_xKnown || (m_absolute && words.x);
    m_yKnown = m_yKnown || (m_absolute && words.y);
}

// The first segment of the point from the cursor on, or -1. Points and their pieces come in
// ascending order, so the search stops at the first later point.
int Rewriter::findSegment(int line)
{
    while (m_cursor < m_segments.size() && m_segments.at(m_cursor).pathIndex < line)
        ++m_cursor;
    return m_cursor < m_segments.size() && m_segments.at(m_cursor).pathIndex == line ? m_cursor : -1;
}

quint8 Rewriter::marksOf(int first, int line) const
{
    quint8 marks = 0;
    for (int i = first; i < m_segments.size() && m_segments.at(i).pathIndex == line; ++i)
        marks |= i < m_marks.size() ? m_marks.at(i) : 0;
    return marks;
}

void Rewriter::countMarks(int row, quint8 marks)
{
    if (marks & Unmeasured) {
        if (m_result.unmeasuredRows++ == 0)
            m_result.firstUnmeasuredRow = row + 1;
    }
    if (marks & OutsideBorder) {
        if (m_result.outsideRows++ == 0)
            m_result.firstOutsideRow = row + 1;
    }
}

void Rewriter::addRow(int row, const QString &command, const QStringList &words, int line)
{
    QStringList &out = m_result.commands;
    const int previousLine = m_previousLine;
    m_previousLine = line;
    RowWords classified = classifyWords(words);
    // Until the program says where the tool stands in X and Y, a rewritten move would start
    // from a made-up point (a retract turned into a rapid towards X0 Y0).
    const bool positionKnown = m_xKnown && m_yKnown;
    noteKnownPosition(classified);
    if (line < 0 || line == previousLine) {
        out << command;
        return;
    }

    m_linearMotionSeen = m_linearMotionSeen || classified.linearMotion;
    const int first = findSegment(line);
    // A point without a segment (a move that could not be drawn) keeps its row as written.
    if (first < 0 || !positionKnown) {
        out << command;
        return;
    }

    const bool firstUnmeasured = first < m_marks.size() && (m_marks.at(first) & Unmeasured);
    const bool notMotion = !classified.motion && (classified.otherWord || !m_linearMotionSeen);
    if (notMotion || hasNaN(m_segments.at(first).end) || firstUnmeasured) {
        if (!notMotion)
            countMarks(row, marksOf(first, line));
        out << command;
        return;
    }

    countMarks(row, marksOf(first, line));
    for (; m_cursor < m_segments.size() && m_segments.at(m_cursor).pathIndex == line; ++m_cursor) {
        const PathSegment &piece = m_segments.at(m_cursor);
        out << classified.prefix + pieceCoordinates(piece, piece.zOnly);
        classified.prefix.clear();
    }
}

} // namespace

void subdivideSegments(QVector<PathSegment> &segments, const Surface &surface, const Progress &progress)
{
    // The pieces are collected first and then spread over the grown list from its end, so
    // that the uncut path is never copied and no piece is inserted in the middle.
    QVector<PathSegment> pieces;
    QVector<int> pieceCounts(segments.size(), 0);
    int added = 0;
    for (int i = 0; i < segments.size(); ++i) {
        report(progress, i, segments.size() - 1 + added);
        if (segments.at(i).zOnly)
            continue;
        const QVector<PathSegment> cut =
            subdivideSegment(segments.at(i), surface.border, surface.interpolationX, surface.interpolationY);
        if (cut.isEmpty())
            continue;
        pieceCounts[i] = cut.size();
        added += cut.size() - 1;
        pieces += cut;
    }
    if (pieces.isEmpty())
        return;

    // Walking back from the end, every write lands at or after the segment still to read.
    const int oldSize = segments.size();
    segments.resize(oldSize + added);
    PathSegment *const list = segments.data();
    PathSegment *to = list + segments.size();
    const PathSegment *piece = pieces.constEnd();
    for (int i = oldSize - 1; i >= 0; --i) {
        const int count = pieceCounts.at(i);
        if (count == 0)
            *--to = list[i];
        for (int k = 0; k < count; ++k)
            *--to = *--piece;
    }
}

QVector<quint8> raiseSegments(QVector<PathSegment> &segments, const Surface &surface, const Progress &progress)
{
    QVector<quint8> marks(segments.size(), Measured);
    for (int i = 0; i < segments.size(); ++i) {
        report(progress, i, segments.size() - 1);
        PathSegment &segment = segments[i];
        if (i == 0)
            raisePoint(segment.start, surface);
        else
            segment.start = segments.at(i - 1).end;
        marks[i] = raisePoint(segment.end, surface);
    }
    return marks;
}

RewriteResult rewriteProgram(const GCodeTableModel &program, const QVector<PathSegment> &segments,
                             const QVector<quint8> &marks, const Progress &progress)
{
    Rewriter rewriter(segments, marks);
    const int rows = program.rowCount() - 1;
    rewriter.result().commands.reserve(qMax(0, rows));
    for (int row = 0; row < rows; ++row) {
        report(progress, row, rows - 1);
        rewriter.addRow(row, program.command(row), program.words(row), program.line(row));
    }
    return std::move(rewriter.result());
}

RewriteResult compensate(const GCodeTableModel &program, QVector<PathSegment> &segments, const Surface &surface)
{
    subdivideSegments(segments, surface);
    const QVector<quint8> marks = raiseSegments(segments, surface);
    return rewriteProgram(program, segments, marks);
}

} // namespace Heightmap
