// Mirabel as an installed desktop program: what the install puts where, the desktop entry
// and metadata, the command lines of the three executables, the start-up file and the
// words a serial port failure is reported with.
#include "app/commandline.h"
#include "app/application.h"
#include "window/frmmain.h"
#include "link/serialadvice.h"
#include "modalanswerer.h"
#include "pseudoterminal.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using mirabel::test::waitUntil;

namespace {

// Checks the program from outside and from inside. The install, the packaging tools and the three
// executables run as child processes through run(), which gives back an exit code and the merged
// output for the tests to judge. Command line parsing and the serial advice are called directly
// with rows of made-up input, while the start-up file and the serial failures go through a real
// window. The child process tests need a finished build in binaryDir, and a checking tool that is
// not installed leads to a skip, not a failure.
const QString binaryDir = QStringLiteral(MIRABEL_BINARY_DIR);
// Both folders come in as macros from the build, so the tests do not depend on the directory they
// are started from.
const QString sourceDir = QStringLiteral(MIRABEL_SOURCE_DIR);

struct Finished
{
    // Stays at -1 for a program that did not start, ran out of time or crashed. A program that
    // exits by itself on Unix gives 0 to 255, so the two cannot be confused.
    int exitCode = -1;
    // Standard output and standard error together, or the reason if the program did not run to its
    // end.
    QString output;
};

// Runs a program with a bound, without a display unless one is asked for.
Finished run(const QString &program, const QStringList &arguments, bool withoutDisplay = false)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (withoutDisplay) {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Goes as well because it may name a platform plugin that works without a display, and
        // then a program that wrongly opens a window would still pass.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    process.setProcessEnvironment(environment);
    // Tools often explain a failure on standard error; merged, it ends up in the test's failure
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Finished finished;
    // Ten seconds to start and two minutes to finish, so a hanging tool cannot hold up the whole
    // test run.
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to be gone, since a QProcess should not be destroyed while
        // its program is still running.
        process.waitForFinished(5000);
        finished.output = QStringLiteral("did not run to its end: ") + process.errorString();
        return finished;
    }
    // The exit code means nothing after a crash, so it is replaced by -1.
    finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    finished.output = QString::fromLocal8Bit(process.readAll());
    return finished;
}

} // namespace

class tst_Packaging : public QObject
{
    Q_OBJECT

private slots:
    // Installs into a temporary folder that is deleted at the end of the test, so nothing on the
    // system is touched.
    void installPutsEveryFileInItsPlace()
    {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        const Finished install = run(QStringLiteral("cmake"),
                                     {QStringLiteral("--install"), binaryDir, QStringLiteral("--prefix"), prefix.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));

        // Paths relative to the prefix. A file added to the install is checked only once it is
        // listed here.
        const QStringList expected{
            "bin/mirabel", "bin/mirabel-sim", "bin/mirabel-gcode",
            "share/applications/mirabel.desktop",
            "share/mime/packages/mirabel.xml",
            "share/metainfo/io.github.mirabel_cnc.Mirabel.metainfo.xml",
            "share/icons/hicolor/scalable/apps/mirabel.svg",
            "share/icons/hicolor/128x128/apps/mirabel.png",
            "share/mirabel/translations/mirabel_en.qm",
            "share/man/man1/mirabel.1.gz", "share/man/man1/mirabel-sim.1.gz", "share/man/man1/mirabel-gcode.1.gz",
            "share/doc/mirabel/copyright", "share/doc/mirabel/changelog.gz",
        };
        // Also guards the translations check further down: canonicalPath() is empty for a folder
        // that does not exist, and two empty paths would compare as equal.
        for (const QString &file : expected)
            QVERIFY2(QFile::exists(prefix.filePath(file)), qPrintable(file + " was not installed"));
        // Existence says nothing about the permission bits, which an install rule can get wrong.
        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/mirabel"))).isExecutable());

        // An installed program has no translations folder beside it and finds the data folder's.
        QCOMPARE(QDir(translationsFolderFor(prefix.filePath(QStringLiteral("bin")))).canonicalPath(),
                 QDir(prefix.filePath(QStringLiteral("share/mirabel/translations"))).canonicalPath());
        // In the build tree the translations lie beside the program. This path is compared as
        // plain text, so the trailing slash is part of the expected result.
        QCOMPARE(translationsFolderFor(binaryDir + QStringLiteral("/bin")),
                 binaryDir + QStringLiteral("/bin/translations/"));
    }

