#include "tables/gcodetablemodel.h"

#include "parser/gcodepreprocessorutils.h"

#include <limits>

namespace {

// Laying out a cell costs time in proportion to its text, and a damaged or binary file can
// hold one line of megabytes: shown in full it would stall every repaint of the table for
// seconds. Real program lines are far shorter (controllers take a few hundred characters),
// so only the display is cut; editing and everything else gets the whole text.
constexpr int displayedTextLimit = 1024;

QString displayed(const QString &text)
{
    if (text.size() <= displayedTextLimit)
        return text;
    return text.left(displayedTextLimit) + QChar(0x2026);
}

constexpr quint16 responseInSide = std::numeric_limits<quint16>::max();

// UTF-8 of the text appended to out; programs are nearly all ASCII, which takes the short way.
void appendUtf8(std::vector<char> &out, const QString &text)
{
    const QChar *chars = text.constData();
    const int length = text.size();
    int i = 0;
    while (i < length && chars[i].unicode() < 0x80)
        out.push_back(char(chars[i++].unicode()));
    if (i < length) {
        const QByteArray rest = text.midRef(i).toUtf8();
        out.insert(out.end(), rest.cbegin(), rest.cend());
    }
}

} // namespace

int ProgramRows::size() const
{
    return m_model->rowCount();
}

ProgramLine ProgramRows::at(int row) const
{
    return m_model->programLine(row);
}

ProgramLine ProgramRows::value(int row) const
{
    return row >= 0 && row < size() ? at(row) : ProgramLine();
}

ProgramRows::operator QList<ProgramLine>() const
{
    QList<ProgramLine> list;
    list.reserve(size());
    for (int row = 0; row < size(); ++row)
        list.append(at(row));
    return list;
}

GCodeTableModel::GCodeTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_responses{QString()}
    , m_headers{tr("#"), tr("Command"), tr("State"), tr("Response"), tr("Line"), tr("Args")}
{
}

// A cell has no children: generic model users (proxies, accessibility) walk into any
// index that claims rows, so a valid parent has none.
int GCodeTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GCodeTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QString GCodeTableModel::stateText(ProgramLineState state)
{
    switch (state) {
    case ProgramLineState::InQueue:
        return tr("In queue");
    case ProgramLineState::Sent:
        return tr("Sent");
    case ProgramLineState::Processed:
        return tr("Processed");
    case ProgramLineState::Skipped:
        return tr("Skipped");
    }
    return tr("Unknown");
}

const GCodeTableModel::Side *GCodeTableModel::sideOf(int row) const
{
    const quint32 side = m_rows[size_t(row)].side;
    return side == 0 ? nullptr : &m_sides[side - 1];
}

GCodeTableModel::Side &GCodeTableModel::sideOf(int row)
{
    Row &record = m_rows[size_t(row)];
    if (record.side == 0) {
        m_sides.emplace_back();
        record.side = quint32(m_sides.size());
    }
    return m_sides[record.side - 1];
}

QString GCodeTableModel::command(int row) const
{
    const Side *side = sideOf(row);
    if (side && side->hasCommand)
        return side->command;
    const Row &record = m_rows[size_t(row)];
    if (record.textLength == 0)
        return QString();
    return QString::fromUtf8(m_text.data() + record.textOffset, int(record.textLength));
}

QByteArray GCodeTableModel::commandBytes(int row) const
{
    const Side *side = sideOf(row);
    if (side && side->hasCommand)
        return side->command.toUtf8();
    const Row &record = m_rows[size_t(row)];
    return QByteArray(m_text.data() + record.textOffset, int(record.textLength));
}

QString GCodeTableModel::response(int row) const
{
    const quint16 id = m_rows[size_t(row)].response;
    if (id == responseInSide)
        return sideOf(row)->response;
    return m_responses.at(id);
}

QStringList GCodeTableModel::words(int row) const
{
    const Side *side = sideOf(row);
    if (side && side->hasWords)
        return side->words;
    return GcodePreprocessorUtils::splitWords(GcodePreprocessorUtils::stripComments(command(row)));
}

ProgramLine GCodeTableModel::programLine(int row) const
{
    ProgramLine line;
    line.command = command(row);
    line.state = state(row);
    line.response = response(row);
    line.line = this->line(row);
    line.args = words(row);
    return line;
}

// Replies are few distinct texts ("ok", a handful of errors) repeated on every row of a job,
// so each is kept once; the rare row beyond the table's reach keeps its own.
void GCodeTableModel::setResponse(int row, const QString &response)
{
    auto found = m_responseIds.constFind(response);
    quint16 id;
    if (response.isEmpty()) {
        id = 0;
    } else if (found != m_responseIds.constEnd()) {
        id = found.value();
    } else if (m_responses.size() < responseInSide) {
        id = quint16(m_responses.size());
        m_responses.append(response);
        m_responseIds.insert(response, id);
    } else {
        Side &side = sideOf(row);
        side.response = response;
        side.hasResponse = true;
        id = responseInSide;
    }
    m_rows[size_t(row)].response = id;
}

