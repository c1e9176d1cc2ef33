#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// Pakt: a framed, checksummed packet carrying the line protocol over the link.
// On the wire: 0x55, version 1, type, flags, payload length (big-endian, 2 bytes),
// CRC-8 of the payload, reserved 0, then the payload (at most 256 bytes).

namespace Pakt {

constexpr quint8 startByte = 0x55;
constexpr quint8 protocolVersion = 0x01;
constexpr int headerSize = 7;       // the bytes after the start byte
constexpr int maxPayload = 256;
constexpr int slotSize = 264;       // header, ready flag, payload
constexpr int slotCount = 3;
constexpr quint8 firstRejectedType = 7;

// Types this program sends; 2, 4, 5 and 6 are accepted on reception too.
enum PacketType : quint8 {
    ControlPacket = 0,   // "?" status request or 0x18 soft reset
    RealtimePacket = 1,  // one real-time byte
    CommandPacket = 3,   // a command line followed by "\r", Latin-1
};

// CRC-8/SAE-J1850: polynomial 0x1D, initial 0xFF, no reflection, final XOR 0xFF.
quint8 crc8(const char *data, int length);
inline quint8 crc8(const QByteArray &data) { return crc8(data.constData(), data.size()); }

// The whole packet for a payload; empty when the payload is longer than maxPayload.
QByteArray encodePacket(quint8 type, quint8 flags, const char *payload, int length);
QByteArray encodePacket(quint8 type, quint8 flags, const QByteArray &payload);

// One receive slot: bytes 0-6 the received header (bytes 3 and 4 the payload length in
// host byte order), byte 7 the ready flag, bytes 8-263 the payload.
struct ReceiveSlot
{
    std::array<quint8, slotSize> bytes{};

    quint8 version() const { return bytes[0]; }
    quint8 type() const { return bytes[1]; }
    quint8 flags() const { return bytes[2]; }
    int payloadLength() const;
    quint8 checksum() const { return bytes[5]; }
    bool ready() const { return bytes[7] != 0; }
    QByteArray payload() const;
    // The payload as text up to its first NUL byte (Latin-1).
    QString payloadText() const;
};

// Where bytes come from: the link in the program, a byte array in tests and benchmarks.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual qint64 bytesAvailable() const = 0;
    virtual qint64 read(char *buffer, qint64 maximum) = 0;
};

// A ByteSource over bytes held in memory; append() adds bytes as if they had arrived.
class BufferSource : public ByteSource
{
public:
    explicit BufferSource(const QByteArray &bytes = QByteArray());
    void append(const QByteArray &bytes);
    qint64 bytesAvailable() const override;
    qint64 read(char *buffer, qint64 maximum) override;

private:
    QByteArray m_bytes;
    int m_position = 0;
};

// What one receiver step did.
enum class StepResult {
    Waiting,          // not enough bytes for the current state; nothing consumed
    Discarded,        // hunting: a byte other than the start byte was dropped
    StartFound,       // the start byte was read
    HeaderRead,       // a header was read, the payload comes next
    PacketReady,      // a complete, checked packet is in its slot
    WrongVersion,     // "Wrong header: 2"
    WrongType,        // "Wrong header: 6"
    PayloadTooLong,   // "Payload exceeds limit: <length>"
    BadChecksum,      // dropped silently, slot reused
};

// The receive state machine: three slots filled round-robin, one transition per step.
class Receiver
{
public:
    enum State { HuntingStart = 0, WaitingHeader = 1, WaitingPayload = 2 };

    StepResult step(ByteSource &source);
    // Copies out and clears the first ready slot in slot order 0, 1, 2.
    bool take(ReceiveSlot &out);
    // Steps while bytes make progress and takes each packet as soon as it is complete, so
    // packets come out in order of arrival and none is overwritten by the round-robin.
    // The messages of rejecting steps are appended to messages when given.
    QList<ReceiveSlot> takeArrived(ByteSource &source, QByteArray *messages = nullptr);
    void reset();

    State state() const { return m_state; }
    int currentSlot() const { return m_currentSlot; }
    const ReceiveSlot &slot(int index) const { return m_slots[index]; }
    // The length the rejected header carried (for the "exceeds limit" message).
    int lastHeaderLength() const;

private:
    StepResult readHeader(ByteSource &source);
    StepResult readPayload(ByteSource &source);
    StepResult completeSlot();

    std::array<ReceiveSlot, slotCount> m_slots{};
    int m_currentSlot = 0;
    State m_state = HuntingStart;
};

// The message a rejecting step prints on standard output; empty for the other results.
QByteArray stepMessage(StepResult result, const Receiver &receiver);

} // namespace Pakt

// Module-level framing over MachineLink: one transmit buffer and one receiver for the
// whole process.

// 0 on success, 1 when the payload is longer than 256 bytes (nothing written).
int sendPacket(quint8 type, quint8 flags, const char *payload, int length);
// One step of the receive state machine over the link's bytes.
void pollReceiver();
bool takePacket(Pakt::ReceiveSlot &out);
// Every packet complete in the link's buffer, in order of arrival.
QList<Pakt::ReceiveSlot> takeArrivedPackets();
void resetPacketState();
