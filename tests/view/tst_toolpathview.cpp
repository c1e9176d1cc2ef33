// A loaded program in the real view: its toolpath in the read-back pixels, recolouring of
// drawn segments through the timer, and the raster texture the right way up.
#include "testsupport.h"
#include "viewtestsupport.h"
#include "../drawers/toolpathfixture.h"

#include "drawers/gcodedrawer.h"

namespace {

const QColor normalColor(0, 0, 0);
const QColor drawnColor(0, 170, 0);

// Remembers whether the last upload had to reallocate the whole buffer.
struct RecordingDrawer : GcodeDrawer
{
    bool reallocated = false;

    bool rebuildVertices() override
    {
        reallocated = GcodeDrawer::rebuildVertices();
        return reallocated;
    }
};

struct ToolpathView
{
    GLWidget view;
    GcodeViewParse segments;
    RecordingDrawer drawer;

    ToolpathView()
    {
        prepareTopView(view);
        drawer.setViewParser(&segments);
        drawer.setColorNormal(normalColor);
        drawer.setColorDrawn(drawnColor);
        drawer.setColorZMovement(normalColor);
        drawer.setColorStart(Qt::blue);
        drawer.setColorEnd(Qt::blue);
        view.appendDrawable(&drawer);
    }

    bool load(const QStringList &program)
    {
        toolpath::load(program, segments);
        drawer.rebuildAll();
        view.fitToDrawable(&drawer);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
};

} // namespace

class tst_ToolpathView : public QObject
{
    Q_OBJECT

private slots:
    void loadedProgramShowsItsToolpath()
    {
        ToolpathView t;
        QVERIFY(t.load(toolpath::readLines(QStringLiteral(MIRABEL_SOURCE_DIR "/examples/pocket.nc"))));
        const QImage image = paintAndRead(t.view);

        // The 20 x 12 mm pocket fills the middle of the view, and nothing lies outside it.
        const int inside = countPixels(image, near(normalColor), QRect(60, 70, 280, 160));
        QVERIFY2(inside > 2000, qPrintable(QString::number(inside)));
        QCOMPARE(countPixels(image, near(normalColor), QRect(0, 0, 400, 40)), 0);
        QVERIFY(t.view.extentSize().x() > 18 && t.view.extentSize().x() < 19);
    }

    void drawnSegmentsChangeColourAfterTheTimer()
    {
        ToolpathView t;
        QVERIFY(t.load({"G1 X-30 Y0 F100", "G1 X30", "G1 Y10", "G1 X-30"}));
        QImage image = paintAndRead(t.view);
        QCOMPARE(countPixels(image, near(drawnColor)), 0);
        const int before = countPixels(image, near(normalColor));

        QVector<PathSegment> &list = t.segments.segmentList();
        for (PathSegment &segment : list)
            segment.done = true;
        t.drawer.updateSegments({1, 2, 3});
        QVERIFY(!t.drawer.needsUpload());
        // The timer asks for an upload; a paint of the shown view may take it at once.
        const QVector3D drawn = VertexData::colorVector(drawnColor);
        QVERIFY(mirabel::test::waitUntil(
            [&] { return t.drawer.needsUpload() || t.drawer.lines()[2].color == drawn; }, 2000));

        image = paintAndRead(t.view);
        QVERIFY2(!t.drawer.reallocated, "recoloured in the mapped buffer");
        QCOMPARE(countPixels(image, near(normalColor)), 0);
        const int after = countPixels(image, near(drawnColor));
        QVERIFY2(std::abs(after - before) < before / 10, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
        QVERIFY(t.drawer.geometryPrepared());
    }

    void rasterShowsItsPixelsTheRightWayUp()
    {
        ToolpathView t;
        t.drawer.setDrawMode(GcodeDrawer::Raster);
        // A 3 x 3 raster of 1 mm cells: the lowest row and the upper right corner are marked.
        QVERIFY(t.load({"G0 X0 Y0", "G1 X1 F100", "G1 X2", "G0 Y2"}));
        QCOMPARE(t.drawer.image().size(), QSize(3, 3));
        const QImage image = paintAndRead(t.view);
        auto cell = [&](int column, int row) {
            const QVector3D centre((column + 0.5f) * 2 / 3, (row + 0.5f) * 2 / 3, 0);
            return image.pixelColor(toScreen(t.view, centre));
        };
        for (int column = 0; column < 3; ++column)
            QCOMPARE(cell(column, 0), normalColor);
        QCOMPARE(cell(2, 2), normalColor);
        QCOMPARE(cell(0, 2), QColor(Qt::white));
        QCOMPARE(cell(1, 1), QColor(Qt::white));

        // A drawn segment recolours its pixel in the texture.
        t.segments.segmentList()[1].done = true;
        t.drawer.updateSegments({1});
        QVERIFY(mirabel::test::waitUntil(
            [&] { return t.drawer.needsUpload() || t.drawer.image().pixelColor(1, 0) == drawnColor; }, 2000));
        const QImage marked = paintAndRead(t.view);
        QCOMPARE(marked.pixelColor(toScreen(t.view, QVector3D(1, 1.0f / 3, 0))), drawnColor);
        QCOMPARE(marked.pixelColor(toScreen(t.view, QVector3D(1.0f / 3, 1.0f / 3, 0))), normalColor);
    }
};

MIRABEL_TEST_MAIN(tst_ToolpathView)
#include "tst_toolpathview.moc"
