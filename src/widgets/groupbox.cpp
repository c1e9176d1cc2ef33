/*
 * Turns mouse and resize events into signals, each sent after the base class has handled the
 * event; moves report the total offset from the press, not the step since the last move.
 */
#include "widgets/groupbox.h"

#include <QMouseEvent>
#include <QResizeEvent>

GroupBox::GroupBox(QWidget *parent)
    : QGroupBox(parent)
{
}

GroupBox::GroupBox(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
}

void GroupBox::mousePressEvent(QMouseEvent *event)
{
    QGroupBox::mousePressEvent(event);
    m_pressPosition = event->globalPos();
    emit mousePressed();
}

void GroupBox::mouseMoveEvent(QMouseEvent *event)
{
    QGroupBox::mouseMoveEvent(event);
    if (m_pressPosition.isNull())
        return;
    const QPoint position = event->globalPos();
    emit mouseMoved(position.x() - m_pressPosition.x(), position.y() - m_pressPosition.y());
}

void GroupBox::mouseReleaseEvent(QMouseEvent *event)
{
    QGroupBox::mouseReleaseEvent(event);
    // Cleared before the signal, so later moves report nothing until the next press.
    m_pressPosition = QPoint();
    emit mouseReleased();
}

void GroupBox::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    emit resized(event->size());
}
