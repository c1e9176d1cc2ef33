// The controller settings dialog's glue: the action and button that open it, its commands
// through the command queue, their replies back to it, and when it may write.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "dialogue/statusreport.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"
#include "window/frmcontrollersettings.h"

#include <QAction>
#include <QGridLayout>
#include <QToolButton>

// Action and button share one state: the button takes its text, enabled state and click from the
// action, so updateControllerSettingsControls() only has to switch the action.
void frmMain::setupControllerSettings()
{
    actMachineControllerSettings = new QAction(tr("Controller settings..."), this);
    actMachineControllerSettings->setObjectName(QStringLiteral("actMachineControllerSettings"));
    connect(actMachineControllerSettings, &QAction::triggered, this, &frmMain::openControllerSettings);
    addAction(actMachineControllerSettings);

    auto *button = new QToolButton(ui->grpControl);
    button->setObjectName(QStringLiteral("btnControllerSettings"));
    button->setDefaultAction(actMachineControllerSettings);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // rowCount() as the row index puts the button below whatever the layout holds, across all its
    // columns.
    ui->layoutControl->addWidget(button, ui->layoutControl->rowCount(), 0, 1, ui->layoutControl->columnCount());
}

void frmMain::openControllerSettings()
{
    if (!MachineLink::isOpen())
        return;
    // Made at the first opening and then kept, so the connection exists once. Until then the
    // pointer is null, which the methods below test for.
    if (!controllerSettingsDialog) {
        controllerSettingsDialog = new frmControllerSettings(this);
        connect(controllerSettingsDialog, &frmControllerSettings::commandRequested, this, [this](const QString &command) {
            // Tested again for each command, because the dialog stays open while the link may
            // close or the controller may reset. A command that cannot go out is answered with
            // abandonCommands(), else the marker leads its reply back through
            // followControllerSettingsReply().
            if (!MachineLink::isOpen() || !controllerReady)
                controllerSettingsDialog->abandonCommands(tr("The controller is not ready."));
            else
                sendCommand(command, ControllerSettingsMarker, m_settings->showUICommands());
        });
    }
    controllerSettingsDialog->setHalHint(controllerFirmware == ControllerFirmware::GrblHal);
    updateControllerSettingsControls();
    controllerSettingsDialog->show();
    controllerSettingsDialog->raise();
    controllerSettingsDialog->activateWindow();
    controllerSettingsDialog->refresh();
}

void frmMain::updateControllerSettingsControls()
{
    const bool open = MachineLink::isOpen();
    if (actMachineControllerSettings)
        actMachineControllerSettings->setEnabled(open);
    if (!controllerSettingsDialog)
        return;
    // A closed link brings no more replies, so whatever the dialog still waits for ends here.
    if (!open)
        controllerSettingsDialog->abandonCommands(tr("The controller is not connected."));
    // Writing needs all four at once: during a job or in any state but idle the dialog is set not
    // writable.
    controllerSettingsDialog->setWritable(open && controllerReady && !jobRunning && lastStatus == StateIdle);
}

void frmMain::followControllerSettingsReply(const CommandEntry &head)
{
    // The marker tells the dialog's own commands from the operator's and the program's, whose
    // replies pass by here.
    if (head.tableIndex == ControllerSettingsMarker && controllerSettingsDialog)
        controllerSettingsDialog->takeReply(head.command, response.split(replySeparator()));
}

void frmMain::forgetControllerSettingsCommands()
{
    if (controllerSettingsDialog)
        controllerSettingsDialog->abandonCommands(tr("The controller was reset; its replies are lost."));
}
