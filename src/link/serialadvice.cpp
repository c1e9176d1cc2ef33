/*
 * Turns a serial port error, together with a look at the device file, into advice for the
 * operator. The cases are tested in order and the first match wins, so a missing device file
 * outranks the error code, and the later cases can rely on the file having existed when it was
 * probed.
 */
#include "serialadvice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <unistd.h>

namespace SerialAdvice {

namespace {

QString devicePath(const QString &portName)
{
    // A name with a slash is taken as a path as it stands; a bare name is looked up among the
    // system's ports.
    return portName.contains(QLatin1Char('/')) ? portName : QSerialPortInfo(portName).systemLocation();
}

} // namespace

DeviceAccess probeDevice(const QString &portName)
{
    DeviceAccess access;
    const QString path = devicePath(portName);
    const QFileInfo info(path);
    access.exists = info.exists();
    // A missing file leaves the access flag false and the group empty.
    if (!access.exists)
        return access;
    // access() returns 0 only when reading and writing are both permitted, so a device that can
    // only be read counts as not accessible.
    access.readWrite = ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
    access.group = info.group();
    return access;
}

QString openFailureAdvice(QSerialPort::SerialPortError error, const QString &portName,
                          const DeviceAccess &access)
{
    if (error == QSerialPort::DeviceNotFoundError || !access.exists) {
        return QCoreApplication::translate("SerialAdvice", "%1 is not there: check that the controller is plugged in and switched on, "
                  "then press the reload button to list the ports again.")
            .arg(portName);
    }
    if (error == QSerialPort::PermissionError && !access.readWrite) {
        const QString group = access.group.isEmpty() ? QStringLiteral("dialout") : access.group;
        return QCoreApplication::translate("SerialAdvice", "You may not open %1. Add your user to the group %2, which owns the device "
                  "(usually dialout), for example with \"sudo usermod -aG %2 $USER\", "
                  "then log out and log in again.")
            .arg(portName, group);
    }
    // Reached only when the file rights would allow opening, which leaves another program holding
    // the port as the likely cause.
    if (error == QSerialPort::PermissionError) {
        return QCoreApplication::translate("SerialAdvice", "%1 is in use by another program; close that program and connect again.")
            .arg(portName);
    }
    if (error == QSerialPort::ResourceError) {
        return QCoreApplication::translate("SerialAdvice", "%1 went away: the cable was pulled or the device stopped answering.")
            .arg(portName);
    }
    return QString();
}

} // namespace SerialAdvice
