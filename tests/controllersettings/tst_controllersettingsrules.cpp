// The controller settings as values: the GRBL 1.1 table, the `$$` lines, the checks of an
// edited value, the backup file and its differences, and grblHAL's self-description.
#include "dialogue/controllersettings.h"
#include "testsupport.h"

using namespace ControllerSettings;

// Checks the controller settings as plain values, with no controller attached: text lines go in,
// and parsed structures, reasons for refusal or lists of numbers come out. Most checks are pairs,
// where a _data slot fills a table and the slot of the same name runs once for each row, so a new
// case is usually a new row. The remaining ones build their input in place and share no state.
// Kind is a column type in two of the tables, and QTest can only carry it there once it is
// registered as a metatype.
Q_DECLARE_METATYPE(ControllerSettings::Kind)

namespace {

// Fills just what a range check needs. Name, texts and bits keep their defaults, so the outcome of
// checkValue in checks() rests on the kind and the two limits alone.
Definition definition(Kind kind, double minimum, double maximum)
{
    Definition d;
    d.number = 1;
    d.kind = kind;
    d.minimum = minimum;
    d.maximum = maximum;
    return d;
}

} // namespace

// QTest finds the checks through the meta-object, so they must stay private slots. Because the
// class with Q_OBJECT lives in a .cpp file, its moc output has to be included at the end of that
// file.
class tst_ControllerSettingsRules : public QObject
{
    Q_OBJECT

private slots:
    void everyGrblSettingIsDescribed()
    {
        // The list is compared as a whole with the table's own order, so a missing, extra,
        // repeated or misplaced setting fails. Adding one to the table means adding it here at the
        // same position.
        const QList<int> numbers{0,   1,   2,   3,   4,   5,   6,   10,  11,  12,  13,  20,  21,  22,  23,  24, 25,
                                 26,  27,  30,  31,  32,  100, 101, 102, 110, 111, 112, 120, 121, 122, 130, 131, 132};
        QList<int> described;
        for (const Definition &d : grblDefinitions()) {
            described << d.number;
            // The setting number is the failure message, since the loop would otherwise not tell
            // which entry lacks a text.
            QVERIFY2(!d.name.isEmpty() && !d.summary.isEmpty() && !d.details.isEmpty(), qPrintable(QString::number(d.number)));
            QVERIFY(d.minimum <= d.maximum);
        }
        // QCOMPARE leaves the slot on failure. The look-ups below are dereferenced without a test,
        // which relies on this line having proved that those numbers exist.
        QCOMPARE(described, numbers);
        QCOMPARE(grblDefinition(110)->group, Group::Motion);
        QCOMPARE(grblDefinition(22)->group, Group::LimitsHoming);
        QCOMPARE(grblDefinition(32)->group, Group::SpindleLaser);
        QCOMPARE(grblDefinition(10)->group, Group::Reports);
        QCOMPARE(grblDefinition(3)->kind, Kind::AxisMask);
        QCOMPARE(grblDefinition(3)->bits, (QStringList{"X", "Y", "Z"}));
        QCOMPARE(grblDefinition(10)->bits.size(), 2);
        QCOMPARE(grblDefinition(21)->kind, Kind::Boolean);
        // 7 is a gap in the numbering, and a number without a description must give an empty
        // result, not a default entry.
        QVERIFY(!grblDefinition(7));
    }

    void settingLines_data()
    {
        // A number of -1 marks a line that must not parse at all. The value column is then not
        // looked at.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("value");
        QTest::newRow("integer") << "$0=10" << 0 << "10";
        QTest::newRow("decimal") << "$110=500.000" << 110 << "500.000";
        QTest::newRow("spaces") << "  $27=1.000 " << 27 << "1.000";
        QTest::newRow("grblHAL string") << "$70=my machine" << 70 << "my machine";
        // Nothing after the equals sign is still a setting, with an empty value. It must stay
        // distinct from a line that fails to parse.
        QTest::newRow("empty value") << "$70=" << 70 << "";
        // This has a dollar and an equals sign like a setting, but N0 is not a number, so it is
        // refused.
        QTest::newRow("startup line") << "$N0=G21" << -1 << "";
        QTest::newRow("ok") << "ok" << -1 << "";
        QTest::newRow("no dollar") << "110=500" << -1 << "";
        QTest::newRow("parser state") << "[GC:G0 G54]" << -1 << "";
    }
    void settingLines()
    {
        QFETCH(QString, line);
        QFETCH(int, number);
        QFETCH(QString, value);
        const std::optional<SettingLine> parsed = parseSettingLine(line);
        QCOMPARE(parsed.has_value(), number >= 0);
        if (parsed) {
            QCOMPARE(parsed->number, number);
            QCOMPARE(parsed->value, value);
        }
    }

