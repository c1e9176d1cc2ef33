// The three heightmap drawers' vertices, built without GL.
#include "drawers/heightmapborderdrawer.h"
#include "drawers/heightmapgriddrawer.h"
#include "drawers/heightmapinterpolationdrawer.h"
#include "testsupport.h"

#include <QColor>
#include <QtNumeric>

namespace {

// "x,y,z-x,y,z" per line.
QStringList lineTexts(const QVector<VertexData> &lines)
{
    // Vertices are taken in pairs, one pair per line; an empty list gives no texts. Numbers print
    // with six significant digits, so a float such as -0.2f reads "-0.2" and the expected strings
    // need no tolerance.
    QStringList texts;
    auto point = [](const QVector3D &p) { return QStringLiteral("%1,%2,%3").arg(p.x()).arg(p.y()).arg(p.z()); };
    for (int i = 0; i + 1 < lines.size(); i += 2)
        texts << point(lines[i].position) + QLatin1Char('-') + point(lines[i + 1].position);
    return texts;
}

int countColored(const QVector<VertexData> &vertices, const QVector3D &color)
{
    // Colours are compared exactly. The cast is there because QCOMPARE wants both sides of one
    // type and count_if returns a wider one.
    return int(std::count_if(vertices.begin(), vertices.end(), [&](const VertexData &v) { return v.color == color; }));
}

// In the grid, blue marks lines between measured neighbours and orange the posts of unmeasured
// nodes.
const QVector3D blue(0, 0, 1);
const QVector3D orange(1, 0.6f, 0);

} // namespace

// The drawers get their input through setters and turn it into vertices at the next
// rebuildVertices. Models and height data are passed by pointer, so the tests declare them before
// the drawer that reads them.
class tst_HeightmapDrawers : public QObject
{
    Q_OBJECT

private slots:
    void borderOutlinesRectangle()
    {
        HeightMapBorderDrawer border;
        // Position and size, not two corners: X runs from 10 to 110 and Y from 20 to 70.
        border.setBorderRect(QRectF(10, 20, 100, 50));
        QVERIFY(border.rebuildVertices());
        QCOMPARE(lineTexts(border.lines()),
                 (QStringList{"10,20,0-10,70,0", "10,70,0-110,70,0", "110,70,0-110,20,0", "110,20,0-10,20,0"}));
        QCOMPARE(countColored(border.lines(), QVector3D(1, 0, 0)), 8);
        // The border reports no size of its own although it has lines.
        QCOMPARE(border.extentSize(), QVector3D());
    }

    void unmeasuredNodesArePostsMeasuredOnesPoints()
    {
        HeightMapTableModel model;
        // Three columns and two rows over 10 x 5 mm put the nodes 10 / (3 - 1) = 5 apart in X and
        // 5 / (2 - 1) = 5 apart in Y.
        model.resizeGrid(3, 2);
        HeightMapGridDrawer grid;
        grid.setModel(&model);
        grid.setBorderRect(QRectF(0, 0, 10, 5));
        grid.setZTop(1);
        grid.setZBottom(-1);
        grid.rebuildVertices();
        QCOMPARE(grid.points().size(), 0);
        QCOMPARE(lineTexts(grid.lines()),
                 (QStringList{"0,0,1-0,0,-1", "5,0,1-5,0,-1", "10,0,1-10,0,-1", "0,5,1-0,5,-1", "5,5,1-5,5,-1",
                              "10,5,1-10,5,-1"}));
        QCOMPARE(countColored(grid.lines(), orange), 12);

        // Row 0, column 1 is the node at X5 Y0. Once it has a height, it becomes a point at that
        // height.
        model.setData(model.index(0, 1), 0.5, Qt::UserRole);
        grid.rebuildVertices();
        QCOMPARE(grid.points().size(), 1);
        QCOMPARE(grid.points().first().position, QVector3D(5, 0, 0.5));
        QCOMPARE(grid.points().first().start.z(), 4.0f);
        // A measured node without a measured neighbour has nothing to be joined to.
        QCOMPARE(countColored(grid.lines(), blue), 0);

        // The node next to it is now measured as well, which adds one joining line, two vertices.
        model.setData(model.index(0, 2), 0.25, Qt::UserRole);
        grid.rebuildVertices();
        QCOMPARE(countColored(grid.lines(), blue), 2);
    }

    // A single column leaves no gap to spread the width over, 10 / (1 - 1), so its nodes stand on
    // the left edge, X 3.
    void oneColumnGridStandsAtBorderX()
    {
        HeightMapTableModel model;
        model.resizeGrid(1, 2);
        HeightMapGridDrawer grid;
        grid.setModel(&model);
        grid.setBorderRect(QRectF(3, 0, 10, 5));
        grid.rebuildVertices();
        for (const VertexData &v : grid.lines())
            QCOMPARE(v.position.x(), 3.0f);
    }

    void interpolationColouredByHeight()
    {
        // Rows run along Y and columns along X. The NaN corner removes the two lines that touch
        // it, leaving the bottom row and the left column.
        const HeightGrid data{{-0.2, 0.05}, {0.3, qQNaN()}};
        HeightMapInterpolationDrawer drawer;
        drawer.setBorderRect(QRectF(0, 0, 10, 10));
        drawer.setInterpolationData(&data);
        drawer.rebuildVertices();
        QCOMPARE(lineTexts(drawer.lines()), (QStringList{"0,0,-0.2-10,0,0.05", "0,0,-0.2-0,10,0.3"}));
        auto hueOf = [](const VertexData &v) { return QColor::fromRgbF(v.color.x(), v.color.y(), v.color.z()).hsvHueF(); };
        // Hue goes from 0.67 at the lowest height to 0 at the highest, with NaN left out of the
        // range. 0.05 lies half way between -0.2 and 0.3, hence 0.335. Rounding to thousandths
        // absorbs the loss from converting to RGB and back.
        QCOMPARE(qRound(hueOf(drawer.lines()[0]) * 1000), 670);
        QCOMPARE(qRound(hueOf(drawer.lines()[1]) * 1000), 335);
        QCOMPARE(qRound(hueOf(drawer.lines()[3]) * 1000), 0);
    }

    void unmeasuredInterpolationDrawsNothing()
    {
        // With NaN alone there is neither a lowest nor a highest height.
        const HeightGrid unmeasured(3, QVector<double>(3, qQNaN()));
        HeightMapInterpolationDrawer drawer;
        drawer.setInterpolationData(&unmeasured);
        drawer.rebuildVertices();
        QVERIFY(drawer.lines().isEmpty());
        // Equal heights make a range of 0, which must not suppress the lines: a 2 x 2 grid still
        // gives four.
        const HeightGrid flat(2, QVector<double>(2, 1.0));
        drawer.setInterpolationData(&flat);
        drawer.rebuildVertices();
        QCOMPARE(drawer.lines().size(), 8);
        // Detaching the data empties the list at the next rebuild.
        drawer.setInterpolationData(nullptr);
        drawer.rebuildVertices();
        QVERIFY(drawer.lines().isEmpty());
    }
};

MIRABEL_TEST_MAIN(tst_HeightmapDrawers)
#include "tst_heightmapdrawers.moc"
