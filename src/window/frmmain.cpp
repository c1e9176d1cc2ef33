// The window core: construction order, timers, window events and the derived enabled state
// of the controls.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controlrules.h"
#include "widgets/wheelguard.h"

#include "dialogue/taskbarprogress.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

namespace {

// The share of the window thread's time the view may paint while a job streams. A check-mode
// job moves nothing: only its passed lines change colour, and the run is over in seconds.
constexpr double jobPaintShare = 0.15;
constexpr double checkJobPaintShare = 0.03;

} // namespace

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::frmMain)
    , controllerTcpPort(MachineLink::controllerTcpPort)
{
    WheelGuard::installOnce();
    timerUpdateSpindleParser.setInterval(500);
    timerStatusQuery.setInterval(200);
    timerProcessData.setInterval(10);
    timerSendSerial.setInterval(30);
    settingsFileName = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                       + QStringLiteral("/settings.ini");
    dialogueClock.start();

    connect(&handwheelPort, &QSerialPort::errorOccurred, this, &frmMain::onHandwheelPortError);

    fillStatusLists();
    coordinateSystems = QStringList{QStringLiteral("G54"), QStringLiteral("G55"), QStringLiteral("G56"),
                                    QStringLiteral("G57"), QStringLiteral("G58"), QStringLiteral("G59")};

    prepareSettingsFile();
    applyEarlyFontAndVsync();

    m_settings = new frmSettings(this);
    ui->setupUi(this);
    setupPreflight();

    ui->comboProtocol->addItem(tr("GRBL 1.1"));
    ui->comboProtocol->addItem(tr("GRBL over IP"));
    refreshPortList();
    if (ui->comboInterface->currentText() == QLatin1String("ETHERNET"))
        ui->comboBaud->setEnabled(false);

    setupManualControls();
    setupProgramEditing();
    setupVisualizer();
    setupHeightMap();
    setupControllerSettings();
    setupProbing();
    setupMenus();
    ui->cboCommand->setStyleSheet(QStringLiteral(
        "QComboBox {padding: 2;} QComboBox::drop-down {width: 0; border-style: none;} "
        "QComboBox::down-arrow {image: url(noimg);\tborder-width: 0;}"));
    for (StyledToolButton *button : {ui->cmdXMinus, ui->cmdXPlus, ui->cmdYMinus, ui->cmdYPlus, ui->cmdZMinus, ui->cmdZPlus})
        button->setBackColor(QColor(153, 180, 209));
    ui->cmdStop->setBackColor(QColor(255, 140, 140));
    connect(ui->cboCommand, &ComboBox::returnPressed, this, &frmMain::onCboCommandReturnPressed);
    connect(MachineLink::events(), &MachineLinkEvents::linkLost, this, &frmMain::onLinkLost);

    senderErrorBox = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), QString(),
                                     QMessageBox::Ignore | QMessageBox::Abort, this);
    senderErrorBox->setCheckBox(new QCheckBox(tr("Don't show again")));

    fitToAvailableScreen();
    loadSettings();
    // A new program is typed into the trailing empty row, so there is one from the start.
    programModel.insertRow(0);
    ui->tblProgram->setModel(&programModel);
    connectTableSelection();
    ui->tblProgram->hideColumn(4);
    ui->tblProgram->hideColumn(5);
    showUserCommandCaptions();
    setupLayoutBehaviours();
    updateControlsState();

    for (QObject *watched : {static_cast<QObject *>(this), static_cast<QObject *>(ui->tblProgram),
                             static_cast<QObject *>(ui->cboJogStep), static_cast<QObject *>(ui->cboJogFeed)})
        watched->installEventFilter(this);

    setupDialogueTimers();

    // The connection row's buttons are at least 100 px wide and never narrower than their
    // captions, whatever the language makes of them.
    for (QPushButton *button : {ui->btnHandwheel, ui->btnHandwheel_2})
        button->setMinimumWidth(qMax(button->minimumWidth(), button->sizeHint().width()));

    colorButton(ui->btnConnect, QColor(255, 140, 140));
    colorButton(ui->btnHandwheel, QColor(255, 140, 140));
    colorButton(ui->cmdFileSend, QColor(64, 255, 64));
    linkProtocol = LinkProtocol::Plain;

    timerUpdateSpindleParser.start();
    timerStatusQuery.start();
    timerSendSerial.start();
    connect(&rotaryJogTimer, &QTimer::timeout, this, &frmMain::shoudong_lianxu_shijian);

    showProgramInTitle();

    ui->tblProgram->setShowGrid(false);
    ui->tblProgram->setColumnWidth(0, 80);
    ui->tblProgram->setColumnWidth(1, 600);
    fillJogLists();
    ui->glwVisualizer->showIsometricView();
    loadToolSetterFile();
    setupJobJournal();
}

// The form's size suits a large screen; on a laptop screen it would open partly off screen
// and hide the control column and the job buttons. A saved geometry replaces this later.
void frmMain::fitToAvailableScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    if (available.width() >= width() && available.height() >= height())
        return;
    resize(size().boundedTo(available.size()));
    move(available.topLeft());
    setWindowState(windowState() | Qt::WindowMaximized);
}

