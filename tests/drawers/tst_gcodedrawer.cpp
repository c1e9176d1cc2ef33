// The toolpath drawer's vertex lists and raster, built without GL: markers, dashes,
// simplification, colours, in-place recolouring and the raster limits.
#include "testsupport.h"
#include "toolpathfixture.h"

#include "drawers/gcodedrawer.h"

using toolpath::segment;

// Makes whole segment lists usable as a test data column, for addColumn and QFETCH below. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<PathSegment>)

namespace {

// What a vertex carries in its start field when its line is not dashed. A dashed rapid carries its
// own start point there instead, so comparing with this value tells the two apart.
const QVector3D solid(65536, 65536, 65536);

// Turns an expected QColor into the vector form in which vertices hold their colour, so the two
// can be compared directly.
QVector3D rgb(const QColor &color)
{
    return VertexData::colorVector(color);
}

// A drawer wired to its own view, made afresh in each test so that no marks or queued indexes
// carry over. The view is declared first and so destroyed last: the drawer holds a pointer to it.
// The six colours all differ, which lets a test tell from a vertex which colour rule was applied.
struct Fixture
{
    GcodeViewParse view;
    GcodeDrawer drawer;

    Fixture()
    {
        drawer.setViewParser(&view);
        drawer.setColorNormal(QColor(0, 0, 0));
        drawer.setColorDrawn(QColor(200, 200, 200));
        drawer.setColorHighlight(QColor(50, 100, 255));
        drawer.setColorZMovement(QColor(255, 0, 0));
        drawer.setColorStart(QColor(0, 255, 0));
        drawer.setColorEnd(QColor(255, 255, 0));
    }

    // Gives the view's own list, not a copy: tests write flags and end points straight into what
    // the drawer reads. After a build such a change has to be announced with updateSegments or
    // rebuildAll.
    QVector<PathSegment> &segments() { return view.segmentList(); }
};

// A chain of n collinear feed moves of the given length along X, from the origin.
QVector<PathSegment> chain(int n, float length, float y = 0)
{
    QVector<PathSegment> list;
    // Both ends are computed from the index rather than summed up, so the end of one move equals
    // the start of the next exactly. The drawer uses the first segment for the start marker, so n
    // segments give n - 1 lines: chain(5, 2.0f) draws 4 lines, or 8 vertices.
    for (int i = 0; i < n; ++i)
        list.append(segment({i * length, y, 0}, {(i + 1) * length, y, 0}));
    return list;
}

} // namespace

class tst_GcodeDrawer : public QObject
{
    Q_OBJECT

private slots:
    // The first segment draws no line; its end places the start marker. The other three segments
    // take two vertices each, at 0, 2 and 4, which gives the 6 line vertices and the firstVertex
    // of 4 for the last one.
    void firstSegmentIsTheStartMarkerLastEndsInTheEndMarker()
    {
        Fixture f;
        f.segments() = {segment({0, 0, 0}, {0, 0, 5}, true, true), segment({0, 0, 5}, {10, 0, 5}, true),
                        segment({10, 0, 5}, {10, 0, -1}, false, true), segment({10, 0, -1}, {20, 5, -1})};
        QVERIFY(f.drawer.rebuildVertices());

        const QVector<VertexData> &points = f.drawer.points();
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[0].position, QVector3D(0, 0, 5));
        QCOMPARE(points[0].color, rgb(Qt::green));
        QCOMPARE(points[0].start, QVector3D(65536, 65536, 6));
        QCOMPARE(points[1].position, QVector3D(20, 5, -1));
        QCOMPARE(points[1].color, rgb(Qt::yellow));
        QCOMPARE(points[1].start, QVector3D(65536, 65536, 6));

