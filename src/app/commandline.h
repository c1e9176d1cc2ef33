#pragma once

#include <QString>
#include <QStringList>

// What the window's command line asks for. It is read before the GUI exists, so that
// --help and --version work without a display.
struct WindowCommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };

    Action action = Action::Run;
    QString interfaceName;   // --interface: the connection interface to preselect
    QString startupFile;     // the last argument when it is neither an option nor its value
    QString message;         // why the line was refused
};

WindowCommandLine parseWindowCommandLine(const QStringList &arguments);
QString windowUsageText(const QString &programName);
QString windowVersionText(const QString &programName, const QString &version);
