// Starting a job from a row through the real window against the virtual controller on a
// real pseudo-terminal: the rows before it skipped, the restart preamble asked for and
// queued before the row, and auto-scroll given up when the operator scrolls the table.
#include "window/frmmain.h"
#include "controllerfixture.h"
#include "grblsimulator.h"
#include "modalanswerer.h"
#include "settings/frmsettings.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <memory>

using mirabel::test::ControllerFixture;
using mirabel::test::ModalAnswerer;
using mirabel::test::waitUntil;

namespace {

// Column of the program table that holds a row's state as text, such as "In queue", "Skipped" or
// "Processed". The command stands in column 1, which sendFromRow selects.
constexpr int stateColumn = 2;

// Ten rows: the modes, the spindle, a rise, then a square cut at Z-1 and a last rise.
const QStringList squareProgram{"G21 G90",     "M3 S1000",    "G0 Z5",       "G0 X0 Y0",   "G1 Z-1 F300",
                                "G1 X10 F600", "G1 Y10",      "G1 X0",       "G1 Y0",      "G0 Z5"};

// Before row 5 (the first cut along X): the tool rises, goes over the cut's start and feeds
// down to it. Row 5 carries its own feed, so it runs with or without these.
constexpr int startRow = 5;
// Follows from rows 0 to 4: the spindle from row 1, Z5 from row 2, X0 Y0 from row 3 and Z-1 from
// row 4. The feed is F600 from the start row itself, not the F300 of row 4. The text is compared
// word for word with both the question and the received lines, so a change in how the preamble is
// written must be made here too.
const QStringList squarePreamble{"M3 S1000", "G21 G90 G0 Z5", "G21 G90 G0 X0 Y0", "G1 Z-1 F600",
                                 "G21 G90 G1 F600"};

} // namespace

