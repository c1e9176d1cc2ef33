// Jobs over a faulty link: the real window streams to the virtual controller through a
// hostile proxy (and over a pseudo-terminal), and what the operator is shown is compared
// with what the controller really received.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "faultproxy.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "pseudoterminal.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"
#include "windowlink.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>

#include <memory>

using mirabel::test::ControllerFixture;
using mirabel::test::FaultProxy;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;
using mirabel::sim::GrblSimulator;

// Lets the two enums travel through the test data tables, which store their values as QVariant.
Q_DECLARE_METATYPE(FaultProxy::Mode)
Q_DECLARE_METATYPE(ControllerFixture::Transport)

namespace {

constexpr int stateColumn = 2;
constexpr int responseColumn = 3;
constexpr int commandColumn = 1;

// Short moves in a small square, each row its own text so a merged or lost row shows.
QStringList squareProgram(int rows)
{
    // The modes and the feed count as the first row, so squareProgram(300) gives this line and 299
    // moves.
    QStringList lines{QStringLiteral("G21 G90 G1 F6000")};
    // Row 8 becomes "G1 X1.508 Y1.50": 8 % 7 * 1.5 + 0.008 and 8 % 5 * 0.5. The thousandths stay
    // below one step of 1.5 up to row 1499, so no two rows share an X. The searches through the
    // received lines rely on that.
    for (int i = 1; i < rows; ++i)
        lines << QStringLiteral("G1 X%1 Y%2").arg(i % 7 * 1.5 + i / 1000.0, 0, 'f', 3).arg(i % 5 * 0.5, 0, 'f', 2);
    return lines;
}

} // namespace

