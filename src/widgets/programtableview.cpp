#include "widgets/programtableview.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace {

bool typesText(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & commandModifiers);
}

} // namespace

ProgramTableView::ProgramTableView(QWidget *parent)
    : QTableView(parent)
{
}

// A cell whose start lies within the first screen's width is shown from the left edge: the
// command column is wider than the table on a laptop, and following a job's rows scrolled
// the row numbers out of sight.
void ProgramTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (index.isValid() && columnViewportPosition(index.column()) + horizontalOffset() < viewport()->width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

// A click on the selected cell edits it at once: the plain view waits for a possible double
// click first, and a key typed meanwhile was taken as a row search.
bool ProgramTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked))
        return QTableView::edit(index, AllEditTriggers, nullptr);
    return QTableView::edit(index, trigger, event);
}

// A character typed on a cell that cannot be edited (the row number after Insert) goes into
// the row's editable cell.
void ProgramTableView::keyPressEvent(QKeyEvent *event)
{
    if (typesText(event) && state() != EditingState && (editTriggers() & AnyKeyPressed)) {
        const QModelIndex editable = editableCellOfRow(currentIndex());
        if (editable.isValid() && editable != currentIndex())
            setCurrentIndex(editable);
    }
    QTableView::keyPressEvent(event);
}

// Rows are never chosen by typing: the current row is the one the operator edits, sends
// from or sees marked in the 3D view.
void ProgramTableView::keyboardSearch(const QString &)
{
}

QModelIndex ProgramTableView::editableCellOfRow(const QModelIndex &index) const
{
    if (!index.isValid() || !model())
        return QModelIndex();
    for (int column = 0; column < model()->columnCount(index.parent()); ++column) {
        const QModelIndex cell = index.siblingAtColumn(column);
        if (cell.flags() & Qt::ItemIsEditable)
            return cell;
    }
    return QModelIndex();
}
