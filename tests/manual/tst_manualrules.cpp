// The decisions of manual control, one table per rule: jog commands, override steps, the
// work-zero offsets and the commands of the Control panel.
#include "dialogue/controlrules.h"
#include "dialogue/jogrules.h"
#include "dialogue/statusreport.h"
#include "dialogue/manualcommands.h"
#include "dialogue/overriderules.h"
#include "testsupport.h"

using namespace JogRules;
using Vector = std::array<int, 3>;
using Offsets = std::array<double, 3>;

// The data tables below carry these types as columns, and Qt Test moves each cell through
// QVariant, so every type needs a metatype declaration at global scope, ahead of the first
// addColumn or QFETCH that uses it. The aliases Vector and Offsets are needed too: the comma in
// std::array<int, 3> would otherwise split the macro argument in two.
Q_DECLARE_METATYPE(Vector)
Q_DECLARE_METATYPE(Offsets)
Q_DECLARE_METATYPE(JogCommand::Kind)
Q_DECLARE_METATYPE(Rotary)
Q_DECLARE_METATYPE(QList<int>)

class tst_ManualRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot before linearJogCommand() and then runs that test once per row. The
    // rows cover two ways of getting a distance: a step multiplies each vector component by the
    // typed step, while a segment derives its length from feed and acceleration.
    void linearJogCommand_data()
    {
        // QFETCH looks columns up by name at run time. Renaming a column or changing its type here
        // without the matching QFETCH still compiles and fails only when the test runs.
        QTest::addColumn<Vector>("vector");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<int>("acceleration");
        QTest::addColumn<JogCommand::Kind>("kind");
        QTest::addColumn<QString>("text");
        const auto step = JogCommand::Kind::Step;
        const auto segment = JogCommand::Kind::Segment;
        QTest::newRow("X+ step 1") << Vector{1, 0, 0} << "1" << "100" << 10 << step << "$J=G21G91X1Y0Z0F100";
        // Both axes move the full step, so the path is about 1.414 long. The continuous diagonal
        // further down is scaled to keep its path length instead.
        QTest::newRow("diagonal step") << Vector{1, 1, 0} << "1" << "100" << 10 << step << "$J=G21G91X1Y1Z0F100";
        QTest::newRow("Z- small step") << Vector{0, 0, -1} << "0.01" << "50" << 10 << step << "$J=G21G91X0Y0Z-0.01F50";
        // The step goes out with all its digits. Rounding to four significant digits, as
        // numberTexts() shows for -123.45, would move 123.5 instead.
        QTest::newRow("step keeps its digits") << Vector{1, 0, 0} << "123.45" << "100" << 10 << step
                                               << "$J=G21G91X123.45Y0Z0F100";
        QTest::newRow("thousandth") << Vector{1, 0, 0} << "0.001" << "100" << 10 << step << "$J=G21G91X0.001Y0Z0F100";
        QTest::newRow("no exponent") << Vector{-1, 0, 0} << "10000" << "100" << 10 << step
                                     << "$J=G21G91X-10000Y0Z0F100";
        // Unreadable feed text becomes 0 and the command is still built as a step.
        QTest::newRow("feed not a number") << Vector{1, 0, 0} << "1" << "fast" << 10 << step << "$J=G21G91X1Y0Z0F0";
        // A feed of 100 mm/min is 1.6667 mm/s, so 0.01667 mm is 0.01 s of travel, rounded to four
        // significant digits.
        QTest::newRow("continuous slow") << Vector{1, 0, 0} << "连续" << "100" << 10 << segment
                                         << "$J=G21G91X0.01667Y0Z0F100";
        // The length does not simply grow with the feed: 2000 mm/min is 33.33 mm/s, and 0.6873 mm
        // lasts about 0.0206 s, roughly twice the duration of the slow segment.
        QTest::newRow("continuous fast") << Vector{0, -1, 0} << "连续" << "2000" << 10 << segment
                                         << "$J=G21G91X0Y-0.6873Z0F2000";
        // The direction is normalised, so the segment keeps the length of a single-axis one:
        // 0.01667 / 1.41421 = 0.01179 on each axis.
        QTest::newRow("continuous diagonal") << Vector{1, 1, 0} << "连续" << "100" << 10 << segment
                                             << "$J=G21G91X0.01179Y0.01179Z0F100";
        QTest::newRow("typed 0 is continuous") << Vector{1, 0, 0} << "0" << "100" << 10 << segment
                                               << "$J=G21G91X0.01667Y0Z0F100";
        // A segment needs the acceleration for its length, so 0 is refused with its own kind and
        // an empty text. The next row shows that a plain step does not depend on it.
        QTest::newRow("continuous, acceleration 0") << Vector{1, 0, 0} << "连续" << "100" << 0
                                                    << JogCommand::Kind::RefusedAcceleration << "";
        QTest::newRow("step ignores acceleration 0") << Vector{1, 0, 0} << "5" << "100" << 0 << step
                                                     << "$J=G21G91X5Y0Z0F100";
        // A negative feed still gives a segment, but one with zero travel. The text must hold
        // plain numbers, not the result of an undefined calculation.
        QTest::newRow("negative feed stays finite") << Vector{1, 0, 0} << "连续" << "-60" << 10 << segment
                                                    << "$J=G21G91X0Y0Z0F-60";
        QTest::newRow("opposites cancel") << Vector{0, 0, 0} << "1" << "100" << 10 << JogCommand::Kind::Nothing << "";
    }

    // Feeds the step and feed as text through stepValue() and feedValue(), so the rows check the
    // parsing of what the user typed together with the building of the command.
    void linearJogCommand()
    {
        QFETCH(Vector, vector);
        QFETCH(QString, step);
        QFETCH(QString, feed);
        QFETCH(int, acceleration);
        QFETCH(JogCommand::Kind, kind);
        QFETCH(QString, text);
        // The JogRules:: prefix is required: inside this class the unqualified name finds the test
        // slot, which hides the function brought in by the using directive.
        const JogCommand command = JogRules::linearJogCommand(vector, stepValue(step), feedValue(feed), acceleration);
        QCOMPARE(command.kind, kind);
        QCOMPARE(command.text, text);
    }

    // The digits column counts significant digits, not decimals: 0.016666668 with 4 gives 0.01667,
    // and -123.45 gives -123.5. It applies only to the rounded text; the exact text keeps the
    // value's own digits.
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("exact");
        QTest::newRow("integer") << 1.0 << 4 << "1" << "1";
        QTest::newRow("large") << 10000.0 << 4 << "10000" << "10000";
        // General number formatting would switch to an exponent for a value this small. Both texts
        // must stay in plain decimal form, because they end up inside G-code words.
        QTest::newRow("tiny") << 0.00001 << 4 << "0.00001" << "0.00001";
        QTest::newRow("rounded up") << 0.016666668 << 4 << "0.01667" << "0.016666668";
        QTest::newRow("negative") << -123.45 << 4 << "-123.5" << "-123.45";
        QTest::newRow("restore origin") << 313.57824 << 6 << "313.578" << "313.57824";
        // Rounding carries over to 0.01000, and the trailing zeros must then be dropped.
        QTest::newRow("rounds to a round number") << 0.0099999 << 4 << "0.01" << "0.0099999";
        // Not-a-number becomes 0 in both forms, so the letters "nan" cannot end up in a command.
        QTest::newRow("not finite") << qQNaN() << 4 << "0" << "0";
    }

    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(QString, rounded);
        QFETCH(QString, exact);
        QCOMPARE(roundedNumberText(value, digits), rounded);
        QCOMPARE(exactNumberText(value), exact);
    }

    // Walks one object through a sequence of presses and releases, so the order of the lines
    // matters. press() reports whether the direction was newly added, and vector() sums the held
    // directions per axis.
    void heldDirections()
    {
        HeldDirections held;
        QVERIFY(held.press(Direction::XPlus));
        QVERIFY(!held.press(Direction::XPlus));   // a repeated press counts once
        QVERIFY(held.press(Direction::YMinus));
        // The extra parentheses keep the preprocessor from taking the commas inside the braces as
        // separators between QCOMPARE arguments.
        QCOMPARE(held.vector(), (Vector{1, -1, 0}));
        QVERIFY(held.press(Direction::XMinus));
        // X+ is still held, so X- brings the X sum to 0 while Y stays at -1.
        QCOMPARE(held.vector(), (Vector{0, -1, 0}));
        QVERIFY(held.press(Direction::ZPlus));
        held.releaseAxis(2);
        QCOMPARE(held.vector(), (Vector{0, -1, 0}));
        // Drops X+ and X- together. That is why the next press of X+ counts as new and the X
        // component becomes 1 again rather than staying cancelled.
        held.releaseAxis(0);
        QVERIFY(held.press(Direction::XPlus));
        QCOMPARE(held.vector(), (Vector{1, -1, 0}));
        held.clear();
        // The release of a direction forgotten meanwhile does not push the other way.
        QVERIFY(!held.release(Direction::XPlus));
        QCOMPARE(held.vector(), (Vector{0, 0, 0}));
        QVERIFY(held.isEmpty());
    }

    // The step command uses the typed angle, while the segment command has a fixed size of 0.75
    // whatever the step. The texts are compared literally: a positive B step carries a plus sign,
    // whereas an A step and both positive segments do not.
    void rotaryCommands_data()
    {
        QTest::addColumn<Rotary>("rotary");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("stepCommand");
        QTest::addColumn<QString>("segmentCommand");
        QTest::newRow("A+") << Rotary::APlus << "5" << "$J=G21G91A5F100" << "$J=G21G91A0.75F100";
        QTest::newRow("A-") << Rotary::AMinus << "0.1" << "$J=G21G91A-0.1F100" << "$J=G21G91A-0.75F100";
        QTest::newRow("B+") << Rotary::BPlus << "5" << "$J=G21G91B+5F100" << "$J=G21G91B0.75F100";
        QTest::newRow("B-") << Rotary::BMinus << "20" << "$J=G21G91B-20F100" << "$J=G21G91B-0.75F100";
        // Differs from the linear jog, where a typed 0 means continuous. Here the caller picks
        // step or segment by calling a different function, so rotaryStepCommand() takes 0 as a
        // distance.
        QTest::newRow("typed 0 is a zero step") << Rotary::APlus << "0" << "$J=G21G91A0F100" << "$J=G21G91A0.75F100";
    }

    // The shown text comes from continuousItemText(), so the row follows whatever the interface
    // displays, while the stored text is a fixed literal. Changing that literal would break the
    // match with steps saved earlier.
    void continuousStepIsStoredInTheSourceText_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("continuous") << continuousItemText() << QStringLiteral("连续");
        QTest::newRow("a number") << QStringLiteral("0.1") << QStringLiteral("0.1");
    }

    void continuousStepIsStoredInTheSourceText()
    {
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QCOMPARE(storedStepText(shown), stored);
        // The two conversions must undo each other, otherwise saving and reloading a step would
        // change the selection.
        QCOMPARE(shownStepText(stored), shown);
        // Both forms must be classified alike, because the continuous check can meet either the
        // displayed or the stored text.
        QCOMPARE(isContinuousItem(shown), isContinuousItem(stored));
    }

    void rotaryCommands()
    {
        QFETCH(Rotary, rotary);
        QFETCH(QString, step);
        QFETCH(QString, stepCommand);
        QFETCH(QString, segmentCommand);
        QVERIFY(!isContinuousItem(step));
        QCOMPARE(rotaryStepCommand(rotary, stepValue(step), 100), stepCommand);
        QCOMPARE(rotarySegmentCommand(rotary, 100), segmentCommand);
        // The predicate works from the command text alone, so it has to accept each segment and
        // reject each step built from the same rotary direction and feed.
        QVERIFY(isRotarySegmentCommand(segmentCommand));
        QVERIFY(!isRotarySegmentCommand(stepCommand));
    }

    // Enum values are stored as int, which avoids further metatype declarations and lets -1 stand
    // for a key without a direction. In these rows a key gives a direction or an action, never
    // both, and the letter gives neither.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("direction");   // -1 none
        QTest::addColumn<int>("action");
        QTest::newRow("8") << int(Qt::Key_8) << int(Direction::YPlus) << int(KeyAction::None);
        QTest::newRow("4") << int(Qt::Key_4) << int(Direction::XMinus) << int(KeyAction::None);
        QTest::newRow("3") << int(Qt::Key_3) << int(Direction::ZMinus) << int(KeyAction::None);
        QTest::newRow("5") << int(Qt::Key_5) << -1 << int(KeyAction::Stop);
        QTest::newRow("0") << int(Qt::Key_0) << -1 << int(KeyAction::ToggleSpindle);
        QTest::newRow("+") << int(Qt::Key_Plus) << -1 << int(KeyAction::NextFeed);
        QTest::newRow("7") << int(Qt::Key_7) << -1 << int(KeyAction::PreviousStep);
        QTest::newRow("letter") << int(Qt::Key_A) << -1 << int(KeyAction::None);
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, direction);
        QFETCH(int, action);
        const std::optional<Direction> moved = directionForKey(key);
        // Flattens the optional to the -1 convention of the table; it is dereferenced only when it
        // holds a value.
        QCOMPARE(moved ? int(*moved) : -1, direction);
        QCOMPARE(int(keyAction(key)), action);
    }

    // With keyboard control on, the title shows step and feed as "(step/feed)", with C in place of
    // a continuous step. With it off, neither appears.
    void jogTitle_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("title");
        QTest::newRow("off") << false << "1" << "Jog";
        QTest::newRow("step") << true << "1" << "Jog (1/100)";
        QTest::newRow("continuous") << true << "连续" << "Jog (C/100)";
        // Typed 0 shows as continuous, in line with what linearJogCommand() does with it.
        QTest::newRow("typed 0") << true << "0" << "Jog (C/100)";
    }

    void jogTitle()
    {
        QFETCH(bool, keyboard);
        QFETCH(QString, step);
        QFETCH(QString, title);
        QCOMPARE(JogRules::jogTitle(keyboard, step, QStringLiteral("100")), title);
    }

    // Each row: the box, the controller's first report and the bytes expected until the
    // controller reports the target (each byte applied as the controller applies it).
    void overrideConvergence_data()
    {
        // An unchecked box means the target is 100 and the value column is ignored.
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("queryMs");
        QTest::addColumn<QList<int>>("bytes");
        QTest::newRow("coarse up") << true << 150 << 100 << 100 << QList<int>{0x91, 0x91, 0x91, 0x91, 0x91};
        QTest::newRow("fine up") << true << 105 << 100 << 100 << QList<int>{0x93, 0x93, 0x93, 0x93, 0x93};
        // The gap of 25 takes two steps of 10 to reach 120, then five steps of 1 to reach 125. The
        // coarse step is used only while at least 10 remains, so the target is not overshot.
        QTest::newRow("coarse then fine") << true << 125 << 100 << 100 << QList<int>{0x91, 0x91, 0x93, 0x93, 0x93, 0x93, 0x93};
        QTest::newRow("down") << true << 80 << 100 << 100 << QList<int>{0x92, 0x92};
        QTest::newRow("frequent queries step finely") << true << 103 << 100 << 50 << QList<int>{0x93, 0x93, 0x93};
        // The target is 100 rather than the 150 in the box, so the report goes 80, 90, 100 in two
        // coarse steps.
        QTest::newRow("unchecked goes back to 100") << false << 150 << 80 << 100 << QList<int>{0x91, 0x91};
        QTest::newRow("at the target") << true << 120 << 120 << 100 << QList<int>{};
    }

    // Plays both sides of the exchange: the rule picks one byte per report, and the loop applies
    // it to the reported value before asking again. The test thus checks the whole sequence and
    // that it stops by itself.
    void overrideConvergence()
    {
        QFETCH(bool, checked);
        QFETCH(int, value);
        QFETCH(int, reported);
        QFETCH(int, queryMs);
        QFETCH(QList<int>, bytes);
        // Indexed by the byte minus 0x91: 0x91 adds 10, 0x92 takes 10, 0x93 adds 1 and 0x94 takes
        // 1. The table fits only the bytes that start at feedBase.
        static const int change[] = {10, -10, 1, -1};
        QList<int> sent;
        // The bound ends the test if the rule never settles. The longest row needs seven bytes, so
        // 40 leaves ample room and a runaway shows up as a wrong list.
        for (int report = 0; report < 40; ++report) {
            const std::optional<char> byte = OverrideRules::overrideStep({checked, value}, reported,
                                                                         OverrideRules::feedBase, queryMs);
            if (!byte)
                break;
            // char may be signed, in which case 0x91 would widen to a negative int. The mask
            // restores the value 0 to 255 used in the table.
            sent << (*byte & 0xff);
            reported += change[(*byte & 0xff) - 0x91];
        }
        QCOMPARE(sent, bytes);
    }

    // Same order of steps as for the feed, but counted from spindleBase. A gap of 5 gives the fine
    // decrease, a gap of exactly 10 already gives the coarse one, and 200 gives the coarse
    // increase.
    void spindleOverrideUsesItsOwnBytes()
    {
        QCOMPARE(OverrideRules::overrideStep({true, 95}, 100, OverrideRules::spindleBase, 100), char(0x9D));
        QCOMPARE(OverrideRules::overrideStep({true, 90}, 100, OverrideRules::spindleBase, 100), char(0x9B));
        QCOMPARE(OverrideRules::overrideStep({true, 200}, 100, OverrideRules::spindleBase, 100), char(0x9A));
    }

    // Rapid override has three fixed levels and jumps straight to one: 0x95 for 100, 0x96 for 50
    // and 0x97 for 25. Nothing is sent once the report matches.
    void rapidOverride_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("byte");   // -1 none
        QTest::newRow("checked 50") << true << 50 << 100 << 0x96;
        QTest::newRow("checked 25") << true << 25 << 50 << 0x97;
        QTest::newRow("checked 100") << true << 100 << 25 << 0x95;
        QTest::newRow("checked, there") << true << 50 << 50 << -1;
        // There is no byte for 75, so nothing is sent rather than the nearest level.
        QTest::newRow("checked at a typed 75") << true << 75 << 100 << -1;
        QTest::newRow("unchecked, controller at 25") << false << 50 << 25 << 0x95;
        QTest::newRow("unchecked at 100") << false << 50 << 100 << -1;
    }

    void rapidOverride()
    {
        QFETCH(bool, checked);
        QFETCH(int, value);
        QFETCH(int, reported);
        QFETCH(int, byte);
        const std::optional<char> sent = OverrideRules::rapidOverrideStep({checked, value}, reported);
        QCOMPARE(sent ? (*sent & 0xff) : -1, byte);
    }

    // Text is split at semicolons and each part is trimmed. Empty parts stay in the list, so a
    // trailing separator yields one more, empty, entry; code that sends the parts has to expect
    // that.
    void commandListParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("touch default") << "G21G91G38.2Z-30F80; G0Z1; G38.2Z-2F10"
                                       << QStringList{"G21G91G38.2Z-30F80", "G0Z1", "G38.2Z-2F10"};
        QTest::newRow("empty part kept") << "G0 X0; ;G0 Y0" << QStringList{"G0 X0", "", "G0 Y0"};
        QTest::newRow("trailing separator") << "G21G90; G53G0Z10;" << QStringList{"G21G90", "G53G0Z10", ""};
        QTest::newRow("one command") << "  $H  " << QStringList{"$H"};
    }

    void commandListParts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(ManualCommands::commandListParts(text), parts);
    }

    void g92Offsets_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<bool>("found");
        QTest::addColumn<Offsets>("offsets");
        // The controller's reply lines are joined with "; " into one string. The %1 lets each row
        // fill in only the G92 values.
        const QString reply = QStringLiteral(
            "[G54:0.000,0.000,0.000]; [G55:0.000,0.000,0.000]; [G56:0.000,0.000,0.000]; "
            "[G57:0.000,0.000,0.000]; [G58:0.000,0.000,0.000]; [G59:0.000,0.000,0.000]; "
            "[G28:0.000,0.000,0.000]; [G30:0.000,0.000,0.000]; [G92:%1]; [TLO:0.000]; [PRB:0.000,0.000,0.000:0]; ok");
        QTest::newRow("grbl") << reply.arg("-12.500,3.250,0.000") << true << Offsets{-12.5, 3.25, 0};
        // Only the first three values are taken; further axes are ignored.
        QTest::newRow("five axes") << reply.arg("1.000,2.000,3.000,0.000,0.000") << true << Offsets{1, 2, 3};
        // The offsets cell is a filler here, since the test compares offsets only when something
        // was found.
        QTest::newRow("no G92 line") << "[G54:0.000,0.000,0.000]; ok" << false << Offsets{};
    }

    void g92Offsets()
    {
        QFETCH(QString, response);
        QFETCH(bool, found);
        QFETCH(Offsets, offsets);
        const std::optional<Offsets> read = ManualCommands::g92Offsets(response);
        QCOMPARE(bool(read), found);
        if (read)
            QCOMPARE(*read, offsets);
    }

    // Requests are made for axis 1 and then axis 0 but served in axis order, one per call. Each
    // call removes what it returns, and an empty optional means none is left, which keeps axis 0
    // distinct from "nothing".
    void zeroRequestsServeOnePerReply()
    {
        ManualCommands::ZeroRequests requests;
        requests.request(1);
        requests.request(0);
        QCOMPARE(requests.serveFirst(), std::optional<int>(0));
        QCOMPARE(requests.serveFirst(), std::optional<int>(1));
        QCOMPARE(requests.serveFirst(), std::optional<int>());
    }

    // The sequence selects millimetres, moves to the stored machine position with G53, then uses
    // G92 to name that point as machine minus stored. In the first row this is 25.4 - 5 = 20.4 for
    // X and 0 - (-1) = 1 for Z. G92 acts on the current position, so the move has to come first.
    void restoreOriginCommands_data()
    {
        QTest::addColumn<Offsets>("machine");
        QTest::addColumn<Offsets>("stored");
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("no move") << Offsets{25.4, -10, 0} << Offsets{5, 0, -1} << false << 1
                                 << QStringList{"G21", "G53G90G0X25.4Y-10Z0", "G92X20.4Y-10Z1"};
        // With the move enabled, mode 0 returns to zero in X and Y only, mode 1 includes Z, and
        // another mode adds no move.
        QTest::newRow("plane") << Offsets{1, 2, 3} << Offsets{} << true << 0
                               << QStringList{"G21", "G53G90G0X1Y2Z3", "G92X1Y2Z3", "G0X0Y0"};
        QTest::newRow("space") << Offsets{1, 2, 3} << Offsets{} << true << 1
                               << QStringList{"G21", "G53G90G0X1Y2Z3", "G92X1Y2Z3", "G0X0Y0Z0"};
        QTest::newRow("unknown mode") << Offsets{1, 2, 3} << Offsets{} << true << 2
                                      << QStringList{"G21", "G53G90G0X1Y2Z3", "G92X1Y2Z3"};
        QTest::newRow("six digits, no exponent") << Offsets{313.57824, 0.00001, 0} << Offsets{} << false << 0
                                                 << QStringList{"G21", "G53G90G0X313.578Y0.00001Z0", "G92X313.578Y0.00001Z0"};
    }

    void restoreOriginCommands()
    {
        QFETCH(Offsets, machine);
        QFETCH(Offsets, stored);
        QFETCH(bool, move);
        QFETCH(int, mode);
        QFETCH(QStringList, commands);
        // Sets only the first four fields; the base offset and the method keep their defaults, and
        // the rows expect G92 with no base offset.
        QCOMPARE(ManualCommands::restoreOriginCommands({machine, stored, move, mode}), commands);
    }

    void restoreOriginByMethod_data()
    {
        QTest::addColumn<Offsets>("base");
        QTest::addColumn<int>("method");
        QTest::addColumn<QStringList>("commands");
        // The active coordinate system already shifts the work position, so its offset is
        // subtracted as well: X is 10 - 1 - 2 = 7, Y is 20 - 1 - 0 = 19 and Z is 0 - 0 - (-5) = 5.
        QTest::newRow("G92 over a coordinate system offset")
            << Offsets{2, 0, -5} << int(ManualCommands::ZeroingMethod::G92)
            << QStringList{"G21", "G53G90G0X10Y20Z0", "G92X7Y19Z5"};
        // G10 L2 writes the stored offset directly into the active system (P0), so no move to the
        // machine position is needed first. The only motion is the final return to X0 Y0.
        QTest::newRow("coordinate system") << Offsets{} << int(ManualCommands::ZeroingMethod::CoordinateSystem)
                                           << QStringList{"G21", "G10L2P0X1Y1Z0", "G0X0Y0"};
    }

    void restoreOriginByMethod()
    {
        QFETCH(Offsets, base);
        QFETCH(int, method);
        QFETCH(QStringList, commands);
        ManualCommands::RestoreOrigin restore{{10, 20, 0}, {1, 1, 0}, true, 0, base,
                                              ManualCommands::ZeroingMethod(method)};
        // The G92 row expects no closing move, so the flag set above is switched off for that
        // method alone.
        if (restore.method == ManualCommands::ZeroingMethod::G92)
            restore.moveOnRestore = false;
        QCOMPARE(ManualCommands::restoreOriginCommands(restore), commands);
    }

    // The position is the coordinate the current point is to have on the chosen axis, 0 for X up
    // to 2 for Z. Only that axis appears in the command, so the others keep their zero. G10 L20
    // with P0 applies it to the active coordinate system.
    void workZeroCommand_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("axis");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("command");
        const int g92 = int(ManualCommands::ZeroingMethod::G92);
        const int system = int(ManualCommands::ZeroingMethod::CoordinateSystem);
        QTest::newRow("G92 X zero") << g92 << 0 << 0.0 << "G92X0";
        QTest::newRow("G92 Z at a height") << g92 << 2 << 1.6 << "G92Z1.6";
        QTest::newRow("system Y zero") << system << 1 << 0.0 << "G10L20P0Y0";
        QTest::newRow("system X negative") << system << 0 << -3.175 << "G10L20P0X-3.175";
    }

    void workZeroCommand()
    {
        QFETCH(int, method);
        QFETCH(int, axis);
        QFETCH(double, position);
        QFETCH(QString, command);
        QCOMPARE(ManualCommands::workZeroCommand(ManualCommands::ZeroingMethod(method), axis, position), command);
    }

    // Both methods read the same reply. G92 takes the G92 entry even though G55 is active, while
    // the coordinate system method follows the parser state and falls back to G54 when that is
    // empty.
    void zeroOffsetsOfActiveSystem_data()
    {
        QTest::addColumn<QString>("parserState");
        QTest::addColumn<int>("method");
        QTest::addColumn<Offsets>("offsets");
        const int g92 = int(ManualCommands::ZeroingMethod::G92);
        const int system = int(ManualCommands::ZeroingMethod::CoordinateSystem);
        QTest::newRow("G92 whatever the system") << "[GC:G0 G55 G17 G21 G90 G94 M5 M9 T0 F0 S0]" << g92
                                                 << Offsets{9, 9, 9};
        QTest::newRow("G55 active") << "[GC:G0 G55 G17 G21 G90 G94 M5 M9 T0 F0 S0]" << system << Offsets{2, 2, 2};
        QTest::newRow("unknown state reads G54") << "" << system << Offsets{1, 1, 1};
    }

    void zeroOffsetsOfActiveSystem()
    {
        QFETCH(QString, parserState);
        QFETCH(int, method);
        QFETCH(Offsets, offsets);
        // Each entry has its own number, so the result shows at once which one was read.
        const QString reply = QStringLiteral("[G54:1.000,1.000,1.000]; [G55:2.000,2.000,2.000]; "
                                             "[G56:3.000,3.000,3.000]; [G92:9.000,9.000,9.000]; ok");
        const std::optional<Offsets> read = ManualCommands::zeroOffsets(
            reply, ManualCommands::ZeroingMethod(method), ManualCommands::activeCoordinateSystem(parserState));
        // QVERIFY leaves the test on failure, which protects the dereference in the next line.
        QVERIFY(read);
        QCOMPARE(*read, offsets);
    }

    void enabledControls_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("job");
        QTest::addColumn<bool>("toolChange");
        QTest::addColumn<int>("state");
        // One flag per group of controls, in the order listed; the list built in enabledControls()
        // must keep the same order.
        QTest::addColumn<QList<int>>("enabled");   // jog, work zero, home, unlock, user commands
        QTest::newRow("idle") << true << false << false << int(StateIdle) << QList<int>{1, 1, 1, 1, 1};
        // Homing and unlocking stay available because they are the ways out of an alarm.
        QTest::newRow("alarm: no jog") << true << false << false << int(StateAlarm) << QList<int>{0, 0, 1, 1, 1};
        QTest::newRow("jogging") << true << false << false << int(StateJog) << QList<int>{1, 0, 0, 1, 1};
        QTest::newRow("check mode") << true << false << false << int(StateCheck) << QList<int>{0, 0, 0, 1, 1};
        QTest::newRow("job running") << true << true << false << int(StateRun) << QList<int>{0, 0, 0, 0, 0};
        // A tool change is the exception to a running job: jogging and work zero open up again,
        // while homing, unlocking and user commands stay blocked.
        QTest::newRow("job held at a tool change") << true << true << true << int(StateIdle)
                                                   << QList<int>{1, 1, 0, 0, 0};
        QTest::newRow("not connected") << false << false << false << int(StateIdle) << QList<int>{0, 0, 0, 0, 0};
        // Until a state arrives, whatever needs a known idle machine stays off, but unlocking and
        // user commands are already available.
        QTest::newRow("state not reported yet") << true << false << false << int(StateUnknown)
                                                << QList<int>{0, 0, 0, 1, 1};
    }

    void enabledControls()
    {
        QFETCH(bool, open);
        QFETCH(bool, job);
        QFETCH(bool, toolChange);
        QFETCH(int, state);
        QFETCH(QList<int>, enabled);
        const ControlRules::Enabled got = ControlRules::enabledControls({open, job, toolChange, state});
        QCOMPARE((QList<int>{got.jog, got.workZero, got.home, got.unlock, got.userCommands}), enabled);
    }

    // The first argument is a zero-based index, while the P word counts from 1 for G54: index 2
    // gives P3. Passing the index through unchanged would turn 0 into P0, which addresses the
    // active system instead.
    void coordinateOffsetCommand()
    {
        // No line feed of its own: the queue terminates it, and an extra one would be answered
        // with a second "ok".
        QCOMPARE(ManualCommands::coordinateOffsetCommand(2, "10", "0", "5"), QStringLiteral("G10L20P3X10Y0Z5"));
        QCOMPARE(ManualCommands::coordinateOffsetCommand(0, "", "1.5", "-2"), QStringLiteral("G10L20P1XY1.5Z-2"));
    }

    // The values are limited to six significant digits, so 0.123456789 shows as 0.123457. The
    // closing line feed is part of the expected text.
    void restoreOriginToolTip()
    {
        QCOMPARE(ManualCommands::restoreOriginToolTip({1.5, -2, 0.123456789}),
                 QStringLiteral("Restore origin: 1.5, -2, 0.123457\n"));
    }
};

MIRABEL_TEST_MAIN(tst_ManualRules)
#include "tst_manualrules.moc"
