#pragma once

// The virtual controller in this process without a transport: lines go straight to its
// receiver and every line it sends is collected, for tests of the controller's behaviour and
// of the units that talk to it.
#include "grblsimulator.h"
#include "testsupport.h"

namespace mirabel::test {

class DirectSimulator
{
public:
    explicit DirectSimulator(const sim::SimOptions &options)
        : sim(options)
    {
        QObject::connect(&sim, &sim::GrblSimulator::lineOut, [this](const QByteArray &line) { lines << line; });
        sim.start();
        lines.clear(); // the banner
    }

    void send(const QByteArray &line) { sim.receive(line + "\r"); }

    // Sends a line and waits for its "ok" or error; the lines that came with it are returned.
    QByteArrayList command(const QByteArray &line, int timeoutMs = 10000)
    {
        lines.clear();
        send(line);
        waitUntil([this] { return !lines.isEmpty() && (lines.last() == "ok" || lines.last().startsWith("error:")); },
                  timeoutMs);
        return lines;
    }

    // The next status report.
    QByteArray report()
    {
        lines.clear();
        sim.receive("?");
        waitUntil([this] { return !lines.isEmpty() && lines.last().startsWith('<'); });
        return lines.isEmpty() ? QByteArray() : lines.last();
    }

    sim::GrblSimulator sim;
    QByteArrayList lines;
};

} // namespace mirabel::test
