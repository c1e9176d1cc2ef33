#include "tables/programloader.h"

#include "parser/gcodeloadpipeline.h"
#include "tables/gcodetablemodel.h"
#include "tables/programfile.h"

bool appendProgramRows(GCodeTableModel &model, ProgramFile::LineSource &lines,
                       GcodeLoadPipeline &pipeline, const std::function<bool(int taken)> &progress)
{
    const int total = lines.lineCount();
    // One more for the empty row a loaded program ends with: a full list would be copied whole.
    model.reserveRows(total + 1, lines.textSize());

    QString line;
    QString command;
    for (int taken = 1; lines.next(line); ++taken) {
        if (pipeline.addLine(line, command))
            model.appendRow(command, pipeline.lastPointIndex());
        // The row keeps its own copy; let go, the next line reuses the line's storage.
        command.clear();
        if (progress && (total - taken) % 1000 == 0 && !progress(taken))
            return false;
    }
    return true;
}

bool reparseProgramRows(GCodeTableModel &model, GcodeLoadPipeline &pipeline,
                        const std::function<bool(int row)> &progress)
{
    model.resetStates();
    QString command;
    for (int row = 0; row < model.rowCount() - 1; ++row) {
        pipeline.addLine(model.command(row), command);
        // An emptied or inserted row leaves the point index where the row before left it.
        model.setLine(row, pipeline.lastPointIndex());
        if (progress && row % 1000 == 0 && !progress(row))
            return false;
    }
    return true;
}
