// Jobs end to end: the real window streams programs to the virtual controller over a real
// pseudo-terminal (plain lines) and over real loopback TCP (framed packets).
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "widgets/combobox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>

using mirabel::test::ControllerFixture;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;
using mirabel::sim::GrblSimulator;

Q_DECLARE_METATYPE(ControllerFixture::Transport)

enum class Fault { LinkDropped, ControllerRestarts, OperatorDisconnects };
Q_DECLARE_METATYPE(Fault)

namespace {

constexpr int stateColumn = 2;
constexpr int responseColumn = 3;
constexpr int commandColumn = 1;

// A program of short moves back and forth, long enough to be caught running.
QStringList shuttleProgram(int rows, int feed)
{
    QStringList lines{QStringLiteral("G21 G90"), QStringLiteral("G1 F%1").arg(feed)};
    for (int i = lines.size(); i < rows; ++i)
        lines << QStringLiteral("G1 X%1 Y%2").arg(i % 2 ? 20 : 0).arg(i % 4 < 2 ? 0 : 10);
    return lines;
}

QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' '));
}

// When the controller sent its status reports, to tell the query interval from outside.
class ReportTimes
{
public:
    enum Bound { Below, AtLeast };

    explicit ReportTimes(GrblSimulator &simulator)
    {
        m_clock.start();
        m_connection = QObject::connect(&simulator, &GrblSimulator::lineOut, [this](const QByteArray &line) {
            if (line.startsWith('<'))
                m_times << m_clock.elapsed();
        });
    }
    ~ReportTimes() { QObject::disconnect(m_connection); }

    void clear() { m_times.clear(); }

    // The last three gaps between reports all below (or all at least) boundMs.
    bool lastGaps(Bound bound, qint64 boundMs) const
    {
        if (m_times.size() < 4)
            return false;
        for (int i = m_times.size() - 3; i < m_times.size(); ++i) {
            const qint64 gap = m_times.at(i) - m_times.at(i - 1);
            if ((gap >= boundMs) != (bound == AtLeast))
                return false;
        }
        return true;
    }

private:
    QElapsedTimer m_clock;
    QList<qint64> m_times;
    QMetaObject::Connection m_connection;
};

} // namespace