frmMain::~frmMain()
{
    saveSettings();
    saveToolSetterFile();
    timerProcessData.stop();
    timerSendSerial.stop();
    timerStatusQuery.stop();
    timerUpdateSpindleParser.stop();
    releaseMotorsAndCloseLink();
    if (handwheelPort.isOpen())
        handwheelPort.close();
    // The widgets send events to their filters while they are destroyed; the layout's filter
    // reads ui and this window, which are gone by then.
    delete layoutWatcher;
    delete ui;
}

// The stepper-disable byte goes out whichever way the window ends, and it is the last thing
// the controller receives: it needs the event loop for a moment to leave the port or socket,
// and meanwhile neither the sender nor the status query may write behind it.
void frmMain::releaseMotorsAndCloseLink()
{
    if (!MachineLink::isOpen())
        return;
    const bool sending = timerSendSerial.isActive();
    const bool querying = timerStatusQuery.isActive();
    timerSendSerial.stop();
    timerStatusQuery.stop();
    sendRealtime(0x17);
    // Replies arriving during the flush would refill the sender, and the parser tick queue
    // its query: both would go out after the last byte.
    linkClosing = true;
    QEventLoop flush;
    QTimer::singleShot(100, &flush, &QEventLoop::quit);
    flush.exec(QEventLoop::ExcludeUserInputEvents);
    MachineLink::close();
    linkClosing = false;
    if (sending)
        timerSendSerial.start();
    if (querying)
        timerStatusQuery.start();
}

void frmMain::setupDialogueTimers()
{
    connect(&timerSendSerial, &QTimer::timeout, this, &frmMain::onSendSerial);
    connect(&timerStatusQuery, &QTimer::timeout, this, &frmMain::onTimerStatusQuery);
    connect(&timerProcessData, &QTimer::timeout, this, &frmMain::onProcessData);
    // Queued: Qt lines the two timers up, and a status tick of the same moment must read the
    // buffer before the parser query goes out, or the buffer line (and the 3D view with it)
    // would show that query for one interval every second.
    connect(&timerUpdateSpindleParser, &QTimer::timeout, this, &frmMain::onTimerUpdateSpindleParser,
            Qt::QueuedConnection);
    // Replies are read as soon as the link has them; the 10 ms timer stays as a floor. Queued,
    // so that the pass runs from the event loop and never inside the port's own signal.
    connect(MachineLink::events(), &MachineLinkEvents::dataArrived, this, &frmMain::onProcessData,
            Qt::QueuedConnection);
}

void frmMain::colorButton(QWidget *button, const QColor &color)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, color);
    button->setPalette(palette);
}

void frmMain::onProcessData()
{
    if (linkProtocol == LinkProtocol::Framed)
        receiveFramedPackets();
    else
        processReplies();
    serveHandwheel();
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The splitter's sizes exist only now that it is laid out.
    if (!event->spontaneous() && !heightMapMode)
        ui->chkAutoScroll->setVisible(ui->splitter->sizes().value(1) != 0);
    placeVisualizerButtons();
    ui->glwVisualizer->setRepaintEnabled(true);
    adjustCheckBoxTexts();
}

void frmMain::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    ui->glwVisualizer->setRepaintEnabled(false);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeVisualizerButtons();
    applyHeightMapColumnSizing();
    adjustCheckBoxTexts();
}

