#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

// The parser's help names the program by the path it was started with ("build/bin/x");
// the usage line names it by its file name, as its manual page does.
[[noreturn]] inline void showNamedHelp(const QCommandLineParser &parser)
{
    const QString startedAs = QCoreApplication::arguments().value(0);
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage + startedAs))
        text.replace(usage.size(), startedAs.size(), QFileInfo(startedAs).fileName());
    std::fputs(qPrintable(text), stdout);
    std::exit(0);
}
