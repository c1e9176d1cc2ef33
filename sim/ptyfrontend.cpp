/*
 * Carries bytes both ways between a pseudo-terminal and the simulator. A notifier on the master
 * end passes incoming bytes on, and each line the simulator emits is written back to that end. A
 * master of -1 marks the closed state. When the simulator asks for a drop, the pair is closed, a
 * new one is opened and the symbolic link is moved to it.
 */
#include "ptyfrontend.h"

#include "grblsimulator.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace mirabel::sim {

PtyFrontEnd::PtyFrontEnd(GrblSimulator &simulator, QObject *parent)
    : QObject(parent)
    , m_simulator(simulator)
{
    connect(&m_simulator, &GrblSimulator::lineOut, this, &PtyFrontEnd::write);
    connect(&m_simulator, &GrblSimulator::dropLinkRequested, this, &PtyFrontEnd::dropLink);
}

PtyFrontEnd::~PtyFrontEnd()
{
    close();
    // A regular file that has since taken the link's name is kept.
    if (!m_linkPath.isEmpty() && QFileInfo(m_linkPath).isSymLink())
        QFile::remove(m_linkPath);
}

bool PtyFrontEnd::open(QString *error)
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // In its default mode the terminal echoes what the master writes, so the controller would read
    // its own replies as input.
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    // readAvailable() reads until nothing is left and write() gives up on a full terminal; on a
    // blocking descriptor either would stall the event loop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_path = QString::fromLocal8Bit(name);
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &PtyFrontEnd::readAvailable);
    return true;
}

void PtyFrontEnd::close()
{
    // The notifier goes before its descriptor, so it never watches a closed or reused number.
    m_notifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void PtyFrontEnd::readAvailable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count <= 0)
            return;
        m_simulator.receive(QByteArray(buffer, int(count)));
        if (m_master < 0)
            return; // the link was dropped while handling these bytes
    }
}

void PtyFrontEnd::write(const QByteArray &line)
{
    if (m_master < 0)
        return;
    const QByteArray bytes = m_simulator.garble(line + "\r\n");
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (count <= 0)
            return; // nobody reads and the terminal is full: the bytes are lost as on a serial line
        done += count;
    }
}

void PtyFrontEnd::dropLink()
{
    close();
    // If opening or relinking fails, nothing is announced.
    if (open() && (m_linkPath.isEmpty() || updateLink(nullptr)))
        emit reopened(m_path);
}

bool PtyFrontEnd::setLink(const QString &linkPath, QString *error)
{
    m_linkPath = linkPath;
    return updateLink(error);
}

bool PtyFrontEnd::updateLink(QString *error)
{
    // The link test comes first because exists() follows links: one left pointing at a vanished
    // device counts as not existing, yet its name would still make QFile::link() fail.
    const QFileInfo existing(m_linkPath);
    if (existing.isSymLink()) {
        QFile::remove(m_linkPath);
    } else if (existing.exists()) {
        if (error)
            *error = QStringLiteral("%1 exists and is not a symbolic link; not replaced").arg(m_linkPath);
        return false;
    }
    if (!QFile::link(m_path, m_linkPath)) {
        if (error)
            *error = QStringLiteral("cannot create the link %1").arg(m_linkPath);
        return false;
    }
    return true;
}

} // namespace mirabel::sim
