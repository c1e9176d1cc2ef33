// The link's byte stream in chunks of any size through the packet receiver: it must never
// crash, must hand out only whole packets that pass their checks, and must hand out the same
// packets however the stream was cut.
#include "link/pakt.h"

#include <cstdlib>

namespace {

// Chunk lengths from 1 to 64, drawn from the first byte of the input.
class ChunkLengths
{
public:
    explicit ChunkLengths(quint8 seed) : m_state(seed | 1u) {}
    int next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % 64) + 1;
    }

private:
    quint32 m_state;
};

// An empty packet carries no checksum to test (its byte is 0 by convention and not read).
bool wellFormed(const Pakt::ReceiveSlot &packet)
{
    const bool checked = packet.payloadLength() == 0 || Pakt::crc8(packet.payload()) == packet.checksum();
    return packet.version() == Pakt::protocolVersion && packet.type() < Pakt::firstRejectedType
           && packet.payloadLength() <= Pakt::maxPayload && checked;
}

QList<QByteArray> payloadsOf(const QList<QByteArray> &chunks)
{
    Pakt::Receiver receiver;
    Pakt::BufferSource source;
    QByteArray messages;
    QList<QByteArray> payloads;
    for (const QByteArray &chunk : chunks) {
        source.append(chunk);
        for (const Pakt::ReceiveSlot &packet : receiver.takeArrived(source, &messages)) {
            if (!wellFormed(packet))
                std::abort();
            payloads << QByteArray(1, char(packet.type())) + packet.payload();
        }
    }
    return payloads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    QList<QByteArray> chunks;
    ChunkLengths lengths(data[0]);
    for (int at = 0; at < stream.size();) {
        const int length = lengths.next();
        chunks << stream.mid(at, length);
        at += length;
    }
    if (payloadsOf({stream}) != payloadsOf(chunks))
        std::abort();
    return 0;
}
