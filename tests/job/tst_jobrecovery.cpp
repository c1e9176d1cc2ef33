// A job stopped halfway and taken up again, end to end: the real window streams a program
// file to the virtual controller, the job is stopped by a lost link, a controller reset or a
// killed window process, and the journal's row is held against what the controller received.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "dialogue/jobjournal.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "windowlink.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using mirabel::test::ControllerFixture;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

namespace {

constexpr int stateColumn = 2;
// Counts the two setup lines as well, so the program holds 238 moves. The tests that stop a job
// rely on it being cut off before all rows are answered.
constexpr int programRows = 240;
// Its presence makes main() run as the child window. Its value carries host, port and program path
// in that order, joined by commas, so none of the three may contain a comma.
const char childVariable[] = "MIRABEL_RECOVERY_CHILD";

// Short moves back and forth, one a row, so that the controller's record shows every row.
QStringList programLines()
{
    // Two setup lines come first, so the loop starts at 2: row 2 is "G1 X0 Y2" and row 3 is "G1
    // X20 Y3". Y is the row's index, which makes each line unique, so a received line belongs to
    // one row.
    QStringList lines{QStringLiteral("G21 G90"), QStringLiteral("G1 F1200")};
    for (int i = lines.size(); i < programRows; ++i)
        lines << QStringLiteral("G1 X%1 Y%2").arg(i % 2 ? 20 : 0).arg(i);
    return lines;
}

// Keeps, in order of arrival, the received lines that equal a program line, and so drops whatever
// else the window sends, such as $X. A row sent twice is listed twice. The index from counts raw
// received lines, not program rows: callers take it from receivedLines().size() before an action
// to see only what followed.
QStringList receivedProgramLines(const mirabel::sim::GrblSimulator &sim, int from = 0)
{
    const QStringList program = programLines();
    QStringList lines;
    const QByteArrayList received = sim.receivedLines();
    for (int i = from; i < received.size(); ++i) {
        const QString line = QString::fromLatin1(received.at(i));
        if (program.contains(line, Qt::CaseInsensitive))
            lines << line;
    }
    return lines;
}

// Returns an empty path when the file cannot be opened. The name is fixed and opening for writing
// truncates, so a second call puts a changed program back to its first content.
QString writeProgram(const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("part.nc"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(programLines().join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return path;
}

void dropFile(frmMain &window, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
}

// The window a killed process leaves behind: it connects to the controller named in its
// environment, streams the program and runs until it is killed.
int runChildWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    frmMain window;
    window.show();
    const QStringList controller = qEnvironmentVariable(childVariable).split(QLatin1Char(','));
    mirabel::test::chooseNetworkController(window, controller.value(0), quint16(controller.value(1).toUInt()));
    QTest::mouseClick(mirabel::test::findWidget<QPushButton>(&window, "btnConnect"), Qt::LeftButton);
    const auto *status = mirabel::test::findWidget<QLineEdit>(&window, "txtStatus");
    if (!waitUntil([&] { return status->text() == QLatin1String("Idle"); }, 10000))
        return 2;
    window.openStartupFile(controller.value(2));
    QTest::mouseClick(mirabel::test::findWidget<QAbstractButton>(&window, "cmdFileSend"), Qt::LeftButton);
    return app.exec();
}

} // namespace

// Each test gets a fresh window and answerer from init() and starts its own controller, because
// the fault to inject is part of the controller's options. The folder and the program file in it
// are shared by the whole run.
class tst_JobRecovery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;
    std::unique_ptr<ModalAnswerer> answerer;
    QTemporaryDir folder;
    QString programPath;