    void desktopEntryAndMetadataValidate_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("desktop entry") << "desktop-file-validate"
                                       << QStringList{sourceDir + "/packaging/mirabel.desktop"};
        // Without network access the links in the metadata are not followed, so the result does
        // not depend on the connection.
        QTest::newRow("metadata") << "appstreamcli"
                                  << QStringList{"validate", "--no-net",
                                                 sourceDir + "/packaging/io.github.mirabel_cnc.Mirabel.metainfo.xml"};
    }

    void desktopEntryAndMetadataValidate()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        // An absent tool would otherwise look like a failed validation, because run() reports -1
        // for it.
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(tool + " is not installed (scripts/test.sh installs it)"));
        const Finished result = run(tool, arguments);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }

    void theDebianPackagePassesLintian()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("cpack")).isEmpty())
            QSKIP("lintian or cpack is not installed (scripts/test.sh installs them)");
        // The package is written here and not into the build folder, so a package left from an
        // earlier run cannot be counted below.
        QTemporaryDir packageFolder;
        QVERIFY(packageFolder.isValid());
        const Finished pack = run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"),
                                                            QStringLiteral("--config"), binaryDir + "/CPackConfig.cmake",
                                                            QStringLiteral("-B"), packageFolder.path()});
        QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
        const QStringList debs = QDir(packageFolder.path()).entryList({QStringLiteral("*.deb")});
        // Has to hold before first() is called, which needs a list that is not empty.
        QCOMPARE(debs.size(), 1);
        const Finished lint = run(QStringLiteral("lintian"), {packageFolder.filePath(debs.first())});
        // Lintian marks errors with "E: " and warnings with "W: ", and only errors fail the test.
        // The output is split first, so the pattern's ^ stands for the start of each line.
        const QStringList errors = lint.output.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^E: ")));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // Two rows for each of the three programs, six in all, with one more added after the loop.
        for (const char *program : {"mirabel", "mirabel-sim", "mirabel-gcode"}) {
            const QString name = QString::fromLatin1(program);
            // Started by its full path, it still names itself by its file name.
            QTest::newRow(qPrintable(name + " --help")) << name << "--help" << "Usage: " + name + " [options]";
            QTest::newRow(qPrintable(name + " --version")) << name << "--version"
                                                           << name + " " + QStringLiteral(MIRABEL_VERSION);
        }
        // Covers the short form, and looks for an option's own description instead of the usage
        // line.
        QTest::newRow("mirabel -h") << "mirabel" << "-h" << "--interface NAME";
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, program);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        // The last argument takes the display away. A program that set up its window before
        // looking at its options would fail to start here.
        const Finished result = run(binaryDir + "/bin/" + program, {option}, true);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY2(result.output.contains(expected), qPrintable(result.output));
    }

    void windowCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Passed as int, which QTest can store without a metatype declaration; the comparison
        // converts the parsed action the same way.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("interfaceName");
        QTest::addColumn<QString>("startupFile");
        using Action = WindowCommandLine::Action;
        // The first entry is the program's own name, as in argv, and must not be taken for a file.
        QTest::newRow("nothing") << QStringList{"mirabel"} << int(Action::Run) << "" << "";
        QTest::newRow("a file") << QStringList{"mirabel", "part.nc"} << int(Action::Run) << "" << "part.nc";
        QTest::newRow("interface, then a file")
            << QStringList{"mirabel", "--interface", "ETHERNET", "part.nc"} << int(Action::Run) << "ETHERNET" << "part.nc";
        // The last word belongs to --interface and so is not a file. The file named before the
        // option is not taken either: the expected start-up file is empty.
        QTest::newRow("an interface's name is no file")
            << QStringList{"mirabel", "part.nc", "--interface", "ttyUSB0"} << int(Action::Run) << "ttyUSB0" << "";
        QTest::newRow("interface=")
            << QStringList{"mirabel", "--interface=ETHERNET"} << int(Action::Run) << "ETHERNET" << "";
        // An option with its value missing is refused, not read as if no interface had been asked
        // for.
        QTest::newRow("interface without a name") << QStringList{"mirabel", "--interface"} << int(Action::Refuse) << "" << "";
        // When help is asked for, the file given with it is not passed on.
        QTest::newRow("help wins") << QStringList{"mirabel", "part.nc", "--help"} << int(Action::ShowHelp) << "" << "";
        QTest::newRow("version") << QStringList{"mirabel", "-v"} << int(Action::ShowVersion) << "" << "";
    }

    void windowCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, interfaceName);
        QFETCH(QString, startupFile);
        const WindowCommandLine line = parseWindowCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.interfaceName, interfaceName);
        QCOMPARE(line.startupFile, startupFile);
    }

    void aMissingStartupFileIsNamed()
    {
        frmMain window;
        window.show();
        mirabel::test::ModalAnswerer answerer;
        // Queued before the file is opened, because a modal message would hold up
        // openStartupFile() until someone answered it.
        answerer.answer(QMessageBox::Ok);
        const QString missing = QDir::tempPath() + QStringLiteral("/mirabel-no-such-program.nc");
        window.openStartupFile(missing);
        QVERIFY(waitUntil([&] { return answerer.pendingAnswers() == 0; }));
        // One message and no more: a second would mean the same failure was reported twice.
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY2(answerer.seen().first().text.contains(missing), qPrintable(answerer.seen().first().text));
        // A bad file name must not end the program; the window stays open for another file.
        QVERIFY(window.isVisible());
        window.close();
    }

    void serialFailureAdvice_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("readWrite");
        QTest::addColumn<QString>("expected");
        // This row and the next have the same error code. Whether the user may read and write the
        // device decides: without access it is a matter of group membership, with access another
        // program has the port.
        QTest::newRow("no permission") << int(QSerialPort::PermissionError) << true << false << "group uucp";
        QTest::newRow("busy") << int(QSerialPort::PermissionError) << true << true << "in use by another program";
        QTest::newRow("not there") << int(QSerialPort::DeviceNotFoundError) << false << false << "is not there";
        QTest::newRow("went away") << int(QSerialPort::ResourceError) << true << true << "went away";
        // An error the advice has no words for gives an empty text, not a general phrase.
        QTest::newRow("nothing to add") << int(QSerialPort::UnsupportedOperationError) << true << true << "";
    }

    void serialFailureAdvice()
    {
        QFETCH(int, error);
        QFETCH(bool, exists);
        QFETCH(bool, readWrite);
        QFETCH(QString, expected);
        // Filled in by hand, so the rows need no device and no particular group on the machine
        // running them.
        SerialAdvice::DeviceAccess access;
        access.exists = exists;
        access.readWrite = readWrite;
        access.group = QStringLiteral("uucp");
        const QString advice = SerialAdvice::openFailureAdvice(QSerialPort::SerialPortError(error), "ttyUSB0", access);
        // Needs its own branch, since every string contains the empty string and contains() would
        // pass whatever the advice said.
        if (expected.isEmpty())
            QVERIFY(advice.isEmpty());
        else
            QVERIFY2(advice.contains(expected), qPrintable(advice));
    }

    // Through the window, with a real device: one this user may not open, and one that
    // another program holds.
    void serialFailuresAreSaidInWords_data()
    {
        QTest::addColumn<bool>("takeAwayPermission");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no permission") << true << "log out and log in again";
        QTest::newRow("busy") << false << "in use by another program";
    }

    void serialFailuresAreSaidInWords()
    {
        QFETCH(bool, takeAwayPermission);
        QFETCH(QString, expected);
        // Root can open the device whatever its mode, so the failure this row needs would not
        // happen.
        if (takeAwayPermission && geteuid() == 0)
            QSKIP("running as root, whom no file permission stops");
        // Declared before the port and the window, so it is destroyed after both and the device
        // exists as long as they do.
        mirabel::test::PseudoTerminal terminal;   // a serial adapter
        QVERIFY(!terminal.devicePath().isEmpty());
        // Creating the object does not open the port; that happens only in the busy row below.
        QSerialPort holder(terminal.devicePath());
        // Mode 0 takes access away from the owner too, so it works even though this user owns the
        // device. In the other row QSerialPort opens the port exclusively, and that makes the
        // window's own attempt fail.
        if (takeAwayPermission)
            QVERIFY(::chmod(QFile::encodeName(terminal.devicePath()).constData(), 0) == 0);
        else
            QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));

        frmMain window;
        auto *interface = mirabel::test::findWidget<QComboBox>(&window, "comboInterface");
        // The test puts the device into the list itself, so it does not matter whether the
        // window's search for ports would find a pseudo terminal.
        interface->insertItem(0, terminal.devicePath());
        interface->setCurrentIndex(0);
        QTest::mouseClick(mirabel::test::findWidget<QPushButton>(&window, "btnConnect"), Qt::LeftButton);
        // Read straight after the click without waiting, so the failure has to be reported before
        // the click has been dealt with.
        const QString console = mirabel::test::findWidget<QPlainTextEdit>(&window, "txtConsole")->toPlainText();
        QVERIFY2(console.contains(QStringLiteral("Serial port error: ")), qPrintable(console));
        // The prefix checked before this is the same in both rows; this part shows that the right
        // cause was recognised.
        QVERIFY2(console.contains(expected), qPrintable(console));
    }
};

MIRABEL_TEST_MAIN(tst_Packaging)
#include "tst_packaging.moc"
