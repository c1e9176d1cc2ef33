// The settings' decisions without a window: typed numbers, the font size in the style
// sheet, the address the network test may ping, the cleaning of settings.ini, and reading
// stored values of any type, and the check of saved widget states.
#include "settings/settingsreader.h"
#include "settings/settingsrules.h"
#include "settings/widgetstates.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>

using namespace SettingsRules;

// QFETCH and addColumn store a row's values by meta type, so a type Qt does not know must be
// declared here, at global scope and before its first use. The address column below needs it.
Q_DECLARE_METATYPE(std::optional<QString>)

class tst_SettingsRules : public QObject
{
    Q_OBJECT

private:
    // Removed with everything in it when the test object is destroyed, so the files need no
    // clean-up of their own.
    QTemporaryDir folder;
    int files = 0;

    // A settings file holding exactly the given text; a new name each time, since Qt keeps
    // what it read of a file name for the life of the process.
    QString iniWith(const QByteArray &text)
    {
        // The counter rises before it is used, so the first file is settings1.ini and no name
        // comes twice from one test object.
        const QString fileName = folder.filePath(QStringLiteral("settings%1.ini").arg(++files));
        QFile file(fileName);
        // The file is opened without QIODevice::Text, so line ends and control characters arrive
        // unchanged. A short write counts as a failure too. qFatal ends the run because QVERIFY
        // contains a plain return, which a function returning a QString cannot use.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            qFatal("cannot write the test's settings file");
        // The local QFile is closed and flushed on the way out, so the caller's QSettings finds
        // the complete text.
        return fileName;
    }

private slots:
    // The rows set the accepted range at 1 to 999 after blanks are trimmed. As 0 lies outside it,
    // 0 can stand for "no number" in the expected column.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");   // 0: refused
        QTest::newRow("in range") << "9" << 9;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "999" << 999;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("too large") << "1000" << 0;
        QTest::newRow("negative") << "-8" << 0;
        QTest::newRow("style sheet text") << "8pt} QWidget {color: red}" << 0;
        // fromLatin1 turns each byte into the character of the same code, so 0xff arrives as
        // U+00FF instead of as broken UTF-8.
        QTest::newRow("binary") << QString::fromLatin1("\x01\x02\xff") << 0;
        QTest::newRow("fraction") << "8.5" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void typedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        // typedNumber returns an empty optional for refused text. value_or(0) turns it into the 0
        // of the rows: "12" with blanks gives 12, while "8.5" gives 0.
        QCOMPARE(typedNumber(text).value_or(0), number);
    }

    // A size typed by the operator must lie within 6 to 9 and is refused outside it, not moved to
    // the nearest limit. So 10 gives 0 here, though as a plain typed number it would pass.
    void fontSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");   // 0: refused
        QTest::newRow("smallest") << "6" << 6;
        QTest::newRow("default") << "9" << 9;
        QTest::newRow("largest") << "9" << 9;
        QTest::newRow("too small") << "5" << 0;
        QTest::newRow("too large for a laptop screen") << "10" << 0;
        QTest::newRow("far too large") << "999" << 0;
        QTest::newRow("style sheet text") << "9pt} QWidget {color: red}" << 0;
    }

    void fontSizes()
    {
        QFETCH(QString, text);
        // QTEST compares with the named column of the current row, which is why the size is not
        // fetched first.
        QTEST(fontSize(text).value_or(0), "size");
    }

    // Stored sizes are treated more mildly than typed ones: a number from 1 to 999 is moved into 6
    // to 9, so 12 becomes 9 and 1 becomes 6. Text that is no typed number, or 100000, which
    // exceeds 999, gives no size at all, and the caller must supply its default.
    void storedFontSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");   // 0: the default is used
        QTest::newRow("in range") << "7" << 7;
        QTest::newRow("once offered") << "12" << 9;
        QTest::newRow("far too large") << "999" << 9;
        QTest::newRow("too small") << "1" << 6;
        QTest::newRow("not a number") << "9pt} QWidget {color: red}" << 0;
        QTest::newRow("beyond any typed number") << "100000" << 0;
    }

    void storedFontSizes()
    {
        QFETCH(QString, text);
        QTEST(storedFontSize(text).value_or(0), "size");
    }

    void fontSizeReplacesOnlyTheNumber()
    {
        // The two blanks before 8pt become one and the rule for QLabel stays as it was. The size
        // 12 goes in although fontSize would refuse it, so the range has to be checked before this
        // call.
        QCOMPARE(withFontSize(QStringLiteral("QLabel {color: blue} QWidget {font-size:  8pt}"), 12),
                 QStringLiteral("QLabel {color: blue} QWidget {font-size: 12pt}"));
    }

    // An address needs exactly four groups of digits, each from 0 to 255. The optional keeps
    // "refused" apart from any text, so a refusal cannot be mistaken for an empty address.
    void controllerAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::newRow("loopback") << "127.0.0.1" << std::optional<QString>(QStringLiteral("127.0.0.1"));
        QTest::newRow("leading zeros are decimal") << "010.001.000.009"
                                                   << std::optional<QString>(QStringLiteral("10.1.0.9"));
        QTest::newRow("three groups typed") << "192.168.1." << std::optional<QString>();
        QTest::newRow("empty group") << "192.168..1" << std::optional<QString>();
        QTest::newRow("group above 255") << "256.1.1.1" << std::optional<QString>();
        QTest::newRow("five groups") << "1.2.3.4.5" << std::optional<QString>();
        // Many address parsers accept 127.1 as short for 127.0.0.1. Here two groups are too few.
        QTest::newRow("short form") << "127.1" << std::optional<QString>();
        // Everything after the fourth group counts, blanks included, so no extra argument for the
        // ping can travel along with an address.
        QTest::newRow("option smuggled") << "1.2.3.4 -f" << std::optional<QString>();
        QTest::newRow("empty mask") << "..." << std::optional<QString>();
    }

    void controllerAddresses()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, address);
        QCOMPARE(controllerAddress(text), address);
    }

    // A key whose value holds a serialized variant is removed with its whole line and named in the
    // dropped list. The other lines must come through byte for byte, line ends included.
    void serializedValuesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("cleaned");
        QTest::addColumn<QStringList>("dropped");
        // The backslashes are doubled for C++, so the file holds the escapes as text and Qt's
        // reader is the one to decode them. The claimed count is 0x7fffffff, or 2147483647, with
        // no entries behind it.
        const QByteArray hugeList = "recentFiles=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n";
        QTest::newRow("a list claiming 2^31-1 entries")
            << "[General]\nfps=30\n" + hugeList + "units=1\n" << QByteArray("[General]\nfps=30\nunits=1\n")
            << QStringList{QStringLiteral("recentFiles")};
        // One serialized element costs the key its whole list: the harmless 1 and 5 go too, as the
        // value cannot be kept in part.
        QTest::newRow("one element of a list") << QByteArray("jogSteps=1, @Variant(\\0\\0\\0\\x7f), 5\nfps=30\n")
                                               << QByteArray("fps=30\n") << QStringList{QStringLiteral("jogSteps")};
        // A backslash at the end of a line joins the next one to the value. Both lines have to go;
        // a leftover second half would be read as a line of its own. The CRLF of the line that
        // stays is kept.
        QTest::newRow("continued on the next line")
            << QByteArray("header=@Variant(\\0\\0\\\r\n\\0\\xb)\r\nfps=30\r\n") << QByteArray("fps=30\r\n")
            << QStringList{QStringLiteral("header")};
        // Qt doubles a leading @ when it writes ordinary text, so @@Variant is a user's text and
        // must survive.
        QTest::newRow("a text starting with @ is escaped") << QByteArray("userCommands0=@@Variant(x)\n")
                                                           << QByteArray("userCommands0=@@Variant(x)\n")
                                                           << QStringList();
        // Qt looks for the marker at the start of a value. Further in, it is plain text, even with
        // its bracket left open.
        QTest::newRow("mentioned inside a text") << QByteArray("userCommands1=M3 @Variant(\n")
                                                 << QByteArray("userCommands1=M3 @Variant(\n") << QStringList();
        // Byte arrays and sizes have text forms of their own that need no deserializing, and the
        // window's geometry and dialog size depend on them, so they must not be dropped.
        QTest::newRow("what this window writes")
            << QByteArray("formGeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nformSettingsSize=@Size(655 715)\n")
            << QByteArray("formGeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nformSettingsSize=@Size(655 715)\n")
            << QStringList();
    }

    void serializedValuesAreDropped()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, cleaned);
        QFETCH(QStringList, dropped);
        // The cleaning works on bytes in memory, before any QSettings sees them, so no file is
        // needed here.
        const CleanedIni result = withoutSerializedValues(ini);
        QCOMPARE(result.text, cleaned);
        QCOMPARE(result.droppedKeys, dropped);
    }

    void filesReadableAsIni_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        const QString ini = QStringLiteral("[General]\nfps=30\n");
        // Each UTF-16 unit takes two bytes, hence the doubled size. The units lie in the machine's
        // own byte order, so the little endian row expects a little endian machine.
        const QByteArray utf16(reinterpret_cast<const char *>(ini.utf16()), ini.size() * 2);
        QTest::newRow("UTF-8") << ini.toUtf8() << true;
        QTest::newRow("UTF-8 with its byte order mark") << "\xef\xbb\xbf" + ini.toUtf8() << true;
        // A lone 0xe9 is not valid UTF-8, yet the file counts as readable: the check turns away
        // other encodings of the whole file, not single odd bytes.
        QTest::newRow("Latin-1") << QByteArray("[General]\nuserCommands0=\xe9\n") << true;
        QTest::newRow("UTF-16 little endian") << "\xff\xfe" + utf16 << false;
        QTest::newRow("UTF-16 big endian") << QByteArray("\xfe\xff\0[\0G") << false;
        // With no mark to go by, the zero bytes beside the ASCII letters are what sets this text
        // apart.
        QTest::newRow("UTF-16 without a mark") << utf16 << false;
    }

    void filesReadableAsIni()
    {
        QFETCH(QByteArray, text);
        QTEST(readableAsIni(text), "readable");
    }

    // Ways a value reaches Qt's reader as serialized though the line does not start so.
    // Each form is first shown live: the same line with a harmless "@Size(1 2)" in it reads
    // as a size. Then the line with a list claiming 2^31-1 entries must be left out.
    void serializedValuesAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("form");   // %1: the serialized value without its "@"
        // No key reads it back, but the whole section is decoded when the file is read.
        QTest::newRow("empty key") << QByteArray("=@%1");
        // Hex 40 is the at sign. Qt decodes escapes first and looks for the marker afterwards, so
        // a search of the raw line for @Variant would miss it.
        QTest::newRow("escaped at sign") << QByteArray("x=\\x40%1");
        // Octal 100 is 64, the same character as hex 40.
        QTest::newRow("at sign in octal") << QByteArray("x=\\100%1");
        // Qt takes as many hex digits as follow and keeps the low 16 bits, so 0x10040 ends up as
        // 0x40. The S of Size and the V of Variant are no hex digits, so the escape stops before
        // them.
        QTest::newRow("long hex escape") << QByteArray("x=\\x10040%1");
        QTest::newRow("quoted") << QByteArray("x=\"@%1\"");
        QTest::newRow("quoted list element") << QByteArray("x=1, \"@%1\"");
        // Decoding as UTF-8 removes the byte order mark, which leaves the at sign as the first
        // character of the value.
        QTest::newRow("byte order mark first") << QByteArray("x=\xef\xbb\xbf@%1");
        QTest::newRow("continued value") << QByteArray("x=\\\n@%1");
        // The equals sign inside the quotes belongs to the key; the value starts after the second
        // one.
        QTest::newRow("quoted key holding =") << QByteArray("\"a=b\"=@%1");
        QTest::newRow("after a comment") << QByteArray("; note\nx=@%1");
        QTest::newRow("form feed before a bracket") << QByteArray("\f[x]\vx=@%1");
    }

    void serializedValuesAsQtReadsThem()
    {
        QFETCH(QByteArray, form);
        // QByteArray::replace changes its object, so it works on a copy. The lambda runs twice,
        // and without the copy the second call would find no %1 left. The keys fps and units
        // enclose the tested line to show that its neighbours survive.
        const auto line = [&form](const QByteArray &value) {
            return QByteArray("[General]\nfps=30\n") + QByteArray(form).replace("%1", value) + "\nunits=1\n";
        };
        QSettings live(iniWith(line("Size(1 2)")), QSettings::IniFormat);
        // The codec has to be set before the first key is read, since Qt decodes with the one in
        // force at that time.
        live.setIniCodec(QTextCodec::codecForName("UTF-8"));
        // A value with commas comes back as a list, as in the quoted list element row, so a single
        // value is wrapped in a list and both cases are searched alike.
        const auto holdsSize = [](const QVariant &value) {
            const QVariantList elements = value.type() == QVariant::List ? value.toList() : QVariantList{value};
            return std::any_of(elements.cbegin(), elements.cend(),
                               [](const QVariant &element) { return element.type() == QVariant::Size; });
        };
        const QStringList keys = live.allKeys();
        // The live check proves that Qt really decodes the form; without it a row could pass
        // although its line was never dangerous.
        if (QByteArray(QTest::currentDataTag()) != "empty key")
            QVERIFY(std::any_of(keys.cbegin(), keys.cend(), [&](const QString &key) { return holdsSize(live.value(key)); }));

        const CleanedIni result = withoutSerializedValues(line("Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)"));
        // The key's name differs between the forms, so the number of dropped keys is checked
        // instead.
        QCOMPARE(result.droppedKeys.size(), 1);
        // The cleaned text goes through Qt once more, since a cut in the wrong place could damage
        // the lines around it.
        QSettings cleaned(iniWith(result.text), QSettings::IniFormat);
        cleaned.setIniCodec(QTextCodec::codecForName("UTF-8"));
        QCOMPARE(cleaned.value(QStringLiteral("fps")).toInt(), 30);
        QCOMPARE(cleaned.value(QStringLiteral("units")).toInt(), 1);
    }

    // Raw values as a hand-edited or damaged settings.ini may hold them; each read as the
    // type its key has.
    void storedValuesOfAnyType_data()
    {
        // A present value of the wrong kind gives the empty value of its type, not the caller's
        // fallback: "maybe" reads as false although the fallback is true, and "fast" as 0 although
        // it is 7.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("bool written") << QByteArray("true") << "bool" << QVariant(true);
        QTest::newRow("bool word") << QByteArray("maybe") << "bool" << QVariant(false);
        QTest::newRow("bool bytes") << QByteArray("@ByteArray(\\xff\\0)") << "bool" << QVariant(false);
        QTest::newRow("bool list") << QByteArray("true, true") << "bool" << QVariant(false);
        QTest::newRow("int text") << QByteArray("fast") << "int" << QVariant(0);
        // The largest int is 2147483647, so the number does not fit and reads as 0 instead of
        // wrapping round.
        QTest::newRow("int beyond int") << QByteArray("99999999999") << "int" << QVariant(0);
        QTest::newRow("int negative") << QByteArray("-40") << "int" << QVariant(-40);
        QTest::newRow("double nan") << QByteArray("nan") << "double" << QVariant(0.0);
        // 1e400 is beyond the largest double, about 1.8e308. Infinity and nan both become 0, so
        // neither reaches later arithmetic.
        QTest::newRow("double infinite") << QByteArray("1e400") << "double" << QVariant(0.0);
        QTest::newRow("double written") << QByteArray("2.5") << "double" << QVariant(2.5);
        QTest::newRow("text list") << QByteArray("a, b") << "text" << QVariant(QString());
        QTest::newRow("text size") << QByteArray("@Size(1 2)") << "text" << QVariant(QString());
        // A list with one entry looks like plain text in the file, so text has to be accepted as a
        // list of one.
        QTest::newRow("list text") << QByteArray("one") << "list" << QVariant(QStringList{QStringLiteral("one")});
        QTest::newRow("list size") << QByteArray("@Size(1 2)") << "list" << QVariant(QStringList());
        QTest::newRow("bytes text") << QByteArray("plain") << "bytes" << QVariant(QByteArray());
        // Refused sizes give QSize(), which is invalid, so a caller can tell them from a stored
        // one.
        QTest::newRow("size negative") << QByteArray("@Size(-5 10)") << "size" << QVariant(QSize());
        QTest::newRow("size huge") << QByteArray("@Size(200000 10)") << "size" << QVariant(QSize());
        QTest::newRow("size written") << QByteArray("@Size(655 715)") << "size" << QVariant(QSize(655, 715));
        QTest::newRow("colour name") << QByteArray("#123456") << "color" << QVariant(QColor(0x12, 0x34, 0x56));
        QTest::newRow("colour garbage") << QByteArray("notacolour") << "color" << QVariant(QColor());
    }

    void storedValuesOfAnyType()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, type);
        QFETCH(QVariant, expected);
        QSettings set(iniWith("[General]\nkey=" + value + "\n"), QSettings::IniFormat);
        set.setIniCodec(QTextCodec::codecForName("UTF-8"));
        const SettingsReader read(set);
        const QString key = QStringLiteral("key");
        // All eight readers run on each row's value, whatever type the row names, so a reader that
        // cannot cope with a foreign value shows up too. The row's type then picks the result to
        // compare.
        const QMap<QString, QVariant> seen{{QStringLiteral("bool"), read.boolean(key, true)},
                                           {QStringLiteral("int"), read.integer(key, 7)},
                                           {QStringLiteral("double"), read.number(key, 7)},
                                           {QStringLiteral("text"), read.text(key, QStringLiteral("fallback"))},
                                           {QStringLiteral("list"), read.textList(key)},
                                           {QStringLiteral("bytes"), read.bytes(key)},
                                           {QStringLiteral("size"), read.size(key)},
                                           {QStringLiteral("color"), read.color(key, Qt::red)}};
        QCOMPARE(seen.value(type), expected);
    }

    // With the key absent the fallback is returned, unlike for a present value of the wrong kind.
    // The fallbacks differ from the empty values of their types, so the two cases cannot be
    // confused.
    void missingKeysGiveTheirDefaults()
    {
        QSettings set(iniWith("[General]\nother=1\n"), QSettings::IniFormat);
        const SettingsReader read(set);
        QCOMPARE(read.boolean(QStringLiteral("key"), true), true);
        QCOMPARE(read.integer(QStringLiteral("key"), 7), 7);
        QCOMPARE(read.number(QStringLiteral("key"), 1.5), 1.5);
        QCOMPARE(read.text(QStringLiteral("key"), QStringLiteral("G0")), QStringLiteral("G0"));
        QCOMPARE(read.color(QStringLiteral("key"), Qt::red), QColor(Qt::red));
    }

    // States as the widgets write them pass; damaged ones, each claiming more than it holds or
    // indices the widget has not, do not. Each hostile row aborted or crashed the start.
    void widgetStates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("fits");

        // The good states come from live widgets, so they match the format of the Qt the test runs
        // with. The damaged ones are mostly made from them.
        QSplitter splitter;
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(600, 400);
        splitter.setSizes({200, 400});
        const QByteArray splitterState = splitter.saveState();
        QTest::newRow("splitter as written") << "splitter" << splitterState << true;
        QTest::newRow("splitter claiming 2^31-1 sizes")
            << "splitter" << QByteArray::fromHex("000000ff000000017fffffff") << false;
        // Going by the row above, marker, version and count take 12 bytes, so 14 bytes end in the
        // middle of the first size.
        QTest::newRow("splitter cut short") << "splitter" << splitterState.left(14) << false;
        QTest::newRow("splitter of another kind") << "splitter" << QByteArray("garbage") << false;

        QStandardItemModel model(3, 6);
        QTableView table;
        table.setModel(&model);
        // Resized, moved and hidden sections fill the parts of the state that an untouched header
        // leaves empty. The move matters most: Qt keeps index lists only once a section has been
        // moved, and a row below damages an entry of one.
        table.horizontalHeader()->resizeSection(2, 120);
        table.horizontalHeader()->moveSection(0, 3);
        table.horizontalHeader()->hideSection(4);
        const QByteArray headerState = table.horizontalHeader()->saveState();
        QTest::newRow("header as written") << "header" << headerState << true;
        QTest::newRow("header claiming 2^31-1 indices")
            << "header" << QByteArray::fromHex("000000ff0000000000000001000000000000000000007fffffff") << false;
        QTest::newRow("header cut short") << "header" << headerState.left(headerState.size() / 2) << false;
        // The offset is 20 bytes for five integers, 1 for the flag, 4 for the count and 3 to reach
        // the lowest byte of the first index, 28 in all. The index becomes 64 in a header of 6
        // sections.
        QByteArray strayIndex = headerState;
        // The first visual index (after marker, version, orientation, order, section, flag and count).
        strayIndex[4 * 5 + 1 + 4 + 3] = char(0x40);
        QTest::newRow("header index beyond its sections") << "header" << strayIndex << false;

        QWidget window;
        window.setGeometry(100, 100, 640, 480);
        const QByteArray geometry = window.saveGeometry();
        QTest::newRow("geometry as written") << "geometry" << geometry << true;
        // The edge starts at byte 16, after 8 bytes of magic and versions and 4 each for left and
        // top. Four bytes replace four, so the length stays right and the value 2147483392 alone
        // is wrong.
        QByteArray huge = geometry;
        // The frame's right edge (after magic and versions, left and top).
        huge.replace(8 + 8, 4, QByteArray::fromHex("7fffff00"));
        QTest::newRow("geometry wider than any screen") << "geometry" << huge << false;
        QTest::newRow("geometry cut short") << "geometry" << geometry.left(30) << false;
    }

    void widgetStates()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, state);
        // A row's kind must be one of these three: for any other, value() returns a null function
        // pointer, and the call would crash.
        const QMap<QString, bool (*)(const QByteArray &)> checks{{QStringLiteral("splitter"), WidgetStates::splitterFits},
                                                                 {QStringLiteral("header"), WidgetStates::headerFits},
                                                                 {QStringLiteral("geometry"), WidgetStates::geometryFits}};
        QTEST(checks.value(kind)(state), "fits");
    }

    void longListsAreCut()
    {
        QByteArray many = "[General]\nkey=";
        // With "last" the list has 51 entries more than the limit. It must come back shortened to
        // the limit, not refused as a whole.
        for (int i = 0; i < SettingsReader::maximumListLength + 50; ++i)
            many += QByteArray::number(i) + ", ";
        many += "last\n";
        QSettings set(iniWith(many), QSettings::IniFormat);
        QCOMPARE(SettingsReader(set).textList(QStringLiteral("key")).size(), SettingsReader::maximumListLength);
    }
};

// The .moc file has to be included below, since a class with Q_OBJECT defined in a .cpp file has
// no header from which its meta code could be built.
MIRABEL_TEST_MAIN(tst_SettingsRules)
#include "tst_settingsrules.moc"
