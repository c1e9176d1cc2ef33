// Finding the running job's tool on the toolpath: which segments it has passed.
#include "testsupport.h"
#include "toolpathfixture.h"

#include "drawers/toolpathprogress.h"

using toolpath::segment;

namespace {

// Three program points: a 10 mm move, an arc cut into three pieces, another 10 mm move.
QVector<PathSegment> path()
{
    QVector<PathSegment> list{segment({0, 0, 0}, {10, 0, 0}), segment({10, 0, 0}, {12, 1, 0}),
                              segment({12, 1, 0}, {13, 3, 0}), segment({13, 3, 0}, {13, 5, 0}),
                              segment({13, 5, 0}, {13, 15, 0})};
    // The three arc pieces share index 1, as they come from one program point. The array needs one
    // entry per segment in the list.
    const int pathIndexes[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < list.size(); ++i)
        list[i].pathIndex = pathIndexes[i];
    return list;
}

} // namespace

// One table drives findToolOnPath. It starts at startIndex, takes rowLine as its limit along the
// program, and returns the segment under the tool with the indexes passed on the way.
class tst_ToolpathProgress : public QObject
{
    Q_OBJECT

private slots:
    void toolFoundMarksTheSegmentsBeforeIt_data()
    {
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("rowLine");
        QTest::addColumn<QVector3D>("tool");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("segmentIndex");
        QTest::addColumn<QList<int>>("passed");
        QTest::newRow("on the first segment") << 0 << 0 << QVector3D(5, 0, 0) << true << 0 << QList<int>{};
        // (12.5, 2) is the middle of the second arc piece. Its pathIndex is 1 although rowLine is
        // 0, so the search reaches one point ahead.
        QTest::newRow("within the arc") << 0 << 0 << QVector3D(12.5, 2, 0) << true << 2 << QList<int>{0, 1};
        // Passed segments count from the start index, not from 0.
        QTest::newRow("from a later start") << 2 << 1 << QVector3D(13, 10, 0) << true << 4 << QList<int>{2, 3};
        QTest::newRow("beside the path by 0.1 mm") << 0 << 0 << QVector3D(5, 0.1f, 0) << true << 0 << QList<int>{};
        // The tool is on segment 4, but its pathIndex 2 lies beyond rowLine 0 plus one.
        QTest::newRow("not yet reached rows") << 0 << 0 << QVector3D(13, 10, 0) << false << 0 << QList<int>{};
        // Without a match the start index comes back unchanged and nothing is marked.
        QTest::newRow("off the path") << 1 << 5 << QVector3D(50, 50, 0) << false << 1 << QList<int>{};
        QTest::newRow("start past the end") << 9 << 5 << QVector3D(5, 0, 0) << false << 9 << QList<int>{};
    }

    void toolFoundMarksTheSegmentsBeforeIt()
    {
        QFETCH(int, startIndex);
        QFETCH(int, rowLine);
        QFETCH(QVector3D, tool);
        const ToolpathProgress progress = findToolOnPath(path(), startIndex, rowLine, tool);
        QTEST(progress.found, "found");
        QTEST(progress.segmentIndex, "segmentIndex");
        QTEST(progress.passed, "passed");
    }
};

MIRABEL_TEST_MAIN(tst_ToolpathProgress)
#include "tst_toolpathprogress.moc"
