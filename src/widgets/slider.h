#pragma once

#include <QPoint>
#include <QSize>
#include <QSlider>

#include <optional>

// The slider of a SliderBox: a plain QSlider that also draws a second marker at the value
// last reported from the controller, so the operator sees both what was asked for (the
// handle) and what the machine runs at (the marker).
class Slider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int currentValue READ currentValue WRITE setCurrentValue)

public:
    explicit Slider(QWidget *parent = nullptr);

    int currentValue() const;
    void setCurrentValue(int currentValue);

    // Where the marker image's top-left corner goes on a slider of the given size and
    // range, or nothing when the range is empty (no position to map the value to).
    static std::optional<QPoint> markerPosition(const QSize &sliderSize, const QSize &imageSize,
                                                int minimum, int maximum, int currentValue);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_currentValue = 250;
};