// A test connects the window, usually through the proxy, loads a program, lets a timer answer the
// boxes and starts the job. Afterwards three records are held against each other: the table's
// states, the texts of the boxes, and the lines the controller received. The answering must be
// started before the job, because jobEnded and the checks on rows in doubt read the texts that the
// timer collects.
class tst_Faults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ControllerFixture> controller;
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<ModalAnswerer> answerer;
    // One timer serves the whole test object. cleanup removes its connection, or the next
    // answerEveryBox would add a second handler beside the first.
    QTimer operatorAnswers;
    // Filled by answerEveryBox alone. A test that queues its own answers leaves it empty and
    // cannot use seenBox or jobEnded.
    QStringList boxesSeen;

    template<typename T>
    T *widget(const char *name)
    {
        return mirabel::test::findWidget<T>(window.get(), name);
    }

    // Usable once startController has run; before that there is no controller to ask.
    GrblSimulator *sim() const { return controller->simulator(); }
    QAbstractItemModel *table() { return widget<QAbstractItemView>("tblProgram")->model(); }
    QString console() { return widget<QPlainTextEdit>("txtConsole")->toPlainText(); }
    bool jobRunning() { return widget<QAbstractButton>("cmdFileAbort")->isEnabled(); }
    // Leaves out the empty row that the table keeps at its end.
    int programRows() { return table()->rowCount() - 1; }
    QString cell(int row, int column) { return table()->index(row, column).data().toString(); }

    bool seenBox(const QString &text)
    {
        for (const QString &box : boxesSeen) {
            if (box.contains(text))
                return true;
        }
        return false;
    }

    // Every box is answered as a careful operator would: a job's end is acknowledged, a job
    // the link put in doubt is aborted. A timer, since it runs while a box holds the loop.
    void answerEveryBox()
    {
        connect(&operatorAnswers, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A pending answer means that the open box has already been dealt with. Without this
            // check a box that stays open for several ticks would be recorded and answered again
            // on each of them.
            if (!box || !box->isVisible() || answerer->pendingAnswers() > 0)
                return;
            boxesSeen << box->text();
            // The order matters for a box with several buttons: where Abort is offered it wins
            // over Yes, so a question about the link ends the job instead of carrying on.
            if (box->button(QMessageBox::Abort))
                answerer->answer(QMessageBox::Abort);
            else if (box->button(QMessageBox::Yes))
                answerer->answer(QMessageBox::Yes);
            else
                answerer->answer(QMessageBox::Ok);
        });
        operatorAnswers.start(20);
    }

    void startController(ControllerFixture::Transport transport, double speed = 50)
    {
        mirabel::sim::SimOptions options = ControllerFixture::defaultOptions();
        options.speed = speed;
        // The simulator is the fixture's own in every case, because the checks read its records
        // through sim().
        controller = std::make_unique<ControllerFixture>(transport, options, ControllerFixture::Source::OwnSimulator);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
    }

    // The virtual controller on loopback TCP behind the proxy, and the window connected to it.
    void connectThroughProxy(const FaultProxy::Options &options, double speed = 50)
    {
        // The controller starts first, since the proxy needs its host and port. The window is then
        // given the proxy's address, so that the traffic passes through the faults.
        startController(ControllerFixture::Transport::Tcp, speed);
        proxy = std::make_unique<FaultProxy>(controller->host(), controller->port(), options);
        QString error;
        QVERIFY2(proxy->listen(&error), qPrintable(error));
        mirabel::test::chooseNetworkController(*window, proxy->host(), proxy->port());
        connectChosen();
    }

    void connectChosen()
    {
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        // Three waits, each for something that needs the controller's replies: the status, the
        // parser state and an empty buffer. A job started earlier would share the link with the
        // queries of the connection. The parser tick keeps running afterwards, which is why the
        // checks leave "$G" out.
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Idle"); }, 10000));
        QVERIFY(waitUntil([&] { return !window->parserState().isEmpty(); }, 5000));
        QVERIFY(waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, 5000));
    }

    void loadProgram(const QStringList &lines)
    {
        QMimeData data;
        data.setText(lines.join(QLatin1Char('\n')));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
        QCOMPARE(programRows(), lines.size());
    }

    void clickSend() { QTest::mouseClick(widget<QAbstractButton>("cmdFileSend"), Qt::LeftButton); }

    bool jobEnded(int timeoutMs)
    {
        // Every end shows a box (the job done, its stop, or the question answered with Abort),
        // and the job-done box comes up from the event loop after the job has ended.
        return waitUntil([&] {
            // A box must have been recorded, or the wait would be over at once when no job has
            // started yet. No answer may be pending and no box open, so that the texts are
            // complete when the checks read them. Without answerEveryBox this runs into its
            // timeout.
            return !jobRunning() && answerer->pendingAnswers() == 0 && !boxesSeen.isEmpty()
                   && !QApplication::activeModalWidget();
        }, timeoutMs);
    }

    // The lines the controller received whole, the parser tick's queries left out.
    QStringList linesReceived()
    {
        // Starts at the controller's first line, so lines from the connection are included. Tests
        // that compare the whole list cut it at a count taken before the job.
        QStringList lines;
        for (const QByteArray &line : sim()->receivedLines()) {
            if (line != "$G")
                lines << QString::fromLatin1(line);
        }
        return lines;
    }

    // No row is shown as processed that the controller never received whole.
    void verifyProcessedRowsWereReceived()
    {
        const QStringList received = linesReceived();
        for (int row = 0; row < programRows(); ++row) {
            if (cell(row, stateColumn) != QLatin1String("Processed"))
                continue;
            // The row is brought into the form in which it is sent before it is looked up. A row
            // with nothing to send, such as a lone comment, gives an empty text and passes, since
            // no line can be expected for it.
            const QString sent = programRowToSend(cell(row, commandColumn)).toUpper();
            QVERIFY2(sent.isEmpty() || received.contains(sent),
                     qPrintable(QStringLiteral("row %1 shown processed, never received: %2").arg(row + 1).arg(sent)));
        }
    }

    // The first row a question put in doubt (1-based), 0 when no question named one.
    int firstRowInDoubt()
    {
        // Two wordings name a row, and just one of the two groups is filled by a match. "no reply
        // came for rows 12" fills the first and "Which of rows 12" the second; both give 12.
        static const QRegularExpression rows(QStringLiteral("no reply came for rows? (\\d+)|Which of rows? (\\d+)"));
        for (const QString &box : boxesSeen) {
            const QRegularExpressionMatch match = rows.match(box);
            if (match.hasMatch())
                return (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toInt();
        }
        return 0;
    }

    // The rows before the doubt really reached the controller, each whole and in order.
    void verifyRowsBeforeTheDoubtWereReceived()
    {
        const int first = firstRowInDoubt();
        // A test that gets here expects a question naming a row, so its absence is a failure and
        // the boxes seen are printed.
        QVERIFY2(first > 0, qPrintable(boxesSeen.join(QLatin1Char('\n'))));
        const QStringList received = linesReceived();
        int at = 0;
        // The doubt is counted from 1 and the table from 0: with row 12 in doubt, table rows 0 to
        // 10 are checked.
        for (int row = 0; row < first - 1; ++row) {
            const QString sent = programRowToSend(cell(row, commandColumn)).toUpper();
            if (sent.isEmpty())
                continue;
            // Each search starts where the last row was found, so a row that arrived before its
            // predecessor counts as missing. Starting on the found line itself is enough, because
            // the rows of squareProgram all differ.
            at = received.indexOf(sent, at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("row %1 before the doubt never arrived: %2").arg(row + 1).arg(sent)));
        }
    }

    // Counts the window's frames from index from on, leaving out the parser query. A start index
    // lets a test count just what was written after a fault.
    int programFramesFromWindow(int from = 0)
    {
        int count = 0;
        const QList<FaultProxy::Frame> &frames = proxy->framesFromWindow();
        for (int i = from; i < frames.size(); ++i)
            count += frames.at(i).type == 3 && frames.at(i).payload != "$G\r";
        return count;
    }

