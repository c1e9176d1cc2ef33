// mirabel-gcode as scripts use it: the JSON summary, the segment list, the options, the exit
// codes, and every program of the shared corpus checked against an independent reading.
#include "dialogue/errorcodes.h"
#include "grblsimulator.h"
#include "programrun.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace {

// Two minutes for one run of the tool, in milliseconds. A run that takes longer is killed by
// inspect() and fails its test, instead of hanging the suite.
constexpr int RunTimeoutMs = 120000;

// Border (0, 0, 100, 100), 3 × 3 grid points all 0.5 high, 11 × 11 interpolation points.
const QByteArray flatMap = "0.00;0.00;100.00;100.00\r\n3;3;-1.00;1.00\r\n0;11;11\r\n"
                           "0.5;0.5;0.5\r\n0.5;0.5;0.5\r\n0.5;0.5;0.5\r\n";

// What one run of the tool left behind. exitCode stays -1 when the process did not start, timed
// out or crashed, so it cannot pass for one of the codes 0, 1 and 2 the tests expect.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // Parses out anew on each call. Output that is not a JSON object gives an empty object, whose
    // lookups read as 0 or an empty array, so tests check exitCode first.
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// Runs the tool to its end and collects both output channels. With a null input nothing is written
// to its standard input; otherwise the bytes are written and the channel is closed.
Run inspect(const QStringList &arguments, const QByteArray *input = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(MIRABEL_BINARY_DIR "/bin/mirabel-gcode"), arguments);
    if (input) {
        process.write(*input);
        // The reader sees the end of its input only when the channel closes. Without this a tool
        // that reads to the end would wait until the timeout.
        process.closeWriteChannel();
    }
    Run run;
    // Also false when the program could not be started, so a missing binary returns the default
    // Run just as a timeout does.
    if (!process.waitForFinished(RunTimeoutMs)) {
        process.kill();
        // Lets the killed process end before the QProcess goes out of scope; its output is
        // dropped.
        process.waitForFinished();
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Writes the bytes unchanged and returns the full path, or an empty string when the file cannot be
// opened or is written short. The file is closed on return, so the tool started next reads the
// whole content. A second call with the same name replaces the first file.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// One corner of the summary's box, X, Y, Z, for the key "min" or "max". A missing key gives an
// empty vector, so callers that index it must check the size first.
QVector<double> corner(const QJsonObject &summary, const char *which)
{
    QVector<double> values;
    for (const QJsonValue &value : summary.value("extents").toObject().value(which).toArray())
        values.append(value.isNull() ? qQNaN() : value.toDouble());
    return values;
}

// An independent reading of programs made only of straight moves: counts text lines and
// rows, and follows G0/G1 with units and distance modes to find the box of the move ends.
// A letter starts a word even without a number ("$H" is a word, so it repeats the motion).
struct StraightMoveReading
{
    // Text lines, blank ones included; rows below leaves the blank ones out but counts lines that
    // hold just a comment.
    int lines = 0;
    int rows = 0;
    // One for every G0 or G1 carried out, also when it comes from a row that repeats the motion or
    // does not change the position.
    int points = 0;
    // Cleared by any word or code this reading does not follow. The points and the box may then be
    // wrong and must not be compared.
    bool onlyStraightMoves = true;
    // The infinities make the first point set both bounds. With no point at all they stay
    // infinite, the minimum above the maximum.
    double minimum[3] = {qInf(), qInf(), qInf()};
    double maximum[3] = {-qInf(), -qInf(), -qInf()};

    // Reads the whole program in one pass, carrying position, units, distance mode and last motion
    // from row to row.
    explicit StraightMoveReading(const QByteArray &content)
    {
        // The piece after a final line end is not a line: "a\nb\n" splits into three pieces but
        // has two lines, while "a\nb" has two of both.
        QList<QByteArray> textLines = content.split('\n');
        if (content.endsWith('\n'))
            textLines.removeLast();
        lines = textLines.size();
        // A bracketed comment ends at the first closing bracket, and a semicolon comments out the
        // rest of the line. An opening bracket that is never closed removes nothing.
        static const QRegularExpression comments(QStringLiteral("\\([^)]*\\)|;.*$"));
        // The look-behind lets just the first of several adjoining letters start a word. The
        // number is optional, and spaces may stand between it and the letter.
        static const QRegularExpression word(
            QStringLiteral("(?<![A-Z])([A-Z])\\s*([-+]?[0-9]*\\.?[0-9]+|[-+]?[0-9]+\\.)?"));
        // Kept in the program's own units and turned into millimetres when the box is extended.
        double position[3] = {0, 0, 0};
        bool metric = true;
        bool absolute = true;
        // Negative until the first G0 or G1, so that a row of bare coordinates before any motion
        // code is not taken for a move.
        double motion = -1;
        for (const QByteArray &textLine : textLines) {
            // Trimming also drops a carriage return, so a blank line with a CR LF end is no row.
            if (textLine.trimmed().isEmpty())
                continue;
            ++rows;
            // Latin-1 gives one character for each byte, so no byte of a file can fail to decode.
            // Upper case lets "g1 x5" match the letter patterns.
            const QString text = QString::fromLatin1(textLine).toUpper().remove(comments);
            QVector<double> codes;
            // NaN marks an axis the row does not name, which 0 could not do because X0 is a real
            // target.
            double target[3] = {qQNaN(), qQNaN(), qQNaN()};
            bool anyWord = false;
            auto matches = word.globalMatch(text);
            while (matches.hasNext()) {
                const auto match = matches.next();
                anyWord = true;
                const QChar letter = match.captured(1).at(0);
                // An empty capture converts to 0, so a letter without a number counts as a word
                // with the value 0.
                const double value = match.captured(2).toDouble();
                // G values are kept in the order written. X, Y and Z follow one another in the
                // alphabet, so the distance from X is the axis index 0 to 2. The letters I, J, K,
                // R and A belong to arcs or a rotary axis, which this reading leaves alone.
                if (letter == 'G')
                    codes.append(value);
                else if (letter >= 'X' && letter <= 'Z')
                    target[letter.unicode() - 'X'] = value;
                else if (QStringLiteral("IJKRA").contains(letter))
                    onlyStraightMoves = false;
            }
            if (!anyWord)
                continue;
            // A row with words but no G code repeats the last motion: after "G1 X5", the row "X7"
            // is another G1, and so is "F500", which adds a point where the tool already stands. A
            // row such as "G90" has a code and repeats nothing.
            if (codes.isEmpty() && motion >= 0)
                codes.append(motion);
            // The codes act in the order written, so a units or distance code counts for a motion
            // code after it in the same row: "G20 G0 X1" ends at 25.4 mm.
            for (const double code : codes) {
                // The whole target belongs to the motion code. An axis that is not named keeps its
                // position but still enters the box, so "G0 X10 Y5" as the first move puts Z 0
                // into both bounds.
                if (code == 0 || code == 1) {
                    motion = code;
                    ++points;
                    for (int axis = 0; axis < 3; ++axis) {
                        if (!std::isnan(target[axis]))
                            position[axis] = absolute ? target[axis] : position[axis] + target[axis];
                        // For example 0.25 in inch mode extends the box to 6.35 mm.
                        const double millimetres = position[axis] * (metric ? 1 : 25.4);
                        minimum[axis] = std::min(minimum[axis], millimetres);
                        maximum[axis] = std::max(maximum[axis], millimetres);
                    }
                } else if (code == 20 || code == 21) {
                    metric = code == 21;
                } else if (code == 90 || code == 91) {
                    // In relative mode the target is added to the position: Z5 and then Z-7 under
                    // G91 end at -2.
                    absolute = code == 90;
                } else if (code == 2 || code == 3 || code == 33 || code == 38.2 || code == 76
                           || (code > 80 && code < 84) || code == 90.1 || code == 91.1) {
                    // Arcs, threading, probing, drilling cycles and the arc distance modes.
                    // Comparing fractions such as 38.2 with == works because the text and the
                    // literal convert to the same double.
                    onlyStraightMoves = false;
                }
            }
        }
    }
};

// Positions are single precision: relative programs of 100 k moves drift by a few 1e-4 mm.
bool close(double a, double b)
{
    // A fixed part for small coordinates and a relative part for large ones: at 1000 mm the
    // allowance is 0.002 mm. NaN on either side makes the comparison false, so a missing bound
    // fails the check.
    return std::fabs(a - b) <= 1e-3 + 1e-6 * std::fabs(b);
}

} // namespace

