// mirabel-sim: a GRBL 1.1 controller in software, on a pseudo-terminal or on TCP.
#include "app/namedhelp.h"
#include "grblsimulator.h"
#include "ptyfrontend.h"
#include "tcpfrontend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace mirabel::sim;

namespace {

// Read end first, write end second. A signal handler may call only a few functions, write() among
// them, so it passes the news through this pipe and the event loop does the rest.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The value is not read; a byte waiting in the pipe is enough to wake the notifier.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Ends the event loop on SIGINT or SIGTERM so that the link is removed on the way out.
void quitOnSignals(QCoreApplication &app)
{
    // The pipe has to exist before the handlers are installed, since they write to it. If it
    // cannot be made, both signals keep their default action.
    if (::pipe(signalPipe) != 0)
        return;
    // The application owns the notifier, so it lives as long as the event loop it has to end.
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// Prints the message to standard error and ends the process with status 2. It does not return, so
// callers go on after a failed check without a branch of their own.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "mirabel-sim: %s\n", qPrintable(message));
    std::exit(2);
}

// Returns 0 when the option is absent. A given value must be at least 1, so 0 cannot be mistaken
// for something the user typed.
int positiveInt(const QCommandLineParser &parser, const QString &name)
{
    if (!parser.isSet(name))
        return 0;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 1)
        fail(QStringLiteral("--%1 needs a whole number of 1 or more").arg(name));
    return value;
}

// Both bounds are themselves accepted. The fallback is returned as it is, without being held
// against them, and the error message quotes the same bounds that were tested.
double numberOption(const QCommandLineParser &parser, const QString &name, double fallback, double low, double high)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    if (!ok || value < low || value > high)
        fail(QStringLiteral("--%1 needs a number from %2 to %3").arg(name).arg(low).arg(high));
    return value;
}

// The stock, its hole and boss, and the tip's radius; a hole, boss or radius needs a stock.
std::optional<Workpiece> readWorkpiece(const QCommandLineParser &parser)
{
    // Any one of the four options asks for a workpiece; with none of them the result stays empty
    // and the plain surface applies.
    const bool any = parser.isSet(QStringLiteral("stock")) || parser.isSet(QStringLiteral("hole"))
                     || parser.isSet(QStringLiteral("boss")) || parser.isSet(QStringLiteral("probe-radius"));
    if (!any)
        return std::nullopt;
    Workpiece piece;
    // The three parsers fill the same piece, one after another. The stock comes first and is
    // parsed even if only another of the four options was given.
    if (!Workpiece::parseStock(parser.value(QStringLiteral("stock")), piece))
        fail(QStringLiteral("--stock is X0,Y0,Z0:X1,Y1,Z1 (machine millimetres)"));
    if (parser.isSet(QStringLiteral("hole")) && !Workpiece::parseHole(parser.value(QStringLiteral("hole")), piece))
        fail(QStringLiteral("--hole is CX,CY,R with R above 0"));
    if (parser.isSet(QStringLiteral("boss")) && !Workpiece::parseBoss(parser.value(QStringLiteral("boss")), piece))
        fail(QStringLiteral("--boss is CX,CY,R,H with R and H above 0"));
    piece.probeRadius = numberOption(parser, QStringLiteral("probe-radius"), 0.0, 0.0, 50.0);
    return piece;
}

