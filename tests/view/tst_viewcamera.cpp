// The orbit camera's maths: rotation limits, the standard views, zoom limits and fitting.
#include "testsupport.h"
#include "drawers/viewcamera.h"

// Checks ViewCamera and standardViewTarget by numbers alone, with no window or rendering. Qt Test
// runs a slot once for each row that its _data twin adds, handing over values through QVariant,
// which is why StandardView has to be declared as a metatype before it can be a column. QFETCH
// reads the inputs of a row and QTEST compares a result with the column named. Cameras are local
// to a test function, so no test depends on the order of the others.
Q_DECLARE_METATYPE(StandardView)

class tst_ViewCamera : public QObject
{
    Q_OBJECT

private slots:
    // A sideways pixel turns the azimuth by half a degree against the drag, measured from the
    // azimuth at the press: 10 - 100 / 2 = -40 wraps to 320, and 0 + 2900 / 2 = 1450 is four turns
    // and 10 degrees. Elevation is clamped instead of wrapped.
    void dragRotatesWithinLimits_data()
    {
        QTest::addColumn<double>("pressElevation");
        QTest::addColumn<double>("pressAzimuth");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<double>("elevation");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("straight down stops at 90") << 0.0 << 0.0 << 0 << 400 << 90.0 << 0.0;
        QTest::newRow("straight up stops at -90") << 0.0 << 0.0 << 0 << -400 << -90.0 << 0.0;
        QTest::newRow("720 px sideways is a full turn") << 45.0 << 0.0 << 720 << 0 << 45.0 << 0.0;
        QTest::newRow("right past zero wraps") << 45.0 << 10.0 << 100 << 0 << 45.0 << 320.0;
        QTest::newRow("left past 360 wraps") << 45.0 << 350.0 << -40 << 0 << 45.0 << 10.0;
        QTest::newRow("several turns") << 45.0 << 0.0 << -2900 << 0 << 45.0 << 10.0;
    }

    void dragRotatesWithinLimits()
    {
        QFETCH(double, pressElevation);
        QFETCH(double, pressAzimuth);
        QFETCH(int, dx);
        QFETCH(int, dy);
        ViewCamera camera;
        camera.rotateFrom(pressElevation, pressAzimuth, dx, dy);
        QTEST(camera.elevation, "elevation");
        // Doubles are compared by relative difference, so an expected 0 is met only by an exact 0;
        // a full turn must not leave 360 or a tiny remainder.
        QTEST(camera.azimuth, "azimuth");
    }

    // The target azimuth may exceed 360, so that moving straight to it takes the shorter arc. Left
    // from 300 gives 450, which is 150 degrees away, where 90 would be 210 away. At exactly 180
    // degrees, as in front from 180, the lower value wins.
    void standardViewsTurnTheShortWay_data()
    {
        QTest::addColumn<StandardView>("view");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<double>("targetElevation");
        QTest::addColumn<double>("targetAzimuth");
        QTest::newRow("top from 100") << StandardView::Top << 100.0 << 90.0 << 0.0;
        QTest::newRow("top from 200") << StandardView::Top << 200.0 << 90.0 << 360.0;
        QTest::newRow("front from 180") << StandardView::Front << 180.0 << 0.0 << 0.0;
        QTest::newRow("front from 181") << StandardView::Front << 181.0 << 0.0 << 360.0;
        QTest::newRow("left from 200") << StandardView::Left << 200.0 << 0.0 << 90.0;
        QTest::newRow("left from 300") << StandardView::Left << 300.0 << 0.0 << 450.0;
        QTest::newRow("isometric from 0") << StandardView::Isometric << 0.0 << 45.0 << 45.0;
        QTest::newRow("isometric from 270") << StandardView::Isometric << 270.0 << 45.0 << 405.0;
    }

    void standardViewsTurnTheShortWay()
    {
        QFETCH(StandardView, view);
        QFETCH(double, azimuth);
        const ViewAngles target = standardViewTarget(view, azimuth);
        QTEST(target.elevation, "targetElevation");
        QTEST(target.azimuth, "targetAzimuth");
    }

