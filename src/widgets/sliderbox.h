#pragma once

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QSpinBox;
class Slider;

// A compact numeric control: a title (check box or label) and a number field on one line,
// a slider below. It holds the value the operator asks for and the current value reported
// from outside; while they differ on a checked box the number turns red. Operator changes
// are announced at once (valueUserChanged), every slider change again once it has settled
// for 250 ms (valueChanged).
//
// The field is in real units, the slider in slider units of `ratio` real units each. Set
// the ratio before the range and the value: setRatio does not rescale what is already set.
class SliderBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool checkable READ isCheckable WRITE setCheckable)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY toggled)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString suffix READ suffix WRITE setSuffix)
    Q_PROPERTY(int ratio READ ratio WRITE setRatio)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int currentValue READ currentValue WRITE setCurrentValue)

public:
    explicit SliderBox(QWidget *parent = nullptr);

    int value() const;
    void setValue(int value);

    int currentValue() const;
    void setCurrentValue(int value);

    // In slider units; setting it acts as an operator's move of the slider.
    int sliderPosition() const;
    void setSliderPosition(int position);

    bool isCheckable() const;
    void setCheckable(bool checkable);

    bool isChecked() const;
    void setChecked(bool checked);

    int ratio() const;
    void setRatio(int ratio);

    int minimum() const;
    void setMinimum(int minimum);

    int maximum() const;
    void setMaximum(int maximum);

    QString suffix() const;
    void setSuffix(const QString &suffix);

    QString title() const;
    void setTitle(const QString &title);

signals:
    void valueUserChanged();
    void valueChanged();
    void toggled(bool checked);

private slots:
    void on_txtValue_editingFinished();
    void on_sliValue_actionTriggered(int action);
    void on_sliValue_valueChanged(int value);
    void on_chkTitle_toggled(bool checked);
    void onTimerValueChanged();

private:
    void setValueColorRed(bool red);

    QCheckBox *chkTitle;
    QLabel *lblTitle;
    QSpinBox *txtValue;
    Slider *sliValue;

    bool m_checkable = false;
    int m_ratio = 1;
    int m_currentValue = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    QTimer m_timerValueChanged;
};
