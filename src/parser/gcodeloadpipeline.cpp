#include "parser/gcodeloadpipeline.h"

#include "parser/gcodepreprocessorutils.h"
#include "parser/gcodeviewparse.h"

#include <algorithm>

GcodeLoadPipeline::GcodeLoadPipeline(double rapidFeed)
{
    m_parser.setRapidFeed(rapidFeed);
}

bool GcodeLoadPipeline::addLine(const QString &line, GcodeProgramRow &row)
{
    ++m_linesRead;
    QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return false;
    row.words = GcodePreprocessorUtils::splitWords(GcodePreprocessorUtils::stripComments(trimmed));
    row.command = std::move(trimmed);
    m_parser.parseLine(row.words);
    row.lastPointIndex = m_parser.lastPointIndex();
    m_rowLastPoints.append(row.lastPointIndex);
    const QStringList lineWarnings = m_parser.takeWarnings();
    for (const QString &text : lineWarnings)
        addWarning(m_rowLastPoints.size(), text);
    return true;
}

void GcodeLoadPipeline::noteLeftOutNulBytes(int count)
{
    if (count > 0)
        addWarning(0, QStringLiteral("%1 NUL bytes were left out").arg(count));
}

void GcodeLoadPipeline::buildSegments(GcodeViewParse &view, double arcPrecision, bool degreeMode)
{
    view.buildSegments(m_parser, arcPrecision, degreeMode);
    for (const SegmentWarning &warning : view.warnings())
        addWarning(rowOfPoint(warning.pointIndex), warning.text);
    std::stable_sort(m_warnings.begin(), m_warnings.end(),
                     [](const GcodeLoadWarning &a, const GcodeLoadWarning &b) {
                         return a.row < b.row;
                     });
}

// The row that made a point: the first whose lastPointIndex reaches it.
int GcodeLoadPipeline::rowOfPoint(int pointIndex) const
{
    const auto found = std::lower_bound(m_rowLastPoints.cbegin(), m_rowLastPoints.cend(),
                                        pointIndex);
    return found == m_rowLastPoints.cend() ? 0 : int(found - m_rowLastPoints.cbegin()) + 1;
}

void GcodeLoadPipeline::addWarning(int row, const QString &text)
{
    if (m_warnings.size() >= MaxWarnings) {
        ++m_suppressedWarnings;
        return;
    }
    m_warnings.append({row, text});
}