// A test connects the window to its own virtual controller, drops a program on it and starts the
// job from the send button's menu. The result is judged from two sides: the states in the table
// and the lines the controller recorded. connectToController has to come before received() is
// used, because it sets the point from which lines count.
class tst_SendFromLine : public QObject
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

    QTableView *table() { return widget<QTableView>("tblProgram"); }
    QString cell(int row, int column) { return table()->model()->index(row, column).data().toString(); }
    // The job's state is read from the abort button, which is enabled while a job runs.
    bool jobRunning() { return widget<QAbstractButton>("cmdFileAbort")->isEnabled(); }
    frmSettings *settings() { return window->findChild<frmSettings *>(); }

    // What the controller received since the connection settled, the parser queries left out.
    QStringList received()
    {
        QStringList lines;
        for (const QByteArray &line : controller->simulator()->receivedLines().mid(receivedAtStart)) {
            if (line != "$G")
                lines << QString::fromLatin1(line);
        }
        return lines;
    }

    // Number of lines the controller had recorded when connectToController finished. Qt Test runs
    // the tests on one object, so the value of the test before stays here until the next
    // connection sets it.
    int receivedAtStart = 0;

    void connectToController()
    {
        // The checks read the virtual controller's records: its own, whatever controller the
        // other tests are pointed at (a skip from here would not stop the test calling it).
        controller = std::make_unique<ControllerFixture>(ControllerFixture::Transport::Serial,
                                                         ControllerFixture::defaultOptions(),
                                                         ControllerFixture::Source::OwnSimulator);
        QString error;
        QVERIFY2(controller->start(&error), qPrintable(error));
        mirabel::test::chooseController(*window, *controller);
        QTest::mouseClick(widget<QPushButton>("btnConnect"), Qt::LeftButton);
        // A failed check in a helper returns from the helper, not from the test that called it.
        QVERIFY(waitUntil([&] { return widget<QLineEdit>("txtStatus")->text() == QLatin1String("Idle"); }, 10000));
        QVERIFY(waitUntil([&] { return controller->simulator()->receivedLines().contains("$G"); }, 5000));
        // The parser tick's own queries would mix with the job's lines.
        window->parserTickTimer().stop();
        // The count below is taken once nothing is under way any more. Taken earlier, a late line
        // of the connection would pass for the first line of the job.
        QVERIFY(waitUntil([&] { return window->bufferStateText() == QLatin1String("Buffer: 0 / 0 / 0"); }, 5000));
        receivedAtStart = controller->simulator()->receivedLines().size();
    }

    // Loads the program as dropped plain text; the drag has to enter the window before the drop.
    // The table keeps one empty row at the end, so ten lines give eleven rows.
    void loadProgram(const QStringList &lines)
    {
        QMimeData data;
        data.setText(lines.join(QLatin1Char('\n')));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        QCOMPARE(table()->model()->rowCount(), lines.size() + 1);
    }

    // Answers to the boxes have to be queued before this call, since the preamble question is put
    // and answered while the menu action runs. The check of the action's text keeps another entry
    // from being triggered if the menu's order changes.
    void sendFromRow(int row)
    {
        table()->setCurrentIndex(table()->model()->index(row, 1));
        QMenu *menu = widget<QToolButton>("cmdFileSend")->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("Send from current line"));
        menu->actions().value(0)->trigger();
    }

    // Needs both signs of the end: the box seen and the abort button disabled. A box stays in the
    // list once seen, so the wait goes on until the button follows.
    bool waitForJobDone()
    {
        return waitUntil(
            [&] {
                for (const ModalAnswerer::Seen &box : answerer->seen()) {
                    if (box.text.startsWith(QLatin1String("Job done.")))
                        return !jobRunning();
                }
                return false;
            },
            20000);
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
        // A new answerer drops the answers a test left unused. No and Yes are then queued for the
        // questions that closing may bring up. The controller goes last, so the window still has
        // its other end while it closes.
        answerer = std::make_unique<ModalAnswerer>();
        answerer->answer(QMessageBox::No);
        answerer->answer(QMessageBox::Yes);
        window->close();
        window.reset();
        answerer.reset();
        controller.reset();
    }

    void withoutAutoLineStreamsFromTheRowAndSkipsTheRowsBefore()
    {
        connectToController();
        settings()->setAutoLine(false);
        loadProgram(squareProgram);
        // The one box expected here is the job's end; with auto-line off no preamble question uses
        // up this answer.
        answerer->answer(QMessageBox::Ok);
        sendFromRow(startRow);
        QVERIFY(jobRunning());
        QVERIFY(waitForJobDone());
        QCOMPARE(received(), squareProgram.mid(startRow));
        for (int row = 0; row < squareProgram.size(); ++row)
            QCOMPARE(cell(row, stateColumn), row < startRow ? QStringLiteral("Skipped") : QStringLiteral("Processed"));
    }

    void withAutoLineThePreambleIsAskedFor_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        // Ok sends the five preamble lines and then rows 5 to 9, ten lines in all. Skip sends the
        // five rows alone, and Cancel sends nothing.
        QTest::newRow("Ok") << QStringLiteral("OK") << QStringList(squarePreamble + squareProgram.mid(startRow));
        QTest::newRow("Skip") << QStringLiteral("Skip") << QStringList(squareProgram.mid(startRow));
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << QStringList{};
    }

    void withAutoLineThePreambleIsAskedFor()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        connectToController();
        settings()->setAutoLine(true);
        loadProgram(squareProgram);
        answerer->answer(answer);
        // Meant for the job-done box. After Cancel no job runs and the answer stays unused.
        answerer->answer(QMessageBox::Ok);
        sendFromRow(startRow);
        QCOMPARE(answerer->seen().value(0).text, QStringLiteral("Following commands will be sent before selected "
                                                                "line:\n")
                                                     + squarePreamble.join('\n'));
        if (expected.isEmpty()) {
            QVERIFY(!jobRunning());
            // A cancelled start must leave the rows before the start row as they were, not marked
            // as skipped.
            QCOMPARE(cell(0, stateColumn), QStringLiteral("In queue"));
        } else {
            QVERIFY(waitForJobDone());
            QCOMPARE(cell(startRow - 1, stateColumn), QStringLiteral("Skipped"));
            QCOMPARE(cell(9, stateColumn), QStringLiteral("Processed"));
        }
        QCOMPARE(received(), expected);
    }

    void startRowBeforeTheFirstMoveNeedsNoPreamble()
    {
        connectToController();
        settings()->setAutoLine(true);
        loadProgram(squareProgram);
        answerer->answer(QMessageBox::Ok);
        sendFromRow(1);
        QVERIFY(waitForJobDone());
        // The single box is the job's end, which shows that no preamble was asked for: above row 1
        // stand just the modes, with no move to restore.
        QCOMPARE(answerer->seen().size(), 1);
        QCOMPARE(received(), squareProgram.mid(1));
    }

    void scrollingTheTableInAJobEndsAutoScroll_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Page Down") << true;
        QTest::newRow("scroll bar") << false;
    }

    void scrollingTheTableInAJobEndsAutoScroll()
    {
        QFETCH(bool, byKey);
        connectToController();
        QStringList program{"G21 G90", "G1 F100"};
        // Sixty rows make the table long enough to scroll. They swing between X0 and X5 at F100,
        // close to three minutes of machine time before any speed-up, so the job is still running
        // when the scrolling is checked.
        for (int i = 0; i < 60; ++i)
            program << QStringLiteral("G1 X%1").arg(i % 2 ? 5 : 0);
        loadProgram(program);
        auto *autoScroll = widget<QCheckBox>("chkAutoScroll");
        autoScroll->setChecked(true);
        // Outside a job scrolling leaves auto-scroll alone.
        QTest::keyClick(table(), Qt::Key_PageDown);
        QVERIFY(autoScroll->isChecked());

        QTest::mouseClick(widget<QAbstractButton>("cmdFileSend"), Qt::LeftButton);
        QVERIFY(jobRunning());
        // triggerAction emits actionTriggered as a user's step on the bar does; setValue would
        // report just a changed value.
        if (byKey)
            QTest::keyClick(table(), Qt::Key_PageDown);
        else
            table()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Checked without a wait: auto-scroll has to be off as soon as the scroll is handled, and
        // the job must go on regardless.
        QVERIFY(!autoScroll->isChecked());
        QVERIFY(jobRunning());
        // Ends the job here, so that cleanup does not close the window in the middle of it.
        widget<QAbstractButton>("cmdFileAbort")->click();
        QVERIFY(waitUntil([&] { return !jobRunning(); }, 10000));
    }
};

// The class with Q_OBJECT stands in a source file, so its moc output has to be included below it.
MIRABEL_TEST_MAIN(tst_SendFromLine)
#include "tst_sendfromline.moc"
