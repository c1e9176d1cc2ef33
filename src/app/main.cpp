/*
 * Parses the command line first and starts the GUI only for a plain run. Help, version and refused
 * lines are answered on the console and end the process. Otherwise the application is set up
 * before the window is built, and the event loop's result becomes the exit code.
 */
#include "application.h"
#include "commandline.h"
#include "window/frmmain.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Help and version need no display, so they are answered before the GUI starts.
int answerWithoutWindow(const WindowCommandLine &line, const QString &programName)
{
    switch (line.action) {
    case WindowCommandLine::Action::ShowHelp:
        std::fputs(qPrintable(windowUsageText(programName)), stdout);
        return 0;
    case WindowCommandLine::Action::ShowVersion:
        std::fputs(qPrintable(windowVersionText(programName, mirabelVersion())), stdout);
        return 0;
    // Refuse ends here, since main keeps Run away: the reason goes to stderr with exit code 1.
    default:
        std::fprintf(stderr, "%s: %s\n", qPrintable(programName), qPrintable(line.message));
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = rawArguments(argc, argv);
    const WindowCommandLine line = parseWindowCommandLine(arguments);
    if (line.action != WindowCommandLine::Action::Run)
        return answerWithoutWindow(line, QFileInfo(arguments.value(0, QStringLiteral("mirabel"))).fileName());

    QApplication app(argc, argv);
    setupApplication(app);

    int exitCode;
    {
        // The inner block destroys the window while the application object still exists; exitCode
        // sits outside to outlive it.
        frmMain window;
        if (!line.interfaceName.isEmpty())
            window.preselectInterface(line.interfaceName);
        window.openStartupFile(line.startupFile);
        window.show();
        exitCode = app.exec();
    }
    return exitCode;
}
