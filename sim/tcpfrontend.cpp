#include "tcpfrontend.h"

#include "grblsimulator.h"

#include <QTcpSocket>

namespace mirabel::sim {

namespace {
constexpr quint8 lineType = 3;
// What may wait to leave before the controller stops taking input, and the most taken at once.
constexpr qint64 maxUnsentBytes = 64 * 1024;
constexpr qint64 readChunk = 4096;
} // namespace

TcpFrontEnd::TcpFrontEnd(GrblSimulator &simulator, QObject *parent)
    : QObject(parent)
    , m_simulator(simulator)
    , m_receiver(
          [this](quint8 type, const QByteArray &payload) {
              if (type == 0 || type == 1 || type == 3)
                  m_simulator.receive(payload);
          },
          [this](char byte) {
              if (GrblSimulator::isRealtime(static_cast<unsigned char>(byte)))
                  m_simulator.receive(QByteArray(1, byte));
          })
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpFrontEnd::acceptConnection);
    connect(&m_simulator, &GrblSimulator::lineOut, this, &TcpFrontEnd::write);
    connect(&m_simulator, &GrblSimulator::dropLinkRequested, this, &TcpFrontEnd::dropLink);
}

bool TcpFrontEnd::listen(const QHostAddress &address, quint16 port, bool allowRemote, QString *error)
{
    if (!address.isLoopback() && !allowRemote) {
        if (error)
            *error = QStringLiteral("%1 is not a loopback address; give --allow-remote to listen on it")
                         .arg(address.toString());
        return false;
    }
    if (!m_server.listen(address, port)) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    return true;
}

void TcpFrontEnd::acceptConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // A single-client adapter refuses a newcomer: a stray connection must not cut a job.
        if (clientConnected()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_client)
            m_client->deleteLater();
        m_client = socket;
        socket->setParent(this);
        m_receiver.reset();
        socket->setReadBufferSize(readChunk);
        connect(socket, &QTcpSocket::readyRead, this, &TcpFrontEnd::readClient);
        connect(socket, &QTcpSocket::bytesWritten, this, &TcpFrontEnd::readClient);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// A client that closed just before the newcomer connected has its end of file waiting, not
// yet read: it is read now, so a reconnect is not taken for a second client.
bool TcpFrontEnd::clientConnected()
{
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState)
        m_client->waitForReadyRead(0);
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

qint64 TcpFrontEnd::unsentBytes() const
{
    return m_client ? m_client->bytesToWrite() : 0;
}

bool TcpFrontEnd::holdsInput() const
{
    return m_client && m_client->bytesAvailable() > 0 && m_client->bytesToWrite() >= maxUnsentBytes;
}

// A controller whose replies cannot leave stops taking input, as one blocked on a full serial
// transmit buffer does, so a client that never reads cannot make the output grow without bound.
void TcpFrontEnd::readClient()
{
    while (m_client && m_client->bytesAvailable() > 0 && m_client->bytesToWrite() < maxUnsentBytes)
        m_receiver.feed(m_client->read(readChunk));
}

void TcpFrontEnd::write(const QByteArray &line)
{
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState)
        m_client->write(m_simulator.garble(pakt::encode(lineType, line)));
}

void TcpFrontEnd::dropLink()
{
    if (m_client)
        m_client->abort();
}

} // namespace mirabel::sim
