/*
 * Whatever the transport, received text ends up as entries in the public list lines: on TCP one
 * entry per packet payload from m_receiver, on the terminal one per CR LF found by readTerminal().
 * connectTo() has to succeed before anything is sent, because it sets m_framed, by which the send
 * functions choose between packets and plain bytes. The counting and waiting functions look at the
 * whole list, so clearing lines also starts replies() again from zero.
 */
#pragma once

// A minimal sender for the virtual controller's tests: writes lines and real-time bytes over
// the fixture's pseudo-terminal or TCP socket and collects every line the controller sends.
#include "controllerfixture.h"
#include "paktserver.h"
#include "testsupport.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

class ControllerClient : public QObject
{
public:
    ControllerClient()
        : m_receiver([this](quint8, const QByteArray &payload) { lines << payload; }, [](char) {})
    {
    }
    ~ControllerClient() override
    {
        // The notifier goes before the descriptor is closed, so that it does not watch a closed or
        // reused number.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool connectTo(const mirabel::test::ControllerFixture &fixture)
    {
        m_framed = fixture.transport() == mirabel::test::ControllerFixture::Transport::Tcp;
        if (m_framed) {
            connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_receiver.feed(m_socket.readAll()); });
            m_socket.connectToHost(fixture.host(), fixture.port());
            return m_socket.waitForConnected(5000);
        }
        // O_NOCTTY keeps the device from becoming the test process's controlling terminal.
        // O_NONBLOCK lets readTerminal() read until nothing is left and writeRaw() return when the
        // terminal is full.
        m_fd = ::open(fixture.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        termios raw{};
        tcgetattr(m_fd, &raw);
        // Without raw mode the terminal would echo the controller's replies back to it and turn CR
        // into LF, and readTerminal() would find no line ends.
        cfmakeraw(&raw);
        tcsetattr(m_fd, TCSANOW, &raw);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readTerminal(); });
        return true;
    }

    bool framed() const { return m_framed; }

    // A command line as the program writes it: text and CR, framed as a type 3 packet on TCP.
    void sendLine(const QByteArray &line) { m_framed ? writeRaw(mirabel::sim::pakt::encode(3, line + "\r")) : writeRaw(line + "\r"); }
    // A real-time byte: framed as type 0 ("?" and reset) or type 1 (all others) on TCP.
    void sendRealtime(char byte)
    {
        const quint8 type = (byte == '?' || byte == 0x18) ? 0 : 1;
        m_framed ? writeRaw(mirabel::sim::pakt::encode(type, QByteArray(1, byte))) : writeRaw(QByteArray(1, byte));
    }
    void writeRaw(const QByteArray &bytes)
    {
        if (m_framed) {
            m_socket.write(bytes);
            m_socket.flush();
            return;
        }
        // A write may take just the first part of the bytes; done is the offset from which the
        // next round goes on.
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (count > 0)
                done += count;
            else
                QCoreApplication::processEvents(); // the terminal is full: let the controller read
        }
    }

    int count(const QByteArray &line) const { return int(lines.count(line)); }
    int countStartingWith(const QByteArray &prefix) const
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.startsWith(prefix); }));
    }
    // Lines answered with "ok" or "error:"; alarms, messages, reports and empty lines do not
    // count.
    int replies() const { return count("ok") + countStartingWith("error:"); }
    bool waitForLine(const QByteArray &line, int timeoutMs = 5000)
    {
        return mirabel::test::waitUntil([&] { return lines.contains(line); }, timeoutMs);
    }
    bool waitForReplies(int expected, int timeoutMs = 10000)
    {
        return mirabel::test::waitUntil([&] { return replies() >= expected; }, timeoutMs);
    }
    // Polls with "?" until a report satisfies the condition; returns that report.
    QByteArray waitForReport(const std::function<bool(const QByteArray &)> &condition, int timeoutMs = 10000)
    {
        QByteArray found;
        mirabel::test::waitUntil(
            [&] {
                // The inner wait needs a list that has grown since this poll and a report as its
                // newest entry. On timeout the result is empty, which callers must check.
                const int before = int(lines.size());
                sendRealtime('?');
                mirabel::test::waitUntil([&] { return lines.size() > before && lines.last().startsWith('<'); }, 500);
                if (!lines.isEmpty() && lines.last().startsWith('<') && condition(lines.last()))
                    found = lines.last();
                return !found.isEmpty();
            },
            timeoutMs);
        return found;
    }

    QByteArrayList lines;

private:
    // A read can end inside a line: "ok\r\n<Id" adds "ok" and leaves "<Id" in m_pending for the
    // next call. A CR LF on its own adds an empty entry.
    void readTerminal()
    {
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(m_fd, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, int(count));
        int end;
        while ((end = m_pending.indexOf("\r\n")) >= 0) {
            lines << m_pending.left(end);
            m_pending.remove(0, end + 2);
        }
    }

    bool m_framed = false;
    // Stays -1 on TCP, so the destructor has nothing to close there.
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_pending;
    QTcpSocket m_socket;
    mirabel::sim::PaktReceiver m_receiver;
};
