// The handwheel module's decisions as values: pendant lines, the touch-off's reading of the
// controller's lines, when the tool change box opens, and test.ini on real files.
#include "handwheel/pendantcommands.h"
#include "handwheel/toolchange.h"
#include "handwheel/toolsetter.h"
#include "testsupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

// Lets the "kind" columns below carry this enum through a QVariant.
Q_DECLARE_METATYPE(PendantAction::Kind)

namespace {

PendantKeys keysOfTheTab()
{
    PendantKeys keys;
    keys.jogFeed = QStringLiteral("500");
    keys.custom[0] = QStringLiteral("G1G91X5F100");
    keys.custom[1] = QStringLiteral("G1G91Y5F100");
    keys.custom[2] = QStringLiteral("G0X0Y0");
    return keys;
}

// The seven values in the order that ToolSetterFile reads and writes them. Index 2 is the setter's
// height and index 3 the jog feed. The last two are equal, so their order shows only in
// keyMissingFromTheFileReadsEmpty(), which uses different values.
const QStringList defaultValues{QStringLiteral("G38.2Z-30F80"), QStringLiteral("G38.2Z-2F10"),
                                QStringLiteral("1.6"),          QStringLiteral("500"),
                                QStringLiteral("G1G91X5F100"),  QStringLiteral("G1G91Y5F100"),
                                QStringLiteral("G1G91Y5F100")};

// A folder nobody can create files in, root included: its parent is a plain file.
QString unwritableFolder(const QTemporaryDir &root)
{
    // Opening for writing creates the empty file, and the destructor closes it. The returned path
    // stays blocked only as long as root exists.
    QFile blocker(root.filePath(QStringLiteral("not-a-folder")));
    blocker.open(QIODevice::WriteOnly);
    return blocker.fileName() + QStringLiteral("/bin");
}

// Writes just the given keys, so a test can leave others out. QSettings stores its changes when it
// is destroyed, so the file is complete once this function returns.
void writeIni(const QString &path, const QList<QPair<QString, QString>> &values)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    file.setIniCodec(QTextCodec::codecForName("UTF-8"));
    file.beginGroup(QStringLiteral("encs"));
    for (const auto &value : values)
        file.setValue(value.first, value.second);
    file.endGroup();
}

// One letter per outcome: '-' none, 'S' succeeded, 'F' failed.
QString outcomesOf(TouchOffSequence &sequence, const QStringList &lines)
{
    // One letter is added per line, so a letter's position is the index of the line that caused
    // it. A started sequence fed with contact, ok, contact gives "--S". The sequence keeps its
    // state, so a later call continues where this one stopped.
    QString letters;
    for (const QString &line : lines) {
        switch (sequence.onControllerLine(line)) {
        case TouchOffSequence::Outcome::None: letters += QLatin1Char('-'); break;
        case TouchOffSequence::Outcome::Succeeded: letters += QLatin1Char('S'); break;
        case TouchOffSequence::Outcome::Failed: letters += QLatin1Char('F'); break;
        }
    }
    return letters;
}

// The arguments are positional: report(false, true, true) is a controller at Idle, not in its Tool
// state, with each line answered.
ToolChangePrompt::Report report(bool toolState, bool idle, bool nothingUnanswered)
{
    ToolChangePrompt::Report r;
    r.toolState = toolState;
    r.idle = idle;
    r.nothingUnanswered = nothingUnanswered;
    return r;
}

} // namespace

// No window or controller is involved. Each test builds the object it examines, feeds it lines or
// reports in order, and compares what comes back. The decoder, the touch-off sequence and the
// prompt all remember earlier calls, so the order of calls within a test is part of what is
// tested.
class tst_HandwheelRules : public QObject
{
    Q_OBJECT

private slots:
    // ---- Pendant lines