SimOptions readOptions(const QCommandLineParser &parser)
{
    SimOptions options;
    // The option's declared default is grbl, so leaving it out passes the check below and keeps
    // the firmware that SimOptions starts with.
    const QString banner = parser.value(QStringLiteral("banner"));
    if (banner == QLatin1String("grblhal"))
        options.firmware = Firmware::GrblHal;
    else if (banner != QLatin1String("grbl"))
        fail(QStringLiteral("--banner is grbl or grblhal"));
    const QString axes = parser.value(QStringLiteral("axes"));
    // Comparing the text admits just these two spellings, so the conversion below cannot fail and
    // a form such as 03 is refused.
    if (axes != QLatin1String("3") && axes != QLatin1String("5"))
        fail(QStringLiteral("--axes is 3 or 5"));
    options.axes = axes.toInt();
    options.speed = numberOption(parser, QStringLiteral("speed"), 1.0, 0.01, 100000.0);
    options.homingEnabled = parser.isSet(QStringLiteral("homing"));
    // The fallback is the field's own initial value, so the default is kept in SimOptions alone.
    options.surfaceZ = numberOption(parser, QStringLiteral("surface"), options.surfaceZ, -10000.0, 10000.0);
    if (parser.isSet(QStringLiteral("surface-slope"))) {
        // value() yields an empty string past the end of the list, so a lone 0.1 leaves yOk false
        // instead of reading out of range. A third part, as in 0.1,0.2,0.3, is caught by the size
        // test.
        const QStringList slopes = parser.value(QStringLiteral("surface-slope")).split(QLatin1Char(','));
        bool xOk = false;
        bool yOk = false;
        options.surfaceSlopeX = slopes.value(0).toDouble(&xOk);
        options.surfaceSlopeY = slopes.value(1).toDouble(&yOk);
        if (slopes.size() != 2 || !xOk || !yOk || qAbs(options.surfaceSlopeX) > 1 || qAbs(options.surfaceSlopeY) > 1)
            fail(QStringLiteral("--surface-slope is SX,SY, each from -1 to 1"));
    }
    options.workpiece = readWorkpiece(parser);
    options.dropAfter = positiveInt(parser, QStringLiteral("drop-after"));
    options.resetAfter = positiveInt(parser, QStringLiteral("reset-after"));
    if (parser.isSet(QStringLiteral("error-on"))) {
        const QStringList parts = parser.value(QStringLiteral("error-on")).split(QLatin1Char(':'));
        bool lineOk = false;
        // Starts true because the code is optional: 12 sets the line and keeps the default code,
        // while 12:33 sets both. The code's range is tested either way.
        bool codeOk = true;
        options.errorOn = parts.value(0).toInt(&lineOk);
        if (parts.size() == 2)
            options.errorCode = parts.at(1).toInt(&codeOk);
        if (!lineOk || !codeOk || parts.size() > 2 || options.errorOn < 1 || options.errorCode < 1
            || options.errorCode > 255)
            fail(QStringLiteral("--error-on is LINE or LINE:CODE"));
    }
    options.noise = numberOption(parser, QStringLiteral("noise"), 0.0, 0.0, 1.0);
    // Read as a double, which holds every 32-bit whole number exactly; the upper bound is the
    // largest quint32. A fraction is cut off, so 2.7 seeds with 2.
    options.noiseSeed = quint32(numberOption(parser, QStringLiteral("seed"), 1.0, 0.0, 4294967295.0));
    options.recordFile = parser.value(QStringLiteral("record"));
    return options;
}

} // namespace