class tst_Job : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;
    std::unique_ptr<ModalAnswerer> answerer;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    GrblSimulator *sim() const { return controller->simulator(); }
    QAbstractItemModel *table() { return widget<QAbstractItemView>("tblProgram")->model(); }
    QString status() { return widget<QLineEdit>("txtStatus")->text(); }
    QString console() { return widget<QPlainTextEdit>("txtConsole")->toPlainText(); }
    frmSettings *settings() { return window->findChild<frmSettings *>(); }
    bool jobRunning() { return widget<QAbstractButton>("cmdFileAbort")->isEnabled(); }
    int programRows() { return table()->rowCount() - 1; }
    QString cell(int row, int column) { return table()->index(row, column).data().toString(); }

    int rowsInState(const QString &state)
    {
        int count = 0;
        for (int row = 0; row < programRows(); ++row)
            count += cell(row, stateColumn) == state;
        return count;
    }

    bool seenBox(const QString &text)
    {
        for (const ModalAnswerer::Seen &box : answerer->seen()) {
            if (box.text.contains(text))
                return true;
        }
        return false;
    }

    // The program lines the controller received (the parser tick's "$G" queries left out).
    QStringList programLinesReceived(int from = 0)
    {
        QStringList lines;
        const QByteArrayList received = sim()->receivedLines();
        for (int i = from; i < received.size(); ++i) {
            const QString line = QString::fromLatin1(received.at(i));
            if (line != QLatin1String("$G"))
                lines << line;
        }
        return lines;
    }

    // The rows as the controller gets them: without comments, comment-only rows left out.
    QStringList programCommands()
    {
        QStringList commands;
        for (int row = 0; row < programRows(); ++row) {
            const QString words = programRowToSend(cell(row, commandColumn)).toUpper();
            if (!words.isEmpty())
                commands << words;
        }
        return commands;
    }

    static void addTransports()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::newRow("pty") << ControllerFixture::Transport::Serial;
        QTest::newRow("tcp") << ControllerFixture::Transport::Tcp;
    }

    void startController(ControllerFixture::Transport transport,
                         const mirabel::sim::SimOptions &options = ControllerFixture::defaultOptions())
    {
        controller = std::make_unique<ControllerFixture>(transport, options);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
    }

    void selectController() { mirabel::test::chooseController(*window, *controller); }

    void clickConnect() { QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton); }

    // Connects and waits until the controller is ready and its parser state is known.
    void connectWindow()
    {
        selectController();
        clickConnect();
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle") || status() == QLatin1String("Alarm"); },
                          10000));
        // Another controller keeps an alarm an earlier test left behind: unlock it.
        if (status() == QLatin1String("Alarm")) {
            typeCommand(QStringLiteral("$X"));
            QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        }
        if (sim())
            QVERIFY(waitUntil([&] { return sim()->receivedLines().contains("$G"); }, 5000));
        QVERIFY(waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, 5000));
    }

    void typeCommand(const QString &text) { mirabel::test::typeCommand(*window, text); }

    void drop(QMimeData &data)
    {
        // A drop goes to the widget that accepted the drag's entry, as in a real drag.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }

    void loadProgram(const QStringList &lines)
    {
        QMimeData data;
        data.setText(lines.join(QLatin1Char('\n')));
        drop(data);
        QCOMPARE(programRows(), lines.size());
    }

    void loadProgramFile(const QString &fileName)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fileName)});
        drop(data);
        QVERIFY(programRows() > 0);
    }

    void clickSend() { QTest::mouseClick(widget<QAbstractButton>("cmdFileSend"), Qt::LeftButton); }

    bool waitForJobDone(int timeoutMs)
    {
        return waitUntil([&] { return seenBox(QStringLiteral("Job done.\nTime elapsed: ")) && !jobRunning(); },
                         timeoutMs);
    }

    // Every program row answered "ok", and the controller got exactly the program, in order.
    void verifyStreamedWhole(int firstLineOfJob = 0)
    {
        QCOMPARE(rowsInState(QStringLiteral("Processed")), programRows());
        // A program end is answered with its message before the "ok"; a comment-only row is
        // never sent and has no reply.
        for (int row = 0; row < programRows(); ++row) {
            const bool sent = !programRowToSend(cell(row, commandColumn)).isEmpty();
            QVERIFY2(!sent || cell(row, responseColumn) == QLatin1String("ok")
                         || cell(row, responseColumn) == QLatin1String("[MSG:Pgm End]; ok"),
                     qPrintable(cell(row, responseColumn)));
            QVERIFY(sent || cell(row, responseColumn).isEmpty());
        }
        if (!sim())
            return;
        QCOMPARE(programLinesReceived(firstLineOfJob), programCommands());
        QCOMPARE(sim()->bytesLost(), qint64(0));
    }

