/*
 * Reads the argument list in one left-to-right pass and supplies the help and version texts. Help,
 * version or a missing interface name ends the pass at once; otherwise each argument replaces the
 * start-up file left by earlier ones. Nothing is printed here, so output and exit codes stay with
 * the caller.
 */
#include "commandline.h"

namespace {

const QString interfaceOption = QStringLiteral("--interface");

bool isOneOf(const QString &argument, const char *shortForm, const char *longForm)
{
    return argument == QLatin1String(shortForm) || argument == QLatin1String(longForm);
}

} // namespace

// Only our own options are interpreted; Qt's (-platform, -display, ...) and the start-up
// file are left to the application and the window.
WindowCommandLine parseWindowCommandLine(const QStringList &arguments)
{
    WindowCommandLine line;
    // Index 0 holds the program's own name, so reading starts at 1.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (isOneOf(argument, "-h", "--help"))
            return WindowCommandLine{WindowCommandLine::Action::ShowHelp, {}, {}, {}};
        if (isOneOf(argument, "-v", "--version"))
            return WindowCommandLine{WindowCommandLine::Action::ShowVersion, {}, {}, {}};
        if (argument == interfaceOption) {
            if (i + 1 >= arguments.size()) {
                line.action = WindowCommandLine::Action::Refuse;
                line.message = QStringLiteral("--interface needs a name (a serial port, or ETHERNET)");
                return line;
            }
            // The next argument is taken as it stands, even with a leading dash; ++i keeps it from
            // being read again as a file.
            line.interfaceName = arguments.at(++i);
            // In "a.nc --interface ttyUSB0" the last argument is the option's value, so the
            // earlier file is dropped.
            line.startupFile.clear();
        } else if (argument.startsWith(interfaceOption + QLatin1Char('='))) {
            // "--interface" has 11 characters, so mid(12) skips the "=" too. An empty name is not
            // refused here.
            line.interfaceName = argument.mid(interfaceOption.size() + 1);
            line.startupFile.clear();
        } else {
            // With "-platform xcb a.nc" the file becomes empty, then "xcb", then "a.nc": only the
            // last value survives.
            line.startupFile = argument.startsWith(QLatin1Char('-')) ? QString() : argument;
        }
    }
    return line;
}

QString windowUsageText(const QString &programName)
{
    return QStringLiteral(
               "Usage: %1 [options] [FILE]\n"
               "A front end for CNC machines whose controller speaks GRBL 1.1 (grblHAL included).\n"
               "\n"
               "Options:\n"
               "  -h, --help              Show this help and exit.\n"
               "  -v, --version           Show the version and exit.\n"
               "  --interface NAME        Preselect the connection interface: a serial port\n"
               "                          name (for example ttyUSB0), or ETHERNET for a network\n"
               "                          controller at the address of the settings.\n"
               "\n"
               "Arguments:\n"
               "  FILE                    A G-code program (.nc, .ngc, .gcode, .tap, .ncc, .txt)\n"
               "                          to open at start-up; it must be the last argument.\n"
               "\n"
               "Qt's own options (for example -platform, -display) are accepted as well.\n")
        .arg(programName);
}

QString windowVersionText(const QString &programName, const QString &version)
{
    return QStringLiteral("%1 %2\n").arg(programName, version);
}
