/*
 * Sits between one client and the controller, cutting both byte streams into frames and harming
 * some of them. Each direction collects bytes in its own buffer, since a read may end in
 * mid-frame, and splitFrames hands on what is complete. Replies counted on the way to the window
 * decide when harm begins, in both directions. The random generator is shared too, so a run
 * repeats only if the frames come in the same order.
 */
#include "faultproxy.h"

#include "paktserver.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace mirabel::test {

namespace {

constexpr char frameStart = 0x55;
constexpr int frameHeader = 8;   // start byte and header
constexpr quint8 lineType = 3;
constexpr int endlessFrameBytes = 250;
constexpr int connectTimeoutMs = 3000;

// The length of the complete frame at the front of bytes, 0 while it is incomplete.
int completeFrameLength(const QByteArray &bytes)
{
    if (bytes.size() < frameHeader)
        return 0;
    // The payload length is big-endian: bytes 1 and 2 give 258, so the whole frame is 266 bytes
    // long.
    const int length = (quint8(bytes.at(4)) << 8) | quint8(bytes.at(5));
    return bytes.size() >= frameHeader + length ? frameHeader + length : 0;
}

// Splits bytes into whole frames and bare bytes, leaving an incomplete frame in place.
template<typename OnFrame, typename OnBare>
void splitFrames(QByteArray &bytes, OnFrame onFrame, OnBare onBare)
{
    while (!bytes.isEmpty()) {
        if (bytes.at(0) != frameStart) {
            onBare(bytes.at(0));
            bytes.remove(0, 1);
            continue;
        }
        const int length = completeFrameLength(bytes);
        // The partial frame stays in the caller's buffer until the next read adds to it.
        if (length == 0)
            return;
        onFrame(bytes.left(length));
        bytes.remove(0, length);
    }
}

} // namespace

FaultProxy::FaultProxy(const QString &controllerHost, quint16 controllerPort, const Options &options,
                       QObject *parent)
    : QObject(parent)
    , m_controllerHost(controllerHost)
    , m_controllerPort(controllerPort)
    , m_options(options)
    , m_random(options.seed)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::acceptWindow);
}

bool FaultProxy::listen(QString *error)
{
    if (!QHostAddress(m_controllerHost).isLoopback()) {
        if (error)
            *error = QStringLiteral("the fault proxy only talks to loopback, not %1").arg(m_controllerHost);
        return false;
    }
    if (m_server.listen(QHostAddress::LocalHost, 0))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

void FaultProxy::acceptWindow()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // cut() aborts the socket but doesn't delete it, so m_window stays set and a proxy serves
        // one client in its lifetime.
        if (m_window) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_window = socket;
        socket->setParent(this);
        m_controller = new QTcpSocket(this);
        m_controller->connectToHost(m_controllerHost, m_controllerPort);
        if (!m_controller->waitForConnected(connectTimeoutMs)) {
            cut();
            return;
        }
        connect(m_window, &QTcpSocket::readyRead, this, &FaultProxy::fromWindow);
        connect(m_controller, &QTcpSocket::readyRead, this, &FaultProxy::fromController);
        connect(m_window, &QTcpSocket::disconnected, this, &FaultProxy::cut);
        connect(m_controller, &QTcpSocket::disconnected, this, &FaultProxy::cut);
        // Data that arrived during the blocking connect was announced before the slots were
        // connected, so both sides are drained by hand.
        fromWindow();
        fromController();
    }
}

void FaultProxy::fromWindow()
{
    if (!m_window || !m_controller)
        return;
    m_windowBytes += m_window->readAll();
    splitFrames(
        m_windowBytes,
        [this](const QByteArray &frame) {
            // Recorded before any bit is flipped, so tests can compare what was sent with what the
            // controller took.
            m_fromWindow.append({quint8(frame.at(2)), frame.mid(frameHeader)});
            passToController(frame);
        },
        [this](char byte) {
            m_fromWindow.append({Frame::bareByte, QByteArray(1, byte)});
            if (m_controller)
                m_controller->write(&byte, 1);
        });
}

void FaultProxy::passToController(const QByteArray &frame)
{
    if (!m_controller)
        return;
    const bool harm = m_options.mode == Mode::FlipBitsToController && m_replies >= m_options.afterReplies;
    m_controller->write(harm ? flipped(frame) : frame);
}

void FaultProxy::fromController()
{
    if (!m_window || !m_controller)
        return;
    m_controllerBytes += m_controller->readAll();
    splitFrames(
        m_controllerBytes, [this](const QByteArray &frame) { passToWindow(frame); },
        [this](char byte) {
            if (m_window)
                m_window->write(&byte, 1);
        });
}

void FaultProxy::passToWindow(const QByteArray &frame)
{
    if (!m_window)
        return;
    // Only a payload of exactly "ok" counts; error lines pass uncounted.
    const bool reply = frame.mid(frameHeader) == "ok";
    if (reply)
        ++m_replies;
    // The connect's dialogue goes through unharmed; the harm starts once the job is under way.
    const bool harm = m_replies >= m_options.afterReplies;
    // The count already includes this frame, so with afterReplies at 50 the 50th ok can itself be
    // harmed.
    const bool due = !m_onceDone && harm;
    switch (m_options.mode) {
    case Mode::DropReplies:
        // chance() comes last because it draws a random number and counts a fault; replies that
        // can't be harmed must do neither.
        if (reply && harm && chance())
            return;
        break;
    case Mode::FlipBitsToWindow:
        m_window->write(harm ? flipped(frame) : frame);
        return;
    case Mode::CutLink:
        if (due) {
            m_onceDone = true;
            ++m_faults;
            cut();
            return;
        }
        break;
    default:
        break;
    }
    // The real frame goes first, so a forged ok, an alarm or endless text follows it.
    m_window->write(frame);
    if (m_options.mode == Mode::ForgeReplies && reply && harm && chance())
        sendLineToWindow("ok");
    if (m_options.mode == Mode::InsertAlarm && due) {
        m_onceDone = true;
        ++m_faults;
        // Frames recorded from this index on reached the proxy after the alarm was made.
        m_framesAtFault = m_fromWindow.size();
        sendLineToWindow("ALARM:5");
    }
    if (m_options.mode == Mode::EndlessText && due) {
        m_onceDone = true;
        ++m_faults;
        // The size is rounded up to whole frames: 102400 bytes take 410 frames of 250.
        for (int sent = 0; sent < m_options.endlessBytes; sent += endlessFrameBytes)
            m_window->write(sim::pakt::encode(lineType, QByteArray(endlessFrameBytes, 'A')));
    }
}

void FaultProxy::sendLineToWindow(const QByteArray &line)
{
    m_window->write(sim::pakt::encode(lineType, line));
}

// Also runs when either side disconnects, so closing one end closes the other.
void FaultProxy::cut()
{
    if (m_window)
        m_window->abort();
    if (m_controller)
        m_controller->abort();
}

bool FaultProxy::chance()
{
    // At a rate of 0.002 about one call in 500 makes a fault.
    if (m_random.generateDouble() >= m_options.rate)
        return false;
    ++m_faults;
    return true;
}

QByteArray FaultProxy::flipped(QByteArray frame)
{
    bool flippedAny = false;
    // Header bytes can be hit as well. At 0.002 a 20-byte frame is damaged about 4 times in 100,
    // and counts as one fault however many bytes change.
    for (char &byte : frame) {
        if (m_random.generateDouble() < m_options.rate) {
            byte = char(byte ^ (1 << m_random.bounded(8)));
            flippedAny = true;
        }
    }
    if (flippedAny)
        ++m_faults;
    return frame;
}

} // namespace mirabel::test
