// Bending programs onto a heightmap: the three stages on real parsed programs, the rows of
// the compensated program, and what happens where the surface has no height.
#include "heightmap/heightmapcompensation.h"
#include "parser/gcodeloadpipeline.h"
#include "parser/gcodeviewparse.h"
#include "tables/gcodetablemodel.h"
#include "tables/programfile.h"
#include "tables/programloader.h"
#include "testsupport.h"

#include <QtNumeric>

namespace {

// A program loaded as the window loads it: rows with their point indices, and segments.
struct LoadedProgram
{
    GCodeTableModel model;
    GcodeViewParse view;

    // The empty row added after the program does not appear in any expected command list, so
    // compensation must leave it out of the result. Segments are built last, once the rows are in
    // the model.
    explicit LoadedProgram(QStringList lines)
    {
        GcodeLoadPipeline pipeline(0);
        ProgramFile::ListLineSource source(std::move(lines));
        appendProgramRows(model, source, pipeline);
        model.appendRow(QString(), 0);
        pipeline.buildSegments(view, 0, false);
    }
};

// Cells of 10 × 10 over (0, 0, 100, 100), every height 0.5 unless given.
Heightmap::Surface flatSurface(double height = 0.5)
{
    // The grid holds 11 by 11 points, and 11 points along 100 mm leave 10 cells of 10 mm.
    return {QRectF(0, 0, 100, 100), HeightGrid(11, QVector<double>(11, height)), 11, 11};
}

// Heights rising by 0.01 per millimetre along X; between X 0 and 100 every cell has its
// four neighbours, where the interpolation of a plane is exact.
Heightmap::Surface slopedSurface()
{
    // Four columns over a width of 300 stand at X -100, 0, 100 and 200 with heights -1, 0, 1 and
    // 2. The 31 by 11 points given for cutting again make cells of 10 mm, so the measured grid may
    // be coarser than the cells.
    HeightGrid heights(2, QVector<double>{-1, 0, 1, 2});
    return {QRectF(-100, 0, 300, 100), heights, 31, 11};
}

} // namespace

class tst_HeightmapRewrite : public QObject
{
    Q_OBJECT

private slots:
    void programRowsRewritten_data()
    {
        // The expected list can be longer than the program, since each piece of a cut move gets
        // its own row. The G and F words go on the first piece: 25 mm gives ends at 10, 20 and 25,
        // the last two with coordinates alone.
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QStringList>("compensated");
        // "G0 X0 Y0" first: the rows after it start where the program says the tool stands.
        QTest::newRow("metric move cut into cells")
            << QStringList{"G0 X0 Y0", "G1 X25 Y0 F100"}
            << QStringList{"G0 X0 Y0", "G1F100X10.000Y0.000Z0.500", "X20.000Y0.000Z0.500", "X25.000Y0.000Z0.500"};
        // Cutting happens in millimetres and the result is written back in inches. X1 is 25.4 mm,
        // cut at 10, 20 and 25.4, which gives 0.394, 0.787 and 1.000; the height 0.5 mm becomes
        // 0.020.
        QTest::newRow("inch move")
            << QStringList{"G20", "G0 X0 Y0", "G1 X1 Y0 F10"}
            << QStringList{"G20", "G0 X0 Y0", "G1F10X0.394Y0.000Z0.020", "X0.787Y0.000Z0.020", "X1.000Y0.000Z0.020"};
        // Under G91 a row holds the difference between the two raised ends. Both ends of a piece
        // rise by 0.5 here, so Z comes out as 0.000.
        QTest::newRow("relative moves carry displacements")
            << QStringList{"G0 X0 Y0", "G91", "G1 X15 F100", "X5"}
            << QStringList{"G0 X0 Y0", "G91", "G1F100X10.000Y0.000Z0.000", "X5.000Y0.000Z0.000", "X5.000Y0.000Z0.000"};
        // G0 X6 has no Y word; the rewritten row takes Y5 from the earlier move.
        QTest::newRow("non-motion lines stay as written")
            << QStringList{"G17", "M5", "G21 G90", "(title)", "G0 X5 Y5", "M3 S1000", "G4 P1", "G0 X6"}
            << QStringList{"G17", "M5", "G21 G90", "(title)", "G0 X5 Y5", "M3 S1000", "G4 P1", "G0X6.000Y5.000Z0.500"};
        // A row without a G word stays without one, because G1 is still in force from the row
        // before.
        QTest::newRow("modal continuation after G1")
            << QStringList{"G0 X0 Y0", "G1 X5 F100", "Y5", "X0 Y0"}
            << QStringList{"G0 X0 Y0", "G1F100X5.000Y0.000Z0.500", "X5.000Y5.000Z0.500", "X0.000Y0.000Z0.500"};
        QTest::newRow("continuation before any G0 or G1 is left alone")
            << QStringList{"X5"} << QStringList{"X5"};
        QTest::newRow("comments and plane selections leave rewritten lines")
            << QStringList{"G0 X0 Y0", "G17 G1 X5 Y0 F50 (cut)"} << QStringList{"G0 X0 Y0", "G1F50X5.000Y0.000Z0.500"};
        // A move along Z alone gets no X or Y word. The raised depth carries on into the next row:
        // 5 + 0.5 = 5.500.
        QTest::newRow("last motion row rewritten too")
            << QStringList{"G0 X0 Y0", "G0 Z5", "G1 X5 F100"}
            << QStringList{"G0 X0 Y0", "G0Z5.500", "G1F100X5.000Y0.000Z5.500"};
        QTest::newRow("probing moves are not bent")
            << QStringList{"G0 X0 Y0", "G1 X5 F100", "G38.2 Z-5"}
            << QStringList{"G0 X0 Y0", "G1F100X5.000Y0.000Z0.500", "G38.2 Z-5"};
        // Nothing may move in X or Y that the program does not move there.
        QTest::newRow("retract before any XY stays a retract")
            << QStringList{"G21 G90", "G0 Z5", "G0 X20 Y20", "G1 Z-1 F100", "G1 X30"}
            << QStringList{"G21 G90", "G0 Z5", "G0 X20 Y20", "G1F100Z-0.500", "G1X30.000Y20.000Z-0.500"};
        // G1 Z-1 stays as written because the height to add depends on both X and Y. Once G0 Y5
        // has run, both are known and Z2 becomes 2.500.
        QTest::newRow("X alone leaves Y unknown")
            << QStringList{"G0 X10", "G1 Z-1 F100", "G0 Y5", "G0 Z2"}
            << QStringList{"G0 X10", "G1 Z-1 F100", "G0 Y5", "G0Z2.500"};
        // A displacement from an unknown start leads to an unknown end, so the first Z-1 is
        // copied. After the absolute X0 Y0 the last row is rewritten, but both its ends lie over
        // the same point, the height cancels out and -1.000 remains.
        QTest::newRow("relative XY words tell no position")
            << QStringList{"G91 G0 X10 Y10", "G0 Z-1", "G90 G0 X0 Y0", "G91 G0 Z-1"}
            << QStringList{"G91 G0 X10 Y10", "G0 Z-1", "G90 G0 X0 Y0", "G91G0Z-1.000"};
        // -0.1 inch is -2.54 mm; raised by 0.5 it is -2.04 mm, or -0.080 inch.
        QTest::newRow("Z-only move in inches")
            << QStringList{"G20 G0 X1 Y1", "G1 Z-0.1 F10"} << QStringList{"G20 G0 X1 Y1", "G1F10Z-0.080"};
    }