    void checks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");   // empty: accepted
        // An infinite maximum means no upper limit. It also changes the wording of the refusal:
        // "at least 0" here, against "from 3 to 255" when both ends are finite.
        const double any = std::numeric_limits<double>::infinity();
        QTest::newRow("decimal") << Kind::Decimal << 0.0 << any << " 250.5 " << "";
        QTest::newRow("decimal zero") << Kind::Decimal << 0.0 << any << "0" << "";
        QTest::newRow("decimal negative") << Kind::Decimal << 0.0 << any << "-1" << "Out of range: at least 0.";
        QTest::newRow("decimal comma") << Kind::Decimal << 0.0 << any << "2,5" << "Not a number.";
        QTest::newRow("letters") << Kind::Decimal << 0.0 << any << "abc" << "Not a number.";
        QTest::newRow("empty") << Kind::Decimal << 0.0 << any << "" << "Not a number.";
        // QString's own conversion accepts "inf" as a number, and infinity would not exceed an
        // infinite maximum. The check therefore has to refuse values that are not finite before it
        // looks at the range.
        QTest::newRow("infinite") << Kind::Decimal << 0.0 << any << "inf" << "Not a number.";
        QTest::newRow("integer") << Kind::Integer << 3.0 << 255.0 << "10" << "";
        QTest::newRow("integer below") << Kind::Integer << 3.0 << 255.0 << "2" << "Out of range: from 3 to 255.";
        QTest::newRow("integer above") << Kind::Integer << 3.0 << 255.0 << "256" << "Out of range: from 3 to 255.";
        // 10.5 lies within 3 to 255, so only the test for a whole number can refuse it, and the
        // reason must say so.
        QTest::newRow("integer fraction") << Kind::Integer << 3.0 << 255.0 << "10.5" << "A whole number is needed.";
        QTest::newRow("boolean") << Kind::Boolean << 0.0 << 1.0 << "1" << "";
        QTest::newRow("boolean two") << Kind::Boolean << 0.0 << 1.0 << "2" << "Out of range: from 0 to 1.";
        // A mask is checked as a number: 5 is 1 + 4, the bits for X and Z. With three axes the
        // largest mask is 1 + 2 + 4 = 7, so 8 would set a bit that belongs to no axis.
        QTest::newRow("mask") << Kind::AxisMask << 0.0 << 7.0 << "5" << "";
        QTest::newRow("mask beyond axes") << Kind::AxisMask << 0.0 << 7.0 << "8" << "Out of range: from 0 to 7.";
        QTest::newRow("text") << Kind::Text << 0.0 << any << "My mill" << "";
        // The literal is split because a hex escape takes every hex digit that follows. Written in
        // one piece, the b would become part of the escape.
        QTest::newRow("text with a control byte") << Kind::Text << 0.0 << any << QString("a\x18" "b")
                                                  << "Only plain printable characters can be sent.";
        QTest::newRow("text with non-ASCII") << Kind::Text << 0.0 << any << QString::fromUtf8("café")
                                             << "Only plain printable characters can be sent.";
    }
    void checks()
    {
        QFETCH(Kind, kind);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const Check check = checkValue(definition(kind, minimum, maximum), text);
        // An accepted value must come with an empty reason and a refused one with its exact text,
        // so the single reason column decides both comparisons.
        QCOMPARE(check.accepted, reason.isEmpty());
        QCOMPARE(check.reason, reason);
        // The accepted value is the text without its outer spaces, not a reformatted number: "
        // 250.5 " gives "250.5". For refused text no value is promised here.
        if (check.accepted)
            QCOMPARE(check.value, text.trimmed());
    }

    void notTaken_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<bool>("taken");
        // The first column is what was sent, the second what the controller listed afterwards.
        // Taken means that the two agree, though not necessarily letter by letter.
        QTest::newRow("same text") << "500" << "500" << true;
        QTest::newRow("printed with decimals") << "500" << "500.000" << true;
        // The read-back has three decimals, and 0.0104 printed that way is 0.010. Comparing the
        // exact numbers would report a setting that was in fact stored.
        QTest::newRow("rounded to what it prints") << "0.0104" << "0.010" << true;
        QTest::newRow("another value") << "600" << "500.000" << false;
        // A null string stands for a setting absent from the listing. It counts as not taken,
        // because nothing confirms the write.
        QTest::newRow("not listed") << "600" << QString() << false;
        QTest::newRow("text") << "my mill" << "my mill" << true;
    }
    void notTaken()
    {
        QFETCH(QString, written);
        QFETCH(QString, readBack);
        QFETCH(bool, taken);
        // Setting 1 is written and read back unchanged in every row, so it must never be reported.
        // It shows that one failed setting does not drag others into the result.
        QMap<int, QString> back{{1, "25"}};
        if (!readBack.isNull())
            back.insert(110, readBack);
        QCOMPARE(settingsNotTaken({{110, written}, {1, "25"}}, back), taken ? QList<int>() : QList<int>{110});
    }

    void buildInfo()
    {
        Firmware grbl;
        // The result is filled in through the reference, from whichever lines are recognised.
        // Without a FIRMWARE line the name is Grbl and hal stays false, and the closing "ok"
        // changes nothing.
        readBuildInfo({"[VER:1.1h.20190830:]", "[OPT:V,15,128]", "ok"}, grbl);
        QCOMPARE(grbl.name, QString("Grbl"));
        QCOMPARE(grbl.version, QString("1.1h.20190830"));
        QVERIFY(!grbl.hal);
        Firmware hal;
        // The version ends at the second colon, so the user's own text "my mill" is left out of
        // it. The name and the hal flag follow from the FIRMWARE line, not from the version
        // format.
        readBuildInfo({"[VER:1.1f.20260817:my mill]", "[OPT:VL,100,1024,3,0]", "[FIRMWARE:grblHAL]", "ok"}, hal);
        QCOMPARE(hal.name, QString("grblHAL"));
        QCOMPARE(hal.version, QString("1.1f.20260817"));
        QVERIFY(hal.hal);
    }

    // What Save writes, Restore reads back whole; everything else is reported by line.
    void backupRoundTrip()
    {
        Firmware firmware;
        // Only the version is set, and the header still names Grbl. A fixed time in UTC makes the
        // header the same on every machine, whatever its time zone.
        firmware.version = "1.1h.20190830";
        const QList<SettingLine> settings{{0, "10"}, {110, "500.000"}, {132, "200.000"}};
        const QString text = backupText(settings, firmware, QDateTime(QDate(2026, 12, 25), QTime(15, 0), Qt::UTC));
        QVERIFY2(text.startsWith("; Controller settings: Grbl 1.1h.20190830, saved 2026-12-25T15:00:00Z\n"), qPrintable(text));
        // One header line and three settings, each ended by a line feed, make four.
        QCOMPARE(text.count('\n'), 4);
        const Backup back = readBackup(text);
        QCOMPARE(back.settings.size(), 3);
        QCOMPARE(back.settings.at(1).number, 110);
        QCOMPARE(back.settings.at(1).value, QString("500.000"));
        QVERIFY(back.rejected.isEmpty());
    }

    void backupRejects_data()
    {
        // The settings column is a count. Each rejected entry holds the line's number, starting at
        // 1, and its text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("settings");
        QTest::addColumn<QStringList>("rejected");
        // Comments with either sign, blank lines and Windows line ends are passed over without
        // being reported.
        QTest::newRow("comments and blanks") << "; header\n\n# note\r\n$0=10\r\n" << 1 << QStringList();
        // A rejected line does not stop the reading: $1=25 after the G-code is still taken, which
        // gives two settings and one report.
        QTest::newRow("G-code") << "$0=10\nG0 X10\n$1=25" << 2 << QStringList{"line 2: G0 X10"};
        QTest::newRow("startup line and junk") << "$N0=G21\nhello\n$$" << 0
                                              << QStringList{"line 1: $N0=G21", "line 2: hello", "line 3: $$"};
    }
    void backupRejects()
    {
        QFETCH(QString, text);
        QFETCH(int, settings);
        QFETCH(QStringList, rejected);
        const Backup backup = readBackup(text);
        QCOMPARE(backup.settings.size(), settings);
        QCOMPARE(backup.rejected, rejected);
    }

    void differencesAgainstController()
    {
        const QMap<int, QString> current{{0, "10"}, {110, "500.000"}, {111, "500.000"}};
        // Setting 110 differs in its text only, 500 against 500.000, and must not be listed.
        // Neither must 0, which is identical. That leaves 111, changed from 500.000 to 750.5, and
        // 200.
        const QList<Difference> found =
            differences(current, {{0, "10"}, {110, "500"}, {111, "750.5"}, {200, "1"}});
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).number, 111);
        QCOMPARE(found.at(0).current, QString("500.000"));
        QCOMPARE(found.at(0).file, QString("750.5"));
        QCOMPARE(found.at(1).number, 200);
        // The controller does not have setting 200. It is listed all the same, with an empty
        // current value, so it is not silently dropped.
        QVERIFY(found.at(1).current.isEmpty());
    }

    void halGroups_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        // The id is the first field and the name the third. As before, -1 marks a line that must
        // be refused.
        QTest::newRow("group") << "[SETTINGGROUP:5|0|Tool change]" << 5 << "Tool change";
        QTest::newRow("nested") << "[SETTINGGROUP:12|2|X-axis]" << 12 << "X-axis";
        // Both kinds of line begin with "[SETTING", so the parser has to match the whole keyword
        // up to the colon.
        QTest::newRow("setting line") << "[SETTING:0|1|Step pulse time|microseconds|6|#0.0|2.0||0]" << -1 << "";
        QTest::newRow("short") << "[SETTINGGROUP:5]" << -1 << "";
        QTest::newRow("not a number") << "[SETTINGGROUP:a|0|General]" << -1 << "";
    }
    void halGroups()
    {
        QFETCH(QString, line);
        QFETCH(int, id);
        QFETCH(QString, name);
        const std::optional<HalGroup> group = parseHalGroup(line);
        QCOMPARE(group.has_value(), id >= 0);
        if (group) {
            QCOMPARE(group->id, id);
            QCOMPARE(group->name, name);
        }
    }

    void halSettings_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("number");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("bits");
        const double any = std::numeric_limits<double>::infinity();
        // The fifth field selects the kind: in these rows 0 is Boolean, 1 Bitmask, 3 Choice, 4
        // AxisMask, 5 Integer, 6 Decimal and 7 Text. The seventh and eighth are the limits.
        QTest::newRow("decimal with range") << "[SETTING:33|4|Spindle PWM frequency|Hz|6|#####0|100|100000|0]" << 33
                                            << Kind::Decimal << "Hz" << 100.0 << 100000.0 << 0;
        // Empty limit fields become 0 and infinity for a decimal.
        QTest::newRow("decimal open") << "[SETTING:110|2|X-axis maximum rate|mm/min|6|#####0.000|||0]" << 110
                                      << Kind::Decimal << "mm/min" << 0.0 << any << 0;
        // The sixth field lists the options, and the value is an index into it. Three options
        // allow 0 to 2, so the maximum is derived from the list and not read from the line.
        QTest::newRow("choice") << "[SETTING:341|5|Tool change mode||3|Normal,Manual touch off,Ignore M6|||0]" << 341
                                << Kind::Choice << "" << 0.0 << 2.0 << 3;
        // The same kind of list, but each entry is a bit. Three bits reach 1 + 2 + 4 = 7, not 2 as
        // for a choice.
        QTest::newRow("bit field") << "[SETTING:10|1|Status report options||1|MPos,Buffer,Lines|||0]" << 10
                                   << Kind::Bitmask << "" << 0.0 << 7.0 << 3;
        QTest::newRow("boolean") << "[SETTING:13|1|Report in inches||0||||0]" << 13 << Kind::Boolean << "" << 0.0 << 1.0 << 0;
        // An axis mask carries no list and no limits here, yet it gets three bits and a maximum of
        // 7.
        QTest::newRow("axis mask") << "[SETTING:3|1|Step direction invert||4||||0]" << 3 << Kind::AxisMask << "" << 0.0 << 7.0 << 3;
        QTest::newRow("string") << "[SETTING:70|9|Host name||7|x(64)|1|64|0]" << 70 << Kind::Text << "" << 1.0 << 64.0 << 0;
        // The ninth field may be missing. The row after this one stops at the fifth field, before
        // the format and the limits, and is refused.
        QTest::newRow("eight fields only") << "[SETTING:1|1|Step idle delay|ms|5|####0|0|65535]" << 1 << Kind::Integer
                                           << "ms" << 0.0 << 65535.0 << 0;
        QTest::newRow("too short") << "[SETTING:1|1|Step idle delay|ms|5]" << -1 << Kind::Text << "" << 0.0 << 0.0 << 0;
        QTest::newRow("group line") << "[SETTINGGROUP:1|0|General]" << -1 << Kind::Text << "" << 0.0 << 0.0 << 0;
    }
    void halSettings()
    {
        QFETCH(QString, line);
        QFETCH(int, number);
        QFETCH(Kind, kind);
        QFETCH(QString, unit);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, bits);
        // Only groups 4 and 5 are named, while most rows belong to others. A setting whose group
        // is unknown must still parse.
        const std::optional<Definition> d = parseHalSetting(line, {{4, "Spindle"}, {5, "Tool change"}});
        QCOMPARE(d.has_value(), number >= 0);
        if (!d)
            return;
        QCOMPARE(d->number, number);
        QCOMPARE(d->kind, kind);
        QCOMPARE(d->unit, unit);
        QCOMPARE(d->minimum, minimum);
        QCOMPARE(d->maximum, maximum);
        QCOMPARE(d->bits.size(), bits);
    }

    // Our texts where we have them, the controller's kind and range where it says them.
    void merging()
    {
        // Nine bits allow values up to 2^9 - 1 = 511. Grbl's own entry for setting 10 has two
        // bits, so the same value tells below whose range the merged definition uses.
        const Definition hal = *parseHalSetting("[SETTING:10|1|Status report options||1|A,B,C,D,E,F,G,H,I|||0]", {});
        const Definition merged = mergedDefinition(10, grblDefinition(10), hal);
        QCOMPARE(merged.name, grblDefinition(10)->name);
        QCOMPARE(merged.group, Group::Reports);
        QCOMPARE(merged.bits.size(), 9);
        QVERIFY(checkValue(merged, "511").accepted);
        QVERIFY(!checkValue(*grblDefinition(10), "511").accepted);

        // Without a Grbl description the name comes from the controller, and so does the group's
        // name, looked up by its id 5.
        const Definition own = mergedDefinition(341, std::nullopt,
                                                *parseHalSetting("[SETTING:341|5|Tool change mode||3|A,B|||0]", {{5, "Tool change"}}));
        QCOMPARE(own.name, QString("Tool change mode"));
        QCOMPARE(own.groupName, QString("Tool change"));

        // A setting that neither side describes still gets a definition with its number. The empty
        // name shows that nothing is known, and a value such as 12.5 can still be entered.
        const Definition nobody = mergedDefinition(400, std::nullopt, std::nullopt);
        QCOMPARE(nobody.number, 400);
        QVERIFY(nobody.name.isEmpty());
        QVERIFY(checkValue(nobody, "12.5").accepted);
    }
};

MIRABEL_TEST_MAIN(tst_ControllerSettingsRules)
#include "tst_controllersettingsrules.moc"
