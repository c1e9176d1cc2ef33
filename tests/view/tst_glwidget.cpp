// The 3D view in a real GL context: mouse and animation behaviour of the camera, and what the
// shaders make of the vertex markers (dashes, point sizes), read back from the frame buffer.
#include "testsupport.h"
#include "viewtestsupport.h"

#include "drawers/origindrawer.h"
#include "drawers/tooldrawer.h"

#include <QMouseEvent>
#include <QOpenGLTexture>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

// Doubles as the vertex colour and, through near(Qt::red), the colour that the read-back tests
// count in the picture.
const QVector3D red(1, 0, 0);
// A vertex's start vector tells the shader how to draw it. The marker in all three components
// means a solid line, a real point makes the line dashed, and a number in the third component
// beside two markers sets a point's size.
const QVector3D solidStart(VertexData::marker, VertexData::marker, VertexData::marker);

// Delivers the event synchronously through sendEvent, so the camera has already changed when this
// returns and the view need not be shown. button is the one that changed, while buttons is the set
// held after the event.
void sendMouse(GLWidget &view, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, position, view.mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(&view, &event);
}

// Press, one single move, release. The one move matters to the callers that count rotationChanged:
// a drag split into more moves could signal more than once.
void drag(GLWidget &view, QPoint from, QPoint to, Qt::MouseButton button,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(view, QEvent::MouseButtonPress, from, button, button, modifiers);
    // A move changes no button, so the held one is passed only in the buttons state, as Qt itself
    // reports it. The release below is the reverse: the button is named and the held set is empty.
    sendMouse(view, QEvent::MouseMove, to, Qt::NoButton, button, modifiers);
    sendMouse(view, QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
}

// The top view shown and painting on a 60 fps frame timer.
bool showPainting(GLWidget &view)
{
    prepareTopView(view);
    view.show();
    // False when the window never reaches the screen. The callers wrap this in QVERIFY, so they
    // stop here instead of waiting for frames that cannot come.
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    view.setRepaintEnabled(true);
    view.setTargetFps(60);
    return true;
}

} // namespace

