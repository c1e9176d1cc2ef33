/*
 * Keeps a grid of heights and shows it upside down, so the top table row is the last grid row. The
 * display and edit roles go through that flip, while the user role addresses the grid directly.
 * Both paths share one bounds check, and NaN stands for an unmeasured cell throughout.
 */
#include "tables/heightmaptablemodel.h"

#include <QLocale>
#include <QtNumeric>

#include <cmath>

// Starts with one row of no columns, so no cell exists until resizeGrid runs.
HeightMapTableModel::HeightMapTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(1)
{
}

int HeightMapTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.size();
}

int HeightMapTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_grid.isEmpty() ? 0 : m_grid.first().size();
}

bool HeightMapTableModel::isCell(int row, int column) const
{
    return row >= 0 && row < m_grid.size() && column >= 0 && column < m_grid.at(row).size();
}

QVariant HeightMapTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // With 5 rows, table row 0 reads grid row 4 and table row 4 reads grid row 0.
    const int flipped = m_grid.size() - 1 - index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (!isCell(flipped, index.column()))
            return QVariant();
        return QString::number(m_grid.at(flipped).at(index.column()), 'f', 3);
    case Qt::UserRole:
        if (!isCell(index.row(), index.column()))
            return QVariant();
        // The unrounded double, NaN included, so callers must test for NaN before calculating.
        return m_grid.at(index.row()).at(index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

// An entry that is not a number, or not a finite one, leaves the cell unmeasured rather
// than turning it into the valid height 0.
static double enteredHeight(const QVariant &value)
{
    bool ok = false;
    double height = value.toDouble(&ok);
    // The first conversion expects a decimal point; this one accepts the user's locale, so "1,5"
    // becomes 1.5 where the comma is the decimal sign.
    if (!ok)
        height = QLocale().toDouble(value.toString().trimmed(), &ok);
    return ok && std::isfinite(height) ? height : qQNaN();
}

bool HeightMapTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const bool operatorEntry = role == Qt::EditRole;
    const int row = operatorEntry ? m_grid.size() - 1 - index.row() : index.row();
    if (!index.isValid() || !isCell(row, index.column()))
        return false;
    m_grid[row][index.column()] = enteredHeight(value);
    if (operatorEntry)
        emit dataChangedByUserInput();
    return true;
}

Qt::ItemFlags HeightMapTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant HeightMapTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Vertical numbers count from the top: of 5 rows, header 1 labels grid row 4.
    return QString::number(section + 1);
}

void HeightMapTableModel::resizeGrid(int columns, int rows)
{
    beginResetModel();
    // Earlier heights are discarded, and negative sizes become 0 because QVector cannot take them.
    m_grid = HeightGrid(qMax(0, rows), QVector<double>(qMax(0, columns), qQNaN()));
    endResetModel();
}

void HeightMapTableModel::clearGrid()
{
    beginResetModel();
    m_grid.clear();
    endResetModel();
}

bool HeightMapTableModel::hasMeasuredCell() const
{
    for (const QVector<double> &row : m_grid) {
        for (const double height : row) {
            // A measured height of 0 counts; an empty grid falls through to false.
            if (!qIsNaN(height))
                return true;
        }
    }
    return false;
}