    // Looking straight down, the picture must still turn with the azimuth.
    void topViewTurnsWithAzimuth()
    {
        ViewCamera camera;
        camera.elevation = 90;
        auto screenDirectionOfMachineX = [&](double azimuth) {
            camera.azimuth = azimuth;
            // Subtracting the mapped origin removes the camera's translation and leaves only the
            // direction of the machine's X axis.
            const QVector3D eye = camera.view().map(QVector3D(10, 0, 0)) - camera.view().map(QVector3D());
            // Normalizing a zero vector gives zero, so an X axis pointing into the screen would
            // fail the checks below.
            return QVector3D(eye.x(), eye.y(), 0).normalized();
        };
        const QVector3D atZero = screenDirectionOfMachineX(0);
        const QVector3D atNinety = screenDirectionOfMachineX(90);
        QVERIFY2(std::abs(atZero.x()) > 0.99f, "X runs across the screen at azimuth 0");
        QVERIFY2(std::abs(atNinety.y()) > 0.99f, "X runs up or down the screen at azimuth 90");
    }

    // The limits are tested before each step, so the zoom ends a little beyond them.
    void zoomStopsJustBeyondItsLimits()
    {
        ViewCamera zoomedOut;
        ViewCamera zoomedIn;
        // At up to 1.1 per notch, 100 notches are more than enough to reach either limit. The
        // bounds below allow one such step past it: down to 0.1 / 1.1, or up to 10 * 1.1.
        for (int i = 0; i < 100; ++i) {
            zoomedOut.zoomStep(-120, 320, 240, 640, 480);
            zoomedIn.zoomStep(120, 320, 240, 640, 480);
        }
        QVERIFY2(zoomedOut.zoom <= 0.1 && zoomedOut.zoom > 0.1 / 1.1, qPrintable(QString::number(zoomedOut.zoom)));
        QVERIFY2(zoomedIn.zoom >= 10 && zoomedIn.zoom < 11, qPrintable(QString::number(zoomedIn.zoom)));
    }

    void zoomAtTheCentreKeepsThePan()
    {
        ViewCamera camera;
        camera.zoomStep(120, 320, 240, 640, 480);
        QCOMPARE(camera.panX, 0.0);
        QCOMPARE(camera.panY, 0.0);
        // The pan is still exactly zero here, so the signs checked next come from this one step at
        // the top right corner.
        camera.zoomStep(120, 640, 0, 640, 480);
        QVERIFY(camera.panX > 0);
        QVERIFY(camera.panY > 0);
    }

    // From any angle every corner of the fitted box lies inside the picture, with the margin,
    // and the nearest one to an edge is at the margin: the view is not farther than needed.
    void fitShowsEveryCornerFromItsAngles_data()
    {
        QTest::addColumn<double>("elevation");
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QVector3D>("maximum");
        QTest::newRow("isometric, tall tool change") << 45.0 << 45.0 << 1.5 << QVector3D(20, 10, 50);
        QTest::newRow("front, tall") << 0.0 << 0.0 << 4.7 << QVector3D(20, 10, 50);
        QTest::newRow("left, deep") << 0.0 << 90.0 << 2.0 << QVector3D(200, 30, 5);
        QTest::newRow("isometric, flat pocket in a laptop strip") << 45.0 << 45.0 << 4.7 << QVector3D(18.5, 10.5, 4.6);
        QTest::newRow("top, wide") << 90.0 << 0.0 << 1.0 << QVector3D(100, 40, 10);
        QTest::newRow("turned") << 30.0 << 300.0 << 0.8 << QVector3D(60, 60, 60);
    }