private slots:
    void init()
    {
        mirabel::test::forgetSavedSettings();
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        answerer = std::make_unique<ModalAnswerer>();
    }

    void cleanup()
    {
        answerer.reset();
        window.reset();
        controller.reset();
    }

    void oneLineJobIsDoneAfterItsReplyAndIdle_data() { addTransports(); }
    void oneLineJobIsDoneAfterItsReplyAndIdle()
    {
        QFETCH(ControllerFixture::Transport, transport);
        startController(transport);
        connectWindow();
        loadProgram({QStringLiteral("G0 X5")});
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(jobRunning());
        QVERIFY(waitForJobDone(10000));
        QCOMPARE(cell(0, stateColumn), QStringLiteral("Processed"));
        QCOMPARE(cell(0, responseColumn), QStringLiteral("ok"));
        QVERIFY(widget<QAbstractButton>("cmdFileSend")->isEnabled());
    }

    void jobWithoutMotionEndsToo()
    {
        // No Run state is ever seen: the job still ends once Idle follows its last reply.
        startController(ControllerFixture::Transport::Serial);
        connectWindow();
        loadProgram({QStringLiteral("G21"), QStringLiteral("(setup only)"), QStringLiteral("G90")});
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(10000));
        verifyStreamedWhole();
    }

    void commentMentioningAProgramEndDoesNotEndTheJob()
    {
        startController(ControllerFixture::Transport::Tcp);
        connectWindow();
        // The dwell after the comment shows the machine Idle in the middle of the program.
        QStringList program = shuttleProgram(40, 1200);
        program.insert(5, QStringLiteral("(M30 follows at the end)"));
        program.insert(6, QStringLiteral("G4 P10"));
        loadProgram(program);
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(20000));
        verifyStreamedWhole();
    }

    void corpusProgramStreamsEveryRowInOrder_data() { addTransports(); }
    void corpusProgramStreamsEveryRowInOrder()
    {
        QFETCH(ControllerFixture::Transport, transport);
        MIRABEL_REQUIRE_CORPUS_FILE(fileName, "cncjs_jscut_jsdc_laser_m3s.gcode");
        startController(transport);
        connectWindow();
        loadProgramFile(fileName);
        QVERIFY(programRows() >= 2000);
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(120000));
        verifyStreamedWhole();
    }

    void shortRowsStreamWholeAtTheControllersPace_data() { addTransports(); }
    void shortRowsStreamWholeAtTheControllersPace()
    {
        // The controller at its fastest answers far sooner than the sender's 30 ms tick, so the
        // sender writes after the replies: every byte must still arrive once and in order.
        QFETCH(ControllerFixture::Transport, transport);
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = 1000;
        startController(transport, options);
        connectWindow();
        QStringList program{QStringLiteral("G21 G90 G1 F3000")};
        static const char *const corners[] = {"X1 Y0", "X1 Y1", "X0 Y1", "X0 Y0"};
        for (int i = 1; i < 1500; ++i)
            program << QStringLiteral("G1 %1 Z-0.%2").arg(QLatin1String(corners[i % 4])).arg(i % 10);
        loadProgram(program);
        const int firstLineOfJob = sim() ? sim()->receivedLines().size() : 0;
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(120000));
        verifyStreamedWhole(firstLineOfJob);
    }

    void rowsAfterAProgramEndAreNeverSent_data() { addTransports(); }
    void rowsAfterAProgramEndAreNeverSent()
    {
        QFETCH(ControllerFixture::Transport, transport);
        startController(transport);
        connectWindow();
        QStringList program = shuttleProgram(12, 1200);
        program << QStringLiteral("M30");
        for (int i = 0; i < 6; ++i)
            program << QStringLiteral("G0 X%1").arg(50 + i);
        loadProgram(program);
        const int firstLineOfJob = sim() ? sim()->receivedLines().size() : 0;
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(20000));

        const int programEnd = program.indexOf(QStringLiteral("M30"));
        QCOMPARE(rowsInState(QStringLiteral("Processed")), programEnd + 1);
        QCOMPARE(rowsInState(QStringLiteral("In queue")), programRows() - programEnd - 1);
        QVERIFY(waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, 5000));
        if (sim())
            QCOMPARE(programLinesReceived(firstLineOfJob), programCommands().mid(0, programEnd + 1));
    }

    void lostRepliesHoldTheJobAndAskTheOperator_data()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::addColumn<QString>("button");
        QTest::newRow("pty, continue") << ControllerFixture::Transport::Serial << "Continue";
        QTest::newRow("tcp, abort") << ControllerFixture::Transport::Tcp << "Abort";
    }

    void lostRepliesHoldTheJobAndAskTheOperator()
    {
        QFETCH(ControllerFixture::Transport, transport);
        QFETCH(QString, button);
        if (qEnvironmentVariableIsSet("MIRABEL_TEST_CONTROLLER"))
            QSKIP("the lost reply is made by the virtual controller");
        startController(transport);
        connectWindow();
        loadProgram(shuttleProgram(300, 6000));
        const int firstLineOfJob = sim()->receivedLines().size();

        // Every question about lost replies gets the row's button, the job's end its Ok; any
        // other box is closed and remembered. A timer answers, since it also runs while a box
        // holds the event loop.
        QStringList otherBoxes;
        QTimer operatorAnswers;
        connect(&operatorAnswers, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || answerer->pendingAnswers() > 0)
                return;
            if (box->text().contains(QLatin1String("no reply came for row"))) {
                answerer->answer(button);
            } else if (box->text().startsWith(QLatin1String("Job done."))) {
                answerer->answer(QMessageBox::Ok);
            } else {
                otherBoxes << box->text();
                box->reject();
            }
        });
        operatorAnswers.start(20);

        // A reply lost on the way back, once the job is well under way: the same loss on
        // every run, where random noise might lose nothing before the job ends.
        window->parserTickTimer().stop();
        clickSend();
        QVERIFY(waitUntil([&] { return sim()->receivedLines().size() >= firstLineOfJob + 30; }, 30000));
        sim()->loseNextReplies(1);
        QVERIFY(waitUntil([&] { return seenBox(QStringLiteral("no reply came for row")); }, 60000));

        if (button == QLatin1String("Abort")) {
            QVERIFY(waitUntil([&] { return !jobRunning(); }, 20000));
            QVERIFY(!seenBox(QStringLiteral("Job done.")));
        } else {
            // Continue: the job goes on from the next row and ends.
            QVERIFY(waitUntil([&] { return seenBox(QStringLiteral("Job done.")) && !jobRunning(); }, 60000));
            // Nothing was sent twice: the controller got each row once, in order.
            QCOMPARE(programLinesReceived(firstLineOfJob), programCommands());
        }
        QVERIFY2(otherBoxes.isEmpty(), qPrintable(otherBoxes.join(QLatin1Char('\n'))));
    }

    void jobStartIsRefusedUntilTheControllerIsReady()
    {
        startController(ControllerFixture::Transport::Serial);
        loadProgram({QStringLiteral("G0 X1")});
        selectController();
        clickConnect();
        // The reset has just been sent; its banner has not been read yet.
        clickSend();
        QVERIFY(!jobRunning());
        QVERIFY(console().contains(QStringLiteral("The controller is not ready")));
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(10000));
    }

    void programWithARowTooLongForTheBufferDoesNotStart()
    {
        // The queue would refuse that row and the job would skip it without a word. Its words
        // are what is too long: a comment is not sent and would not count.
        startController(ControllerFixture::Transport::Serial);
        connectWindow();
        loadProgram({QStringLiteral("G0 X1"), QStringLiteral("G1 X2.%1 F100").arg(QString(120, QLatin1Char('5'))),
                     QStringLiteral("G0 X0")});
        const int linesBefore = sim() ? sim()->receivedLines().size() : 0;
        clickSend();
        QVERIFY(!jobRunning());
        QVERIFY(console().contains(QStringLiteral("Row 2 is longer than the controller's buffer allows")));
        QCOMPARE(rowsInState(QStringLiteral("In queue")), programRows());
        if (sim())
            QVERIFY(programLinesReceived(linesBefore).isEmpty());
    }

    void pauseHoldsAndResumeFinishes_data() { addTransports(); }
    void pauseHoldsAndResumeFinishes()
    {
        QFETCH(ControllerFixture::Transport, transport);
        startController(transport);
        connectWindow();
        loadProgram(shuttleProgram(40, 600));
        clickSend();
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Run"); }, 10000));

        auto *pause = widget<QAbstractButton>("cmdFilePause");
        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Hold") && pause->isChecked(); }, 10000));
        if (sim())
            QVERIFY(waitUntil([&] { return sim()->state() == GrblSimulator::State::Hold; }, 5000));
        QVERIFY(jobRunning());
        QVERIFY(rowsInState(QStringLiteral("Processed")) < programRows());

        answerer->answer(QMessageBox::Ok);
        QTest::mouseClick(pause, Qt::LeftButton);
        QVERIFY(waitForJobDone(60000));
        QVERIFY(!pause->isChecked());
        verifyStreamedWhole();
    }

    void abortHoldsBeforeItResetsAndReplaysTheParserState_data() { addTransports(); }
    void abortHoldsBeforeItResetsAndReplaysTheParserState()
    {
        QFETCH(ControllerFixture::Transport, transport);
        startController(transport);
        connectWindow();
        QStringList program = shuttleProgram(60, 300);
        program.prepend(QStringLiteral("G20"));   // a parser mode the abort must not bring back
        loadProgram(program);
        clickSend();
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Run"); }, 10000));

        QTest::mouseClick(widget<QAbstractButton>("cmdFileAbort"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !jobRunning(); }, 10000));
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(rowsInState(QStringLiteral("Processed")) < programRows());
        if (!sim())
            return;
        // Reset only once the machine stood: a reset while moving leaves the controller in Alarm.
        QCOMPARE(sim()->state(), GrblSimulator::State::Idle);
        // The parser state from before the job (millimetres) is sent again after the reset; a
        // parser query of the next tick may already follow it.
        QVERIFY(waitUntil([&] {
            const QByteArrayList lines = sim()->receivedLines();
            return std::any_of(lines.begin(), lines.end(), [](const QByteArray &line) {
                return withoutSpaces(QString::fromLatin1(line)) == QLatin1String("G54G17G21G90G94M9T0");
            });
        }, 5000));
    }

    void alarmStopsTheJobAtOnce()
    {
        // A probe that touches nothing raises an alarm: no row after it is sent.
        startController(ControllerFixture::Transport::Serial);
        connectWindow();
        QStringList program = shuttleProgram(12, 1200);
        // The move first makes the probe's start the same on every run, whichever controller:
        // from where a previous run left it, the probe would not move at all.
        program.insert(3, QStringLiteral("G0 Z0"));
        program.insert(4, QStringLiteral("G38.2 Z5 F100"));
        loadProgram(program);
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitUntil([&] { return seenBox(QStringLiteral("raised ALARM:5")); }, 20000));
        QVERIFY(!jobRunning());
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Alarm"); }, 10000));
        QVERIFY(!seenBox(QStringLiteral("Job done.")));
        QVERIFY(!seenBox(QStringLiteral("Error message(s) received:")));
        // The rows already written are refused and their replies counted; none is shown done.
        QVERIFY(waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, 10000));
        QVERIFY(cell(5, stateColumn) != QLatin1String("Processed"));
        QVERIFY(console().contains(QStringLiteral("ALARM: Probe fail: no contact within the travel")));
    }

    void abortInCheckModeResetsAtOnce()
    {
        startController(ControllerFixture::Transport::Serial);
        connectWindow();
        auto *testMode = widget<QCheckBox>("chkTestMode");
        QTest::mouseClick(testMode, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Check"); }, 10000));
        QVERIFY(testMode->isChecked());

        loadProgram(shuttleProgram(3000, 600));
        clickSend();
        QVERIFY(waitUntil([&] { return rowsInState(QStringLiteral("Processed")) > 10; }, 20000));
        QTest::mouseClick(widget<QAbstractButton>("cmdFileAbort"), Qt::LeftButton);
        // No hold comes first: the reset leaves check mode straight away.
        QVERIFY(!jobRunning());
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        QVERIFY(!testMode->isChecked());
        QVERIFY(rowsInState(QStringLiteral("Processed")) < programRows());
        if (sim())
            QCOMPARE(sim()->state(), GrblSimulator::State::Idle);
    }

    void checkModeSlowsTheQueriesAndLeavingItResetsAndReplays()
    {
        startController(ControllerFixture::Transport::Serial);
        connectWindow();
        if (!sim())
            QSKIP("needs the virtual controller's report times");
        ReportTimes reports(*sim());
        settings()->setQueryStateTime(100);
        QVERIFY(waitUntil([&] { return reports.lastGaps(ReportTimes::Below, 500); }, 5000));

        auto *testMode = widget<QCheckBox>("chkTestMode");
        QTest::mouseClick(testMode, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Check"); }, 10000));
        reports.clear();
        QVERIFY(waitUntil([&] { return reports.lastGaps(ReportTimes::AtLeast, 800); }, 10000));

        const int linesBefore = sim()->receivedLines().size();
        QTest::mouseClick(testMode, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        QCOMPARE(sim()->state(), GrblSimulator::State::Idle);
        // The parser state kept when check mode was switched on comes back after the reset.
        QVERIFY(waitUntil([&] {
            const QStringList lines = programLinesReceived(linesBefore);
            return !lines.isEmpty() && withoutSpaces(lines.last()) == QLatin1String("G54G17G21G90G94M9T0");
        }, 5000));
        reports.clear();
        QVERIFY(waitUntil([&] { return reports.lastGaps(ReportTimes::Below, 500); }, 5000));
    }

    void jobDoneInCheckModeRestoresTheQueryInterval()
    {
        startController(ControllerFixture::Transport::Tcp);
        connectWindow();
        if (!sim())
            QSKIP("needs the virtual controller's report times");
        ReportTimes reports(*sim());
        settings()->setQueryStateTime(100);
        QTest::mouseClick(widget<QCheckBox>("chkTestMode"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Check"); }, 10000));
        loadProgram(shuttleProgram(20, 600));
        const int firstLineOfJob = sim()->receivedLines().size();
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(20000));
        verifyStreamedWhole(firstLineOfJob);
        reports.clear();
        QVERIFY(waitUntil([&] { return reports.lastGaps(ReportTimes::Below, 500); }, 5000));
    }

    // Check mode asks for a report only once a second; the job's end is read from a report
    // asked for as soon as the last reply is in, not from the next of those.
    void checkJobEndsOnTheReportAskedForAfterItsLastReply()
    {
        startController(ControllerFixture::Transport::Serial);
        connectWindow();
        if (!sim())
            QSKIP("needs the virtual controller's report times");
        QTest::mouseClick(widget<QCheckBox>("chkTestMode"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return status() == QLatin1String("Check"); }, 10000));
        loadProgram(shuttleProgram(10, 600));
        answerer->answer(QMessageBox::Ok);

        QElapsedTimer clock;
        clock.start();
        QList<qint64> reportTimes;
        const QMetaObject::Connection recording = connect(sim(), &GrblSimulator::lineOut, [&](const QByteArray &line) {
            if (line.startsWith('<'))
                reportTimes << clock.elapsed();
        });
        // Sent just after a report of the status tick, whose next report is a second away.
        QVERIFY(waitUntil([&] { return !reportTimes.isEmpty(); }, 5000));
        const int reportsBeforeJob = reportTimes.size();
        const int firstLineOfJob = sim()->receivedLines().size();
        clickSend();
        QVERIFY(waitForJobDone(20000));
        disconnect(recording);
        verifyStreamedWhole(firstLineOfJob);
        QVERIFY(reportTimes.size() > reportsBeforeJob);
        const qint64 sinceTickReport = reportTimes.at(reportsBeforeJob) - reportTimes.at(reportsBeforeJob - 1);
        QVERIFY2(sinceTickReport < 500, qPrintable(QString::number(sinceTickReport)));
    }

    void errorReplyAsksTheOperator_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("dontShowAgain");
        QTest::addColumn<bool>("jobCompletes");
        QTest::newRow("ignore") << "Ignore" << false << true;
        QTest::newRow("ignore, don't show again") << "Ignore" << true << true;
        QTest::newRow("abort") << "Abort" << false << false;
    }

    void errorReplyAsksTheOperator()
    {
        QFETCH(QString, button);
        QFETCH(bool, dontShowAgain);
        QFETCH(bool, jobCompletes);
        startController(ControllerFixture::Transport::Serial);
        connectWindow();
        QStringList program = shuttleProgram(30, 1200);
        program.insert(10, QStringLiteral("G5 X1"));   // not a command the controller knows
        loadProgram(program);

        answerer->tickCheckBox(dontShowAgain);
        answerer->answer(button);
        if (jobCompletes)
            answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitUntil([&] { return seenBox(QStringLiteral("Error message(s) received:\n11: G5 X1 < error:")); },
                          20000));
        if (jobCompletes) {
            QVERIFY(waitForJobDone(30000));
            QCOMPARE(rowsInState(QStringLiteral("Processed")), programRows());
        } else {
            QVERIFY(waitUntil([&] { return !jobRunning(); }, 20000));
            QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
            QVERIFY(!seenBox(QStringLiteral("Job done.")));
        }
        QVERIFY(cell(10, responseColumn).startsWith(QLatin1String("error:")));
        QCOMPARE(settings()->ignoreErrors(), dontShowAgain);
    }

    void ignoredErrorsLetTheJobRunThrough()
    {
        startController(ControllerFixture::Transport::Tcp);
        connectWindow();
        settings()->setIgnoreErrors(true);
        QStringList program = shuttleProgram(20, 1200);
        program.insert(5, QStringLiteral("G5 X1"));
        loadProgram(program);
        answerer->answer(QMessageBox::Ok);
        clickSend();
        QVERIFY(waitForJobDone(30000));
        QVERIFY(!seenBox(QStringLiteral("Error message(s) received")));
        QCOMPARE(rowsInState(QStringLiteral("Processed")), programRows());
        QVERIFY(cell(5, responseColumn).startsWith(QLatin1String("error:")));
        QVERIFY(console().contains(QStringLiteral("ERROR: ")));
    }

    void faultsStopTheJobAndNameTheLastAnsweredRow_data()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");
        const auto pty = ControllerFixture::Transport::Serial;
        const auto tcp = ControllerFixture::Transport::Tcp;
        QTest::newRow("link dropped, pty") << pty << Fault::LinkDropped << "connection to the controller was lost";
        QTest::newRow("link dropped, tcp") << tcp << Fault::LinkDropped << "connection to the controller was lost";
        QTest::newRow("controller restarts, pty") << pty << Fault::ControllerRestarts << "restarted by itself";
        QTest::newRow("controller restarts, tcp") << tcp << Fault::ControllerRestarts << "restarted by itself";
        QTest::newRow("operator disconnects, pty") << pty << Fault::OperatorDisconnects
                                                   << "connection to the controller was closed";
    }

    void faultsStopTheJobAndNameTheLastAnsweredRow()
    {
        QFETCH(ControllerFixture::Transport, transport);
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        if (qEnvironmentVariableIsSet("MIRABEL_TEST_CONTROLLER"))
            QSKIP("the faults are injected by the virtual controller");
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        // Counted over every line the controller reads, the parser tick's queries included.
        if (fault == Fault::LinkDropped)
            options.dropAfter = 40;
        if (fault == Fault::ControllerRestarts)
            options.resetAfter = 40;
        startController(transport, options);
        connectWindow();
        loadProgram(shuttleProgram(200, 1200));
        answerer->answer(QMessageBox::Ok);
        clickSend();
        if (fault == Fault::OperatorDisconnects) {
            QVERIFY(waitUntil([&] { return rowsInState(QStringLiteral("Processed")) >= 20; }, 20000));
            clickConnect();
        }

        QVERIFY(waitUntil([&] { return seenBox(QStringLiteral("The job stopped:")); }, 30000));
        QVERIFY(!jobRunning());
        QVERIFY(seenBox(reason));
        const int processed = rowsInState(QStringLiteral("Processed"));
        QVERIFY(processed > 0 && processed < programRows());
        // The rows are answered in order: the last one answered is the one named.
        QCOMPARE(cell(processed - 1, stateColumn), QStringLiteral("Processed"));
        QVERIFY(seenBox(QStringLiteral("Last row answered: %1 (%2).")
                            .arg(processed)
                            .arg(cell(processed - 1, commandColumn))));
        // Nothing of the job is left to write; at most the reset that follows a restart waits.
        QVERIFY(waitUntil([&] { return window->bufferLength() == 0; }, 5000));

        if (fault != Fault::ControllerRestarts) {
            QVERIFY(waitUntil([&] { return !widget<QAbstractButton>("cmdFileSend")->isEnabled(); }, 5000));
            // A dropped pseudo-terminal comes back under another name; TCP listens on.
            if (fault == Fault::LinkDropped && transport == ControllerFixture::Transport::Serial)
                return;
            clickConnect();
            // The machine went on with what it had buffered: a reset while it moves ends in Alarm.
            QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle") || status() == QLatin1String("Alarm"); },
                              10000));
        } else {
            QVERIFY(waitUntil([&] { return status() == QLatin1String("Idle"); }, 10000));
        }
        const int linesAfterStop = sim()->receivedLines().size();
        // A later query shows the dialogue going on, and not one program row sent again.
        QVERIFY(waitUntil([&] { return sim()->receivedLines().size() > linesAfterStop; }, 5000));
        QVERIFY(widget<QAbstractButton>("cmdFileSend")->isEnabled());
        const QStringList program = programCommands();
        for (const QString &line : programLinesReceived(linesAfterStop))
            QVERIFY2(!program.contains(line), qPrintable(line));
    }
};

MIRABEL_TEST_MAIN(tst_Job)
#include "tst_job.moc"
