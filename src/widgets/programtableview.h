#pragma once

#include <QTableView>

// The program table's view. A typed character always goes into the current row's editable
// cell: the plain view takes a key that cannot start an edit as a search for a row starting
// with it, which moved the cursor onto another row, and the edit opened after a click on the
// current cell then overwrote that row.
class ProgramTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ProgramTableView(QWidget *parent = nullptr);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    QModelIndex editableCellOfRow(const QModelIndex &index) const;
};