    void fitShowsEveryCornerFromItsAngles()
    {
        QFETCH(double, elevation);
        QFETCH(double, azimuth);
        QFETCH(double, aspect);
        QFETCH(QVector3D, maximum);
        const QVector3D minimum(0, 0, -1.6f);
        ViewCamera camera;
        camera.elevation = elevation;
        camera.azimuth = azimuth;
        // A zoom left over from earlier use must not affect the fitted picture.
        camera.zoom = 2;
        camera.fit(minimum, maximum, aspect);
        QCOMPARE(camera.elevation, elevation);
        QCOMPARE(camera.azimuth, azimuth);
        // Mapping a point through this matrix also divides by w, so the results are in normalized
        // coordinates, where the picture spans -1 to 1.
        const QMatrix4x4 toScreen = camera.projection(aspect) * camera.view();
        double widest = 0;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose maximum or minimum for x, y and z: corner 5 takes
            // maximum x, minimum y and maximum z.
            const QVector3D point((corner & 1) ? maximum.x() : minimum.x(), (corner & 2) ? maximum.y() : minimum.y(),
                                  (corner & 4) ? maximum.z() : minimum.z());
            const QVector3D ndc = toScreen.map(point);
            // The margin of 1.3 puts the limit at 1 / 1.3, about 0.769; the small allowance covers
            // float rounding.
            QVERIFY2(std::abs(ndc.x()) <= 1 / 1.3 + 1e-4 && std::abs(ndc.y()) <= 1 / 1.3 + 1e-4,
                     qPrintable(QStringLiteral("corner %1 at %2, %3").arg(corner).arg(ndc.x()).arg(ndc.y())));
            // A corner beyond the near or far plane would be clipped even if it lay within the
            // margins.
            QVERIFY(ndc.z() > -1 && ndc.z() < 1);
            widest = std::max({widest, double(std::abs(ndc.x())), double(std::abs(ndc.y()))});
        }
        QVERIFY2(widest > 1 / 1.3 - 1e-3, qPrintable(QString::number(widest)));
    }

    void fitBacksOffToShowTheBox_data()
    {
        QTest::addColumn<QVector3D>("minimum");
        QTest::addColumn<QVector3D>("maximum");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<double>("distance");
        QTest::addColumn<QVector3D>("centre");
        // Seen from above, half of the 100 width needs a distance of 260, and the top of the box,
        // 5 nearer than its centre, adds 5. The centre is in the view's axes, machine (x, y, z)
        // becoming (x, z, -y), so (50, 20, 5) is expected as (50, 5, -20).
        QTest::newRow("wide box") << QVector3D(0, 0, 0) << QVector3D(100, 40, 10) << 1.0 << 265.0
                                  << QVector3D(50, 5, -20);
        QTest::newRow("tall box in a wide view") << QVector3D(-10, -50, 0) << QVector3D(10, 50, 0) << 2.0
                                                 << 260.0 << QVector3D(0, 0, 0);
        // A box without size gives no distance to work out, so 200 is expected rather than 0.
        QTest::newRow("flat point") << QVector3D(5, 5, 0) << QVector3D(5, 5, 0) << 1.5 << 200.0
                                    << QVector3D(5, 0, -5);
    }

    void fitBacksOffToShowTheBox()
    {
        QFETCH(QVector3D, minimum);
        QFETCH(QVector3D, maximum);
        QFETCH(double, aspect);
        QFETCH(double, distance);
        QFETCH(QVector3D, centre);
        ViewCamera camera;
        camera.zoom = 3;
        camera.panX = 0.2;
        camera.fit(minimum, maximum, aspect);
        QVERIFY2(qAbs(camera.distance - distance) < 1e-3, qPrintable(QString::number(camera.distance)));
        QCOMPARE(camera.centre, centre);
        QCOMPARE(camera.zoom, 1.0);
        QCOMPARE(camera.panX, 0.0);
        // Elevation is not set in this test: a new camera looks straight down, and the expected
        // distances rely on that.
        QCOMPARE(camera.elevation, 90.0);
    }
};

MIRABEL_TEST_MAIN(tst_ViewCamera)
#include "tst_viewcamera.moc"
