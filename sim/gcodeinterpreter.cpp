/*
 * Turns one line of G-code into the controller state it leaves and the moves it asks for.
 * parseBlock builds a fresh parser for the line, which collects the words, checks them against the
 * state before the line while turning lengths into millimetres and targets into machine positions,
 * and commits the result last. A refused line therefore comes back with an error status and the
 * state it was given. A caller keeps the program going by passing the returned state and stored
 * offsets in with the next line. Arcs leave here as short straight moves, and the report at the
 * end writes the modal state back as text.
 */
#include "gcodeinterpreter.h"

#include "grblcodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirabel::sim {

namespace {

// The values are bit positions in Words::valueWords. The axis letters must stay last and in axis
// order, because readValueWord takes word - WordX as the axis index: A gives 3, B gives 4.
enum Word { WordF, WordI, WordJ, WordK, WordL, WordN, WordP, WordR, WordS, WordT, WordX, WordY, WordZ, WordA, WordB };
// Bit positions in Words::commandWords. Two commands of one group on a line exclude each other, so
// G90 with G91 is refused as a modal group violation.
enum Group { GroupNonModal, GroupMotion, GroupPlane, GroupDistance, GroupArcDistance, GroupFeedMode, GroupUnits,
             GroupCutter, GroupToolLength, GroupCoord, GroupControl, GroupFlow, GroupSpindle, GroupCoolant, GroupToolChange };
// Says which command the axis words of the line belong to. They can serve one command at most, so
// a second claim is a conflict. The checks also set it back to None when a command has no axis
// words to act on.
enum class AxisCommand { None, NonModal, MotionMode, ToolLength };
// The value is the G number plus the rounded hundredths of its decimal part, as readCommandG adds
// them: G28.1 is 28 + 10 = 38, G30.1 is 40 and G92.1 is 102.
enum NonModal { NoNonModal = 0, Dwell = 4, SetCoordData = 10, GoHome0 = 28, SetHome0 = 38, GoHome1 = 30,
                SetHome1 = 40, AbsoluteOverride = 53, SetCoordOffset = 92, ResetCoordOffset = 102 };

constexpr double maxLineNumber = 9999999;
constexpr int maxToolNumber = 255;
constexpr double maxCommandNumber = 256;
constexpr int coordSystemCount = 6;
// In radians. An arc whose angle is this close to zero is taken as a full circle, so that rounding
// in equal start and end points cannot make the circle vanish.
constexpr double arcEpsilon = 5e-7;

bool bit(unsigned mask, int index) { return (mask >> index) & 1u; }

// The values of one line. They start as written and are converted in place during the checks, so
// what xyz means depends on the step: programmed units first, then millimetres, then machine
// position. A zero is a valid value, so only the masks tell whether a word was given.
struct Words
{
    double f = 0, l = 0, n = 0, p = 0, r = 0, s = 0;
    int t = 0;
    Axes xyz{};
    // Arc centre offsets from the start point, but also the carrier of the new offsets that G10
    // and G92 compute in checkNonModal and commit stores.
    Axes ijk{};
    // A check clears the bit of a word once a command has used it. Bits still set at the end of
    // check are words nothing asked for.
    unsigned valueWords = 0;
    unsigned axisWords = 0;
    unsigned ijkWords = 0;
    unsigned commandWords = 0;
};

// Serves a single line, as the words and flags are never reset. It holds the state and the
// configuration by reference, so both must outlive it. m_state stays the state before the line
// throughout, while m_block.next collects the state after it.
class BlockParser
{
public:
    BlockParser(const GcodeState &state, const StoredOffsets &stored, const ParserConfig &config, bool jog)
        : m_state(state), m_config(config), m_jog(jog)
    {
        m_block.next = state;
        m_block.stored = stored;
        m_modal = state.modal;
        // A jog runs as a straight feed move in units per minute whatever modes the program has
        // set. Only the working copy is changed, and commit does not store it for a jog.
        if (jog) {
            m_modal.motion = MotionMode::Linear;
            m_modal.inverseTime = false;
        }
    }

    // commit must not run after a failed step: it has no error path and relies on converted units,
    // absolute targets and a valid arc.
    ParsedBlock run(const QByteArray &line)
    {
        int status = readWords(line);
        if (status == Status::Ok)
            status = check();
        m_block.status = status;
        if (status == Status::Ok)
            commit();
        return m_block;
    }

private:
    int readWords(const QByteArray &line);
    int readCommand(char letter, double value);
    int readCommandG(int intValue, int mantissa);
    int readCommandM(int intValue, int mantissa);
    int readValueWord(char letter, double value);
    int check();
    int checkNonModal(Axes &coordSystem);
    int checkMotion();
    int checkArc(bool clockwise);
    void commit();
    void planMotion();

