// Program editing through the real window: typing into the table, inserting and deleting
// rows, the re-parse and the tool path that follow, the unsaved-changes question after an
// edit, and the selection shown in the 3D view. Programs are opened from real files.
#include "window/frmmain.h"
#include "modalanswerer.h"
#include "parser/gcodeviewparse.h"
#include "tables/gcodetablemodel.h"
#include "testsupport.h"
#include "drawers/vertexdata.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>

using mirabel::test::ModalAnswerer;

namespace {

// Ten rows: a title, the modes, then eight moves along X, one millimetre each.
const QByteArray tenRows = "(title)\nG21 G90\nG1 X1 F100\nG1 X2\nG1 X3\nG1 X4\nG1 X5\nG1 X6\nG1 X7\nG1 X8\n";

} // namespace

class tst_Editing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<frmMain> window;
    std::unique_ptr<ModalAnswerer> answerer;
    QTemporaryDir folder;

    QTableView *table() const { return mirabel::test::findWidget<QTableView>(window.get(), "tblProgram"); }
    GCodeTableModel &model() const { return *qobject_cast<GCodeTableModel *>(table()->model()); }
    const QVector<PathSegment> &segments() const { return window->programSegments().segmentList(); }

    QStringList commands() const
    {
        QStringList list;
        for (const ProgramLine &row : model().rows())
            list << row.command;
        return list;
    }

    void openProgram(const QByteArray &content)
    {
        const QString path = folder.filePath(QStringLiteral("program.nc"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
    }

    // Types text into a command cell as the operator does: select, type, Return.
    void typeIntoRow(int row, const QString &text)
    {
        table()->setFocus();
        table()->setCurrentIndex(model().index(row, GCodeTableModel::CommandColumn));
        QTest::keyClick(table(), Qt::Key_F2);
        QPointer<QLineEdit> editor = table()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The table takes the text from the editor once it has closed.
        QTRY_VERIFY(!editor || !editor->isVisible());
    }

    void selectRows(int first, int last)
    {
        table()->setFocus();
        table()->setCurrentIndex(model().index(first, GCodeTableModel::CommandColumn));
        table()->selectionModel()->select(
            QItemSelection(model().index(first, 0), model().index(last, GCodeTableModel::ResponseColumn)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    bool highlightedUpTo(int line) const
    {
        for (const PathSegment &segment : segments()) {
            if (segment.highlight != (segment.pathIndex <= line))
                return false;
        }
        return true;
    }

private slots:
    void init()
    {
        mirabel::test::forgetSavedSettings();
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The table's shortcuts answer in the active window only; there may be no window
        // manager to make it active.
        QApplication::setActiveWindow(window.get());
        QCOMPARE(QApplication::activeWindow(), window.get());
        answerer = std::make_unique<ModalAnswerer>();
    }

    void cleanup()
    {
        // An edited program must not hold the next test up with its question.
        answerer = std::make_unique<ModalAnswerer>();
        answerer->answer(QMessageBox::No);
        window->close();
        window.reset();
        answerer.reset();
    }

    // A click on the new empty row, which is already current after a Return, followed at once
    // by "(": the table once took the key as a search for a row starting with it, jumped to
    // the title row and overwrote it. After Insert the row number cell is current, and the
    // typed line went nowhere.
    void typedCommentGoesIntoTheRowTyped_data()
    {
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<bool>("insertFirst");
        QTest::addColumn<QStringList>("commands");
        QStringList appended = QString::fromLatin1(tenRows).split('\n');
        appended.insert(10, QStringLiteral("G1 X9"));
        appended.insert(11, QStringLiteral("(note)"));
        QStringList inserted = QString::fromLatin1(tenRows).split('\n');
        inserted.insert(5, QStringLiteral("(note)"));
        QTest::newRow("click on the new row after Return") << 11 << false << appended;
        QTest::newRow("Insert after a click") << 5 << true << inserted;
    }

    void typedCommentGoesIntoTheRowTyped()
    {
        QFETCH(int, clickedRow);
        QFETCH(bool, insertFirst);
        QFETCH(QStringList, commands);
        openProgram(tenRows);
        if (!insertFirst)
            typeIntoRow(10, QStringLiteral("G1 X9"));
        const QPoint cell = table()->visualRect(model().index(clickedRow, GCodeTableModel::CommandColumn)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell);
        if (insertFirst)
            QTest::keyClick(table(), Qt::Key_Insert);
        // Each key goes where the keyboard sends it: to the widget with the focus at the time.
        for (const QChar character : QStringLiteral("(note)"))
            QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(this->commands(), commands);
    }

    // The "#" column numbers the rows; the view's own row header would show it twice.
    void rowNumberShowsOnce()
    {
        openProgram(tenRows);
        QVERIFY(!table()->verticalHeader()->isVisible());
        QVERIFY(!table()->isColumnHidden(0));
        QCOMPARE(model().data(model().index(0, 0)).toString(), QStringLiteral("1"));
    }

    // Following a row whose command cell is wider than the table (on a laptop) keeps the
    // row numbers in sight; a cell further right is still scrolled to.
    void followedRowKeepsItsNumberInSight()
    {
        openProgram(tenRows);
        table()->setColumnWidth(GCodeTableModel::CommandColumn, table()->viewport()->width() * 2);
        QScrollBar *scroll = table()->horizontalScrollBar();
        table()->setCurrentIndex(model().index(8, GCodeTableModel::CommandColumn));
        QCOMPARE(scroll->value(), scroll->minimum());
        table()->setCurrentIndex(model().index(8, GCodeTableModel::ResponseColumn));
        QVERIFY(scroll->value() > scroll->minimum());
    }

    void typingIntoTheLastRowAppendsARowAndAMove()
    {
        openProgram("G0 X0 Y0\nG1 X10 F100\n");
        QCOMPARE(segments().size(), 2);
        typeIntoRow(2, QStringLiteral("G1 Y10"));
        QCOMPARE(commands(), (QStringList{"G0 X0 Y0", "G1 X10 F100", "G1 Y10", ""}));
        QCOMPARE(segments().size(), 3);
        QCOMPARE(segments().last().end, QVector3D(10, 10, 0));
        QCOMPARE(model().rows().at(2).state, ProgramLineState::InQueue);
        // The cursor waits in the new empty row for the next line.
        QCOMPARE(table()->currentIndex(), model().index(3, GCodeTableModel::CommandColumn));
    }

    void editingACellReparses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("segmentCount");
        QTest::addColumn<QVector3D>("lastEnd");
        QTest::newRow("move changed") << "G1 X4 Y3" << 8 << QVector3D(8, 3, 0);
        QTest::newRow("move made a comment") << "(no move here)" << 7 << QVector3D(8, 0, 0);
        QTest::newRow("unit switched") << "G20 G1 X1" << 8 << QVector3D(8 * 25.4f, 0, 0);
    }

    void editingACellReparses()
    {
        QFETCH(QString, text);
        QFETCH(int, segmentCount);
        QFETCH(QVector3D, lastEnd);
        openProgram(tenRows);
        QCOMPARE(segments().size(), 8);
        typeIntoRow(3, text);
        QCOMPARE(model().rows().at(3).command, text);
        QCOMPARE(segments().size(), segmentCount);
        QCOMPARE(segments().last().end, lastEnd);
        // Every row's point index follows the new program.
        QCOMPARE(model().rows().at(9).line, segmentCount - 1);
    }

    void insertAndDelete_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("selectedRow");
        const QStringList three{"G1 X1 F100", "G1 X2", "G1 X3", ""};
        QTest::newRow("insert") << int(Qt::Key_Insert) << 1 << 1 << int(QMessageBox::NoButton)
                                << QStringList{"G1 X1 F100", "", "G1 X2", "G1 X3", ""} << 1;
        QTest::newRow("insert at the empty row") << int(Qt::Key_Insert) << 3 << 3 << int(QMessageBox::NoButton)
                                                 << QStringList{"G1 X1 F100", "G1 X2", "G1 X3", "", ""} << 3;
        QTest::newRow("delete two") << int(Qt::Key_Delete) << 0 << 1 << int(QMessageBox::Yes)
                                    << QStringList{"G1 X3", ""} << 0;
        QTest::newRow("delete answered No") << int(Qt::Key_Delete) << 0 << 1 << int(QMessageBox::No) << three << 0;
        QTest::newRow("delete with the empty row") << int(Qt::Key_Delete) << 1 << 3 << int(QMessageBox::Yes)
                                                   << QStringList{"G1 X1 F100", ""} << 1;
        QTest::newRow("delete the empty row only") << int(Qt::Key_Delete) << 3 << 3 << int(QMessageBox::Yes) << three
                                                   << 3;
    }

    void insertAndDelete()
    {
        QFETCH(int, key);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, answer);
        QFETCH(QStringList, commands);
        QFETCH(int, selectedRow);
        openProgram("G1 X1 F100\nG1 X2\nG1 X3\n");
        selectRows(first, last);
        if (answer != QMessageBox::NoButton)
            answerer->answer(QMessageBox::StandardButton(answer));
        QTest::keyClick(table(), Qt::Key(key));
        QCOMPARE(this->commands(), commands);
        if (answer != QMessageBox::NoButton)
            QCOMPARE(answerer->seen().last().text, QStringLiteral("Delete lines?"));
        QCOMPARE(table()->selectionModel()->selectedRows().value(0).row(), selectedRow);
        // The tool path is that of the rows left.
        QCOMPARE(segments().size(), commands.filter(QRegularExpression(QStringLiteral("^G1"))).size());
    }

    // A plain click selects one cell, not its row; Insert and Delete act on its row all the same.
    void insertAndDeleteAfterAPlainClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("insert") << int(Qt::Key_Insert) << QStringList{"G1 X1 F100", "", "G1 X2", "G1 X3", ""};
        QTest::newRow("delete") << int(Qt::Key_Delete) << QStringList{"G1 X1 F100", "G1 X3", ""};
    }

    void insertAndDeleteAfterAPlainClick()
    {
        QFETCH(int, key);
        QFETCH(QStringList, commands);
        openProgram("G1 X1 F100\nG1 X2\nG1 X3\n");
        const QRect cell = table()->visualRect(model().index(1, GCodeTableModel::CommandColumn));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QVERIFY(table()->selectionModel()->selectedRows().isEmpty());
        if (key == Qt::Key_Delete)
            answerer->answer(QMessageBox::Yes);
        QTest::keyClick(table(), Qt::Key(key));
        QCOMPARE(this->commands(), commands);
    }

    void editedProgramAsksBeforeItIsReplaced()
    {
        openProgram("G1 X1 F100\nG1 X2\n");
        typeIntoRow(1, QStringLiteral("G1 X20"));
        answerer->answer(QMessageBox::Cancel);
        openProgram("G0 X0\n");
        QCOMPARE(answerer->seen().value(0).text, QStringLiteral("G-Code file was changed. Save?"));
        QCOMPARE(commands(), (QStringList{"G1 X1 F100", "G1 X20", ""}));
    }

    void selectionHighlightsThePathAndPlacesTheMarker_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("down") << QList<int>{5};
        QTest::newRow("down and further down") << QList<int>{5, 8};
        QTest::newRow("down and back up") << QList<int>{8, 5};
        QTest::newRow("to the empty row") << QList<int>{10};
        QTest::newRow("back to the title") << QList<int>{6, 0};
    }

    void selectionHighlightsThePathAndPlacesTheMarker()
    {
        QFETCH(QList<int>, rows);
        openProgram(tenRows);
        // Once painted, the drawer updates just the segments that changed.
        QTRY_VERIFY(window->programSegments().segmentList().size() == 8);
        for (const int row : rows)
            table()->setCurrentIndex(model().index(row, GCodeTableModel::CommandColumn));
        const int row = qMin(rows.last(), 9);
        const int line = model().rows().at(row).line;
        QVERIFY(highlightedUpTo(line));
        // The marker stands at the end of the row's move (row 2 is the first move, to X1);
        // rows before the first move show none.
        const QVector3D expected = line >= 0 ? QVector3D(line + 1, 0, 0)
                                             : QVector3D(VertexData::marker, VertexData::marker, VertexData::marker);
        QCOMPARE(window->selectionMarkerPosition(), expected);
    }
};

MIRABEL_TEST_MAIN(tst_Editing)
#include "tst_editing.moc"