// Every test builds its own GLWidget, so no camera or buffer state passes between them. The camera
// tests only resize the view and send it events; the drawing tests go through prepareTopView, show
// it, wait for exposure and read pixels back. In that top view 80 units span 240 px, so one unit
// is 3 px and the point (x, y) falls at pixel (200 + 3x, 150 - 3y). The pixel rectangles and probe
// points below rest on this scale.
class tst_GLWidget : public QObject
{
    Q_OBJECT

private slots:
    void overlayTextStaysReadable_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // The colour expected back: the chosen text colour where it stands out from the
        // background, otherwise black or white, whichever contrasts. Yellow on dark blue is kept,
        // but grey 60 on black turns white.
        QTest::addColumn<QColor>("shown");
        QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::black);
        QTest::newRow("black on a dark background") << QColor(30, 30, 30) << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("dark grey on black") << QColor(Qt::black) << QColor(60, 60, 60) << QColor(Qt::white);
        QTest::newRow("yellow on dark blue") << QColor(0, 0, 60) << QColor(Qt::yellow) << QColor(Qt::yellow);
        QTest::newRow("white on light grey") << QColor(220, 220, 220) << QColor(Qt::white) << QColor(Qt::black);
    }

    void overlayTextStaysReadable()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(QColor, shown);
        QCOMPARE(readableTextColor(background, text), shown);
    }

    void leftDragRotatesAndSignals()
    {
        GLWidget view;
        view.resize(400, 300);
        QSignalSpy rotations(&view, &GLWidget::rotationChanged);
        drag(view, QPoint(100, 100), QPoint(220, 0), Qt::LeftButton);
        // Half a degree a pixel: 120 px to the right turn the view by 60 degrees, and 300 is -60
        // wrapped into one turn. The 100 px upwards take 50 off the top view's elevation of 90,
        // which leaves 40.
        QCOMPARE(view.camera().azimuth, 300.0);
        QCOMPARE(view.camera().elevation, 40.0);
        QCOMPARE(rotations.count(), 1);
    }

    void rightDragAndShiftMiddleDragPan_data()
    {
        // Button and modifiers travel through the table as plain ints, which QtTest can store
        // without registering a type, and are cast back to the Qt types for the drag.
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("right") << int(Qt::RightButton) << int(Qt::NoModifier);
        QTest::newRow("shift middle") << int(Qt::MiddleButton) << int(Qt::ShiftModifier);
    }

    void rightDragAndShiftMiddleDragPan()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        GLWidget view;
        view.resize(400, 300);
        QSignalSpy rotations(&view, &GLWidget::rotationChanged);
        drag(view, QPoint(100, 100), QPoint(200, 130), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        // Pan is a fraction of the view's size, not a pixel count: 100 px of the 400 px width give
        // -0.25, and 30 px of the 300 px height give 0.1. The untouched elevation and the absent
        // signal show that a pan does not also rotate.
        QCOMPARE(view.camera().panX, -0.25);
        QCOMPARE(view.camera().panY, 0.1);
        QCOMPARE(view.camera().elevation, 90.0);
        QCOMPARE(rotations.count(), 0);
    }

    void standardViewAnimatesTheShortWayAndStops()
    {
        GLWidget view;
        view.resize(400, 300);
        // Sets a starting azimuth of 300 from which the two ways round to the left view differ in
        // length.
        drag(view, QPoint(100, 100), QPoint(220, 100), Qt::LeftButton);
        QCOMPARE(view.camera().azimuth, 300.0);

        // Before the first second is measured the rate is 0, and the view jumps in two ticks.
        view.showLeftView();
        QVERIFY(view.animating());
        // The view is never shown here, so the test calls the animation step by hand in place of
        // the frame timer.
        view.viewAnimation();
        QVERIFY(view.animating());
        view.viewAnimation();
        QVERIFY(!view.animating());
        // The left view lies at 90. From 300 the short way is 150 forwards rather than 210 back,
        // so the animation ends at 300 + 150 = 450, and the angle is left unwrapped.
        QCOMPARE(view.camera().azimuth, 450.0);
        QCOMPARE(view.camera().elevation, 0.0);
    }

    void animationRunsOnTheFrameTimerForAFifthOfASecond()
    {
        GLWidget view;
        QVERIFY(showPainting(view));
        // The animation takes its step from the measured frame rate. Started while that is still
        // 0, it would jump to its end as in the test above and never run over several frames.
        QVERIFY(mirabel::test::waitUntil([&] { return view.fps() > 0; }, 3000));

        view.showIsometricView();
        QVERIFY(view.animating());
        // The 3 seconds are only a ceiling for a slow machine. The angles checked next must be
        // exact, so the last step has to land on the target and not pass it.
        QVERIFY(mirabel::test::waitUntil([&] { return !view.animating(); }, 3000));
        QCOMPARE(view.camera().elevation, 45.0);
        QCOMPARE(view.camera().azimuth, 45.0);
    }

    // The due time is start + cost / share in nanoseconds, with the share held between 0.001 and
    // 1. A cost of 10 at a tenth gives 1000 + 100 = 1100, and 5 ms at 0.005 gives a full second.
    // The clamp keeps a share of 0 from dividing by zero: 7 / 0.001 = 7000.
    void nextFrameWaitsForTheShare_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<double>("share");
        QTest::addColumn<qint64>("due");
        QTest::newRow("no limit: right after the frame") << qint64(1000) << qint64(10) << 1.0 << qint64(1010);
        QTest::newRow("a tenth") << qint64(1000) << qint64(10) << 0.1 << qint64(1100);
        QTest::newRow("a job's share of a 5 ms frame") << qint64(0) << qint64(5000000) << 0.005 << qint64(1000000000);
        QTest::newRow("no share clamps to a thousandth") << qint64(0) << qint64(7) << 0.0 << qint64(7000);
        QTest::newRow("more than all clamps to all") << qint64(5) << qint64(7) << 2.0 << qint64(12);
    }

    void nextFrameWaitsForTheShare()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, cost);
        QFETCH(double, share);
        QFETCH(qint64, due);
        QCOMPARE(GLWidget::nextFrameDueNs(start, cost, share), due);
    }

    // A frame that costs c waits until c is the share's part of the time since the last one,
    // so a view that paints slowly leaves the window's thread to the job. The bound is the
    // view's own measured cost, so load on the machine only makes the wait longer.
    void costlyFramesWaitForTheirShareOfTheTime()
    {
        GLWidget view;
        QVERIFY(showPainting(view));
        int change = 0;
        auto paintAChange = [&] {
            // The count is read before the change, so a frame painted at once is still noticed.
            // The growing number makes each text differ from the last, which gives the view
            // something new to paint.
            const int painted = view.paintedFrameCount();
            view.setBufferStateText(QString::number(++change));
            // The long timeout allows for the share: at 0.02 a frame is followed by a wait of up
            // to fifty times its cost, which a slow software renderer can stretch to seconds.
            return mirabel::test::waitUntil([&] { return view.paintedFrameCount() > painted; }, 60000);
        };
        QVERIFY(paintAChange());
        const double share = 0.02;
        view.setPaintShare(share);
        // One frame is painted under the new share before measuring, so that the first pair does
        // not begin with a frame from the unlimited time.
        QVERIFY(paintAChange());
        // Only the frames the view asks for wait; one the window system asks for (an exposed
        // window, on a loaded machine) comes when it comes, so such a pair is measured again.
        bool measured = false;
        for (int attempt = 0; attempt < 5 && !measured; ++attempt) {
            // A copy, taken before the change, because the next frame replaces the view's last
            // timing.
            const GLWidget::FrameTiming before = view.lastFrameTiming();
            const int requested = view.requestedFrameCount();
            const int painted = view.paintedFrameCount();
            QVERIFY(paintAChange());
            // Both counters must have grown by exactly one: a single frame came between the two
            // readings, and the view itself asked for it. Any other outcome says nothing about the
            // wait.
            if (view.requestedFrameCount() != requested + 1 || view.paintedFrameCount() != painted + 1)
                continue;
            measured = true;
            const GLWidget::FrameTiming after = view.lastFrameTiming();
            // For example, if the earlier frame cost 2 ms, the next may start no sooner than 2 /
            // 0.02 = 100 ms after that frame's start. There is no upper bound, since load can only
            // delay it.
            QVERIFY2(after.startNs >= GLWidget::nextFrameDueNs(before.startNs, before.costNs, share),
                     qPrintable(QStringLiteral("frame %1 ns after one of %2 ns")
                                    .arg(after.startNs - before.startNs).arg(before.costNs)));
        }
        // Fails the test when all five attempts were disturbed, so that it cannot pass without
        // having compared a single pair.
        QVERIFY(measured);

        view.setPaintShare(1);
        QVERIFY(paintAChange());
    }

    void rotatingStopsAnAnimation()
    {
        GLWidget view;
        view.resize(400, 300);
        view.showFrontView();
        // No event loop runs in this test and nothing steps the animation, so it cannot finish by
        // itself in the meantime; the drag has to end it.
        drag(view, QPoint(100, 100), QPoint(100, 120), Qt::LeftButton);
        QVERIFY(!view.animating());
    }

    void wheelZoomsAboutTheCursor()
    {
        GLWidget view;
        view.resize(400, 300);
        const QMatrix4x4 before = view.viewMatrix();
        // An angle delta of 120 is one notch of an ordinary wheel, and one notch multiplies the
        // zoom by 1.1. The pixel delta stays empty, as it does for a mouse without fine scrolling.
        QWheelEvent wheel(QPointF(200, 150), view.mapToGlobal(QPoint(200, 150)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QCOMPARE(view.camera().zoom, 1.1);
        QVERIFY(view.viewMatrix() != before);
    }

    void fitWithoutDrawableResetsExtents()
    {
        GLWidget view;
        view.resize(400, 300);
        // A null drawable is a valid argument: the fit falls back to a distance of 200 and an
        // empty extent.
        view.fitToDrawable(nullptr);
        QCOMPARE(view.camera().distance, 200.0);
        QCOMPARE(view.extentSize(), QVector3D(0, 0, 0));
    }

    void nanExtentsCountAsZero()
    {
        // The NaNs sit in different components of the two corners, so each has to be replaced by
        // itself. The size must then come from the cleaned corners: y runs from -5 to 0 and gives
        // 5, where a NaN would spread into the camera.
        struct NanDrawable : ListDrawable {
            QVector3D extentMin() const override { return QVector3D(qQNaN(), -5, qQNaN()); }
            QVector3D extentMax() const override { return QVector3D(10, qQNaN(), 2); }
        } drawable;
        GLWidget view;
        view.resize(400, 300);
        view.fitToDrawable(&drawable);
        QCOMPARE(view.extentMin(), QVector3D(0, -5, 0));
        QCOMPARE(view.extentMax(), QVector3D(10, 0, 2));
        QCOMPARE(view.extentSize(), QVector3D(10, 5, 2));
    }

    void solidAndDashedLines_data()
    {
        QTest::addColumn<bool>("dashed");
        QTest::addColumn<int>("minimumColumns");
        QTest::addColumn<int>("maximumColumns");
        // The line spans 240 px; dashes leave about half of it out.
        QTest::newRow("solid") << false << 235 << 245;
        QTest::newRow("dashed") << true << 90 << 150;
    }

    void solidAndDashedLines()
    {
        QFETCH(bool, dashed);
        GLWidget view;
        prepareTopView(view);
        ListDrawable line;
        const QVector3D from(-40, 0, 0), to(40, 0, 0);
        // A dashed line carries its own starting point, from which the dashes are measured; the
        // marker turns them off. Both ends get the same start vector.
        const QVector3D start = dashed ? from : solidStart;
        line.nextLines = {{from, red, start}, {to, red, start}};
        view.appendDrawable(&line);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QFETCH(int, minimumColumns);
        QFETCH(int, maximumColumns);
        // The line at y = 0 falls on row 150, halfway between the limits 140 and 160. Columns are
        // counted, not pixels, so the line's thickness does not affect the result.
        const int columns = paintedColumns(paintAndRead(view), 140, 160);
        QVERIFY2(columns >= minimumColumns && columns <= maximumColumns, qPrintable(QString::number(columns)));
    }

    void pointSizeFromTheStartVector_data()
    {
        QTest::addColumn<float>("size");
        QTest::addColumn<int>("minimumPixels");
        QTest::addColumn<int>("maximumPixels");
        // A 6 px point covers about 6 x 6 = 36 pixels, and the limits leave room for rounding at
        // its edges.
        QTest::newRow("6 px") << 6.0f << 30 << 42;
        QTest::newRow("default") << VertexData::marker << 1 << 2;
    }

    void pointSizeFromTheStartVector()
    {
        QFETCH(float, size);
        QFETCH(int, minimumPixels);
        QFETCH(int, maximumPixels);
        GLWidget view;
        prepareTopView(view);
        ListDrawable point;
        // Only the third component carries the size. In the default row it is the marker too,
        // which makes the vector equal to solidStart and the point about one pixel large.
        point.nextPoints = {{QVector3D(10, 10, 0), red, QVector3D(VertexData::marker, VertexData::marker, size)}};
        view.appendDrawable(&point);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const int pixels = countPixels(paintAndRead(view), near(Qt::red));
        QVERIFY2(pixels >= minimumPixels && pixels <= maximumPixels, qPrintable(QString::number(pixels)));
    }

    void texturedQuadShowsTheTexture()
    {
        struct TexturedDrawable : ListDrawable {
            QImage image;
            void syncTexture() override
            {
                // Creates the texture on the first call only, so later frames reuse it. A
                // QOpenGLTexture needs a current context, which is why it is made here and not
                // when the drawable is set up.
                if (!m_texture) {
                    m_texture = new QOpenGLTexture(image);
                    // Without nearest filtering the two texels would blend across the wide quad,
                    // and the probed pixels would be neither pure blue nor pure green.
                    m_texture->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
                }
            }
            void deleteTexture()
            {
                delete m_texture;
                m_texture = nullptr;
            }
        } quad;
        quad.image = QImage(2, 1, QImage::Format_RGB888);
        quad.image.setPixel(0, 0, qRgb(0, 0, 255));
        quad.image.setPixel(1, 0, qRgb(0, 255, 0));
        // The vertex colour is red on purpose: the final count of 0 red pixels shows that the
        // texture replaces that colour and is not mixed with it.
        auto corner = [](float x, float y, float u, float v) {
            return VertexData::textured(QVector3D(x, y, 0), QVector3D(1, 0, 0), u, v);
        };
        // Two triangles sharing the diagonal from lower left to upper right. u runs from 0 at the
        // left to 1 at the right, so the blue texel fills the left half and the green one the
        // right.
        quad.nextTriangles = {corner(-40, -20, 0, 0), corner(40, 20, 1, 1), corner(-40, 20, 0, 1),
                              corner(-40, -20, 0, 0), corner(40, -20, 1, 0), corner(40, 20, 1, 1)};

        GLWidget view;
        prepareTopView(view);
        view.appendDrawable(&quad);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = paintAndRead(view);
        // The texture must be deleted while the view's context is current. It is done before the
        // checks because a failing QVERIFY returns from the test at once and would skip it.
        view.makeCurrent();
        quad.deleteTexture();
        // Column 110 is x = -30 and column 290 is x = 30, each well inside its own half of the
        // quad.
        QVERIFY(near(Qt::blue)(image.pixel(110, 150)));
        QVERIFY(near(Qt::green)(image.pixel(290, 150)));
        QCOMPARE(countPixels(image, near(Qt::red)), 0);
    }

    void hiddenDrawableLeavesThePictureAndTheCount()
    {
        GLWidget view;
        prepareTopView(view);
        ListDrawable line;
        line.nextLines = {VertexData::solid({-40, 0, 0}, red), VertexData::solid({40, 0, 0}, red)};
        ListDrawable point;
        point.nextPoints = {VertexData::point({0, 20, 0}, red, 6)};
        view.appendDrawable(&line);
        view.appendDrawable(&point);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // The line alone gives about 240 red pixels and the point about 36, so more than 200 needs
        // the line and fewer than 50 can only be the point. The vertex counts follow: 2 + 1 = 3,
        // then 1.
        QVERIFY(countPixels(paintAndRead(view), near(Qt::red)) > 200);
        QCOMPARE(view.drawnVertexCount(), 3);

        line.setVisible(false);
        QVERIFY(countPixels(paintAndRead(view), near(Qt::red)) < 50);
        QCOMPARE(view.drawnVertexCount(), 1);

        // It keeps its buffer: shown again without a rebuild.
        line.setVisible(true);
        QVERIFY(countPixels(paintAndRead(view), near(Qt::red)) > 200);
        QCOMPARE(line.rebuilds, 1);
    }

    void eachRequestRebuildsOnceAndEmptyListsDrawNothing()
    {
        GLWidget view;
        prepareTopView(view);
        ListDrawable line;
        line.nextLines = {VertexData::solid({-40, 0, 0}, red), VertexData::solid({40, 0, 0}, red)};
        view.appendDrawable(&line);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Painting twice without a request in between must not rebuild: the second frame draws
        // from the buffer filled for the first.
        paintAndRead(view);
        paintAndRead(view);
        QCOMPARE(line.rebuilds, 1);

        line.nextLines.clear();
        // Changing the list does not reach the buffer by itself; requestUpdate marks it for the
        // next paint. The empty list still counts as a rebuild, and it must clear the old
        // vertices, not leave them on the screen.
        line.requestUpdate();
        QCOMPARE(countPixels(paintAndRead(view), near(Qt::red)), 0);
        QCOMPARE(line.rebuilds, 2);
        QCOMPARE(view.drawnVertexCount(), 0);
    }

    void toolRebuildsOnlyWhenItsPositionChanges()
    {
        GLWidget view;
        prepareTopView(view);
        ToolDrawer tool;
        tool.setColor(Qt::red);
        view.appendDrawable(&tool);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        tool.setToolPosition(QVector3D(20, 10, 0));
        paintAndRead(view);
        // The paint uploads the new position and clears the mark, which gives the next two calls a
        // known state to start from.
        QVERIFY(!tool.needsUpload());
        tool.setToolPosition(QVector3D(20, 10, 0));
        QVERIFY(!tool.needsUpload());
        // A change in z alone counts as a move, although it hardly shows from above.
        tool.setToolPosition(QVector3D(20, 10, 1));
        QVERIFY(tool.needsUpload());

        // The tool is drawn where it was put: right of and above the centre.
        const QImage image = paintAndRead(view);
        // The position (20, 10) falls at pixel (260, 120), inside this rectangle. The left half of
        // the picture must stay free of red.
        QVERIFY(countPixels(image, near(Qt::red), QRect(250, 110, 30, 30)) > 20);
        QCOMPARE(countPixels(image, near(Qt::red), QRect(0, 0, 200, 300)), 0);
    }

    void originArrowsInTheirColours()
    {
        GLWidget view;
        prepareTopView(view);
        OriginDrawer origin;
        view.appendDrawable(&origin);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = paintAndRead(view);
        // X runs right of the centre, Y up from it; Z points at the camera.
        QVERIFY(countPixels(image, near(Qt::red), QRect(210, 145, 20, 10)) > 10);
        QVERIFY(countPixels(image, near(Qt::green), QRect(195, 120, 10, 20)) > 10);
        // The origin is the only drawable in this view, so the count is that of its arrows alone.
        QCOMPARE(view.drawnVertexCount(), 32);
    }
};

// Isolates the settings before the application object exists, then hands QtTest the full argument
// list, so a single test can still be named on the command line. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
MIRABEL_TEST_MAIN(tst_GLWidget)
#include "tst_glwidget.moc"