    const GcodeState &m_state;
    const ParserConfig &m_config;
    bool m_jog;
    ParsedBlock m_block;
    // The modes as this line would leave them. The readers write here at once, even if a later
    // word is refused, because nothing reaches m_block.next before commit.
    ModalState m_modal;
    Words m_w;
    AxisCommand m_axisCommand = AxisCommand::None;
    int m_nonModal = NoNonModal;
    int m_flow = 0; // 0, 1 pause (M0/M1), 2 completed (M2), 30
    bool m_tloEnable = false;
    bool m_tloCancel = false;
    bool m_toolChange = false;
    bool m_hasTool = false;
    // Index from 0 of the coordinate system G10 writes, chosen in checkNonModal for commit.
    int m_coordForG10 = 0;
    // The coordinate system in force on this line, so that G55 X0 already aims at the zero of G55.
    Axes m_blockCoordSystem{};
    double m_radius = 0;
    bool m_clockwise = false;
};

// Expects capital letters without spaces, since anything but A to Z where a word begins is an
// error. In "G1X10" the index goes from G past the 1 to X, then past the 10 to the end. An empty
// line has no words and is accepted.
int BlockParser::readWords(const QByteArray &line)
{
    int index = 0;
    while (index < line.size()) {
        const char letter = line.at(index);
        if (letter < 'A' || letter > 'Z')
            return Status::ExpectedCommandLetter;
        ++index;
        const std::optional<double> value = readNumber(line, index);
        if (!value)
            return Status::BadNumberFormat;
        int status = Status::Ok;
        if (letter == 'G' || letter == 'M')
            status = readCommand(letter, *value);
        else
            status = readValueWord(letter, *value);
        if (status != Status::Ok)
            return status;
    }
    return Status::Ok;
}

int BlockParser::readCommand(char letter, double value)
{
    // The controller keeps a command number in one byte: anything outside is no command it has.
    if (value < 0.0 || value >= maxCommandNumber)
        return Status::UnsupportedCommand;
    const int intValue = int(std::trunc(value));
    // Rounding is needed because the decimal part is not exact in binary: G38.2 yields a hair off
    // 20, and cutting it down could give 19. A mantissa of 0 means a whole number.
    const int mantissa = int(std::lround(100.0 * (value - intValue)));
    return letter == 'G' ? readCommandG(intValue, mantissa) : readCommandM(intValue, mantissa);
}

// Sets the mode, claims the axis words where the command uses them, and marks the modal group. A
// case that accepts a decimal part sets mantissa to 0, so whatever is left at the end belongs to a
// command that has none, such as G17.1.
int BlockParser::readCommandG(int intValue, int mantissa)
{
    int group = GroupNonModal;
    switch (intValue) {
    case 10: case 28: case 30: case 92:
        // Only the plain forms take axis words. G28.1, G30.1 and G92.1 work on the present
        // position or clear an offset, so they leave the words unclaimed.
        if (mantissa == 0) {
            if (m_axisCommand != AxisCommand::None)
                return Status::AxisCommandConflict;
            m_axisCommand = AxisCommand::NonModal;
        }
        [[fallthrough]];
    case 4: case 53:
        group = GroupNonModal;
        m_nonModal = intValue;
        if (intValue == 28 || intValue == 30 || intValue == 92) {
            if (mantissa != 0 && mantissa != 10)
                return Status::UnsupportedCommand;
            m_nonModal += mantissa;
            mantissa = 0;
        }
        break;
    // These motions claim the axis words before sharing the code below with G80, which enters
    // there because it ends motion and takes none.
    case 0: case 1: case 2: case 3: case 38:
        if (m_axisCommand != AxisCommand::None)
            return Status::AxisCommandConflict;
        m_axisCommand = AxisCommand::MotionMode;
        [[fallthrough]];
    case 80:
        group = GroupMotion;
        switch (intValue) {
        case 0: m_modal.motion = MotionMode::Seek; break;
        case 1: m_modal.motion = MotionMode::Linear; break;
        case 2: m_modal.motion = MotionMode::CwArc; break;
        case 3: m_modal.motion = MotionMode::CcwArc; break;
        case 80: m_modal.motion = MotionMode::None; break;
        case 38:
            switch (mantissa) {
            case 20: m_modal.motion = MotionMode::ProbeToward; break;
            case 30: m_modal.motion = MotionMode::ProbeTowardNoError; break;
            case 40: m_modal.motion = MotionMode::ProbeAway; break;
            case 50: m_modal.motion = MotionMode::ProbeAwayNoError; break;
            default: return Status::UnsupportedCommand;
            }
            mantissa = 0;
            break;
        }
        break;
    case 17: case 18: case 19:
        group = GroupPlane;
        m_modal.plane = intValue;
        break;
    case 90: case 91:
        if (mantissa == 0) {
            group = GroupDistance;
            m_modal.incremental = intValue == 91;
        } else {
            group = GroupArcDistance;
            if (mantissa != 10 || intValue == 90)
                return Status::UnsupportedCommand; // only incremental arc centres exist
            mantissa = 0;
        }
        break;
    case 93: case 94:
        group = GroupFeedMode;
        m_modal.inverseTime = intValue == 93;
        break;
    case 20: case 21:
        group = GroupUnits;
        m_modal.inches = intValue == 20;
        break;
    case 40:
        group = GroupCutter;
        break;
    case 43: case 49:
        group = GroupToolLength;
        if (m_axisCommand != AxisCommand::None)
            return Status::AxisCommandConflict;
        m_axisCommand = AxisCommand::ToolLength;
        if (intValue == 49)
            m_tloCancel = true;
        else if (mantissa == 10)
            m_tloEnable = true;
        else
            return Status::UnsupportedCommand;
        mantissa = 0;
        break;
    case 54: case 55: case 56: case 57: case 58: case 59:
        group = GroupCoord;
        // Index from 0 into the stored systems: G54 is 0, G59 is 5.
        m_modal.coordSelect = intValue - 54;
        break;
    case 61:
        group = GroupControl;
        if (mantissa != 0)
            return Status::UnsupportedCommand;
        break;
    default:
        return Status::UnsupportedCommand;
    }
    if (mantissa > 0)
        return Status::CommandValueNotInteger;
    // Tested after the switch, so the mode may already be overwritten, which does no harm as the
    // error drops the whole line.
    if (bit(m_w.commandWords, group))
        return Status::ModalGroupViolation;
    m_w.commandWords |= 1u << group;
    return Status::Ok;
}

// Works like readCommandG, but M commands neither take axis words nor have decimal forms. The
// spindle mode is kept as the M number itself, with 5 for stopped.
int BlockParser::readCommandM(int intValue, int mantissa)
{
    if (mantissa > 0)
        return Status::CommandValueNotInteger;
    int group = GroupFlow;
    switch (intValue) {
    case 0: case 1: case 2: case 30:
        group = GroupFlow;
        // M1 is an optional stop, and this controller has no switch for it.
        m_flow = intValue == 0 ? 1 : intValue == 1 ? 0 : intValue;
        break;
    case 3: case 4: case 5:
        group = GroupSpindle;
        m_modal.spindle = intValue;
        break;
    case 7: case 8: case 9:
        group = GroupCoolant;
        if (intValue == 7 && m_config.firmware == Firmware::GrblHal)
            m_modal.mist = true;
        else if (intValue == 8)
            m_modal.flood = true;
        else if (intValue == 9)
            m_modal.flood = m_modal.mist = false;
        break;
    case 6:
        if (m_config.firmware != Firmware::GrblHal)
            return Status::UnsupportedCommand;
        group = GroupToolChange;
        m_toolChange = true;
        break;
    default:
        return Status::UnsupportedCommand;
    }
    if (bit(m_w.commandWords, group))
        return Status::ModalGroupViolation;
    m_w.commandWords |= 1u << group;
    return Status::Ok;
}

// Stores the value before testing for repeats and negative numbers; a refusal ends the line, so
// the stored value is never used. A and B count as unknown letters on a machine without those
// axes.
int BlockParser::readValueWord(char letter, double value)
{
    int word = -1;
    switch (letter) {
    case 'F': word = WordF; m_w.f = value; break;
    case 'I': word = WordI; m_w.ijk[0] = value; m_w.ijkWords |= 1; break;
    case 'J': word = WordJ; m_w.ijk[1] = value; m_w.ijkWords |= 2; break;
    case 'K': word = WordK; m_w.ijk[2] = value; m_w.ijkWords |= 4; break;
    case 'L': word = WordL; m_w.l = value; break;
    case 'N': word = WordN; m_w.n = std::trunc(value); break;
    case 'P': word = WordP; m_w.p = value; break;
    case 'R': word = WordR; m_w.r = value; break;
    case 'S': word = WordS; m_w.s = value; break;
    case 'T':
        word = WordT;
        // Tested before the conversion to int, which is undefined for a value that does not fit.
        if (value > maxToolNumber)
            return Status::MaxValueExceeded;
        m_w.t = int(std::trunc(std::max(value, 0.0))); // negative values are refused below
        m_hasTool = true;
        break;
    case 'X': word = WordX; break;
    case 'Y': word = WordY; break;
    case 'Z': word = WordZ; break;
    case 'A': word = m_config.axes > 3 ? WordA : -1; break;
    case 'B': word = m_config.axes > 4 ? WordB : -1; break;
    default: break;
    }
    if (word < 0)
        return Status::UnsupportedCommand;
    if (word >= WordX) {
        const int axis = word - WordX;
        m_w.xyz[axis] = value;
        m_w.axisWords |= 1u << axis;
    }
    if (bit(m_w.valueWords, word))
        return Status::WordRepeated;
    if ((word == WordF || word == WordN || word == WordP || word == WordT || word == WordS) && value < 0.0)
        return Status::NegativeValue;
    m_w.valueWords |= 1u << word;
    return Status::Ok;
}

// The order matters. Units are converted first, then checkNonModal adds offsets in millimetres,
// then checkMotion compares absolute targets with the present position. Leftover words can be
// judged only after these have cleared the bits they used. Nothing here touches m_block.
int BlockParser::check()
{
    // Axis words without a command continue the motion mode in force: X10 after a G1 line is
    // another G1.
    if (m_w.axisWords && m_axisCommand == AxisCommand::None)
        m_axisCommand = AxisCommand::MotionMode;
    if (bit(m_w.valueWords, WordN) && m_w.n > maxLineNumber)
        return Status::InvalidLineNumber;

    // Feed rate: jogs always need their own F in units per minute.
    if (m_jog) {
        if (!bit(m_w.valueWords, WordF))
            return Status::UndefinedFeedRate;
        if (m_modal.inches)
            m_w.f *= mmPerInch;
    } else if (m_modal.inverseTime) {
        if (m_axisCommand == AxisCommand::MotionMode && m_modal.motion != MotionMode::Seek
            && m_modal.motion != MotionMode::None && !bit(m_w.valueWords, WordF))
            return Status::UndefinedFeedRate;
    } else if (!m_state.modal.inverseTime) {
        if (bit(m_w.valueWords, WordF)) {
            if (m_modal.inches)
                m_w.f *= mmPerInch;
        } else {
            m_w.f = m_state.feed;
        }
    }
    if (!bit(m_w.valueWords, WordS))
        m_w.s = m_state.spindleSpeed;

    if (m_nonModal == Dwell) {
        if (!bit(m_w.valueWords, WordP))
            return Status::ValueWordMissing;
        // Clears the bit alone; the value stays in p for commit.
        m_w.valueWords &= ~(1u << WordP);
    }
    if (m_modal.inches) {
        // Only X, Y and Z are lengths. A and B keep their numbers under G20, while X1 becomes
        // 25.4. Arc offsets and radius are converted in checkArc.
        for (int axis = 0; axis < m_config.axes; ++axis)
            if (bit(m_w.axisWords, axis) && axis < 3)
                m_w.xyz[axis] *= mmPerInch;
    }
    // G43.1 takes the tool length from Z, so the line must have Z and no other axis.
    if (m_axisCommand == AxisCommand::ToolLength && m_tloEnable && m_w.axisWords != (1u << 2))
        return Status::G43DynamicAxisError;

    m_blockCoordSystem = m_state.coordSystem;
    if (bit(m_w.commandWords, GroupCoord) && m_modal.coordSelect != m_state.modal.coordSelect)
        m_blockCoordSystem = m_block.stored.coordSystems[m_modal.coordSelect];

    if (int status = checkNonModal(m_blockCoordSystem); status != Status::Ok)
        return status;
    if (int status = checkMotion(); status != Status::Ok)
        return status;

    // N and F are legal on any line. S and T stay marked for a jog and so get it refused, and axis
    // words are excused only if a command claimed them. G0 X1 R5 fails here because of its R.
    m_w.valueWords &= ~((1u << WordN) | (1u << WordF));
    if (!m_jog)
        m_w.valueWords &= ~((1u << WordS) | (1u << WordT));
    if (m_axisCommand != AxisCommand::None)
        m_w.valueWords &= ~((1u << WordX) | (1u << WordY) | (1u << WordZ) | (1u << WordA) | (1u << WordB));
    if (m_w.valueWords)
        return Status::UnusedWords;

    // A jog may choose distance mode, units and G53. The group mask lets every non-modal command
    // through, so the second test narrows it to G53.
    if (m_jog) {
        const unsigned allowed = (1u << GroupDistance) | (1u << GroupUnits) | (1u << GroupNonModal);
        if (m_w.commandWords & ~allowed)
            return Status::InvalidJogCommand;
        if (m_nonModal != NoNonModal && m_nonModal != AbsoluteOverride)
            return Status::InvalidJogCommand;
    }
    return Status::Ok;
}

// Leaves its result in the words: new offsets in ijk for G10 and G92, machine targets in xyz for
// other axis commands. coordSystem is the one this line selects, which may differ from the one in
// m_state.
int BlockParser::checkNonModal(Axes &coordSystem)
{
    const int axes = m_config.axes;
    if (m_nonModal == SetCoordData) {
        if (!m_w.axisWords)
            return Status::NoAxisWords;
        if (!bit(m_w.valueWords, WordP) || !bit(m_w.valueWords, WordL))
            return Status::ValueWordMissing;
        // Checked before the conversion, so that no huge P can wrap to a valid system.
        if (m_w.p > coordSystemCount)
            return Status::UnsupportedCoordSys;
        const int select = int(std::trunc(m_w.p));
        if (m_w.l != 20) {
            if (m_w.l != 2 || bit(m_w.valueWords, WordR))
                return Status::UnsupportedCommand;
        }
        m_w.valueWords &= ~((1u << WordL) | (1u << WordP));
        // P1 means index 0, P6 index 5, and P0 the system selected on this line.
        m_coordForG10 = select > 0 ? select - 1 : m_modal.coordSelect;
        // Starting from the stored values keeps the axes the line does not name.
        Axes data = m_block.stored.coordSystems[m_coordForG10];
        for (int axis = 0; axis < axes; ++axis) {
            if (!bit(m_w.axisWords, axis))
                continue;
            // L20 picks the offset that makes the present position read as the given value: at
            // machine X50 without G92, X10 stores 50 - 0 - 10 = 40. L2 stores the given value
            // itself.
            if (m_w.l == 20) {
                data[axis] = m_state.position[axis] - m_state.g92[axis] - m_w.xyz[axis];
                if (axis == 2)
                    data[axis] -= m_state.toolLengthOffset;
            } else {
                data[axis] = m_w.xyz[axis];
            }
        }
        m_w.ijk = data;
        return Status::Ok;
    }
    if (m_nonModal == SetCoordOffset) {
        if (!m_w.axisWords)
            return Status::NoAxisWords;
        for (int axis = 0; axis < axes; ++axis) {
            if (bit(m_w.axisWords, axis)) {
                // The same idea on top of the active system: at machine X50 with a system offset
                // of 40, G92 X0 gives 50 - 40 - 0 = 10.
                m_w.ijk[axis] = m_state.position[axis] - coordSystem[axis] - m_w.xyz[axis];
                if (axis == 2)
                    m_w.ijk[axis] -= m_state.toolLengthOffset;
            } else {
                m_w.ijk[axis] = m_state.g92[axis];
            }
        }
        return Status::Ok;
    }
    // Every other axis command: targets with offsets and distance mode applied.
    if (m_w.axisWords && m_axisCommand != AxisCommand::ToolLength) {
        for (int axis = 0; axis < axes; ++axis) {
            if (!bit(m_w.axisWords, axis)) {
                m_w.xyz[axis] = m_state.position[axis];
            } else if (m_nonModal != AbsoluteOverride) {
                if (!m_modal.incremental) {
                    m_w.xyz[axis] += coordSystem[axis] + m_state.g92[axis];
                    if (axis == 2)
                        m_w.xyz[axis] += m_state.toolLengthOffset;
                } else {
                    m_w.xyz[axis] += m_state.position[axis];
                }
            }
        }
    }
    if (m_nonModal == GoHome0 || m_nonModal == GoHome1) {
        // Without axis words there is no intermediate point, and None tells commit to go straight
        // to the stored position.
        if (!m_w.axisWords)
            m_axisCommand = AxisCommand::None;
    } else if (m_nonModal == AbsoluteOverride) {
        if (m_modal.motion != MotionMode::Seek && m_modal.motion != MotionMode::Linear)
            return Status::G53InvalidMotionMode;
    }
    return Status::Ok;
}

// Needs the absolute targets from checkNonModal. G0 or G1 without axis words only changes the
// mode, which it signals by resetting m_axisCommand so that commit plans no move.
int BlockParser::checkMotion()
{
    if (m_modal.motion == MotionMode::None) {
        if (m_w.axisWords)
            return Status::AxisWordsExist;
        return Status::Ok;
    }
    if (m_axisCommand != AxisCommand::MotionMode)
        return Status::Ok;
    if (m_modal.motion == MotionMode::Seek) {
        if (!m_w.axisWords)
            m_axisCommand = AxisCommand::None;
        return Status::Ok;
    }
    // f holds the word of this line or the carried feed by now. G0 has returned above as it needs
    // none, but even a bare G1 is refused without a feed.
    if (m_w.f == 0.0)
        return Status::UndefinedFeedRate;
    switch (m_modal.motion) {
    case MotionMode::Linear:
        if (!m_w.axisWords)
            m_axisCommand = AxisCommand::None;
        return Status::Ok;
    case MotionMode::CwArc:
        return checkArc(true);
    case MotionMode::CcwArc:
        return checkArc(false);
    default: // probing
        if (!m_w.axisWords)
            return Status::NoAxisWords;
        // A probe to its own start has no direction to search in.
        if (m_w.xyz == m_state.position)
            return Status::InvalidTarget;
        return Status::Ok;
    }
}

// Leaves the centre offset in ijk and the radius in m_radius for planMotion, whichever form the
// arc was written in.
int BlockParser::checkArc(bool clockwise)
{
    m_clockwise = clockwise;
    // The pairs are X,Y for G17, Z,X for G18 and Y,Z for G19. Their order fixes which way is
    // clockwise, so swapping a pair would mirror the arc. planMotion must use the same pairs.
    const int axis0 = m_modal.plane == 18 ? 2 : m_modal.plane == 19 ? 1 : 0;
    const int axis1 = m_modal.plane == 18 ? 0 : m_modal.plane == 19 ? 2 : 1;
    if (!m_w.axisWords)
        return Status::NoAxisWords;
    if (!(bit(m_w.axisWords, axis0) || bit(m_w.axisWords, axis1)))
        return Status::NoAxisWordsInPlane;
    double x = m_w.xyz[axis0] - m_state.position[axis0];
    double y = m_w.xyz[axis1] - m_state.position[axis1];
    // The radius form. Only R is marked as used, so a line with both R and I, J or K ends as
    // unused words.
    if (bit(m_w.valueWords, WordR)) {
        m_w.valueWords &= ~(1u << WordR);
        // On the start in the plane a radius names no circle: its centre would come from a
        // division by zero and poison the position.
        if (m_w.xyz == m_state.position || (x == 0.0 && y == 0.0))
            return Status::InvalidTarget;
        double r = m_modal.inches ? m_w.r * mmPerInch : m_w.r;
        // Negative when the end lies further away than the diameter: 12 mm with R5 gives 100 - 144
        // = -44, and no circle fits.
        double h = 4.0 * r * r - x * x - y * y;
        if (h < 0)
            return Status::ArcRadiusError;
        // The centre lies on the line through the middle of the chord at a right angle to it, and
        // h is its distance from there relative to half the chord. For 10,10 with R10, h is -1
        // clockwise, which puts the centre at 10,0 from the start; counter-clockwise h is 1 and
        // the centre 0,10.
        h = -std::sqrt(h) / std::hypot(x, y);
        if (!clockwise)
            h = -h;
        // A negative radius asks for the longer of the two arcs, whose centre is on the other side
        // of the chord.
        if (r < 0) {
            h = -h;
            r = -r;
        }
        m_w.ijk[axis0] = 0.5 * (x - y * h);
        m_w.ijk[axis1] = 0.5 * (y + x * h);
        m_radius = r;
        return Status::Ok;
    }
    if (!((m_w.ijkWords >> axis0) & 1u) && !((m_w.ijkWords >> axis1) & 1u))
        return Status::NoOffsetsInPlane;
    m_w.valueWords &= ~((1u << WordI) | (1u << WordJ) | (1u << WordK));
    if (m_modal.inches)
        for (int axis = 0; axis < 3; ++axis)
            m_w.ijk[axis] *= mmPerInch;
    // From here x and y run from the centre to the target, so their length is the radius at the
    // end of the arc.
    x -= m_w.ijk[axis0];
    y -= m_w.ijk[axis1];
    const double targetRadius = std::hypot(x, y);
    m_radius = std::hypot(m_w.ijk[axis0], m_w.ijk[axis1]);
    const double delta = std::fabs(targetRadius - m_radius);
    // The radii at start and end may differ by 0.005 mm, or by a thousandth of the radius up to
    // 0.5 mm. A difference of 0.05 passes on a radius of 100, where 0.1 is allowed, and fails on a
    // radius of 10.
    if (delta > 0.005 && (delta > 0.5 || delta > 0.001 * m_radius))
        return Status::InvalidTarget;
    return Status::Ok;
}

// Runs in execution order: modes and offsets, then the non-modal action, then motion, then program
// flow. Previous values are read from m_state, as next is changed along the way.
void BlockParser::commit()
{
    GcodeState &next = m_block.next;
    const ModalState before = m_state.modal;
    if (m_jog) {
        planMotion(); // a jog leaves the modal state alone
        return;
    }
    next.modal.inverseTime = m_modal.inverseTime;
    next.feed = m_w.f;
    // A new speed is reported only if the spindle was already turning; starting or stopping it is
    // reported by the mode comparison below.
    if (next.spindleSpeed != m_w.s && before.spindle != 5)
        m_block.spindleChanged = true;
    next.spindleSpeed = m_w.s;
    if (m_hasTool)
        next.tool = m_w.t; // only stored: this controller has no tool changer
    m_block.toolChange = m_toolChange;
    if (m_modal.spindle != before.spindle)
        m_block.spindleChanged = true;
    if (m_modal.flood != before.flood || m_modal.mist != before.mist)
        m_block.coolantChanged = true;
    next.modal.spindle = m_modal.spindle;
    next.modal.flood = m_modal.flood;
    next.modal.mist = m_modal.mist;
    if (m_nonModal == Dwell)
        m_block.dwellSeconds = m_w.p;
    next.modal.plane = m_modal.plane;
    next.modal.inches = m_modal.inches;
    if (m_axisCommand == AxisCommand::ToolLength) {
        // checkNonModal left this Z alone, so it is still the tool length in millimetres.
        const double offset = m_tloCancel ? 0.0 : m_w.xyz[2];
        if (next.toolLengthOffset != offset) {
            next.toolLengthOffset = offset;
            m_block.offsetsChanged = true;
        }
    }
    // Must come before the G10 case below, which compares its target with the system selected by
    // this line.
    if (bit(m_w.commandWords, GroupCoord)) {
        if (m_modal.coordSelect != before.coordSelect || next.coordSystem != m_blockCoordSystem)
            m_block.offsetsChanged = true;
        next.modal.coordSelect = m_modal.coordSelect;
        next.coordSystem = m_blockCoordSystem;
    }
    next.modal.incremental = m_modal.incremental;
    switch (m_nonModal) {
    case SetCoordData:
        m_block.stored.coordSystems[m_coordForG10] = m_w.ijk;
        // The state carries a copy of the active system, so a G10 that edits it has to update
        // both. Editing another system shows only when that one is selected.
        if (m_coordForG10 == next.modal.coordSelect) {
            next.coordSystem = m_w.ijk;
            m_block.offsetsChanged = true;
        }
        break;
    case GoHome0:
    case GoHome1: {
        // The axis words give a point to pass through first, in rapid motion.
        if (m_axisCommand == AxisCommand::NonModal)
            m_block.moves.push_back({m_w.xyz, 0.0, true});
        Axes home = m_nonModal == GoHome0 ? m_block.stored.g28 : m_block.stored.g30;
        // Only the named axes go home. G28 Z5 moves to Z5, then takes Z to its stored height while
        // the other axes stay.
        if (m_w.axisWords)
            for (int axis = 0; axis < m_config.axes; ++axis)
                if (!bit(m_w.axisWords, axis))
                    home[axis] = m_state.position[axis];
        m_block.moves.push_back({home, 0.0, true});
        next.position = home;
        m_axisCommand = AxisCommand::None;
        break;
    }
    case SetHome0:
        // The position before this line, as m_state is not changed by any motion on it.
        m_block.stored.g28 = m_state.position;
        break;
    case SetHome1:
        m_block.stored.g30 = m_state.position;
        break;
    case SetCoordOffset:
        next.g92 = m_w.ijk;
        m_block.offsetsChanged = true;
        break;
    case ResetCoordOffset:
        next.g92 = Axes{};
        m_block.offsetsChanged = true;
        break;
    default:
        break;
    }
    next.modal.motion = m_modal.motion;
    // Without the second test a line that only names a mode would plan a move to unset targets.
    if (m_modal.motion != MotionMode::None && m_axisCommand == AxisCommand::MotionMode)
        planMotion();
    if (m_flow == 1) {
        m_block.flow = ProgramFlow::Paused;
    } else if (m_flow == 2 || m_flow == 30) {
        // Comes after the motion, so a move on the same line still runs in the modes it was
        // written for. Units, feed, tool and the G92 offset are kept.
        m_block.flow = ProgramFlow::Completed;
        m_block.programEndCode30 = m_flow == 30;
        next.modal.motion = MotionMode::Linear;
        next.modal.plane = 17;
        next.modal.incremental = false;
        next.modal.inverseTime = false;
        next.modal.coordSelect = 0;
        next.modal.spindle = 5;
        next.modal.flood = next.modal.mist = false;
        next.coordSystem = m_block.stored.coordSystems[0];
        m_block.offsetsChanged = true;
    }
}

// Turns the checked target into moves or a probe, starting from the position before the line. For
// an arc it relies on the centre, radius and direction left by checkArc.
void BlockParser::planMotion()
{
    GcodeState &next = m_block.next;
    const Axes start = m_state.position;
    auto lengthTo = [&](const Axes &target) {
        double sum = 0;
        for (int axis = 0; axis < m_config.axes; ++axis)
            sum += (target[axis] - start[axis]) * (target[axis] - start[axis]);
        return std::sqrt(sum);
    };
    // In inverse time F is the number of times per minute the move could be done, so speed is F
    // times length: F2 over 30 mm gives 60 mm/min, half a minute.
    const bool inverse = m_modal.inverseTime && !m_jog;
    switch (m_modal.motion) {
    case MotionMode::Seek:
        m_block.moves.push_back({m_w.xyz, 0.0, true});
        break;
    case MotionMode::Linear:
        m_block.moves.push_back({m_w.xyz, inverse ? m_w.f * lengthTo(m_w.xyz) : m_w.f, false});
        break;
    case MotionMode::CwArc:
    case MotionMode::CcwArc: {
        const int axis0 = m_modal.plane == 18 ? 2 : m_modal.plane == 19 ? 1 : 0;
        const int axis1 = m_modal.plane == 18 ? 0 : m_modal.plane == 19 ? 2 : 1;
        const int linear = m_modal.plane == 18 ? 1 : m_modal.plane == 19 ? 0 : 2;
        const std::vector<Axes> points = arcSegments(start, m_w.xyz, m_w.ijk, m_radius, axis0, axis1, linear,
                                                     m_clockwise, m_config.arcTolerance, m_config.axes);
        // Inverse time covers the whole arc, so the feed comes from the summed length of its
        // segments; taking each segment alone would give each one the full time.
        double length = 0;
        Axes previous = start;
        for (const Axes &point : points) {
            double sum = 0;
            for (int axis = 0; axis < m_config.axes; ++axis)
                sum += (point[axis] - previous[axis]) * (point[axis] - previous[axis]);
            length += std::sqrt(sum);
            previous = point;
        }
        const double feed = inverse ? m_w.f * length : m_w.f;
        m_block.moves.reserve(m_block.moves.size() + points.size());
        for (const Axes &point : points)
            m_block.moves.push_back({point, feed, false});
        break;
    }
    case MotionMode::ProbeToward:
    case MotionMode::ProbeTowardNoError:
    case MotionMode::ProbeAway:
    case MotionMode::ProbeAwayNoError:
        m_block.probe = ProbeMove{m_w.xyz, inverse ? m_w.f * lengthTo(m_w.xyz) : m_w.f,
                                  m_modal.motion == MotionMode::ProbeAway
                                      || m_modal.motion == MotionMode::ProbeAwayNoError,
                                  m_modal.motion == MotionMode::ProbeTowardNoError
                                      || m_modal.motion == MotionMode::ProbeAwayNoError};
        break;
    default:
        return;
    }
    // Also holds for a probe, whose position here is the commanded target.
    next.position = m_w.xyz;
}

} // namespace

