/*
 * Gives a test one controller address, whether the controller is started here or named by the
 * environment. The constructor just stores the choices; start() either parses the external address
 * or builds the simulator, attaches one front end and records where it listens. Until start() has
 * succeeded, address() has nothing useful to return.
 */
#include "controllerfixture.h"

#include "grblsimulator.h"
#include "ptyfrontend.h"
#include "tcpfrontend.h"

#include <QHostAddress>

namespace mirabel::test {

ControllerFixture::ControllerFixture(Transport transport, const sim::SimOptions &options, Source source)
    : m_transport(transport)
    , m_options(options)
    , m_source(source)
{
}

// Defined here because the header only forward-declares the simulator and front ends, and
// unique_ptr needs the complete types to delete them.
ControllerFixture::~ControllerFixture()
{
    // Front ends first: they hold connections to the simulator.
    m_pty.reset();
    m_tcp.reset();
}

sim::SimOptions ControllerFixture::defaultOptions()
{
    sim::SimOptions options;
    options.speed = 50.0;
    return options;
}

QString ControllerFixture::address() const
{
    return m_transport == Transport::Serial ? QStringLiteral("serial:") + m_devicePath
                                            : QStringLiteral("tcp:%1:%2").arg(m_host).arg(m_port);
}

bool ControllerFixture::useExternal(const QString &address, QString *error)
{
    m_external = true;
    if (address.startsWith(QLatin1String("serial:")) && address.size() > 7) {
        m_transport = Transport::Serial;
        m_devicePath = address.mid(7);
        return true;
    }
    if (address.startsWith(QLatin1String("tcp:"))) {
        const QString rest = address.mid(4);
        // Splitting at the last colon keeps IPv6 hosts whole: "::1:8080" gives host "::1" and port
        // 8080.
        const int colon = rest.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const uint port = rest.mid(colon + 1).toUInt(&ok);
        const QHostAddress host(rest.left(colon));
        if (colon > 0 && ok && port > 0 && port < 65536 && host.isLoopback()) {
            m_transport = Transport::Tcp;
            m_host = host.toString();
            m_port = quint16(port);
            return true;
        }
    }
    if (error)
        *error = QStringLiteral("MIRABEL_TEST_CONTROLLER must be serial:DEVICE or tcp:127.0.0.1:PORT, not %1")
                     .arg(address);
    return false;
}

bool ControllerFixture::start(QString *error)
{
    const QString external = qEnvironmentVariable("MIRABEL_TEST_CONTROLLER");
    if (!external.isEmpty() && m_source == Source::Environment)
        return useExternal(external, error);
    m_simulator = std::make_unique<sim::GrblSimulator>(m_options);
    if (m_transport == Transport::Serial) {
        m_pty = std::make_unique<sim::PtyFrontEnd>(*m_simulator);
        if (!m_pty->open(error))
            return false;
        m_devicePath = m_pty->devicePath();
    } else {
        m_tcp = std::make_unique<sim::TcpFrontEnd>(*m_simulator);
        // Port 0 lets the system pick a free port, so parallel runs don't collide; the real number
        // is read back below.
        if (!m_tcp->listen(QHostAddress::LocalHost, 0, false, error))
            return false;
        m_host = m_tcp->address().toString();
        m_port = m_tcp->port();
    }
    // Started last, so that the front end is already attached when the first output appears.
    m_simulator->start();
    return true;
}

} // namespace mirabel::test