// The two check boxes of the program row take their short texts when the row leaves them
// less room than their long texts need (measured once), and the long ones again when it does.
void frmMain::adjustCheckBoxTexts()
{
    QCheckBox *testMode = ui->chkTestMode;
    QCheckBox *autoScroll = ui->chkAutoScroll;
    if (checkModeLongWidth == 0) {
        testMode->setText(tr("Check mode"));
        autoScroll->setText(tr("Autoscroll"));
        checkModeLongWidth = testMode->sizeHint().width();
        autoScrollLongWidth = autoScroll->sizeHint().width();
    }

    QLayout *row = ui->layoutProgramButtons;
    int available = row->geometry().width() - row->contentsMargins().left() - row->contentsMargins().right();
    for (int i = 0; i < row->count(); ++i) {
        QWidget *widget = row->itemAt(i)->widget();
        if (widget && widget != testMode && widget != autoScroll && !widget->isHidden())
            available -= widget->sizeHint().width() + row->spacing();
    }
    const int needed = checkModeLongWidth + (!autoScroll->isHidden() ? autoScrollLongWidth + row->spacing() : 0);
    const bool longTexts = available >= needed;

    setUpdatesEnabled(false);
    testMode->setText(longTexts ? tr("Check mode") : tr("Check"));
    autoScroll->setText(longTexts ? tr("Autoscroll") : tr("Scroll"));
    setUpdatesEnabled(true);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The question is about the program whatever the window shows.
    const bool heightMapModeShown = heightMapMode;
    heightMapMode = false;
    if (!confirmDiscard(false)) {
        heightMapMode = heightMapModeShown;
        event->ignore();
        return;
    }
    if (jobRunning
        && QMessageBox::warning(this, windowTitle(), tr("File sending in progress. Terminate and exit?"),
                                QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::No) {
        heightMapMode = heightMapModeShown;
        event->ignore();
        return;
    }
    if (jobRunning)
        writeJournal(tr("the window was closed during the job"));
    timerProcessData.stop();
    releaseMotorsAndCloseLink();
    commands.clear();
    releaseToolChangeHold();
    cancelTouchOff();
    abandonProbing(tr("the window was closed."));
    QMainWindow::closeEvent(event);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (filterKeyboardJog(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == rowRefreshTimer.timerId()) {
        showMarkedRows();
        return;
    }
    if (event->timerId() == timerToolAnimation.timerId()) {
        const double step = spindleClockwise ? -40 : 40;
        const int maximum = ui->slbSpindle->maximum();
        toolDrawer.rotateBy(maximum > 0 ? step * ui->slbSpindle->value() / maximum : 0);
        return;
    }
    QMainWindow::timerEvent(event);
}

void frmMain::updateControlsState()
{
    const bool open = MachineLink::isOpen();
    const bool job = jobRunning;
    const int rows = programModel.rowCount();

    ui->comboProtocol->setEnabled(!open);
    ui->comboInterface->setEnabled(!open);
    ui->btnReload->setEnabled(!open);
    ui->comboBaud->setEnabled(!open && ui->comboInterface->currentText() != QLatin1String("ETHERNET"));

    ui->grpState->setEnabled(open);
    ui->grpControl->setEnabled(open);
    ui->widgetSpindle->setEnabled(open);
    ui->cmdCommandSend->setEnabled(open);
    ui->cboCommand->setEnabled(open && !ui->chkKeyboardControl->isChecked());
    for (int tab = 1; tab <= 3; ++tab)
        ui->tabWidget->setTabEnabled(tab, open);
    ui->chkTestMode->setEnabled(open && !job);
    // While the view paints, no reply is read and no line written; a job of short moves can
    // drain the controller's buffer in milliseconds, so a slow view paints less often then.
    ui->glwVisualizer->setPaintShare(!job ? 1.0 : ui->chkTestMode->isChecked() ? checkJobPaintShare : jobPaintShare);
    updateToolSetterControls();
    updateControllerSettingsControls();

    ui->cmdSpindle->setEnabled(!job);
    applyControlRules(lastStatus);

    ui->cmdFileOpen->setEnabled(!job);
    actJobCheckProgram->setEnabled(!job);
    ui->cmdFileReset->setEnabled(!job && rows > 1);
    ui->cmdFileSend->setEnabled(open && !job && rows > 1);
    ui->cmdFilePause->setEnabled(job && !ui->chkTestMode->isChecked());
    ui->cmdFileAbort->setEnabled(job);
    ui->lblJobProgress->setVisible(job);
    if (job)
        showJobProgress();
    ui->tblProgram->setEditTriggers(job ? QAbstractItemView::NoEditTriggers
                                        : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                              | QAbstractItemView::EditKeyPressed
                                              | QAbstractItemView::AnyKeyPressed);

    if (!open)
        showDisconnectedState();
    if (!job) {
        ui->chkKeyboardControl->setChecked(storedKeyboardControl);
        if (taskbarProgress)
            taskbarProgress->hide();
    }

    for (QWidget *button : {static_cast<QWidget *>(ui->cmdFileOpen), static_cast<QWidget *>(ui->cmdFileSend),
                            static_cast<QWidget *>(ui->cmdFilePause), static_cast<QWidget *>(ui->cmdFileAbort),
                            static_cast<QWidget *>(ui->cmdFileReset)}) {
        button->style()->unpolish(button);
        button->ensurePolished();
    }
    updateHeightMapControlsState();
    setJogSelectorsEditable(!ui->chkKeyboardControl->isChecked());
    showProgramInTitle();
}

void frmMain::applyControlRules(int state)
{
    ControlRules::Situation situation;
    situation.linkOpen = MachineLink::isOpen();
    situation.jobRunning = jobRunning;
    situation.toolChangeWaiting = toolChangeWaiting();
    situation.state = state;
    const ControlRules::Enabled enabled = ControlRules::enabledControls(situation);
    ui->widgetJog->setEnabled(enabled.jog);
    ui->widgetUserCommands->setEnabled(enabled.userCommands);
    for (QWidget *button : {static_cast<QWidget *>(ui->cmdTouch), static_cast<QWidget *>(ui->cmdZeroX),
                            static_cast<QWidget *>(ui->cmdZeroY), static_cast<QWidget *>(ui->cmdZeroZ),
                            static_cast<QWidget *>(ui->cmdRestoreOrigin), static_cast<QWidget *>(ui->cmdSafePosition)})
        button->setEnabled(enabled.workZero);
    ui->cmdHome->setEnabled(enabled.home);
    ui->cmdUnlock->setEnabled(enabled.unlock);
}
