#pragma once

#include <QByteArrayList>
#include <QMap>

namespace mirabel::sim {

// The `$n` settings the controller keeps, with GRBL's defaults, checks and print form.
class GrblSettings
{
public:
    // hal adds a few of grblHAL's own settings and its self-description.
    explicit GrblSettings(int axes = 3, bool hal = false);

    double value(int number) const { return m_values.value(number); }
    bool flag(int number) const { return m_values.value(number) != 0.0; }
    // Checks and stores one `$n=value`; returns the status code of the reply.
    int store(int number, double value);
    void restoreDefaults();
    QByteArrayList report() const; // the `$$` lines
    // grblHAL's `$EG` and `$ES` replies: the groups, then one line describing each setting.
    static QByteArrayList halGroupReport();
    QByteArrayList halSettingReport() const;

    // Per-axis helpers (axis 0 = X).
    double maxRate(int axis) const { return value(110 + axis); }       // mm/min
    double acceleration(int axis) const { return value(120 + axis); }  // mm/s²
    double maxTravel(int axis) const { return value(130 + axis); }     // mm
    bool reportInches() const { return flag(13); }
    bool softLimits() const { return flag(20); }
    bool homingEnabled() const { return flag(22); }
    bool reportMachinePosition() const { return (int(value(10)) & 1) != 0; }
    bool reportBuffer() const { return (int(value(10)) & 2) != 0; }

private:
    bool isKnown(int number) const { return m_values.contains(number); }
    bool isInteger(int number) const;

    int m_axes;
    bool m_hal;
    QMap<int, double> m_values;
};

} // namespace mirabel::sim
