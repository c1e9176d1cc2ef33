// The menu bar: every entry that has a button stands for it, enabled exactly when the button
// is and running the button's own slot; the recent files; the shortcuts and About boxes; the
// window's title.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "tables/programfile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Keeps an action in step with the button it stands for. The button's enabled state changes
// in many places (and through its parents), so the mirror follows the button's own events
// rather than each of those places.
class ButtonMirror : public QObject
{
public:
    // With a buttonMenuEntry, the action stands for that entry of the button's menu.
    // followOnly: the action has its own slot and only shares the button's enabled state.
    ButtonMirror(QAction *action, QAbstractButton *button, QAction *buttonMenuEntry, bool followOnly)
        : QObject(action)
        , action(action)
        , button(button)
        , buttonMenuEntry(buttonMenuEntry)
    {
        button->installEventFilter(this);
        if (buttonMenuEntry) {
            connect(buttonMenuEntry, &QAction::changed, this, &ButtonMirror::follow);
            connect(action, &QAction::triggered, buttonMenuEntry, &QAction::trigger);
        } else if (!followOnly) {
            connect(action, &QAction::triggered, this, &ButtonMirror::clickButton);
        }
        if (button->isCheckable() && !buttonMenuEntry && !followOnly) {
            action->setCheckable(true);
            connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
        }
        follow();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::EnabledChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            follow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A hidden button cannot be clicked, so its entry is disabled too.
    void follow()
    {
        const bool usable = button->isEnabled() && !button->isHidden();
        action->setEnabled(usable && (!buttonMenuEntry || buttonMenuEntry->isEnabled()));
        if (action->isCheckable())
            action->setChecked(button->isChecked());
    }

    void clickButton()
    {
        // A checkable action has already toggled itself; the button's click toggles it back
        // into step through the toggled signal.
        if (button->isEnabled())
            button->click();
    }

    QAction *action;
    QAbstractButton *button;
    QAction *buttonMenuEntry;
};

} // namespace

void frmMain::mirrorButton(QAction *action, QAbstractButton *button, QAction *buttonMenuEntry)
{
    new ButtonMirror(action, button, buttonMenuEntry, false);
}

void frmMain::setupMenus()
{
    mirrorButton(ui->actFileOpen, ui->cmdFileOpen);
    mirrorButton(ui->actMachineConnect, ui->btnConnect);
    mirrorButton(ui->actMachineHome, ui->cmdHome);
    mirrorButton(ui->actMachineUnlock, ui->cmdUnlock);
    mirrorButton(ui->actMachineReset, ui->cmdReset);
    mirrorButton(ui->actMachineCheckMode, ui->chkTestMode);
    mirrorButton(ui->actMachineSafePosition, ui->cmdSafePosition);
    mirrorButton(ui->actJobSend, ui->cmdFileSend);
    mirrorButton(ui->actJobSendFromLine, ui->cmdFileSend, ui->cmdFileSend->menu()->actions().value(0));
    mirrorButton(ui->actJobPause, ui->cmdFilePause);
    mirrorButton(ui->actJobStop, ui->cmdFileAbort);
    mirrorButton(ui->actViewIsometric, ui->cmdIsometric);
    mirrorButton(ui->actViewTop, ui->cmdTop);
    mirrorButton(ui->actViewFront, ui->cmdFront);
    mirrorButton(ui->actViewLeft, ui->cmdLeft);
    mirrorButton(ui->actViewFit, ui->cmdFit);

    // Saving has no button of its own: it is open exactly when opening is.
    for (QAction *save : {ui->actFileSave, ui->actFileSaveAs, ui->menuRecentFiles->menuAction()})
        new ButtonMirror(save, ui->cmdFileOpen, nullptr, true);
    connect(ui->actFileSave, &QAction::triggered, this, [this] { on_actFileSave_triggered(); });
    connect(ui->actFileSaveAs, &QAction::triggered, this, [this] { on_actFileSaveAs_triggered(); });
    connect(ui->actFileQuit, &QAction::triggered, this, &QWidget::close);
    connect(ui->menuRecentFiles, &QMenu::aboutToShow, this, &frmMain::fillRecentFilesMenu);
    connect(ui->menuMachine, &QMenu::aboutToShow, this, &frmMain::showMenuCaptions);
    connect(ui->menuJob, &QMenu::aboutToShow, this, &frmMain::showMenuCaptions);
    connect(ui->actHelpShortcuts, &QAction::triggered, this, &frmMain::showShortcuts);
    connect(ui->actHelpAbout, &QAction::triggered, this, &frmMain::showAbout);
    connect(ui->cmdFilePause, &QAbstractButton::toggled, this, &frmMain::showPauseCaption);

    // The dialogs and the check of their own concerns close their menus; each action is
    // enabled by its concern.
    ui->menuMachine->addSeparator();
    ui->menuMachine->addAction(actMachineControllerSettings);
    ui->menuMachine->addAction(actMachineProbing);
    ui->menuJob->addSeparator();
    ui->menuJob->addAction(actJobCheckProgram);
}

