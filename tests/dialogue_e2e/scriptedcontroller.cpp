/*
 * Plays the far end of the window's connection. Bytes arrive through a socket notifier on the pty
 * or through readyRead on TCP, are cut up by consumePlain or consumeFramed, and from there both
 * transports share onRealtime and onCommand. These record what came and answer through sendLines,
 * unless the test has switched that answer off; commands then wait in m_held. Everything runs on
 * signals, so the controller reads nothing until the test lets the event loop run.
 */
#include "scriptedcontroller.h"

#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

ScriptedController::ScriptedController(Transport transport)
    : m_transport(transport)
{
    if (transport == SerialPty) {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        // The slave end stays open here as well: on Linux, reading the master fails once nobody
        // holds the slave, which would break a test that disconnects and reconnects.
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
            qFatal("openpty failed");
        // readPty reads until nothing is left; on a blocking descriptor its last read would hang
        // the test.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_deviceName = QString::fromLocal8Bit(name);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &ScriptedController::readPty);
    } else {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen on loopback");
        m_deviceName = QStringLiteral("ETHERNET");
        connect(&m_server, &QTcpServer::newConnection, this, &ScriptedController::acceptConnection);
    }
}

ScriptedController::~ScriptedController()
{
    // The notifier goes first, as it must not watch a descriptor that is already closed.
    m_notifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

// Clears the records alone: commands held back and a half-received line stay.
void ScriptedController::clearRecords()
{
    m_commandLines.clear();
    m_realtimeBytes.clear();
    m_rawBytes.clear();
    m_packetTypes.clear();
}

void ScriptedController::readPty()
{
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
        consumePlain(QByteArray(buffer, int(n)));
}

void ScriptedController::acceptConnection()
{
    // A reconnect replaces the previous connection.
    if (m_peer)
        m_peer->deleteLater();
    m_peer = m_server.nextPendingConnection();
    m_receiver.reset();
    connect(m_peer, &QTcpSocket::readyRead, this, &ScriptedController::readSocket);
}

void ScriptedController::readSocket()
{
    consumeFramed(m_peer->readAll());
}

void ScriptedController::consumePlain(const QByteArray &bytes)
{
    for (char byte : bytes) {
        const auto value = quint8(byte);
        // Realtime bytes are taken out even in the middle of a line: "G0?X1\r" gives a status
        // request and the command "G0X1".
        if (byte == '\x18' || byte == '?' || byte == '!' || byte == '~' || byte == '\x17' || value >= 0x80) {
            onRealtime(byte);
        } else if (byte == '\r' || byte == '\n') {
            // Skips the empty line between "\r" and "\n", which would otherwise count as a command
            // and draw an "ok".
            if (!m_pending.isEmpty())
                onCommand(QString::fromLatin1(m_pending));
            m_pending.clear();
        } else {
            m_pending.append(byte);
        }
    }
}

void ScriptedController::consumeFramed(const QByteArray &bytes)
{
    m_rawBytes.append(bytes);
    m_packetBytes.append(bytes);
    const QList<Pakt::ReceiveSlot> packets = m_receiver.takeArrived(m_packetBytes);
    for (const Pakt::ReceiveSlot &packet : packets) {
        m_packetTypes.append(packet.type());
        const QByteArray payload = packet.payload();
        if (packet.type() == Pakt::CommandPacket) {
            // A command packet is taken to hold whole lines: "G0 X1\r" splits into "G0 X1" and an
            // empty rest, which is dropped.
            for (const QByteArray &line : payload.split('\r')) {
                if (!line.isEmpty())
                    onCommand(QString::fromLatin1(line));
            }
        } else {
            for (char byte : payload)
                onRealtime(byte);
        }
    }
}

void ScriptedController::onRealtime(char byte)
{
    m_realtimeBytes.append(byte);
    if (byte == '\x18') {
        // A reset forgets unanswered commands, so answerHeldCommands cannot reply to them
        // afterwards.
        m_held.clear();
        m_pending.clear();
        if (answerResets)
            sendLines({QString(), banner()});
    } else if (byte == '?' && answerStatusRequests) {
        sendLine(statusReport);
    }
}

void ScriptedController::onCommand(const QString &line)
{
    m_commandLines.append(line);
    if (answerCommands)
        reply(line);
    else
        m_held.append(line);
}

void ScriptedController::reply(const QString &command)
{
    // The lookup uses the line exactly as received, including its case.
    sendLines(scriptedReplies.value(command, {QStringLiteral("ok")}));
}

void ScriptedController::answerHeldCommands(int count)
{
    for (int i = 0; i < count && !m_held.isEmpty(); ++i)
        reply(m_held.takeFirst());
}

void ScriptedController::sendLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        // An empty line is a bare "\r\n" on the pty but has no packet on TCP.
        if (m_transport == SerialPty)
            bytes += line.toLatin1() + "\r\n";
        else if (!line.isEmpty())
            bytes += Pakt::encodePacket(Pakt::CommandPacket, 0, line.toLatin1());
    }
    sendRaw(bytes);
}

void ScriptedController::sendRaw(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (m_transport == SerialPty) {
        if (::write(m_master, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()))
            qWarning("short write to the pseudo-terminal");
    } else if (m_peer) {
        m_peer->write(bytes);
        m_peer->flush();
    }
}

void ScriptedController::disconnectPeer()
{
    if (m_peer)
        m_peer->disconnectFromHost();
}