    void programRowsRewritten()
    {
        QFETCH(QStringList, program);
        LoadedProgram loaded(program);
        const Heightmap::RewriteResult result =
            Heightmap::compensate(loaded.model, loaded.view.segmentList(), flatSurface());
        QTEST(result.commands, "compensated");
    }

    void arcsBecomeStraightMovesOnTheSurface()
    {
        // The half circle runs round (50, 50) with radius 30, so X goes from 20 to 80 while the
        // height follows it from 0.2 to 0.8.
        LoadedProgram loaded({"G0 X0 Y0", "G1 X20 Y50 F100", "G2 X80 Y50 I30 J0", "G1 X90"});
        const Heightmap::RewriteResult result =
            Heightmap::compensate(loaded.model, loaded.view.segmentList(), slopedSurface());
        // The first cut row begins with G1F100, so the first match for G1X is the start of the
        // arc, written as G1 in place of G2. At least six more rows must follow it.
        const int arcStart = result.commands.indexOf(QRegularExpression(QStringLiteral("G1X.*")));
        QVERIFY2(arcStart > 0 && result.commands.size() > arcStart + 6, qPrintable(result.commands.join(QLatin1Char(' '))));
        // The first row is skipped because it stays as written and has no Z word.
        for (const QString &row : result.commands.mid(1)) {
            // The pattern is tied to the end of the row, so G and F words may stand before the
            // coordinates. Z is rounded to three decimals, an error of up to 0.0005, which the
            // tolerance below has to cover.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("X(-?[\\d.]+)Y(-?[\\d.]+)Z(-?[\\d.]+)$")).match(row);
            QVERIFY2(m.hasMatch(), qPrintable(row));
            // The surface rises 0.01 per millimetre along X.
            QVERIFY2(qAbs(m.captured(3).toDouble() - m.captured(1).toDouble() / 100) < 0.0015, qPrintable(row));
        }
        QCOMPARE(result.commands.last(), QStringLiteral("G1X90.000Y50.000Z0.900"));
    }

