#include "grblsettings.h"

#include "grblcodes.h"

#include <cmath>

namespace mirabel::sim {

namespace {
constexpr double maxStepRateHz = 30000.0;
}

GrblSettings::GrblSettings(int axes)
    : m_axes(axes)
{
    restoreDefaults();
}

void GrblSettings::restoreDefaults()
{
    m_values = {{0, 10},  {1, 25},      {2, 0},     {3, 0},   {4, 0},     {5, 0},   {6, 0},
                {10, 1},  {11, 0.010},  {12, 0.002}, {13, 0}, {20, 0},    {21, 0},  {22, 0},
                {23, 0},  {24, 25.0},   {25, 500.0}, {26, 250}, {27, 1.0}, {30, 1000}, {31, 0},
                {32, 0}};
    for (int axis = 0; axis < m_axes; ++axis) {
        m_values.insert(100 + axis, 250.0);
        m_values.insert(110 + axis, 500.0);
        m_values.insert(120 + axis, 10.0);
        m_values.insert(130 + axis, 200.0);
    }
}

bool GrblSettings::isInteger(int number) const
{
    return number < 100 && number != 11 && number != 12 && number != 24 && number != 25
           && number != 27;
}

int GrblSettings::store(int number, double value)
{
    if (value < 0.0)
        return Status::NegativeValue;
    if (!isKnown(number))
        return Status::InvalidStatement;
    if (number >= 100) {
        const int axis = number % 10;
        if (number < 110 && value * maxRate(axis) > maxStepRateHz * 60.0)
            return Status::MaxStepRateExceeded;
        if (number >= 110 && number < 120 && value * this->value(100 + axis) > maxStepRateHz * 60.0)
            return Status::MaxStepRateExceeded;
        m_values[number] = value;
        return Status::Ok;
    }
    const int integer = int(std::fmod(std::trunc(value), 256.0)); // stored in one byte, as its low bits
    if (number == 0 && integer < 3)
        return Status::SettingStepPulseMin;
    if (number == 20 && integer != 0 && !homingEnabled())
        return Status::SoftLimitError;
    if (isInteger(number)) {
        m_values[number] = integer;
        if (number == 22 && integer == 0)
            m_values[20] = 0; // soft limits cannot work without homing
    } else {
        m_values[number] = value;
    }
    return Status::Ok;
}

QByteArrayList GrblSettings::report() const
{
    QByteArrayList lines;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const QByteArray number = QByteArray::number(it.key());
        const QByteArray text = isInteger(it.key()) ? QByteArray::number(int(it.value()))
                                                    : QByteArray::number(it.value(), 'f', 3);
        lines << "$" + number + "=" + text;
    }
    return lines;
}

} // namespace mirabel::sim
