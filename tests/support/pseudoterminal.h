#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace mirabel::test {

// The far end of a pseudo-terminal, standing in for a serial device: the window opens the
// device by its path, the test writes what the device would send.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_devicePath = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    QString devicePath() const { return m_devicePath; }
    bool send(const QByteArray &bytes) const
    {
        return ::write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Writes all of bytes while the event loop runs, so a reader on the same thread can take
    // them: a blocking write into the full terminal would wait for a reader that never runs.
    bool sendWhileReading(const QByteArray &bytes, int timeoutMs = 5000) const
    {
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        QElapsedTimer clock;
        clock.start();
        qint64 written = 0;
        while (written < bytes.size() && clock.elapsed() < timeoutMs) {
            const ssize_t now = ::write(m_master, bytes.constData() + written, size_t(bytes.size() - written));
            if (now > 0)
                written += now;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return written == bytes.size();
    }

private:
    int m_master = -1;
    QString m_devicePath;
};

} // namespace mirabel::test
