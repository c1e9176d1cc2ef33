#pragma once

#include "tables/gcodetablemodel.h"

#include <QStringList>

#include <functional>

class GcodeLoadPipeline;

// Turns text lines into program rows through the load pipeline, the same per-line work the
// inspector does: trim, drop empty lines, strip comments, split, parse, append. Lines are
// taken from the front of lines, so their memory goes as the rows grow.
//
// progress, when given, is called whenever the lines still to take are a multiple of 1000
// with the number taken so far; returning false stops the load with the rows read so far.
// Returns false when stopped that way. The rows get no trailing empty row.
bool appendProgramRows(QList<ProgramLine> &rows, QStringList &lines, GcodeLoadPipeline &pipeline,
                       const std::function<bool(int taken)> &progress = {});

// Parses the rows again (the trailing empty row left out) as a program edit or a switched
// model needs: each row gets its words (computed when not cached), state InQueue, no reply
// and the parser's point index. The caller builds the segments from the pipeline.
void reparseProgramRows(QList<ProgramLine> &rows, GcodeLoadPipeline &pipeline);
