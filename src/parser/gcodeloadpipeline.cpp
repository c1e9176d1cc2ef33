/*
 * Feeds program text to the parser line by line and gathers the problems found, placed on program
 * rows. For each row it records the parser's last point index, so that segment warnings, which
 * know only a point, can be traced back to a row later. Build or stream the segments once, after
 * the last row: another call would add the word summary and the segment warnings again.
 */
#include "parser/gcodeloadpipeline.h"

#include "parser/gcodepreprocessorutils.h"
#include "parser/gcodeviewparse.h"

#include <algorithm>

GcodeLoadPipeline::GcodeLoadPipeline(double rapidFeed)
{
    m_parser.setRapidFeed(rapidFeed);
}

namespace {

bool mayHoldComment(const QString &command)
{
    return command.contains(QLatin1Char('(')) || command.contains(QLatin1Char(';'));
}

} // namespace

bool GcodeLoadPipeline::addLine(const QString &line, QString &command)
{
    // Empty lines count here but make no row, so linesRead() can exceed rowCount().
    ++m_linesRead;
    command = line.trimmed();
    if (command.isEmpty())
        return false;
    // Most lines have no comment, and a trimmed line without one is its own stripped text:
    // two quick searches instead of stripping.
    const GcodeLineWords words = GcodePreprocessorUtils::readLineWords(
        mayHoldComment(command) ? GcodePreprocessorUtils::stripComments(command) : command);
    m_parser.parseLine(words);
    // Appended before any warning is added, because the list's size then serves as this row's
    // 1-based number.
    m_rowLastPoints.append(m_parser.lastPointIndex());
    warnWordsWithoutNumber(words);
    const QStringList lineWarnings = m_parser.takeWarnings();
    for (const QString &text : lineWarnings)
        addWarning(m_rowLastPoints.size(), text);
    return true;
}

bool GcodeLoadPipeline::addLine(const QString &line, GcodeProgramRow &row)
{
    if (!addLine(line, row.command))
        return false;
    // row.command still holds its comments, so they are stripped again for the words.
    row.words = GcodePreprocessorUtils::splitWords(GcodePreprocessorUtils::stripComments(row.command));
    row.lastPointIndex = m_parser.lastPointIndex();
    return true;
}

// The controller refuses such a word; the preview reads it as 0 and says so.
void GcodeLoadPipeline::warnWordsWithoutNumber(const GcodeLineWords &words)
{
    if (words.wordsWithoutNumber == 0)
        return;
    const int row = m_rowLastPoints.size();
    // The counter also runs on past the limit, since the summary is worked out from it.
    if (m_wordWarningRows++ < MaxWordWarnings) {
        addWarning(row, QStringLiteral("word %1 without a number reads as 0").arg(words.firstWordWithoutNumber));
    } else if (m_firstUnlistedWordRow == 0) {
        m_firstUnlistedWordRow = row;
    }
}

void GcodeLoadPipeline::noteLeftOutNulBytes(int count)
{
    if (count > 0)
        addWarning(0, QStringLiteral("%1 NUL bytes were left out").arg(count));
}

void GcodeLoadPipeline::buildSegments(GcodeViewParse &view, double arcPrecision, bool degreeMode)
{
    view.buildSegments(m_parser, arcPrecision, degreeMode);
    takeSegmentWarnings(view);
}

void GcodeLoadPipeline::streamSegments(GcodeViewParse &view, double arcPrecision, bool degreeMode,
                                       const std::function<void(const PathSegment &)> &sink)
{
    view.streamSegments(m_parser, arcPrecision, degreeMode, sink);
    takeSegmentWarnings(view);
}

void GcodeLoadPipeline::takeSegmentWarnings(const GcodeViewParse &view)
{
    // With 130 such rows, 100 are listed, row 101 of them carries this summary, and it speaks of
    // 29 more.
    if (m_firstUnlistedWordRow > 0)
        addWarning(m_firstUnlistedWordRow,
                   QStringLiteral("this and %1 more rows have words without a number (read as 0)")
                       .arg(m_wordWarningRows - MaxWordWarnings - 1));
    for (const SegmentWarning &warning : view.warnings())
        addWarning(rowOfPoint(warning.pointIndex), warning.text);
    // Segment warnings arrive after all parse warnings, so sorting brings them back to their rows;
    // being stable, it keeps the order of arrival within a row. File warnings (row 0) come first.
    std::stable_sort(m_warnings.begin(), m_warnings.end(),
                     [](const GcodeLoadWarning &a, const GcodeLoadWarning &b) {
                         return a.row < b.row;
                     });
}

// The row that made a point: the first whose lastPointIndex reaches it.
int GcodeLoadPipeline::rowOfPoint(int pointIndex) const
{
    // Needs indices that do not fall from row to row. A row without points repeats the index
    // before it, and the first match skips such repeats: with last points 0, 0, 3, 3, point 2
    // belongs to row 3 and point 0 to row 1.
    const auto found = std::lower_bound(m_rowLastPoints.cbegin(), m_rowLastPoints.cend(),
                                        pointIndex);
    return found == m_rowLastPoints.cend() ? 0 : int(found - m_rowLastPoints.cbegin()) + 1;
}

void GcodeLoadPipeline::addWarning(int row, const QString &text)
{
    // The limit works in order of arrival, before sorting, so late segment warnings are the first
    // to be only counted.
    if (m_warnings.size() >= MaxWarnings) {
        ++m_suppressedWarnings;
        return;
    }
    m_warnings.append({row, text});
}
