#pragma once

#include <QByteArray>

namespace mirabel::sim {

// The controller's serial receive ring: a fixed number of bytes; what arrives while it is
// full is lost without a word, as on the real controller, and only counted here.
class ReceiveBuffer
{
public:
    explicit ReceiveBuffer(int capacity = 128);

    // Stores what fits and returns how many bytes were lost.
    int push(char byte);
    bool isEmpty() const { return m_bytes.isEmpty(); }
    char takeFirst();
    void clear()
    {
        m_bytes.clear();
        m_setAside.clear();
    }
    // grblHAL's tool change: what was streamed behind M6 is kept aside while the operator
    // jogs and probes, and put back in front of anything newer at cycle start.
    void setAside()
    {
        m_setAside = m_bytes;
        m_bytes.clear();
    }
    void putBack()
    {
        m_bytes.prepend(m_setAside);
        m_setAside.clear();
    }
    int capacity() const { return m_capacity; }
    int available() const { return m_capacity - m_bytes.size(); }
    qint64 bytesLost() const { return m_lost; }

private:
    int m_capacity;
    QByteArray m_bytes;
    QByteArray m_setAside;
    qint64 m_lost = 0;
};

} // namespace mirabel::sim
