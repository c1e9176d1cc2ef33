#include "tables/programloader.h"

#include "parser/gcodeloadpipeline.h"
#include "tables/gcodetablemodel.h"
#include "tables/programfile.h"

bool appendProgramRows(GCodeTableModel &model, ProgramFile::LineSource &lines,
                       GcodeLoadPipeline &pipeline, const std::function<bool(int taken)> &progress)
{
    const int total = lines.lineCount();
    model.reserveRows(total, lines.textSize());

    QString line;
    QString command;
    for (int taken = 1; lines.next(line); ++taken) {
        if (pipeline.addLine(line, command))
            model.appendRow(command, pipeline.lastPointIndex());
        if (progress && (total - taken) % 1000 == 0 && !progress(taken))
            return false;
    }
    return true;
}

void reparseProgramRows(GCodeTableModel &model, GcodeLoadPipeline &pipeline)
{
    model.resetStates();
    QString command;
    for (int row = 0; row < model.rowCount() - 1; ++row) {
        if (pipeline.addLine(model.command(row), command))
            model.setLine(row, pipeline.lastPointIndex());
    }
}
