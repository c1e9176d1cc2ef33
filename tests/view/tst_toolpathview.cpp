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

    // Fit from every standard view shows the whole toolpath: the extent's corners land
    // inside the picture and nothing drawn touches its edges, in a square view and in the
    // wide strip a laptop screen leaves the view. A tall tool change program seen from the
    // side and a pocket seen at an angle once reached past the edges.
    void fitShowsTheWholeProgram_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("corpus");
        for (const char *example : {"pocket.nc", "square_arcs.nc", "raster.nc"})
            QTest::newRow(example) << QString::fromLatin1(example) << false;
        for (const char *program : {"gsender_fusion_sheeptile_m6_g18.nc", "lcnc_plasmatest_nwords_m06_crlf.ngc",
                                    "pcb2gcode_slots_drill_g81_m6_inch.ngc", "ugs_pycam_shapeoko_calibration.ngc"})
            QTest::newRow(program) << QString::fromLatin1(program) << true;
    }

    void fitShowsTheWholeProgram()
    {
        QFETCH(QString, file);
        QFETCH(bool, corpus);
        QString path = QStringLiteral(MIRABEL_SOURCE_DIR "/examples/") + file;
        if (corpus) {
            MIRABEL_REQUIRE_CORPUS_FILE(corpusPath, file);
            path = corpusPath;
        }
        ToolpathView t;
        t.view.setTargetFps(60); // the view turns one step a frame
        QVERIFY(t.load(toolpath::readLines(path)));
        const QVector3D low = t.drawer.extentMin();
        const QVector3D high = t.drawer.extentMax();
        QVERIFY(low.x() < high.x() || low.y() < high.y());

        using ShowView = void (GLWidget::*)();
        const QList<QPair<const char *, ShowView>> views = {{"top", &GLWidget::showTopView},
                                                           {"isometric", &GLWidget::showIsometricView},
                                                           {"front", &GLWidget::showFrontView},
                                                           {"left", &GLWidget::showLeftView}};
        for (const QSize size : {QSize(400, 300), QSize(915, 195)}) {
            t.view.resize(size);
            for (const auto &[name, show] : views) {
                const QString where = QStringLiteral("%1 view, %2×%3").arg(QLatin1String(name)).arg(size.width()).arg(size.height());
                (t.view.*show)();
                QTRY_VERIFY(!t.view.animating());
                t.view.fitToDrawable(&t.drawer);
                for (int corner = 0; corner < 8; ++corner) {
                    const QVector3D point((corner & 1) ? high.x() : low.x(), (corner & 2) ? high.y() : low.y(),
                                          (corner & 4) ? high.z() : low.z());
                    const QPoint pixel = toScreen(t.view, point);
                    QVERIFY2(QRect(QPoint(0, 0), size).contains(pixel),
                             qPrintable(QStringLiteral("%1: corner %2 at %3, %4").arg(where).arg(corner).arg(pixel.x()).arg(pixel.y())));
                }
                const QImage image = paintAndRead(t.view);
                const QRect frame = image.rect();
                const int painted = countPixels(image, [](QRgb pixel) { return !isBackground(pixel); });
                const int onEdges = countPixels(image, [](QRgb pixel) { return !isBackground(pixel); },
                                                QRect(frame.left(), frame.top(), frame.width(), 1))
                                    + countPixels(image, [](QRgb pixel) { return !isBackground(pixel); },
                                                  QRect(frame.left(), frame.bottom(), frame.width(), 1))
                                    + countPixels(image, [](QRgb pixel) { return !isBackground(pixel); },
                                                  QRect(frame.left(), frame.top(), 1, frame.height()))
                                    + countPixels(image, [](QRgb pixel) { return !isBackground(pixel); },
                                                  QRect(frame.right(), frame.top(), 1, frame.height()));
                QVERIFY2(painted > 0, qPrintable(where));
                QVERIFY2(onEdges == 0, qPrintable(QStringLiteral("%1: %2 pixels on the edges").arg(where).arg(onEdges)));
            }
        }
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

    // The toolpath is drawn once into an image; a job's recolouring is drawn over it. The
    // frame must look as one drawn whole from the same marks, and the image must stay.
    void recolouredFramesMatchAWholeFrameWithoutRedrawingTheImage_data()
    {
        QTest::addColumn<bool>("antialiasing");
        QTest::addColumn<bool>("zBuffer");
        QTest::newRow("plain") << false << false;
        QTest::newRow("depth buffer") << false << true;
        QTest::newRow("smoothed lines") << true << false;
    }

    void recolouredFramesMatchAWholeFrameWithoutRedrawingTheImage()
    {
        QFETCH(bool, antialiasing);
        QFETCH(bool, zBuffer);
        // A serpentine whose lines never cross: where lines overlap, the recoloured ones are
        // drawn over the others, as they would not be in a whole frame.
        QStringList program{QStringLiteral("G1 X-30 Y-20 F500")};
        for (int row = 0; row <= 20; ++row)
            program << QStringLiteral("G1 X%1 Y%2").arg(row % 2 ? -30 : 30).arg(-20 + 2 * row)
                    << QStringLiteral("G1 Y%1").arg(-18 + 2 * row);
        ToolpathView job;
        job.view.setAntialiasing(antialiasing);
        job.view.setZBuffer(zBuffer);
        QVERIFY(job.load(program));
        paintAndRead(job.view);
        const int builds = job.view.cachedImageBuildCount();
        QCOMPARE(builds, 1);

        // Half the path done, in three steps as a job marks it.
        QVector<PathSegment> &list = job.segments.segmentList();
        const int half = list.size() / 2;
        for (int step = 1; step <= 3; ++step) {
            QList<int> indexes;
            for (int i = (step - 1) * half / 3; i < step * half / 3; ++i) {
                list[i].done = true;
                indexes << i;
            }
            job.drawer.updateSegments(indexes);
            job.drawer.onTimerVertexUpdate();
            paintAndRead(job.view);
        }
        const QImage composed = paintAndRead(job.view);
        QCOMPARE(job.view.cachedImageBuildCount(), builds);

        ToolpathView whole;
        whole.view.setAntialiasing(antialiasing);
        whole.view.setZBuffer(zBuffer);
        QVERIFY(whole.load(program));
        QVector<PathSegment> &wholeList = whole.segments.segmentList();
        for (int i = 0; i < half / 3 * 3 && i < wholeList.size(); ++i)
            wholeList[i].done = true;
        whole.drawer.rebuildAll();
        const QImage reference = paintAndRead(whole.view);
        QVERIFY(countPixels(reference, near(drawnColor)) > 500);
        if (antialiasing) {
            // Smoothed lines blend their new colour over the old one at their edges, so the
            // done lines show a little bolder; no old colour shows through them.
            const int drawnExpected = countPixels(reference, near(drawnColor));
            const int drawnShown = countPixels(composed, near(drawnColor));
            QVERIFY2(drawnShown >= drawnExpected && drawnShown <= 3 * drawnExpected,
                     qPrintable(QStringLiteral("%1 %2").arg(drawnShown).arg(drawnExpected)));
            QVERIFY(countPixels(composed, near(normalColor)) <= countPixels(reference, near(normalColor)));
        } else {
            // Only the pixels where a done line meets the next one may show the other colour.
            int differing = 0;
            for (int y = 0; y < composed.height(); ++y)
                for (int x = 0; x < composed.width(); ++x)
                    differing += !near(QColor(reference.pixel(x, y)))(composed.pixel(x, y));
            QVERIFY2(differing <= 8, qPrintable(QString::number(differing)));
        }

        // Another size needs a new image.
        job.view.resize(380, 300);
        paintAndRead(job.view);
        QVERIFY(job.view.cachedImageBuildCount() > builds);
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
