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

void reparseProgramRows(QList<ProgramLine> &rows, GcodeLoadPipeline &pipeline)
{
    GcodeProgramRow parsed;
    for (int i = 0; i < rows.size() - 1; ++i) {
        ProgramLine &row = rows[i];
        if (pipeline.addLine(row.command, parsed)) {
            row.line = parsed.lastPointIndex;
            if (row.args.isEmpty())
                row.args = std::move(parsed.words);
        }
        row.state = ProgramLineState::InQueue;
        row.response.clear();
    }
}