// Adding this to a work position gives the machine position, the same sum checkNonModal applies to
// absolute targets. The tool length counts in Z alone.
Axes GcodeState::workOffset() const
{
    Axes offset{};
    for (int axis = 0; axis < maxAxes; ++axis)
        offset[axis] = coordSystem[axis] + g92[axis] + (axis == 2 ? toolLengthOffset : 0.0);
    return offset;
}

// Moves index past the number only on success. "5." and ".5" are numbers, a lone sign or point is
// not, and there is no exponent. A second point ends the number, so X1.2.3 reads 1.2 and then
// fails in readWords on the point.
std::optional<double> readNumber(const QByteArray &text, int &index)
{
    int cursor = index;
    bool negative = false;
    if (cursor < text.size() && (text.at(cursor) == '-' || text.at(cursor) == '+')) {
        negative = text.at(cursor) == '-';
        ++cursor;
    }
    double value = 0.0;
    double scale = 1.0;
    bool point = false;
    int digits = 0;
    while (cursor < text.size()) {
        const char c = text.at(cursor);
        if (c >= '0' && c <= '9') {
            ++digits;
            if (point) {
                scale /= 10.0;
                value += (c - '0') * scale;
            } else {
                value = value * 10.0 + (c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++cursor;
    }
    // The controller's numbers are single floats: past their range a value would turn
    // infinite and poison every position computed from it.
    if (digits == 0 || value > std::numeric_limits<float>::max())
        return std::nullopt;
    index = cursor;
    return negative ? -value : value;
}

// Gives the points after the start, ending with the target. offset runs from start to centre, so
// its negative is the arm that is turned around the centre.
std::vector<Axes> arcSegments(const Axes &start, const Axes &target, const Axes &offset, double radius,
                              int axis0, int axis1, int linearAxis, bool clockwise, double tolerance, int axes)
{
    const double centre0 = start[axis0] + offset[axis0];
    const double centre1 = start[axis1] + offset[axis1];
    const double r0 = -offset[axis0];
    const double r1 = -offset[axis1];
    const double rt0 = target[axis0] - centre0;
    const double rt1 = target[axis1] - centre1;
    // The signed angle between the arms to start and target. With offset 10,0 and target 10,10
    // from the origin, the arms are -10,0 and 0,10, which gives -90 degrees.
    double travel = std::atan2(r0 * rt1 - r1 * rt0, r0 * rt0 + r1 * rt1);
    // The angle comes out between minus and plus half a turn and has to get the sign of the
    // direction: the same -90 degrees becomes 270 counter-clockwise. Equal start and end give a
    // full circle.
    if (clockwise) {
        if (travel >= -arcEpsilon)
            travel -= 2 * M_PI;
    } else if (travel <= arcEpsilon) {
        travel += 2 * M_PI;
    }
    // Half the longest chord that strays from the circle by no more than the tolerance, hence the
    // 0.5 below. With radius 10 and tolerance 0.002 it is about 0.2, so a full circle gets 31.416
    // / 0.2, or 157 segments. A tolerance above the diameter makes the root not a number, the
    // comparison below fails, and the arc becomes one straight move.
    const double chord = std::sqrt(tolerance * (2 * radius - tolerance));
    // Capped so that an absurd radius costs coarser segments instead of all the memory.
    constexpr double maxSegments = 50000;
    const int segments = chord > 0 ? int(std::min(maxSegments, std::floor(std::fabs(0.5 * travel * radius) / chord))) : 0;
    std::vector<Axes> points;
    points.reserve(std::size_t(segments) + 1);
    // Stops before the last point, which is added after the loop. With 0 or 1 segments it does
    // nothing. Each angle is taken from the start, so rounding errors do not build up.
    for (int i = 1; i < segments; ++i) {
        const double angle = travel * i / segments;
        Axes point = start;
        point[axis0] = centre0 + r0 * std::cos(angle) - r1 * std::sin(angle);
        point[axis1] = centre1 + r0 * std::sin(angle) + r1 * std::cos(angle);
        const double fraction = double(i) / segments;
        // The axis across the plane advances evenly with the angle, which makes a helix; the
        // rotary axes below do the same.
        point[linearAxis] = start[linearAxis] + (target[linearAxis] - start[linearAxis]) * fraction;
        for (int axis = 3; axis < axes; ++axis)
            point[axis] = start[axis] + (target[axis] - start[axis]) * fraction;
        points.push_back(point);
    }
    // The exact target instead of a computed point, so the last move ends where planMotion puts
    // the next position.
    points.push_back(target);
    return points;
}

// For a jog, line is the text after "$J=", and the flag alone tells the parser that it is one.
ParsedBlock parseBlock(const QByteArray &line, const GcodeState &state, const StoredOffsets &stored,
                       const ParserConfig &config, bool jog)
{
    return BlockParser(state, stored, config, jog).run(line);
}

// The words come in a fixed order, for example [GC:G1 G54 G17 G21 G90 G94 M5 M9 T0 F500 S0]. M0
// appears only while paused.
QByteArray parserStateReport(const GcodeState &state, bool paused, bool inchReport)
{
    const ModalState &m = state.modal;
    QByteArray motion;
    switch (m.motion) {
    case MotionMode::Seek: motion = "G0"; break;
    case MotionMode::Linear: motion = "G1"; break;
    case MotionMode::CwArc: motion = "G2"; break;
    case MotionMode::CcwArc: motion = "G3"; break;
    case MotionMode::ProbeToward: motion = "G38.2"; break;
    case MotionMode::ProbeTowardNoError: motion = "G38.3"; break;
    case MotionMode::ProbeAway: motion = "G38.4"; break;
    case MotionMode::ProbeAwayNoError: motion = "G38.5"; break;
    case MotionMode::None: motion = "G80"; break;
    }
    QByteArray text = "[GC:" + motion;
    text += " G" + QByteArray::number(54 + m.coordSelect);
    text += " G" + QByteArray::number(m.plane);
    text += m.inches ? " G20" : " G21";
    text += m.incremental ? " G91" : " G90";
    text += m.inverseTime ? " G93" : " G94";
    if (paused)
        text += " M0";
    text += " M" + QByteArray::number(m.spindle);
    // Mist and flood can run together, so both words may appear; M9 stands for neither.
    if (m.mist)
        text += " M7";
    if (m.flood)
        text += " M8";
    if (!m.mist && !m.flood)
        text += " M9";
    text += " T" + QByteArray::number(state.tool);
    // The feed is held in millimetres per minute: 254 is reported as F10.0 in inches and F254
    // otherwise.
    text += " F" + (inchReport ? QByteArray::number(state.feed / mmPerInch, 'f', 1)
                               : QByteArray::number(qint64(std::lround(state.feed))));
    text += " S" + QByteArray::number(qint64(std::lround(state.spindleSpeed)));
    return text + "]";
}

} // namespace mirabel::sim
