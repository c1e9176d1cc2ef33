#include "tables/gcodetablemodel.h"

GCodeTableModel::GCodeTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers{tr("#"), tr("Command"), tr("State"), tr("Response"), tr("Line"), tr("Args")}
{
}

// A cell has no children: generic model users (proxies, accessibility) walk into any
// index that claims rows, so a valid parent has none.
int GCodeTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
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

} // namespace

QVariant GCodeTableModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0
        || index.column() >= ColumnCount)
        return QVariant();

    if (role == Qt::TextAlignmentRole) {
        if (index.column() == NumberColumn)
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        return int(Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();

    const ProgramLine &row = m_rows.at(index.row());
    switch (index.column()) {
    case NumberColumn:
        return isLastRow(index.row()) ? QString() : QString::number(index.row() + 1);
    case CommandColumn:
        return role == Qt::DisplayRole ? displayed(row.command) : row.command;
    case StateColumn:
        return isLastRow(index.row()) ? QString() : stateText(row.state);
    case ResponseColumn:
        return role == Qt::DisplayRole ? displayed(row.response) : row.response;
    case LineColumn:
        return row.line;
    case ArgsColumn:
        return row.args;
    }
    return QVariant();
}

bool GCodeTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;

    ProgramLine &row = m_rows[index.row()];
    switch (index.column()) {
    case CommandColumn:
        row.command = value.toString();
        break;
    case StateColumn:
        row.state = static_cast<ProgramLineState>(value.toInt());
        break;
    case ResponseColumn:
        row.response = value.toString();
        break;
    case LineColumn:
        row.line = value.toInt();
        break;
    case ArgsColumn:
        row.args = value.toStringList();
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
    const int last = int(qMin<qint64>(qint64(row) + count, m_rows.size())) - 1;
    if (last < first)
        return true;

    beginRemoveRows(parent, first, last);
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
    if (row < 0 || row > m_rows.size())
        return false;

    beginInsertRows(parent, row, row);
    m_rows.insert(row, ProgramLine());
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
    m_rows.clear();
    endResetModel();
}