    mirabel::sim::GrblSimulator *sim() const { return controller->simulator(); }
    QAbstractItemModel *table() { return mirabel::test::findWidget<QAbstractItemView>(window.get(), "tblProgram")->model(); }
    QString cell(int row, int column) { return table()->index(row, column).data().toString(); }
    QDialog *prompt() { return window->findChild<QDialog *>(QStringLiteral("jobRecoveryPrompt")); }
    bool promptShown() { return prompt() && prompt()->isVisible(); }
    QString promptText() { return prompt()->findChild<QLabel *>(QStringLiteral("lblJobRecovery"))->text(); }
    QPushButton *promptButton(const char *name) { return prompt()->findChild<QPushButton *>(QLatin1String(name)); }
    // Reads the file on each call, so the tests see what the window has put on disk and not its
    // state in memory.
    std::optional<JobJournal> journal() { return JobJournalFile::read(window->journalPath()); }

    int processedRows()
    {
        // Counts rows and does not look for the last one. As rows are answered in order, a count
        // of 60 means rows 0 to 59, so the same number is also the index of the first unanswered
        // row.
        int count = 0;
        for (int row = 0; row < programRows; ++row)
            count += cell(row, stateColumn) == QLatin1String("Processed");
        return count;
    }

    void startController(const mirabel::sim::SimOptions &options)
    {
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Tcp, options);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
    }

    void newWindow()
    {
        // The old answerer goes before its window is replaced, and the new one is made once the
        // new window is exposed. The assignment builds the new window before it destroys an old
        // one.
        answerer.reset();
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        answerer = std::make_unique<ModalAnswerer>();
    }

    // Answers to the boxes a job may raise have to be queued with the answerer before this call,
    // since the job is already under way when it returns.
    void connectAndStream(const mirabel::sim::SimOptions &options)
    {
        startController(options);
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        dropFile(*window, programPath);
        // The table holds one empty row after the program, so 240 program rows make a row count of
        // 241.
        QCOMPARE(table()->rowCount() - 1, programRows);
        QTest::mouseClick(mirabel::test::findWidget<QAbstractButton>(window.get(), "cmdFileSend"), Qt::LeftButton);
    }

    // The journal never claims a row the controller did not receive, and names the last one
    // the window saw answered.
    void verifyJournalAgainstController(const JobJournal &stopped, int lastAnsweredRow)
    {
        QVERIFY(!stopped.done);
        QCOMPARE(stopped.programPath, programPath);
        QCOMPARE(stopped.lastCertainRow, lastAnsweredRow);
        const QStringList received = receivedProgramLines(*sim());
        const QStringList program = programLines();
        // The controller may hold rows whose answers the window never saw, so more is allowed and
        // fewer is not. With last certain row 59 at least 60 rows must have arrived, which also
        // keeps at(row) below in range.
        QVERIFY(received.size() > stopped.lastCertainRow);
        for (int row = 0; row <= stopped.lastCertainRow; ++row)
            QCOMPARE(received.at(row).toUpper(), program.at(row).toUpper());
    }

    // Resume from the prompt: the restart commands are shown and confirmed, then the job runs
    // from the row after the last certain one to the end.
    void resumeToTheEnd(int fromRow)
    {
        QVERIFY(waitUntil([&] { return promptShown() && promptButton("btnJobRecoveryResume")->isEnabled(); }, 10000));
        // A controller reset while the machine moved comes back in Alarm: unlocked as an operator would.
        const auto *status = mirabel::test::findWidget<QLineEdit>(window.get(), "txtStatus");
        QVERIFY(waitUntil([&] { return status->text() == QLatin1String("Idle") || status->text() == QLatin1String("Alarm"); },
                          10000));
        if (status->text() == QLatin1String("Alarm")) {
            mirabel::test::typeCommand(*window, QStringLiteral("$X"));
            QVERIFY(waitUntil([&] { return status->text() == QLatin1String("Idle"); }, 10000));
        }
        // The spin box counts rows from 1 and fromRow from 0: index 60 is shown as 61.
        QCOMPARE(prompt()->findChild<QSpinBox *>(QStringLiteral("spnJobRecoveryRow"))->value(), fromRow + 1);
        const int linesBefore = sim()->receivedLines().size();
        // Both answers are queued before the click, because a modal box opened by it keeps click()
        // from returning until the box is answered.
        answerer->answer(QMessageBox::Ok);   // the restart commands
        answerer->answer(QMessageBox::Ok);   // job done
        promptButton("btnJobRecoveryResume")->click();
        // The second answer is used up by the box that reports the job done, so an empty queue
        // marks the end of the job.
        QVERIFY2(waitUntil([&] { return answerer->pendingAnswers() == 0; }, 30000),
                 qPrintable(prompt()->findChild<QLabel *>(QStringLiteral("lblJobRecoveryProblem"))->text()
                            + QStringLiteral(" seen: ") + QString::number(answerer->seen().size()) + QStringLiteral(" ")
                            + answerer->seen().last().text + QStringLiteral(" processed: ")
                            + QString::number(processedRows())));
        QVERIFY(answerer->seen().at(answerer->seen().size() - 2).text.contains(QStringLiteral("Following commands")));
        QVERIFY(!promptShown());
        const QStringList program = programLines();
        // The whole lists are compared, so a row left out, repeated or out of order fails. From
        // index 60 the controller must receive exactly the 180 rows 60 to 239.
        QCOMPARE(receivedProgramLines(*sim(), linesBefore).join(QLatin1Char('\n')).toUpper(),
                 program.mid(fromRow).join(QLatin1Char('\n')).toUpper());
        QVERIFY(journal()->done);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("MIRABEL_TEST_CONTROLLER"))
            QSKIP("the faults are injected by, and the rows checked against, the virtual controller");
        programPath = writeProgram(folder);
        QVERIFY(!programPath.isEmpty());
    }

    void init()
    {
        mirabel::test::forgetSavedSettings();
        newWindow();
    }

    void cleanup()
    {
        // The window is destroyed while the controller still runs, so the end of a test does not
        // look like a lost link to it.
        answerer.reset();
        window.reset();
        controller.reset();
    }

    void aJobThatEndsLeavesNothingToResume()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 400;
        answerer->answer(QMessageBox::Ok);
        connectAndStream(options);
        QVERIFY(waitUntil([&] { return answerer->pendingAnswers() == 0; }, 30000));
        QVERIFY(journal() && journal()->done);
        newWindow();
        // Lets events already queued by the new window run, so that a prompt posted at the start
        // would be visible to the check.
        QTest::qWait(0);
        QVERIFY(!promptShown());
    }

    void aLostLinkOffersTheRowAfterTheLastCertainOne()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.dropAfter = 60;
        answerer->answer(QMessageBox::Ok);   // the job stopped
        connectAndStream(options);
        QVERIFY(waitUntil([&] { return promptShown(); }, 30000));
        const int answered = processedRows();
        QVERIFY(answered > 0 && answered < programRows);
        // The count is also the index of the next row, and the prompt counts from 1: with rows 0
        // to 59 answered it must offer row 61.
        QVERIFY2(promptText().contains(QStringLiteral("Resume from row %1.").arg(answered + 1)), qPrintable(promptText()));
        QVERIFY(promptText().contains(QStringLiteral("connection to the controller was lost")));
        verifyJournalAgainstController(*journal(), answered - 1);

        // Resume needs the controller: refused with a word, the prompt stays.
        promptButton("btnJobRecoveryResume")->click();
        QVERIFY(prompt()->findChild<QLabel *>(QStringLiteral("lblJobRecoveryProblem"))->text().contains(
            QStringLiteral("Connect")));
        QVERIFY(promptShown());

        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        // Offered again after the connect, with the offsets compared.
        QVERIFY(waitUntil([&] { return promptText().contains(QStringLiteral("work offsets are as they were")); },
                          10000));
        resumeToTheEnd(answered);
    }

    void aControllerResetOffersTheJobBackAtOnce()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.resetAfter = 60;
        answerer->answer(QMessageBox::Ok);   // the job stopped
        connectAndStream(options);
        QVERIFY(waitUntil([&] { return promptShown(); }, 30000));
        QVERIFY(promptText().contains(QStringLiteral("restarted by itself")));
        verifyJournalAgainstController(*journal(), processedRows() - 1);
        resumeToTheEnd(processedRows());
    }

    void aChangedFileIsNotResumedFrom()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.dropAfter = 60;
        answerer->answer(QMessageBox::Ok);
        connectAndStream(options);
        QVERIFY(waitUntil([&] { return promptShown(); }, 30000));
        QFile file(programPath);
        QVERIFY(file.open(QIODevice::Append));
        file.write("G0 Z5\r\n");
        file.close();
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        QVERIFY(waitUntil([&] { return promptText().contains(QStringLiteral("has changed")); }, 10000));
        QVERIFY(!promptButton("btnJobRecoveryResume")->isEnabled());
        const int linesBefore = sim()->receivedLines().size();
        promptButton("btnJobRecoveryForget")->click();
        QVERIFY(journal()->done);
        QVERIFY(receivedProgramLines(*sim(), linesBefore).isEmpty());
        // The path is shared with the test that follows, so the appended line has to go.
        writeProgram(folder);
    }

    // The window's process killed in the middle of a job: the journal on disk is whole, and
    // the next start offers the job back from a row the controller certainly ran.
    void aKilledWindowIsOfferedBackAtTheNextStart()
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 20;
        startController(options);
        window.reset();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childVariable), QStringLiteral("%1,%2,%3").arg(controller->host())
                                                             .arg(controller->port())
                                                             .arg(programPath));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(10000));
        const QString journalPath = JobJournalFile::defaultPath();
        // The child's table cannot be read from here, so its progress is followed through the
        // journal file. Row index 40 out of 239 leaves most of the job still to run.
        QVERIFY(waitUntil([&] {
            const auto running = JobJournalFile::read(journalPath);
            return running && running->lastCertainRow >= 40;
        }, 30000));
        // kill() ends the process without running its destructors or close handling. Waiting for
        // its end makes sure the child no longer writes to the journal when it is read below.
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        // Slow enough to be caught mid-job; the rest may run at the tests' usual pace.
        sim()->setSpeed(ControllerFixture::defaultOptions().speed);

        const std::optional<JobJournal> stopped = JobJournalFile::read(journalPath);
        QVERIFY(stopped && !stopped->done);
        // A killed window had no chance to record why the job stopped. This empty reason goes with
        // the prompt's words about a crash or a power loss.
        QVERIFY(stopped->stopReason.isEmpty());
        newWindow();
        QVERIFY(waitUntil([&] { return promptShown(); }, 5000));
        QVERIFY2(promptText().contains(QStringLiteral("crash or a power loss")), qPrintable(promptText()));
        // Two steps lie between the numbers: on to the row after the last certain one, then to
        // counting from 1. Last certain index 40 gives "row 42".
        QVERIFY(promptText().contains(QStringLiteral("Resume from row %1.").arg(stopped->lastCertainRow + 2)));
        const QStringList received = receivedProgramLines(*sim());
        QVERIFY(received.size() > stopped->lastCertainRow);

        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        resumeToTheEnd(stopped->lastCertainRow + 1);
    }
};

int main(int argc, char *argv[])
{
    // The child takes its branch before the test run is set up, since it builds its own
    // QApplication and a process may have just one.
    if (qEnvironmentVariableIsSet(childVariable))
        return runChildWindow(argc, argv);
    mirabel::test::isolateSettings();
    // QApplication removes the arguments it recognises, so it is shown only the program name and
    // runTests() gets the full list. It keeps a reference to this count, which must live as long
    // as app.
    int applicationArgc = 1;
    QApplication app(applicationArgc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_JobRecovery testObject;
    QTEST_SET_MAIN_SOURCE_PATH
    return mirabel::test::runTests(testObject, argc, argv);
}

#include "tst_jobrecovery.moc"
