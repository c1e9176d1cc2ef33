#pragma once

#include "link/pakt.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A controller played by the test, on the far end of a real pseudo-terminal (plain line
// protocol) or of a real loopback TCP connection (framed packets). It records exactly
// what the window wrote and answers as the test tells it to, so a test can hold replies
// back, lose status reports or restart the controller at a chosen moment.
class ScriptedController : public QObject
{
public:
    enum Transport { SerialPty, LoopbackTcp };

    explicit ScriptedController(Transport transport);
    ~ScriptedController() override;

    Transport transport() const { return m_transport; }
    // The device the window opens (pty) or the port it connects to (TCP).
    QString deviceName() const { return m_deviceName; }
    quint16 tcpPort() const { return m_server.serverPort(); }

    // ---- What the window wrote
    QStringList commandLines() const { return m_commandLines; }
    QByteArray realtimeBytes() const { return m_realtimeBytes; }
    int statusRequests() const { return m_realtimeBytes.count('?'); }
    int softResets() const { return m_realtimeBytes.count('\x18'); }
    // Framed only: the raw bytes received and the types of the decoded packets.
    QByteArray rawBytes() const { return m_rawBytes; }
    QList<quint8> packetTypes() const { return m_packetTypes; }
    void clearRecords();

    // ---- How it answers
    bool answerResets = true;          // the banner after 0x18
    bool answerStatusRequests = true;  // statusReport after "?"
    bool answerCommands = true;        // "ok" (or the scripted lines) after each line
    QString statusReport = QStringLiteral("<Idle|MPos:0.000,0.000,0.000|FS:0,0>");
    // Lines sent instead of a plain "ok" for a command (the last one should end the reply).
    QHash<QString, QStringList> scriptedReplies;

    // Sends lines as the controller would: each with "\r\n" on the pty, each as one packet
    // on TCP.
    void sendLines(const QStringList &lines);
    void sendLine(const QString &line) { sendLines({line}); }
    // Bytes straight onto the wire, for framing faults.
    void sendRaw(const QByteArray &bytes);
    // Answers the oldest commands held back while answerCommands was false.
    void answerHeldCommands(int count);
    int heldCommands() const { return m_held.size(); }
    // The TCP peer closes the connection.
    void disconnectPeer();

    static QString banner() { return QStringLiteral("Grbl 1.1h ['$' for help]"); }

private:
    void readPty();
    void acceptConnection();
    void readSocket();
    void consumePlain(const QByteArray &bytes);
    void consumeFramed(const QByteArray &bytes);
    void onRealtime(char byte);
    void onCommand(const QString &line);
    void reply(const QString &command);

    Transport m_transport;
    QString m_deviceName;
    int m_master = -1;
    int m_slave = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTcpServer m_server;
    QTcpSocket *m_peer = nullptr;
    Pakt::BufferSource m_packetBytes;
    Pakt::Receiver m_receiver;

    QByteArray m_pending;
    QStringList m_commandLines;
    QByteArray m_realtimeBytes;
    QByteArray m_rawBytes;
    QList<quint8> m_packetTypes;
    QStringList m_held;
};
