/*
 * Reports each resize as a signal carrying the widget's new size.
 */
#include "widgets/widget.h"

#include <QResizeEvent>

Widget::Widget(QWidget *parent)
    : QWidget(parent)
{
}

void Widget::resizeEvent(QResizeEvent *event)
{
    emit sizeChanged(event->size());
}
