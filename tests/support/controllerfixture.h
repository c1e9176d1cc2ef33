#pragma once

#include "simoptions.h"

#include <QString>

#include <memory>

namespace mirabel::sim {
class GrblSimulator;
class PtyFrontEnd;
class TcpFrontEnd;
} // namespace mirabel::sim

namespace mirabel::test {

// A controller for end-to-end tests: the virtual controller started in this process on a real
// pseudo-terminal (plain line protocol) or on a real loopback TCP socket (packet framing), on the
// test's own event loop.
//
//     mirabel::test::ControllerFixture controller(ControllerFixture::Transport::Serial);
//     QVERIFY2(controller.start(&error), qPrintable(error));
//     port.setPortName(controller.devicePath());            // or controller.host(), .port()
//     ...
//     if (auto *sim = controller.simulator())                // null for an external controller
//         QCOMPARE(sim->receivedLines().size(), 3);
//
// When the environment variable MIRABEL_TEST_CONTROLLER is set (`serial:/dev/pts/N` or
// `tcp:127.0.0.1:PORT`), no simulator is started: the fixture hands out that address instead,
// transport() says which one it is (whatever was asked for), and simulator() returns null so
// that assertions needing the simulator's own records can be skipped. Tests about the
// simulator itself ask for Source::OwnSimulator and always get one.
class ControllerFixture
{
public:
    enum class Transport { Serial, Tcp };
    enum class Source { Environment, OwnSimulator };

    explicit ControllerFixture(Transport transport, const sim::SimOptions &options = defaultOptions(),
                               Source source = Source::Environment);
    ~ControllerFixture();
    ControllerFixture(const ControllerFixture &) = delete;
    ControllerFixture &operator=(const ControllerFixture &) = delete;

    // Simulated time runs 50 times faster than real time, so jobs end quickly.
    static sim::SimOptions defaultOptions();

    // Starts the simulator and its front end (the banner is sent at once, before any client
    // connects; reset the controller to see one). Returns false with a message on failure.
    bool start(QString *error = nullptr);

    Transport transport() const { return m_transport; }
    QString devicePath() const { return m_devicePath; } // Serial: the device to open
    QString host() const { return m_host; }             // Tcp: always a loopback address
    quint16 port() const { return m_port; }
    // "serial:/dev/pts/N" or "tcp:127.0.0.1:PORT", the form of MIRABEL_TEST_CONTROLLER.
    QString address() const;

    // The simulator with its records (lines received, bytes lost, position, state), or null
    // when the tests run against an external controller.
    sim::GrblSimulator *simulator() const { return m_simulator.get(); }
    bool isExternal() const { return m_external; }

private:
    bool useExternal(const QString &address, QString *error);

    Transport m_transport;
    sim::SimOptions m_options;
    Source m_source;
    bool m_external = false;
    QString m_devicePath;
    QString m_host;
    quint16 m_port = 0;
    std::unique_ptr<sim::GrblSimulator> m_simulator;
    std::unique_ptr<sim::PtyFrontEnd> m_pty;
    std::unique_ptr<sim::TcpFrontEnd> m_tcp;
};

} // namespace mirabel::test
