/*
 * Frames payloads into packets and recovers packets from a byte stream that may arrive in
 * fragments. Outgoing data passes through a length check, the encoder and the link. Incoming bytes
 * go through a state machine that hunts for the start byte, reads the header, then the payload,
 * and keeps its place between calls. Finished packets wait in slots until taken. The free
 * functions at the end share one process-wide receiver, so single-step polling and draining
 * everything at once continue each other's work.
 */
#include "link/pakt.h"

#include "link/machinelink.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace Pakt {

namespace {

// Every packet in both directions is checked: a byte at a time from a table, not a bit.
constexpr std::array<quint8, 256> crc8Table()
{
    std::array<quint8, 256> table{};
    for (int value = 0; value < 256; ++value) {
        quint8 crc = quint8(value);
        // Eight shifts push one whole byte through the polynomial: value 1 reaches 0x80 after
        // seven, and the eighth shifts that bit out and leaves 0x1D.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x1D) : quint8(crc << 1);
        table[size_t(value)] = crc;
    }
    return table;
}

constexpr std::array<quint8, 256> crc8Bytes = crc8Table();

} // namespace

// An empty payload gives 0xFF ^ 0xFF = 0, the same value encodePacket writes for length 0.
quint8 crc8(const char *data, int length)
{
    quint8 crc = 0xFF;
    for (int i = 0; i < length; ++i)
        crc = crc8Bytes[quint8(crc ^ quint8(data[i]))];
    return crc ^ 0xFF;
}

QByteArray encodePacket(quint8 type, quint8 flags, const char *payload, int length)
{
    if (length < 0 || length > maxPayload)
        return QByteArray();
    QByteArray packet;
    packet.reserve(1 + headerSize + length);
    packet.append(char(startByte));
    packet.append(char(protocolVersion));
    packet.append(char(type));
    packet.append(char(flags));
    // High byte first: a length of 256 goes out as 0x01 0x00.
    packet.append(char((length >> 8) & 0xFF));
    packet.append(char(length & 0xFF));
    packet.append(char(length > 0 ? crc8(payload, length) : 0));
    packet.append(char(0));
    packet.append(payload, length);
    return packet;
}

QByteArray encodePacket(quint8 type, quint8 flags, const QByteArray &payload)
{
    return encodePacket(type, flags, payload.constData(), payload.size());
}

int ReceiveSlot::payloadLength() const
{
    quint16 length;
    // The length sits at an odd offset, so it is copied out rather than read through a quint16
    // pointer.
    std::memcpy(&length, &bytes[3], sizeof length);
    return length;
}

QByteArray ReceiveSlot::payload() const
{
    // A rejected header leaves its length in the slot, so 300 can stand there; the clamp keeps the
    // copy within the slot's 256 payload bytes.
    const int length = qMin(payloadLength(), maxPayload);
    return QByteArray(reinterpret_cast<const char *>(&bytes[8]), length);
}

QString ReceiveSlot::payloadText() const
{
    const QByteArray data = payload();
    const int nul = data.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? data : data.left(nul));
}

BufferSource::BufferSource(const QByteArray &bytes)
    : m_bytes(bytes)
{
}

void BufferSource::append(const QByteArray &bytes)
{
    // Drop what was read already so the buffer does not grow with the stream.
    m_bytes.remove(0, m_position);
    m_position = 0;
    m_bytes.append(bytes);
}

qint64 BufferSource::bytesAvailable() const
{
    return m_bytes.size() - m_position;
}

