#pragma once

#include <QSerialPort>
#include <QString>

// What the operator can do about a serial port that would not open or went away. The raw
// error text of the port names no cause an operator can act on.
namespace SerialAdvice {

struct DeviceAccess
{
    bool exists = false;
    bool readWrite = false;   // this user may open the device for reading and writing
    QString group;            // the group that owns the device, empty when unknown
};

// Looks at the device file behind a port name ("ttyUSB0" or "/dev/ttyUSB0").
DeviceAccess probeDevice(const QString &portName);

// One sentence or two saying why and what to do; empty when there is nothing to add to the
// port's own error text.
QString openFailureAdvice(QSerialPort::SerialPortError error, const QString &portName,
                          const DeviceAccess &access);

} // namespace SerialAdvice
