#include "tables/programloader.h"

#include "parser/gcodeloadpipeline.h"

bool appendProgramRows(QList<ProgramLine> &rows, QStringList &lines, GcodeLoadPipeline &pipeline,
                       const std::function<bool(int taken)> &progress)
{
    const int total = lines.size();
    rows.reserve(rows.size() + total);

    GcodeProgramRow parsed;
    while (!lines.isEmpty()) {
        if (pipeline.addLine(lines.takeFirst(), parsed)) {
            ProgramLine row;
            row.command = std::move(parsed.command);
            row.line = parsed.lastPointIndex;
            row.args = std::move(parsed.words);
            rows.append(std::move(row));
        }
        if (progress && lines.size() % 1000 == 0 && !progress(total - lines.size()))
            return false;
    }
    return true;
}
