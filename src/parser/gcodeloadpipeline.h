#pragma once

#include "parser/gcodeparser.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class GcodeViewParse;
struct PathSegment;

// One program row made by the load pipeline, ready for the program table.
struct GcodeProgramRow
{
    QString command;      // the line trimmed, comments kept
    QStringList words;    // the line without comments, split into words
    int lastPointIndex = -1;
};
Q_DECLARE_TYPEINFO(GcodeProgramRow, Q_MOVABLE_TYPE);

// A problem of the program; row is the 1-based program row (0 when none applies).
struct GcodeLoadWarning
{
    int row;
    QString text;
};

// The steps every program load takes per text line: trim, skip empty, strip comments, split,
// parse. Both the window's loader and the inspector feed it line by line.
class GcodeLoadPipeline
{
public:
    explicit GcodeLoadPipeline(double rapidFeed);

    // Takes the next text line. Returns false for a line that is empty once trimmed (no row);
    // otherwise gives the row's text (the line trimmed) and returns true. The row's point
    // index is lastPointIndex() then.
    bool addLine(const QString &line, QString &command);
    // The same, with the row's words split out, for callers that keep them.
    bool addLine(const QString &line, GcodeProgramRow &row);
    int lastPointIndex() const { return m_parser.lastPointIndex(); }

    // A file warning (row 0) for NUL bytes the reader left out, when there were any.
    void noteLeftOutNulBytes(int count);

    int linesRead() const { return m_linesRead; }
    int rowCount() const { return m_rowLastPoints.size(); }
    GcodeParser &parser() { return m_parser; }

    // Builds the view segments of the rows taken so far (the caller clears the view first)
    // and adds their warnings to warnings().
    void buildSegments(GcodeViewParse &view, double arcPrecision, bool degreeMode);
    // The same, handing the segments to sink instead of keeping them in the view.
    void streamSegments(GcodeViewParse &view, double arcPrecision, bool degreeMode,
                        const std::function<void(const PathSegment &)> &sink);

    // At most MaxWarnings problems are kept; suppressedWarnings() counts the rest. Words
    // without a number, common in damaged files, are listed for MaxWordWarnings rows and
    // counted in one more warning after that, so that they never hide the other problems.
    static constexpr int MaxWarnings = 1000;
    static constexpr int MaxWordWarnings = 100;
    const QVector<GcodeLoadWarning> &warnings() const { return m_warnings; }
    int suppressedWarnings() const { return m_suppressedWarnings; }

private:
    void takeSegmentWarnings(const GcodeViewParse &view);
    int rowOfPoint(int pointIndex) const;
    void addWarning(int row, const QString &text);
    void warnWordsWithoutNumber(const GcodeLineWords &words);

    GcodeParser m_parser;
    // The parser's lastPointIndex after every row, to place segment warnings on rows.
    QVector<int> m_rowLastPoints;
    QVector<GcodeLoadWarning> m_warnings;
    int m_suppressedWarnings = 0;
    int m_wordWarningRows = 0;
    int m_firstUnlistedWordRow = 0;
    int m_linesRead = 0;
};
