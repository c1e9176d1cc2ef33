// The tool setter: test.ini with the tool setter and handwheel fields, and the touch-off
// that sets the work Z from two probing moves onto the setter block.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "link/machinelink.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QStandardPaths>

ToolSetterFile frmMain::toolSetterFile() const
{
    return ToolSetterFile(ToolSetterFile::applicationFolder(),
                          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

// In the order of the file's keys.
QList<QLineEdit *> frmMain::toolSetterFields() const
{
    return {ui->lineEdit_7, ui->lineEdit_8, ui->lineEdit, ui->lineEdit_3,
            ui->lineEdit_4, ui->lineEdit_5, ui->lineEdit_6};
}

void frmMain::loadToolSetterFile()
{
    qCDebug(lcWindow) << "我是读配置";
    const ToolSetterFile file = toolSetterFile();
    // A first start writes the fields' defaults, so the file is there to be edited.
    if (!file.exists() && !saveToolSetterFile())
        return;
    const QList<QLineEdit *> fields = toolSetterFields();
    QStringList values;
    for (const QLineEdit *field : fields)
        values << field->text();
    file.read(values);
    for (int i = 0; i < fields.size(); ++i)
        fields.at(i)->setText(values.at(i));
}

bool frmMain::saveToolSetterFile()
{
    qCDebug(lcWindow) << "我是写配置";
    QStringList values;
    for (const QLineEdit *field : toolSetterFields())
        values << field->text();
    QString error;
    if (toolSetterFile().write(values, &error))
        return true;
    qWarning() << "Tool setter file:" << error;
    appendConsoleLine(tr("The tool setter and handwheel fields will not be kept: %1").arg(error));
    return false;
}

// The touch-off queues its probing moves behind whatever waits; behind a job's rows it
// would probe when the job ends.
void frmMain::updateToolSetterControls()
{
    ui->pushButton->setEnabled(!jobRunning || toolChangeWaiting());
}

void frmMain::on_pushButton_clicked()
{
    ui->label_37->clear();
    // Commands are dropped while the controller cannot take them: a sequence armed then
    // would wait for probe reports of moves that were never sent.
    if (!MachineLink::isOpen() || !controllerReady) {
        ui->label_37->setText(tr("Not connected: the touch-off did not start."));
        return;
    }
    bool heightIsNumber = false;
    ui->lineEdit->text().toDouble(&heightIsNumber);
    if (!heightIsNumber) {
        ui->label_37->setText(tr("The block height is not a number: the touch-off did not start."));
        return;
    }
    toolSetter.start();
    touchOffDistanceMode = distanceModeOf(parserStateLine);
    touchOffModeRestoreDue = false;
    sendCommand(ui->lineEdit_7->text(), PlainCommandMarker, true);
    sendCommand(QStringLiteral("G91G1Z1F200"), PlainCommandMarker, true);
    sendCommand(ui->lineEdit_8->text(), PlainCommandMarker, true);
}

void frmMain::followToolSetterOnLine(const QString &line)
{
    switch (toolSetter.onControllerLine(line)) {
    case TouchOffSequence::Outcome::Succeeded:
        qCDebug(lcWindow) << "我是对刀成功";
        sendCommand(QStringLiteral("G92Z") + ui->lineEdit->text(), PlainCommandMarker, true);
        sendCommand(QStringLiteral("G91G1Z20F500"), PlainCommandMarker, true);
        sendCommand(touchOffDistanceMode, PlainCommandMarker, true);
        ui->label_37->setText(tr("对刀成功!!"));
        return;
    case TouchOffSequence::Outcome::Failed:
        qCDebug(lcWindow) << "Touch-off failed:" << line;
        // Refused in Alarm: put back once the controller takes G-code again.
        touchOffModeRestoreDue = true;
        ui->label_37->setText(tr("对刀失败!") + QLatin1Char(' ') + line);
        return;
    case TouchOffSequence::Outcome::None:
        return;
    }
}

// The sequence's relative moves leave G91 behind; the operator's next typed move would run
// relative to where the touch-off ended.
void frmMain::restoreDistanceModeAfterTouchOff()
{
    if (!touchOffModeRestoreDue || !controllerReady)
        return;
    touchOffModeRestoreDue = false;
    sendCommand(touchOffDistanceMode, PlainCommandMarker, true);
}

void frmMain::cancelTouchOff()
{
    // A reset puts the controller's modes back to their defaults itself.
    touchOffModeRestoreDue = false;
    if (!toolSetter.isActive())
        return;
    toolSetter.cancel();
    ui->label_37->setText(tr("对刀失败!"));
}
