// Comment stripping, word splitting, word values and the arc geometry of program lines.
#include "parser/gcodepreprocessorutils.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QRegExp>

#include <cmath>
#include <cstring>

using Utils = GcodePreprocessorUtils;
using Points = QVector<QVector3D>;

namespace {

// A full turn in radians, in double precision because the sweep checks allow an error of just
// 1e-12.
constexpr double TwoPi = 6.283185307179586;

// The comment rule written as the two patterns it stands for, to check the linear
// implementation against on random text.
QString stripWithPatterns(QString line)
{
    // Brackets are removed before semicolons. In "G1 (a;b) X1" the other order would cut at the
    // semicolon and lose X1. The pattern takes a run of opens, text without an open, and as many
    // closes as it can reach.
    if (line.contains(QLatin1Char('(')))
        line.remove(QRegExp(QStringLiteral("\\(+[^\\(]*\\)+")));
    if (line.contains(QLatin1Char(';')))
        line.remove(QRegExp(QStringLiteral(";.*")));
    return line.trimmed();
}

// A point with a NaN coordinate is near nothing, because comparing a NaN length gives false. A
// missing centre therefore fails the check instead of slipping through.
bool near(const QVector3D &a, const QVector3D &b, float tolerance = 1e-4f)
{
    return (a - b).length() < tolerance;
}

} // namespace