        const QVector<VertexData> &lines = f.drawer.lines();
        QCOMPARE(lines.size(), 6);
        // -1 stands for a segment without vertices of its own.
        QCOMPARE(f.segments()[0].firstVertex, -1);
        // The rapid is dashed: both ends carry its start point.
        QCOMPARE(lines[0].position, QVector3D(0, 0, 5));
        QCOMPARE(lines[1].position, QVector3D(10, 0, 5));
        QCOMPARE(lines[0].start, QVector3D(0, 0, 5));
        QCOMPARE(lines[1].start, QVector3D(0, 0, 5));
        QCOMPARE(lines[0].color, rgb(Qt::black));
        // Segment 2 moves in Z alone and is not a rapid, so it takes the Z colour and is drawn
        // solid.
        QCOMPARE(lines[2].color, rgb(Qt::red));
        QCOMPARE(lines[2].start, solid);
        QCOMPARE(lines[4].start, solid);
        QCOMPARE(f.segments()[3].firstVertex, 4);
        QVERIFY(f.drawer.geometryPrepared());
    }

    // A NaN in one coordinate is enough to drop a segment. Segment 0 is dropped, so the start
    // marker passes to segment 1 and stands at its end, X1. Segment 2 is dropped too, and segment
    // 3 becomes the first line, at vertex 0.
    void undrawableSegmentsAreSkipped()
    {
        const float nan = qQNaN();
        Fixture f;
        f.segments() = {segment({0, 0, 0}, {nan, 0, 0}), segment({0, 0, 0}, {1, 0, 0}),
                        segment({1, 0, 0}, {2, 0, nan}), segment({1, 0, 0}, {3, 0, 0})};
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.points().size(), 2);
        QCOMPARE(f.drawer.points()[0].position, QVector3D(1, 0, 0));
        QCOMPARE(f.drawer.lines().size(), 2);
        QCOMPARE(f.segments()[2].firstVertex, -1);
        QCOMPARE(f.segments()[3].firstVertex, 0);
    }

    // A dwell or a repeated position is a segment of its own for the table and the estimate, but
    // nothing to draw; the end marker still stands at the program's end.
    void movesThatStayInPlaceDrawNoLine()
    {
        Fixture f;
        f.segments() = {segment({0, 0, 0}, {1, 0, 0}), segment({1, 0, 0}, {1, 0, 0}),
                        segment({1, 0, 0}, {2, 0, 0}), segment({2, 0, 0}, {2, 0, 0})};
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.lines().size(), 2);
        QCOMPARE(f.drawer.lines()[0].position, QVector3D(1, 0, 0));
        QCOMPARE(f.drawer.lines()[1].position, QVector3D(2, 0, 0));
        QCOMPARE(f.segments()[1].firstVertex, -1);
        QCOMPARE(f.segments()[2].firstVertex, 0);
        QCOMPARE(f.segments()[3].firstVertex, -1);
        QCOMPARE(f.drawer.points().size(), 2);
        QCOMPARE(f.drawer.points()[1].position, QVector3D(2, 0, 0));
        QCOMPARE(f.drawer.points()[1].color, rgb(Qt::yellow));

        // Marked as passed, the segment that draws nothing recolours nothing.
        f.segments()[1].done = true;
        // Segment 1 has a firstVertex of -1, which must be passed over and not used as an index
        // into the line list.
        f.drawer.updateSegments({1});
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.lines()[0].color, f.drawer.lines()[1].color);
        QVERIFY(f.drawer.lines()[0].color != rgb(QColor(200, 200, 200)));
    }

    void simplificationMergesShortRunsOfOneKind_data()
    {
        QTest::addColumn<QVector<PathSegment>>("segments");
        QTest::addColumn<int>("lineCount");

        // Ten drawn moves of 0.05 add up to 0.5, below the precision of 1.0, so they merge into
        // one line.
        QVector<PathSegment> tenShort = chain(11, 0.05f); // the first only places the start marker
        QTest::newRow("ten short feeds") << tenShort << 1;

        QVector<PathSegment> withRapid = tenShort;
        // A change of kind ends a run: segments 1 to 4, the rapid 5 and segments 6 to 10 make
        // three lines.
        withRapid[5].rapid = true;
        QTest::newRow("a rapid among them") << withRapid << 3;

        QTest::newRow("long moves stay apart") << chain(5, 2.0f) << 4;
        // Three quarters stay below the precision, the fourth would reach it.
        QTest::newRow("runs up to the precision") << chain(61, 0.25f) << 20;
    }

    void simplificationMergesShortRunsOfOneKind()
    {
        QFETCH(QVector<PathSegment>, segments);
        Fixture f;
        // Merging happens while the vertices are built, so both settings are made before
        // rebuildVertices.
        f.drawer.setSimplify(true);
        f.drawer.setSimplifyPrecision(1.0);
        f.segments() = segments;
        f.drawer.rebuildVertices();
        QTEST(f.drawer.lines().size() / 2, "lineCount");
        // Every merged line still ends where its last member ends.
        QCOMPARE(f.drawer.lines().last().position, segments.last().end);
        QCOMPARE(f.drawer.points().last().position, segments.last().end);
    }

    void markingOneMemberRecoloursTheMergedLine()
    {
        Fixture f;
        f.drawer.setSimplify(true);
        f.drawer.setSimplifyPrecision(1.0);
        f.segments() = chain(11, 0.05f);
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.lines().size(), 2);
        // All members of a merged run point to the same pair of vertices. That is how a mark on
        // any one of them finds the line, and why it recolours the whole of it.
        QCOMPARE(f.segments()[1].firstVertex, 0);
        QCOMPARE(f.segments()[10].firstVertex, 0);

        f.segments()[4].done = true;
        f.drawer.updateSegments({4});
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.lines()[0].color, rgb(QColor(200, 200, 200)));
        QCOMPARE(f.drawer.lines()[1].color, rgb(QColor(200, 200, 200)));
    }

    // Each row clears the flag that decided the row before and leaves the lower ones set, which
    // fixes the order: drawn, highlight, rapid, Z movement, plain. A rapid along Z therefore takes
    // the normal colour, not the Z one.
    void colourRules_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("rapid");
        QTest::addColumn<bool>("zOnly");
        QTest::addColumn<QColor>("color");
        QTest::newRow("drawn wins") << true << true << true << true << QColor(200, 200, 200);
        QTest::newRow("then highlight") << false << true << true << true << QColor(50, 100, 255);
        QTest::newRow("rapid is normal") << false << false << true << true << QColor(0, 0, 0);
        QTest::newRow("Z movement") << false << false << false << true << QColor(255, 0, 0);
        QTest::newRow("plain feed") << false << false << false << false << QColor(0, 0, 0);
    }

    void colourRules()
    {
        QFETCH(bool, done);
        QFETCH(bool, highlight);
        QFETCH(bool, rapid);
        QFETCH(bool, zOnly);
        Fixture f;
        PathSegment s = segment({0, 0, 0}, {1, 0, 0}, rapid, zOnly);
        s.done = done;
        s.highlight = highlight;
        QTEST(f.drawer.segmentColor(s), "color");
    }

    // Lightness falls from 255 to 0 as the value goes from 0 to the width of the range, maximum
    // minus minimum, and is held at both ends. Half way is 127.5, cut to 127.
    void greyscaleLightness_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("lightness");
        QTest::newRow("S 0 is white") << int(GcodeDrawer::S) << 0 << 1000 << 0.0 << 255;
        QTest::newRow("S at the range is black") << int(GcodeDrawer::S) << 0 << 1000 << 1000.0 << 0;
        QTest::newRow("S above the range is black") << int(GcodeDrawer::S) << 0 << 1000 << 5000.0 << 0;
        QTest::newRow("S half way") << int(GcodeDrawer::S) << 0 << 1000 << 500.0 << 127;
        // The minimum is not subtracted from the value: 250 / (1000 - 500) is one half, hence 127.
        // Measured from the minimum, 250 would lie below the range and be white.
        QTest::newRow("the minimum only scales") << int(GcodeDrawer::S) << 500 << 1000 << 250.0 << 127;
        QTest::newRow("Z below zero stays white") << int(GcodeDrawer::Z) << 0 << 10 << -3.0 << 255;
        QTest::newRow("Z half way") << int(GcodeDrawer::Z) << 0 << 10 << 5.0 << 127;
        // With equal limits there is no width to divide by; 0 gives white and a value above it
        // black.
        QTest::newRow("empty range at 0") << int(GcodeDrawer::S) << 100 << 100 << 0.0 << 255;
        QTest::newRow("empty range above 0") << int(GcodeDrawer::S) << 100 << 100 << 10.0 << 0;
    }

    void greyscaleLightness()
    {
        QFETCH(int, code);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(double, value);
        QFETCH(int, lightness);
        Fixture f;
        f.drawer.setGrayscaleSegments(true);
        f.drawer.setGrayscaleCode(GcodeDrawer::GrayscaleCode(code));
        f.drawer.setGrayscaleMin(minimum);
        f.drawer.setGrayscaleMax(maximum);
        // The value goes into both Z and the spindle speed, so the same body serves the rows for
        // either code.
        PathSegment s = segment({0, 0, float(value)}, {1, 0, float(value)});
        s.spindleSpeed = value;
        QCOMPARE(f.drawer.segmentColor(s), QColor::fromHsl(0, 0, lightness));

        // Vertices take the same grey.
        f.segments() = {segment({0, 0, 0}, {0, 0, 0}), s};
        // The first segment, though it has no length, takes the start marker, which leaves s to be
        // the first line.
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.lines()[0].color, rgb(QColor::fromHsl(0, 0, lightness)));
    }

    // The program runs from Z5 down to Z-3, so a height left in a vertex or in the extents would
    // show. X and Y must keep their full reach of 10.
    void ignoreZFlattensVerticesAndExtents()
    {
        Fixture f;
        f.drawer.setIgnoreZ(true);
        toolpath::load({"G0 Z5", "G1 X10 Z-2 F100", "G1 Y10 Z-3"}, f.view);
        f.drawer.rebuildVertices();
        for (const VertexData &vertex : f.drawer.lines() + f.drawer.points())
            QCOMPARE(vertex.position.z(), 0.0f);
        QCOMPARE(f.drawer.extentMin().z(), 0.0f);
        QCOMPARE(f.drawer.extentMax().z(), 0.0f);
        QCOMPARE(f.drawer.extentMax(), QVector3D(10, 10, 0));
    }

    void queuedIndexesRecolourInPlace()
    {
        Fixture f;
        f.segments() = chain(5, 2.0f);
        f.drawer.rebuildVertices();
        // Held by value, so it keeps the old colours when the drawer changes its own list.
        const QVector<VertexData> before = f.drawer.lines();

        f.segments()[2].done = true;
        // A repeated index and indexes outside the list, here -1 and 99 for five segments, must do
        // no harm.
        f.drawer.updateSegments({2, 2, -1, 99});
        // Without a GL buffer to map the lists change and must be uploaded whole.
        QVERIFY(f.drawer.rebuildVertices());
        const QVector<VertexData> &after = f.drawer.lines();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            const bool marked = i == 2 || i == 3; // segment 2 is the second line
            QCOMPARE(after[i].color, marked ? rgb(QColor(200, 200, 200)) : before[i].color);
            QCOMPARE(after[i].position, before[i].position);
        }
    }

    void rebuildAllDropsTheQueue()
    {
        Fixture f;
        f.segments() = chain(5, 2.0f);
        f.drawer.rebuildVertices();
        f.drawer.updateSegments({1, 2});
        f.drawer.rebuildAll();
        QVERIFY(!f.drawer.geometryPrepared());
        // The new segment is in no queue. If the build served just the queued indexes 1 and 2, its
        // line would be missing; a full build gives 5 lines, or 10 vertices.
        f.segments().append(segment({10, 0, 0}, {12, 0, 0}));
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.lines().size(), 10);
        QVERIFY(f.drawer.geometryPrepared());
    }

    // Marks queued between a new program and its first build must not stand in for that build.
    void queuedIndexesBeforeTheFirstBuildStillBuildEverything()
    {
        Fixture f;
        f.segments() = chain(5, 2.0f);
        f.drawer.rebuildAll();
        f.drawer.updateSegments({1});
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.lines().size(), 8);
        QVERIFY(f.drawer.geometryPrepared());
    }

    // Columns are 2 / 0.5 + 1 = 5 and rows 1 / 0.5 + 1 = 3. A pixel is set where a segment ends,
    // not along its way: the move from X0 to X1 colours column 2 and leaves column 1 white. Image
    // row 0 is the lowest Y.
    void rasterLaysOnePixelPerSegmentEnd()
    {
        Fixture f;
        f.drawer.setDrawMode(GcodeDrawer::Raster);
        // Shortest segment 0.5 mm over 2 x 1 mm: a 5 x 3 image.
        toolpath::load({"G0 X0 Y0", "G1 X1 Y0 S10 F100", "G1 X1.5", "G1 X2", "G0 Y1", "G1 X1"}, f.view);
        QVERIFY(f.drawer.rebuildVertices());
        const QImage &image = f.drawer.image();
        QCOMPARE(image.size(), QSize(5, 3));
        QCOMPARE(image.format(), QImage::Format_RGB888);
        QCOMPARE(image.pixelColor(2, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(3, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(4, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(4, 2), QColor(Qt::black));
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::black));
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(1, 0), QColor(Qt::white));

        QCOMPARE(f.drawer.lines().size(), 0);
        // The image is shown on two triangles. The corner at the largest X and Y carries 1, 1
        // after the 65536 in its start field.
        const QVector<VertexData> &quad = f.drawer.triangles();
        QCOMPARE(quad.size(), 6);
        QCOMPARE(quad[1].position, QVector3D(2, 1, 0));
        QCOMPARE(quad[1].start, QVector3D(65536, 1, 1));
        QCOMPARE(quad[4].start, QVector3D(65536, 1, 0));

        // Marking a segment recolours its pixel and leaves the vertices alone.
        f.segments()[2].done = true;
        f.drawer.updateSegments({2});
        // False means the vertex lists need no new upload; the change is in the image alone.
        QVERIFY(!f.drawer.rebuildVertices());
        QCOMPARE(f.drawer.image().pixelColor(3, 0), QColor(200, 200, 200));
        QCOMPARE(f.drawer.triangles().size(), 6);
    }

    // 0.2 mm does not exist in single precision; rows must still land in rows of their own.
    void rasterRowsOnAFinePitchStayApart()
    {
        Fixture f;
        f.drawer.setDrawMode(GcodeDrawer::Raster);
        QStringList program{"G0 X0 Y0"};
        for (int row = 0; row < 30; ++row) {
            // Printing one decimal gives the parser a plain 0.6 rather than the rounding error of
            // the product.
            program << QStringLiteral("G0 X0 Y%1").arg(row * 0.2, 0, 'f', 1);
            program << QStringLiteral("G1 X0.2 F100") << QStringLiteral("G1 X0.4");
        }
        toolpath::load(program, f.view);
        f.drawer.rebuildVertices();
        const QImage &image = f.drawer.image();
        // 0.4 / 0.2 + 1 = 3 columns and 5.8 / 0.2 + 1 = 30 rows. Each pixel is the end of exactly
        // one move of the rows, so a quotient just under 3 cut down to 2 would leave row 3 white.
        QCOMPARE(image.size(), QSize(3, 30));
        for (int row = 0; row < 30; ++row) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE(image.pixelColor(column, row), QColor(Qt::black));
        }
    }

    // 10.001 / 0.001 + 1 is about 10002 columns. In that case there is neither an image nor
    // triangles to carry it, and the line list holds the red outline of the extents instead.
    void rasterOverTheLimitIsOutlinedInRed()
    {
        Fixture f;
        f.drawer.setDrawMode(GcodeDrawer::Raster);
        // 10 mm wide with a 0.001 mm shortest move: over 8192 pixels.
        toolpath::load({"G0 X0 Y0", "G1 X10 Y10 F100", "G1 X10.001"}, f.view);
        QVERIFY(f.drawer.rebuildVertices());
        QVERIFY(f.drawer.image().isNull());
        QCOMPARE(f.drawer.triangles().size(), 0);
        const QVector<VertexData> &lines = f.drawer.lines();
        QCOMPARE(lines.size(), 6);
        for (const VertexData &vertex : lines) {
            QCOMPARE(vertex.color, QVector3D(1, 0, 0));
            QCOMPARE(vertex.start, solid);
        }
        QCOMPARE(lines[1].position, QVector3D(10.001f, 10, 0));

        // Later marks have no image to change.
        f.drawer.updateSegments({0, 1});
        QVERIFY(!f.drawer.rebuildVertices());
        QVERIFY(f.drawer.image().isNull());
    }

    void rasterNeverWritesOutsideTheImage()
    {
        Fixture f;
        f.drawer.setDrawMode(GcodeDrawer::Raster);
        toolpath::load({"G1 X1 Y1 F100", "G1 X2"}, f.view);
        f.drawer.rebuildVertices();
        // A deep copy, independent of the drawer's pixels, to compare with after the update.
        const QImage before = f.drawer.image().copy();

        // Segments moved outside the extents after the build, and one without coordinates.
        f.segments()[0].end = QVector3D(-50, 3, 0);
        f.segments()[1].end = QVector3D(500, 500, 0);
        f.segments().append(segment({2, 1, 0}, {float(qQNaN()), 1, 0}));
        f.drawer.updateSegments({0, 1, 2});
        f.drawer.rebuildVertices();
        QCOMPARE(f.drawer.image(), before);
    }

    void emptyProgramDrawsNothing_data()
    {
        // The mode travels as an int and is cast back in the test, so the enum needs no metatype
        // of its own.
        QTest::addColumn<int>("mode");
        QTest::newRow("vectors") << int(GcodeDrawer::Vectors);
        QTest::newRow("raster") << int(GcodeDrawer::Raster);
    }

    void emptyProgramDrawsNothing()
    {
        QFETCH(int, mode);
        Fixture f;
        f.drawer.setDrawMode(GcodeDrawer::DrawMode(mode));
        toolpath::load({"(nothing but a comment)"}, f.view);
        // The first build reports a change even when it yields nothing. The count of 0 also rules
        // out markers: without a segment there is no start or end to mark.
        QVERIFY(f.drawer.rebuildVertices());
        QCOMPARE(f.drawer.vertexCount(), 0);
    }
};

// The moc include has to follow, because a class with Q_OBJECT is defined in this source file and
// not in a header.
MIRABEL_TEST_MAIN(tst_GcodeDrawer)
#include "tst_gcodedrawer.moc"
