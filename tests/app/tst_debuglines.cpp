// What the real program prints when an operator starts it from a terminal: none of its
// debug lines, unless a logging rule asks for them.
#include "testsupport.h"
#include "xwindows.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString executable = QStringLiteral(MIRABEL_BINARY_DIR "/bin/mirabel");
const QString exampleProgram = QStringLiteral(MIRABEL_SOURCE_DIR "/examples/square_arcs.nc");

} // namespace

// Runs the executable as a separate process and judges its merged output. runProgram() reports its
// own trouble as lines starting with "failure: ", so a case checks failures() first and then looks
// at debugLines().
class tst_DebugLines : public QObject
{
    Q_OBJECT

private:
    // Starts a copy of the program in its own folder (test.ini is written beside it) with its
    // own settings, waits for its window and, when given, for a line of its output; then
    // closes the window and returns everything it printed, one message a line.
    QStringList runProgram(const QString &rules, const QString &awaitedLine)
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("mirabel"));
        if (!QFile::copy(executable, copy))
            return {QStringLiteral("failure: the program could not be copied")};
        QDir().mkpath(folder.filePath(QStringLiteral("config")));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The window is looked for through X11, so the program must use that platform whatever the
        // session would choose.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        // Fixes how a line starts, such as "debug mirabel.view: preparing vectors"; the filters
        // and the expected texts below depend on this form.
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category}: %{message}"));
        // A rule inherited from the tester's shell would turn lines on or off in the case that
        // sets none.
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (!rules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);

        QProcess process;
        process.setProcessEnvironment(environment);
        // Qt's messages go to standard error by default; merging the channels lets one read
        // collect everything.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(copy, {exampleProgram});
        QString output;
        const auto read = [&] { output += QString::fromUtf8(process.readAll()); };
        // A window that does not appear in 20 seconds is only remembered here, so that the process
        // is still ended in the one place below.
        const bool shown = mirabel::test::waitUntil([&] { return mirabel::test::hasShownWindow(process.processId()); },
                                                    20000);
        const bool awaited = awaitedLine.isEmpty()
                             || mirabel::test::waitUntil([&] { read(); return output.contains(awaitedLine); }, 20000);
        const bool closed = shown && mirabel::test::closeShownWindows(process.processId());
        // When the close request could not be made, the wait is skipped and the process killed at
        // once. The second wait lets it end before the QProcess object goes.
        if (!closed || !process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
            return {QStringLiteral("failure: the window did not close")};
        }
        // Picks up what was printed since the last read, including anything written while the
        // window closed.
        read();
        QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Added to the output instead of replacing it, so the message of a failed check still
        // shows what the program did print.
        if (!awaited)
            lines << QStringLiteral("failure: no line %1").arg(awaitedLine);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            lines << QStringLiteral("failure: exit code %1").arg(process.exitCode());
        return lines;
    }

    static QStringList debugLines(const QStringList &lines)
    {
        // The anchor matters: without it, a message of another type that merely contains "debug "
        // would count.
        return lines.filter(QRegularExpression(QStringLiteral("^debug ")));
    }

    static QStringList failures(const QStringList &lines)
    {
        return lines.filter(QRegularExpression(QStringLiteral("^failure: ")));
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the other test functions as well.
        if (!mirabel::test::displayAvailable())
            QSKIP("the program's window needs a display");
    }

    void aNormalStartPrintsNoDebugLines()
    {
        const QStringList lines = runProgram(QString(), QString());
        QVERIFY2(failures(lines).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(debugLines(lines), QStringList());
    }

    // Every debug line belongs to one of the program's categories, which the rule turns on.
    void theRuleTurnsThemOn_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // Messages without a category of their own carry "default", so that prefix must not appear
        // even with all of the program's categories on.
        QTest::newRow("all") << "mirabel.*.debug=true"
                             << QStringList{"debug mirabel.window: 我是读配置", "debug mirabel.view: preparing vectors",
                                            "debug mirabel.view: shader program created",
                                            "debug mirabel.program: reseting gp"}
                             << QStringList{"debug default:"};
        QTest::newRow("the window only") << "mirabel.window.debug=true"
                                         << QStringList{"debug mirabel.window: 我是读配置", "debug mirabel.window: 我是写配置"}
                                         << QStringList{"debug default:", "debug mirabel.view:", "debug mirabel.program:"};
    }

    void theRuleTurnsThemOn()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        // The awaited line must be one the rule lets through. "preparing vectors" belongs to
        // mirabel.view, so waiting for it in the window-only row would run into the 20 second
        // limit.
        const QString awaited = rules.startsWith(QLatin1String("mirabel.*")) ? QStringLiteral("preparing vectors")
                                                                            : QStringLiteral("我是读配置");
        const QStringList lines = runProgram(rules, awaited);
        QVERIFY2(failures(lines).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        const QStringList debug = debugLines(lines);
        // filter() matches a part of a line, so the category and the start of the message are
        // checked while the rest may vary.
        for (const QString &line : expected)
            QVERIFY2(!debug.filter(line).isEmpty(), qPrintable(line + QLatin1String(" in:\n") + debug.join(QLatin1Char('\n'))));
        for (const QString &start : absent)
            QVERIFY2(debug.filter(start).isEmpty(), qPrintable(debug.filter(start).join(QLatin1Char('\n'))));
    }
};

MIRABEL_TEST_MAIN(tst_DebugLines)
#include "tst_debuglines.moc"
