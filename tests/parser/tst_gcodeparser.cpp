// The parser's modal state and the tool-path points it records for program lines.
#include "parser/gcodeparser.h"
#include "parser/gcodepreprocessorutils.h"
#include "testsupport.h"

#include <cmath>

namespace {

// Feeds program lines through the same strip and split the loader uses.
void parse(GcodeParser &parser, const QStringList &lines)
{
    // The parser keeps its motion mode, units and position between lines, so the lines have to
    // arrive one at a time and in program order. Comments are stripped before the split because
    // letters and digits inside brackets would otherwise come out as words.
    for (const QString &line : lines) {
        parser.parseLine(GcodePreprocessorUtils::splitWords(
            GcodePreprocessorUtils::stripComments(line)));
    }
}

// Positions are held in single precision, where 25.4 is really 25.3999996. Rounding to four
// decimals lets the tables below spell such a coordinate as plain "25.4".
QString number(float value)
{
    // Adding 0.0 turns a negative zero into a positive one, and the comparison with 0 in the next
    // statement does the same. Without this a tiny negative coordinate left by a rotation could
    // print as "-0" and fail against "0".
    const double rounded = std::round(double(value) * 1e4) / 1e4 + 0.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 10);
}

// One readable line per created point: position and the move flags that are set.
QStringList describe(const GcodeParser &parser)
{
    QStringList lines;
    // The loop starts at 1 because element 0 is the start point, which carries index -1 and
    // belongs to no program line. A program without moves therefore gives an empty list.
    for (size_t i = 1; i < parser.points().size(); ++i) {
        const PathPoint &p = parser.points()[i];
        QString text = number(p.position().x()) + ',' + number(p.position().y()) + ','
                       + number(p.position().z());
        if (p.isRapid())
            text += QStringLiteral(" rapid");
        if (p.isArc())
            text += QStringLiteral(" arc");
        if (p.isZOnly())
            text += QStringLiteral(" zOnly");
        // Metric and absolute are the unmarked case, so a row names just the departures from them.
        // Coordinates of an "inch" point are in inches: X1 under G20 reads 1, not 25.4.
        if (!p.isMetric())
            text += QStringLiteral(" inch");
        if (!p.isAbsolute())
            text += QStringLiteral(" relative");
        lines.append(text);
    }
    return lines;
}

// The reference leads into the parser's own container, so use it before parsing another line,
// which may move the points. The start point is there even before the first move, so the container
// is not empty.
const PathPoint &lastPoint(const GcodeParser &parser)
{
    return parser.points().back();
}

} // namespace

