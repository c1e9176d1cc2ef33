#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>

class QTcpSocket;

namespace mirabel::test {

// A hostile link for end-to-end tests: it listens on loopback, and for the one client that
// connects it opens a connection to the controller (loopback only) and passes the packet
// framing both ways, doing one kind of harm on the way. Faults come from a seeded generator,
// so a run can be repeated. Every frame the window wrote is recorded as written.
class FaultProxy : public QObject
{
public:
    enum class Mode {
        PassThrough,
        FlipBitsToController,   // a bit flipped per byte at the rate: the controller drops the frame
        FlipBitsToWindow,       // the same on the way back: the window drops the reply's frame
        ForgeReplies,           // an extra "ok" after a reply, at the rate
        DropReplies,            // a reply of "ok" left out, at the rate
        InsertAlarm,            // "ALARM:5" once, after afterReplies replies
        CutLink,                // both sides closed after afterReplies replies
        EndlessText,            // after afterReplies replies, frames of text with no line end
    };

    struct Options
    {
        Mode mode = Mode::PassThrough;
        quint32 seed = 1;
        double rate = 0.002;
        int afterReplies = 50;
        int endlessBytes = 100 * 1024;
    };

    // One frame as the window wrote it; a byte written outside any frame has type bareByte.
    struct Frame
    {
        static constexpr int bareByte = -1;
        int type = bareByte;
        QByteArray payload;
    };

    FaultProxy(const QString &controllerHost, quint16 controllerPort, const Options &options,
               QObject *parent = nullptr);

    bool listen(QString *error = nullptr);
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_server.serverPort(); }

    const QList<Frame> &framesFromWindow() const { return m_fromWindow; }
    // How many faults were made so far (flipped frames, forged or dropped replies, ...).
    int faultsMade() const { return m_faults; }
    int repliesPassed() const { return m_replies; }
    // framesFromWindow().size() when the one-off fault was made (-1 before).
    int framesAtFault() const { return m_framesAtFault; }

private:
    void acceptWindow();
    void fromWindow();
    void fromController();
    void passToController(const QByteArray &frame);
    void passToWindow(const QByteArray &frame);
    void sendLineToWindow(const QByteArray &line);
    void cut();
    bool chance();
    QByteArray flipped(QByteArray frame);

    QString m_controllerHost;
    quint16 m_controllerPort;
    Options m_options;
    QRandomGenerator m_random;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_window;
    QPointer<QTcpSocket> m_controller;
    QByteArray m_windowBytes;
    QByteArray m_controllerBytes;
    QList<Frame> m_fromWindow;
    int m_faults = 0;
    int m_replies = 0;
    int m_framesAtFault = -1;
    bool m_onceDone = false;
};

} // namespace mirabel::test
