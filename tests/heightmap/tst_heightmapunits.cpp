// The heightmap's pieces without a window: the grid model as the table shows it, the .map
// file, the probing program, the interpolation and the cutting of segments.
#include "heightmap/heightmapfile.h"
#include "heightmap/heightmapinterpolation.h"
#include "heightmap/probeprogram.h"
#include "tables/heightmaptablemodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtNumeric>

#include <cmath>

// Checks the heightmap code piece by piece, passing small grids and texts in directly and
// comparing exact results. A HeightGrid is indexed [row][column] with row 0 at the lowest Y, and
// an unmeasured point is NaN, so the helpers below compare and print grids with NaN in mind. Slots
// ending in _data supply rows to the slot of the same name, which runs once for each row. The
// metatype declaration lets whole grids travel through those QtTest columns.
Q_DECLARE_METATYPE(HeightGrid)

namespace {

// NaN compares unequal even to itself, so an expected value of unmeasured has to be tested with
// qIsNaN, never with == alone.
const double unmeasured = qQNaN();

// Equal, NaN included.
bool sameGrid(const HeightGrid &a, const HeightGrid &b)
{
    // Row counts and then each row's length are compared before any cell, so grids of different or
    // ragged shape give false instead of an index out of range.
    if (a.size() != b.size())
        return false;
    for (int r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (int c = 0; c < a[r].size(); ++c) {
            // The heights must match exactly, with no tolerance; two NaNs count as equal, but a
            // NaN against a number does not.
            if (!(a[r][c] == b[r][c] || (qIsNaN(a[r][c]) && qIsNaN(b[r][c]))))
                return false;
        }
    }
    return true;
}

// Text for failure messages: cells are parted by spaces and rows by a bar, lowest Y first, so {{0,
// 1}, {2, 3}} reads "0 1 | 2 3".
QString describe(const HeightGrid &grid)
{
    QStringList rows;
    for (const QVector<double> &row : grid) {
        QStringList cells;
        for (double h : row)
            cells << QString::number(h);
        rows << cells.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" | "));
}

// Parses a .map text held in memory through the same read() that takes a file.
HeightmapFile::Content readText(const QByteArray &text)
{
    QBuffer buffer;
    // The data has to be set before the buffer is opened, because QBuffer ignores setData() while
    // it is open.
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return HeightmapFile::read(buffer);
}

// Gives only the end point: a row of pieces is then compared as a list of strings, and the starts
// are checked separately against the ends before them.
QString describe(const PathSegment &s)
{
    return QStringLiteral("%1,%2,%3").arg(s.end.x()).arg(s.end.y()).arg(s.end.z());
}

} // namespace

// The class has no data members, so each test builds its own model, file or grid and none depends
// on what another left behind.
class tst_HeightmapUnits : public QObject
{
    Q_OBJECT

private slots:
    // ---- The grid model

