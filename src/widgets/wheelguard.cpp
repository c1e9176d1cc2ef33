/*
 * Looks at events before their receivers do, through one filter on qApp. A guarded widget has its
 * focus policy narrowed when it is polished; after that, a wheel event over it passes if it has
 * the focus, and is otherwise handed to the nearest surrounding scroll area and swallowed.
 */
#include "widgets/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

bool isGuarded(const QWidget *widget)
{
    // A QScrollBar is itself a QAbstractSlider, so it is ruled out first: the wheel event that
    // eventFilter forwards to one passes through the filter again and must not be caught.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget);
}

QScrollBar *scrollBarAround(QWidget *widget, bool horizontal)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
            return horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    }
    return nullptr;
}

} // namespace

void WheelGuard::installOnce()
{
    static WheelGuard *guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !isGuarded(widget))
        return false;
    // The wheel would give the focus before any filter sees it.
    if (event->type() == QEvent::Polish && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
    if (event->type() != QEvent::Wheel || widget->hasFocus())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint delta = wheel->angleDelta();
    if (QScrollBar *bar = scrollBarAround(widget, qAbs(delta.x()) > qAbs(delta.y())))
        QCoreApplication::sendEvent(bar, event);
    // Swallowed even without a scroll area, so the value stays put.
    return true;
}
