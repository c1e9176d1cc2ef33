/*
 * Keeps a number field and a slider on the same value at different scales: the field holds real
 * units, the slider steps of m_ratio, so each path between them multiplies or divides. Typing
 * moves the slider, dragging rewrites the field, and setValue moves both without announcing an
 * operator change. Slider changes on a checked box also restart a timer, which reports them once
 * they stop.
 */
#include "widgets/sliderbox.h"

#include "widgets/slider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kDebounceMs = 250;
}

SliderBox::SliderBox(QWidget *parent)
    : QWidget(parent)
    , chkTitle(new QCheckBox(this))
    , lblTitle(new QLabel(this))
    , txtValue(new QSpinBox(this))
    , sliValue(new Slider(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SliderBox"));
    resize(185, 50);

    chkTitle->setObjectName(QStringLiteral("chkTitle"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    txtValue->setObjectName(QStringLiteral("txtValue"));
    txtValue->setAlignment(Qt::AlignCenter);
    txtValue->setButtonSymbols(QAbstractSpinBox::NoButtons);
    txtValue->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    sliValue->setObjectName(QStringLiteral("sliValue"));
    sliValue->setOrientation(Qt::Horizontal);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(chkTitle);
    titleRow->addWidget(lblTitle);
    titleRow->addWidget(txtValue, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(titleRow);
    layout->addWidget(sliValue);

    txtValue->setRange(10, 200);
    sliValue->setRange(10, 200);
    setTitle(tr("Title:"));
    chkTitle->hide();
    setCheckable(true);
    setRatio(1);
    setMinimum(0);
    setMaximum(10000);
    setValue(0);
    setCurrentValue(0);

    // Connected only now, so the initial values above neither emit signals nor start the timer.
    connect(txtValue, &QSpinBox::editingFinished, this, &SliderBox::on_txtValue_editingFinished);
    connect(sliValue, &QSlider::actionTriggered, this, &SliderBox::on_sliValue_actionTriggered);
    connect(sliValue, &QSlider::valueChanged, this, &SliderBox::on_sliValue_valueChanged);
    connect(chkTitle, &QCheckBox::toggled, this, &SliderBox::on_chkTitle_toggled);
    connect(&m_timerValueChanged, &QTimer::timeout, this, &SliderBox::onTimerValueChanged);
    m_timerValueChanged.setInterval(kDebounceMs);
}

int SliderBox::value() const
{
    return txtValue->value();
}

// The field clamps to its range and keeps the exact number; the slider gets the truncated
// quotient. With a ratio of 100, 1250 stays 1250 in the field and becomes step 12 on the slider.
void SliderBox::setValue(int value)
{
    txtValue->setValue(value);
    sliValue->setValue(value / m_ratio);
}

int SliderBox::currentValue() const
{
    return m_currentValue;
}

void SliderBox::setCurrentValue(int value)
{
    m_currentValue = value;
    sliValue->setCurrentValue(value / m_ratio);
    // The comparison uses the field's exact number, not the slider step: with a ratio of 100, a
    // reported 1240 against a requested 1250 is red although both map to step 12.
    setValueColorRed(value != txtValue->value() && isChecked());
}

int SliderBox::sliderPosition() const
{
    return sliValue->sliderPosition();
}

void SliderBox::setSliderPosition(int position)
{
    sliValue->setSliderPosition(position);
}

bool SliderBox::isCheckable() const
{
    return m_checkable;
}

// Only one of the two is made visible, but setTitle writes both, so the title survives a switch.
// The checked state stays in the hidden check box and isChecked still reports it.
void SliderBox::setCheckable(bool checkable)
{
    m_checkable = checkable;
    chkTitle->setVisible(checkable);
    lblTitle->setVisible(!checkable);
}

bool SliderBox::isChecked() const
{
    return chkTitle->isChecked();
}

void SliderBox::setChecked(bool checked)
{
    chkTitle->setChecked(checked);
}

int SliderBox::ratio() const
{
    return m_ratio;
}

void SliderBox::setRatio(int ratio)
{
    // Every slider mapping divides by the ratio.
    m_ratio = qMax(1, ratio);
}

int SliderBox::minimum() const
{
    return m_minimum;
}

void SliderBox::setMinimum(int minimum)
{
    m_minimum = minimum;
    txtValue->setMinimum(minimum);
    sliValue->setMinimum(minimum / m_ratio);
}

int SliderBox::maximum() const
{
    return m_maximum;
}

void SliderBox::setMaximum(int maximum)
{
    m_maximum = maximum;
    txtValue->setMaximum(maximum);
    sliValue->setMaximum(maximum / m_ratio);
}

QString SliderBox::suffix() const
{
    return txtValue->suffix();
}

void SliderBox::setSuffix(const QString &suffix)
{
    txtValue->setSuffix(suffix);
}

QString SliderBox::title() const
{
    return chkTitle->text();
}

void SliderBox::setTitle(const QString &title)
{
    chkTitle->setText(title);
    lblTitle->setText(title);
}

void SliderBox::on_txtValue_editingFinished()
{
    // QSlider::setValue raises valueChanged but not actionTriggered, so a typed 1250 is not
    // rounded back to 1200 by the slot below.
    sliValue->setValue(txtValue->value() / m_ratio);
    emit valueUserChanged();
}

void SliderBox::on_sliValue_actionTriggered(int)
{
    // The slider's value follows only after this signal; its position is already the new one.
    txtValue->setValue(sliValue->sliderPosition() * m_ratio);
    emit valueUserChanged();
}

void SliderBox::on_sliValue_valueChanged(int)
{
    if (!isChecked())
        return;
    setValueColorRed(true);
    // start() on a running timer begins the interval anew: changes at 0, 100 and 200 ms give one
    // valueChanged at about 450 ms.
    m_timerValueChanged.start();
}

void SliderBox::on_chkTitle_toggled(bool checked)
{
    emit toggled(checked);
}

void SliderBox::onTimerValueChanged()
{
    // The timer is not single-shot; without the stop it would emit again every interval.
    m_timerValueChanged.stop();
    emit valueChanged();
}

void SliderBox::setValueColorRed(bool red)
{
    txtValue->setStyleSheet(red ? QStringLiteral("color: red;") : QStringLiteral("color: palette(text);"));
}