qint64 BufferSource::read(char *buffer, qint64 maximum)
{
    const int count = int(qMin<qint64>(maximum, bytesAvailable()));
    std::memcpy(buffer, m_bytes.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

StepResult Receiver::step(ByteSource &source)
{
    switch (m_state) {
    case HuntingStart: {
        if (source.bytesAvailable() < 1)
            return StepResult::Waiting;
        char byte = 0;
        source.read(&byte, 1);
        if (quint8(byte) != startByte)
            return StepResult::Discarded;
        m_state = WaitingHeader;
        return StepResult::StartFound;
    }
    case WaitingHeader:
        return readHeader(source);
    case WaitingPayload:
        return readPayload(source);
    }
    return StepResult::Waiting;
}

StepResult Receiver::readHeader(ByteSource &source)
{
    // Nothing is consumed until all seven bytes are there, so a split header is read in one piece
    // on a later step.
    if (source.bytesAvailable() < headerSize)
        return StepResult::Waiting;
    ReceiveSlot &slot = m_slots[m_currentSlot];
    char header[headerSize];
    source.read(header, headerSize);
    std::memcpy(slot.bytes.data(), header, headerSize);
    const quint16 length = quint16((quint8(header[3]) << 8) | quint8(header[4]));
    std::memcpy(&slot.bytes[3], &length, sizeof length);

    // Set before the checks so that every rejection resumes the hunt. The rejected packet's
    // payload is still in the source and is then searched byte by byte for a start byte.
    m_state = HuntingStart;
    if (slot.version() != protocolVersion)
        return StepResult::WrongVersion;
    if (slot.type() >= firstRejectedType)
        return StepResult::WrongType;
    if (length > maxPayload)
        return StepResult::PayloadTooLong;
    if (length == 0)
        return completeSlot();
    m_state = WaitingPayload;
    return StepResult::HeaderRead;
}

StepResult Receiver::readPayload(ByteSource &source)
{
    ReceiveSlot &slot = m_slots[m_currentSlot];
    // readHeader let through only lengths from 1 to maxPayload, so the read below fits the slot.
    const int length = slot.payloadLength();
    if (source.bytesAvailable() < length)
        return StepResult::Waiting;
    char *payload = reinterpret_cast<char *>(&slot.bytes[8]);
    source.read(payload, length);
    m_state = HuntingStart;
    // On a mismatch the ready flag is not set and the current slot does not advance, so the next
    // header overwrites this one.
    if (crc8(payload, length) != slot.checksum())
        return StepResult::BadChecksum;
    return completeSlot();
}

// Slots advance 0, 1, 2, 0; a fourth packet lands in the first one's slot, so callers stepping
// singly must take packets in time.
StepResult Receiver::completeSlot()
{
    m_slots[m_currentSlot].bytes[7] = 1;
    m_currentSlot = (m_currentSlot + 1) % slotCount;
    m_state = HuntingStart;
    return StepResult::PacketReady;
}

bool Receiver::take(ReceiveSlot &out)
{
    for (ReceiveSlot &slot : m_slots) {
        if (slot.ready()) {
            out = slot;
            // Clearing the slot also drops its ready flag, so a packet is handed out once.
            slot = ReceiveSlot();
            return true;
        }
    }
    return false;
}

QList<ReceiveSlot> Receiver::takeArrived(ByteSource &source, QByteArray *messages)
{
    QList<ReceiveSlot> packets;
    // Any slots left ready by single steps go first: they arrived before these bytes.
    ReceiveSlot packet;
    while (take(packet))
        packets.append(packet);
    // Every step but Waiting consumes bytes, so the loop ends with the source.
    for (StepResult result = step(source); result != StepResult::Waiting; result = step(source)) {
        // The earlier slots were drained above, so the one just completed is the only one ready.
        if (result == StepResult::PacketReady && take(packet))
            packets.append(packet);
        // Built before the next step, because the length it reports is read from a slot the next
        // header overwrites.
        if (messages)
            messages->append(stepMessage(result, *this));
    }
    return packets;
}

void Receiver::reset()
{
    m_slots = {};
    m_currentSlot = 0;
    m_state = HuntingStart;
}

int Receiver::lastHeaderLength() const
{
    // Meaningful right after a rejection, which leaves the current slot in place; a completed
    // packet moves on to the next slot.
    return m_slots[m_currentSlot].payloadLength();
}

QByteArray stepMessage(StepResult result, const Receiver &receiver)
{
    switch (result) {
    case StepResult::WrongVersion:
        return QByteArray("Wrong header: 2\n");
    case StepResult::WrongType:
        return QByteArray("Wrong header: 6\n");
    case StepResult::PayloadTooLong:
        return QByteArray("Payload exceeds limit: ") + QByteArray::number(receiver.lastHeaderLength()) + '\n';
    default:
        return QByteArray();
    }
}

} // namespace Pakt

namespace {

class LinkSource : public Pakt::ByteSource
{
public:
    qint64 bytesAvailable() const override { return MachineLink::bytesAvailable(); }
    qint64 read(char *buffer, qint64 maximum) override { return MachineLink::read(buffer, maximum); }
};

struct PaktState
{
    QByteArray transmitBuffer;
    Pakt::Receiver receiver;
};

PaktState &paktState()
{
    static PaktState state;
    return state;
}

// The receiver's complaints go to standard output, not to the debug stream.
void printMessages(const QByteArray &messages)
{
    if (!messages.isEmpty()) {
        std::fputs(messages.constData(), stdout);
        // Flushed so the text appears at once even when standard output is a buffered pipe.
        std::fflush(stdout);
    }
}

} // namespace

int sendPacket(quint8 type, quint8 flags, const char *payload, int length)
{
    if (length < 0 || length > Pakt::maxPayload)
        return 1;
    PaktState &state = paktState();
    state.transmitBuffer = Pakt::encodePacket(type, flags, payload, length);
    MachineLink::write(state.transmitBuffer);
    return 0;
}

// A packet with a payload needs at least three calls: start byte, header, payload. Each stray byte
// before it costs another.
void pollReceiver()
{
    LinkSource source;
    Pakt::Receiver &receiver = paktState().receiver;
    printMessages(Pakt::stepMessage(receiver.step(source), receiver));
}

bool takePacket(Pakt::ReceiveSlot &out)
{
    return paktState().receiver.take(out);
}

QList<Pakt::ReceiveSlot> takeArrivedPackets()
{
    LinkSource source;
    QByteArray messages;
    const QList<Pakt::ReceiveSlot> packets = paktState().receiver.takeArrived(source, &messages);
    printMessages(messages);
    return packets;
}

// Forgets a half-received packet and any untaken ones; bytes still waiting in the link are left
// there and are hunted through afterwards.
void resetPacketState()
{
    PaktState &state = paktState();
    state.transmitBuffer.clear();
    state.receiver.reset();
}