void GCodeTableModel::resetStates()
{
    for (Row &row : m_rows) {
        row.state = quint8(ProgramLineState::InQueue);
        row.response = 0;
    }
}

// False when the buffer's 32-bit offsets cannot reach the text; the caller keeps it aside.
bool GCodeTableModel::storeText(Row &row, const QString &text)
{
    const size_t before = m_text.size();
    appendUtf8(m_text, text);
    const size_t length = m_text.size() - before;
    if (m_text.size() > std::numeric_limits<quint32>::max()) {
        m_text.resize(before);
        return false;
    }
    row.textOffset = quint32(length == 0 ? 0 : before);
    row.textLength = quint32(length);
    return true;
}

void GCodeTableModel::reserveRows(int rows, qint64 textBytes)
{
    m_rows.reserve(m_rows.size() + size_t(qMax(rows, 0)));
    m_text.reserve(m_text.size() + size_t(qBound<qint64>(0, textBytes, std::numeric_limits<quint32>::max())));
}

void GCodeTableModel::appendRow(const QString &command, int line)
{
    m_rows.emplace_back();
    Row &record = m_rows.back();
    record.line = line;
    if (!storeText(record, command))
        setCommand(int(m_rows.size()) - 1, command);
}

// An edited row keeps its new text on the side; its words follow the text from now on.
void GCodeTableModel::setCommand(int row, const QString &command)
{
    Side &side = sideOf(row);
    side.command = command;
    side.hasCommand = true;
    side.words.clear();
    side.hasWords = false;
}

void GCodeTableModel::setWords(int row, const QStringList &words)
{
    Side &side = sideOf(row);
    side.words = words;
    side.hasWords = true;
}

QVariant GCodeTableModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= rowCount() || index.column() < 0
        || index.column() >= ColumnCount)
        return QVariant();

    if (role == Qt::TextAlignmentRole) {
        if (index.column() == NumberColumn)
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        return int(Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();

    const int row = index.row();
    switch (index.column()) {
    case NumberColumn:
        return isLastRow(row) ? QString() : QString::number(row + 1);
    case CommandColumn:
        return role == Qt::DisplayRole ? displayed(command(row)) : command(row);
    case StateColumn:
        return isLastRow(row) ? QString() : stateText(state(row));
    case ResponseColumn:
        return role == Qt::DisplayRole ? displayed(response(row)) : response(row);
    case LineColumn:
        return line(row);
    case ArgsColumn:
        return words(row);
    }
    return QVariant();
}

bool GCodeTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;

    const int row = index.row();
    switch (index.column()) {
    case CommandColumn:
        setCommand(row, value.toString());
        break;
    case StateColumn:
        setState(row, static_cast<ProgramLineState>(value.toInt()));
        break;
    case ResponseColumn:
        setResponse(row, value.toString());
        break;
    case LineColumn:
        setLine(row, value.toInt());
        break;
    case ArgsColumn:
        setWords(row, value.toStringList());
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant GCodeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    if (section < 0 || section >= m_headers.size())
        return QVariant();
    return m_headers.at(section);
}

bool GCodeTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    const int first = qMax(row, 0);
    // 64-bit sum: a caller's count of INT_MAX must not wrap around.
    const int last = int(qMin<qint64>(qint64(row) + count, rowCount())) - 1;
    if (last < first)
        return true;

    beginRemoveRows(parent, first, last);
    // The side entries of removed rows are released; their slots stay until the next clear.
    for (int removed = first; removed <= last; ++removed) {
        if (m_rows[size_t(removed)].side != 0)
            m_sides[m_rows[size_t(removed)].side - 1] = Side();
    }
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    endRemoveRows();
    return true;
}

Qt::ItemFlags GCodeTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == CommandColumn)
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    return QAbstractTableModel::flags(index);
}

bool GCodeTableModel::insertRow(int row, const QModelIndex &parent)
{
    if (row < 0 || row > rowCount())
        return false;

    beginInsertRows(parent, row, row);
    m_rows.insert(m_rows.begin() + row, Row());
    endInsertRows();
    return true;
}

bool GCodeTableModel::removeRow(int row, const QModelIndex &parent)
{
    return removeRows(row, 1, parent);
}

void GCodeTableModel::clear()
{
    beginResetModel();
    // Swapped out, not cleared, so that a big program's memory goes back with it.
    std::vector<Row>().swap(m_rows);
    std::vector<char>().swap(m_text);
    std::vector<Side>().swap(m_sides);
    m_responses = QStringList{QString()};
    m_responseIds.clear();
    endResetModel();
}
