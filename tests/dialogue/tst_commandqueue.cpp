// Character-counting bookkeeping: what may be written when, and what writing changes.
#include "dialogue/commandqueue.h"
#include "testsupport.h"

#include <numeric>

namespace {

// Checks the bookkeeping that decides when a command may be written to the controller. Text
// becomes an entry, waits in the queue, moves to the sent list when written and leaves it when
// answered, while the buffer length tracks what is outstanding. The helper sets up that state for
// given lengths: 60 becomes 59 letters, as the terminator counts too. It moves entries without
// asking canSendNext, so it can build any load, whereas real sending has to ask first. Other
// checks cover the bytes written and the commands that end a program or change a tool.
CommandLists listsWithOutstanding(const QList<int> &commandLengths)
{
    CommandLists lists;
    for (int length : commandLengths)
        lists.enqueue(makeCommandEntry(QString(length - 1, QLatin1Char('G')), PlainCommandMarker, -1));
    while (!lists.commandQueue().isEmpty())
        lists.moveNextToSent();
    return lists;
}

} // namespace

class tst_CommandQueue : public QObject
{
    Q_OBJECT

private slots:
    void entryFromTypedText()
    {
        const CommandEntry entry = makeCommandEntry(QStringLiteral("g0 x1.5"), 7, 3);
        QCOMPARE(entry.command, QStringLiteral("G0 X1.5"));
        QCOMPARE(entry.tableIndex, 7);
        QCOMPARE(entry.consoleIndex, 3);
        // Seven characters and the carriage return that commandLineBytes adds make 8.
        QCOMPARE(entry.length, 8);
        QCOMPARE(commandLineBytes(entry), QByteArray("G0 X1.5\r"));
        // Counted as written: upper-casing "ß" gives two characters.
        QCOMPARE(makeCommandEntry(QString::fromUtf8("(maß)"), PlainCommandMarker, -1).length, 7);
    }