// Reads the options, opens the front ends, prints where they can be reached and only then starts
// the simulator and the event loop. Both front ends may run at once on the one simulator; without
// --pty, TCP is served even if --tcp was not given.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirabel-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRABEL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A GRBL 1.1 controller in software, for trying a sender or a "
                                                    "program without a machine."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("tcp"), QStringLiteral("Serve the packet framing over TCP at HOST:PORT (default 127.0.0.1:30501)."),
         QStringLiteral("HOST:PORT")},
        {QStringLiteral("allow-remote"), QStringLiteral("Allow --tcp on an address other than loopback.")},
        {QStringLiteral("pty"), QStringLiteral("Serve the plain line protocol on a new pseudo-terminal; prints its path.")},
        {QStringLiteral("link"), QStringLiteral("With --pty: keep a symbolic link to the device at PATH."), QStringLiteral("PATH")},
        {QStringLiteral("speed"), QStringLiteral("Time scale: 1 is real time, 10 runs ten times faster."), QStringLiteral("N")},
        {QStringLiteral("banner"), QStringLiteral("Firmware: grbl (default) or grblhal."), QStringLiteral("NAME"),
         QStringLiteral("grbl")},
        {QStringLiteral("axes"), QStringLiteral("3 (X Y Z, default) or 5 (adds A and B)."), QStringLiteral("N"),
         QStringLiteral("3")},
        {QStringLiteral("homing"), QStringLiteral("Homing enabled ($22=1): starts in Alarm until $H or $X.")},
        {QStringLiteral("surface"), QStringLiteral("Machine Z of the surface the probe touches, at X0 Y0 (default -15)."),
         QStringLiteral("Z")},
        {QStringLiteral("surface-slope"),
         QStringLiteral("The surface rises SX mm per mm along X and SY along Y (default 0,0: flat)."),
         QStringLiteral("SX,SY")},
        {QStringLiteral("stock"),
         QStringLiteral("A box of stock the probe meets, between two machine corners (replaces the surface)."),
         QStringLiteral("X0,Y0,Z0:X1,Y1,Z1")},
        {QStringLiteral("hole"), QStringLiteral("A round hole through the stock."), QStringLiteral("CX,CY,R")},
        {QStringLiteral("boss"), QStringLiteral("A round boss H high on top of the stock."), QStringLiteral("CX,CY,R,H")},
        {QStringLiteral("probe-radius"), QStringLiteral("Radius of the probe's tip (default 0)."), QStringLiteral("R")},
        {QStringLiteral("drop-after"), QStringLiteral("Close the link once after N lines."), QStringLiteral("N")},
        {QStringLiteral("reset-after"), QStringLiteral("Restart by itself once after N lines."), QStringLiteral("N")},
        {QStringLiteral("error-on"), QStringLiteral("Answer line K with error CODE (default 20) instead of running it."),
         QStringLiteral("K[:CODE]")},
        {QStringLiteral("noise"), QStringLiteral("Garble each outgoing byte with probability RATE (0 to 1)."),
         QStringLiteral("RATE")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the noise (default 1)."), QStringLiteral("N")},
        {QStringLiteral("record"), QStringLiteral("Write every line received, in order, to FILE."), QStringLiteral("FILE")},
    });
    // Help is answered here, so that it names the program rather than the path it ran from.
    if (parser.parse(app.arguments()) && parser.isSet(QStringLiteral("help")))
        showNamedHelp(parser);
    // parse() above only records what it found. process() reads the arguments again, and it is the
    // one that reports a bad option or answers --version and then exits.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(QStringLiteral("link")) && !parser.isSet(QStringLiteral("pty")))
        fail(QStringLiteral("--link needs --pty"));

    // Declared before the front ends built on it, so that on return from main they are destroyed
    // first and the simulator last.
    GrblSimulator simulator(readOptions(parser));
    std::unique_ptr<PtyFrontEnd> pty;
    std::unique_ptr<TcpFrontEnd> tcp;
    QString error;
    if (parser.isSet(QStringLiteral("pty"))) {
        pty = std::make_unique<PtyFrontEnd>(simulator);
        if (!pty->open(&error))
            fail(error);
        // The link needs a device to point at, so it is set after open() has succeeded.
        if (parser.isSet(QStringLiteral("link")) && !pty->setLink(parser.value(QStringLiteral("link")), &error))
            fail(error);
        // Connected after open(), so the first path is printed by hand below and this handles
        // later ones. The flush matters when standard output is a pipe, where a line would
        // otherwise sit in the buffer.
        QObject::connect(pty.get(), &PtyFrontEnd::reopened, [](const QString &path) {
            std::printf("%s\n", qPrintable(path));
            std::fflush(stdout);
        });
        std::printf("%s\n", qPrintable(pty->devicePath()));
    }
    if (parser.isSet(QStringLiteral("tcp")) || !pty) {
        const QString listenAddress = parser.isSet(QStringLiteral("tcp")) ? parser.value(QStringLiteral("tcp"))
                                                                 : QStringLiteral("127.0.0.1:30501");
        // Splitting at the last colon leaves those inside an IPv6 address alone: ::1:30501 gives
        // the address ::1 and port 30501. With no colon the index is -1, which the check below
        // refuses.
        const int colon = listenAddress.lastIndexOf(QLatin1Char(':'));
        bool portOk = false;
        const uint port = listenAddress.mid(colon + 1).toUInt(&portOk);
        const QHostAddress address(listenAddress.left(colon));
        // The port is compared while still a uint, because narrowing first would turn 65537 into
        // 1. QHostAddress does not look names up, so a host name leaves it null.
        if (colon <= 0 || !portOk || port > 65535 || address.isNull())
            fail(QStringLiteral("--tcp needs HOST:PORT with a numeric address, for example 127.0.0.1:30501"));
        tcp = std::make_unique<TcpFrontEnd>(simulator);
        if (!tcp->listen(address, quint16(port), parser.isSet(QStringLiteral("allow-remote")), &error))
            fail(error);
        // Shows the address and port that the front end reports, not the text of the option.
        std::printf("listening on %s:%u\n", qPrintable(tcp->address().toString()), unsigned(tcp->port()));
    }
    // Pushes the paths and addresses out before the event loop blocks, so a program reading them
    // through a pipe can connect.
    std::fflush(stdout);
    // A signal that arrives after this but before exec() is not lost: its byte waits in the pipe
    // until the loop runs the notifier.
    quitOnSignals(app);
    simulator.start();
    return app.exec();
}
