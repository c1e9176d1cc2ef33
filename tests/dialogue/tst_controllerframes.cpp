// Lines from real controllers, one table per frame kind, and how a line is routed to the
// oldest unanswered command.
#include "dialogue/controllerframes.h"
#include "dialogue/errorcodes.h"
#include "testsupport.h"

// Runs tables of controller lines through the free functions that clean, split, recognise and
// route them, and that build the console text for replies, errors and alarms. Qt Test calls a slot
// ending in _data first, then runs the slot of the same base name once per row. The tables go from
// raw bytes through single frame kinds to routing, which depends on both the line and the oldest
// unanswered command. The slots share only the two banner constants, so they can run alone or in
// any order. Declaring the two enums as metatypes lets them be column types.
Q_DECLARE_METATYPE(FrameKind)
Q_DECLARE_METATYPE(LineRoute)

namespace {

// A plain C string can be streamed straight into a QString column, where Qt Test converts it.
const char *const banner = "Grbl 1.1h ['$' for help]";
// The text in the brackets differs from the other banner, so recognising a banner cannot depend on
// that whole text being the same.
const char *const extendedBanner = "GrblHAL 1.1f ['$' or '$HELP' for help]";

} // namespace

// A table and its test are tied together by name alone: renaming one slot without its _data
// partner leaves the test running without rows.
class tst_ControllerFrames : public QObject
{
    Q_OBJECT

private slots:
    void receivedLine_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The bytes column needs an explicit QByteArray, because a bare literal would be stored as
        // a QString and Qt Test stops when a value's type differs from its column's.
        QTest::newRow("terminator stripped") << QByteArray("ok\r\n") << "ok";
        QTest::newRow("blanks both ends") << QByteArray("  error:20 \r\n") << "error:20";
        // The length has to be given, or the constructor would stop at the NUL itself and the row
        // would test nothing. It counts 2 bytes for ok, 1 for the NUL, 7 for garbage and 2 for the
        // terminator, 12 in all.
        QTest::newRow("ends at NUL") << QByteArray("ok\0garbage\r\n", 12) << "ok";
        // An empty line comes back as empty text here. Leaving empty lines out is what
        // payloadLines() does, as its last row shows.
        QTest::newRow("empty line") << QByteArray("\r\n") << "";
    }

    void receivedLine()
    {
        QFETCH(QByteArray, bytes);
        QTEST(receivedLineText(bytes), "text");
    }

    void payloadLines_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("bare reply") << "ok" << QStringList{"ok"};
        QTest::newRow("with terminator") << "ok\r\n" << QStringList{"ok"};
        QTest::newRow("several lines") << "[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]\r\nok\r\n"
                                       << QStringList{"[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]", "ok"};
        // Starting with a QString makes the + signs join text, since two C strings cannot be
        // added. The leading terminator makes an empty first line, which must not appear in the
        // result.
        QTest::newRow("banner after empty line") << QString("\r\n") + banner + "\r\n" << QStringList{banner};
    }

    void payloadLines()
    {
        QFETCH(QString, payload);
        // The leading :: is needed because this slot has the same name as the free function and
        // hides it inside the class.
        QTEST(::payloadLines(payload), "lines");
    }

    void errorFrames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");   // -1: not an error frame
        QTest::newRow("error:20") << "error:20" << 20;
        QTest::newRow("error:9") << "error:9" << 9;
        QTest::newRow("no number") << "error:" << -1;
        // The match is case-sensitive. Capitals are what errorConsoleLine() writes for the
        // operator, not what the controller replies.
        QTest::newRow("upper case is not the reply form") << "ERROR:20" << -1;
        // The error text has to start the line. Here it follows the startup line it belongs to, so
        // it is not the answer to a sent command.
        QTest::newRow("startup line result") << ">G54:error:20" << -1;
        QTest::newRow("ok") << "ok" << -1;
    }

    void errorFrames()
    {
        QFETCH(QString, line);
        // An empty optional becomes -1, so one int column covers both a number and no error frame.
        QTEST(errorFrameNumber(line).value_or(-1), "number");
    }

    void alarmFrames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");
        QTest::newRow("hard limit") << "ALARM:1" << 1;
        QTest::newRow("probe fail") << "ALARM:5" << 5;
        // An alarm in words has no number to return. isUnsolicitedMessage() is the function that
        // recognises this form.
        QTest::newRow("old text form") << "ALARM: Hard limit" << -1;
        QTest::newRow("message") << "[MSG:Reset to continue]" << -1;
    }

    void alarmFrames()
    {
        QFETCH(QString, line);
        QTEST(alarmFrameNumber(line).value_or(-1), "number");
    }

    void bracketedFrames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("parserState");
        QTest::newRow("unlock notice") << "[MSG:'$H'|'$X' to unlock]" << "'$H'|'$X' to unlock" << "-";
        QTest::newRow("check mode") << "[MSG:Enabled]" << "Enabled" << "-";
        QTest::newRow("parser state") << "[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]" << "-"
                                      << "G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0";
        QTest::newRow("offset line") << "[G54:0.000,0.000,0.000]" << "-" << "-";
        // Without its closing bracket the line is not accepted as a message, so a frame cut short
        // on the way does not pass as a shorter text.
        QTest::newRow("cut off") << "[MSG:Pgm End" << "-" << "-";
    }

    void bracketedFrames()
    {
        QFETCH(QString, line);
        // The dash stands for an empty optional. It keeps "not this kind of frame" apart from a
        // frame whose text is empty. Both functions get the same line, so a message must also be
        // refused as parser state and the other way round.
        QTEST(messageFrameText(line).value_or(QStringLiteral("-")), "message");
        QTEST(parserStateFrameText(line).value_or(QStringLiteral("-")), "parserState");
    }

    void probeFrames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("z");
        QTest::addColumn<bool>("touched");
        QTest::newRow("hit") << "[PRB:-10.000,5.500,-1.250:1]" << true << -1.25 << true;
        QTest::newRow("miss") << "[PRB:0.000,0.000,-20.000:0]" << true << -20.0 << false;
        // Z stays the third number however many axes follow, and the contact flag is the digit
        // after the colon: here 3.0 and 1.
        QTest::newRow("five axes") << "[PRB:1.000,2.000,3.000,0.000,0.000:1]" << true << 3.0 << true;
        QTest::newRow("no flag") << "[PRB:0.000,0.000,-20.000]" << false << 0.0 << false;
        QTest::newRow("offset line") << "[G92:0.000,0.000,0.000]" << false << 0.0 << false;
    }

    void probeFrames()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const std::optional<ProbeResult> result = probeResultFrame(line);
        QCOMPARE(bool(result), valid);
        // In rows that are not valid, z and touched only fill the columns. They are not compared,
        // and an empty optional must not be dereferenced.
        if (result) {
            QTEST(result->z, "z");
            QTEST(result->touched, "touched");
        }
    }

    void banners_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isBanner");
        QTest::newRow("grbl") << banner << true;
        QTest::newRow("extended family") << extendedBanner << true;
        QTest::newRow("extended family, compatible") << "Grbl 1.1f ['$' for help]" << true;
        // The shape is that of a banner, so the version has to decide: 1.1 is accepted above and
        // 0.9 is not.
        QTest::newRow("old version") << "Grbl 0.9j ['$' for help]" << false;
        QTest::newRow("version line") << "[VER:1.1h.20190830:]" << false;
        QTest::newRow("ok") << "ok" << false;
    }

    void banners()
    {
        QFETCH(QString, line);
        QTEST(isResetBanner(line), "isBanner");
    }

    void classification_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<FrameKind>("kind");
        QTest::newRow("status") << "<Idle|MPos:0.000,0.000,0.000|FS:0,0>" << FrameKind::StatusReport;
        QTest::newRow("ok") << "ok" << FrameKind::Ok;
        QTest::newRow("error") << "error:22" << FrameKind::Error;
        QTest::newRow("alarm") << "ALARM:2" << FrameKind::Alarm;
        // The second colon belongs to the message text and must not disturb the recognition of the
        // frame.
        QTest::newRow("message") << "[MSG:Caution: Unlocked]" << FrameKind::Message;
        QTest::newRow("parser state") << "[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]" << FrameKind::ParserState;
        QTest::newRow("probe") << "[PRB:0.000,0.000,-1.000:1]" << FrameKind::ProbeResult;
        QTest::newRow("banner") << banner << FrameKind::ResetBanner;
        // Settings, startup line results and help are real controller output without a kind of
        // their own, so they must fall through to Other and not be forced into a near match.
        QTest::newRow("setting") << "$110=500.000" << FrameKind::Other;
        QTest::newRow("startup line") << ">G54:ok" << FrameKind::Other;
        QTest::newRow("help") << "[HLP:$$ $# $G $I $N $x=val $Nx=line $J=line $SLP $C $X $H ~ ! ? ctrl-x]" << FrameKind::Other;
    }

    void classification()
    {
        QFETCH(QString, line);
        QTEST(classifyFrame(line), "kind");
    }

    void finalReplies_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("final");
        QTest::newRow("ok") << "ok" << true;
        QTest::newRow("error") << "error:20" << true;
        // A final reply need not carry a number. The word form still ends a command, and a command
        // waiting for a numbered error would stay unanswered.
        QTest::newRow("old error form") << "error: Bad number format" << true;
        QTest::newRow("offsets") << "[G54:0.000,0.000,0.000]" << false;
        QTest::newRow("alarm") << "ALARM:4" << false;
        QTest::newRow("startup line result") << ">G54:ok" << false;
        // The line ends in ok, but only as part of the user's own text. Searching for the word
        // anywhere in the line would complete a command too early.
        QTest::newRow("user string with the word") << "[VER:1.1h.20190830:looks ok]" << false;
    }

    void finalReplies()
    {
        QFETCH(QString, line);
        QTEST(isFinalReply(line), "final");
    }

    void unsolicitedMessages_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("unsolicited");
        QTest::newRow("reset to continue") << "[MSG:Reset to continue]" << true;
        QTest::newRow("unlock") << "[MSG:'$H'|'$X' to unlock]" << true;
        QTest::newRow("soft limit") << "ALARM: Soft limit" << true;
        QTest::newRow("hard limit") << "ALARM: Hard limit" << true;
        QTest::newRow("door") << "[MSG:Check Door]" << true;
        // The numbered form is left out on purpose here. The routing table below expects such an
        // alarm to be collected as part of the reply to the command at the head.
        QTest::newRow("numbered alarm is not") << "ALARM:1" << false;
        QTest::newRow("unlocked") << "[MSG:Caution: Unlocked]" << false;
    }

    void unsolicitedMessages()
    {
        QFETCH(QString, line);
        QTEST(isUnsolicitedMessage(line), "unsolicited");
    }

    void routing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("head");   // empty: nothing sent
        QTest::addColumn<LineRoute>("route");
        QTest::addColumn<bool>("completes");
        QTest::newRow("status report never answers") << "<Idle|MPos:0,0,0>" << "G0 X1" << LineRoute::StatusReport << false;
        QTest::newRow("ok answers the head") << "ok" << "G0 X1" << LineRoute::Reply << true;
        // Route and completion are separate answers: this line belongs to the reply to $#, but the
        // command stays at the head until its ok arrives.
        QTest::newRow("offset line is part of the reply") << "[G54:0.000,0.000,0.000]" << "$#" << LineRoute::Reply << false;
        QTest::newRow("numbered alarm is collected") << "ALARM:5" << "G38.2 Z-10 F100" << LineRoute::Reply << false;
        QTest::newRow("alarm notice is unsolicited") << "[MSG:Reset to continue]" << "G0 X1" << LineRoute::Unsolicited << false;
        // With no command waiting, even an ok has nothing to answer. The completes value of this
        // row is a filler, as the test skips that comparison when head is empty.
        QTest::newRow("nothing sent") << "ok" << "" << LineRoute::Unsolicited << false;
        QTest::newRow("banner answers the reset") << banner << "[CTRL+X]" << LineRoute::Reply << true;
        // A reset is completed by the banner. An ok that arrives first is still routed to the
        // reset but must leave it waiting.
        QTest::newRow("ok does not answer the reset") << "ok" << "[CTRL+X]" << LineRoute::Reply << false;
        // The same kind of line that completes a reset must not complete a motion command, because
        // that command did not cause it.
        QTest::newRow("banner under a command is a hardware reset") << extendedBanner << "G1 X5 F100" << LineRoute::Unsolicited << false;
    }

    void routing()
    {
        QFETCH(QString, line);
        QFETCH(QString, head);
        // A null pointer tells routeLine() that nothing waits for an answer. The table writes this
        // as empty text because a column holds values, not optional pointers.
        QTEST(routeLine(line, head.isEmpty() ? nullptr : &head), "route");
        if (!head.isEmpty())
            QTEST(completesCommand(head, line), "completes");
    }

    // "$#" answered by several lines and "ok": shown under the command, one line each.
    void multiLineReplyInTheConsole()
    {
        const QStringList lines{"[G54:0.000,0.000,0.000]", "[G55:1.000,0.000,0.000]", "[TLO:0.000]", "ok"};
        // Joining with replySeparator() builds the response in the form that the two functions
        // below take apart again, so the test does not fix the separator itself.
        const QString response = lines.join(replySeparator());
        // Counts the lines after the first: four lines give 3, and a bare ok gives 0.
        QCOMPARE(replyExtraLines(response), 3);
        QCOMPARE(replyConsoleText(response),
                 QStringLiteral(" < [G54:0.000,0.000,0.000]\r\n[G55:1.000,0.000,0.000]\r\n[TLO:0.000]\r\nok"));
        QCOMPARE(replyExtraLines(QStringLiteral("ok")), 0);
    }

    void errorConsoleLines_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("consoleLine");
        QTest::newRow("error 20") << "error:20" << "ERROR: Unsupported command";
        // A number without a text of its own must still give a readable line, so it falls back to
        // Unknown.
        QTest::newRow("error 19 has no text") << "error:19" << "ERROR: Unknown";
        QTest::newRow("message before the error") << "[MSG:Pgm End]; error:20" << "ERROR: Unknown";
        QTest::newRow("error 14") << "error:14" << "ERROR: Line length exceeded";
    }

    void errorConsoleLines()
    {
        QFETCH(QString, response);
        QTEST(errorConsoleLine(response), "consoleLine");
    }

    void alarmConsoleLines_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("consoleLine");
        QTest::newRow("hard limit") << 1 << "ALARM: Hard limit triggered: position probably lost, reset to continue";
        QTest::newRow("failed probe") << 5 << "ALARM: Probe fail: no contact within the travel";
        QTest::newRow("homing switch") << 9 << "ALARM: Homing fail: limit switch not found";
        // This row and the next one lie just outside either end of the known alarms, so a lookup
        // by number has to check both bounds.
        QTest::newRow("0 has no text") << 0 << "ALARM: Unknown";
        QTest::newRow("past the table") << 22 << "ALARM: Unknown";
    }

    void alarmConsoleLines()
    {
        QFETCH(int, number);
        QTEST(alarmConsoleLine(number), "consoleLine");
    }

    void surplusReplies_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("surplus");
        QTest::newRow("ok") << "ok" << true;
        QTest::newRow("error") << "error:20" << true;
        QTest::newRow("startup line result") << ">G54:ok" << false;
        QTest::newRow("message") << "[MSG:Pgm End]" << false;
        // The whole line has to be a reply. Text that merely ends in ok must not count as one
        // reply too many.
        QTest::newRow("user text") << "look ok" << false;
    }

    void surplusReplies()
    {
        QFETCH(QString, line);
        QTEST(isSurplusReply(line), "surplus");
    }
};

MIRABEL_TEST_MAIN(tst_ControllerFrames)
#include "tst_controllerframes.moc"
