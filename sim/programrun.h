#pragma once

#include "gcodeinterpreter.h"
#include "lineassembler.h"

#include "motion/lookaheadplanner.h"

#include <QByteArray>
#include <QByteArrayList>

#include <functional>
#include <optional>
#include <vector>

namespace mirabel::sim {

// Program rows through the controller's own line reader and interpreter: a refused row leaves
// the state as it was, accepted rows carry it on. In check mode probing moves nothing.
class ProgramInterpreter
{
public:
    explicit ProgramInterpreter(const ParserConfig &config = ParserConfig(), bool checkMode = false);

    // The block of one row as the host sends it. System commands (`$…`) are not G-code and
    // pass as an empty block; so do empty rows and comments.
    ParsedBlock take(const QByteArray &row);

private:
    ParserConfig m_config;
    bool m_checkMode;
    LineAssembler m_reader;
    GcodeState m_state;
    StoredOffsets m_stored;
};

struct Refusal
{
    int row = 0; // 1-based program row
    QByteArray text;
    int status = 0;
};

// Every row the controller would refuse, in order. A run that is no longer wanted stops where
// cancelled() first says so (asked every few thousand rows).
std::vector<Refusal> checkProgram(const QByteArrayList &rows, const ParserConfig &config = ParserConfig(),
                                  const std::function<bool()> &cancelled = {});

// What of one interpreted row costs the planner time.
struct TimedRow
{
    int status = 0;
    bool waitsBefore = false; // the controller lets its planner empty first
    double dwellSeconds = -1.0;
    std::vector<LinearMove> moves;
    std::optional<ProbeMove> probe;
    bool waitsAfter = false; // a program pause or end
};

// The interpreter's half of the program timer: rows in, timed rows out.
class TimedRowReader
{
public:
    explicit TimedRowReader(const motion::MachineLimits &limits);
    TimedRow take(const QByteArray &row);

private:
    ProgramInterpreter m_interpreter;
};

// The planner's work on a row's moves that needs no buffer (their length, direction and the
// axes' limits along them), which a reader on another thread can do ahead of the timer.
// Moves too short to plan stay in the list, as the planner still makes room for them before
// it drops them.
class BlockMeasure
{
public:
    explicit BlockMeasure(const motion::MachineLimits &limits) : m_limits(limits) {}
    // Appends the row's blocks, its moves and then its probe; each row taken counts, refused
    // ones too, so that the blocks' tags are the rows' indices.
    void measureRow(const TimedRow &row, std::vector<motion::PlannedBlock> &blocks);

private:
    void measure(const motion::Axes &target, double feed, motion::BlockKind kind, int tag,
                 std::vector<motion::PlannedBlock> &blocks);

    motion::MachineLimits m_limits;
    int m_rows = 0;
    motion::Axes m_end{}; // where the last move long enough to plan ends
};

// The program's run time as the controller takes it when the host keeps its planner full:
// every row through its interpreter, every block through its planner and along the same
// speed profiles the virtual controller follows. Probe moves count over their whole
// distance at their feed (an upper bound), dwells their time; the machine stops wherever the
// controller waits for the planner to empty (dwells, spindle and coolant changes, probing,
// tool changes, offsets, program pauses and ends). Time waiting for the operator does not count.
class ProgramTimer
{
public:
    // Without rowEnds the rows' own times are not kept (8 bytes a row), only the total.
    enum class RowEnds { Kept, NotKept };
    // The planner's blocks in the controller.
    static constexpr int ControllerBlocks = 15;
    explicit ProgramTimer(const motion::MachineLimits &limits, int plannerBlocks = ControllerBlocks,
                          RowEnds rowEnds = RowEnds::Kept);

    // Percentages, as the overrides would be throughout the job.
    void setOverrides(int feed, int rapid) { m_plan.setOverrides(feed, rapid); }
    // Takes the next row; returns the status the controller would answer.
    int addRow(const QByteArray &row) { return addRow(m_reader.take(row)); }
    // The same for a row a reader of its own has taken (on another thread, say).
    int addRow(const TimedRow &row);
    // And for a row whose blocks a measure of its own has worked out; the row's moves and
    // probe are not read again.
    int addRow(const TimedRow &row, const motion::PlannedBlock *blocks, std::size_t count);
    // Runs what is left in the planner and returns the total in seconds.
    double finish();
    // After finish: for every row taken, the seconds from the start until it is done (empty
    // when the row ends are not kept).
    const std::vector<double> &rowEndSeconds() const { return m_rowEnd; }

private:
    void pushBlock(const motion::PlannedBlock &block);
    void runFront();
    void drain();

    TimedRowReader m_reader;
    BlockMeasure m_measure;
    std::vector<motion::PlannedBlock> m_blocks; // of the row being added, its room reused
    motion::LookAheadPlanner m_plan;
    double m_speed = 0.0;  // mm/s at the end of the blocks run so far
    double m_time = 0.0;
    bool m_keepRowEnds;
    std::vector<double> m_rowEnd;
};

} // namespace mirabel::sim
