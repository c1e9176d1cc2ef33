#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <vector>

// Streaming state of one program row; kept in 8 bits because a program may hold millions
// of rows. Values outside the named ones can be stored (setData takes any int) and read
// as "Unknown".
enum class ProgramLineState : quint8 {
    InQueue = 0,
    Sent = 1,
    Processed = 2,
    Skipped = 3,
};

// One row of a program table, as a value (the model keeps rows in a compact form of its own).
struct ProgramLine
{
    QString command;  // the line as loaded, trimmed, comments included
    ProgramLineState state = ProgramLineState::InQueue;
    QString response; // the controller's reply, empty until it arrives
    int line = 0;     // the parser's last point index after this line
    QStringList args; // the line's words
};

class GCodeTableModel;

// A read-only view of a model's rows as ProgramLine values, made on demand. Cheap to copy;
// valid while the model lives. Hot loops use the model's per-field accessors instead.
class ProgramRows
{
public:
    explicit ProgramRows(const GCodeTableModel &model) : m_model(&model) {}

    int size() const;
    int count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    ProgramLine at(int row) const;
    // The row, or a new empty row when there is none.
    ProgramLine value(int row) const;
    ProgramLine first() const { return at(0); }
    ProgramLine last() const { return at(size() - 1); }
    operator QList<ProgramLine>() const;

    class const_iterator
    {
    public:
        const_iterator(const ProgramRows *rows, int row) : m_rows(rows), m_row(row) {}
        ProgramLine operator*() const { return m_rows->at(m_row); }
        const_iterator &operator++() { ++m_row; return *this; }
        bool operator!=(const const_iterator &other) const { return m_row != other.m_row; }

    private:
        const ProgramRows *m_rows;
        int m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    const GCodeTableModel *m_model;
};

// A G-code program as table rows. The last row is always the empty one in which the
// operator types a new line; loops over program rows stop before it.
//
// Storage is compact because programs run to millions of rows: the loaded text lives in one
// UTF-8 buffer with each row a span into it, replies are kept once per distinct text, and a
// row's words are computed from its text when asked. Edited rows and rows given words of
// their own keep them on the side.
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

    // The rows as values, for reading.
    ProgramRows rows() const { return ProgramRows(*this); }

    // Per-field access for the loader, the sender and the re-parser. The setters emit
    // nothing: whatever the view shows must change through setData or the row operations.
    QString command(int row) const;
    // The same in UTF-8, without decoding it (copies of whole programs for other threads).
    QByteArray commandBytes(int row) const;
    ProgramLineState state(int row) const { return ProgramLineState(m_rows[size_t(row)].state); }
    QString response(int row) const;
    int line(int row) const { return m_rows[size_t(row)].line; }
    // The words given through setData, else the row's text without comments, split.
    QStringList words(int row) const;
    ProgramLine programLine(int row) const;
    void setState(int row, ProgramLineState state) { m_rows[size_t(row)].state = quint8(state); }
    void setResponse(int row, const QString &response);
    void setLine(int row, int line) { m_rows[size_t(row)].line = line; }
    // Every row back to InQueue without a reply, as a job reset leaves them.
    void resetStates();

    // Bulk loading without signals: reserve, then append rows at the end.
    void reserveRows(int rows, qint64 textBytes);
    void appendRow(const QString &command, int line);

    static QString stateText(ProgramLineState state);

private:
    // One row in 20 bytes. A row whose text or words are kept on the side has side > 0.
    struct Row
    {
        quint32 textOffset = 0;
        quint32 textLength = 0;
        qint32 line = 0;
        quint32 side = 0;     // 1-based index into m_sides, 0 for none
        quint16 response = 0; // index into m_responses (0 is the empty reply)
        quint8 state = quint8(ProgramLineState::InQueue);
        quint8 reserved = 0;
    };
    struct Side
    {
        QString command;
        QString response;
        QStringList words;
        bool hasCommand = false;
        bool hasResponse = false;
        bool hasWords = false;
    };

    bool isLastRow(int row) const { return row == rowCount() - 1; }
    Side &sideOf(int row);
    const Side *sideOf(int row) const;
    void setCommand(int row, const QString &command);
    void setWords(int row, const QStringList &words);
    bool storeText(Row &row, const QString &text);

    std::vector<Row> m_rows;
    std::vector<char> m_text;
    std::vector<Side> m_sides;
    QStringList m_responses;
    QHash<QString, quint16> m_responseIds;
    QStringList m_headers;
};
