#pragma once

#include <QAbstractTableModel>
#include <QVector>

// Heights of a rectangular grid: row r lies at Y index r (row 0 is the lowest Y), column c at
// X index c. NaN marks an unmeasured cell.
using HeightGrid = QVector<QVector<double>>;

// The heightmap as the table tblHeightMap shows it: the highest Y at the top, as seen from
// above. Program code addresses cells by their Y index through the user role.
class HeightMapTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit HeightMapTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display and edit roles read the flipped row; Qt::UserRole reads row index.row() itself.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The edit role (an operator's entry) writes the flipped row and emits
    // dataChangedByUserInput(); any other role writes the unflipped row silently.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Every cell NaN.
    void resizeGrid(int columns, int rows);
    void clearGrid();
    // The heights by Y index, for the interpolation and the drawers.
    const HeightGrid &grid() const { return m_grid; }
    bool hasMeasuredCell() const;

signals:
    void dataChangedByUserInput();

private:
    bool isCell(int row, int column) const;

    HeightGrid m_grid;
};
