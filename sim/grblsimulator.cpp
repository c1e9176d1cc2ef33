/*
 * Plays the controller's end of a serial link while moving a simulated machine in time. receive()
 * acts on real-time bytes at once and buffers the others, which pump() assembles into lines and
 * runs one at a time. A line is parsed whole and turned into steps in m_steps; a step may wait for
 * motion, and the reply goes out when the last step is done. tick() advances the simulated clock
 * and the planner, then calls pump() so that waiting steps get another try. m_state is shared by
 * all of this and decides what is read, moved or refused.
 */
#include "grblsimulator.h"

#include "grblcodes.h"

#include <cmath>
#include <memory>

namespace mirabel::sim {

namespace {
constexpr int tickMs = 5;
// A position this little above the surface still counts as touching, so rounding cannot turn a
// contact into a miss.
constexpr double probeTolerance = 1e-9;

QByteArray statusReply(int status)
{
    return status == Status::Ok ? QByteArray("ok") : "error:" + QByteArray::number(status);
}
} // namespace

// The firmware choice fixes the capacities: a 1024-byte receive buffer and 100 planner blocks for
// grblHAL, 128 bytes and 15 blocks otherwise. The timer is only configured here; nothing moves by
// itself until start().
GrblSimulator::GrblSimulator(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_settings(options.axes, options.firmware == Firmware::GrblHal)
    , m_receiveBuffer(options.firmware == Firmware::GrblHal ? 1024 : 128)
    , m_assembler(options.firmware == Firmware::GrblHal ? 256 : 79, options.firmware == Firmware::GrblHal)
    , m_planner(m_settings, options.axes, options.firmware == Firmware::GrblHal ? 100 : 15)
    , m_noise(options.noiseSeed)
{
    // Goes in as an ordinary setting, so restoring the default settings with "$RST=$" or "$RST=*"
    // turns homing off again.
    if (options.homingEnabled)
        m_settings.store(22, 1);
    const double plane = options.surfaceZ;
    const double slopeX = options.surfaceSlopeX;
    const double slopeY = options.surfaceSlopeY;
    // Captures plain copies, so the surface does not depend on the options object. With a height
    // of -1 and an X slope of 0.01, the surface at X50 lies at -0.5.
    m_surface = [plane, slopeX, slopeY](double x, double y) { return plane + slopeX * x + slopeY * y; };
    if (!options.recordFile.isEmpty()) {
        m_record.setFileName(options.recordFile);
        m_record.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    }
    m_timer.setInterval(tickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &GrblSimulator::tick);
}

GrblSimulator::~GrblSimulator() = default;

// The clock starts after the power-up work, so the first tick measures only the time since then.
void GrblSimulator::start()
{
    powerUp();
    m_clock.start();
    m_timer.start();
}

// Unlike softReset(), this puts the machine back at zero. The state must be set before
// sendBanner(), which chooses between the unlock message and the startup lines by it. Settings,
// stored offsets and startup lines survive.
void GrblSimulator::powerUp()
{
    m_planner.clear();
    m_planner.setPosition(Axes{});
    m_state = m_settings.homingEnabled() ? State::Alarm : State::Idle;
    reinitialise();
    sendBanner();
}

void GrblSimulator::softReset()
{
    // A reset during motion loses the position, so it ends in Alarm. A hold or open door counts as
    // moving only until the planner has halted: a reset from "Hold:1" sends ALARM:3, one from
    // "Hold:0" goes to Idle.
    const bool moving = m_state == State::Run || m_state == State::Jog || m_state == State::Home
                        || ((m_state == State::Hold || m_state == State::Door) && !m_planner.isHalted());
    if (moving) {
        send(m_state == State::Home ? "ALARM:" + QByteArray::number(Alarm::HomingFailReset)
                                    : "ALARM:" + QByteArray::number(Alarm::AbortCycle));
        m_state = State::Alarm;
    }
    // Waking from sleep needs an unlock even if nothing was moving.
    if (m_state == State::Sleep)
        m_state = State::Alarm;
    if (m_state != State::Alarm)
        m_state = State::Idle;
    m_planner.clear();
    reinitialise();
    sendBanner();
}

// The common part of power-up and soft reset. Call it after the planner is cleared, because the
// parser position is read back from it. The fresh GcodeState drops G92 and the tool length offset
// and selects G54, whose values are then loaded from the stored offsets.
void GrblSimulator::reinitialise()
{
    m_receiveBuffer.clear();
    m_assembler.clear();
    m_steps.clear();
    m_lineActive = false;
    // Drops the action of a line that was cut off, so it cannot run after some later line.
    m_afterLine = nullptr;
    m_replyPrefix.clear();
    m_startupQueue.clear();
    m_criticalLock = m_jogCancelling = m_programPaused = m_toolAcknowledged = m_reportPending = false;
    m_halRepeatedError = 0;
    m_feedOverride = m_rapidOverride = m_spindleOverride = 100;
    m_planner.setOverrides(100, 100);
    m_planner.setProbeInput(nullptr);
    stopSpindleAndCoolant();
    m_spindleStopped = false;
    m_probeSucceeded = false;
    m_gc = GcodeState();
    m_gc.coordSystem = m_stored.coordSystems[0];
    m_gc.position = m_planner.position();
    m_reporter.reset();
}

QByteArray GrblSimulator::banner() const
{
    return isHal() ? QByteArray("GrblHAL 1.1f ['$' or '$HELP' for help]") : QByteArray("Grbl 1.1h ['$' for help]");
}

// Startup lines are queued only when the controller comes up unlocked. If pump() is already
// running, as after "$RST=*", the nested call returns at once and the outer loop takes the queue.
void GrblSimulator::sendBanner()
{
    send(QByteArray());
    send(banner());
    if (m_state == State::Alarm) {
        send("[MSG:'$H'|'$X' to unlock]");
        return;
    }
    for (const QByteArray &line : m_startupLines)
        if (!line.isEmpty())
            m_startupQueue << line;
    pump();
}

void GrblSimulator::setProbeSurface(std::function<double(double, double)> surface)
{
    m_surface = std::move(surface);
}

Axes GrblSimulator::workPosition() const
{
    Axes position = m_planner.position();
    const Axes offset = m_gc.workOffset();
    for (int axis = 0; axis < maxAxes; ++axis)
        position[axis] -= offset[axis];
    return position;
}

// A workpiece, when given, replaces the surface function entirely. With neither of them there is
// never contact.
bool GrblSimulator::probeContact(const Axes &position) const
{
    if (m_options.workpiece)
        return m_options.workpiece->touches(position[0], position[1], position[2]);
    return m_surface && position[2] <= m_surface(position[0], position[1]) + probeTolerance;
}

// Each byte is hit independently with probability noise. The XOR mask runs from 1 to 255, never 0,
// so a byte that is hit does change.
QByteArray GrblSimulator::garble(const QByteArray &bytes)
{
    if (m_options.noise <= 0.0)
        return bytes;
    QByteArray out = bytes;
    for (char &byte : out)
        if (m_noise.generateDouble() < m_options.noise)
            byte = char(byte ^ char(1 + m_noise.bounded(255)));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Status reports

QByteArray GrblSimulator::stateText() const
{
    switch (m_state) {
    case State::Idle: return "Idle";
    case State::Run: return "Run";
    // "Hold:1" means still slowing down and "Hold:0" stopped. Only the second can be resumed by
    // cycleStart().
    case State::Hold: return m_planner.isHalted() ? "Hold:0" : "Hold:1";
    case State::Jog: return "Jog";
    case State::Alarm: return "Alarm";
    case State::Door: return m_planner.isHalted() ? "Door:0" : "Door:2";
    case State::Check: return "Check";
    case State::Home: return "Home";
    case State::Sleep: return "Sleep";
    case State::Tool: return "Tool";
    }
    return "Idle";
}

StatusSnapshot GrblSimulator::snapshot() const
{
    StatusSnapshot s;
    s.state = stateText();
    s.busy = m_state == State::Run || m_state == State::Hold || m_state == State::Jog || m_state == State::Home
             || m_state == State::Door;
    s.axes = m_options.axes;
    s.machine = m_planner.position();
    s.workOffset = m_gc.workOffset();
    s.machinePosition = m_settings.reportMachinePosition();
    s.bufferState = m_settings.reportBuffer();
    s.inches = m_settings.reportInches();
    s.plannerFree = m_planner.freeBlocks();
    s.receiveFree = m_receiveBuffer.available();
    s.feedRate = m_planner.isEmpty() ? 0.0 : m_planner.rate();
    // A spindle stopped during a hold keeps its mode, so that it can be restored, but is reported
    // as off.
    const bool spindleRuns = m_spindleMode != 5 && !m_spindleStopped;
    // The override is applied before the limit of setting 30: S900 at 120% gives 1080, reported as
    // 1000 with the default maximum.
    s.spindleSpeed = spindleRuns ? std::min(m_settings.value(30), m_spindleSpeed * m_spindleOverride / 100.0) : 0.0;
    if (probeContact(m_planner.position()))
        s.pins = "P";
    s.feedOverride = m_feedOverride;
    s.rapidOverride = m_rapidOverride;
    s.spindleOverride = m_spindleOverride;
    if (spindleRuns)
        s.accessories += m_spindleMode == 3 ? "S" : "C";
    if (m_flood)
        s.accessories += "F";
    if (m_mist)
        s.accessories += "M";
    if (m_state == State::Tool)
        s.accessories += "T";
    return s;
}

void GrblSimulator::sendStatusReport(bool full)
{
    StatusSnapshot s = snapshot();
    s.fullReport = full;
    send(m_reporter.report(s));
}

// ---------------------------------------------------------------------------------------------
// Real-time bytes

bool GrblSimulator::isRealtime(unsigned char byte)
{
    // Everything from 0x80 up counts as real-time, even bytes without a meaning, so the bytes of a
    // non-ASCII character never end up in a line.
    return byte == '?' || byte == '!' || byte == '~' || byte == 0x18 || byte >= 0x80;
}

void GrblSimulator::receive(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Real-time bytes take no room in the receive buffer and overtake the lines waiting there,
        // so a hold or reset works even when the buffer is full.
        if (isRealtime(byte)) {
            m_realtimeReceived.append(c);
            handleRealtime(byte);
            continue;
        }
        // The controller's reader keeps up with the line unless it is blocked, so a full ring
        // is drained before the next byte lands; only a blocked reader loses bytes.
        if (m_receiveBuffer.available() == 0)
            pump();
        m_receiveBuffer.push(c);
    }
    pump();
}

// value refers to one of the override members, so the planner call at the end already sees the
// change. The byte equal to base resets; others step within low and high, for example 195 plus 10
// gives 200. The reporter is told only when the value really changed.
void GrblSimulator::changeOverride(int &value, int delta, int reset, int low, int high, unsigned char byte,
                                   unsigned char base)
{
    const int before = value;
    value = byte == base ? reset : std::clamp(value + delta, low, high);
    if (value != before)
        m_reporter.overridesChanged();
    m_planner.setOverrides(m_feedOverride, m_rapidOverride);
}

void GrblSimulator::handleRealtime(unsigned char byte)
{
    // These grblHAL bytes are mapped onto the ASCII ones first, so both forms share one case
    // below.
    if (isHal()) {
        if (byte == 0x80)
            byte = '?';
        else if (byte == 0x81)
            byte = '~';
        else if (byte == 0x82)
            byte = '!';
    }
    switch (byte) {
    case 0x18:
        softReset();
        return;
    case '?':
        if (m_criticalLock)
            return; // nothing but a reset is answered after a limit alarm
        // Queries during homing are put off. However many arrive, the last homing step answers
        // them with one report.
        if (m_state == State::Home)
            m_reportPending = true;
        else
            sendStatusReport();
        return;
    case '!':
        feedHold();
        return;
    case '~':
        cycleStart();
        return;
    case 0x84:
        safetyDoor();
        return;
    case 0x85:
        if (m_state == State::Jog)
            jogCancel();
        return;
    case 0x87:
        if (isHal())
            sendStatusReport(true);
        return;
    case 0x90: case 0x91: case 0x92: case 0x93: case 0x94: {
        // Indexed by the distance from the base byte. Entry 0 is a placeholder, as that byte
        // resets: 0x92 gives -10 and 0x93 gives +1.
        static const int steps[] = {0, 10, -10, 1, -1};
        changeOverride(m_feedOverride, steps[byte - 0x90], 100, 10, 200, byte, 0x90);
        return;
    }
    case 0x95: case 0x96: case 0x97: {
        const int before = m_rapidOverride;
        m_rapidOverride = byte == 0x95 ? 100 : byte == 0x96 ? 50 : 25;
        if (before != m_rapidOverride)
            m_reporter.overridesChanged();
        m_planner.setOverrides(m_feedOverride, m_rapidOverride);
        return;
    }
    case 0x99: case 0x9A: case 0x9B: case 0x9C: case 0x9D: {
        static const int steps[] = {0, 10, -10, 1, -1};
        changeOverride(m_spindleOverride, steps[byte - 0x99], 100, 10, 200, byte, 0x99);
        return;
    }
    case 0x9E:
        // Toggles the spindle only once a hold is complete and if a spindle mode is active.
        // cycleStart() clears the stop again.
        if (m_state == State::Hold && m_planner.isHalted() && m_spindleMode != 5) {
            m_spindleStopped = !m_spindleStopped;
            m_reporter.overridesChanged();
        }
        return;
    case 0xA0:
        if (m_state == State::Idle || m_state == State::Run || m_state == State::Hold || m_state == State::Jog) {
            // The parser state follows the toggle, so "$G" agrees with it and resuming after a
            // door restores the coolant as last switched.
            m_flood = !m_flood;
            m_gc.modal.flood = m_flood;
            m_reporter.overridesChanged();
        }
        return;
    case 0xA1:
        if (isHal() && (m_state == State::Idle || m_state == State::Run || m_state == State::Hold
                        || m_state == State::Jog)) {
            m_mist = !m_mist;
            m_gc.modal.mist = m_mist;
            m_reporter.overridesChanged();
        }
        return;
    case 0xA3:
        // Only the first acknowledgement counts, so the buffer is set aside once for the one
        // putBack() in cycleStart(). From here on readingSuspended() lets lines through again,
        // which makes jogging possible during the tool change.
        if (isHal() && m_state == State::Tool && !m_toolAcknowledged) {
            m_toolAcknowledged = true;
            m_receiveBuffer.setAside();
            pump();
        }
        return;
    default:
        return; // bytes without a meaning here are dropped
    }
}

// Only asks the planner to slow down; the hold is complete when isHalted() turns true. An idle
// controller enters Hold too, which stops the reading of lines. A jog is cancelled instead of
// held.
void GrblSimulator::feedHold()
{
    switch (m_state) {
    case State::Jog:
        jogCancel();
        return;
    case State::Idle:
    case State::Run:
        m_state = State::Hold;
        m_planner.setStopping(true);
        return;
    default:
        return; // Alarm, Check, Home, Sleep, Door, Tool and an existing hold ignore it
    }
}

void GrblSimulator::cycleStart()
{
    switch (m_state) {
    case State::Hold:
    case State::Door:
        if (!m_planner.isHalted())
            return; // only a completed hold resumes
        if (m_state == State::Door) {
            // The door switched the outputs off but left the parser's modal state alone, so the
            // settings to restore are still there.
            applySpindle(m_gc.modal.spindle, m_gc.spindleSpeed);
            m_flood = m_gc.modal.flood;
            m_mist = m_gc.modal.mist;
        }
        if (m_spindleStopped) {
            send("[MSG:Restoring spindle]");
            m_spindleStopped = false;
        }
        // Clearing this releases the waiting step of a program pause, and the pump() below then
        // sends that line's reply.
        m_programPaused = false;
        m_planner.setStopping(false);
        m_state = m_planner.isEmpty() ? State::Idle : State::Run;
        pump();
        return;
    case State::Idle:
        if (!m_planner.isEmpty())
            m_state = State::Run;
        return;
    case State::Tool:
        // "~" ends a tool change only after the acknowledgement byte. The input that was set aside
        // goes back before pump(), so it is read next.
        if (m_toolAcknowledged) {
            m_toolAcknowledged = false;
            m_receiveBuffer.putBack();
            m_state = State::Idle;
            sendStatusReport();
            pump();
        }
        return;
    default:
        return;
    }
}

void GrblSimulator::safetyDoor()
{
    switch (m_state) {
    case State::Home:
        // Opening the door during homing abandons the line: its steps are dropped and it gets no
        // reply, only the alarm.
        raiseAlarm(Alarm::HomingFailDoor);
        m_planner.clear();
        m_steps.clear();
        m_lineActive = false;
        return;
    case State::Idle:
    case State::Run:
    case State::Hold:
    case State::Jog:
        // A jog is not resumed after the door closes. The flag makes updateMotionStates() discard
        // its remaining motion once halted, while the blocks of a running program stay queued.
        if (m_state == State::Jog)
            m_jogCancelling = true;
        m_state = State::Door;
        m_planner.setStopping(true);
        stopSpindleAndCoolant();
        send("[MSG:Check Door]");
        return;
    default:
        return;
    }
}

// Starts the stop only. updateMotionStates() clears the queue and corrects the position when the
// machine has halted.
void GrblSimulator::jogCancel()
{
    m_jogCancelling = true;
    m_planner.setStopping(true);
}

// ---------------------------------------------------------------------------------------------
// The line reader

bool GrblSimulator::readingSuspended() const
{
    // While this is true, bytes stay in the receive buffer and no line is answered. Sleep and the
    // lock after a critical alarm last until a reset.
    switch (m_state) {
    case State::Hold:
    case State::Door:
    case State::Sleep:
        return true;
    case State::Tool:
        return !m_toolAcknowledged;
    default:
        return m_criticalLock;
    }
}

// Takes bytes only up to the end of one line, leaving later lines in the buffer where they still
// count as used space. A partial line stays in the assembler for the next call.
bool GrblSimulator::takeLine(AssembledLine &line)
{
    while (!m_receiveBuffer.isEmpty()) {
        if (std::optional<AssembledLine> complete = m_assembler.feed(m_receiveBuffer.takeFirst())) {
            line = *complete;
            return true;
        }
    }
    return false;
}

void GrblSimulator::pump()
{
    // Actions run from this loop can call pump() again, for example through softReset() and
    // sendBanner(). The inner call returns and the outer loop carries on, so lines are not nested.
    if (m_pumping)
        return;
    m_pumping = true;
    while (!readingSuspended()) {
        // The active line is finished before another is taken, which keeps replies in the order of
        // the lines.
        if (m_lineActive) {
            if (!runSteps())
                break;
            continue;
        }
        // Startup lines go before received ones and are answered with their text, as in ">G21:ok".
        // They bypass beginLine(), so they are neither counted nor recorded.
        if (!m_startupQueue.isEmpty()) {
            const QByteArray line = m_startupQueue.takeFirst();
            m_replyPrefix = ">" + line + ":";
            m_lineActive = true;
            m_lineStatus = Status::Ok;
            dispatch(line);
            continue;
        }
        AssembledLine line;
        if (!takeLine(line))
            break;
        beginLine(line);
    }
    // Queued motion starts by itself once the reader has nothing more to do or must wait.
    if (m_state == State::Idle && !m_planner.isEmpty())
        m_state = State::Run;
    m_pumping = false;
}

// Returns false when the front step must wait, and true when the line is over. A waiting step
// stays in front and is called again from the start at the next pump(), so it must not have acted
// before returning Wait.
bool GrblSimulator::runSteps()
{
    while (!m_steps.empty()) {
        const StepResult result = m_steps.front()();
        if (result == StepResult::Wait)
            return false;
        // An aborted line gets no reply; the alarm that caused it is all the sender sees.
        if (result == StepResult::Abort) {
            m_steps.clear();
            m_lineActive = false;
            return true;
        }
        if (!m_steps.empty())
            m_steps.pop_front();
    }
    // For ordinary motion this "ok" means that the last move is in the planner, not that the
    // machine has arrived.
    reply(m_lineStatus);
    finishLine();
    return true;
}

void GrblSimulator::beginLine(const AssembledLine &line)
{
    ++m_linesReceived;
    m_receivedLines << line.raw;
    if (m_record.isOpen()) {
        m_record.write(line.raw + '\n');
        m_record.flush();
    }
    m_lineActive = true;
    m_lineStatus = Status::Ok;
    m_replyPrefix.clear();
    // The chosen line is answered with the error code and never executed. As with the returns
    // below, the line stays active without steps, so the next runSteps() just sends the status.
    if (m_options.errorOn > 0 && m_linesReceived == m_options.errorOn) {
        m_lineStatus = m_options.errorCode;
        return;
    }
    if (line.overflow) {
        m_lineStatus = Status::Overflow;
        return;
    }
    if (line.text.isEmpty()) {
        m_halRepeatedError = 0;
        return;
    }
    dispatch(line.text);
}

void GrblSimulator::dispatch(const QByteArray &text)
{
    // "$" commands come before the lock test, since "$X" and "$H" must work in Alarm and further
    // jogs must work in Jog. G-code gets error 9 in both states.
    if (text.startsWith('$')) {
        m_halRepeatedError = 0;
        m_lineStatus = executeSystem(text);
        return;
    }
    if (m_state == State::Alarm || m_state == State::Jog) {
        m_lineStatus = Status::SystemGcLock;
        return;
    }
    // After grblHAL rejects a block, later blocks get the same error without being parsed, until
    // an empty line, a "$" command or a reset clears it.
    if (m_halRepeatedError != 0) {
        m_lineStatus = m_halRepeatedError;
        return;
    }
    executeGcode(text);
}

void GrblSimulator::reply(int status)
{
    // Only "ok" replies can be lost; errors still go out and do not use up the count.
    if (status == Status::Ok && m_repliesToLose > 0) {
        --m_repliesToLose;
        return;
    }
    send(m_replyPrefix + statusReply(status));
}

void GrblSimulator::finishLine()
{
    m_lineActive = false;
    m_replyPrefix.clear();
    // Runs after the reply, so "ok" comes before the banner of a reset. The action is moved out
    // first because a reset clears m_afterLine while the action is still running.
    if (m_afterLine) {
        const std::function<void()> action = std::move(m_afterLine);
        m_afterLine = nullptr;
        action();
    }
    // Zeroed so that it fires once: startup lines also finish here without raising the count, and
    // would match again. The zero timer lets the current pump() finish before the link drops.
    if (m_options.dropAfter > 0 && m_linesReceived == m_options.dropAfter) {
        m_options.dropAfter = 0;
        QTimer::singleShot(0, this, &GrblSimulator::dropLinkRequested);
    }
    if (m_options.resetAfter > 0 && m_linesReceived == m_options.resetAfter) {
        m_options.resetAfter = 0;
        QTimer::singleShot(0, this, [this] {
            m_planner.clear();
            powerUp();
        });
    }
}

// ---------------------------------------------------------------------------------------------
// System commands

int GrblSimulator::executeSystem(const QByteArray &text)
{
    if (text.size() == 1) {
        send(isHal() ? "[HLP:$$ $# $G $I $N $x=val $Nx=line $J=line $SLP $C $X $H $B ~ ! ? ctrl-x]"
                     : "[HLP:$$ $# $G $I $N $x=val $Nx=line $J=line $SLP $C $X $H ~ ! ? ctrl-x]");
        return Status::Ok;
    }
    const char command = text.at(1);
    // The commands in this first switch make their own state checks. Whatever breaks out of it
    // must pass the common check below, and only then reaches the second switch.
    switch (command) {
    case 'J':
        // Jog is accepted as well as Idle, so jogs can be chained while one is still moving.
        if (m_state != State::Idle && m_state != State::Jog && !(m_state == State::Tool && m_toolAcknowledged))
            return Status::IdleError;
        if (text.size() < 3 || text.at(2) != '=')
            return Status::InvalidStatement;
        return executeJog(text.mid(3));
    case 'E':
        if (isHal() && (text == "$ES" || text == "$EG")) {
            for (const QByteArray &line : text == "$ES" ? m_settings.halSettingReport() : GrblSettings::halGroupReport())
                send(line);
            return Status::Ok;
        }
        break;
    case '$':
    case 'G':
    case 'C':
    case 'X':
        if (text.size() != 2)
            return Status::InvalidStatement;
        if (command == '$') {
            if (m_state == State::Run || m_state == State::Hold)
                return Status::IdleError;
            for (const QByteArray &line : m_settings.report())
                send(line);
        } else if (command == 'G') {
            send(parserStateReport(m_gc, m_programPaused, m_settings.reportInches()));
        } else if (command == 'C') {
            if (m_state == State::Check) {
                // Leaving check mode resets the parser state that the dry run has advanced. The
                // message comes first, then "ok", then the banner, because the reset waits in
                // m_afterLine.
                m_steps.push_back([this] {
                    send("[MSG:Disabled]");
                    return StepResult::Done;
                });
                m_afterLine = [this] { softReset(); };
            } else {
                if (m_state != State::Idle)
                    return Status::IdleError;
                m_state = State::Check;
                send("[MSG:Enabled]");
            }
        } else if (m_state == State::Alarm) {
            // Outside Alarm, "$X" changes nothing and is still answered with "ok".
            send("[MSG:Caution: Unlocked]");
            m_state = State::Idle;
        }
        return Status::Ok;
    default:
        break;
    }
    if (m_state != State::Idle && m_state != State::Alarm && !(m_state == State::Tool && m_toolAcknowledged))
        return Status::IdleError;
    switch (command) {
    case '#':
        if (text.size() != 2)
            return Status::InvalidStatement;
        for (const QByteArray &line : offsetsReport())
            send(line);
        return Status::Ok;
    case 'H':
        if (text.size() != 2)
            return Status::InvalidStatement;
        if (!m_settings.homingEnabled())
            return Status::SettingDisabled;
        scheduleHoming();
        return Status::Ok;
    case 'S':
        if (text != "$SLP")
            return Status::InvalidStatement;
        // The state must change after the reply. Setting Sleep here directly would suspend the
        // reader, and pump() would leave its loop before sending "ok".
        m_afterLine = [this] {
            send("[MSG:Sleeping]");
            stopSpindleAndCoolant();
            m_state = State::Sleep;
        };
        return Status::Ok;
    case 'I':
        if (text.size() == 2) {
            send((isHal() ? "[VER:1.1f.20260817:" : "[VER:1.1h.20190830:") + m_userInfo + "]");
            send(isHal() ? "[OPT:VL,100,1024," + QByteArray::number(m_options.axes) + ",0]"
                         : QByteArray("[OPT:V,15,128]"));
            if (isHal())
                send("[FIRMWARE:grblHAL]");
            return Status::Ok;
        }
        if (text.at(2) != '=')
            return Status::InvalidStatement;
        if (text.size() - 3 > 79)
            return Status::LineLengthExceeded;
        m_userInfo = text.mid(3);
        return Status::Ok;
    case 'R': {
        if (!text.startsWith("$RST=") || text.size() != 6)
            return Status::InvalidStatement;
        const char what = text.at(5);
        if (what != '$' && what != '#' && what != '*')
            return Status::InvalidStatement;
        if (what == '$' || what == '*')
            m_settings.restoreDefaults();
        // The active offsets in m_gc still hold the old values at this point; the reset after the
        // reply reloads them from the cleared store.
        if (what == '#' || what == '*')
            m_stored = StoredOffsets();
        if (what == '*') {
            m_startupLines[0].clear();
            m_startupLines[1].clear();
            m_userInfo.clear();
        }
        send("[MSG:Restoring defaults]");
        m_afterLine = [this] { softReset(); };
        return Status::Ok;
    }
    case 'N':
        if (text.size() == 2) {
            send("$N0=" + m_startupLines[0]);
            send("$N1=" + m_startupLines[1]);
            return Status::Ok;
        }
        // Only the form with a number stores a line; "$N" alone lists both.
        return executeStartupLine(text);
    default:
        return executeSettingOrUnknown(text);
    }
}

int GrblSimulator::executeStartupLine(const QByteArray &text)
{
    if (m_state != State::Idle)
        return Status::IdleError;
    int index = 2;
    const std::optional<double> number = readNumber(text, index);
    if (!number)
        return Status::BadNumberFormat;
    if (index >= text.size() || text.at(index) != '=' || *number < 0 || *number > 1)
        return Status::InvalidStatement;
    const QByteArray line = text.mid(index + 1);
    if (line.size() > 79)
        return Status::LineLengthExceeded;
    // The line is parsed against the current state just to check it, and the result is thrown
    // away. An empty line skips the check and clears the slot.
    if (!line.isEmpty()) {
        const ParsedBlock block = parseBlock(line, m_gc, m_stored, parserConfig());
        if (block.status != Status::Ok)
            return block.status;
    }
    m_startupLines[int(*number)] = line;
    return Status::Ok;
}

int GrblSimulator::executeSettingOrUnknown(const QByteArray &text)
{
    // Makes grblHAL answer an unknown letter command with error 3. Otherwise the text goes on to
    // the number reader, which fails with error 2.
    if (isHal() && !(text.at(1) >= '0' && text.at(1) <= '9'))
        return Status::InvalidStatement;
    int index = 1;
    const std::optional<double> number = readNumber(text, index);
    if (!number)
        return Status::BadNumberFormat;
    if (index >= text.size() || text.at(index) != '=')
        return Status::InvalidStatement;
    ++index;
    const std::optional<double> value = readNumber(text, index);
    if (!value)
        return Status::BadNumberFormat;
    // GRBL numbers its settings in one byte; grblHAL's go further.
    if (index != text.size() || *number < 0 || *number > (isHal() ? 65535 : 255))
        return Status::InvalidStatement;
    return m_settings.store(int(*number), *value);
}

QByteArrayList GrblSimulator::offsetsReport() const
{
    const bool inches = m_settings.reportInches();
    const int axes = m_options.axes;
    QByteArrayList lines;
    for (int i = 0; i < 6; ++i)
        lines << "[G" + QByteArray::number(54 + i) + ":" + formatAxes(m_stored.coordSystems[i], axes, inches) + "]";
    lines << "[G28:" + formatAxes(m_stored.g28, axes, inches) + "]";
    lines << "[G30:" + formatAxes(m_stored.g30, axes, inches) + "]";
    lines << "[G92:" + formatAxes(m_gc.g92, axes, inches) + "]";
    // The tool length offset is one number, so it is placed in the first axis and printed with an
    // axis count of 1.
    Axes tlo{};
    tlo[0] = m_gc.toolLengthOffset;
    lines << "[TLO:" + formatAxes(tlo, 1, inches) + "]";
    lines << "[PRB:" + formatAxes(m_probePosition, axes, inches) + ":" + (m_probeSucceeded ? "1" : "0") + "]";
    return lines;
}

// Built anew for each parse, so a changed arc tolerance applies from the next line on.
ParserConfig GrblSimulator::parserConfig() const
{
    ParserConfig config;
    config.axes = m_options.axes;
    config.firmware = m_options.firmware;
    config.arcTolerance = m_settings.value(12);
    return config;
}

// ---------------------------------------------------------------------------------------------
// G-code, jogging, homing and probing

bool GrblSimulator::motionDone() const
{
    // An empty queue is not enough: Run or Jog remains set until updateMotionStates() has noticed
    // the end of motion.
    return m_planner.isEmpty() && m_state != State::Run && m_state != State::Jog;
}

// Put in front of steps that must not take effect while earlier motion is still under way.
GrblSimulator::Step GrblSimulator::syncStep()
{
    return [this] { return motionDone() ? StepResult::Done : StepResult::Wait; };
}

// Machine coordinates run from minus the maximum travel up to 0. With the default 200 mm, X-200
// and X0 pass and X1 does not. Only the first three axes are limited.
bool GrblSimulator::withinTravel(const Axes &target) const
{
    for (int axis = 0; axis < std::min(3, m_options.axes); ++axis)
        if (target[axis] > 0.0 || target[axis] < -m_settings.maxTravel(axis))
            return false;
    return true;
}

void GrblSimulator::raiseAlarm(int code)
{
    send("ALARM:" + QByteArray::number(code));
    m_state = State::Alarm;
}

// Drops the queued motion, then locks the reader. With m_criticalLock set, neither lines nor "?"
// are answered until a reset, so "$X" cannot release it.
void GrblSimulator::raiseCriticalAlarm(int code)
{
    m_planner.clear();
    stopSpindleAndCoolant();
    raiseAlarm(code);
    send("[MSG:Reset to continue]");
    m_criticalLock = true;
}

// Switches the outputs only. The modal state in m_gc is kept, which lets cycleStart() restore them
// after a door.
void GrblSimulator::stopSpindleAndCoolant()
{
    if (m_spindleMode != 5 || m_flood || m_mist)
        m_reporter.overridesChanged();
    m_spindleMode = 5;
    m_spindleSpeed = 0.0;
    m_flood = m_mist = false;
}

void GrblSimulator::applySpindle(int mode, double speed)
{
    m_spindleMode = mode;
    m_spindleSpeed = mode == 5 ? 0.0 : speed;
    m_reporter.overridesChanged();
}

// The whole block is checked before anything changes, so a rejected line leaves parser state and
// offsets as they were. An accepted one queues its steps in a fixed order: spindle and coolant,
// dwell, tool change, offsets, moves, probe, and last the program pause or end.
void GrblSimulator::executeGcode(const QByteArray &text)
{
    const ParsedBlock block = parseBlock(text, m_gc, m_stored, parserConfig());
    if (block.status != Status::Ok) {
        m_lineStatus = block.status;
        if (isHal())
            m_halRepeatedError = block.status;
        return;
    }
    if (m_state == State::Tool && (!block.moves.empty() || block.probe)) {
        m_lineStatus = Status::ToolChangePending; // only jogs move while a tool change waits
        return;
    }
    const GcodeState before = m_gc;
    // The parser moves to the end of the block at once, while the machine follows later. The next
    // line is therefore parsed from the planned position, not from the planner's current one.
    m_gc = block.next;
    m_stored = block.stored;
    if (m_state == State::Check) {
        // Check mode queues no motion but still tests the targets, so a program that leaves the
        // travel range raises the same alarm as a real run.
        for (const LinearMove &move : block.moves) {
            if (m_settings.softLimits() && !withinTravel(move.target)) {
                m_steps.push_back([this] {
                    raiseCriticalAlarm(Alarm::SoftLimit);
                    return StepResult::Abort;
                });
                return;
            }
        }
        if (block.offsetsChanged)
            m_reporter.offsetsChanged();
        if (block.probe)
            m_gc.position = before.position; // probing is skipped in check mode
        if (block.flow == ProgramFlow::Completed)
            send("[MSG:Pgm End]");
        return;
    }
    if (block.spindleChanged || block.coolantChanged) {
        m_steps.push_back(syncStep());
        // A copy for the step, which runs after block has gone out of scope.
        const GcodeState next = block.next;
        m_steps.push_back([this, next] {
            applySpindle(next.modal.spindle, next.spindleSpeed);
            m_flood = next.modal.flood;
            m_mist = next.modal.mist;
            return StepResult::Done;
        });
    } else if (m_spindleMode != 5) {
        m_spindleSpeed = block.next.spindleSpeed;
    }
    if (block.dwellSeconds >= 0.0) {
        m_steps.push_back(syncStep());
        // The end time is set when the step first runs, after motion has stopped, and is kept in
        // shared storage between calls. A two-second dwell first reached at simulated time 10 is
        // done once the clock shows 12 or more.
        auto end = std::make_shared<double>(-1.0);
        const double seconds = block.dwellSeconds;
        m_steps.push_back([this, end, seconds] {
            if (*end < 0.0)
                *end = m_simTime + seconds;
            return m_simTime >= *end ? StepResult::Done : StepResult::Wait;
        });
    }
    if (block.toolChange) {
        m_steps.push_back(syncStep());
        m_steps.push_back([this] {
            // The remaining steps of this line still run and its "ok" goes out; readingSuspended()
            // holds back the following lines until the acknowledgement.
            m_state = State::Tool;
            m_toolAcknowledged = false;
            return StepResult::Done;
        });
    }
    if (block.offsetsChanged) {
        m_steps.push_back(syncStep());
        m_steps.push_back([this] {
            m_reporter.offsetsChanged();
            return StepResult::Done;
        });
    }
    scheduleMoves(block.moves);
    if (block.probe)
        scheduleProbe(*block.probe);
    if (block.flow == ProgramFlow::Paused) {
        m_steps.push_back(syncStep());
        m_steps.push_back([this] {
            m_programPaused = true;
            m_state = State::Hold; // halted already: a completed hold, resumed with "~"
            return StepResult::Done;
        });
        // Keeps the line open, so the reply to a program pause is sent only after "~" clears the
        // flag.
        m_steps.push_back([this] { return m_programPaused ? StepResult::Wait : StepResult::Done; });
    } else if (block.flow == ProgramFlow::Completed) {
        m_steps.push_back(syncStep());
        m_steps.push_back([this] {
            stopSpindleAndCoolant();
            m_feedOverride = m_rapidOverride = m_spindleOverride = 100;
            m_planner.setOverrides(100, 100);
            m_reporter.offsetsChanged();
            send("[MSG:Pgm End]");
            return StepResult::Done;
        });
    }
}

// Makes one step per move, so an arc with more segments than the planner has room for is fed in as
// blocks finish. The line's "ok" waits for the last segment, which is how a full planner slows the
// sender down.
void GrblSimulator::scheduleMoves(const std::vector<LinearMove> &moves)
{
    for (const LinearMove &move : moves) {
        m_steps.push_back([this, move] {
            if (m_settings.softLimits() && !withinTravel(move.target)) {
                // The step returns Wait on each call until the planner has halted or run empty,
                // and only then raises the alarm.
                if (!m_planner.isEmpty() && !m_planner.isHalted()) {
                    m_planner.setStopping(true); // a controlled stop first: the position is kept
                    return StepResult::Wait;
                }
                raiseCriticalAlarm(Alarm::SoftLimit);
                return StepResult::Abort;
            }
            if (m_planner.isFull())
                return StepResult::Wait;
            m_planner.push({move.target, move.feed, move.rapid ? BlockKind::Rapid : BlockKind::Feed});
            return StepResult::Done;
        });
    }
}

// Works in three steps: wait for motion to end, start the probe, evaluate it. The shared flag
// tells the last step that the probe was refused and has nothing to evaluate.
void GrblSimulator::scheduleProbe(const ProbeMove &probe)
{
    auto refused = std::make_shared<bool>(false);
    m_steps.push_back(syncStep());
    m_steps.push_back([this, probe, refused] {
        const bool contact = probeContact(m_planner.position());
        if (contact != probe.away) {
            // Already touching (or, probing away, not touching): no motion and no result.
            raiseAlarm(Alarm::ProbeFailInitial);
            // The parser had already moved on to the probe target, so it is set back to where the
            // machine stands. The line itself still ends in "ok" after the alarm.
            m_gc.position = m_planner.position();
            *refused = true;
            return StepResult::Done;
        }
        const bool away = probe.away;
        // True when the probe has to stop: on contact when moving toward the work, on loss of
        // contact when moving away.
        m_planner.setProbeInput([this, away](const Axes &p) { return probeContact(p) != away; });
        m_planner.push({probe.target, probe.feed, BlockKind::Probe});
        m_state = State::Run;
        return StepResult::Done;
    });
    m_steps.push_back([this, probe, refused] {
        if (*refused)
            return StepResult::Done;
        // A hold during the probe must not be taken for its end, so the evaluation waits until the
        // hold is resumed.
        if (!m_planner.isEmpty() || m_state == State::Hold)
            return StepResult::Wait;
        m_planner.setProbeInput(nullptr);
        Axes where{};
        if (m_planner.takeProbeTrigger(where)) {
            m_probePosition = where;
            m_probeSucceeded = true;
        } else {
            m_probeSucceeded = false;
            // The variant without an error reports its end position with result 0. The other
            // raises alarm 5, and the report repeats the previous probe position.
            if (probe.noError)
                m_probePosition = m_planner.position();
            else
                raiseAlarm(Alarm::ProbeFailContact);
        }
        // Tested for Run so that an alarm raised just above is not overwritten.
        if (m_state == State::Run)
            m_state = State::Idle;
        // A probe that triggered stops short of its target, so later lines must start from the
        // real position.
        m_gc.position = m_planner.position();
        send("[PRB:" + formatAxes(m_probePosition, m_options.axes, m_settings.reportInches()) + ":"
             + (m_probeSucceeded ? "1" : "0") + "]");
        return StepResult::Done;
    });
}

int GrblSimulator::executeJog(const QByteArray &text)
{
    const ParsedBlock block = parseBlock(text, m_gc, m_stored, parserConfig(), true);
    if (block.status != Status::Ok)
        return block.status;
    if (block.moves.empty())
        return Status::Ok;
    const LinearMove move = block.moves.front();
    // A jog beyond the travel range is refused with error 15 before it moves, without the alarm an
    // ordinary move would raise.
    if (m_settings.softLimits() && !withinTravel(move.target))
        return Status::TravelExceeded;
    // Only the position is taken over, not block.next, so modal state is untouched. Setting it now
    // lets the next chained incremental jog start from this target; a cancelled jog corrects it
    // later.
    m_gc.position = move.target;
    m_steps.push_back([this, move] {
        if (m_planner.isFull())
            return StepResult::Wait;
        m_planner.push({move.target, move.feed, BlockKind::Jog});
        // Only Idle changes to Jog. During a tool change the state remains Tool, and
        // motionAllowed() permits the movement there.
        if (m_state == State::Idle && !m_planner.isEmpty())
            m_state = State::Jog;
        return StepResult::Done;
    });
    return Status::Ok;
}

// Simulates homing as three queued moves: Z to 0, then X and Y to 0, then all of them back by the
// pull-off distance. With the default setting 27 the machine ends at -1 on each of the first three
// axes.
void GrblSimulator::scheduleHoming()
{
    m_steps.push_back([this] {
        m_state = State::Home;
        const double seek = m_settings.value(25);
        const double locate = m_settings.value(24);
        const double pullOff = m_settings.value(27);
        Axes target = m_planner.position();
        target[2] = 0.0; // Z clears first
        m_planner.push({target, seek, BlockKind::Homing});
        target[0] = target[1] = 0.0;
        m_planner.push({target, seek, BlockKind::Homing});
        for (int axis = 0; axis < std::min(3, m_options.axes); ++axis)
            target[axis] = -pullOff;
        m_planner.push({target, locate, BlockKind::Homing});
        return StepResult::Done;
    });
    m_steps.push_back([this] {
        if (!m_planner.isEmpty())
            return StepResult::Wait;
        m_state = State::Idle;
        m_gc.position = m_planner.position();
        if (m_reportPending) {
            m_reportPending = false;
            sendStatusReport();
        }
        // Startup lines run after homing as well, since a controller that came up locked has
        // skipped them. They begin after the reply to "$H", because that line is still active.
        for (const QByteArray &line : m_startupLines)
            if (!line.isEmpty())
                m_startupQueue << line;
        return StepResult::Done;
    });
}

// ---------------------------------------------------------------------------------------------
// Motion in time

bool GrblSimulator::motionAllowed() const
{
    // A hold or open door still moves until halted, otherwise the machine could never slow down.
    // Alarm freezes any motion left in the queue.
    switch (m_state) {
    case State::Run:
    case State::Jog:
    case State::Home:
    case State::Tool: // jogs while a tool change waits
        return true;
    case State::Hold:
    case State::Door:
        return !m_planner.isHalted();
    default:
        return false;
    }
}

void GrblSimulator::tick()
{
    // Uses the time really elapsed, so late timer events lose nothing. With speed 10, a tick of 5
    // ms advances the simulation by 50 ms.
    const double dt = double(m_clock.nsecsElapsed()) * 1e-9 * m_options.speed;
    m_clock.restart();
    advanceClock(dt);
}

// The clock moves first because dwell steps compare against it, and pump() comes last so waiting
// steps see the new time and position.
void GrblSimulator::advanceClock(double seconds)
{
    m_simTime += seconds;
    advanceMotion(seconds);
    pump();
}

void GrblSimulator::advanceMotion(double dt)
{
    // The substep grows with long intervals to bound the work: 5 ms uses the 0.001 s floor, 10 s
    // uses 0.005 s.
    m_planner.setSubstep(std::max(0.001, dt / 2000.0));
    double left = dt;
    while (left > 0.0 && !m_planner.isEmpty() && motionAllowed()) {
        const MotionPlanner::Step step = m_planner.advance(left);
        left -= step.used;
        // Must come before pump(), so that steps waiting for the end of motion find the state
        // already back at Idle.
        updateMotionStates();
        // Refills the planner as soon as a block ends, so that the rest of the interval is spent
        // on the next move instead of being lost.
        if (step.blockFinished)
            pump();
        // Without this, a planner that neither uses time nor finishes a block would keep the loop
        // running for ever.
        if (step.used <= 0.0 && !step.blockFinished)
            break;
    }
    // Also needed when the loop did not run, for example to complete the cancelling of a jog that
    // has already halted.
    updateMotionStates();
}

void GrblSimulator::updateMotionStates()
{
    // The rest of the jog is dropped only after the stop, and the parser takes the actual position
    // in place of the jog target. If the door caused the stop, the state remains Door.
    if (m_jogCancelling && m_planner.isHalted()) {
        m_planner.clear();
        m_jogCancelling = false;
        m_gc.position = m_planner.position();
        if (m_state == State::Jog)
            m_state = State::Idle;
    }
    if ((m_state == State::Run || m_state == State::Jog) && m_planner.isEmpty())
        m_state = State::Idle;
}

} // namespace mirabel::sim