    void lineBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << "g1 x1 f100" << QByteArray("G1 X1 F100\r");
        // Characters outside ASCII are dropped, not replaced, so "côté" leaves CT. In the next row
        // the dash goes but both spaces around it stay.
        QTest::newRow("accented comment") << QString::fromUtf8("G0 X1 (côté)") << QByteArray("G0 X1 (CT)\r");
        QTest::newRow("em dash outside Latin-1") << QString::fromUtf8("G0 X1 (a \u2014 b)") << QByteArray("G0 X1 (A  B)\r");
        // Removing a byte leaves no gap, so the words close up. 0x84 and 0x18 are real-time
        // commands in GRBL, which acts on them wherever they occur in the stream, even inside a
        // comment.
        QTest::newRow("safety door byte") << QString("G0") + QChar(0x84) + "X1" << QByteArray("G0X1\r");
        QTest::newRow("soft reset byte") << QString("G0") + QChar(0x18) + "X1" << QByteArray("G0X1\r");
        QTest::newRow("feed hold in a comment") << "G1 X10 (check clamps!)" << QByteArray("G1 X10 (CHECK CLAMPS)\r");
        QTest::newRow("resume and status request") << "$I=a~b?" << QByteArray("$I=AB\r");
        // The line is still ended when nothing else is left of it, so the result is a lone
        // carriage return and not an empty array.
        QTest::newRow("console hold") << "!" << QByteArray("\r");
    }

    void programRowSent_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("sent");
        QTest::newRow("words only") << "G1 X10 Y2" << "G1 X10 Y2";
        // The space before the comment goes too, because the end of the row is trimmed.
        QTest::newRow("parenthesis comment") << "G1 X10 (check clamps!)" << "G1 X10";
        // Only the comment itself is cut out, so the spaces on both sides of it remain and two
        // stand in a row.
        QTest::newRow("comment between words") << "G1 (go) X10" << "G1  X10";
        // Everything from the semicolon on is dropped, including characters that would act as
        // real-time commands.
        QTest::newRow("semicolon comment") << "G0 Z5 ; lift! ~now" << "G0 Z5";
        QTest::newRow("only a comment") << "(tool 2: 3 mm flat!)" << "";
        QTest::newRow("only a semicolon comment") << "; pause? no" << "";
    }

    // A program row goes out as the parser reads it; a comment-only row is not sent at all.
    void programRowSent()
    {
        QFETCH(QString, row);
        QTEST(programRowToSend(row), "sent");
    }

    // Nothing in a line can act as a real-time command or a stray status request.
    void lineBytes()
    {
        QFETCH(QString, text);
        const CommandEntry entry = makeCommandEntry(text, PlainCommandMarker, -1);
        QTEST(commandLineBytes(entry), "bytes");
        // The length is counted before unsendable characters are dropped, so it may exceed what is
        // written but must never fall short. Otherwise the controller's buffer could fill while
        // the count still shows room.
        QVERIFY(commandLineBytes(entry).size() <= entry.length);
    }

    void bufferRule_data()
    {
        QTest::addColumn<QList<int>>("outstanding");   // lengths with terminator
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("toolChangeHold");
        QTest::addColumn<bool>("mayWrite");
        // The new command counts with its terminator: 120 + 5 + 1 = 126 is admitted. One character
        // more, in the next row, gives 127 and has to wait.
        QTest::newRow("120 outstanding, 5 characters fit") << QList<int>{60, 60} << "G0 X1" << false << true;
        QTest::newRow("120 outstanding, 6 characters wait") << QList<int>{60, 60} << "G0 X10" << false << false;
        QTest::newRow("empty buffer, 125 characters fit") << QList<int>{} << QString(125, 'G') << false << true;
        // The buffer is empty and the command short, so only the hold can be the cause of the
        // refusal.
        QTest::newRow("tool change hold stops everything") << QList<int>{} << "G0 X1" << true << false;
        QTest::newRow("nothing outstanding") << QList<int>{} << "$H" << false << true;
    }

    void bufferRule()
    {
        QFETCH(QList<int>, outstanding);
        QFETCH(QString, next);
        QFETCH(bool, toolChangeHold);
        QFETCH(bool, mayWrite);
        CommandLists lists = listsWithOutstanding(outstanding);
        QCOMPARE(lists.bufferLength(), std::accumulate(outstanding.begin(), outstanding.end(), 0));
        // An empty queue must answer false, whatever room there is, because a caller would
        // otherwise move an entry that does not exist.
        QVERIFY(!lists.canSendNext(false));   // nothing queued yet
        lists.enqueue(makeCommandEntry(next, PlainCommandMarker, -1));
        QCOMPARE(lists.canSendNext(toolChangeHold), mayWrite);
    }

    void tooLongForTheBuffer_data()
    {
        // This length is without the terminator, unlike the outstanding lengths above. 125
        // characters come to 126 and just fit an empty buffer.
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        QTest::newRow("124") << 124 << false;
        QTest::newRow("125") << 125 << false;
        QTest::newRow("126") << 126 << true;
        QTest::newRow("400") << 400 << true;
    }

    // Exactly the commands the rule can never admit, even with nothing outstanding.
    void tooLongForTheBuffer()
    {
        QFETCH(int, length);
        QFETCH(bool, refused);
        const QString text(length, QLatin1Char('G'));
        // The check on the text and the rule of the lists must draw the line at the same length.
        // If they drifted apart, a command could be accepted that then blocks the queue for good,
        // as no answer could ever make room for it.
        QCOMPARE(exceedsControllerBuffer(text), refused);
        CommandLists empty;
        empty.enqueue(makeCommandEntry(text, PlainCommandMarker, -1));
        QCOMPARE(empty.canSendNext(false), !refused);
        if (refused)
            QVERIFY(commandTooLongMessage(text).contains(QString::number(length)));
    }

    void programEnd_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("programEnd");
        QTest::newRow("M2") << "M2" << true;
        QTest::newRow("M02") << "M02" << true;
        // The command is found anywhere in the line and with leading zeros.
        QTest::newRow("M002") << "G0 X0 M002" << true;
        QTest::newRow("M30") << "M30" << true;
        QTest::newRow("M21, not anchored") << "M21" << true;
        QTest::newRow("M3") << "M3 S1000" << false;
        QTest::newRow("X2 is no M") << "G0 X2" << false;
        QTest::newRow("M02 with a spindle stop") << "M05 M02" << true;
        // Words in comments do not count, but a command after a closed comment does, as the last
        // row shows.
        QTest::newRow("parenthesis comment") << "(M30 FOLLOWS AT THE END)" << false;
        QTest::newRow("semicolon comment after a move") << "G0 X5 ; TO THE M2 HOLE" << false;
        QTest::newRow("end after a comment") << "(DONE) M30" << true;
    }

    void programEnd()
    {
        QFETCH(QString, command);
        QFETCH(bool, programEnd);
        QCOMPARE(isProgramEndCommand(command), programEnd);
        // The effects of sending have to agree with the direct check, so both are held to the same
        // column.
        QCOMPARE(sentCommandEffects(makeCommandEntry(command, 0, -1)).programEndQueued, programEnd);
    }

    void toolChange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("useM6");
        QTest::addColumn<bool>("holds");
        QTest::newRow("M6 with useM6") << "T1 M6" << true << true;
        QTest::newRow("M06 with useM6") << "M06 T2" << true << true;
        // makeCommandEntry turns the text into capitals first, so the check itself is handed M6.
        QTest::newRow("lower-case m6") << "m6 t1" << true << true;
        // The same text as in the first row. With useM6 off, a tool change is sent like any other
        // command.
        QTest::newRow("useM6 off") << "T1 M6" << false << false;
        QTest::newRow("comment line in parentheses") << "(change to M6 tool)" << true << false;
        QTest::newRow("comment line after semicolon") << "; M6 here" << true << false;
        QTest::newRow("no tool change") << "G0 X6" << true << false;
    }

    void toolChange()
    {
        QFETCH(QString, text);
        QFETCH(bool, useM6);
        QFETCH(bool, holds);
        const CommandEntry entry = makeCommandEntry(text, 3, -1);
        QCOMPARE(isToolChangeCommand(entry.command, useM6), holds);
    }

    // A long burst through the lists: never more than the limit outstanding, answers in
    // the order of sending, nothing lost.
    void burstKeepsTheLimitAndTheOrder()
    {
        CommandLists lists;
        const int count = 500;
        for (int i = 0; i < count; ++i)
            lists.enqueue(makeCommandEntry(QStringLiteral("G1 X%1 F%2").arg(i).arg(i * 7 % 1000), i, i));
        QList<int> answered;
        int tick = 0;
        // The bound on ticks ends the loop if sending ever stalls. The test then fails on the
        // number of answers and does not hang.
        while (answered.size() < count && tick < 10 * count) {
            for (int pass = 0; pass < maxCommandsPerSendPass && lists.canSendNext(false); ++pass) {
                lists.moveNextToSent();
                QVERIFY(lists.bufferLength() <= controllerBufferLimit + lists.sentCommands().size());
                int bytes = 0;
                for (const CommandEntry &entry : lists.sentCommands())
                    bytes += commandLineBytes(entry).size();
                // Counted afresh from the bytes really written, independently of bufferLength, so
                // an error in the running total cannot hide itself. 128 is the size of GRBL's
                // serial receive buffer.
                QVERIFY(bytes <= 128);
            }
            // Answers arrive on every second tick only, slower than commands are offered, so the
            // lists have to hold back again and again.
            if (tick++ % 2 && !lists.sentCommands().isEmpty())
                answered << lists.takeAnswered().tableIndex;
        }
        QCOMPARE(answered.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(answered.at(i), i);
        // Every length added on sending must be taken off again with its answer. A remainder would
        // shrink the usable buffer for good.
        QCOMPARE(lists.bufferLength(), 0);
    }

    // Lines inserted under an earlier command move every waiting echoed command down.
    void consoleIndicesShift()
    {
        CommandLists lists;
        lists.enqueue(makeCommandEntry("$#", PlainCommandMarker, 4));
        lists.enqueue(makeCommandEntry("$G", QuietReplyMarker, -1));
        lists.enqueue(makeCommandEntry("G0 X1", PlainCommandMarker, 6));
        lists.moveNextToSent();
        lists.moveNextToSent();
        lists.shiftConsoleIndices(3);
        QCOMPARE(lists.sentCommands().at(0).consoleIndex, 7);
        QCOMPARE(lists.sentCommands().at(1).consoleIndex, -1);
        QCOMPARE(lists.commandQueue().at(0).consoleIndex, 9);
    }

    void bufferState()
    {
        CommandLists lists = listsWithOutstanding({10, 20});
        lists.enqueue(makeCommandEntry("G0", PlainCommandMarker, -1));
        // The text gives the outstanding length, the number sent and the number waiting: 10 + 20 =
        // 30, 2 and 1. The queued G0 is not part of the 30, as it has not been written. Clearing
        // has to reset all three.
        QCOMPARE(bufferStateText(lists), QStringLiteral("Buffer: 30 / 2 / 1"));
        lists.clear();
        QCOMPARE(bufferStateText(lists), QStringLiteral("Buffer: 0 / 0 / 0"));
    }
};

MIRABEL_TEST_MAIN(tst_CommandQueue)
#include "tst_commandqueue.moc"