    void rowWithoutSegmentIsCopied()
    {
        LoadedProgram loaded({"G21", "G0 X0 Y0", "G1 X5 F100", "G1 X7", "G1 X10", "M30"});
        QVector<PathSegment> segments = loaded.view.segmentList();
        // remove_if only moves the kept segments forward and returns their new end; the resize
        // below drops the leftovers.
        const int withoutSecondMove = int(std::remove_if(segments.begin(), segments.end(),
                                                         [](const PathSegment &s) { return s.end.x() == 7; })
                                          - segments.begin());
        segments.resize(withoutSecondMove);
        // There is one mark for each segment, so the marks are made after the resize. Nothing
        // raises the segments in this test, which is why the expected Z is 0.000.
        const QVector<quint8> marks(segments.size(), Heightmap::Measured);
        const Heightmap::RewriteResult result = Heightmap::rewriteProgram(loaded.model, segments, marks);
        QCOMPARE(result.commands,
                 (QStringList{"G21", "G0 X0 Y0", "G1F100X5.000Y0.000Z0.000", "G1 X7", "G1X10.000Y0.000Z0.000", "M30"}));
    }

    void unmeasuredCellsKeepTheProgramsZ()
    {
        // No height near the right edge: X from 80 on has an unmeasured neighbour.
        Heightmap::Surface surface = flatSurface();
        for (int r = 0; r < 11; ++r)
            surface.heights[r][10] = qQNaN();
        // The way back from X 95 is cut at 85, 75 and 65. Its first end, 85, has no height, so the
        // whole row is copied even though 75 and 65 have one.
        LoadedProgram loaded({"G0 X0 Y0", "G1 X95 Y0 F100", "G1 X65 Y0", "G1 X55"});
        const Heightmap::RewriteResult result = Heightmap::compensate(loaded.model, loaded.view.segmentList(), surface);
        QCOMPARE(result.commands,
                 (QStringList{"G0 X0 Y0", "G1F100X10.000Y0.000Z0.500", "X20.000Y0.000Z0.500", "X30.000Y0.000Z0.500",
                              "X40.000Y0.000Z0.500", "X50.000Y0.000Z0.500", "X60.000Y0.000Z0.500",
                              "X70.000Y0.000Z0.500", "X80.000Y0.000Z0.000", "X90.000Y0.000Z0.000",
                              "X95.000Y0.000Z0.000",
                              // its first piece ends without a height: the row as written
                              "G1 X65 Y0", "G1X55.000Y0.000Z0.500"}));
        QCOMPARE(result.unmeasuredRows, 2);
        // Rows are numbered from 1: the move to X 95 is row 2 and the move back to X 65 is row 3.
        QCOMPARE(result.firstUnmeasuredRow, 2);
    }

    void movesOutsideTheBorderAreCounted()
    {
        LoadedProgram loaded({"G0 X0 Y0", "G0 X-20 Y50", "G1 X50 F100", "G1 X150"});
        const Heightmap::RewriteResult result =
            Heightmap::compensate(loaded.model, loaded.view.segmentList(), flatSurface());
        // The move to X 50 counts as well, since it begins at X -20. Points beyond the border
        // still get a height, so none of these rows is unmeasured.
        QCOMPARE(result.outsideRows, 3);
        QCOMPARE(result.firstOutsideRow, 2);
        QCOMPARE(result.unmeasuredRows, 0);
    }

    void stagesReportProgressAndCanBeAbandoned()
    {
        QStringList program;
        // X swings between 5 and 95, so nearly every move is 90 mm long and is cut into 9 pieces,
        // enough for the size check below.
        for (int i = 0; i < 2500; ++i)
            program << QStringLiteral("G1 X%1 Y%2 F100").arg(i % 2 ? 95 : 5).arg(i % 100);
        LoadedProgram loaded(program);
        QList<int> positions;
        Heightmap::subdivideSegments(loaded.view.segmentList(), flatSurface(), [&](int position, int maximum) {
            positions << position;
            QVERIFY(maximum >= position);
        });
        // Positions count the segments before cutting, one report per thousand; counting the more
        // than 20000 pieces would give a longer list.
        QCOMPARE(positions, (QList<int>{0, 1000, 2000}));
        // The list is cut in place, so the view itself now holds the pieces.
        QVERIFY(loaded.view.segmentList().size() > 2500 * 8);

        bool thrown = false;
        try {
            // The report at position 0 passes and the one at 1000 throws, which shows that the
            // exception leaves the stage in mid-run and reaches the caller.
            Heightmap::raiseSegments(loaded.view.segmentList(), flatSurface(), [](int position, int) {
                if (position >= 1000)
                    throw Heightmap::CancelException();
            });
        } catch (const Heightmap::CancelException &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }
};

MIRABEL_TEST_MAIN(tst_HeightmapRewrite)
#include "tst_heightmaprewrite.moc"
