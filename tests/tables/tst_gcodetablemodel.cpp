// The program table model: the cells the table shows, what may be edited, and the row
// operations with their edge cases. Qt's model tester watches resets and edits; it cannot
// watch row moves, since the "#" column is the row number and changes by design.
#include "tables/gcodetablemodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Two program rows and the trailing empty row, the way the loader leaves a program.
void fillProgram(GCodeTableModel &model)
{
    // Three empty rows are inserted, then rows 0 and 1 get their text, which leaves row 2 as the
    // trailing empty row. Many expected values below rest on these three rows.
    model.clear();
    model.insertRow(0);
    model.insertRow(0);
    model.insertRow(0);
    model.setData(model.index(0, GCodeTableModel::CommandColumn), QStringLiteral("G0 X1"));
    model.setData(model.index(1, GCodeTableModel::CommandColumn), QStringLiteral("G1 Y2 F100"));
}

// Takes the text from rows() and not from data(), so the result is what the model stores, and the
// trailing empty row appears as an empty string.
QStringList commands(const GCodeTableModel &model)
{
    QStringList result;
    for (const ProgramLine &row : model.rows())
        result << row.command;
    return result;
}

// A program the way the loader fills a model: rows appended with their point index, then
// the trailing empty row.
const QStringList loadedCommands{"G21 G90 (setup)", "(title only)", "g1x5 ; note", "G2 X10 R5", "M30"};

// The point indexes are 0, 10, 20, 30 and 40, so they differ from the row numbers and show whether
// an index stays with its line when rows are inserted or removed.
void loadProgram(GCodeTableModel &model)
{
    model.clear();
    for (int row = 0; row < loadedCommands.size(); ++row)
        model.appendRow(loadedCommands.at(row), 10 * row);
    model.appendRow(QString(), 0);
}

// Edits given as "edit ROW TEXT", "insert ROW" or "remove ROW", applied through the model's
// public operations as the table view and the editor apply them.
void applyEdits(GCodeTableModel &model, const QStringList &edits)
{
    // Edits run in order, and each row number refers to the table as the earlier edits left it.
    // The text is everything after the second space, so "edit 1 G0 Z5 (lift)" puts "G0 Z5 (lift)"
    // into row 1. Any verb other than edit and insert removes the row.
    for (const QString &edit : edits) {
        const QString verb = edit.section(QLatin1Char(' '), 0, 0);
        const int row = edit.section(QLatin1Char(' '), 1, 1).toInt();
        if (verb == QLatin1String("edit"))
            QVERIFY(model.setData(model.index(row, GCodeTableModel::CommandColumn),
                                  edit.section(QLatin1Char(' '), 2)));
        else if (verb == QLatin1String("insert"))
            QVERIFY(model.insertRow(row));
        else
            QVERIFY(model.removeRow(row));
    }
}

