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
    timed.dwellSeconds = block.dwellSeconds;
    timed.moves = std::move(block.moves);
    timed.probe = block.probe;
    timed.waitsAfter = block.flow != ProgramFlow::Running;
    return timed;
}

ProgramTimer::ProgramTimer(const motion::MachineLimits &limits, int plannerBlocks, RowEnds rowEnds)
    : m_reader(limits)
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
    if (m_plan.push(m_plan.isEmpty() ? m_end : m_plan.back().target, block))
        m_end = block.target;
}

int ProgramTimer::addRow(const TimedRow &row)
{
    const int tag = int(m_rowEnd.size());
    if (m_keepRowEnds)
        m_rowEnd.push_back(0.0);
    if (row.status != Status::Ok)
        return row.status;
    if (row.waitsBefore)
        drain();
    if (row.dwellSeconds > 0.0)
        m_time += row.dwellSeconds;
    for (const LinearMove &move : row.moves)
        pushBlock({move.target, move.feed, move.rapid ? motion::BlockKind::Rapid : motion::BlockKind::Feed, tag});
    if (row.probe) {
        pushBlock({row.probe->target, row.probe->feed, motion::BlockKind::Probe, tag});
        drain();
    }
    if (row.waitsAfter)
        drain();
    if (m_keepRowEnds)
        m_rowEnd.back() = std::max(m_rowEnd.back(), m_time);
    return Status::Ok;
}

double ProgramTimer::finish()
{
    drain();
    double latest = 0.0;
    for (double &end : m_rowEnd)
        latest = end = std::max(end, latest);
    return m_time;
}

} // namespace mirabel::sim