private slots:
    void init()
    {
        mirabel::test::forgetSavedSettings();
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        answerer = std::make_unique<ModalAnswerer>();
        // The test object outlives each test, so the boxes of the test before would otherwise
        // satisfy seenBox and jobEnded.
        boxesSeen.clear();
    }

    void cleanup()
    {
        // The timer stops before the answerer goes, since its handler uses the answerer. The
        // window is destroyed before the proxy and the controller it is connected to, and without
        // close(), so no question about the program has to be answered here.
        operatorAnswers.stop();
        operatorAnswers.disconnect();
        answerer.reset();
        window.reset();
        proxy.reset();
        controller.reset();
    }

    void commentsAreNeverSent_data()
    {
        QTest::addColumn<ControllerFixture::Transport>("transport");
        QTest::newRow("pty") << ControllerFixture::Transport::Serial;
        QTest::newRow("tcp through the proxy") << ControllerFixture::Transport::Tcp;
    }

    // "!" in a comment would hold the machine in the middle of the job; "~" and "?" act too.
    void commentsAreNeverSent()
    {
        QFETCH(ControllerFixture::Transport, transport);
        // The same program and the same expectations hold for the serial line and for the network
        // link.
        if (transport == ControllerFixture::Transport::Tcp) {
            connectThroughProxy({});
        } else {
            startController(transport);
            QVERIFY(mirabel::test::connectWindow(*window, *controller));
        }
        const QStringList program{QStringLiteral("G21 G90 G1 F3000"), QStringLiteral("G1 X10 (check clamps!)"),
                                  QStringLiteral("(only a note ~ and a question?)"), QStringLiteral("G1 Y5 ; fast!"),
                                  QStringLiteral("G1 X0 Y0")};
        loadProgram(program);
        answerEveryBox();
        // Taken after the connection has settled, so that the comparison below begins with the
        // first row of the job.
        const int firstLine = sim()->receivedLines().size();
        clickSend();
        QVERIFY(jobEnded(20000));
        QVERIFY2(seenBox(QStringLiteral("Job done.")), qPrintable(boxesSeen.join(QLatin1Char('\n'))));
        QStringList received;
        for (const QByteArray &line : sim()->receivedLines().mid(firstLine)) {
            if (line != "$G")
                received << QString::fromLatin1(line);
        }
        // Five rows give four lines: the comments are cut from rows 1 and 3, and row 2 sends
        // nothing at all.
        QCOMPARE(received, QStringList({"G21 G90 G1 F3000", "G1 X10", "G1 Y5", "G1 X0 Y0"}));
        // Grbl picks realtime characters out of the stream before it builds a line, so a "!" that
        // was sent would not show in the lines above and has to be looked for here.
        QVERIFY(!sim()->realtimeBytesReceived().contains('!'));
        // The table shows the rows as written, the comment row done without a reply.
        QCOMPARE(cell(1, commandColumn), program.at(1));
        QCOMPARE(cell(2, stateColumn), QStringLiteral("Processed"));
        QCOMPARE(cell(2, responseColumn), QString());
    }

    void surplusRepliesHoldTheJobAndNameHonestRows()
    {
        FaultProxy::Options options;
        options.mode = FaultProxy::Mode::ForgeReplies;
        // Extra replies make the window believe that rows have been answered which the controller
        // still holds. It then sends more than the controller has room for, until a reply arrives
        // with no command left to answer.
        options.rate = 0.05;
        options.seed = 7;
        connectThroughProxy(options);
        loadProgram(squareProgram(300));
        // The rows the overfilled controller merged are refused; the operator lets the job go
        // on past the errors, until the first surplus reply shows what happened.
        window->findChild<frmSettings *>()->setIgnoreErrors(true);
        answerEveryBox();
        clickSend();
        QVERIFY(jobEnded(60000));
        QVERIFY2(seenBox(QStringLiteral("while no command waited for a reply")),
                 qPrintable(boxesSeen.join(QLatin1Char('\n'))));
        QVERIFY(proxy->faultsMade() > 0);
        // Two separate promises: a row shown as processed did arrive, and the row named in the
        // question is not later than the first one lost.
        verifyProcessedRowsWereReceived();
        verifyRowsBeforeTheDoubtWereReceived();
    }

    void lostFramesNameHonestRowsInDoubt()
    {
        FaultProxy::Options options;
        options.mode = FaultProxy::Mode::FlipBitsToController;
        // A damaged row gets no reply of its own, so the reply to the next row would be credited
        // to it and each later one would land a row too early.
        options.rate = 0.002;
        options.seed = 3;
        connectThroughProxy(options);
        loadProgram(squareProgram(300));
        answerEveryBox();
        // Stops the parser queries before the job, so that the damage falls on program rows and
        // not on a "$G".
        window->parserTickTimer().stop();
        clickSend();
        QVERIFY(jobEnded(60000));
        QVERIFY(proxy->faultsMade() > 0);
        QVERIFY2(seenBox(QStringLiteral("moves every later one onto the wrong row")),
                 qPrintable(boxesSeen.join(QLatin1Char('\n'))));
        // Once replies can no longer be matched to rows, no row is certain enough to continue
        // from, so the offer must not appear.
        QVERIFY(!seenBox(QStringLiteral("Continue from row")));
        verifyProcessedRowsWereReceived();
        verifyRowsBeforeTheDoubtWereReceived();
    }

    void alarmStopsTheJobAtOnce()
    {
        FaultProxy::Options options;
        options.mode = FaultProxy::Mode::InsertAlarm;
        // By the fortieth reply the job is well under way, with most of the 300 rows still unsent.
        options.afterReplies = 40;
        connectThroughProxy(options);
        loadProgram(squareProgram(300));
        answerEveryBox();
        clickSend();
        QVERIFY(waitUntil([&] { return seenBox(QStringLiteral("ALARM:5")); }, 30000));
        QVERIFY(seenBox(QStringLiteral("Probe fail: no contact within the travel")));
        // No wait here: the job has to be over by the time the box is seen.
        QVERIFY(!jobRunning());
        QVERIFY(console().contains(QStringLiteral("ALARM: Probe fail")));
        // What was in flight is still answered; nothing more is written after the alarm.
        QVERIFY(waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, 10000));
        // Counted from the frame at which the alarm was inserted, and after the buffer has
        // emptied, so that late writes are included. Up to 12 rows may have been on their way; the
        // total must stay below 200 of the 300 rows, which shows that the stream really ended.
        const int afterAlarm = programFramesFromWindow(proxy->framesAtFault());
        QVERIFY2(afterAlarm <= 12, qPrintable(QString::number(afterAlarm)));
        QVERIFY(programFramesFromWindow() < programRows() - 100);
    }

    void errorBoxStaysOnTheScreen()
    {
        // answerEveryBox is not used in this test: it would answer the error box within a tick,
        // before enough refused rows had gathered in it.
        startController(ControllerFixture::Transport::Serial, 1000);
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        QStringList program;
        for (int i = 0; i < 200; ++i)
            program << QStringLiteral("G1 X%1 G5").arg(i);   // refused: unsupported command
        loadProgram(program);
        // In check mode the controller ignores the hold, as in an alarm: every row is refused.
        QTest::mouseClick(widget<QAbstractButton>("chkTestMode"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Check"); }, 10000));
        // Measured from a timer: the box holds the event loop while it is open.
        bool measured = false;
        bool fits = false;
        QString text;
        QTimer look;
        // The handler holds references to the three variables above. The timer is declared after
        // them and so is destroyed first, and no tick can reach them once they are gone.
        connect(&look, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Waits until the details hold at least 100 line breaks, because a box with few errors
            // would fit on the screen in any case.
            if (measured || !box || !box->isVisible() || box->detailedText().count(QLatin1Char('\n')) < 100)
                return;
            measured = true;
            // frameGeometry includes the title bar and borders, so the whole window has to lie
            // within the part of the screen that is free for windows.
            fits = box->screen()->availableGeometry().contains(box->frameGeometry());
            text = box->text();
            answerer->answer(QMessageBox::Abort);
        });
        look.start(50);
        clickSend();
        QVERIFY(waitUntil([&] { return measured && !jobRunning(); }, 30000));
        QVERIFY2(fits, qPrintable(text));
        // The details carry the long list; the main text has to cut it short and say that there is
        // more, or the box would grow with each refused row.
        QVERIFY(text.contains(QLatin1String("more")));
    }

    void closingMidJobWritesTheStepperByteLast()
    {
        connectThroughProxy({});
        loadProgram(squareProgram(400));
        clickSend();
        // More than 60 of 400 rows answered puts the close in the middle of the job.
        QVERIFY(waitUntil([&] { return proxy->repliesPassed() > 60; }, 20000));
        // Both answers are queued before close(), which holds this test until the questions are
        // answered. They are used in the order in which the questions come.
        answerer->answer(QMessageBox::No);    // the dropped program is not saved
        answerer->answer(QMessageBox::Yes);   // terminate and exit
        window->close();
        QVERIFY(waitUntil([&] { return !window->isVisible(); }, 5000));
        // The very last frame has to be this single byte: a program row or query written after it
        // would follow it to the controller.
        const FaultProxy::Frame last = proxy->framesFromWindow().last();
        QCOMPARE(last.payload, QByteArray(1, 0x17));
    }

    void endlessTextIsBoundedAndDroppedOnce()
    {
        FaultProxy::Options options;
        options.mode = FaultProxy::Mode::EndlessText;
        options.afterReplies = 40;
        connectThroughProxy(options, 200);
        loadProgram(squareProgram(200));
        answerEveryBox();
        clickSend();
        QVERIFY(jobEnded(60000));
        // One fault must lead to one notice in the console, however long the text goes on.
        QVERIFY(proxy->faultsMade() == 1);
        QCOMPARE(console().count(QStringLiteral("without finishing a line or a reply")), 1);
        // The text must not pile up in the table either: 64 * 1024 allows 65536 characters in a
        // response cell.
        for (int row = 0; row < programRows(); ++row)
            QVERIFY(cell(row, responseColumn).size() <= 64 * 1024);
    }

    void endlessLineOnThePlainLinkIsDroppedOnce()
    {
        // No simulator here: the test itself plays the device and writes the controller's side by
        // hand.
        mirabel::test::PseudoTerminal device;
        QVERIFY(!device.devicePath().isEmpty());
        mirabel::test::chooseSerialController(*window, device.devicePath());
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        QVERIFY(device.send("Grbl 1.1h ['$' for help]\r\n"));
        // Twelve blocks of 8 KB send 96 KB without a line end, which has to bring up the notice. A
        // second 96 KB follows it, and the count further down proves that this does not raise
        // another.
        const QByteArray endless(8 * 1024, 'A');
        for (int i = 0; i < 12; ++i)
            QVERIFY(device.sendWhileReading(endless));
        QVERIFY(waitUntil([&] { return console().contains(QStringLiteral("without finishing a line")); }, 5000));
        for (int i = 0; i < 12; ++i)
            QVERIFY(device.sendWhileReading(endless));
        // The line break ends the flood. The message after it has to appear as usual, which shows
        // that dropping the text did not leave the link deaf.
        QVERIFY(device.sendWhileReading("\r\n[MSG:after the flood]\r\n"));
        QVERIFY(waitUntil([&] { return console().contains(QStringLiteral("[MSG:after the flood]")); }, 5000));
        QCOMPARE(console().count(QStringLiteral("without finishing a line")), 1);
        QVERIFY(!console().contains(QStringLiteral("AAAA")));
    }

    void stateBoxesShowACutLink()
    {
        FaultProxy::Options options;
        options.mode = FaultProxy::Mode::CutLink;
        options.afterReplies = 40;
        connectThroughProxy(options);
        loadProgram(squareProgram(300));
        answerEveryBox();
        clickSend();
        QVERIFY(waitUntil([&] { return seenBox(QStringLiteral("connection to the controller was lost")); }, 30000));
        // The window shows the state in two fields, and neither may keep the last state received
        // before the cut.
        QCOMPARE(widget<QLineEdit>("txtStatus")->text(), QStringLiteral("Not connected"));
        QCOMPARE(widget<QLineEdit>("new_txt_zhuangtai")->text(), QStringLiteral("Not connected"));
    }

    void aStrayConnectionDoesNotCutTheJob()
    {
        startController(ControllerFixture::Transport::Tcp);
        QVERIFY(mirabel::test::connectWindow(*window, *controller));
        loadProgram(squareProgram(150));
        answerEveryBox();
        clickSend();
        // The job has to be running before the second connection is tried, but with enough of its
        // 150 rows left to be disturbed.
        QVERIFY(waitUntil([&] { return sim()->receivedLines().size() > 30; }, 20000));
        QTcpSocket stray;
        stray.connectToHost(controller->host(), controller->port());
        // The stray socket must end up unconnected while the window's own connection carries the
        // job to its end.
        QVERIFY(waitUntil([&] { return stray.state() == QAbstractSocket::UnconnectedState; }, 5000));
        QVERIFY(jobEnded(60000));
        QVERIFY2(seenBox(QStringLiteral("Job done.")), qPrintable(boxesSeen.join(QLatin1Char('\n'))));
    }

    void thousandRowsUnderEachFault_data()
    {
        QTest::addColumn<FaultProxy::Mode>("mode");
        QTest::addColumn<double>("rate");
        QTest::newRow("pass through") << FaultProxy::Mode::PassThrough << 0.0;
        QTest::newRow("bits flipped towards the controller") << FaultProxy::Mode::FlipBitsToController << 0.002;
        QTest::newRow("bits flipped towards the window") << FaultProxy::Mode::FlipBitsToWindow << 0.002;
        // The last three modes get a rate of 0: they strike once, after the number of replies set
        // in the test, while the flipping, forging and dropping modes go by the rate.
        QTest::newRow("replies forged") << FaultProxy::Mode::ForgeReplies << 0.02;
        QTest::newRow("replies dropped") << FaultProxy::Mode::DropReplies << 0.01;
        QTest::newRow("alarm inserted") << FaultProxy::Mode::InsertAlarm << 0.0;
        QTest::newRow("link cut") << FaultProxy::Mode::CutLink << 0.0;
        QTest::newRow("endless text") << FaultProxy::Mode::EndlessText << 0.0;
    }

    // Either the controller got exactly the program, or the job was held or stopped with a
    // message; never is a row shown processed that the controller did not receive.
    void thousandRowsUnderEachFault()
    {
        QFETCH(FaultProxy::Mode, mode);
        QFETCH(double, rate);
        FaultProxy::Options options;
        options.mode = mode;
        options.rate = rate;
        options.seed = 11;
        // One set of options serves all the modes. With 1000 rows, 200 replies put the single
        // faults well inside the job.
        options.afterReplies = 200;
        connectThroughProxy(options, 1000);
        const QStringList program = squareProgram(1000);
        loadProgram(program);
        // Rows the overfilled controller merged are refused with an error counted for the row
        // the reply lands on; the operator goes on past errors, the link fault must still show.
        window->findChild<frmSettings *>()->setIgnoreErrors(true);
        answerEveryBox();
        const int firstLine = sim()->receivedLines().size();
        clickSend();
        QVERIFY(jobEnded(120000));
        verifyProcessedRowsWereReceived();
        QStringList received;
        for (const QByteArray &line : sim()->receivedLines().mid(firstLine)) {
            if (line != "$G")
                received << QString::fromLatin1(line);
        }
        // A clean end is the job-done box and no other. The controller must then have received the
        // program line for line, with no byte lost. The rows can be compared as written, since
        // squareProgram makes them without comments and in capitals.
        if (seenBox(QStringLiteral("Job done.")) && boxesSeen.size() == 1) {
            QCOMPARE(received, program);
            QCOMPARE(sim()->bytesLost(), qint64(0));
            return;
        }
        // In the other case the operator must have been told: the job stopped, is held, or rows
        // are left without a reply. A fault that shows no such message fails here.
        QVERIFY2(seenBox(QStringLiteral("The job stopped")) || seenBox(QStringLiteral("The job is held"))
                     || seenBox(QStringLiteral("no reply came for")),
                 qPrintable(boxesSeen.join(QLatin1Char('\n'))));
        // Not every fault leads to a question that names a row, so the rows before the doubt are
        // checked just when one was named.
        if (firstRowInDoubt() > 0)
            verifyRowsBeforeTheDoubtWereReceived();
    }
};

MIRABEL_TEST_MAIN(tst_Faults)
#include "tst_faults.moc"
