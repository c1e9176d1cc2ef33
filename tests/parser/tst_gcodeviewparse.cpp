// View segments built from parsed programs, their index and box, the time estimate and the
// load pipeline that chains every step.
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeparser.h"
#include "parser/gcodepreprocessorutils.h"
#include "parser/gcodeviewparse.h"
#include "parser/programtime.h"
#include "testsupport.h"

#include <cmath>

namespace {

// Loads program lines the way the window does and builds their segments.
struct LoadedProgram
{
    // A precision of 0 means none is set, so arcs are cut by their chord error; a positive value
    // is the chord length in mm. The rapid feed goes to the pipeline and comes back as the
    // feedRate of rapid segments.
    explicit LoadedProgram(const QStringList &lines, double arcPrecision = 0,
                           bool degreeMode = false, double rapidFeed = 300)
        : pipeline(rapidFeed)
    {
        GcodeProgramRow row;
        for (const QString &line : lines) {
            // addLine returns false for a line that makes no row, such as a blank one, so rows can
            // be shorter than the list of lines.
            if (pipeline.addLine(line, row))
                rows.append(row);
        }
        // Segments are built once, after the last line is in. A test that must set up the view
        // first, for example its segment budget, can't use this struct and drives the pipeline
        // itself.
        pipeline.buildSegments(view, arcPrecision, degreeMode);
    }

    const QVector<PathSegment> &segments() const { return view.segmentList(); }

    GcodeLoadPipeline pipeline;
    GcodeViewParse view;
    QVector<GcodeProgramRow> rows;
};

// Sets only the ends, the feed and the rapid flag, which is enough for the hit test and the time
// estimate; the other fields keep their defaults.
PathSegment segmentBetween(const QVector3D &start, const QVector3D &end, double feed,
                           bool rapid = false)
{
    PathSegment segment;
    segment.start = start;
    segment.end = end;
    segment.feedRate = feed;
    segment.rapid = rapid;
    return segment;
}

// Kept at namespace scope because the handler is a plain function pointer, and a lambda that
// captures can't be converted to one.
QtMessageHandler previousHandler = nullptr;

} // namespace

