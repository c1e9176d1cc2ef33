/*
 * Queues bytes first in, first out, up to a fixed capacity.
 */
#include "receivebuffer.h"

namespace mirabel::sim {

ReceiveBuffer::ReceiveBuffer(int capacity)
    : m_capacity(capacity)
{
    m_bytes.reserve(capacity);
}

int ReceiveBuffer::push(char byte)
{
    if (m_bytes.size() >= m_capacity) {
        ++m_lost;
        return 1;
    }
    m_bytes.append(byte);
    return 0;
}

// The buffer must not be empty; ask isEmpty() first.
char ReceiveBuffer::takeFirst()
{
    const char byte = m_bytes.at(0);
    m_bytes.remove(0, 1);
    return byte;
}

} // namespace mirabel::sim