// One readable line per row: text | words | point index.
QStringList describe(const GCodeTableModel &model)
{
    // Row 3 of the loaded program reads "G2 X10 R5 | G2,X10,R5 | 30". A row without words keeps
    // both separators, so it has two spaces between them.
    QStringList rows;
    for (const ProgramLine &row : model.rows())
        rows << row.command + " | " + row.args.join(QLatin1Char(',')) + " | " + QString::number(row.line);
    return rows;
}

} // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test of the same name. Every test builds its own model, so none depends on the order
// they run in.
class tst_GCodeTableModel : public QObject
{
    Q_OBJECT

private slots:
    // The tester is attached before clear() and insertRow(), so it checks the signals of both. The
    // only row is also the last one, and the last row shows neither a number nor a state.
    void resetModelHasOneEmptyRow()
    {
        GCodeTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.clear();
        QVERIFY(model.insertRow(0));

        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.data(model.index(0, 0)), QVariant(QString()));
        QCOMPARE(model.data(model.index(0, 2)), QVariant(QString()));
        QCOMPARE(model.data(model.index(0, 1)), QVariant(QString()));
        QCOMPARE(model.data(model.index(0, 4)), QVariant(0));
        // The empty State cell is only how the last row is shown; the stored state is InQueue, as
        // on any fresh row.
        QCOMPARE(model.rows().at(0).state, ProgramLineState::InQueue);
        QVERIFY(model.rows().at(0).args.isEmpty());
    }

    // The number shown is the row index plus one, so row 1 reads "2", while the trailing row 2
    // reads empty. A role the model does not serve, here the tool tip, gives an invalid variant.
    void programRowsShowNumberAndState()
    {
        GCodeTableModel model;
        fillProgram(model);
        QCOMPARE(model.data(model.index(0, 0)), QVariant(QStringLiteral("1")));
        QCOMPARE(model.data(model.index(1, 0)), QVariant(QStringLiteral("2")));
        QCOMPARE(model.data(model.index(1, 2)), QVariant(QStringLiteral("In queue")));
        QCOMPARE(model.data(model.index(2, 0)), QVariant(QString()));
        QCOMPARE(model.data(model.index(0, 1), Qt::EditRole), QVariant(QStringLiteral("G0 X1")));
        QCOMPARE(model.data(model.index(0, 1), Qt::ToolTipRole), QVariant());
    }

    void textAlignment()
    {
        GCodeTableModel model;
        fillProgram(model);
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignHCenter | Qt::AlignVCenter));
        // Columns 1 to 5 are centred vertically only; the exact comparison also fails if a
        // horizontal flag is added.
        for (int column = 1; column < 6; ++column)
            QCOMPARE(model.data(model.index(0, column), Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignVCenter));
    }

    // Each case writes value into one cell of row 0, and shown is what the cell reads afterwards.
    // For a refused write that is the old content: "1" in the number column, "G0 X1" in the
    // command column.
    void setData_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("shown");

        const int edit = Qt::EditRole;
        QTest::newRow("number refused") << 0 << edit << QVariant(QStringLiteral("9")) << false
                                        << QVariant(QStringLiteral("1"));
        QTest::newRow("command") << 1 << edit << QVariant(QStringLiteral("G2 X3")) << true
                                 << QVariant(QStringLiteral("G2 X3"));
        QTest::newRow("command from a number") << 1 << edit << QVariant(42) << true
                                               << QVariant(QStringLiteral("42"));
        QTest::newRow("display role refused") << 1 << int(Qt::DisplayRole)
                                              << QVariant(QStringLiteral("M3")) << false
                                              << QVariant(QStringLiteral("G0 X1"));
        // States are written as integers and read back as words.
        QTest::newRow("state sent") << 2 << edit << QVariant(1) << true << QVariant(QStringLiteral("Sent"));
        QTest::newRow("state processed") << 2 << edit << QVariant(2) << true
                                         << QVariant(QStringLiteral("Processed"));
        QTest::newRow("state skipped") << 2 << edit << QVariant(3) << true
                                       << QVariant(QStringLiteral("Skipped"));
        // A number without a known state is still accepted and stored; only its text falls back to
        // "Unknown".
        QTest::newRow("state 7 unknown") << 2 << edit << QVariant(7) << true
                                         << QVariant(QStringLiteral("Unknown"));
        QTest::newRow("response") << 3 << edit << QVariant(QStringLiteral("error:20")) << true
                                  << QVariant(QStringLiteral("error:20"));
        QTest::newRow("line") << 4 << edit << QVariant(17) << true << QVariant(17);
        QTest::newRow("args") << 5 << edit << QVariant(QStringList{"G0", "X1"}) << true
                              << QVariant(QStringList{"G0", "X1"});
        // An invalid variant counts as an empty list of words, not as a refused write.
        QTest::newRow("args invalid clears") << 5 << edit << QVariant() << true
                                             << QVariant(QStringList());
    }

    void setData()
    {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(QVariant, shown);

        GCodeTableModel model;
        fillProgram(model);
        // Gives row 0 words for the clearing case to remove. It comes before the spy is created,
        // so its own signal is not counted below.
        model.setData(model.index(0, 5), QStringList{"G0", "X1"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&model, &GCodeTableModel::dataChanged);
        const QModelIndex index = model.index(0, column);

        QCOMPARE(model.setData(index, value, role), accepted);
        QCOMPARE(model.data(index), shown);
        // An accepted write announces exactly one change, whose two corners are both the written
        // cell; a refused write announces none.
        QCOMPARE(changed.count(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(changed.at(0).at(0).toModelIndex(), index);
            QCOMPARE(changed.at(0).at(1).toModelIndex(), index);
        }
    }

    // The text is 600,000 characters long. The display role returns a shortened form so that the
    // view need not lay out all of it, while the edit role must return the whole text, or opening
    // an editor on the cell would cut the program line.
    void hugeLinesAreShownCutButKeptWhole()
    {
        GCodeTableModel model;
        fillProgram(model);
        const QString huge = QStringLiteral("G1X1Y2").repeated(100000);
        model.setData(model.index(0, 1), huge);
        model.setData(model.index(0, 3), huge);
        for (int column : {1, 3}) {
            const QString shown = model.data(model.index(0, column)).toString();
            QVERIFY(shown.size() < 2000);
            // The last shown character is left out of the comparison, since it may mark the cut;
            // everything before it must be the start of the real text.
            QVERIFY(huge.startsWith(shown.chopped(1)));
            QCOMPARE(model.data(model.index(0, column), Qt::EditRole).toString(), huge);
        }
        QCOMPARE(model.rows().at(0).command, huge);
    }

    // A plain QModelIndex is not updated when rows go. This one still says row 2 after two of the
    // three rows are removed, so the model has to check the row itself before reading or writing.
    void setDataOnStaleOrForeignIndexIsRefused()
    {
        GCodeTableModel model;
        fillProgram(model);
        const QModelIndex stale = model.index(2, 1);
        model.removeRows(1, 2);
        QVERIFY(!model.setData(stale, QStringLiteral("M5")));
        QCOMPARE(model.data(stale), QVariant());
        QVERIFY(!model.setData(QModelIndex(), QStringLiteral("M5")));
    }

    void insertRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("after");

        // With three rows, positions 0 to 3 are valid. Position 3 adds a second empty row after
        // the trailing one, while 4 and -1 leave the table as it was and emit nothing.
        QTest::newRow("at the top") << 0 << true << QStringList{"", "G0 X1", "G1 Y2 F100", ""};
        QTest::newRow("in the middle") << 1 << true << QStringList{"G0 X1", "", "G1 Y2 F100", ""};
        QTest::newRow("at rowCount appends") << 3 << true << QStringList{"G0 X1", "G1 Y2 F100", "", ""};
        QTest::newRow("beyond rowCount refused") << 4 << false << QStringList{"G0 X1", "G1 Y2 F100", ""};
        QTest::newRow("negative refused") << -1 << false << QStringList{"G0 X1", "G1 Y2 F100", ""};
    }

    void insertRow()
    {
        QFETCH(int, row);
        QFETCH(bool, accepted);
        QFETCH(QStringList, after);

        GCodeTableModel model;
        fillProgram(model);
        QSignalSpy inserted(&model, &GCodeTableModel::rowsInserted);

        QCOMPARE(model.insertRow(row), accepted);
        QCOMPARE(commands(model), after);
        QCOMPARE(inserted.count(), accepted ? 1 : 0);
        if (accepted) {
            // The new row must carry nothing over from its neighbours: it is queued, with point
            // index 0, no response and no words.
            const ProgramLine &fresh = model.rows().at(row);
            QCOMPARE(fresh.state, ProgramLineState::InQueue);
            QCOMPARE(fresh.line, 0);
            QVERIFY(fresh.response.isEmpty() && fresh.args.isEmpty());
        }
    }

    // The range asked for is cut to the rows that exist, and removals is the number of rowsRemoved
    // signals: one for a whole range, none when nothing is left to remove.
    void removeRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("removals");

        QTest::newRow("one") << 0 << 1 << QStringList{"G1 Y2 F100", ""} << 1;
        QTest::newRow("limited to the rows that exist") << 1 << 10 << QStringList{"G0 X1"} << 1;
        // Row 1 plus INT_MAX does not fit in an int, so this case fails if the end of the range is
        // computed before the count is limited.
        QTest::newRow("count of INT_MAX") << 1 << INT_MAX << QStringList{"G0 X1"} << 1;
        QTest::newRow("beyond the end") << 3 << 1 << QStringList{"G0 X1", "G1 Y2 F100", ""} << 0;
        QTest::newRow("zero count") << 0 << 0 << QStringList{"G0 X1", "G1 Y2 F100", ""} << 0;
        // Rows -1 and 0 are asked for; only row 0 exists, so one row goes.
        QTest::newRow("negative start") << -1 << 2 << QStringList{"G1 Y2 F100", ""} << 1;
    }

    void removeRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(QStringList, after);
        QFETCH(int, removals);

        GCodeTableModel model;
        fillProgram(model);
        QSignalSpy removed(&model, &GCodeTableModel::rowsRemoved);

        // Success is reported in every case, including those that remove nothing.
        QVERIFY(model.removeRows(row, count));
        QCOMPARE(commands(model), after);
        QCOMPARE(removed.count(), removals);
    }

    // Row 5 does not exist and nothing changes, yet the call returns true. The trailing empty row
    // can be removed like any other, and the model does not put a new one back.
    void removeRowOfMissingRowStillSucceeds()
    {
        GCodeTableModel model;
        fillProgram(model);
        QVERIFY(model.removeRow(5));
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(model.removeRow(2));
        QCOMPARE(commands(model), (QStringList{"G0 X1", "G1 Y2 F100"}));
    }

    void headerData_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");

        const int horizontal = Qt::Horizontal;
        const int display = Qt::DisplayRole;
        const QStringList labels{"#", "Command", "State", "Response", "Line", "Args"};
        for (int section = 0; section < labels.size(); ++section)
            QTest::addRow("label %d", section) << section << horizontal << display << QVariant(labels.at(section));
        // The six columns are sections 0 to 5, so 6 is the first one without a label.
        QTest::newRow("past the last column") << 6 << horizontal << display << QVariant();
        QTest::newRow("vertical 0 reads 1") << 0 << int(Qt::Vertical) << display << QVariant(QStringLiteral("1"));
        // Vertical labels count from one: section 41 reads "42".
        QTest::newRow("vertical 41") << 41 << int(Qt::Vertical) << display << QVariant(QStringLiteral("42"));
        QTest::newRow("other role") << 1 << horizontal << int(Qt::ToolTipRole) << QVariant();
    }

    void headerData()
    {
        QFETCH(int, section);
        QFETCH(int, orientation);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        // The model is left without rows, so the labels, even the one for section 41, must not
        // depend on the row count.
        GCodeTableModel model;
        QCOMPARE(model.headerData(section, Qt::Orientation(orientation), role), expected);
    }

    // The flags limit what the user can edit in a view. They do not limit code: setData() above
    // also accepts the state, response, line and args columns.
    void onlyTheCommandIsEditable()
    {
        GCodeTableModel model;
        fillProgram(model);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        for (int column = 0; column < 6; ++column) {
            const Qt::ItemFlags flags = model.flags(model.index(0, column));
            QVERIFY(flags & Qt::ItemIsEnabled);
            QCOMPARE(bool(flags & Qt::ItemIsEditable), column == 1);
        }
    }

    void compactRowsReadAsStored_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("rows");

        // Words leave out comments, both in parentheses and after a semicolon, so "(title only)"
        // has none. They keep their case: "g1x5" splits into g1 and x5.
        const QStringList loaded{"G21 G90 (setup) | G21,G90 | 0", "(title only) |  | 10",
                                 "g1x5 ; note | g1,x5 | 20", "G2 X10 R5 | G2,X10,R5 | 30",
                                 "M30 | M30 | 40", " |  | 0"};
        QTest::newRow("as loaded") << QStringList() << loaded;
        // Editing replaces the text and its words but keeps the point index, here 10.
        QTest::newRow("edited row")
            << QStringList{"edit 1 G0 Z5 (lift)"}
            << QStringList{loaded.at(0), "G0 Z5 (lift) | G0,Z5 | 10", loaded.at(2), loaded.at(3),
                           loaded.at(4), loaded.at(5)};
        // The row must read exactly as loaded again, with nothing left from the M5 in between.
        QTest::newRow("edited back to its original text")
            << QStringList{"edit 2 M5", "edit 2 g1x5 ; note"} << loaded;
        // Inserting at 1 and filling that row moves the old rows down, so "remove 3" takes out the
        // loaded row 2, "g1x5 ; note". Six rows are left, and "insert 5" puts an empty row just
        // before the trailing one. The new rows have point index 0.
        QTest::newRow("inserted and deleted rows")
            << QStringList{"insert 1", "edit 1 M3 S1000", "remove 3", "insert 5"}
            << QStringList{loaded.at(0), "M3 S1000 | M3,S1000 | 0", loaded.at(1), loaded.at(3),
                           loaded.at(4), " |  | 0", loaded.at(5)};
        // Row 0 is removed five times because the rows below move up after each removal; the
        // trailing empty row is what remains.
        QTest::newRow("every row removed but the last")
            << QStringList{"remove 0", "remove 0", "remove 0", "remove 0", "remove 0"}
            << QStringList{loaded.at(5)};
    }

    void compactRowsReadAsStored()
    {
        QFETCH(QStringList, edits);
        QFETCH(QStringList, rows);
        GCodeTableModel model;
        loadProgram(model);
        applyEdits(model, edits);
        QCOMPARE(describe(model), rows);
        // The table's cells and the direct accessors must agree on every row, whatever edits came
        // before.
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.data(model.index(row, GCodeTableModel::CommandColumn)).toString(),
                     model.command(row));
            QCOMPARE(model.data(model.index(row, GCodeTableModel::ArgsColumn)).toStringList(),
                     model.words(row));
        }
    }

    // Replies repeat on every row of a job; each row still reads its own.
    void repliesAndStatesStayPerRow()
    {
        GCodeTableModel model;
        loadProgram(model);
        // Rows 0 to 3 get a reply, and row 2 a different one, so a reply read from the wrong row
        // shows up. Row 4 gets none and must read empty.
        for (int row = 0; row < 4; ++row)
            model.setData(model.index(row, GCodeTableModel::ResponseColumn),
                          row == 2 ? QStringLiteral("error:20") : QStringLiteral("ok"));
        model.setState(1, ProgramLineState::Processed);
        QCOMPARE(model.response(0), QStringLiteral("ok"));
        QCOMPARE(model.response(2), QStringLiteral("error:20"));
        QCOMPARE(model.response(4), QString());
        QCOMPARE(model.rows().at(1).state, ProgramLineState::Processed);
        // Resetting puts every row back in the queue and also clears the replies, but leaves the
        // program text alone.
        model.resetStates();
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.state(row), ProgramLineState::InQueue);
            QVERIFY(model.response(row).isEmpty());
        }
        QCOMPARE(model.command(3), QStringLiteral("G2 X10 R5"));
    }

    // The comment mixes characters beyond Latin-1 with one inside it, so storing the text in a
    // single-byte form would lose some of it. The T1 within the parentheses is not a word; only
    // the M6 and T1 after them are.
    void textOutsideLatin1IsKept()
    {
        GCodeTableModel model;
        const QString text = QStringLiteral("(\u5200\u5177 T1 \u00e9) M6 T1");
        model.appendRow(text, 3);
        QCOMPARE(model.command(0), text);
        QCOMPARE(model.words(0), (QStringList{"M6", "T1"}));
    }

    // Unlike a loaded program, a cleared model has no trailing empty row. The clearing is
    // announced as a single reset, and cell 0, 0 then reads as an invalid variant.
    void clearLeavesNoRows()
    {
        GCodeTableModel model;
        fillProgram(model);
        QSignalSpy reset(&model, &GCodeTableModel::modelReset);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.data(model.index(0, 0)), QVariant());
    }
};

// The test class is declared in this source file, so the moc output has to be included after it;
// without that, the meta-object that Q_OBJECT declares would have no definition.
MIRABEL_TEST_MAIN(tst_GCodeTableModel)
#include "tst_gcodetablemodel.moc"