// Qt Test calls the private slots by name, and a slot ending in _data supplies the rows for the
// slot it is named after. Point numbering needs care throughout: points()[n] is the n-th created
// point and has index n - 1, because the start point sits in front.
class tst_GcodeParser : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row. Creating a parser prints this message
    // once, and an expected message that does not arrive fails the test, so a new test here has to
    // create a parser.
    void init()
    {
        QTest::ignoreMessage(QtDebugMsg, "reseting gp");
    }

    void points_data()
    {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QStringList>("points");
        // M3 and S200 carry no G word, so they repeat the G1 in force at an unchanged position:
        // three lines, three equal points.
        QTest::newRow("modal repetition after G1")
            << QStringList{"G1 X1 F100", "M3", "S200"}
            << QStringList{"1,0,0", "1,0,0", "1,0,0"};
        // Repetition needs a motion mode to repeat, and before any G word there is none.
        QTest::newRow("no motion before the first G word") << QStringList{"F100", "M3 S1"}
                                                           << QStringList{};
        QTest::newRow("G90 alone makes no point") << QStringList{"G90"} << QStringList{};
        // The flag follows the actual movement, not the words: the last line has a Z word, but X
        // goes from 10 to 5 as well, so it is not zOnly.
        QTest::newRow("Z only") << QStringList{"G1 X10 Y10", "G1 Z-1", "G1 Z-2 X5"}
                                << QStringList{"10,10,0", "10,10,-1 zOnly", "5,10,-2"};
        // Recorded positions are absolute sums even in relative mode: 0 + 5 = 5, then 5 + 5 = 10.
        QTest::newRow("relative moves")
            << QStringList{"G91 G1 X5", "G1 X5"}
            << QStringList{"5,0,0 relative", "10,0,0 relative"};
        // Settings take effect before the motion of their line, as the controller runs them
        // (this row read "1,0,0" when codes took effect in line order).
        QTest::newRow("distance mode before the move of its line")
            << QStringList{"G1 X1 G91", "X1"}
            << QStringList{"1,0,0 relative", "2,0,0 relative"};
        // G20 stands after X1 but still governs it, so the point is flagged as inch and keeps the
        // value 1.
        QTest::newRow("units before the move of their line")
            << QStringList{"G1 X1 G20"} << QStringList{"1,0,0 inch"};
        // G21 rescales the current position from 1,1 to 25.4,25.4 without adding a point. Y10 then
        // replaces Y and leaves X at 25.4.
        QTest::newRow("switch to mm moves nothing")
            << QStringList{"G20 G90", "G1 X1 Y1 F10", "G21", "G1 Y10"}
            << QStringList{"1,1,0 inch", "25.4,10,0"};
        // The same conversion the other way: 25.4 / 25.4 = 1 for X and -2.54 / 25.4 = -0.1 for Z,
        // before Y1 is applied.
        QTest::newRow("switch to inches moves nothing")
            << QStringList{"G21 G1 X25.4 Z-2.54", "G20", "G1 Y1"}
            << QStringList{"25.4,0,-2.54", "1,1,-0.1 inch"};
        // A setting with an axis word moves in the motion mode in force, as the controller
        // does; G21 forgets the drill depth like any other code.
        QTest::newRow("cycle repeated after a unit switch")
            << QStringList{"G20 G0 Z1", "G81 X1 Z-1", "G21 X2"}
            << QStringList{"0,0,1 rapid zOnly inch",
                           "1,0,1 rapid inch", "1,0,-1 zOnly inch", "1,0,1 rapid zOnly inch",
                           "2,0,25.4 rapid", "2,0,25.4", "2,0,25.4 rapid"};
        QTest::newRow("inch program") << QStringList{"G20 G0 X1"} << QStringList{"1,0,0 rapid inch"};
        // Probing and threading codes are recorded as plain feed moves. G33 also stays in force,
        // so the bare X1 repeats it at Z-6.
        QTest::newRow("probe and thread moves") << QStringList{"G38.2 Z-5", "G33 Z-6", "X1"}
                                                << QStringList{"0,0,-5 zOnly", "0,0,-6 zOnly",
                                                               "1,0,-6"};
        // These lines have a G word of their own, so they do not repeat G0 the way a bare M3
        // would. G28 leaves the position where it is.
        QTest::newRow("other codes make no point") << QStringList{"G0 X1", "G4 P1", "G28", "G54"}
                                                   << QStringList{"1,0,0 rapid"};
        // A drilled hole is three points: rapid to X and Y at the current height, feed down to Z,
        // rapid back to the height before the cycle. X20 repeats this with the remembered depth.
        // G80 drops that depth, so X30 still gives three points, all at Z5 and none of them zOnly.
        QTest::newRow("drilling cycle repeats at new positions")
            << QStringList{"G0 Z5", "G81 X10 Y10 Z-2 R1", "X20", "G80", "X30"}
            << QStringList{"0,0,5 rapid zOnly",
                           "10,10,5 rapid", "10,10,-2 zOnly", "10,10,5 rapid zOnly",
                           "20,10,5 rapid", "20,10,-2 zOnly", "20,10,5 rapid zOnly",
                           "30,10,5 rapid", "30,10,5", "30,10,5 rapid"};
        QTest::newRow("a cycle line with its own Z sets a new depth")
            << QStringList{"G0 Z5", "G81 X1 Z-2", "G81 X2 Z-4", "X3"}
            << QStringList{"0,0,5 rapid zOnly",
                           "1,0,5 rapid", "1,0,-2 zOnly", "1,0,5 rapid zOnly",
                           "2,0,5 rapid", "2,0,-4 zOnly", "2,0,5 rapid zOnly",
                           "3,0,5 rapid", "3,0,-4 zOnly", "3,0,5 rapid zOnly"};
        // One line becomes three points: a rapid step in X from 10 to 9, the cut along Z to -20,
        // and a rapid back to X10 at the new Z.
        QTest::newRow("threading pass") << QStringList{"G0 X10", "G76 Z-20 I1 K2 J5"}
                                        << QStringList{"10,0,0 rapid", "9,0,0 rapid",
                                                       "9,0,-20 zOnly", "10,0,-20 rapid"};
        // Turning A by 90 degrees carries the point 0,10,0 about the X axis to 0,0,-10. The later
        // X move keeps that rotated Y and Z instead of returning to Y10.
        QTest::newRow("rotary move")
            << QStringList{"G0 Y10", "G1 A0", "G1 A90", "G1 X5"}
            << QStringList{"0,10,0 rapid", "0,10,0", "0,0,-10 arc", "5,0,-10"};
        // A is an absolute angle, so repeating A90 is a turn of 0 degrees and the point is not an
        // arc. Y10 must not be turned again from its rotated place either.
        QTest::newRow("repeated angle turns nothing")
            << QStringList{"G0 Y10 A90", "G1 X1 A90", "G1 X2 A90"}
            << QStringList{"0,0,-10 rapid arc", "1,0,-10", "2,0,-10"};
    }

    void points()
    {
        QFETCH(QStringList, program);
        QFETCH(QStringList, points);
        GcodeParser parser;
        parse(parser, program);
        QCOMPARE(describe(parser), points);
        // Three created points end at index 2, and an empty list expects -1, the index of the
        // start point.
        QCOMPARE(parser.lastPointIndex(), points.size() - 1);
    }

    void lastPointIndexPerLine()
    {
        GcodeParser parser;
        // Traced through the expected list: F100 and G90 create nothing (-1), G0 X1 creates point
        // 0, M3 creates point 1, and G81 adds its three points at once, which takes the index from
        // 1 to 4. G80 and G4 leave it there.
        const QStringList program{"F100", "G90", "G0 X1", "(comment)", "M3", "G17",
                                  "G81 X1 Z-1", "G80", "G4 P1"};
        QVector<int> indices;
        for (const QString &line : program) {
            parse(parser, {line});
            indices.append(parser.lastPointIndex());
        }
        // A comment-only line is an empty word list and changes nothing; M3 repeats G0.
        QCOMPARE(indices, (QVector<int>{-1, -1, 0, 0, 1, 1, 4, 4, 4}));
        for (size_t i = 0; i < parser.points().size(); ++i)
            QCOMPARE(parser.points()[i].index(), int(i) - 1);
    }

    void feedUnits_data()
    {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<double>("feed");
        QTest::addColumn<bool>("metric");
        // F is read in the units of its own line, as the controller reads it (these two rows
        // were 254 and 10 while F was read before the line's G20 or G21).
        QTest::newRow("F in the line's G21 after inch mode") << QStringList{"G20", "G21 G1 X1 F10"}
                                                             << 10.0 << true;
        // Feeds are stored in mm per minute whatever the mode: F10 in inches is 10 * 25.4 = 254.
        // The metric flag still says inch, since it describes the units of the position.
        QTest::newRow("F in the line's G20 on a fresh parser") << QStringList{"G20 G1 X1 F10"} << 254.0
                                                               << false;
        QTest::newRow("inch feed") << QStringList{"G20", "G1 X1 F10"} << 254.0 << false;
    }

    void feedUnits()
    {
        QFETCH(QStringList, program);
        QFETCH(double, feed);
        QFETCH(bool, metric);
        GcodeParser parser;
        parse(parser, program);
        QCOMPARE(lastPoint(parser).feedRate(), feed);
        QCOMPARE(lastPoint(parser).isMetric(), metric);
    }

    void moveProperties()
    {
        GcodeParser parser;
        parser.setRapidFeed(2000);
        // With the start point at 0, these lines are points 1 to 4. The arc runs from X3 to X5, a
        // chord of 2, which a radius of 1 just spans as a half circle.
        parse(parser, {"G1 X1 F300 S1000", "G0 X2", "G1 X3 P2", "G2 X5 R1"});
        const auto &points = parser.points();
        QCOMPARE(points[1].feedRate(), 300.0);
        QCOMPARE(points[1].spindleSpeed(), 1000.0);
        QCOMPARE(points[2].feedRate(), 2000.0);
        QCOMPARE(points[2].dwell(), 2.0); // the P word belongs to the point before its line
        QCOMPARE(points[4].feedRate(), 300.0); // arcs never take the rapid feed
    }

    void arcs_data()
    {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QVector3D>("centre");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("clockwise");
        QTest::newRow("R arc") << QStringList{"G2 X10 Y0 R5"} << QVector3D(5, 0, 0) << 5.0 << true;
        // No R is given, so the radius has to come from the distance between the start at 0,0 and
        // the centre at 5,0.
        QTest::newRow("IJ arc, radius from the centre") << QStringList{"G2 X10 Y0 I5 J0"}
                                                        << QVector3D(5, 0, 0) << 5.0 << true;
        // The chord is 10 and the radius 10, so the centre lies sqrt(100 - 25) = 8.660254 from the
        // chord's middle. The sign of R chooses the side.
        QTest::newRow("long way with negative R") << QStringList{"G2 X10 Y0 R-10"}
                                                  << QVector3D(5, 8.660254f, 0) << 10.0 << true;
        // Reversing both the direction and the sign of R lands on the same centre as the row
        // above.
        QTest::newRow("short way with positive R") << QStringList{"G3 X10 Y0 R10"}
                                                   << QVector3D(5, 8.660254f, 0) << 10.0 << false;
        // Under G90.1, I6 is the centre itself, 5 away from the start at X1. Read as an offset it
        // would give 7.
        QTest::newRow("absolute IJK") << QStringList{"G0 X1", "G90.1 G2 X11 I6 J0"}
                                      << QVector3D(6, 0, 0) << 5.0 << true;
        QTest::newRow("radius measured in the ZX plane")
            << QStringList{"G18 G2 X10 Z0 I5 K0"} << QVector3D(5, 0, 0) << 5.0 << true;
        QTest::newRow("radius measured in the YZ plane")
            << QStringList{"G0 Z3", "G19 G3 Y4 Z3 J2 K0"} << QVector3D(0, 2, 3) << 2.0 << false;
        QTest::newRow("R arc in the ZX plane") << QStringList{"G18 G2 Z10 R5"} << QVector3D(0, 0, 5)
                                               << 5.0 << true;
        // Both 0,10,0 and 0,0,10 are 10 away from either end. Clockwise with a positive R selects
        // the first.
        QTest::newRow("R arc in the YZ plane") << QStringList{"G19 G2 Y10 Z10 R10"}
                                               << QVector3D(0, 10, 0) << 10.0 << true;
        // The second line has no G word and runs back from X10 to X0 under G2. It is the arc
        // checked, since the test reads the last point.
        QTest::newRow("modal arc") << QStringList{"G2 X10 R5", "X0 R5"} << QVector3D(5, 0, 0)
                                   << 5.0 << true;
    }

    void arcs()
    {
        QFETCH(QStringList, program);
        QFETCH(QVector3D, centre);
        QFETCH(double, radius);
        QFETCH(bool, clockwise);
        GcodeParser parser;
        parse(parser, program);
        const PathPoint &arc = lastPoint(parser);
        QVERIFY(arc.isArc());
        // Centres are computed in single precision and need a looser tolerance than the radius. A
        // failure prints the Y found.
        QVERIFY2((arc.centre() - centre).length() < 1e-4f, qPrintable(number(arc.centre().y())));
        QVERIFY(std::fabs(arc.radius() - radius) < 1e-6);
        QCOMPARE(arc.clockwise(), clockwise);
    }

    void rotaryArc()
    {
        GcodeParser parser;
        parse(parser, {"G0 Y10", "G1 A90", "G1 A45"});
        const PathPoint &turn = parser.points()[2];
        QCOMPARE(turn.centre(), QVector3D(0, 0, 0));
        QCOMPARE(turn.radius(), 10.0);
        QVERIFY(turn.clockwise());
        // Plane 2 is YZ, the plane in which a point turns about the X axis.
        QCOMPARE(turn.plane(), 2);
        QVERIFY(!turn.isZOnly());
        // Turning back is drawn the short way back.
        QVERIFY(lastPoint(parser).isArc());
        QVERIFY(!lastPoint(parser).clockwise());
    }

    void badNumbersAreWarnedAndIgnored_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("warning");
        // A 1 with 400 zeros overflows even a double. The 1 with 39 zeros below fits a double but
        // exceeds the largest float, about 3.4e38, so both limits are covered.
        const QString overflow = QStringLiteral("1") + QString(400, QLatin1Char('0'));
        const QString beyondFloat = QStringLiteral("1") + QString(39, QLatin1Char('0'));
        // Just the bad word is dropped: Y2 on the same line still moves.
        QTest::newRow("overflowing X") << "G21 G90 G1 X" + overflow + " Y2" << "0,2,0"
                                       << "coordinate out of range is ignored";
        QTest::newRow("X beyond single precision") << "G1 X" + beyondFloat << "0,0,0"
                                                   << "coordinate out of range is ignored";
        QTest::newRow("overflowing feed") << "G1 X1 F" + overflow << "1,0,0"
                                          << "F value out of range is ignored";
        QTest::newRow("G76 without K") << "G76 Z-2 I1" << "0,0,-2"
                                       << "G76 without I or K: the missing word counts as 0";
        QTest::newRow("arc without centre words") << "G2 X10" << "10,0,0"
                                                  << "arc without I, J, K or R: the arc is not drawn";
        // Ends 10 apart need a radius of at least 5. The end position is still recorded, so later
        // moves start from the right place.
        QTest::newRow("radius too small") << "G2 X10 R4" << "10,0,0"
                                          << "arc radius 4 does not reach between its ends: "
                                             "the arc is not drawn";
    }

    void badNumbersAreWarnedAndIgnored()
    {
        QFETCH(QString, line);
        QFETCH(QString, position);
        QFETCH(QString, warning);
        // The message comes from the radius calculation, so it is expected just for a G2 line with
        // an R word. Expecting it for the other rows would fail them.
        if (line.startsWith(QLatin1String("G2")) && line.contains(QLatin1Char('R')))
            QTest::ignoreMessage(QtDebugMsg, "Error computing arc radius.");
        GcodeParser parser;
        // Gives the parser a known feed of 100, which the overflowing F word must leave untouched.
        parser.parseLine({QStringLiteral("G1"), QStringLiteral("F100")});
        parse(parser, {line});
        QCOMPARE(parser.takeWarnings(), QStringList{warning});
        QCOMPARE(describe(parser).last().section(QLatin1Char(' '), 0, 0), position);
        QCOMPARE(parser.feedRate(), 100.0);
        // Taking the warnings above emptied the list, so a second call finds nothing.
        QVERIFY(parser.takeWarnings().isEmpty());
    }

    void hugeLineOfCodesIsBounded()
    {
        GcodeParser parser;
        QStringList words;
        for (int i = 0; i < 100000; ++i)
            words << QStringLiteral("G1");
        words << QStringLiteral("X1");
        parser.parseLine(words);
        // Each applied G1 creates a point, so 16 codes end at index 15. The index check uses the
        // constant, while the expected warning spells out 16.
        QCOMPARE(parser.lastPointIndex(), GcodeParser::MaxCodesPerLine - 1);
        QCOMPARE(parser.takeWarnings(),
                 QStringList{QStringLiteral("only the first 16 of 100000 G codes are applied")});
    }

    void restartStartsOver()
    {
        GcodeParser parser;
        parse(parser, {"G20 G19 G0 X5", "X6"});
        // The expectation set in init is used up by creating the parser; restart prints the
        // message a second time and needs its own.
        QTest::ignoreMessage(QtDebugMsg, "reseting gp");
        parser.restart();
        QCOMPARE(parser.points().size(), size_t(1));
        QCOMPARE(parser.lastPointIndex(), -1);
        QCOMPARE(parser.currentPoint(), QVector3D(0, 0, 0));
        // G19 had selected another plane, so 0 here shows that restart resets it.
        QCOMPARE(parser.plane(), 0);
        QVERIFY(!parser.isMetric()); // other modal values stay
        // There is no G word on this line, so a point appears because the G0 from before the
        // restart is still in force.
        parse(parser, {"X1"});
        QCOMPARE(lastPoint(parser).index(), 0);
        QCOMPARE(parser.pathPoints().size(), 2);
        QCOMPARE(parser.pathPoints().first()->index(), -1);
    }
};

MIRABEL_TEST_MAIN(tst_GcodeParser)
#include "tst_gcodeparser.moc"
