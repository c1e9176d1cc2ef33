/*
 * Sizes the column to its widest group box and scrolls it by dragging. setWidget() comes first,
 * then updateMinimumWidth(), which measures and connects the group boxes it finds; until then the
 * content width is 0. A press stores the scroll bar's value, and a move sets the bar from that
 * stored value and the total offset, whether it comes from a group box or from the area itself. A
 * changed bar value or a resize then refreshes the border lines.
 */
#include "widgets/scrollarea.h"

#include "widgets/groupbox.h"
#include "widgets/widget.h"

#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

namespace {
// A 2-pixel line fading from the panel colour into white marks an edge with hidden content.
const char kAreaStyleSheet[] =
    "QScrollArea {border-top: 2px solid transparent; border-bottom: 2px solid transparent;}"
    "QScrollArea[topBorder=\"true\"] {border-top: 2px solid qlineargradient(spread:pad, x1:0, y1:1, x2:0, "
    "y2:0, stop:1 #D5DFE5, stop:0 white);}"
    "QScrollArea[bottomBorder=\"true\"] {border-bottom: 2px solid qlineargradient(spread:pad, x1:0, y1:1, "
    "x2:0, y2:0, stop:1 #D5DFE5, stop:0 white);}";

const char kScrollBarStyleSheet[] =
    "QScrollBar:vertical {border: none; width: 2px; padding-top: 8px;}"
    "QScrollBar::handle:vertical {background: darkgray;}"
    "QScrollBar::add-line:vertical {border: none; background: none; height: 0px;}"
    "QScrollBar::sub-line:vertical {border: none; background: none; height: 0px;}";

// The two borders of the area itself (top and bottom) that the size hint reserves.
constexpr int kBordersHeight = 4;

int horizontalLayoutMargins(const QWidget *widget)
{
    const QLayout *layout = widget ? widget->layout() : nullptr;
    if (!layout)
        return 0;
    const QMargins margins = layout->contentsMargins();
    return margins.left() + margins.right();
}
} // namespace

ScrollArea::ScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setStyleSheet(QString::fromLatin1(kAreaStyleSheet));
    verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyleSheet));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollArea::onVerticalScrollBarValueChanged);
}

void ScrollArea::setWidget(QWidget *widget)
{
    if (auto *content = qobject_cast<Widget *>(widget))
        connect(content, &Widget::sizeChanged, this, &ScrollArea::onContentSizeChanged, Qt::UniqueConnection);
    QScrollArea::setWidget(widget);
}

QSize ScrollArea::sizeHint() const
{
    const int contentHeight = widget() ? widget()->sizeHint().height() : 0;
    return QSize(m_contentWidth, contentHeight + kBordersHeight);
}

void ScrollArea::updateMinimumWidth()
{
    m_contentWidth = 0;
    if (!widget())
        return;
    const auto groups = widget()->findChildren<GroupBox *>();
    for (GroupBox *group : groups) {
        connect(group, &GroupBox::mouseMoved, this, &ScrollArea::onScroll, Qt::UniqueConnection);
        connect(group, &GroupBox::mousePressed, this, &ScrollArea::onPressed, Qt::UniqueConnection);
        // The margins of the layout around the group count too: a group that hints 200 between
        // margins of 9 and 9 needs 218.
        const int width = group->sizeHint().width() + horizontalLayoutMargins(group->parentWidget());
        m_contentWidth = qMax(m_contentWidth, width);
    }
    onContentSizeChanged(widget()->size());
}

void ScrollArea::onContentSizeChanged(QSize)
{
    if (widget())
        widget()->setMinimumWidth(m_contentWidth);
    // The size hint follows the content's height, so the layout around the area has to ask for it
    // again.
    updateGeometry();
}

void ScrollArea::updateBorders()
{
    const QScrollBar *bar = verticalScrollBar();
    const bool overflow = widget() && widget()->sizeHint().height() >= height();
    setProperty("topBorder", overflow && bar->value() > bar->minimum());
    setProperty("bottomBorder", overflow && bar->value() < bar->maximum());
    // Property selectors in a style sheet are evaluated when the widget is polished, so without
    // this pair the new property values would not show.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ScrollArea::onVerticalScrollBarValueChanged(int)
{
    updateBorders();
}

void ScrollArea::onScroll(int, int dy)
{
    const int hiddenHeight = sizeHint().height() - height();
    // Content that fits leaves nothing to scroll; returning here also keeps the division below
    // away from zero.
    if (hiddenHeight <= 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    // A double keeps the fraction until the final cast. With a range of 300 and 400 hidden pixels,
    // dragging down by 40 gives 300 * 40 / 400 = 30, so a bar pressed at 100 moves to 70.
    // setValue() keeps the result within the bar's range.
    const double range = bar->maximum() - bar->minimum();
    bar->setValue(m_pressValue - static_cast<int>(range * dy / hiddenHeight));
}

void ScrollArea::onPressed()
{
    m_pressValue = verticalScrollBar()->value();
}

void ScrollArea::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->globalPos();
    m_pressValue = verticalScrollBar()->value();
}

void ScrollArea::mouseReleaseEvent(QMouseEvent *)
{
    m_pressPosition = QPoint();
}

void ScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressPosition.isNull())
        return;
    const QPoint position = event->globalPos();
    onScroll(position.x() - m_pressPosition.x(), position.y() - m_pressPosition.y());
}

void ScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateBorders();
}