// Qt Test runs each private slot as a test and fills its table from the slot of the same name
// ending in _data. Each test builds its own data, so the tests don't depend on their order.
class tst_GcodeViewParse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Other messages must go on to the handler that was installed before, which is Qt Test's
        // own: it matches them against ignoreMessage, so dropping them here would make
        // undrawnArcKeepsLaterIndices fail.
        previousHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                // Every load starts a parser, which says so; nothing to check in that.
                if (message != QLatin1String("reseting gp"))
                    previousHandler(type, context, message);
            });
    }

    void singleRapidMove()
    {
        LoadedProgram program({"G0 X10"});
        QCOMPARE(program.segments().size(), 1);
        const PathSegment &segment = program.segments().first();
        QCOMPARE(segment.start, QVector3D(0, 0, 0));
        QCOMPARE(segment.end, QVector3D(10, 0, 0));
        QVERIFY(segment.rapid);
        QCOMPARE(segment.feedRate, 300.0);
        // Only the end of the move enters the box, not its start at the origin, so a single move
        // gives a box of one point.
        QCOMPARE(program.view.minimumCorner(), QVector3D(10, 0, 0));
        QCOMPARE(program.view.maximumCorner(), QVector3D(10, 0, 0));
        QCOMPARE(program.view.shortestSegment(), 10.0);
    }

    void inchProgramInMillimetres()
    {
        // Coordinates come out in millimetres (1 in is 25.4, 3 in is 76.2) while the metric flag
        // still tells that the line was in inches. The arc's end is compared with a tolerance
        // because it is computed from the arc.
        LoadedProgram program({"G20 G1 X1 Y2 F10", "G2 X3 Y2 R1"});
        const PathSegment &line = program.segments().first();
        QCOMPARE(line.end, QVector3D(25.4f, 50.8f, 0));
        QVERIFY(!line.metric);
        const PathSegment &arcEnd = program.segments().last();
        QVERIFY(arcEnd.isArc);
        QVERIFY((arcEnd.end - QVector3D(76.2f, 50.8f, 0)).length() < 1e-4f);
        QVERIFY(!arcEnd.metric);
        // F is in the units of its line, as the controller reads it (this was 10 while F was
        // read before the line's G20 took effect).
        QCOMPARE(line.feedRate, 254.0);
    }

    void fullCircleAndTheIndex()
    {
        // With a precision of 1 mm the circumference of 62.83 mm rounds up to 63 pieces. The two
        // straight moves add one segment each.
        LoadedProgram program({"G0 X10", "G2 X10 Y0 I-10 J0 F100", "G1 X0"}, 1.0);
        const QVector<PathSegment> &segments = program.segments();
        QCOMPARE(segments.size(), 1 + 63 + 1);
        const SegmentRange arc = program.view.segmentsByPoint(1);
        QCOMPARE(arc.size(), 63);
        for (const int i : arc) {
            QVERIFY(segments.at(i).isArc);
            QVERIFY(segments.at(i).clockwise);
            QCOMPARE(segments.at(i).pathIndex, 1);
        }
        QCOMPARE(program.view.segmentsByPoint(0).size(), 1);
        QCOMPARE(segments.at(program.view.segmentsByPoint(2).first).pathIndex, 2);
        // The three lines use points 0 to 2, yet the count is 4: index 3 is inside the index but
        // has no segments, while -1 and 99 lie outside it. All three must give an empty range.
        QCOMPARE(program.view.indexedPointCount(), 4);
        QVERIFY(program.view.segmentsByPoint(3).isEmpty());
        QVERIFY(program.view.segmentsByPoint(-1).isEmpty());
        QVERIFY(program.view.segmentsByPoint(99).isEmpty());
        // The box holds the circle; the shortest segment ignores arc pieces.
        QVERIFY(std::fabs(program.view.minimumCorner().x() + 10) < 0.02f);
        QVERIFY(std::fabs(program.view.maximumCorner().y() - 10) < 0.02f);
        QCOMPARE(program.view.shortestSegment(), 10.0);
    }

    void radiusArcsOutsideXY_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QVector3D>("centre");
        QTest::addColumn<int>("flatAxis");
        QTest::newRow("ZX") << "G18 G2 Z10 R5" << QVector3D(0, 0, 5) << 1;
        // The long way round (R < 0) about the same centre as the short clockwise arc.
        QTest::newRow("YZ") << "G19 G3 Y10 Z10 R-10" << QVector3D(0, 10, 0) << 0;
    }

    void radiusArcsOutsideXY()
    {
        QFETCH(QString, line);
        QFETCH(QVector3D, centre);
        QFETCH(int, flatAxis);
        LoadedProgram program({line});
        // Half a turn of radius 5 and three quarters of radius 10, in chords within 0.005 mm
        // of the arc (158 and 472 pieces while every arc was cut into 0.1 mm chords).
        QCOMPARE(program.segments().size(), line.contains("R5") ? 36 : 75);
        for (const PathSegment &piece : program.segments()) {
            // The fuzzy comparison is relative, so against 0 it passes only for an exact zero: the
            // axis outside the arc's plane may not drift at all.
            QCOMPARE(piece.end[flatAxis], 0.0f);
            QVERIFY(std::fabs((piece.end - centre).length() - (line.contains("R5") ? 5 : 10))
                    < 1e-3f);
        }
    }

    void zeroLengthMoveKeepsShortest()
    {
        // M3 moves nothing but still gets a segment, of length 0. Counting it would bring the
        // shortest segment down to 0, and gridResolution takes its cell size from that value.
        LoadedProgram program({"G1 X3 F100", "M3"});
        QCOMPARE(program.segments().size(), 2);
        QCOMPARE(program.segments().last().length(), 0.0);
        QCOMPARE(program.view.shortestSegment(), 3.0);
    }

    void undrawnArcKeepsLaterIndices()
    {
        // Has to be set before the load that logs the message; the test also fails if the message
        // never comes. The arc can't exist because its ends are 9 mm apart and a radius of 1 spans
        // at most 2.
        QTest::ignoreMessage(QtDebugMsg, "Error computing arc radius.");
        LoadedProgram program({"G1 X1 F100", "G2 X10 R1", "G1 X20"});
        const QVector<PathSegment> &segments = program.segments();
        QCOMPARE(segments.size(), 2);
        QVERIFY(program.view.segmentsByPoint(1).isEmpty());
        // The move after the undrawn arc still carries its own point's index.
        QCOMPARE(segments.last().pathIndex, 2);
        // The range holds positions in the segment list, not point indices: point 2 is drawn by
        // the second segment, at position 1.
        QCOMPARE(program.view.segmentsByPoint(2).first, 1);
        QCOMPARE(program.pipeline.warnings().size(), 1);
        QCOMPARE(program.pipeline.warnings().first().row, 2);
    }

    void cappedArcIsWarnedOnItsRow()
    {
        // A precision set keeps the chord length rule; without one this arc no longer reaches
        // the cap (the chord error rule gives it 31 417 pieces).
        LoadedProgram program({"G1 X1 F100", "(big)", "G2 X1 Y0 I-1000000 J0"}, 0.1);
        QCOMPARE(program.segments().size(), 1 + GcodePreprocessorUtils::MaxArcPieces);
        QCOMPARE(program.pipeline.warnings().size(), 1);
        QCOMPARE(program.pipeline.warnings().first().row, 3);
        QVERIFY(program.pipeline.warnings().first().text.contains(QLatin1String("100000")));
    }

    // Past its budget a program's arcs are cut coarser, told once on the first row affected,
    // and every straight move still gets its segment.
    void arcsPastTheBudgetAreCoarser()
    {
        GcodeLoadPipeline pipeline(300);
        QString command;
        for (const char *line : {"G1 X10 F100", "G2 I-10", "G2 I-10", "(third)", "G2 I-10", "G2 I-10",
                                 "G1 X20"})
            pipeline.addLine(QString::fromLatin1(line), command);
        GcodeViewParse view;
        // The budget must be set before buildSegments. The first move and two full circles make
        // 201 segments; a third circle of 100 would pass 250, so from there on arcs are coarser.
        view.setSegmentBudget(250);
        pipeline.buildSegments(view, 0, false);

        // 100 pieces a full circle of radius 10 within 0.005 mm, 8 once past the budget.
        QCOMPARE(view.segmentList().size(), 1 + 100 + 100 + 8 + 8 + 1);
        // The comment line makes a row but no point, so the first coarse arc is point 3 although
        // its row, counted from 1, is 5.
        QCOMPARE(view.segmentsByPoint(3).size(), 8);
        QCOMPARE(view.segmentList().last().end, QVector3D(20, 0, 0));
        QCOMPARE(pipeline.warnings().size(), 1);
        QCOMPARE(pipeline.warnings().first().row, 5);
        QVERIFY(pipeline.warnings().first().text.contains(QLatin1String("coarser")));
    }

    // Further past it, arcs get two pieces each, through their middle, told once more. The
    // program of 200 arcs of radius 10^9 mm (3.6 GB in the window with a budget of 16 million)
    // stays within the budget.
    void arcsFarPastTheBudgetAreHalved_data()
    {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<int>("budget");
        QTest::addColumn<int>("mostSegments");
        QTest::addColumn<bool>("halved");
        QStringList circles{"G1 X10 F100"};
        for (int i = 0; i < 30; ++i)
            circles << "G2 I-10";
        // Eight pieces for each circle after the first would give 1 + 100 + 29 * 8 = 333 segments,
        // well above the limit of 220, so this row passes only if arcs drop to two pieces.
        QTest::newRow("circles past a small budget") << circles << 120 << 160 + 2 * 30 << true;
        QStringList huge{"G0 X0 Y0"};
        for (int i = 0; i < 200; ++i)
            huge << "G2 X0 Y0 I1000000000 J0 F100";
        // Even capped at 100000 pieces each, 200 such arcs ask for 20 million segments. Once the
        // budget is used up, eight pieces for each arc is all that may be added, and halving must
        // not start yet.
        QTest::newRow("huge arcs") << huge << GcodeViewParse::MaxSegments
                                   << GcodeViewParse::MaxSegments + 8 * 200 << false;
    }

    void arcsFarPastTheBudgetAreHalved()
    {
        QFETCH(QStringList, program);
        QFETCH(int, budget);
        GcodeLoadPipeline pipeline(300);
        QString command;
        for (const QString &line : program)
            pipeline.addLine(line, command);
        GcodeViewParse view;
        view.setSegmentBudget(budget);
        pipeline.buildSegments(view, 0, false);
        QFETCH(int, mostSegments);
        QVERIFY2(view.segmentList().size() <= mostSegments, qPrintable(QString::number(view.segmentList().size())));
        QStringList texts;
        // Warnings are counted by their wording and not in total, since other kinds, such as one
        // for a capped arc, may be in the list too.
        for (const GcodeLoadWarning &warning : pipeline.warnings())
            texts << warning.text;
        QVERIFY2(texts.filter(QStringLiteral("coarser")).size() == 1, qPrintable(texts.join('\n')));
        QFETCH(bool, halved);
        QVERIFY2(texts.filter(QStringLiteral("two straight pieces")).size() == (halved ? 1 : 0), qPrintable(texts.join('\n')));
    }

    void gridResolution_data()
    {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QSize>("grid");
        // The box spans the ends of the moves, X 1 to 3 and Y 0 to 1, and the shortest move is 1
        // mm. That gives 2 / 1 + 1 = 3 by 1 / 1 + 1 = 2.
        QTest::newRow("cells of the shortest move") << QStringList{"G1 X1 F1", "G1 X3 Y1"}
                                                    << QSize(3, 2);
        QTest::newRow("nothing drawn") << QStringList{"G90"} << QSize(0, 0);
    }

    void gridResolution()
    {
        QFETCH(QStringList, program);
        QFETCH(QSize, grid);
        LoadedProgram loaded(program);
        QCOMPARE(loaded.view.gridResolution(), grid);
    }

    void clearStartsOver()
    {
        LoadedProgram program({"G0 X10"});
        program.view.clear();
        QVERIFY(program.view.segmentList().isEmpty());
        // An empty view reports NaN and not 0, so that it can't be taken for a box at the origin.
        // NaN differs even from itself, hence qIsNaN.
        QVERIFY(qIsNaN(program.view.minimumCorner().x()));
        QVERIFY(qIsNaN(program.view.maximumCorner().z()));
        QVERIFY(qIsNaN(program.view.shortestSegment()));
        QCOMPARE(program.view.indexedPointCount(), 0);
    }

    void toMetric()
    {
        PathPoint point(QVector3D(1, 2, 3));
        point.setMetric(false);
        point.setCentre(QVector3D(1, 0, 0));
        point.setRadius(2);
        point.toMetric();
        QCOMPARE(point.position(), QVector3D(25.4f, 50.8f, 76.2f));
        QCOMPARE(point.centre(), QVector3D(25.4f, 0, 0));
        QCOMPARE(point.radius(), 50.8);
        // A second call must change nothing: scaling again would turn X into 645.16.
        point.toMetric();
        QCOMPARE(point.position(), QVector3D(25.4f, 50.8f, 76.2f));
        const PathPoint copy = point;
        QCOMPARE(copy.centre(), point.centre());
        // The copy has equal values but its own arc data, so changing the arc of one point doesn't
        // reach the other.
        QVERIFY(copy.arc() != point.arc());
    }

    void passesThrough_data()
    {
        QTest::addColumn<QVector3D>("point");
        QTest::addColumn<bool>("on");
        QTest::newRow("midpoint") << QVector3D(5, 0, 0) << true;
        // This point and the next are both 0.1 mm off the segment, yet only this one counts as on
        // it. Its distances to the two ends add up to about 10.002 mm, against 10.2 for the one
        // beyond the end.
        QTest::newRow("0.1 mm beside the midpoint") << QVector3D(5, 0.1f, 0) << true;
        QTest::newRow("0.1 mm beyond the end") << QVector3D(10.1f, 0, 0) << false;
        QTest::newRow("an end") << QVector3D(0, 0, 0) << true;
    }

    void passesThrough()
    {
        QFETCH(QVector3D, point);
        QFETCH(bool, on);
        QCOMPARE(segmentBetween(QVector3D(0, 0, 0), QVector3D(10, 0, 0), 1).passesThrough(point), on);
    }

    void estimate_data()
    {
        QTest::addColumn<double>("feedFactor");
        QTest::addColumn<double>("rapidFactor");
        QTest::addColumn<qint64>("seconds");
        // Feeds are per minute: 30 mm of cutting at 60 takes 30 s and 10 mm of rapid at 100 takes
        // 6 s. Each factor slows only its own kind of move. The cast is needed because a table
        // value must have exactly its column's type.
        QTest::newRow("no override") << 1.0 << 1.0 << qint64(30 + 6);
        QTest::newRow("feed at 50 %") << 0.5 << 1.0 << qint64(60 + 6);
        QTest::newRow("rapid at 50 %") << 1.0 << 0.5 << qint64(30 + 12);
    }

    void estimate()
    {
        QFETCH(double, feedFactor);
        QFETCH(double, rapidFactor);
        QFETCH(qint64, seconds);
        const QVector<PathSegment> segments{
            segmentBetween(QVector3D(0, 0, 0), QVector3D(10, 0, 0), 60),
            segmentBetween(QVector3D(10, 0, 0), QVector3D(10, 20, 0), 60),
            segmentBetween(QVector3D(10, 20, 0), QVector3D(0, 20, 0), 100, true),
            // Neither a missing, a zero nor a negative feed counts.
            segmentBetween(QVector3D(0, 0, 0), QVector3D(0, 0, 50), 0),
            segmentBetween(QVector3D(0, 0, 0), QVector3D(0, 0, 50), -60),
            segmentBetween(QVector3D(0, 0, 0), QVector3D(0, 0, 50), qQNaN()),
        };
        QCOMPARE(estimateProgramSeconds(segments, feedFactor, rapidFactor), seconds);
        QCOMPARE(estimateProgramSeconds({}), qint64(0));
    }

    // A feed of almost nothing makes the sum larger than any integer; it stays at the largest.
    void estimateIsClamped_data()
    {
        QTest::addColumn<double>("feed");
        // 1 mm at this feed takes 6e44 s, far beyond a 64-bit integer but still a finite double.
        // The next row overflows to infinity, so both ways of being too large are covered.
        QTest::newRow("tiny feed") << 1e-43;
        QTest::newRow("smallest double") << 5e-324;
    }

    void estimateIsClamped()
    {
        QFETCH(double, feed);
        // The second segment adds an ordinary second after the sum is already too large, so the
        // result must stay at the maximum and not wrap.
        const QVector<PathSegment> segments{segmentBetween(QVector3D(0, 0, 0), QVector3D(1, 0, 0), feed),
                                            segmentBetween(QVector3D(1, 0, 0), QVector3D(2, 0, 0), 60)};
        QCOMPARE(estimateProgramSeconds(segments), ProgramTimeEstimate::maximumSeconds);
    }

    void pipelineRows()
    {
        LoadedProgram program({"  G0 X1 (go) ", "", "   ", "(Title)", "G1 X2 F100 ; cut", "M30"});
        // All six lines are read, but the two blank ones make no row. A row's command is trimmed
        // and keeps its comment, while its words leave comments out.
        QCOMPARE(program.pipeline.linesRead(), 6);
        QCOMPARE(program.pipeline.rowCount(), 4);
        QCOMPARE(program.rows.size(), 4);
        QCOMPARE(program.rows.at(0).command, QStringLiteral("G0 X1 (go)"));
        QCOMPARE(program.rows.at(0).words, (QStringList{"G0", "X1"}));
        QCOMPARE(program.rows.at(1).command, QStringLiteral("(Title)"));
        QVERIFY(program.rows.at(1).words.isEmpty());
        // A row that adds no point repeats the index of the row before it, so a comment line still
        // refers to a valid point.
        QCOMPARE(program.rows.at(1).lastPointIndex, program.rows.at(0).lastPointIndex);
        QCOMPARE(program.rows.at(2).words, (QStringList{"G1", "X2", "F100"}));
        QCOMPARE(program.rows.at(3).lastPointIndex, 2);
        QVERIFY(program.pipeline.warnings().isEmpty());
    }

    void garbageLinesLoad()
    {
        QString binary;
        // 7919 shares no factor with 0x3000, so the first 0x3000 steps hit every code unit below
        // it once, including NUL and line breaks. The product later wraps, which is well defined
        // for unsigned numbers.
        for (quint32 i = 0; i < 1u << 20; ++i)
            binary += QChar(ushort(i * 7919u % 0x3000u));
        const QString megabyteOfOpens = QString(1 << 20, QLatin1Char('('));
        QString manyWords;
        // No spaces, so the words must be split at their letters: one line holds 200000 of them.
        for (int i = 0; i < 100000; ++i)
            manyWords += QStringLiteral("G2I10");
        LoadedProgram program({binary, megabyteOfOpens, manyWords, "G1 X1"});
        QCOMPARE(program.pipeline.rowCount(), 4);
        for (const PathSegment &segment : program.segments()) {
            QVERIFY(std::isfinite(segment.end.x()) && std::isfinite(segment.end.y())
                    && std::isfinite(segment.end.z()));
        }
        // Two pieces for each of the 100000 repeated arc words would already reach this limit, so
        // the long line may not draw them all.
        QVERIFY(program.segments().size() < 200 * 1000);
    }
};

MIRABEL_TEST_MAIN(tst_GcodeViewParse)
#include "tst_gcodeviewparse.moc"
