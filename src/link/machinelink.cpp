#include "link/machinelink.h"
#include "link/serialadvice.h"
#include "dialogue/logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSerialPort>
#include <QTcpSocket>

namespace {

// All module state in one object, parented to the application so it goes with it.
class LinkState : public QObject
{
public:
    explicit LinkState(QObject *parent)
        : QObject(parent)
    {
        QObject::connect(&serialPort, &QSerialPort::readyRead, &events, &MachineLinkEvents::dataArrived);
        QObject::connect(&socket, &QTcpSocket::readyRead, &events, &MachineLinkEvents::dataArrived);
        QObject::connect(&serialPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            // A vanished device (adapter unplugged, terminal hung up) fails every read from
            // then on; left open it would report the same error in a busy loop.
            const bool deviceGone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
            if (deviceGone && serialPort.isOpen()) {
                const QString reason = lostSerialReason();
                serialPort.close();
                emit events.linkLost(reason);
            }
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, this, [this]() {
            // Without this the TCP side would count as open after the peer has gone.
            if (connected) {
                connected = false;
                emit events.linkLost(socket.errorString());
            }
        });
    }

    // The port's own text names no cause; the advice says what the operator can do.
    QString lostSerialReason() const
    {
        const QString portName = serialPort.portName();
        const QString advice = SerialAdvice::openFailureAdvice(QSerialPort::ResourceError, portName,
                                                               SerialAdvice::probeDevice(portName));
        return serialPort.errorString() + QStringLiteral(". ") + advice;
    }

    QSerialPort serialPort;
    QTcpSocket socket;
    MachineLinkEvents events;
    LinkInterface linkInterface = LinkInterface::Serial;
    QString host;
    quint16 port = 0;
    bool connected = false;
};

QPointer<LinkState> &statePointer()
{
    static QPointer<LinkState> pointer;
    return pointer;
}

LinkState &state()
{
    QPointer<LinkState> &pointer = statePointer();
    if (!pointer)
        pointer = new LinkState(QCoreApplication::instance());
    return *pointer;
}

QIODevice *activeDevice()
{
    LinkState &link = state();
    switch (link.linkInterface) {
    case LinkInterface::Serial:
        return &link.serialPort;
    case LinkInterface::Ethernet:
        return &link.socket;
    default:
        return nullptr;
    }
}

// The active device when it is open: reading a closed one only produces warnings.
QIODevice *openDevice()
{
    QIODevice *device = activeDevice();
    return device && device->isOpen() ? device : nullptr;
}

} // namespace

namespace MachineLink {

bool openSerial(const QString &portName, qint32 baudRate)
{
    LinkState &link = state();
    link.serialPort.setPortName(portName);
    link.serialPort.setBaudRate(baudRate, QSerialPort::AllDirections);
    link.linkInterface = LinkInterface::Serial;
    if (!link.serialPort.open(QIODevice::ReadWrite))
        return false;
    // Lines the controller wrote before the port was opened (its start-up banner) answer
    // nothing the window asked; read after the connect's reset, that banner would pass for the
    // reset's answer and the real answer for a controller that restarted by itself.
    link.serialPort.clear(QSerialPort::Input);
    return true;
}

bool connectTcp(const QString &host, quint16 port)
{
    LinkState &link = state();
    link.linkInterface = LinkInterface::Ethernet;
    // Cleared first: dropping our own connection is no lost link.
    link.connected = false;
    if (link.socket.state() != QAbstractSocket::UnconnectedState)
        link.socket.abort();
    link.host = host;
    link.port = port;
    link.socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    link.connected = link.socket.waitForConnected(tcpConnectTimeoutMs);
    if (!link.connected)
        link.socket.abort();
    return link.connected;
}

bool isOpen()
{
    LinkState &link = state();
    switch (link.linkInterface) {
    case LinkInterface::Serial:
        return link.serialPort.isOpen();
    case LinkInterface::Ethernet:
        return link.connected;
    default:
        return false;
    }
}

qint64 write(const char *bytes, qint64 length)
{
    LinkState &link = state();
    switch (link.linkInterface) {
    case LinkInterface::Serial: {
        const qint64 written = link.serialPort.write(bytes, length);
        // Handed to the device now, as on the socket: left to the port's own write
        // notification the line would wait a turn of the event loop, a round trip more per
        // reply while the controller's buffer stands empty.
        link.serialPort.flush();
        return written;
    }
    case LinkInterface::Ethernet: {
        const qint64 written = link.socket.write(bytes, length);
        if (written < 0)
            qCDebug(lcLink) << "Error: " << link.socket.errorString();
        // Hands the bytes to the system now without waiting for them to leave.
        link.socket.flush();
        return written;
    }
    default:
        qCDebug(lcLink) << "Unknown interface";
        return 0;
    }
}

qint64 write(const QByteArray &bytes)
{
    return write(bytes.constData(), bytes.size());
}

QByteArray readLine()
{
    QIODevice *device = openDevice();
    return device ? device->readLine() : QByteArray();
}

bool canReadLine()
{
    QIODevice *device = openDevice();
    return device && device->canReadLine();
}

qint64 bytesAvailable()
{
    QIODevice *device = openDevice();
    return device ? device->bytesAvailable() : 0;
}

qint64 read(char *buffer, qint64 maximum)
{
    QIODevice *device = openDevice();
    return device ? device->read(buffer, maximum) : 0;
}

QString errorString()
{
    QIODevice *device = activeDevice();
    return device ? device->errorString() : QString();
}

QSerialPort::SerialPortError serialError()
{
    return state().serialPort.error();
}

void close()
{
    LinkState &link = state();
    if (link.serialPort.isOpen())
        link.serialPort.close();
    if (link.socket.state() != QAbstractSocket::UnconnectedState || link.socket.isOpen()) {
        link.connected = false;
        // Closing lets bytes already handed to the socket (the stepper-disable byte at
        // shutdown) still go out.
        link.socket.close();
    }
    link.connected = false;
}

LinkInterface linkInterface()
{
    return state().linkInterface;
}

QString host()
{
    return state().host;
}

quint16 port()
{
    return state().port;
}

MachineLinkEvents *events()
{
    return &state().events;
}

void resetState()
{
    QPointer<LinkState> &pointer = statePointer();
    if (!pointer)
        return;
    close();
    delete pointer.data();
    pointer.clear();
}

} // namespace MachineLink
