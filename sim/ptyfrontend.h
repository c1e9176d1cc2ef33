#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace mirabel::sim {

class GrblSimulator;

// Serves the simulator on a pseudo-terminal in the plain line protocol, as a controller on a
// serial port would: the device path is what a sender opens. Lines go out ending in CR LF.
class PtyFrontEnd : public QObject
{
    Q_OBJECT

public:
    explicit PtyFrontEnd(GrblSimulator &simulator, QObject *parent = nullptr);
    ~PtyFrontEnd() override;

    bool open(QString *error = nullptr);
    QString devicePath() const { return m_path; }
    // Keeps a symbolic link at linkPath pointing at the device, also after a dropped link
    // reopens it. An existing file that is not a symbolic link is left alone and refused.
    bool setLink(const QString &linkPath, QString *error = nullptr);

signals:
    // A dropped link was replaced by a new device (fault injection).
    void reopened(const QString &devicePath);

private:
    void close();
    void readAvailable();
    void write(const QByteArray &line);
    void dropLink();
    bool updateLink(QString *error);

    GrblSimulator &m_simulator;
    int m_master = -1;
    int m_slave = -1; // held open so that the device lives while no client has it open
    QString m_path;
    QString m_linkPath;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace mirabel::sim
