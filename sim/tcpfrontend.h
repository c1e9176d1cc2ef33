#pragma once

#include "paktserver.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace mirabel::sim {

class GrblSimulator;

// Serves the simulator over TCP in the packet framing: every line goes out as one packet of
// type 3 whose payload is the line without terminator; incoming packets of type 0, 1 and 3
// carry the host's bytes. One client at a time: a connection made while one is open is closed at once.
class TcpFrontEnd : public QObject
{
    Q_OBJECT

public:
    explicit TcpFrontEnd(GrblSimulator &simulator, QObject *parent = nullptr);

    // Listens on address:port (port 0 picks a free one). A non-loopback address is refused
    // unless allowRemote is set.
    bool listen(const QHostAddress &address, quint16 port, bool allowRemote, QString *error = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    qint64 packetsDropped() const { return m_receiver.packetsDropped(); }
    // Replies waiting to leave because the client does not read.
    qint64 unsentBytes() const;
    // Input is left waiting until the unsent replies have gone.
    bool holdsInput() const;

private:
    void acceptConnection();
    bool clientConnected();
    void readClient();
    void write(const QByteArray &line);
    void dropLink();

    GrblSimulator &m_simulator;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    PaktReceiver m_receiver;
};

} // namespace mirabel::sim
