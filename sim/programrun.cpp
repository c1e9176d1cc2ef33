/*
 * Interprets program rows to find the ones the controller would refuse and to work out when rows
 * end. checkProgram() needs just the interpreter's status codes. For timing, TimedRowReader
 * reduces a parsed row to moves, probe and waits, BlockMeasure turns these into planner blocks
 * tagged with the row index, and ProgramTimer runs them through a look-ahead queue while adding up
 * seconds. State carries over between rows, so they must come in program order, and finish() comes
 * last to empty the queue.
 */
#include "programrun.h"

#include "grblcodes.h"

#include "motion/speedprofile.h"

#include <algorithm>

namespace mirabel::sim {

ProgramInterpreter::ProgramInterpreter(const ParserConfig &config, bool checkMode)
    : m_config(config)
    , m_checkMode(checkMode)
    , m_reader(config.firmware == Firmware::GrblHal ? 256 : 79, config.firmware == Firmware::GrblHal)
{
    // coordSelect starts at 0 (G54), so the active offsets must come from the same slot.
    m_state.coordSystem = m_stored.coordSystems[0];
}

ParsedBlock ProgramInterpreter::take(const QByteArray &row)
{
    const AssembledLine line = m_reader.readLine(row);
    if (line.text.isEmpty() || line.text.startsWith('$'))
        return ParsedBlock();
    if (line.overflow) {
        ParsedBlock block;
        block.status = Status::Overflow;
        return block;
    }
    ParsedBlock block = parseBlock(line.text, m_state, m_stored, m_config);
    // A refused row leaves state and offsets untouched, so the next row is parsed against the last
    // accepted one.
    if (block.status != Status::Ok)
        return block;
    const Axes before = m_state.position;
    m_state = block.next;
    m_stored = block.stored;
    if (block.probe && m_checkMode)
        m_state.position = before; // probing is skipped in check mode
    return block;
}

std::vector<Refusal> checkProgram(const QByteArrayList &rows, const ParserConfig &config,
                                  const std::function<bool()> &cancelled)
{
    ProgramInterpreter interpreter(config, true);
    std::vector<Refusal> refusals;
    for (int i = 0; i < rows.size(); ++i) {
        // Polled at the first row and then every 4096 rows; on cancel the refusals found so far
        // are returned.
        if (cancelled && i % 4096 == 0 && cancelled())
            break;
        const int status = interpreter.take(rows.at(i)).status;
        if (status != Status::Ok)
            refusals.push_back({i + 1, rows.at(i), status});
    }
    return refusals;
}

namespace {
ParserConfig timingConfig(const motion::MachineLimits &limits)
{
    ParserConfig config;
    config.axes = limits.axes;
    config.arcTolerance = limits.arcTolerance;
    return config;
}
} // namespace

TimedRowReader::TimedRowReader(const motion::MachineLimits &limits)
    : m_interpreter(timingConfig(limits))
{
}

TimedRow TimedRowReader::take(const QByteArray &row)
{
    ParsedBlock block = m_interpreter.take(row);
    TimedRow timed;
    timed.status = block.status;
    if (block.status != Status::Ok)
        return timed;
    // The controller waits for the planner to empty before each of these.
    timed.waitsBefore = block.spindleChanged || block.coolantChanged || block.dwellSeconds >= 0.0
                        || block.toolChange || block.offsetsChanged || block.probe
                        || block.flow != ProgramFlow::Running;
    // Negative means no dwell, while a dwell of 0 still forces the wait above.
    timed.dwellSeconds = block.dwellSeconds;
    timed.moves = std::move(block.moves);
    timed.probe = block.probe;
    timed.waitsAfter = block.flow != ProgramFlow::Running;
    return timed;
}

void BlockMeasure::measure(const motion::Axes &target, double feed, motion::BlockKind kind, int tag,
                           std::vector<motion::PlannedBlock> &blocks)
{
    // Made in its place: the block is large, and copies of it cost as much as its geometry.
    blocks.emplace_back();
    motion::PlannedBlock &block = blocks.back();
    block.target = target;
    block.feed = feed;
    block.kind = kind;
    block.tag = tag;
    // The end point moves only when measure() returns true, so the next block starts where the
    // last such block ended.
    if (motion::LookAheadPlanner::measure(m_limits, m_end, block))
        m_end = target;
}

void BlockMeasure::measureRow(const TimedRow &row, std::vector<motion::PlannedBlock> &blocks)
{
    // Counted before the status test so that refused rows use up a tag too, which keeps tags in
    // step with the entries of ProgramTimer's m_rowEnd.
    const int tag = m_rows++;
    if (row.status != Status::Ok)
        return;
    for (const LinearMove &move : row.moves)
        measure(move.target, move.feed, move.rapid ? motion::BlockKind::Rapid : motion::BlockKind::Feed, tag, blocks);
    if (row.probe)
        measure(row.probe->target, row.probe->feed, motion::BlockKind::Probe, tag, blocks);
}

ProgramTimer::ProgramTimer(const motion::MachineLimits &limits, int plannerBlocks, RowEnds rowEnds)
    : m_reader(limits)
    , m_measure(limits)
    , m_plan(plannerBlocks)
    , m_keepRowEnds(rowEnds == RowEnds::Kept)
{
    m_plan.setLimits(limits);
}

void ProgramTimer::runFront()
{
    const motion::PlannedBlock &block = m_plan.front();
    const motion::SpeedProfile profile =
        motion::SpeedProfile::plan(block.length, m_speed, block.nominal, m_plan.frontExitSpeed(), block.accel);
    m_time += profile.duration();
    m_speed = profile.exit;
    // Each block of a row overwrites the entry, so the last one to run leaves the row's end time.
    if (m_keepRowEnds)
        m_rowEnd[std::size_t(block.tag)] = m_time;
    m_plan.popFront();
    if (m_plan.isEmpty())
        m_speed = 0.0;
}

void ProgramTimer::drain()
{
    while (!m_plan.isEmpty())
        runFront();
}

// A block enters when the one in front of the queue has made room, as with a host that keeps
// the controller's planner full.
void ProgramTimer::pushBlock(const motion::PlannedBlock &block)
{
    if (m_plan.isFull())
        runFront();
    m_plan.pushMeasured(block);
}

// Keep to one overload per timer: this one advances m_measure and the other does not, so mixing
// them would shift start points and row tags.
int ProgramTimer::addRow(const TimedRow &row)
{
    m_blocks.clear();
    m_measure.measureRow(row, m_blocks);
    return addRow(row, m_blocks.data(), m_blocks.size());
}

int ProgramTimer::addRow(const TimedRow &row, const motion::PlannedBlock *blocks, std::size_t count)
{
    if (m_keepRowEnds)
        m_rowEnd.push_back(0.0);
    if (row.status != Status::Ok)
        return row.status;
    if (row.waitsBefore)
        drain();
    if (row.dwellSeconds > 0.0)
        m_time += row.dwellSeconds;
    for (std::size_t i = 0; i < count; ++i)
        pushBlock(blocks[i]);
    if (row.probe)
        drain();
    if (row.waitsAfter)
        drain();
    // Blocks still queued overwrite this later in runFront(). For a row without moves it stands: a
    // 2 s dwell reached at 4 s records 6 s.
    if (m_keepRowEnds)
        m_rowEnd.back() = std::max(m_rowEnd.back(), m_time);
    return Status::Ok;
}

double ProgramTimer::finish()
{
    drain();
    double latest = 0.0;
    // The running maximum fills in rows that were refused or had no motion: ends of 4, 0 and 6.5 s
    // become 4, 4 and 6.5.
    for (double &end : m_rowEnd)
        latest = end = std::max(end, latest);
    return m_time;
}

} // namespace mirabel::sim
