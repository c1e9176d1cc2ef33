// The handwheel pendant: its serial port, connect and disconnect, and its lines turned into
// jogs, real-time bytes, custom G-code and a stop.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "link/machinelink.h"
#include "settings/frmsettings.h"
#include "dialogue/logging.h"

#include <QDebug>

namespace {

constexpr qint32 handwheelBaudRate = 115200;

} // namespace

void frmMain::applyHandwheelLineSettings()
{
    handwheelPort.setParity(QSerialPort::NoParity);
    handwheelPort.setDataBits(QSerialPort::Data8);
    handwheelPort.setFlowControl(QSerialPort::NoFlowControl);
    handwheelPort.setStopBits(QSerialPort::OneStop);
    handwheelPort.setBaudRate(handwheelBaudRate, QSerialPort::AllDirections);
}

void frmMain::on_btnHandwheel_clicked()
{
    if (handwheelPort.isOpen()) {
        appendConsoleLine(tr("手轮连接失败!"));
        handwheelPort.close();
        showHandwheelState();
        return;
    }
    const QString portName = ui->comboHandwheel->currentText();
    if (portName.isEmpty())
        return;
    handwheelPort.setPortName(portName);
    if (!handwheelPort.open(QIODevice::ReadWrite)) {
        appendConsoleLine(tr("手轮连接失败!") + QLatin1Char(' ') + handwheelPort.errorString());
        return;
    }
    appendConsoleLine(tr("手轮连接成功!"));
    showHandwheelState();
}

// A pendant unplugged while connected: the port is closed and the operator told, rather
// than polling a device that is gone.
void frmMain::onHandwheelPortError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError || !handwheelPort.isOpen())
        return;
    appendConsoleLine(tr("手轮连接失败!") + QLatin1Char(' ') + handwheelPort.errorString());
    handwheelPort.close();
    showHandwheelState();
}

void frmMain::showHandwheelState()
{
    colorButton(ui->btnHandwheel, handwheelPort.isOpen() ? QColor(100, 255, 100) : QColor(255, 140, 140));
}

// Served with the controller's data, so while the controller link is closed the pendant's
// lines wait in the port and are handled after the next connection.
void frmMain::serveHandwheel()
{
    if (!handwheelPort.isOpen() || !MachineLink::isOpen())
        return;
    const bool serial = MachineLink::linkInterface() == LinkInterface::Serial;
    // Every complete line is taken: one left for the next tick would be overtaken by the
    // lines behind it. The keys work on every link (a network link passed "1X+" on as text).
    while (handwheelPort.canReadLine()) {
        const QString line = pendantLineText(handwheelPort.readLine());
        if (shoulun_jiexi(line) || serial)
            continue;
        // A line no key makes goes on raw over a network link, never into a running job.
        if (jobTransferred)
            passHandwheelLine(line);
    }
}

bool frmMain::shoulun_jiexi(const QString &line)
{
    const PendantAction action = pendantDecoder.decode(line, pendantKeys());
    applyPendantAction(action, m_settings->showUICommands());
    return action.kind != PendantAction::Kind::Nothing;
}

void frmMain::passHandwheelLine(const QString &line)
{
    applyPendantAction(passThroughAction(line), false);
}

void frmMain::applyPendantAction(const PendantAction &action, bool echo)
{
    switch (action.kind) {
    case PendantAction::Kind::Queue:
        // Queued behind a running job's rows, a jog would move the machine when the job ends.
        if (jobRunning) {
            qCDebug(lcWindow) << "Handwheel command ignored during a job:" << action.command;
            return;
        }
        sendCommand(action.command, PlainCommandMarker, echo);
        return;
    case PendantAction::Kind::ResetController:
        on_cmdReset_clicked();
        return;
    case PendantAction::Kind::CycleStart:
        sendRealtime('~');
        return;
    case PendantAction::Kind::FeedHold:
        sendRealtime('!');
        return;
    case PendantAction::Kind::Stop:
        // The stop empties the queues, which would drop a running job's rows.
        if (!jobRunning)
            on_cmdStop_clicked();
        return;
    case PendantAction::Kind::Nothing:
        return;
    }
}

PendantKeys frmMain::pendantKeys() const
{
    PendantKeys keys;
    keys.jogFeed = ui->lineEdit_3->text();
    keys.custom[0] = ui->lineEdit_4->text();
    keys.custom[1] = ui->lineEdit_5->text();
    keys.custom[2] = ui->lineEdit_6->text();
    return keys;
}