// The entries that change their words with the state say what their button says.
void frmMain::showMenuCaptions()
{
    ui->actMachineConnect->setText(ui->btnConnect->text());
    ui->actJobPause->setText(ui->cmdFilePause->text());
}

void frmMain::showPauseCaption(bool held)
{
    ui->cmdFilePause->setText(held ? tr("Resume") : tr("暂停"));
}

void frmMain::fillRecentFilesMenu()
{
    QMenu *menu = ui->menuRecentFiles;
    menu->clear();
    for (int i = recentFiles.size() - 1; i >= 0; --i) {
        const QString fileName = recentFiles.at(i);
        QAction *entry = menu->addAction(QFileInfo(fileName).fileName(), this, [this, fileName] {
            if (confirmDiscard(false))
                openRecentFile(fileName);
        });
        entry->setToolTip(fileName);
        entry->setStatusTip(fileName);
    }
    if (menu->isEmpty())
        menu->addAction(tr("No recent files"))->setEnabled(false);
}

void frmMain::openRecentFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        QMessageBox::warning(this, windowTitle(), tr("Can't open file:\n") + fileName);
        return;
    }
    lastFolder = ProgramFile::folderOf(fileName);
    rememberRecentFile(fileName);
    openProgramFile(fileName);
}

void frmMain::showShortcuts()
{
    QStringList rows;
    for (QAction *action : ui->menuBar->findChildren<QAction *>()) {
        if (!action->shortcut().isEmpty())
            rows << QStringLiteral("<tr><td>%1</td><td>&nbsp;&nbsp;%2</td></tr>")
                        .arg(action->shortcut().toString(QKeySequence::NativeText).toHtmlEscaped(),
                             action->text().remove(QLatin1Char('&')).toHtmlEscaped());
    }
    const QString keyboard = tr("With keyboard control on, the number keys drive the machine: 4 and 6 jog X, "
                                "8 and 2 jog Y, 9 and 3 jog Z, 5 stops; 1 and 7 choose the step, + and - the "
                                "feed; 0 switches the spindle, * and / change its speed.");
    QMessageBox::information(this, tr("Keyboard shortcuts"),
                             QStringLiteral("<table>%1</table><p>%2</p>").arg(rows.join(QString()), keyboard.toHtmlEscaped()));
}

void frmMain::showAbout()
{
    QMessageBox::about(this, tr("About Mirabel"),
                       tr("<b>Mirabel</b> %1<p>Sends G-code programs to CNC machines whose controller speaks "
                          "GRBL 1.1, and controls them by hand.</p>")
                           .arg(QStringLiteral(MIRABEL_VERSION)));
}

// "name* - caption": the program first, so that a taskbar entry shows it, marked while it has
// changes not saved. The version is the one --version prints.
void frmMain::showProgramInTitle()
{
    const QString name = programFileName.isEmpty() ? tr("Untitled") : QFileInfo(programFileName).fileName();
    setWindowTitle(name + QStringLiteral("[*] - ") + tr("Mirabel32_GRBL_HAL优化定制版") + tr("  版本:")
                   + QStringLiteral(MIRABEL_VERSION));
    setWindowModified(programChanged);
}