    void pendantLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<PendantAction::Kind>("kind");
        QTest::addColumn<QString>("command");
        using K = PendantAction::Kind;
        // The pendant's X key runs the machine's Y axis, its Y key the X axis reversed.
        QTest::newRow("1X+ step 1") << "1X+\n" << K::Queue << "$J=G21G91Y1F500";
        // The leading digit picks the step (1 is 1, 2 is 0.1, 3 is 0.01) and the sign after the
        // axis letter gives the direction.
        QTest::newRow("1X- step 1") << "1X-\n" << K::Queue << "$J=G21G91Y-1F500";
        QTest::newRow("2Y+ runs X reversed") << "2Y+\n" << K::Queue << "$J=G21G91X-0.1F500";
        QTest::newRow("2Y- runs X forward") << "2Y-\n" << K::Queue << "$J=G21G91X0.1F500";
        // Without a plus the jog goes in the negative direction, so a missing sign acts like a
        // minus.
        QTest::newRow("3Z without direction") << "3Z\n" << K::Queue << "$J=G21G91Z-0.01F500";
        QTest::newRow("3Z+") << "3Z+\n" << K::Queue << "$J=G21G91Z0.01F500";
        // The A axis is neither swapped nor reversed, unlike X and Y.
        QTest::newRow("1A+ rotary") << "1A+\n" << K::Queue << "$J=G21G91A1F500";
        QTest::newRow("carriage return too") << "2Z+\r\n" << K::Queue << "$J=G21G91Z0.1F500";
        QTest::newRow("lower-case axis is no jog") << "1x+\n" << K::Nothing << "";
        QTest::newRow("fu resets") << "fu\n" << K::ResetController << "";
        // "fu" is recognised by how the line starts, while zdy3 further down has to match the
        // whole line.
        QTest::newRow("fu with more after it") << "fu2\n" << K::ResetController << "";
        QTest::newRow("qi cycle start") << "qi\n" << K::CycleStart << "";
        QTest::newRow("za feed hold") << "za\n" << K::FeedHold << "";
        QTest::newRow("keys are case-sensitive") << "QI\n" << K::Nothing << "";
        QTest::newRow("zdy1") << "zdy1\n" << K::Queue << "G1G91X5F100";
        QTest::newRow("zdy2") << "zdy2\n" << K::Queue << "G1G91Y5F100";
        QTest::newRow("zdy3") << "zdy3\n" << K::Queue << "G0X0Y0";
        QTest::newRow("zdy3 must be exact") << "zdy33\n" << K::Nothing << "";
        QTest::newRow("tingzhi stops") << "tingzhi\n" << K::Stop << "";
        // In pass-through the same bare line break stops the machine, so the two readings must
        // stay apart.
        QTest::newRow("bare line break") << "\n" << K::Nothing << "";
        QTest::newRow("unknown key") << "hello\n" << K::Nothing << "";
    }
    void pendantLine()
    {
        QFETCH(QString, line);
        QFETCH(PendantAction::Kind, kind);
        QFETCH(QString, command);
        // A new decoder per row, so no row inherits the jog step chosen by another.
        PendantDecoder decoder;
        const PendantAction action = decoder.decode(line, keysOfTheTab());
        QCOMPARE(action.kind, kind);
        // Never a line feed inside: the queue adds the one terminator the controller counts.
        QCOMPARE(action.command, command);
    }

    void jogStepIsKeptFromLineToLine()
    {
        PendantDecoder decoder;
        // The step before any line has arrived.
        QCOMPARE(decoder.jogStep(), QStringLiteral("1"));
        // The 3 selects 0.01, and this jog's own command is not looked at here.
        decoder.decode(QStringLiteral("3X+\n"), keysOfTheTab());
        // A key command and an unknown selector leave the step alone.
        decoder.decode(QStringLiteral("za\n"), keysOfTheTab());
        // 9 selects no step, so the 0.01 from the first line still applies. Y+ runs X reversed,
        // which gives X-0.01.
        QCOMPARE(decoder.decode(QStringLiteral("9Y+\n"), keysOfTheTab()).command, QStringLiteral("$J=G21G91X-0.01F500"));
        QCOMPARE(decoder.jogStep(), QStringLiteral("0.01"));
    }

    void emptyCustomKeyQueuesNothing()
    {
        PendantKeys keys = keysOfTheTab();
        // Index 1 is the zdy2 key. With no text in the field there is nothing to queue, so the
        // kind has to change as well, not just the command.
        keys.custom[1].clear();
        PendantDecoder decoder;
        QCOMPARE(decoder.decode(QStringLiteral("zdy2\n"), keys).kind, PendantAction::Kind::Nothing);
    }

    void lineTextEndsAtTheFirstNul()
    {
        // The length is given because the constructor would otherwise stop at the NUL by itself.
        // Four characters, the NUL and "junk" make 9 bytes.
        QCOMPARE(pendantLineText(QByteArray("1X+\n\0junk", 9)), QStringLiteral("1X+\n"));
        // The bytes are read as UTF-8: three of them become one character.
        QCOMPARE(pendantLineText(QByteArray("\xe6\x89\x8b\n")), QStringLiteral("手\n"));
    }

    void passThrough_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<PendantAction::Kind>("kind");
        QTest::addColumn<QString>("command");
        // What counts is the length without the line ending. None or one character means stop, and
        // anything longer is queued as a command.
        QTest::newRow("bare line break stops") << "\n" << PendantAction::Kind::Stop << "";
        QTest::newRow("one character stops") << "x\n" << PendantAction::Kind::Stop << "";
        QTest::newRow("longer line queued without its line feed") << "G0X1\n" << PendantAction::Kind::Queue << "G0X1";
        QTest::newRow("carriage return dropped too") << "G0X1\r\n" << PendantAction::Kind::Queue << "G0X1";
    }
    void passThrough()
    {
        QFETCH(QString, line);
        QFETCH(PendantAction::Kind, kind);
        QFETCH(QString, command);
        const PendantAction action = passThroughAction(line);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.command, command);
    }

    // ---- Touch-off

    void touchOff_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("outcomes");
        // The number after the last colon of a probe report tells the result: 1 for contact, 0 for
        // none.
        const QString hit = QStringLiteral("[PRB:0.000,0.000,-15.000:1]");
        const QString ok = QStringLiteral("ok");
        // The first contact is only counted, the second at index 3 succeeds, and the one at index
        // 5 finds the sequence already over. That gives "---S--".
        QTest::newRow("second success finishes, once") << true << QStringList{hit, ok, ok, hit, ok, hit} << "---S--";
        QTest::newRow("nothing counts before a start") << false << QStringList{hit, hit, hit} << "---";
        // The alarm comes before the probe's own report and ends the sequence at index 0. The
        // report and both later contacts then change nothing.
        QTest::newRow("probe without contact fails")
            << true << QStringList{QStringLiteral("ALARM:5"), QStringLiteral("[PRB:0.000,0.000,-30.000:0]"), ok, hit, hit}
            << "F----";
        // Here no alarm announces the miss, so the 0 in the report must end the sequence by
        // itself, even after one good contact.
        QTest::newRow("failed report of a probe that does not alarm")
            << true << QStringList{hit, QStringLiteral("[PRB:0.000,0.000,-2.000:0]"), hit} << "-F-";
        QTest::newRow("error reply fails") << true << QStringList{QStringLiteral("error:9"), hit, hit} << "F--";
        QTest::newRow("status reports and messages do not count")
            << true << QStringList{QStringLiteral("<Idle|MPos:0.000,0.000,0.000|Pn:P>"), QStringLiteral("[MSG:Pgm End]"), hit, hit}
            << "---S";
    }
    void touchOff()
    {
        QFETCH(bool, started);
        QFETCH(QStringList, lines);
        QFETCH(QString, outcomes);
        TouchOffSequence sequence;
        if (started)
            sequence.start();
        QCOMPARE(outcomesOf(sequence, lines), outcomes);
        // Each row either ends its sequence or never starts one, so none may still be active
        // afterwards.
        QVERIFY(!sequence.isActive());
    }

    void restartCountsAgainAndCancelForgets()
    {
        const QString hit = QStringLiteral("[PRB:0.000,0.000,-15.000:1]");
        TouchOffSequence sequence;
        sequence.start();
        QCOMPARE(outcomesOf(sequence, {hit}), QStringLiteral("-"));
        // Starting again drops the contact already counted. Without that, the first contact of the
        // next call would give "S" straight away.
        sequence.start();
        QCOMPARE(outcomesOf(sequence, {hit, hit}), QStringLiteral("-S"));
        sequence.start();
        sequence.cancel();
        // Two contacts would complete an active sequence, so two dashes show that the cancel took
        // effect.
        QCOMPARE(outcomesOf(sequence, {hit, hit}), QStringLiteral("--"));
    }

    // ---- Tool change

    void firmwareAndKeptBackRows_data()
    {
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("useM6");
        QTest::addColumn<bool>("keptBack");
        // The firmware is told from the greeting alone, which is why whole greeting lines are used
        // here.
        const QString grbl = QStringLiteral("Grbl 1.1h ['$' for help]");
        const QString hal = QStringLiteral("GrblHAL 1.1f ['$' or '$HELP' for help]");
        QTest::newRow("GRBL M6 kept back") << grbl << "M6 T1" << true << true;
        QTest::newRow("GRBL M06 kept back") << grbl << "T2 M06" << true << true;
        QTest::newRow("GRBL useM6 off streams") << grbl << "M6 T1" << false << false;
        // The M6 stands inside a comment, so it is no tool change and the row goes out like any
        // other.
        QTest::newRow("GRBL comment streams") << grbl << "(M6 next)" << true << false;
        QTest::newRow("grblHAL runs M6 itself") << hal << "M6 T1" << true << false;
        // What decides is how the greeting starts: one that begins with plain "Grbl" gets GRBL's
        // treatment, whatever runs behind it.
        QTest::newRow("grblHAL in compatible mode is GRBL") << "Grbl 1.1f ['$' for help]" << "M6 T1" << true << true;
    }
    void firmwareAndKeptBackRows()
    {
        QFETCH(QString, banner);
        QFETCH(QString, command);
        QFETCH(bool, useM6);
        QFETCH(bool, keptBack);
        QCOMPARE(keepsToolChangeRowBack(command, useM6, firmwareOfBanner(banner)), keptBack);
    }

    void keptBackRowWaitsForTwoIdleReportsWithNothingUnanswered()
    {
        ToolChangePrompt prompt;
        // Two quiet reports in a row are required. The second report below makes the count 1, the
        // moving one sets it back to 0, and the next two bring it to 1 and then 2, which opens the
        // box.
        prompt.rowKeptBack();
        QVERIFY(!prompt.onReport(report(false, true, false)));   // earlier rows still unanswered
        QVERIFY(!prompt.onReport(report(false, true, true)));
        QVERIFY(!prompt.onReport(report(false, false, true)));   // the last motion only now runs
        QVERIFY(!prompt.onReport(report(false, true, true)));
        QVERIFY(prompt.onReport(report(false, true, true)));
        QVERIFY(prompt.isBoxOpen());
        QVERIFY(!prompt.onReport(report(false, true, true)));    // one box at a time
        // The answer also clears the kept-back row. Two more quiet reports follow because a single
        // one could not have opened the box anyway.
        prompt.answered();
        QVERIFY(!prompt.isRowKeptBack());
        QVERIFY(!prompt.onReport(report(false, true, true)));
        QVERIFY(!prompt.onReport(report(false, true, true)));
    }

    void toolStateAsksOncePerToolChange()
    {
        ToolChangePrompt prompt;
        QVERIFY(!prompt.onReport(report(false, true, true)));    // nothing kept back: Idle asks nothing
        // The Tool state opens the box on its first report, even though the controller is not
        // idle. The two-report wait applies to kept-back rows only.
        QVERIFY(prompt.onReport(report(true, false, true)));
        prompt.answered();
        // Reports taken before the acknowledgement arrived still say Tool.
        QVERIFY(!prompt.onReport(report(true, false, true)));
        // A report without the Tool state marks the end of this tool change. Only after it may a
        // Tool report ask again.
        QVERIFY(!prompt.onReport(report(false, true, true)));
        QVERIFY(prompt.onReport(report(true, false, true)));     // the next tool change
    }

    void releaseForgetsEverything()
    {
        ToolChangePrompt prompt;
        prompt.rowKeptBack();
        // Two quiet reports open the box, so the release below has both an open box and a
        // kept-back row to forget.
        prompt.onReport(report(false, true, true));
        prompt.onReport(report(false, true, true));
        QVERIFY(prompt.isBoxOpen());
        prompt.release();
        QVERIFY(!prompt.isBoxOpen());
        QVERIFY(!prompt.isRowKeptBack());
        QVERIFY(!prompt.onReport(report(false, true, true)));
        QVERIFY(!prompt.onReport(report(false, true, true)));
    }

    // ---- test.ini

    void firstStartWritesTheDefaultsBesideTheExecutable()
    {
        QTemporaryDir root;
        const ToolSetterFile file(root.filePath(QStringLiteral("app")), root.filePath(QStringLiteral("user")));
        QDir().mkpath(root.filePath(QStringLiteral("app")));
        QVERIFY(!file.exists());
        // The error text is optional: null is accepted by a caller that does not want it.
        QVERIFY(file.write(defaultValues, nullptr));
        QCOMPARE(file.writtenFilePath(), file.applicationFilePath());
        QVERIFY(!QFile::exists(file.userFilePath()));

        QStringList values;
        // The list starts with seven stale entries, so read() has to replace each one for the
        // comparison to hold.
        for (int i = 0; i < 7; ++i)
            values << QStringLiteral("stale");
        file.read(values);
        QCOMPARE(values, defaultValues);
        // The keys are stored in their own text, in the order of the fields.
        QSettings stored(file.applicationFilePath(), QSettings::IniFormat);
        stored.setIniCodec(QTextCodec::codecForName("UTF-8"));
        stored.beginGroup(QStringLiteral("encs"));
        QCOMPARE(stored.childKeys().size(), 7);
        QCOMPARE(stored.value(QStringLiteral("对刀器高度")).toString(), QStringLiteral("1.6"));
        QCOMPARE(stored.value(QStringLiteral("按下快速的F值")).toString(), QStringLiteral("500"));
    }

    void keyMissingFromTheFileReadsEmpty()
    {
        QTemporaryDir root;
        const ToolSetterFile file(root.path(), root.filePath(QStringLiteral("user")));
        writeIni(file.applicationFilePath(), {{QStringLiteral("自定义2代码"), QStringLiteral("G0Y9")},
                                              {QStringLiteral("自定义3代码"), QStringLiteral("G0Y7")}});
        // Starts from the defaults, so the empty height at index 2 shows that read() overwrote 1.6
        // instead of leaving a missing key alone.
        QStringList values = defaultValues;
        file.read(values);
        QCOMPARE(values.at(2), QString());
        QCOMPARE(values.at(5), QStringLiteral("G0Y9"));
        QCOMPARE(values.at(6), QStringLiteral("G0Y7"));
    }

    void unwritableApplicationFolderUsesTheUserFolder()
    {
        QTemporaryDir root;
        const ToolSetterFile file(unwritableFolder(root), root.filePath(QStringLiteral("config")));
        // Asked before anything is written: the choice of folder follows from whether the
        // application folder can be used, not from an existing file.
        QCOMPARE(file.writtenFilePath(), file.userFilePath());
        QStringList changed = defaultValues;
        // One value differs from the defaults that the list below starts with, so the comparison
        // fails unless read() really took it from the user folder.
        changed[0] = QStringLiteral("G38.2Z-50F100");
        QVERIFY(file.write(changed, nullptr));
        QVERIFY(QFile::exists(file.userFilePath()));
        QStringList values = defaultValues;
        file.read(values);
        QCOMPARE(values, changed);
    }

    void fileThatCannotBeWrittenIsReported()
    {
        QTemporaryDir root;
        // Both folders lie beneath the same plain file, so the fallback to the user folder fails
        // as well and write() has to return false.
        const QString nowhere = unwritableFolder(root);
        const ToolSetterFile file(nowhere, nowhere + QStringLiteral("/config"));
        QString error;
        QVERIFY(!file.write(defaultValues, &error));
        QVERIFY2(error.contains(QStringLiteral("test.ini")), qPrintable(error));
    }

    void toolChangeToolNamesTheToolAndRow_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("row");
        QTest::newRow("T on the M6 row") << QStringList{"G0X1", "M6 T2"} << "T2" << 1;
        // The tool number is normalised, so T05 becomes T5, and it is remembered until the M6
        // arrives two rows later.
        QTest::newRow("T before the M6") << QStringList{"T05", "G0X1", "M06"} << "T5" << 2;
        QTest::newRow("a later T replaces it") << QStringList{"T1", "G0X1 T3", "M6"} << "T3" << 2;
        QTest::newRow("T in a comment is no tool") << QStringList{"G0X1 (T9)", "M6"} << "" << 1;
        // Row -1 means that no M6 has passed yet. Rows count from 0 here, while the prompt shows
        // them from 1.
        QTest::newRow("no tool change yet") << QStringList{"T4", "G0X1"} << "T4" << -1;
    }

    void toolChangeToolNamesTheToolAndRow()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, tool);
        QFETCH(int, row);
        // Rows are passed one by one in program order, because the tool in force depends on the T
        // words that came before.
        ToolChangeTool watch;
        for (int i = 0; i < rows.size(); ++i)
            watch.rowPassed(i, rows.at(i));
        QCOMPARE(watch.tool(), tool);
        QCOMPARE(watch.row(), row);
        QVERIFY(toolChangePromptText(watch.tool(), watch.row()).contains(tool));
    }
};

MIRABEL_TEST_MAIN(tst_HandwheelRules)
#include "tst_handwheelrules.moc"
