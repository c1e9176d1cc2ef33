#pragma once

#include <QByteArray>

#include <functional>

namespace mirabel::sim {

// The controller's side of the checksummed packet framing used over TCP.
namespace pakt {
constexpr char startByte = 0x55;
constexpr int headerSize = 7;
constexpr int maxPayload = 256;

// CRC-8 with polynomial 0x1D, initial 0xFF, final XOR 0xFF, no reflection.
quint8 crc8(const QByteArray &bytes);
// One packet: start byte, header (version 1, type, flags 0, big-endian length, CRC, 0), payload.
QByteArray encode(quint8 type, const QByteArray &payload);
} // namespace pakt

// Receives packets from a byte stream. Broken packets (wrong version, type 7 or more, length over
// the limit, bad checksum) are dropped and the receiver hunts for the next start byte; a byte that
// arrives between packets is handed on bare, so that real-time bytes written unframed still act.
class PaktReceiver
{
public:
    using PacketHandler = std::function<void(quint8 type, const QByteArray &payload)>;
    using BareHandler = std::function<void(char byte)>;

    PaktReceiver(PacketHandler onPacket, BareHandler onBare);

    void feed(const QByteArray &bytes);
    void reset();
    qint64 packetsDropped() const { return m_dropped; }

private:
    enum class State { Hunting, Header, Payload };
    void headerComplete();

    PacketHandler m_onPacket;
    BareHandler m_onBare;
    State m_state = State::Hunting;
    QByteArray m_header;
    QByteArray m_payload;
    int m_length = 0;
    qint64 m_dropped = 0;
};

} // namespace mirabel::sim
