#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// Streaming state of one program row; kept in 8 bits because a program may hold millions
// of rows. Values outside the named ones can be stored (setData takes any int) and read
// as "Unknown".
enum class ProgramLineState : quint8 {
    InQueue = 0,
    Sent = 1,
    Processed = 2,
    Skipped = 3,
};

// One row of a program table.
struct ProgramLine
{
    QString command;  // the line as loaded, trimmed, comments included
    ProgramLineState state = ProgramLineState::InQueue;
    QString response; // the controller's reply, empty until it arrives
    int line = 0;     // the parser's last point index after this line
    QStringList args; // the line's words; empty means not computed yet
};

// A G-code program as table rows. The last row is always the empty one in which the
// operator types a new line; loops over program rows stop before it.
class GCodeTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NumberColumn, CommandColumn, StateColumn, ResponseColumn, LineColumn, ArgsColumn,
                  ColumnCount };

    explicit GCodeTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool insertRow(int row, const QModelIndex &parent = QModelIndex());
    bool removeRow(int row, const QModelIndex &parent = QModelIndex());
    void clear();

    // Direct access for the loader and the re-parser, which fill rows without signals;
    // whatever the view shows must change through setData or the row operations.
    QList<ProgramLine> &rows() { return m_rows; }
    const QList<ProgramLine> &rows() const { return m_rows; }

    static QString stateText(ProgramLineState state);

private:
    bool isLastRow(int row) const { return row == m_rows.size() - 1; }

    QList<ProgramLine> m_rows;
    QStringList m_headers;
};
