/*
 * Paints the button in layers, each over the last: frame, edges, body, then icon or text.
 * paintEvent works out once whether the button is pressed or checked and hands that to the layers
 * that depend on it, while the enter and leave events keep the hover state. The colour setters
 * store their value and request a repaint.
 */
#include "widgets/styledtoolbutton.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
// Percentages as QColor takes them: lighter(120) is 20 % brighter, darker(130) divides the
// brightness by 1.3.
constexpr int kLighterOnHover = 120;
constexpr int kDarkerHighlight = 120;
constexpr int kDarkerGradientEnd = 130;
} // namespace

StyledToolButton::StyledToolButton(QWidget *parent)
    : QToolButton(parent)
    , m_backColor(palette().color(QPalette::Button))
    , m_foreColor(palette().color(QPalette::ButtonText))
    , m_highlightColor(QColor(127, 211, 255).darker(kDarkerHighlight))
{
}

QColor StyledToolButton::backColor() const
{
    return m_backColor;
}

void StyledToolButton::setBackColor(const QColor &color)
{
    m_backColor = color;
    update();
}

QColor StyledToolButton::foreColor() const
{
    return m_foreColor;
}

void StyledToolButton::setForeColor(const QColor &color)
{
    m_foreColor = color;
    update();
}

QColor StyledToolButton::highlightColor() const
{
    return m_highlightColor;
}

void StyledToolButton::setHighlightColor(const QColor &color)
{
    m_highlightColor = color;
    update();
}

void StyledToolButton::enterEvent(QEvent *)
{
    setHovered(true);
}

void StyledToolButton::leaveEvent(QEvent *)
{
    setHovered(false);
}

void StyledToolButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // The frame shows the hover state, and it is only read when painting.
    update();
}

void StyledToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isDown() || isChecked();
    paintFrame(painter, active);
    paintEdges(painter, active);
    paintBody(painter);
    paintContent(painter, active);
}

void StyledToolButton::paintFrame(QPainter &painter, bool active) const
{
    // White means unlit. A disabled button stays white under the mouse unless it is checked;
    // pressed or checked wins over hover, which gives the lighter shade.
    QColor colour = Qt::white;
    if ((isEnabled() || isChecked()) && (active || m_hovered))
        colour = active ? m_highlightColor : m_highlightColor.lighter(kLighterOnHover);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 4, 4);
}

void StyledToolButton::paintEdges(QPainter &painter, bool active) const
{
    const int w = width();
    const int h = height();
    QColor colour = palette().color(isEnabled() ? QPalette::Shadow : QPalette::Mid);
    if (isEnabled() && active)
        colour = Qt::black;

    // These lines lie on the widget's border, so half of the 2-pixel pen is clipped and one pixel
    // shows on each side.
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(5, 0, w - 5, 0);
    painter.drawLine(5, h, w - 5, h);
    painter.drawLine(0, 5, 0, h - 5);
    painter.drawLine(w, 5, w, h - 5);

    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.setPen(QPen(colour, 1));
    // A 10-pixel box gives radius 5, which meets the lines ending 5 pixels from the corner.
    painter.drawArc(0, 0, 10, 10, 90 * 16, 90 * 16);
    painter.drawArc(w - 10, 0, 10, 10, 0, 90 * 16);
    painter.drawArc(0, h - 10, 10, 10, 180 * 16, 90 * 16);
    painter.drawArc(w - 10, h - 10, 10, 10, 270 * 16, 90 * 16);
}

void StyledToolButton::paintBody(QPainter &painter) const
{
    const int w = width();
    const int h = height();
    const QColor back = isEnabled() ? m_backColor : palette().color(QPalette::Button);

    QLinearGradient gradient(w / 2, h / 2, w / 2, h);
    gradient.setColorAt(0, back);
    gradient.setColorAt(1, back.darker(kDarkerGradientEnd));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 2, 2);
    // Covers all but a one-pixel rim of the rounded body, so the gradient shows only there: at
    // width 100 the body spans pixels 3 to 96 and this fill 4 to 95.
    painter.fillRect(QRect(QPoint(4, 4), QPoint(w - 5, h - 5)), back);
}

void StyledToolButton::paintContent(QPainter &painter, bool active)
{
    QRect content(QPoint(4, 4), QPoint(width() - 5, height() - 5));
    // Only the top-left corner moves, so centred content shifts by half of it: at width 40 the
    // area goes from 4-35 to 6-35 and its centre moves one pixel.
    if (active)
        content.setTopLeft(content.topLeft() + QPoint(2, 2));

    if (icon().isNull()) {
        painter.setPen(isEnabled() ? m_foreColor : palette().color(QPalette::Mid));
        painter.drawText(content, Qt::AlignCenter, text());
        return;
    }
    // Stores the size the icon can really deliver, which never exceeds the requested one; this
    // write to the button is why the method is not const.
    setIconSize(icon().actualSize(iconSize()));
    const QPixmap pixmap = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawPixmap(content.left() + (content.width() - pixmap.width()) / 2,
                       content.top() + (content.height() - pixmap.height()) / 2, pixmap);
}