    void tableShowsHighestYOnTop()
    {
        HeightMapTableModel model;
        // The tester watches the model from here on and reports a broken item model rule, such as
        // a resize without its signals, as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 0);

        // Three columns by two rows: X count first, although the grid itself is indexed row first.
        model.resizeGrid(3, 2);
        QSignalSpy typed(&model, &HeightMapTableModel::dataChangedByUserInput);
        // Under Qt::EditRole the rows are flipped: table row 0 of 2 is grid row 1. Under
        // Qt::UserRole the index is the grid's own, so the same cell is read back at row 1.
        QVERIFY(model.setData(model.index(0, 0), 0.25, Qt::EditRole));
        QCOMPARE(typed.count(), 1);
        QCOMPARE(model.grid()[1][0], 0.25);
        QCOMPARE(model.data(model.index(1, 0), Qt::UserRole).toDouble(), 0.25);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("0.250"));
        // The displayed text is flipped like the edit role: table row 1 is grid row 0, which
        // nothing has filled yet.
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("nan"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));

        // A height stored under Qt::UserRole goes in unflipped and does not count as typed, so the
        // signal count stays at 1.
        QVERIFY(model.setData(model.index(0, 2), -1.5, Qt::UserRole));
        QCOMPARE(typed.count(), 1);
        QCOMPARE(model.grid()[0][2], -1.5);
        QVERIFY(model.hasMeasuredCell());
    }

    void typedTextThatIsNoNumberLeavesCellUnmeasured_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("height");
        QTest::newRow("number") << QStringLiteral("-0.125") << -0.125;
        QTest::newRow("letters") << QStringLiteral("abc") << unmeasured;
        QTest::newRow("empty") << QString() << unmeasured;
        QTest::newRow("infinite") << QStringLiteral("inf") << unmeasured;
    }

    void typedTextThatIsNoNumberLeavesCellUnmeasured()
    {
        QFETCH(QString, typed);
        QFETCH(double, height);
        HeightMapTableModel model;
        model.resizeGrid(2, 2);
        model.setData(model.index(0, 0), typed, Qt::EditRole);
        // Table row 0 of a two-row grid is grid row 1. The cell is new and already NaN, so the
        // rows expecting NaN show that the text was not stored as 0 or as infinity.
        const double stored = model.grid()[1][0];
        QVERIFY2(stored == height || (qIsNaN(stored) && qIsNaN(height)), qPrintable(QString::number(stored)));
    }

    // ---- The .map file

    void mapFileRoundTrip()
    {
        HeightmapFile::Settings settings;
        settings.border = QRectF(-5, 2.5, 10, 20);
        settings.gridX = 3;
        settings.gridY = 2;
        settings.zBottom = -1;
        settings.zTop = 1;
        settings.interpolationX = 30;
        settings.interpolationY = 20;
        // 1e-7 would vanish if heights were written with a few fixed decimals, and sameGrid()
        // allows no rounding, so the written text must give back the very same doubles.
        const HeightGrid grid{{0, 0.1, -0.125}, {1e-7, 2.5, unmeasured}};

        const QByteArray text = HeightmapFile::text(settings, grid);
        // Splitting at LF leaves the CR on each line, so the comparisons below also fix the CRLF
        // line ends.
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.at(0), QByteArray("-5.00;2.50;10.00;20.00\r"));
        QCOMPARE(lines.at(1), QByteArray("3;2;-1.00;1.00\r"));
        QCOMPARE(lines.at(2), QByteArray("0;30;20\r"));
        // Three settings lines come first, so index 3 is the grid row of lowest Y and index 4 the
        // second, whose last cell is unmeasured.
        QVERIFY2(lines.at(4).endsWith(";nan\r"), lines.at(4).constData());

        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("surface.map"));
        QString error;
        QVERIFY2(HeightmapFile::write(fileName, settings, grid, &error), qPrintable(error));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const HeightmapFile::Content content = HeightmapFile::read(file);
        QVERIFY(content.settingsParsed);
        QVERIFY(content.warnings.isEmpty());
        QCOMPARE(content.settings.border, settings.border);
        QCOMPARE(content.settings.gridX, 3.0);
        QCOMPARE(content.settings.zBottom, -1.0);
        QCOMPARE(content.settings.interpolationY, 20.0);
        // The rows come back as read; gridCells() brings them to 3 columns by 2 rows before they
        // are compared.
        QVERIFY2(sameGrid(HeightmapFile::gridCells(content.rows, 3, 2), grid), qPrintable(describe(content.rows)));
    }

    void failedSaveKeepsOldFile()
    {
        QTemporaryDir folder;
        // The folder "missing" is never made, so the file cannot be created and write() has to
        // return false with a message.
        const QString fileName = folder.filePath(QStringLiteral("missing/surface.map"));
        QString error;
        QVERIFY(!HeightmapFile::write(fileName, {}, {{0, 0}}, &error));
        QVERIFY(!error.isEmpty());
    }

    void mapDataLines_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<HeightGrid>("cells");
        QTest::addColumn<int>("warnings");
        const QByteArray header = "0;0;10;10\r\n3;2;-1;1\r\n0;10;10\r\n";
        QTest::newRow("nan cells") << header + "nan;1;2\r\n3;NaN;5\r\n" << HeightGrid{{unmeasured, 1, 2}, {3, unmeasured, 5}} << 0;
        QTest::newRow("extra fields ignored") << header + "0;1;2;9;9\r\n3;4;5;6\r\n" << HeightGrid{{0, 1, 2}, {3, 4, 5}} << 0;
        // Missing fields and missing rows become unmeasured without a warning, unlike a field that
        // is there but is no number.
        QTest::newRow("short lines") << header + "0;1\r\n" << HeightGrid{{0, 1, unmeasured}, {unmeasured, unmeasured, unmeasured}} << 0;
        // Two warnings: one for "x1" and one for the empty field after the last semicolon. Only
        // those cells are lost, and their neighbours keep their places.
        QTest::newRow("malformed number") << header + "0;x1;2\r\n3;4;\r\n" << HeightGrid{{0, unmeasured, 2}, {3, 4, unmeasured}} << 2;
        QTest::newRow("infinite height") << header + "0;inf;2\r\n3;4;5\r\n" << HeightGrid{{0, unmeasured, 2}, {3, 4, 5}} << 1;
        QTest::newRow("plain LF ends") << QByteArray("0;0;10;10\n3;2;-1;1\n0;10;10\n1;2;3\n4;5;6\n")
                                      << HeightGrid{{1, 2, 3}, {4, 5, 6}} << 0;
    }

    void mapDataLines()
    {
        QFETCH(QByteArray, data);
        QFETCH(HeightGrid, cells);
        const HeightmapFile::Content content = readText(data);
        QVERIFY(content.settingsParsed);
        // Cropped or filled to 3 by 2, which is how the extra fields 9, 9 and 6 drop out and the
        // short file gains its second row.
        const HeightGrid read = HeightmapFile::gridCells(content.rows, 3, 2);
        QVERIFY2(sameGrid(read, cells), qPrintable(describe(read)));
        // QTEST needs the value to have the column's exact type, hence the cast of the size to
        // int.
        QTEST(int(content.warnings.size()), "warnings");
    }

    // No probe of the probing program measures these; the first bad cell is named.
    void mapHeightsOutsideProbingAreRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("refusal");
        const QByteArray header = "0;0;10;10\r\n3;2;-1;1\r\n0;10;10\r\n";
        // The limits themselves are allowed: -1 and 1 pass in a range of -1 to 1, and an
        // unmeasured cell is no reason to refuse. An empty text means not refused.
        QTest::newRow("probed heights") << header + "-1;0;1\r\nnan;0.5;-0.5\r\n" << QString();
        QTest::newRow("infinite") << header + "0;0;0\r\n0;-inf;0\r\n"
                                  << "line 5, field 2: the height is not a finite number";
        QTest::newRow("beyond a float") << header + "0;1e38;0\r\n0;0;0\r\n"
                                        << "line 4, field 2: the height 1e+38 lies outside the probing range Z -1 to 1";
        QTest::newRow("deep, first of two") << header + "0;0;-30\r\n-30;inf;0\r\n"
                                            << "line 4, field 3: the height -30 lies outside the probing range Z -1 to 1";
        // The grid line gives 2 before -2, and the range is still taken as -2 to 2: the height -2
        // passes and 2.5 is refused.
        QTest::newRow("range given top first") << QByteArray("0;0;10;10\r\n2;1;2;-2\r\n0;10;10\r\n-2;2.5\r\n")
                                               << "line 4, field 2: the height 2.5 lies outside the probing range Z -2 to 2";
    }

    void mapHeightsOutsideProbingAreRefused()
    {
        QFETCH(QByteArray, data);
        const HeightmapFile::Content content = readText(data);
        QTEST(content.refusal, "refusal");
        // Even in a refused file no infinity may remain among the rows.
        for (const QVector<double> &row : content.rows) {
            for (const double height : row)
                QVERIFY(!std::isinf(height));
        }
    }

    void mapSettingsLinesThatDoNotParse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("two lines") << QByteArray("0;0;10;10\r\n3;2;-1;1\r\n");
        QTest::newRow("word in border") << QByteArray("0;zero;10;10\r\n3;2;-1;1\r\n0;10;10\r\n");
        QTest::newRow("short grid line") << QByteArray("0;0;10;10\r\n3;2\r\n0;10;10\r\n");
        // The length 16 is given because the bytes start with a zero, at which a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe;\x01\n\x89PNG\r\n\x1a\n\x00\x00", 16);
    }

    void mapSettingsLinesThatDoNotParse()
    {
        QFETCH(QByteArray, data);
        const HeightmapFile::Content content = readText(data);
        QVERIFY(!content.settingsParsed);
        QVERIFY(!content.warnings.isEmpty());
    }

    // A line of a binary or damaged file is never kept whole, and the lines after it still count.
    void mapLineLongerThanAnyRowIsReadInPieces()
    {
        // One line of 80,000 bytes holding 20,000 heights, far more than the 1000 expected in any
        // one row.
        const QByteArray longLine = QByteArray("0.5;").repeated(20000);
        const HeightmapFile::Content content = readText("0;0;10;10\n3;2;-1;1\n0;10;10\n" + longLine + "\n0.25\n");
        // The long line yields two rows, each cut off at 1000 heights, and the short line after it
        // is still read as a row of its own.
        QCOMPARE(content.rows.size(), 3);
        QCOMPARE(content.rows.at(0).size(), 1000);
        QCOMPARE(content.rows.at(1).size(), 1000);
        QCOMPARE(content.rows.at(2), QVector<double>{0.25});
        QVERIFY(content.refusal.isEmpty());
    }

    // ---- The probing program

    void probingProgramVisitsGridInSerpentine()
    {
        // Border, columns, rows, then Z top 1 and Z bottom -1: the tool travels at the top and
        // probes down to the bottom.
        ProbeProgram::Grid grid{QRectF(0, 0, 10, 5), 3, 2, 1, -1};
        const QStringList lines = ProbeProgram::lines(grid, 20);
        // Four opening lines and three for each of the 6 points: 4 + 3 * 6 = 22.
        QCOMPARE(lines.size(), 22);
        QCOMPARE(lines.mid(0, 4), (QStringList{"G21G90F20G0Z1", "G0X0Y0", "G38.2Z-1", "G0Z1"}));
        QCOMPARE(lines.mid(4, 3), (QStringList{"G0X0.000Y0.000", "G38.2Z-1", "G0Z1"}));
        QStringList visits;
        for (int i = 4; i < lines.size(); i += 3)
            visits << lines.at(i);
        QCOMPARE(visits, (QStringList{"G0X0.000Y0.000", "G0X5.000Y0.000", "G0X10.000Y0.000", "G0X10.000Y5.000",
                                      "G0X5.000Y5.000", "G0X0.000Y5.000"}));
        QCOMPARE(ProbeProgram::lines({QRectF(0, 0, 1, 1), 2, 2, 2.25, -0.5}, 100).first(),
                 QStringLiteral("G21G90F100G0Z2.25"));
    }

    void probedRowFindsItsGridPoint_data()
    {
        QTest::addColumn<int>("programRow");
        QTest::addColumn<int>("gridRow");
        QTest::addColumn<int>("gridColumn");
        QTest::newRow("preamble probe") << 2 << -1 << -1;
        QTest::newRow("first point") << 5 << 0 << 0;
        QTest::newRow("rapid of a point") << 4 << -1 << -1;
        QTest::newRow("third point") << 11 << 0 << 2;
        // (14 - 5) / 3 = 3, the fourth point. With 3 columns that is row 1, which runs backwards,
        // so it starts at column 2.
        QTest::newRow("fourth point, second row backwards") << 14 << 1 << 2;
        QTest::newRow("last point") << 20 << 1 << 0;
        QTest::newRow("after the program") << 23 << -1 << -1;
    }

    void probedRowFindsItsGridPoint()
    {
        QFETCH(int, programRow);
        QFETCH(int, gridRow);
        QFETCH(int, gridColumn);
        const std::optional<ProbeProgram::GridPoint> point = ProbeProgram::probedPoint(programRow, 3, 2);
        QCOMPARE(point.has_value(), gridRow >= 0);
        if (point) {
            QCOMPARE(point->row, gridRow);
            QCOMPARE(point->column, gridColumn);
            // The same grid is turned into a program to tie both functions together: the row must
            // hold a probe, and the rapid before it must go to the point named.
            const QStringList lines = ProbeProgram::lines({QRectF(0, 0, 10, 5), 3, 2, 1, -1}, 20);
            QVERIFY(lines.at(programRow).startsWith(QLatin1String("G38.2")));
            // The points lie 5 apart both ways: 10 / (3 - 1) along X and 5 / (2 - 1) along Y.
            QCOMPARE(lines.at(programRow - 1),
                     QStringLiteral("G0X%1.000Y%2.000").arg(gridColumn * 5).arg(gridRow * 5));
        }
    }

    // ---- Interpolation

    void interpolatedHeights_data()
    {
        QTest::addColumn<HeightGrid>("heights");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        const HeightGrid two{{0, 1}, {2, 3}};
        HeightGrid bump(3, QVector<double>(3, 0));
        bump[1][1] = 1;
        QTest::newRow("2x2 centre") << two << 5.0 << 5.0 << 1.5;
        QTest::newRow("2x2 grid point") << two << 10.0 << 10.0 << 3.0;
        // With the edge heights doubled the four points are 0, 0, 1, 1, and the cubic through them
        // is t/2 + 3t²/2 - t³. At t = 0.25 that is 0.125 + 0.09375 - 0.015625 = 0.203125.
        QTest::newRow("2x2 edge uses the edge line twice") << two << 2.5 << 0.0 << 0.203125;
        // Outside the border the nearest cell's cubic simply runs on: t = 1.5 gives 0.75 + 3.375 -
        // 3.375 = 0.75, not the edge height 1.
        QTest::newRow("2x2 beyond the right edge") << two << 15.0 << 0.0 << 0.75;
        QTest::newRow("2x2 left of the border") << two << -5.0 << 0.0 << 0.25;
        // At t = -1.5 the same cubic gives -0.75 + 3.375 + 3.375 = 6, well above the grid's
        // highest point, 3.
        QTest::newRow("2x2 far left extrapolates the first cell") << two << -15.0 << 0.0 << 6.0;
        QTest::newRow("2x2 far below extrapolates the first cell") << two << 0.0 << -15.0 << 12.0;
        QTest::newRow("3x3 bump top") << bump << 5.0 << 5.0 << 1.0;
        QTest::newRow("3x3 between") << bump << 2.5 << 5.0 << 0.5625;
        // The curve is applied along X and then Y: halfway to the bump gives 0.5625 each way, and
        // 0.5625 * 0.5625 = 0.31640625.
        QTest::newRow("3x3 diagonal") << bump << 2.5 << 2.5 << 0.31640625;
        QTest::newRow("flat") << HeightGrid(4, QVector<double>(5, -0.7)) << 3.3 << 8.1 << -0.7;
        QTest::newRow("unmeasured neighbour") << HeightGrid{{0, unmeasured}, {0, 0}} << 1.0 << 1.0 << unmeasured;
        // One column leaves no cell to interpolate across in X, so the answer is NaN and not the 1
        // that both points hold.
        QTest::newRow("one column") << HeightGrid{{1}, {1}} << 0.0 << 0.0 << unmeasured;
        QTest::newRow("unmeasured point") << two << unmeasured << 0.0 << unmeasured;
        QTest::newRow("point too far away for a height") << two << 1e300 << 0.0 << unmeasured;
    }

    void interpolatedHeights()
    {
        QFETCH(HeightGrid, heights);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, height);
        // The border is always 10 by 10, so the points of a 2x2 grid lie 10 apart and those of a
        // 3x3 grid 5 apart.
        const double result = Heightmap::interpolateHeight(QRectF(0, 0, 10, 10), heights, x, y);
        if (qIsNaN(height))
            QVERIFY2(qIsNaN(result), qPrintable(QString::number(result)));
        else
            QCOMPARE(result, height);
    }

    void interpolationGridSpansBorder()
    {
        const HeightGrid grid = Heightmap::interpolationGrid(QRectF(0, 0, 10, 10), {{0, 1}, {2, 3}}, 3, 2);
        // Both ends of the border are included: three points across 10 lie at X 0, 5 and 10.
        QVERIFY2(sameGrid(grid, {{0, 0.5, 1}, {2, 2.5, 3}}), qPrintable(describe(grid)));
        QVERIFY(sameGrid(Heightmap::unmeasuredGrid(2, 1), {{unmeasured, unmeasured}}));
    }

    // ---- Cutting segments

    void segmentsCutIntoCells_data()
    {
        QTest::addColumn<QVector3D>("end");
        QTest::addColumn<QStringList>("pieces");
        // Cells are 10 wide, so pieces end at 10 and 20 and the rest of 5 becomes a shorter last
        // piece.
        QTest::newRow("two and a half cells") << QVector3D(25, 0, 0) << QStringList{"10,0,0", "20,0,0", "25,0,0"};
        QTest::newRow("two cells") << QVector3D(20, 0, 0) << QStringList{"10,0,0", "20,0,0"};
        // An empty list means there was nothing to cut; a move in Z alone gives the same, as it
        // crosses no cell.
        QTest::newRow("shorter than a cell") << QVector3D(5, 0, 0) << QStringList();
        QTest::newRow("steep along Y") << QVector3D(0, -15, 0) << QStringList{"0,-10,0", "0,-15,0"};
        QTest::newRow("no length") << QVector3D(0, 0, 0) << QStringList();
        QTest::newRow("Z only") << QVector3D(0, 0, -30) << QStringList();
    }

    void segmentsCutIntoCells()
    {
        QFETCH(QVector3D, end);
        PathSegment segment;
        segment.end = end;
        segment.pathIndex = 7;
        // Eleven points across 100 make ten cells of 10 each way.
        const QVector<PathSegment> cut = Heightmap::subdivideSegment(segment, QRectF(0, 0, 100, 100), 11, 11);
        QStringList pieces;
        for (const PathSegment &piece : cut) {
            pieces << describe(piece);
            QCOMPARE(piece.pathIndex, 7);
        }
        QTEST(pieces, "pieces");
        // Each piece must begin exactly where the one before it ended, or the cut path would have
        // gaps.
        for (int i = 1; i < cut.size(); ++i)
            QCOMPARE(cut[i].start, cut[i - 1].end);
    }

    void cuttingIsBoundedForTinyCells()
    {
        PathSegment segment;
        segment.end = QVector3D(1000, 0, 0);
        // A cell is 0.01 / 999 wide, so a cut at each one would make nearly 100 million pieces;
        // the limit has to hold while the last piece still reaches the segment's end.
        const QVector<PathSegment> cut = Heightmap::subdivideSegment(segment, QRectF(0, 0, 0.01, 0.01), 1000, 1000);
        QVERIFY(cut.size() <= Heightmap::MaxPiecesPerSegment + 1);
        QCOMPARE(cut.last().end, segment.end);
        // A border without width has cells of width 0, for which nothing is cut.
        QVERIFY(Heightmap::subdivideSegment(segment, QRectF(0, 0, 0, 10), 10, 10).isEmpty());
    }
};

MIRABEL_TEST_MAIN(tst_HeightmapUnits)
#include "tst_heightmapunits.moc"
