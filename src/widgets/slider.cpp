/*
 * Draws a second marker on a slider for a current value kept apart from the slider's own value; it
 * is painted over the base slider and left out while the two are equal.
 */
#include "widgets/slider.h"

#include <QPainter>
#include <QPixmap>

namespace {
// The handle's centre stays this far inside each end of the groove.
constexpr double kMarkerInset = 9.0;

const QPixmap &markerImage()
{
    // Loaded on first use, because a pixmap needs the application object to exist.
    static const QPixmap image(QStringLiteral(":/images/handle2s1.png"));
    return image;
}
} // namespace

Slider::Slider(QWidget *parent)
    : QSlider(parent)
{
}

int Slider::currentValue() const
{
    return m_currentValue;
}

void Slider::setCurrentValue(int currentValue)
{
    if (currentValue == m_currentValue)
        return;
    m_currentValue = currentValue;
    repaint();
}

std::optional<QPoint> Slider::markerPosition(const QSize &sliderSize, const QSize &imageSize, int minimum,
                                             int maximum, int currentValue)
{
    if (maximum == minimum)
        return std::nullopt;
    // A slider 218 wide with a range of 0 to 100 gives (218 - 18) / 100 = 2 pixels per step; value
    // 50 puts the centre at 109, and a 20-pixel image then starts at 99.
    const double pixelsPerStep = (sliderSize.width() - 2 * kMarkerInset) / (maximum - minimum);
    const int centre = static_cast<int>((currentValue - minimum) * pixelsPerStep + kMarkerInset);
    return QPoint(centre - imageSize.width() / 2, (sliderSize.height() - imageSize.height()) / 2);
}

void Slider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (m_currentValue == value())
        return;
    const QPixmap &image = markerImage();
    const auto position = markerPosition(size(), image.size(), minimum(), maximum(), m_currentValue);
    if (!position)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(*position, image);
}