// Two kinds of test share this class: tables of worked cases, and random text compared with a
// slower or independent reference. The random generators have fixed seeds, so a failing round
// comes up again on the next run.
class tst_GcodePreprocessorUtils : public QObject
{
    Q_OBJECT

private slots:
    void stripComments_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("stripped");
        // The comment goes but the spaces on both sides stay, which leaves two between X1 and Y2.
        // Trimming touches just the ends of the line.
        QTest::newRow("bracket and semicolon") << "G1 X1 (move) Y2 ; note" << "G1 X1  Y2";
        QTest::newRow("no comment, only trimmed") << "  G1 X1  \t" << "G1 X1";
        QTest::newRow("two comments") << "G1 (a) X1 (b) Y2" << "G1  X1  Y2";
        // The closing bracket after X1 is the last one before the line ends, so everything from
        // the open up to it is removed, X1 included.
        QTest::newRow("up to the last close before the next open") << "G1 (a) X1) Y2" << "G1  Y2";
        QTest::newRow("nested opens") << "((a)) G1" << "G1";
        // Without a closing bracket there is no comment to remove, so the text goes on to the word
        // splitter as it is.
        QTest::newRow("unclosed comment stays") << "G1 (unclosed" << "G1 (unclosed";
        QTest::newRow("semicolon inside brackets") << "G1 (a;b) X1" << "G1  X1";
        QTest::newRow("brackets after semicolon") << "G1 ; (a) X1" << "G1";
        QTest::newRow("comment only") << "(Title)" << "";
        QTest::newRow("semicolon only") << "; header" << "";
        // Searching again for a close from each of the 5000 opens would make the work grow with
        // the square of the length. The run has to come back unchanged.
        QTest::newRow("run of opens without close") << QString(5000, QLatin1Char('(')) + "G1"
                                                   << QString(5000, QLatin1Char('(')) + "G1";
    }

    void stripComments()
    {
        QFETCH(QString, line);
        QFETCH(QString, stripped);
        QCOMPARE(Utils::stripComments(line), stripped);
    }

    void stripCommentsMatchesThePatternsOnRandomText()
    {
        QRandomGenerator random(20261222);
        // Four of the ten characters are brackets, so nested, unclosed and doubly closed comments
        // turn up often even in short lines.
        const QString alphabet = QStringLiteral("(()) ;aX1");
        for (int round = 0; round < 20000; ++round) {
            QString line;
            // Lengths run from 0 to 13, so the empty line is tested too.
            const int length = int(random.bounded(14));
            for (int i = 0; i < length; ++i)
                line += alphabet.at(int(random.bounded(alphabet.size())));
            QCOMPARE(Utils::stripComments(line), stripWithPatterns(line));
        }
    }

    void splitWords_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("no spaces") << "G1X10Y-5.5" << QStringList{"G1", "X10", "Y-5.5"};
        QTest::newRow("spaces inside words") << "G 1 X 10" << QStringList{"G1", "X10"};
        // A minus is part of a number just at its beginning. After a digit it ends the word and is
        // itself dropped, so the 2 stands alone without a letter.
        QTest::newRow("minus ends a number") << "X1-2" << QStringList{"X1", "2"};
        QTest::newRow("dollar dropped") << "$H" << QStringList{"H"};
        QTest::newRow("case kept") << "g1x5" << QStringList{"g1", "x5"};
        QTest::newRow("stripped comment gap") << "G1 X1  Y2" << QStringList{"G1", "X1", "Y2"};
        QTest::newRow("plus sign ignored") << "X+1.0704 R+1.635" << QStringList{"X1.0704", "R1.635"};
        QTest::newRow("line number") << "N10G0Z5" << QStringList{"N10", "G0", "Z5"};
        // A letter starts a new word when it follows a number; straight after another letter it
        // joins that word. This keeps MSG1 whole while G1X10 splits in two.
        QTest::newRow("letters run together") << "MSG1" << QStringList{"MSG1"};
        QTest::newRow("outside Latin-1") << QString::fromUtf8("€G1 ’X2") << QStringList{"G1", "X2"};
        // The accented letter is dropped but still ends the word G1, so the 5 becomes a word of
        // its own and does not turn G1 into G15.
        QTest::newRow("Latin-1 letter ignored") << QString::fromUtf8("G1é5") << QStringList{"G1", "5"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void splitWords()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QCOMPARE(Utils::splitWords(line), words);
    }

    // The short way to a word's value must give the very double toDouble gives.
    void wordValuesMatchToDoubleOnRandomDecimals()
    {
        QRandomGenerator random(19);
        for (int round = 0; round < 50000; ++round) {
            QString number = random.bounded(2) ? QStringLiteral("-") : QString();
            // Between 1 and 20 digits: the longer numbers hold more digits than a double can
            // represent exactly, where a simple digit by digit calculation would round
            // differently.
            const int digits = 1 + int(random.bounded(20));
            // The range is -1 to digits. Both ends of it mean no decimal point, because the loop
            // below runs from 0 to digits - 1. With three digits, 0 gives ".123" and 2 gives
            // "12.3".
            const int dot = int(random.bounded(digits + 2)) - 1;
            for (int i = 0; i < digits; ++i) {
                if (i == dot)
                    number += QLatin1Char('.');
                number += QChar('0' + int(random.bounded(10)));
            }
            const double value = Utils::wordValue({QStringLiteral("X") + number}, QLatin1Char('X'));
            // A text such as "-0" gives negative zero, and the comparison of bytes below checks
            // that sign as well.
            const double expected = number.toDouble();
            // Exactly, not QCOMPARE's fuzzy comparison of doubles.
            QVERIFY2(std::memcmp(&value, &expected, sizeof value) == 0, qPrintable(number));
        }
    }

    void wordValue_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<double>("value");
        QTest::newRow("lower case word") << QStringList{"g1", "x5"} << "X" << 5.0;
        QTest::newRow("first word wins") << QStringList{"X1", "X2"} << "X" << 1.0;
        // NaN means that the letter does not occur at all, which keeps it apart from a word whose
        // value is 0.
        QTest::newRow("absent") << QStringList{"G1", "Y2"} << "X" << qQNaN();
        // The letter is present but has no number, so the result is 0 and not NaN.
        QTest::newRow("letter alone reads 0") << QStringList{"H"} << "H" << 0.0;
        QTest::newRow("not a number reads 0") << QStringList{"X1.2.3"} << "X" << 0.0;
        // An empty word has no first character to compare, so it has to be passed over before its
        // letter is read.
        QTest::newRow("empty word skipped") << QStringList{"", "F300"} << "F" << 300.0;
    }

    void wordValue()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, letter);
        QFETCH(double, value);
        const double found = Utils::wordValue(words, letter.at(0));
        // NaN is not equal to itself, so the absent case needs its own check.
        if (qIsNaN(value))
            QVERIFY(qIsNaN(found));
        else
            QCOMPARE(found, value);
    }

    void wordValueReadsNumbersAsQtDoes()
    {
        QRandomGenerator random(5);
        const QString alphabet = QStringLiteral("0123456789.-");
        for (int round = 0; round < 50000; ++round) {
            QString rest;
            // Words are built here directly and not through splitWords, so malformed numbers such
            // as "1-2" reach wordValue. The length is at least 1, which also keeps the bound for
            // the inserted dot above zero.
            const int length = 1 + int(random.bounded(24));
            for (int i = 0; i < length; ++i)
                rest += alphabet.at(int(random.bounded(round % 3 ? 10 : alphabet.size())));
            // Every fifth round gets an extra dot somewhere before the last character, so a text
            // that already has one ends up with two.
            if (round % 5 == 0)
                rest.insert(int(random.bounded(rest.size())), QLatin1Char('.'));
            // Qt returns 0 for text that is not a number, and wordValue must give the same. The
            // lower case x in the word is looked up as X on purpose.
            const double expected = rest.toDouble();
            const double found = Utils::wordValue({QStringLiteral("x") + rest}, QLatin1Char('X'));
            QVERIFY2(std::memcmp(&expected, &found, sizeof found) == 0, qPrintable(rest));
        }
    }

    // Matching ignores case, so g90 counts as a G word, and words with other letters are left out.
    // The values come back as floats in line order.
    void wordValuesKeepOrder()
    {
        QCOMPARE(Utils::wordValues({"G21", "x1", "g90", "G38.2"}, QLatin1Char('G')),
                 (QVector<float>{21.0f, 90.0f, 38.2f}));
    }

    void applyWords_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QVector3D>("point");
        QTest::addColumn<float>("rotary");
        // All rows start from the point 1,2,3, so Y and Z keep 2 and 3 here. The last X wins, the
        // opposite of wordValue, which takes the first. A NaN rotary value means the line has no A
        // word.
        QTest::newRow("later word wins") << QStringList{"X1", "X2"} << true << QVector3D(2, 2, 3)
                                         << float(qQNaN());
        // X is 1 + 1 = 2 and Z is 3 - 1 = 2; Y has no word and stays 2.
        QTest::newRow("relative adds") << QStringList{"X1", "Z-1"} << false << QVector3D(2, 2, 2)
                                       << float(qQNaN());
        // The angle is taken as written even when the axes are relative. The G91 in the list
        // changes no coordinate: the mode comes from the argument.
        QTest::newRow("A stays absolute") << QStringList{"G91", "A30"} << false
                                          << QVector3D(1, 2, 3) << 30.0f;
        QTest::newRow("lower case") << QStringList{"y5", "a-5"} << true << QVector3D(1, 5, 3)
                                    << -5.0f;
    }

    void applyWords()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, absolute);
        QFETCH(QVector3D, point);
        QFETCH(float, rotary);
        // Starting from 0 shows that the call itself writes NaN when there is no A word.
        float a = 0;
        QCOMPARE(Utils::applyWords(words, QVector3D(1, 2, 3), absolute, &a), point);
        if (qIsNaN(rotary))
            QVERIFY(qIsNaN(a));
        else
            QCOMPARE(a, rotary);
    }

    void arcCenterFromRadius_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("clockwise");
        QTest::addColumn<QVector3D>("centre");
        // The ends are 10 apart in all these rows, and the centre lies sqrt(R * R - 25) from the
        // chord's middle at X5. For R5 that is 0, so both possible centres coincide.
        QTest::newRow("half circle") << 5.0 << true << QVector3D(5, 0, 0);
        QTest::newRow("negative R takes the long way") << -10.0 << true << QVector3D(5, 8.660254f, 0);
        // A positive R going clockwise puts the centre at negative Y. Changing either the sign of
        // R or the direction moves it to the other side, and changing both brings it back.
        QTest::newRow("positive R takes the short way") << 10.0 << true << QVector3D(5, -8.660254f, 0);
        QTest::newRow("counter-clockwise mirrors") << 10.0 << false << QVector3D(5, 8.660254f, 0);
    }

    void arcCenterFromRadius()
    {
        QFETCH(double, radius);
        QFETCH(bool, clockwise);
        QFETCH(QVector3D, centre);
        QVERIFY(near(Utils::arcCenterFromRadius(QVector3D(0, 0, 0), QVector3D(10, 0, 0), radius,
                                                clockwise),
                     centre));
    }

    void radiusTooSmallGivesNoArc()
    {
        // The message is expected once, from the centre calculation. Cutting the failed arc must
        // print nothing further.
        QTest::ignoreMessage(QtDebugMsg, "Error computing arc radius.");
        const QVector3D centre = Utils::arcCenterFromRadius(QVector3D(0, 0, 0), QVector3D(10, 0, 0),
                                                            4, true);
        // NaN is how the failure travels: handed on as the centre, it makes arcToPoints return no
        // points, so a caller can pass the result along unchecked.
        QVERIFY(qIsNaN(centre.x()));
        QVERIFY(Utils::arcToPoints(0, QVector3D(0, 0, 0), QVector3D(10, 0, 0), centre, true, 4,
                                   0.1, 0, false)
                    .isEmpty());
    }

    void arcCenterFromWords_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("absoluteIJK");
        QTest::addColumn<QVector3D>("centre");
        // Offsets count from the start 1,1,3: 1 + 5 = 6 and 1 + 1 = 2. Without a K word Z stays at
        // 3.
        QTest::newRow("relative offsets") << QStringList{"G2", "X10", "I5", "J1"} << false
                                          << QVector3D(6, 2, 3);
        // The values are the centre itself. There is no K word, so Z comes from the start point
        // here too.
        QTest::newRow("absolute coordinates") << QStringList{"I5", "J1"} << true
                                              << QVector3D(5, 1, 3);
        QTest::newRow("later word wins") << QStringList{"I5", "I2"} << false << QVector3D(3, 1, 3);
        // Without I, J or K the centre comes from the radius: halfway between X1 and X11 for R5.
        // This way gives Z 0, although both ends lie at Z3.
        QTest::newRow("R when no IJK") << QStringList{"X11", "Y1", "R5"} << false
                                       << QVector3D(6, 1, 0);
    }

    void arcCenterFromWords()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, absoluteIJK);
        QFETCH(QVector3D, centre);
        QVERIFY(near(Utils::arcCenterFromWords(words, QVector3D(1, 1, 3), QVector3D(11, 1, 3),
                                               absoluteIJK, true),
                     centre));
    }

    void vectorAngle_data()
    {
        QTest::addColumn<QVector3D>("to");
        QTest::addColumn<double>("angle");
        QTest::newRow("east") << QVector3D(1, 0, 0) << 0.0;
        // Angles are measured in XY from the positive X direction, counter-clockwise. The 5 in Z
        // must not affect the result.
        QTest::newRow("north") << QVector3D(0, 1, 5) << 1.5707963267948966;
        QTest::newRow("west") << QVector3D(-1, 0, 0) << 3.141592653589793;
        QTest::newRow("south") << QVector3D(0, -1, 0) << 4.71238898038469;
        // Two equal points have no direction; the result is fixed at three quarters of a turn, the
        // same as south, and not NaN.
        QTest::newRow("same point") << QVector3D(0, 0, 0) << 4.71238898038469;
        QTest::newRow("north-west") << QVector3D(-1, 1, 0) << 3 * 3.141592653589793 / 4;
        QTest::newRow("south-west") << QVector3D(-1, -1, 0) << 5 * 3.141592653589793 / 4;
        // Angles run on past half a turn up to a full one, so this is 7/4 pi and not -1/4 pi.
        QTest::newRow("south-east") << QVector3D(1, -1, 0) << 7 * 3.141592653589793 / 4;
    }

    void vectorAngle()
    {
        QFETCH(QVector3D, to);
        QFETCH(double, angle);
        QVERIFY(std::fabs(Utils::vectorAngle(QVector3D(0, 0, 0), to) - angle) < 1e-12);
    }

    void arcSweep_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<bool>("clockwise");
        QTest::addColumn<double>("sweep");
        // Equal angles mean a whole circle and not an empty arc, which is how a program line that
        // ends where it started is drawn.
        QTest::newRow("full circle") << 1.0 << 1.0 << true << TwoPi;
        // Clockwise means falling angles: from 1 down to 0, then from a full turn down to 2, which
        // is 1 + 6.283 - 2 = 5.283.
        QTest::newRow("clockwise through zero") << 1.0 << 2.0 << true << 1.0 + TwoPi - 2.0;
        QTest::newRow("clockwise down") << 2.0 << 1.0 << true << 1.0;
        QTest::newRow("clockwise to zero") << 1.0 << 0.0 << true << 1.0;
        QTest::newRow("counter-clockwise up") << 1.0 << 2.0 << false << 1.0;
        QTest::newRow("counter-clockwise through zero") << 2.0 << 1.0 << false << TwoPi - 1.0;
        // An end angle of 0 has to count as a full turn when going up, giving 6.283 - 1 = 5.283
        // and not a negative sweep.
        QTest::newRow("counter-clockwise to zero") << 1.0 << 0.0 << false << TwoPi - 1.0;
    }

    void arcSweep()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(bool, clockwise);
        QFETCH(double, sweep);
        QVERIFY(std::fabs(Utils::arcSweep(start, end, clockwise) - sweep) < 1e-12);
    }

    void arcPointCounts_data()
    {
        QTest::addColumn<QVector3D>("end");
        QTest::addColumn<double>("precision");
        QTest::addColumn<bool>("degreeMode");
        QTest::addColumn<int>("count");
        // The circle is 62.83 mm round, so 1 mm pieces are rounded up to 63. In the next row a
        // precision of 0 falls back to the minimum length of 0.1, giving 629.
        QTest::newRow("full circle, 1 mm chords") << QVector3D(10, 0, 0) << 1.0 << false << 63;
        QTest::newRow("full circle, minimum length") << QVector3D(10, 0, 0) << 0.0 << false << 629;
        // In degree mode the count is rounded down: 90 / 7 = 12.86 gives 12.
        QTest::newRow("quarter, 7 degrees") << QVector3D(0, -10, 0) << 7.0 << true << 12;
        // 3 / 5 rounds down to 0, but an arc has at least one piece, so its end point is still
        // reached.
        QTest::newRow("3 degrees at 5 degrees") << QVector3D(float(10 * std::cos(-3 * M_PI / 180)),
                                                             float(10 * std::sin(-3 * M_PI / 180)), 0)
                                                << 5.0 << true << 1;
    }

    void arcPointCounts()
    {
        QFETCH(QVector3D, end);
        QFETCH(double, precision);
        QFETCH(bool, degreeMode);
        QFETCH(int, count);
        const Points points = Utils::arcToPoints(0, QVector3D(10, 0, 0), end, QVector3D(0, 0, 0),
                                                 true, 10, 0.1, precision, degreeMode);
        QCOMPARE(points.size(), count);
        // The last point has to be the end that was passed in, not one calculated from the angle,
        // or rounding errors would leave gaps between moves.
        QCOMPARE(points.last(), end);
        for (const QVector3D &p : points)
            QVERIFY2(std::fabs(p.length() - 10) < 1e-4, "every point lies on the circle");
    }

    void arcInEveryPlaneStaysInItsPlane_data()
    {
        QTest::addColumn<int>("plane");
        QTest::addColumn<QVector3D>("start");
        QTest::addColumn<QVector3D>("end");
        QTest::addColumn<int>("flatAxis");
        // Planes are numbered 0 for XY, 1 for ZX and 2 for YZ. The flat axis is the coordinate
        // outside the plane, as an index into the vector: 2 for Z, 1 for Y, 0 for X.
        QTest::newRow("XY helix") << 0 << QVector3D(10, 0, 0) << QVector3D(0, 10, -4) << 2;
        QTest::newRow("ZX") << 1 << QVector3D(10, 3, 0) << QVector3D(0, 3, 10) << 1;
        QTest::newRow("YZ") << 2 << QVector3D(3, 10, 0) << QVector3D(3, 0, 10) << 0;
    }

    void arcInEveryPlaneStaysInItsPlane()
    {
        QFETCH(int, plane);
        QFETCH(QVector3D, start);
        QFETCH(QVector3D, end);
        QFETCH(int, flatAxis);
        // The centre keeps the start's coordinate on the flat axis and gets 0 on the other two,
        // which puts it 10 away from the start within the plane.
        QVector3D centre = start;
        centre[(flatAxis + 1) % 3] = 0;
        centre[(flatAxis + 2) % 3] = 0;
        // The radius is passed as 0, so it has to be found from the start and the centre. The
        // check against 10 below depends on that.
        const Points points = Utils::arcToPoints(plane, start, end, centre, false, 0, 0.1, 1, false);
        QVERIFY(points.size() > 10);
        QCOMPARE(points.last(), end);
        // A quarter circle of radius 10 is 15.7 mm long and gives 16 pieces, so the helix drops by
        // 4 / 16 = 0.25 with each of them.
        const float along = (end[flatAxis] - start[flatAxis]) / points.size();
        for (int i = 0; i < points.size(); ++i) {
            QVector3D offset = points.at(i) - centre;
            // The axis outside the plane moves evenly from start to end (a helix when they differ).
            QVERIFY(std::fabs(points.at(i)[flatAxis] - (start[flatAxis] + along * (i + 1))) < 1e-3f);
            // Clearing the flat axis leaves the distance from the centre line, so the helix is
            // measured as a circle too.
            offset[flatAxis] = 0;
            QVERIFY(std::fabs(offset.length() - 10) < 1e-3f);
        }
        // A quarter turn, not three quarters: the first piece starts close to the start point.
        QVERIFY((points.first() - start).length() < 1.5f);
    }

    void hugeArcsAreCapped_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("precision");
        // A circle of this size in 0.1 mm pieces would need about 6.3e10 of them, more than an int
        // can count. The second row reaches the same number through its tiny precision.
        QTest::newRow("radius 1e9, 0.1 chord") << 1e9 << 0.1;
        QTest::newRow("tiny precision") << 10.0 << 1e-9;
    }

    void hugeArcsAreCapped()
    {
        QFETCH(double, radius);
        QFETCH(double, precision);
        bool capped = false;
        QCOMPARE(Utils::arcPieceCount(TwoPi, radius, 0.1, precision, false, &capped),
                 Utils::MaxArcPieces);
        QVERIFY(capped);
        // The same limit has to hold where the points are made, since that is where the memory is
        // used.
        QCOMPARE(Utils::arcToPoints(0, QVector3D(float(radius), 0, 0), QVector3D(float(radius), 0, 0),
                                    QVector3D(0, 0, 0), true, radius, 0.1, precision, false)
                     .size(),
                 Utils::MaxArcPieces);
        // A realistic big arc is left alone: a 1.5 m circle at the minimum length.
        QCOMPARE(Utils::arcPieceCount(TwoPi, 750, 0.1, 0, false, &capped), 47124);
        // The flag was left true by the earlier call, so this shows that the count also clears it.
        // The circle needs 2 * pi * 750 / 0.1, rounded up to 47124 pieces.
        QVERIFY(!capped);
    }

    void arcWithoutCentreOrPrecision()
    {
        const QVector3D nan(qQNaN(), qQNaN(), qQNaN());
        QVERIFY(Utils::arcToPoints(0, QVector3D(1, 0, 0), QVector3D(0, 1, 0), nan, true, 1, 0.1, 0,
                                   false)
                    .isEmpty());
        // One coordinate that is not finite is enough to reject the centre, and infinity is
        // refused just like NaN.
        const QVector3D infinite(qInf(), 0, 0);
        QVERIFY(Utils::arcToPoints(0, QVector3D(1, 0, 0), QVector3D(0, 1, 0), infinite, true, 1,
                                   0.1, 0, false)
                    .isEmpty());
        // No precision and no minimum length: as fine as allowed, never a division fault.
        QCOMPARE(Utils::arcPieceCount(1.0, 10, 0, 0, false), Utils::MaxArcPieces);
    }

    void arcCutByChordError_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("precision");
        QTest::addColumn<bool>("coarse");
        QTest::addColumn<int>("pieces");
        // Full circles. Without a precision the fewest pieces within 0.005 mm, never more than
        // 0.1 mm chords give; a precision set keeps the chord length rule exactly.
        QTest::newRow("radius 10") << 10.0 << 0.0 << false << 100;
        // A piece of angle a strays from the arc by r * (1 - cos(a / 2)). For 0.005 at radius 1000
        // that allows 0.00632 radians, so 994 pieces, where 0.1 mm chords would take 62832.
        QTest::newRow("radius 1000") << 1000.0 << 0.0 << false << 994;
        // The chord error alone would ask for 7 pieces, but 0.314 mm of circle in 0.1 mm chords
        // needs 4, and the smaller count is used.
        QTest::newRow("radius 0.05: the 0.1 mm rule is fewer") << 0.05 << 0.0 << false << 4;
        // The radius is smaller than the permitted error, so there is no angle to calculate from
        // it; one piece is enough.
        QTest::newRow("radius below the error") << 0.004 << 0.0 << false << 1;
        QTest::newRow("precision 1 mm set") << 10.0 << 1.0 << false << 63;
        // The coarse cut takes 8 pieces where the error rule would take 994, so the 0.005 limit
        // does not hold for it.
        QTest::newRow("coarse") << 1000.0 << 0.0 << true << 8;
    }

    void arcCutByChordError()
    {
        QFETCH(double, radius);
        QFETCH(double, precision);
        QFETCH(bool, coarse);
        QFETCH(int, pieces);
        ArcCut cut;
        cut.minArcLength = 0.1;
        cut.precision = precision;
        cut.maxChordError = 0.005;
        cut.coarse = coarse;
        // The same point serves as start and end, which makes the arc a full circle.
        const QVector3D start(float(radius), 0, 0);
        const Points points = Utils::arcToPoints(0, start, start, QVector3D(0, 0, 0), true, radius, cut);
        QCOMPARE(points.size(), pieces);
        // When the length rule gave the smaller count, as for radius 0.05 with 4 pieces, the
        // chords may stray further than 0.005. Those rows stop before the error check.
        const bool lengthRuleDecided = std::ceil(TwoPi * radius / 0.1) <= pieces;
        if (precision > 0 || coarse || lengthRuleDecided)
            return;
        // Every chord's middle lies within the error of the arc.
        QVector3D from = start;
        for (const QVector3D &to : points) {
            // The middle of a chord is its farthest point from the arc. Its length is its distance
            // from the centre because the centre is the origin.
            const double middle = double(((from + to) / 2).length());
            // The extra 1e-6 of the radius allows for single precision points, whose rounding
            // error grows with the radius.
            QVERIFY2(radius - middle <= 0.005 + 1e-6 * radius, qPrintable(QString::number(radius - middle)));
            from = to;
        }
    }

    void rotateAboutX()
    {
        // A positive angle turns Y towards negative Z, and the next check shows Z turning towards
        // Y with X unchanged. The parser's rotary moves rely on this direction.
        QVERIFY(near(Utils::rotateAboutX(QVector3D(0, 10, 0), 90), QVector3D(0, 0, -10)));
        QVERIFY(near(Utils::rotateAboutX(QVector3D(7, 0, 10), 90), QVector3D(7, 10, 0)));
        // A turn by 0 is compared with the point itself and not through near, so it must not bring
        // in visible rounding.
        QCOMPARE(Utils::rotateAboutX(QVector3D(1, 2, 3), 0), QVector3D(1, 2, 3));
    }
};

MIRABEL_TEST_MAIN(tst_GcodePreprocessorUtils)
#include "tst_gcodepreprocessorutils.moc"