// Runs the built program as a separate process and judges it by exit code, standard output and
// standard error. Most slots write their input into the shared temporary folder, pass its path to
// inspect() and compare the result. A slot ending in _data supplies the rows for the slot of the
// same name, and Qt Test calls it before the first of those rows.
class tst_Inspector : public QObject
{
    Q_OBJECT

private slots:
    // The example programs' summaries and segments, digit for digit as recorded: a faster
    // parse must not change any result.
    void examplesGiveTheRecordedOutput_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        for (const char *name : {"pocket", "raster", "square_arcs"}) {
            const QString program = QStringLiteral(MIRABEL_SOURCE_DIR "/examples/%1.nc").arg(QLatin1String(name));
            const QString expected = QStringLiteral(MIRABEL_SOURCE_DIR "/tests/cli/expected/%1").arg(QLatin1String(name));
            QTest::addRow("%s summary", name) << program << QStringList() << expected + ".json";
            QTest::addRow("%s segments", name) << program << QStringList{"--segments"} << expected + ".segments.csv";
            QTest::addRow("%s arc precision", name)
                << program << QStringList{"--arc-precision", "0.1"} << expected + ".precision.json";
        }
    }

    void examplesGiveTheRecordedOutput()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        QFile file(expected);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(expected));
        const Run run = inspect(options << program);
        QCOMPARE(run.exitCode, 0);
        // Compares bytes, so a changed digit, space or line end fails. A deliberate change of the
        // output format needs the expected files recorded again.
        QCOMPARE(run.out, file.readAll());
    }

    // Qt Test calls this before the other tests wherever it stands in the class. If it fails they
    // do not run, which matters because they write into the folder.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
    }

    void summary()
    {
        // Eight lines, of which the empty second one is no row. The last line has no line end and
        // must still count. The five points are G0, G1, the two G2 rows and M30.
        const QString path = writeFile(folder, "summary.nc",
                                       "(title)\r\n\r\nG21 G90\r\nG0 X10 Y5\r\n"
                                       "G1 Z-1 F60\r\nG2 X20 Y5 I5 J0\r\nG2 X0 R1\r\nM30");
        const Run run = inspect({path});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = run.json();
        QCOMPARE(json.value("lines").toInt(), 8);
        QCOMPARE(json.value("rows").toInt(), 7);
        QCOMPARE(json.value("points").toInt(), 5);
        // Chords within 0.005 mm of the arc (ceil(pi 5 / 0.1) = 158 pieces while every arc was
        // cut into 0.1 mm chords).
        const int arcPieces = int(std::ceil(M_PI / (2 * std::acos(1 - 0.005 / 5))));
        // For the half circle of radius 5: acos(1 - 0.001) is 0.0447, a chord spans twice that
        // angle, and pi / 0.0894 = 35.1 is rounded up to 36 pieces. With the rapid and the plunge
        // that makes 38 segments; the arc with the radius that does not fit adds none.
        QCOMPARE(json.value("arcSegments").toInt(), arcPieces);
        // M30 repeats the arc code without a centre and without moving: a point, no segment
        // and nothing to warn about.
        QCOMPARE(json.value("segments").toInt(), 2 + arcPieces);
        // The box is built from where moves end, so the start at the origin is not in it: the
        // smallest X is 10. Z 0 in the upper corner comes from the end of the rapid, and Y 10 from
        // the top of the half circle around (15, 5).
        QCOMPARE(corner(json, "min"), (QVector<double>{10, 5, -1}));
        QCOMPARE(corner(json, "max"), (QVector<double>{20, 5 + 5, 0}));
        // This is the 1 mm plunge. The chords of the arc are shorter, about 0.44 mm, so arc pieces
        // do not count here.
        QCOMPARE(json.value("shortestSegment").toDouble(), 1.0);
        // 1 mm plunge and a 5 mm half circle at 60 mm/min, to the nearest second; the rapid has
        // no feed (speed 0).
        QCOMPARE(json.value("estimatedSeconds").toInt(), int(std::lround(1 + M_PI * 5)));
        const QJsonArray warnings = json.value("warnings").toArray();
        QCOMPARE(warnings.size(), 1);
        // The chord from X20 to X0 is 20 mm long and needs a radius of at least 10. The comment
        // line is row 1 and the blank line is skipped, which makes this arc row 6.
        QVERIFY(warnings.at(0).toString().startsWith("row 6: arc radius 1 "));
    }

    // Every way a program's text can arrive reads as the same program.
    void encodingsAndLineEnds_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QString program = QStringLiteral("G21 G90\nG0 X10 Y5\nG1 Z-1 F60\n");
        // The tool has to take a lone carriage return as a line end, or the program would be one
        // row.
        QTest::newRow("cr only") << program.toLatin1().replace('\n', '\r');
        // Two bytes for each character in the byte order of the machine running the test, with
        // nothing at the start to announce the encoding.
        QTest::newRow("utf-16 without a mark")
            << QByteArray(reinterpret_cast<const char *>(program.utf16()), program.size() * 2);
        // The size is given because a QByteArray built from a plain literal stops at the first
        // NUL. The 30 bytes of text and the literal's closing NUL make 31. The literal is split
        // after \0 so that the digit 0 behind it does not become part of the escape.
        QTest::newRow("nul bytes") << QByteArray("G21 G90\nG0 X1\0" "0 Y5\nG1 Z-1 F60\n", 31);
    }

    void encodingsAndLineEnds()
    {
        QFETCH(QByteArray, content);
        const Run run = inspect({writeFile(folder, "encoded.nc", content)});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = run.json();
        // The closing NUL must not make a fourth row, and X1, NUL, 0 must read as 10, which the
        // lower corner checks.
        QCOMPARE(json.value("rows").toInt(), 3);
        QCOMPARE(json.value("points").toInt(), 2);
        QCOMPARE(corner(json, "min"), (QVector<double>{10, 5, -1}));
    }

    // The controller refuses a word without a number; the preview reads 0 and says so, and a
    // damaged file's many such words do not hide its other problems.
    void wordsWithoutNumberAreWarned()
    {
        QByteArray program("G21\nG1 X Y10 F100\nG1 X\n");
        // These are rows 4 to 153. Together with rows 2 and 3 they pass the hundred warnings that
        // are listed one by one.
        for (int row = 0; row < 150; ++row)
            program += "G1 Z\n";
        // Rows 154 and 155. A number of 400 nines is beyond the range of a double.
        program += "G1 X1e\n" "G1 X" + QByteArray(400, '9') + "\n";
        const Run run = inspect({writeFile(folder, "nonumber.nc", program)});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray warnings = run.json().value("warnings").toArray();
        QCOMPARE(warnings.at(0).toString(), QStringLiteral("row 2: word XY10 without a number reads as 0"));
        QCOMPARE(warnings.at(1).toString(), QStringLiteral("row 3: word X without a number reads as 0"));
        // Entries 0 to 99 cover rows 2 to 101. Rows 102 to 153 are the remaining 52 rows without a
        // number, told in one entry as "this and 51 more".
        QCOMPARE(warnings.at(100).toString(),
                 QStringLiteral("row 102: this and 51 more rows have words without a number (read as 0)"));
        QVERIFY(warnings.last().toString().startsWith(QLatin1String("row 155: coordinate out of range")));
        // "X Y10" is taken as one word, so Y10 is not a coordinate: had it been read, Y would have
        // stayed at 10, since no later row names Y.
        QCOMPARE(corner(run.json(), "min"), (QVector<double>{0, 0, 0}));
    }

    // Programs whose arcs used to cut into more pieces than memory holds: each loads, in
    // pieces the budget bounds.
    void hostileArcs_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("segments");
        QTest::addColumn<QString>("lastWarning");

        // Each turn is a full circle, because its end in X and Y is its start, and ends 0.01 mm
        // deeper than the one before. A fine circle takes pi / acos(1 - 0.005 / 50) = 222.1, so
        // 223 pieces. Row 1 is the header and turn n is row n + 1, so the first coarse circle,
        // turn 3559, is row 3560.
        QByteArray helices("G21 G90 F500\n");
        for (int turn = 1; turn <= 10000; ++turn)
            helices += "G2 X0 Y0 I50 J0 Z-" + QByteArray::number(turn * 0.01, 'f', 2) + "\n";
        // The budget of 800 000 segments holds the window's memory: fine arcs up to it, then
        // eight pieces a circle.
        QTest::newRow("10 000 helical circles of radius 50")
            << helices << QStringList() << 3558 * 223 + 6442 * 8
            << QStringLiteral("row 3560: the program has more arc pieces");
        // A fine circle of this radius takes 31 416 pieces. Twenty-five make 785 400, and one more
        // would make 816 816, beyond the 800 000; so the 26th circle, in row 27, is the first cut
        // into eight.
        const QByteArray hugeCircle("G2 X0 Y0 I1000000 J0\n");
        QTest::newRow("100 circles of radius 1000 km")
            << "G21 G90 F500\n" + hugeCircle.repeated(100) << QStringList() << 25 * 31416 + 75 * 8
            << QStringLiteral("row 27: the program has more arc pieces");
        // Here a fine circle is expected in 100 000 pieces, far fewer than the precision asks for.
        // Seven are fine and the eighth, in row 9 after the header, gets the warning.
        QTest::newRow("200 of them at a 1 um precision")
            << "G21 G90 F500\n" + hugeCircle.repeated(200) << QStringList{"--arc-precision", "0.001"}
            << 7 * 100000 + 193 * 8 << QStringLiteral("row 9: the program has more arc pieces");
        // The program that took 3.6 GB in the window (and 2.1 GB from a row).
        QByteArray farArcs("G0 X0 Y0\n");
        // Row 1 is the rapid, which adds the single segment in the expected count; the circles
        // begin in row 2, so the eighth is again row 9.
        farArcs += QByteArray("G2 X0 Y0 I1000000000 J0 F100\n").repeated(200);
        QTest::newRow("200 circles of radius 1000 000 km")
            << farArcs << QStringList() << 1 + 7 * 100000 + 193 * 8 << QStringLiteral("row 9: the program has more arc pieces");
        // With --from-line the tool prints commands instead of the JSON summary, so there is no
        // count to compare; -1 tells hostileArcs() to check the exit code alone.
        QTest::newRow("the same from a row") << farArcs << QStringList{"--from-line", "3"} << -1 << QString();
    }

    void hostileArcs()
    {
        QFETCH(QByteArray, program);
        QFETCH(QStringList, options);
        QFETCH(int, segments);
        QFETCH(QString, lastWarning);
        const Run run = inspect(options << writeFile(folder, "arcs.nc", program));
        QCOMPARE(run.exitCode, 0);
        // The preamble reads the kept segments; the budget bounds them as it bounds the view's.
        if (segments < 0)
            return;
        QCOMPARE(run.json().value("segments").toInt(), segments);
        // The warning about the budget has to be the last one, and just its beginning is compared.
        const QJsonArray warnings = run.json().value("warnings").toArray();
        if (lastWarning.isEmpty())
            QVERIFY(warnings.isEmpty());
        else
            QVERIFY2(warnings.last().toString().startsWith(lastWarning), qPrintable(warnings.last().toString()));
    }

    void standardInputAndPipes_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("-") << QStringLiteral("-");
        QTest::newRow("/dev/stdin") << QStringLiteral("/dev/stdin");
    }

    void standardInputAndPipes()
    {
        QFETCH(QString, argument);
        const QByteArray program("G21\nG0 X10 Y5\nG1 Z-1 F60\n");
        // The program arrives through a pipe, which has no size to ask for and cannot be read a
        // second time.
        const Run run = inspect({argument}, &program);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("rows").toInt(), 3);
        QCOMPARE(corner(run.json(), "max"), (QVector<double>{10, 5, 0}));
    }

    void emptyProgram()
    {
        // Two blank lines and a comment: the comment alone is a row.
        const Run run = inspect({writeFile(folder, "empty.nc", "\n\n(only a comment)\n")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = run.json();
        QCOMPARE(json.value("rows").toInt(), 1);
        QCOMPARE(json.value("segments").toInt(), 0);
        // Null and not 0 or infinity: there is no segment to measure, and JSON has no infinite
        // numbers.
        QVERIFY(json.value("shortestSegment").isNull());
        QVERIFY(json.value("extents").toObject().value("min").toArray().at(0).isNull());
    }

    void segmentList()
    {
        // Inch input is listed in millimetres: X1 becomes 25.4 and the relative Z-0.5 becomes
        // -12.7. The metric column still says how the row was written, and the absolute column
        // changes from 1 to 0 with G91.
        const QString path = writeFile(folder, "segments.nc", "G20 G0 X1\nG91 G1 Z-0.5 F10\n");
        const Run run = inspect({"--segments", path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromLatin1(run.out).split('\n'),
                 (QStringList{"pathIndex,startX,startY,startZ,endX,endY,endZ,isArc,rapid,zOnly,"
                              "metric,absolute",
                              "0,0,0,0,25.4,0,0,0,1,0,0,1", "1,25.4,0,0,25.4,0,-12.7,0,0,1,0,0",
                              ""}));
    }

    // The arc is 15.7 mm long. At the default tolerance its quarter turn takes 1.571 / (2 acos(1 -
    // 0.0005)) = 24.8, so 25 pieces; 1 mm chords make 16, and steps of 10 degrees make 9. How
    // finely the arc is cut does not change the seconds.
    void options_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("arcSegments");
        QTest::addColumn<int>("seconds");
        // A quarter circle of radius 10 at 60 mm/min after a 10 mm rapid; without a precision
        // in chords within 0.005 mm of the arc (158 pieces while it was 0.1 mm chords).
        // 15.7 s of arc (to the nearest second), and 1 s more for the rapid at 600 mm/min.
        QTest::newRow("defaults") << QStringList{} << 25 << 16;
        QTest::newRow("1 mm chords") << QStringList{"--arc-precision", "1"} << 16 << 16;
        QTest::newRow("10 degrees") << QStringList{"--arc-precision", "10", "--arc-degree-mode"}
                                    << 9 << 16;
        // 15.7 s and 1 s add up before rounding: 16.7 becomes 17.
        QTest::newRow("rapid speed") << QStringList{"--rapid-speed", "600"} << 25 << 17;
    }

    void options()
    {
        QFETCH(QStringList, options);
        QFETCH(int, arcSegments);
        QFETCH(int, seconds);
        const QString path = writeFile(folder, "options.nc", "G0 X10\nG2 X0 Y-10 I-10 J0 F60\n");
        const Run run = inspect(options << path);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("arcSegments").toInt(), arcSegments);
        QCOMPARE(run.json().value("estimatedSeconds").toInt(), seconds);
    }

    // Code 1 stands for a command line that cannot be understood, code 2 for input that cannot be
    // read or used. The files are written while the rows are being built, before the first one
    // runs, so each needs a name of its own.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing file") << QStringList{folder.filePath("none.nc")} << 2;
        QTest::newRow("folder") << QStringList{folder.path()} << 2;
        QTest::newRow("no file") << QStringList{} << 1;
        // x.nc does not exist either, yet the code is 1: the bad option is reported before the
        // file is looked for.
        QTest::newRow("bad precision") << QStringList{"--arc-precision", "fine", "x.nc"} << 1;
        // A good program, so that in the rows using it the map is what makes the run fail.
        const QString program = writeFile(folder, "program.nc", "G1 X5 F100\n");
        QTest::newRow("missing map") << QStringList{"--heightmap", folder.filePath("none.map"), program} << 2;
        QTest::newRow("map without settings")
            << QStringList{"--heightmap", writeFile(folder, "short.map", "0;0;10;10\r\n3;x;-1;1\r\n"), program} << 2;
        QTest::newRow("map with an infinite height")
            << QStringList{"--heightmap", writeFile(folder, "inf.map", "0;0;10;10\r\n2;2;-1;1\r\n0;2;2\r\n0;inf\r\n0;0\r\n"),
                           program}
            << 2;
        // 1e39 is an ordinary double but exceeds the largest float, about 3.4e38, so a check on
        // the double alone would let it through.
        QTest::newRow("map with a height beyond a float")
            << QStringList{"--heightmap", writeFile(folder, "huge.map", "0;0;10;10\r\n2;2;-1;1\r\n0;2;2\r\n0;0\r\n1e39;0\r\n"),
                           program}
            << 2;
        // The map states a probing range from -1 to 1, and its heights of -30 lie below that.
        QTest::newRow("map with heights below its probing range")
            << QStringList{"--heightmap", writeFile(folder, "deep.map", "0;0;10;10\r\n2;2;-1;1\r\n0;2;2\r\n-30;-30\r\n-30;-30\r\n"),
                           program}
            << 2;
        // The map is good here, so the code comes from the missing program.
        QTest::newRow("map and missing program")
            << QStringList{"--heightmap", writeFile(folder, "flat.map", flatMap), folder.filePath("none.nc")} << 2;
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const Run run = inspect(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // A failed run must leave standard output empty, so that a script which stores it does not
        // keep half a result.
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("mirabel-gcode: "));
    }

    // What "Send from current line" would send before a row; the rows are 1-based as the
    // table shows them. The tool first rises to the highest Z the program reached before the
    // row, then moves over the start point and feeds down to it.
    void restartPreamble_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("commands");
        // The cut in row 6 starts at (10, 10, -2), where row 5 ended, and the highest Z before it
        // is 5. The approach feeds with the row's own F500, not the F200 before it.
        const QByteArray pocket = "G21 G90\nS1000 M3\nG0 Z5\nG0 X10 Y10\nG1 Z-2 F200\nG1 X20 F500\n"
                                  "(next pass)\nG0 Z5\n";
        QTest::newRow("metric cut") << pocket << QStringList{"--from-line", "6"}
                                    << QStringList{"M3 S1000", "G21 G90 G0 Z5", "G21 G90 G0 X10 Y10",
                                                   "G1 Z-2 F500", "G21 G90 G1 F500"};
        // The speed given by the option replaces the program's S1000 in the first command; the
        // moves stay the same.
        QTest::newRow("slider above the program's speed")
            << pocket << QStringList{"--from-line", "6", "--spindle", "12000"}
            << QStringList{"M3 S12000", "G21 G90 G0 Z5", "G21 G90 G0 X10 Y10", "G1 Z-2 F500",
                           "G21 G90 G1 F500"};
        // A row that does not move starts where the move before it ended, not where it began.
        QTest::newRow("comment row after a cut")
            << pocket << QStringList{"--from-line", "7"}
            << QStringList{"M3 S1000", "G21 G90 G0 Z5", "G21 G90 G0 X20 Y10", "G1 Z-2 F500",
                           "G21 G90 G1 F500"};
        QTest::newRow("rapid row takes the feed before it")
            << pocket << QStringList{"--from-line", "8"}
            << QStringList{"M3 S1000", "G21 G90 G0 Z5", "G21 G90 G0 X20 Y10", "G1 Z-2 F500",
                           "G21 G90 G0 F500"};
        // The approach is in millimetres, 0.25 in = 6.35 mm and F20 = 508 mm/min, while the last
        // command puts back G20 and F20 so that the rows sent next keep their meaning.
        QTest::newRow("inch") << QByteArray("G20 G90\nG0 Z0.25\nG0 X1 Y1\nG1 Z-0.1 F20\nG1 X2\n")
                              << QStringList{"--from-line", "5"}
                              << QStringList{"M3 S0", "G21 G90 G0 Z6.35", "G21 G90 G0 X25.4 Y25.4",
                                             "G1 Z-2.54 F508", "G20 G90 G1 F20"};
        // The approach uses absolute positions, Z 5 - 7 = -2, and the last command returns to G91
        // for the relative rows that follow. A program without a spindle speed gives S0.
        QTest::newRow("relative") << QByteArray("G21 G91\nG0 Z5\nG0 X10 Y10\nG1 Z-7 F300\nG1 X5\n")
                                  << QStringList{"--from-line", "5"}
                                  << QStringList{"M3 S0", "G21 G90 G0 Z5", "G21 G90 G0 X10 Y10",
                                                 "G1 Z-2 F300", "G21 G91 G1 F300"};
        // Restarting at an arc adds a command that selects its plane, G17, G18 or G19. The motion
        // code restored before it is G1, not the arc's G2 or G3.
        const QByteArray arcStart = "G21 G90\nG0 Z1\nG0 X0 Y0\nG1 Z-1 F100\n";
        QTest::newRow("arc XY") << arcStart + "G2 X10 Y0 I5 J0 F200\n" << QStringList{"--from-line", "5"}
                                << QStringList{"M3 S0", "G21 G90 G0 Z1", "G21 G90 G0 X0 Y0",
                                               "G1 Z-1 F200", "G21 G90 G1 F200", "G17"};
        QTest::newRow("arc ZX") << arcStart + "G18 G2 X10 Z-1 I5 K0 F200\n" << QStringList{"--from-line", "5"}
                                << QStringList{"M3 S0", "G21 G90 G0 Z1", "G21 G90 G0 X0 Y0",
                                               "G1 Z-1 F200", "G21 G90 G1 F200", "G18"};
        QTest::newRow("arc YZ") << arcStart + "G19 G3 Y10 Z-1 J5 K0 F200\n" << QStringList{"--from-line", "5"}
                                << QStringList{"M3 S0", "G21 G90 G0 Z1", "G21 G90 G0 X0 Y0",
                                               "G1 Z-1 F200", "G21 G90 G1 F200", "G19"};
        // Row 2 comes before the first move, so there is no start point to approach. The empty
        // list tells restartPreamble() to expect a refusal.
        QTest::newRow("before any motion") << pocket << QStringList{"--from-line", "2"} << QStringList{};
    }

    void restartPreamble()
    {
        QFETCH(QByteArray, program);
        QFETCH(QStringList, options);
        QFETCH(QStringList, commands);
        const Run run = inspect(options << writeFile(folder, "restart.nc", program));
        // Nothing usable printed: a script must not take the refusal for a preamble.
        QCOMPARE(run.exitCode, commands.isEmpty() ? 2 : 0);
        QStringList printed = QString::fromLatin1(run.out).split('\n');
        // The piece after the final line end is dropped. Empty output splits into a single empty
        // string, so a refused run leaves an empty list here and matches the empty commands.
        QCOMPARE(printed.takeLast(), QString());
        QCOMPARE(printed, commands);
        if (commands.isEmpty())
            QVERIFY2(run.err.contains("before the program's first move"), run.err.constData());
    }

    void restartPreambleRowOutsideProgram_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("row 0") << "0" << 2;
        // The program has four text lines but three rows, because the blank one does not count, so
        // 4 is already too far.
        QTest::newRow("past the last row") << "4" << 2;
        QTest::newRow("negative") << "-1" << 2;
        // The ends of the int range: going from a row to a zero-based index must not overflow at
        // the lowest one.
        QTest::newRow("lowest int") << "-2147483648" << 2;
        QTest::newRow("highest int") << "2147483647" << 2;
        // This is not a number at all, hence the command-line code 1 instead of 2.
        QTest::newRow("not a number") << "third" << 1;
    }

    void restartPreambleRowOutsideProgram()
    {
        QFETCH(QString, row);
        QFETCH(int, exitCode);
        const Run run = inspect({"--from-line", row, writeFile(folder, "three.nc", "G0 X1\n\nG1 X2 F9\nG1 X3\n")});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith("mirabel-gcode: "));
    }

    // A flat surface 0.5 high with cells of 10 mm: moves are cut at every 10 mm and raised.
    void heightmapCompensation()
    {
        const QString map = writeFile(folder, "flat.map", flatMap);
        const QString program =
            writeFile(folder, "cut.nc", "G21 G90\nG0 X0 Y0\nG1 X25 Y0 F100\nG2 X35 Y10 I0 J10\nM30\n");
        const Run run = inspect({"--heightmap", map, program});
        QCOMPARE(run.exitCode, 0);
        QStringList rows = QString::fromLatin1(run.out).split('\n');
        QCOMPARE(rows.takeLast(), QString());
        // The rows before the first feed move pass through as written. The move to X25 is cut at
        // 10 and 20, and its pieces after the first leave out G1 because it stays in force. Z is
        // the program's 0 plus the height 0.5.
        QCOMPARE(rows.mid(0, 5), (QStringList{"G21 G90", "G0 X0 Y0", "G1F100X10.000Y0.000Z0.500",
                                              "X20.000Y0.000Z0.500", "X25.000Y0.000Z0.500"}));
        // The arc becomes straight pieces, since a height can change along it; its last piece has
        // to end exactly at the arc's programmed end.
        QVERIFY2(rows.at(5).startsWith("G1X"), qPrintable(rows.at(5)));
        QCOMPARE(rows.at(rows.size() - 2), QStringLiteral("X35.000Y10.000Z0.500"));
        QCOMPARE(rows.last(), QStringLiteral("M30"));
        QVERIFY(run.err.isEmpty());
    }

    // A retract before the program says where X and Y are stays a retract, and a Z-only move
    // after it moves only Z, raised at the XY where the tool stands.
    void heightmapKeepsZOnlyRows()
    {
        const QString map = writeFile(folder, "flat.map", flatMap);
        const QString program = writeFile(folder, "retract.nc", "G21 G90\nG0 Z5\nG0 X20 Y20\nG1 Z-1 F100\nG0 Z5\n");
        const Run run = inspect({"--heightmap", map, program});
        QCOMPARE(run.exitCode, 0);
        // The first Z5 passes through unchanged because X and Y are not yet known. Later Z rows
        // get the height added, -1 + 0.5 = -0.5 and 5 + 0.5 = 5.5, and no X or Y is written into
        // them.
        QCOMPARE(QString::fromLatin1(run.out).split('\n'),
                 (QStringList{"G21 G90", "G0 Z5", "G0 X20 Y20", "G1F100Z-0.500", "G0Z5.500", ""}));
    }

    // A feed of almost nothing: the estimate stays at its largest, never a negative overflow.
    void estimateOfAlmostNoFeedIsClamped()
    {
        // A feed of 1e-43 mm/min would take about 6e44 s for 1 mm, more than a 64-bit integer
        // holds.
        const Run run = inspect({writeFile(folder, "slow.nc", "G1 F0." + QByteArray(42, '0') + "1\nX1\n")});
        QCOMPARE(run.exitCode, 0);
        // The limit is a thousand years of 365 days, 31 536 000 000 s. That does not fit into 32
        // bits, so it is read as a double, and the first factor is widened before the
        // multiplication.
        QCOMPARE(qint64(run.json().value("estimatedSeconds").toDouble()), qint64(1000) * 365 * 24 * 60 * 60);
    }

    void heightmapWarningsNameRows()
    {
        const QString map = writeFile(folder, "flat.map", flatMap);
        // X150 lies beyond the map's border at 100. This is a warning on standard error; the exit
        // code stays 0 and the rows are still written.
        const QString program = writeFile(folder, "outside.nc", "G0 X0 Y0\nG1 X10 F100\nG1 X150\n");
        const Run run = inspect({"--heightmap", map, program});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromLatin1(run.err).trimmed(),
                 QStringLiteral("warning: row 3: 1 rows reach outside the probed border; there the heights "
                                "are extrapolated"));
        QVERIFY(!run.out.contains("nan"));
    }

    void exampleHeightmapFitsExampleProgram()
    {
        const Run run = inspect({"--heightmap", QStringLiteral(MIRABEL_SOURCE_DIR "/examples/square_arcs.map"),
                                 QStringLiteral(MIRABEL_SOURCE_DIR "/examples/square_arcs.nc")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVERIFY(run.out.count('\n') > 28);
        QVERIFY(!run.out.contains("nan"));
    }

    void garbageIsWarningsNotFailures()
    {
        QByteArray garbage;
        // Two MiB of bytes made by arithmetic instead of a random source, so a failure can be
        // repeated. The product wraps at 32 bits and the shift keeps its top byte.
        for (quint32 i = 0; i < 1u << 21; ++i)
            garbage += char(i * 2654435761u >> 24);
        // The leading line end closes the garbage. Then come a MiB of opening brackets that are
        // never closed and a number no double can hold. The warning about that last row must still
        // appear after whatever the garbage caused.
        garbage += '\n' + QByteArray(1 << 20, '(') + "\nG1 X" + QByteArray(400, '9') + "\n";
        const Run run = inspect({writeFile(folder, "garbage.nc", garbage)});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = run.json();
        QVERIFY(json.value("lines").toInt() > 3);
        QVERIFY(json.value("warnings").toArray().last().toString().contains("out of range"));
    }

    void corpusPrograms_data()
    {
        QTest::addColumn<QString>("fileName");
        const QStringList names = QDir(mirabel::test::corpusFolder())
                                      .entryList({"*.nc", "*.ngc", "*.gcode", "*.tap"}, QDir::Files);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
        // A single row with an empty name keeps corpusPrograms() running when the folder has no
        // programs, so that its requirement on the corpus file is reached.
        if (names.isEmpty())
            QTest::newRow("corpus") << QString();
    }

    void corpusPrograms()
    {
        QFETCH(QString, fileName);
        MIRABEL_REQUIRE_CORPUS_FILE(path, fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines and rows are compared for every program; points, segments and the box just for
        // those made of straight moves.
        const StraightMoveReading reading(file.readAll());

        const Run run = inspect({path});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = run.json();
        QCOMPARE(json.value("lines").toInt(), reading.lines);
        QCOMPARE(json.value("rows").toInt(), reading.rows);
        const QVector<double> minimum = corner(json, "min");
        const QVector<double> maximum = corner(json, "max");
        QCOMPARE(minimum.size(), 3);
        // For other programs the box can still be checked against itself: on each axis the minimum
        // is missing or not above the maximum.
        if (!reading.onlyStraightMoves) {
            for (int axis = 0; axis < 3; ++axis)
                QVERIFY(qIsNaN(minimum[axis]) || minimum[axis] <= maximum[axis]);
            return;
        }
        QCOMPARE(json.value("points").toInt(), reading.points);
        // A straight move gives one segment even when it does not change the position.
        QCOMPARE(json.value("segments").toInt(), reading.points);
        QCOMPARE(json.value("arcSegments").toInt(), 0);
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY2(close(minimum[axis], reading.minimum[axis]),
                     qPrintable(QStringLiteral("min %1: %2 vs %3")
                                    .arg(axis).arg(minimum[axis]).arg(reading.minimum[axis])));
            QVERIFY2(close(maximum[axis], reading.maximum[axis]),
                     qPrintable(QStringLiteral("max %1: %2 vs %3")
                                    .arg(axis).arg(maximum[axis]).arg(reading.maximum[axis])));
        }
    }

    // The planned time beside the length-over-feed estimate, with the controller's defaults
    // or the values of a $$ listing.
    void plannedSeconds_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("machine");
        QTest::addColumn<int>("estimated");
        QTest::addColumn<double>("planned");
        // 25.4 mm at 4.23 mm/s, 0.42 s more to speed up and slow down at 10 mm/s².
        QTest::newRow("an inch at ten inches a minute") << QByteArray("G21 G1 X25.4 F254\n") << QByteArray() << 6 << 6.4;
        QTest::newRow("quick acceleration")
            << QByteArray("G21 G1 X25.4 F254\n") << QByteArray("; router\n$120=1000.000\n$121=1000\n") << 6 << 6.0;
        // A dwell has no length, so the length-over-feed estimate is 0, while the planned time
        // includes its 2.5 s.
        QTest::newRow("dwell") << QByteArray("G4 P2.5\n") << QByteArray() << 0 << 2.5;
        // 100 mm at the listing's 100 mm/min take 60 s, and the ramps at 100 mm/s² add less than
        // 0.02 s. The estimate is 0 because a rapid has no feed.
        QTest::newRow("rapid at the listing's rate")
            << QByteArray("G0 X-100\n") << QByteArray("$110=100\n$120=100\n") << 0 << 60.0;
    }
    void plannedSeconds()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, machine);
        QStringList arguments{writeFile(folder, "planned.nc", program)};
        if (!machine.isEmpty())
            arguments << "--machine" << writeFile(folder, "machine.txt", machine);
        const Run run = inspect(arguments);
        QCOMPARE(run.exitCode, 0);
        // The listing's comment line must be accepted without a warning.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QTEST(run.json().value("estimatedSeconds").toInt(), "estimated");
        QTEST(run.json().value("plannedSeconds").toDouble(), "planned");
    }

    // Many batches of rows, with stops of the planner (dwells, spindle changes), arcs and
    // refused rows among them: the time planned beside the parse is the time of the rows
    // taken one by one, in order.
    void plannedTimeOfALongProgram()
    {
        QByteArray program = "G21 G90 G17 G1 F900\n";
        double x = 0;
        // The first branch that fits wins, so a number divisible by several of the divisors makes
        // one row of one kind. x follows where the tool stands; it is left alone for the dwell,
        // spindle and refused rows, which do not move.
        for (int i = 1; i < 30000; ++i) {
            if (i % 997 == 0) {
                program += "G4 P0.5\n";
            } else if (i % 1999 == 0) {
                program += "M3 S" + QByteArray::number(1000 + i) + "\n";
            } else if (i % 4001 == 0) {
                program += "G1 X1 Q2\n"; // refused: no motion
            } else if (i % 50 == 0) {
                // A half circle 2 mm across, with its centre 1 mm ahead of the start. It fits only
                // if x is the true position, which is why x is advanced afterwards.
                program += "G2 X" + QByteArray::number(x + 2, 'f', 3) + " Y0 I1 J0\n";
                x += 2;
            } else {
                // X climbs in steps of 0.7 up to 69.3 and then falls back near 0, which gives the
                // planner long runs in one direction and reversals.
                x = (i % 100) * 0.7;
                program += "G1 X" + QByteArray::number(x, 'f', 3) + " Y0\n";
            }
        }
        // The reference time: the same rows go one at a time through the shared timer with default
        // limits, as the tool uses when no listing is given.
        mirabel::sim::ProgramTimer timer{motion::MachineLimits()};
        for (const QByteArray &row : program.split('\n'))
            if (!row.isEmpty())
                timer.addRow(row);
        // Rounded to a tenth of a second, the form in which the summary gives plannedSeconds.
        const double planned = std::round(timer.finish() * 10) / 10;
        // Guards the comparison below, which two times of 0 would also pass.
        QVERIFY(planned > 60);
        const Run run = inspect({writeFile(folder, "long.nc", program)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("plannedSeconds").toDouble(), planned);
    }

    void machineListingProblemsAreWarnings()
    {
        const QString program = writeFile(folder, "planned.nc", "G1 X10 F600\n");
        // A value that is no number and an acceleration of 0 are reported by line of the listing,
        // and the run goes on. A listing that does not exist ends it with code 2.
        const Run run = inspect({"--machine", writeFile(folder, "bad.txt", "$110=fast\n$120=0\n"), program});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.contains("line 1:"));
        QVERIFY(run.err.contains("line 2: $120 cannot be 0"));
        QCOMPARE(inspect({"--machine", folder.filePath("none.txt"), program}).exitCode, 2);
    }

    // One row of every kind the controller refuses: the listing names each with the code the
    // virtual controller itself answers.
    void checkListsRefusedRows()
    {
        // Rows 1, 3, 10 and 11 are accepted and the other seven refused, in order for a missing
        // feed, an unknown word, an arc end off its circle, a radius too small, a line too long, a
        // tool number too high and a negative feed.
        const QByteArrayList rows{
            "G21 G90 (metric)",    "G1 X10",           "G1 X10 F500",      "G1 X20 E5",
            "G2 X30 Y0 I3 J0",      "G2 X40 R1",        "G0 X" + QByteArray(80, '1'), "T300",
            "G1 X5 F-10",           "G4 P1",            "M30"};
        const QString path = writeFile(folder, "refused.nc", rows.join('\n') + '\n');
        const Run run = inspect({"--check", path});
        // 1 also reports that rows were refused, so a script can tell without reading the list.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("7 of 11 rows"));

        mirabel::sim::GrblSimulator controller;
        QByteArray lastReply;
        // Keeps the latest reply. The loop reads it right after receive(), so the answer has to
        // arrive within that call.
        QObject::connect(&controller, &mirabel::sim::GrblSimulator::lineOut,
                         [&lastReply](const QByteArray &line) { lastReply = line; });
        controller.start();
        // Check mode: the controller judges the rows without carrying out their moves.
        controller.receive("$C\n");
        QByteArrayList expected;
        QList<int> codes;
        for (int i = 0; i < rows.size(); ++i) {
            controller.receive(rows.at(i) + '\n');
            if (!lastReply.startsWith("error:"))
                continue;
            // Skips the six characters of "error:" to reach the number.
            const int code = lastReply.mid(6).toInt();
            codes << code;
            // i + 1 is the row number because the list has no blank rows.
            expected << "row " + QByteArray::number(i + 1) + ": " + rows.at(i) + ": " + lastReply + ": "
                            + errorMessageText(code).toUtf8();
        }
        QCOMPARE(codes, (QList<int>{22, 20, 33, 34, 11, 38, 4}));
        QCOMPARE(run.out, expected.join('\n') + '\n');
    }

    void checkPassesTheExamples_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &name : QDir(MIRABEL_SOURCE_DIR "/examples").entryList({"*.nc"}))
            QTest::newRow(qPrintable(name)) << QStringLiteral(MIRABEL_SOURCE_DIR "/examples/") + name;
    }
    void checkPassesTheExamples()
    {
        QFETCH(QString, path);
        const Run run = inspect({"--check", path});
        QCOMPARE(run.exitCode, 0);
        // Nothing is listed when no row is refused.
        QCOMPARE(run.out, QByteArray());
    }

private:
    // Shared by the tests and removed with the object. Files stay in it between tests, so a reused
    // name is overwritten.
    QTemporaryDir folder;
};

MIRABEL_TEST_MAIN(tst_Inspector)
#include "tst_mirabelgcode.moc"
