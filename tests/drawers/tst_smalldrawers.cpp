// The tool, origin and selection models, built without GL.
#include "testsupport.h"

#include "drawers/origindrawer.h"
#include "drawers/selectiondrawer.h"
#include "drawers/tooldrawer.h"

#include <QSet>

namespace {

// Z levels of the horizontal lines that are not spokes from the tool axis.
QSet<float> ringLevels(const ToolDrawer &tool)
{
    // A set, so the many pieces of one ring leave a single entry for their level.
    QSet<float> levels;
    const QVector<VertexData> &lines = tool.lines();
    const QVector3D axis = tool.toolPosition();
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        const QVector3D a = lines[i].position, b = lines[i + 1].position;
        const bool horizontal = a.z() == b.z();
        // Only the first end is compared with the axis, so a spoke is recognised when it is drawn
        // from the axis outwards. The edges along the tool change their Z and already fail the
        // horizontal test.
        const bool spoke = QVector2D(a.x(), a.y()) == QVector2D(axis.x(), axis.y());
        if (horizontal && !spoke)
            levels.insert(a.z());
    }
    return levels;
}

} // namespace

// Three independent drawers, each set up through its setters and then built with rebuildVertices.
// Lengths and angles of the tool can be read back without a build.
class tst_SmallDrawers : public QObject
{
    Q_OBJECT

private slots:
    void tipLengthFollowsAngleAndDiameter_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("diameter");
        QTest::addColumn<double>("tipLength");
        QTest::addColumn<double>("toolLength");
        // The tip is the radius divided by the tangent of half the angle: 1.5 / tan(45) = 1.5. The
        // tool keeps its default length of 15.
        QTest::newRow("90 degrees") << 90.0 << 3.0 << 1.5 << 15.0;
        // 1.5 / tan(5) is about 17.1, longer than the default 15, so the tool length grows to
        // match its tip.
        QTest::newRow("10 degrees outgrows the tool") << 10.0 << 3.0 << 1.5 / std::tan(qDegreesToRadians(5.0))
                                                      << 1.5 / std::tan(qDegreesToRadians(5.0));
        // Half of 180 degrees has no finite tangent, and beyond it the tangent turns negative.
        // Both cases are expected to give a tip of exactly 0.
        QTest::newRow("flat at 180") << 180.0 << 3.0 << 0.0 << 15.0;
        QTest::newRow("flat above 180") << 200.0 << 3.0 << 0.0 << 15.0;
        // The angle is set before the diameter in the test, so the tip has to be worked out again
        // when the diameter changes: 3 / tan(45) = 3.
        QTest::newRow("diameter after the angle") << 90.0 << 6.0 << 3.0 << 15.0;
    }

    void tipLengthFollowsAngleAndDiameter()
    {
        QFETCH(double, angle);
        QFETCH(double, diameter);
        ToolDrawer tool;
        tool.setToolAngle(angle);
        tool.setToolDiameter(diameter);
        QTEST(tool.tipLength(), "tipLength");
        QTEST(tool.toolLength(), "toolLength");
    }

    void rotationWraps_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("by");
        QTest::addColumn<double>("angle");
        // 10 - 30 = -20 must come back as 340; a plain remainder would stay negative.
        QTest::newRow("back past zero") << 10.0 << -30.0 << 340.0;
        QTest::newRow("more than a turn") << 0.0 << 400.0 << 40.0;
        QTest::newRow("within the turn") << 100.0 << 50.0 << 150.0;
    }

    void rotationWraps()
    {
        QFETCH(double, from);
        QFETCH(double, by);
        ToolDrawer tool;
        // A new tool stands at 0, so the first turn sets the starting angle.
        tool.rotateBy(from);
        tool.rotateBy(by);
        QTEST(tool.rotationAngle(), "angle");
    }

    void flatToolHasThreeRingsConicTwo_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<QList<float>>("levels");
        // The tool is placed at Z 5 with length 15, which gives levels 5 and 20. Level 0 is
        // absolute and belongs to the flat tool alone. Each ring takes 40 vertices, or 20 lines,
        // on top of 32 that both shapes share.
        QTest::newRow("flat") << 180.0 << 32 + 40 * 3 << QList<float>{0, 5, 20};
        // The tip is 1.5 long, so the lower ring lies at 5 + 1.5 = 6.5.
        QTest::newRow("conic") << 90.0 << 32 + 40 * 2 << QList<float>{6.5, 20};
    }

    void flatToolHasThreeRingsConicTwo()
    {
        QFETCH(double, angle);
        QFETCH(QList<float>, levels);
        ToolDrawer tool;
        tool.setToolAngle(angle);
        tool.setToolPosition(QVector3D(10, 20, 5));
        QVERIFY(tool.rebuildVertices());
        QTEST(tool.vertexCount(), "vertices");
        QCOMPARE(tool.points().size(), 0);
        QList<float> found = ringLevels(tool).values();
        // QSet has no fixed order, so the levels are sorted before they are compared.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, levels);
    }

    void toolSpokesTurnWithTheSpindle()
    {
        ToolDrawer tool;
        tool.setColor(QColor(255, 0, 0));
        tool.rebuildVertices();
        // The top spoke of the first edge points along X at angle 0 and along Y at 90.
        QCOMPARE(tool.lines()[5].position, QVector3D(1.5, 0, 15));
        // The sine and cosine of 90 degrees are not exact in floating point, hence the small
        // tolerance below in place of QCOMPARE.
        tool.rotateBy(90);
        tool.rebuildVertices();
        QVERIFY((tool.lines()[5].position - QVector3D(0, 1.5, 15)).length() < 1e-5f);
        QCOMPARE(tool.lines()[5].color, QVector3D(1, 0, 0));
        QCOMPARE(tool.lines()[5].start, QVector3D(65536, 65536, 65536));
    }

    void originIsSixteenColouredLines()
    {
        OriginDrawer origin;
        QVERIFY(origin.rebuildVertices());
        QCOMPARE(origin.lines().size(), 32);
        // The ends at 9 on X, Y and Z are vertices 1, 9 and 17: eight vertices, or four lines,
        // from one axis to the next.
        QCOMPARE(origin.lines()[1].position, QVector3D(9, 0, 0));
        QCOMPARE(origin.lines()[1].color, QVector3D(1, 0, 0));
        QCOMPARE(origin.lines()[9].position, QVector3D(0, 9, 0));
        QCOMPARE(origin.lines()[9].color, QVector3D(0, 1, 0));
        QCOMPARE(origin.lines()[17].position, QVector3D(0, 0, 9));
        QCOMPARE(origin.lines()[17].color, QVector3D(0, 0, 1));
        QCOMPARE(origin.extentSize(), QVector3D(0, 0, 0));
    }

    void selectionIsOneSixPixelPoint()
    {
        SelectionDrawer selection;
        selection.setColor(QColor(0, 255, 0));
        selection.rebuildVertices();
        QCOMPARE(selection.points().size(), 1);
        // Until a position is set, the marker is still one point, parked at 65536 on all axes.
        QCOMPARE(selection.points()[0].position, QVector3D(65536, 65536, 65536));

        selection.setMarkerPosition(QVector3D(1, 2, 3));
        // The rebuild replaces the point; it does not add a second one.
        selection.rebuildVertices();
        QCOMPARE(selection.points().size(), 1);
        QCOMPARE(selection.points()[0].position, QVector3D(1, 2, 3));
        QCOMPARE(selection.points()[0].color, QVector3D(0, 1, 0));
        QCOMPARE(selection.points()[0].start, QVector3D(65536, 65536, 6));
    }
};

MIRABEL_TEST_MAIN(tst_SmallDrawers)
#include "tst_smalldrawers.moc"
