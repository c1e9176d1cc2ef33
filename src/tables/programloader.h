#pragma once

#include <functional>

class GCodeTableModel;
class GcodeLoadPipeline;
namespace ProgramFile {
class LineSource;
}

// Turns text lines into program rows through the load pipeline, the same per-line work the
// inspector does: trim, drop empty lines, strip comments, split, parse, append to the model
// (without signals: the model is detached from its view while it fills).
//
// progress, when given, is called whenever the lines still to take are a multiple of 1000
// with the number taken so far; returning false stops the load with the rows read so far.
// Returns false when stopped that way. The rows get no trailing empty row.
bool appendProgramRows(GCodeTableModel &model, ProgramFile::LineSource &lines,
                       GcodeLoadPipeline &pipeline,
                       const std::function<bool(int taken)> &progress = {});

// Parses the model's rows again (the trailing empty row left out) as a program edit or a
// switched model needs: each row gets state InQueue, no reply and the parser's point index.
// The caller builds the segments from the pipeline. No signals.
void reparseProgramRows(GCodeTableModel &model, GcodeLoadPipeline &pipeline);
