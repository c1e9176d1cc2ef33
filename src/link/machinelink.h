#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

// The one connection to the motion controller: a serial port or a TCP socket behind a
// handful of free functions. It moves bytes and knows nothing of lines or packets.
// GUI thread only.

enum class LinkInterface { Serial = 0, Ethernet = 1, None = -1 };

// Signals of the link, for the window to connect to. The link keeps polling semantics
// (readers call canReadLine/readLine or bytesAvailable/read); these only say when to look.
class MachineLinkEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // New bytes are waiting in the port's or the socket's buffer.
    void dataArrived();
    // The open link went away under us (cable pulled, peer closed the socket). The link is
    // closed when this is emitted; the text says why.
    void linkLost(const QString &reason);
};

namespace MachineLink {

// The TCP port of network controllers.
constexpr quint16 controllerTcpPort = 30501;
// How long connectTcp may block the event loop.
constexpr int tcpConnectTimeoutMs = 3000;

// Sets port name and baud rate (8N1, no flow control) and opens the port read-write.
bool openSerial(const QString &portName, qint32 baudRate);
// Connects to host:port, waiting at most tcpConnectTimeoutMs; the result is kept as the
// TCP side's "open" state.
bool connectTcp(const QString &host, quint16 port);

bool isOpen();
// Writes without waiting; the event loop flushes what the system did not take at once.
qint64 write(const QByteArray &bytes);
qint64 write(const char *bytes, qint64 length);
QByteArray readLine();
bool canReadLine();
qint64 bytesAvailable();
qint64 read(char *buffer, qint64 maximum);
QString errorString();
// The serial port's last error, for telling the operator what to do about it.
QSerialPort::SerialPortError serialError();
// Closes the port and the socket, whichever interface is selected.
void close();

LinkInterface linkInterface();
QString host();
quint16 port();

// The object whose signals report data and loss of the link; lives as long as the state.
MachineLinkEvents *events();

// Closes everything and drops the module state, so the next call starts from the initial
// state (serial interface, nothing open). For tests and for shutdown.
void resetState();

} // namespace MachineLink
