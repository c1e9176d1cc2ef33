/*
 * Frames outgoing payloads and takes incoming ones out of a byte stream. feed() moves through
 * hunting, header and payload one byte at a time and keeps its state between calls, so a packet
 * may be split across reads anywhere. Intact packets go to one handler and bytes outside packets
 * to the other.
 */
#include "paktserver.h"

namespace mirabel::sim {

namespace pakt {

// Works from the top bit down, XORing in the polynomial whenever a 1 is shifted out. For the
// single byte 0xFF the register becomes 0, stays 0 through the shifts, and the final XOR gives
// 0xFF.
quint8 crc8(const QByteArray &bytes)
{
    quint8 crc = 0xFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x1D) : quint8(crc << 1);
    }
    return crc ^ 0xFF;
}

QByteArray encode(quint8 type, const QByteArray &payload)
{
    QByteArray packet;
    packet.reserve(1 + headerSize + payload.size());
    packet.append(startByte);
    packet.append(char(1));
    packet.append(char(type));
    packet.append(char(0));
    // High byte first: a payload of 256 bytes is sent as 1, 0.
    packet.append(char((payload.size() >> 8) & 0xFF));
    packet.append(char(payload.size() & 0xFF));
    packet.append(char(payload.isEmpty() ? 0 : crc8(payload)));
    packet.append(char(0));
    packet.append(payload);
    return packet;
}

} // namespace pakt

PaktReceiver::PaktReceiver(PacketHandler onPacket, BareHandler onBare)
    : m_onPacket(std::move(onPacket))
    , m_onBare(std::move(onBare))
{
}

void PaktReceiver::reset()
{
    m_state = State::Hunting;
    m_header.clear();
    m_payload.clear();
    m_length = 0;
}

void PaktReceiver::headerComplete()
{
    const auto version = quint8(m_header.at(0));
    const auto type = quint8(m_header.at(1));
    // The start byte is not stored, so indexes here are one lower than in encode(). The casts keep
    // bytes of 0x80 and above from turning negative.
    m_length = (quint8(m_header.at(3)) << 8) | quint8(m_header.at(4));
    if (version != 1 || type >= 7 || m_length > pakt::maxPayload) {
        ++m_dropped;
        reset();
        return;
    }
    // Has to be settled here, as the payload state acts only when another byte arrives.
    if (m_length == 0) {
        m_onPacket(type, QByteArray());
        reset();
        return;
    }
    m_state = State::Payload;
}

void PaktReceiver::feed(const QByteArray &bytes)
{
    for (const char byte : bytes) {
        switch (m_state) {
        case State::Hunting:
            if (byte == pakt::startByte)
                m_state = State::Header;
            else
                m_onBare(byte);
            break;
        case State::Header:
            m_header.append(byte);
            if (m_header.size() == pakt::headerSize)
                headerComplete();
            break;
        case State::Payload:
            m_payload.append(byte);
            if (m_payload.size() == m_length) {
                const auto type = quint8(m_header.at(1));
                const bool intact = pakt::crc8(m_payload) == quint8(m_header.at(5));
                // Copied because reset() clears the member. The receiver is already hunting again
                // by the time the handler runs.
                const QByteArray payload = m_payload;
                reset();
                if (intact)
                    m_onPacket(type, payload);
                else
                    ++m_dropped;
            }
            break;
        }
    }
}

} // namespace mirabel::sim
