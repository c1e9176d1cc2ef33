// Manual control: jogging by button and keyboard, the spindle, the override steering, the
// user command buttons, homing, zeroing, the safe position, the stored origin and the
// coordinate systems; and the reactions to the replies of these commands.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "dialogue/overriderules.h"
#include "link/machinelink.h"
#include "settings/frmsettings.h"
#include "dialogue/logging.h"

#include <QDebug>

#include <algorithm>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>

using JogRules::Direction;
using JogRules::Rotary;

namespace {

// GRBL's real-time jog cancel. It goes out through sendRealtime rather than the command queue, so
// it gets no reply of its own and overtakes lines still waiting.
constexpr char jogCancelByte = char(0x85);
// GRBL answers "$H" with it while homing is off ($22=0).
constexpr int settingDisabledError = 5;

// User command buttons are recognised by object name alone, the prefix and exactly one digit, so
// renaming one in the form cuts it off from its command, caption and tooltip.
bool isUserCommandButton(const QObject *object)
{
    static const QRegularExpression name(QStringLiteral("^cmdUser\\d$"));
    return name.match(object->objectName()).hasMatch();
}

// A piece of a continuous jog: a linear segment (chained on its reply) or a rotary one.
bool isContinuousSegment(const CommandEntry &entry)
{
    // Linear segments are told by their marker: sendJogStep queues them with QuietReplyMarker and
    // single steps with ParserTickMarker, though both are "$J=" lines. Rotary segments carry
    // ParserTickMarker, so they are told by their text.
    return (entry.tableIndex == QuietReplyMarker && entry.command.contains(QLatin1String("$J=")))
           || JogRules::isRotarySegmentCommand(entry.command);
}

// Takes the last character as the index, so "cmdUser3" gives 3. Valid only for names
// isUserCommandButton has accepted; for another name toInt could fail and give 0, which is a real
// index.
int userCommandIndex(const QObject *button)
{
    return button->objectName().right(1).toInt();
}

} // namespace

// ---- Set-up

void frmMain::setupManualControls()
{
    ui->slbSpindle->setTitle(tr("Speed:"));
    ui->slbSpindle->setCheckable(false);
    ui->slbSpindle->setChecked(true);
    ui->slbSpindle->setRatio(100);
    // Only a change made by the user marks the speed as pending. The values
    // showReportedSpindleSpeed writes back come from the controller.
    connect(ui->slbSpindle, &SliderBox::valueUserChanged, this, [this] { spindleSpeedPending = true; });
    connect(ui->slbSpindle, &SliderBox::valueChanged, this, &frmMain::showSpindleTitle);

    struct OverrideBox
    {
        SliderBox *box;
        const char *title;
        int ratio, minimum, maximum;
    };
    // QT_TR_NOOP only marks the titles for the translation tools; the tr() call in the loop looks
    // them up at run time.
    const OverrideBox boxes[] = {{ui->slbFeedOverride, QT_TR_NOOP("Feed rate:"), 1, 10, 200},
                                 {ui->slbRapidOverride, QT_TR_NOOP("Rapid speed:"), 50, 25, 100},
                                 {ui->slbSpindleOverride, QT_TR_NOOP("Spindle speed:"), 1, 50, 200}};
    for (const OverrideBox &entry : boxes) {
        entry.box->setCheckable(true);
        entry.box->setTitle(tr(entry.title));
        entry.box->setSuffix(QStringLiteral("%"));
        entry.box->setRatio(entry.ratio);
        entry.box->setMinimum(entry.minimum);
        entry.box->setMaximum(entry.maximum);
        // The starting value is set before the signals below are connected, so it cannot set off
        // an estimate during set-up.
        entry.box->setCurrentValue(100);
        connect(entry.box, &SliderBox::toggled, this, &frmMain::onOverridingToggled);
    }
    // The estimated time depends on the feed and rapid overrides.
    for (SliderBox *box : {ui->slbFeedOverride, ui->slbRapidOverride}) {
        connect(box, &SliderBox::toggled, this, &frmMain::recomputeEstimate);
        connect(box, &SliderBox::valueChanged, this, &frmMain::recomputeEstimate);
    }

    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (isUserCommandButton(button)) {
            // The index is worked out once and captured by value; the click handler does not look
            // at the button's name again.
            const int index = userCommandIndex(button);
            connect(button, &QAbstractButton::clicked, this, [this, index] { runUserCommand(index); });
        }
    }

    // The feeds the settings store may replace.
    if (ui->cboJogFeed->count() == 0)
        ui->cboJogFeed->addItems(JogRules::defaultFeedItems());
    rotaryJogTimer.setInterval(JogRules::rotaryRepeatMs);
    connect(ui->cboJogStep, &QComboBox::currentTextChanged, this, &frmMain::updateJogTitle);
    connect(ui->cboJogFeed, &QComboBox::currentTextChanged, this, &frmMain::updateJogTitle);
}

// Rebuilds the step list but only picks an entry in the feed list. The feeds must therefore be in
// place already, which setupManualControls sees to when nothing else has filled them.
void frmMain::fillJogLists()
{
    ui->cboJogStep->clear();
    ui->cboJogStep->addItems(JogRules::defaultStepItems());
    ui->cboJogStep->setCurrentIndex(JogRules::defaultStepIndex);
    ui->cboJogFeed->setCurrentIndex(JogRules::defaultFeedIndex);
}

// A combo box forgets its validator with its line edit, so it is given again each time.
void frmMain::setJogSelectorsEditable(bool editable)
{
    ui->cboJogStep->setEditable(editable);
    ui->cboJogFeed->setEditable(editable);
    if (!editable)
        return;
    // The combo boxes own their validators as parents. The C locale fixes the decimal point
    // whatever the system uses: "0.05" can be typed, while "0,05" and the three decimals of
    // "0.005" cannot.
    auto *step = new QDoubleValidator(0, 10000, 2, ui->cboJogStep);
    step->setNotation(QDoubleValidator::StandardNotation);
    step->setLocale(QLocale::c());
    ui->cboJogStep->setValidator(step);
    ui->cboJogFeed->setValidator(new QIntValidator(0, 100000, ui->cboJogFeed));
}

// ---- Jogging

void frmMain::sendJogStep()
{
    // Everything is read afresh on each call: the directions held, the step, the feed and the
    // acceleration. A changed feed thus takes effect with the next segment of a jog already
    // running.
    const JogRules::JogCommand command = JogRules::linearJogCommand(
        heldDirections.vector(), JogRules::stepValue(ui->cboJogStep->currentText()),
        JogRules::feedValue(ui->cboJogFeed->currentText()), m_settings->acceleration());
    switch (command.kind) {
    case JogRules::JogCommand::Kind::Nothing:
        break;
    // The marker decides what follows the reply. A step sent with QuietReplyMarker would pass for
    // a continuous segment, and followJogReply would send it again and again.
    case JogRules::JogCommand::Kind::Step:
        sendCommand(command.text, ParserTickMarker, m_settings->showUICommands());
        break;
    // The reply to this segment leads back here through followJogReply, which keeps the axis
    // moving for as long as linearJogCommand still yields a segment for the directions held.
    case JogRules::JogCommand::Kind::Segment:
        sendCommand(command.text, QuietReplyMarker, m_settings->showUICommands());
        break;
    case JogRules::JogCommand::Kind::RefusedAcceleration:
        appendConsoleLine(JogRules::accelerationRefusalText(m_settings->acceleration()));
        break;
    }
}

void frmMain::pressJog(Direction direction)
{
    // A new press withdraws a cancel still owed to the previous jog; otherwise the reply to the
    // old segment would stop the movement just asked for.
    jogCancelOnReply = false;
    if (heldDirections.press(direction))
        sendJogStep();
}

// A release may send a command too: with two directions held, letting go of one leaves the other
// to be jogged on its own.
void frmMain::releaseJog(Direction direction)
{
    if (heldDirections.release(direction))
        sendJogStep();
}

void frmMain::on_cmdXPlus_pressed() { pressJog(Direction::XPlus); }
void frmMain::on_cmdXPlus_released() { releaseJog(Direction::XPlus); }
void frmMain::on_cmdXMinus_pressed() { pressJog(Direction::XMinus); }
void frmMain::on_cmdXMinus_released() { releaseJog(Direction::XMinus); }
void frmMain::on_cmdYPlus_pressed() { pressJog(Direction::YPlus); }
void frmMain::on_cmdYPlus_released() { releaseJog(Direction::YPlus); }
void frmMain::on_cmdYMinus_pressed() { pressJog(Direction::YMinus); }
void frmMain::on_cmdYMinus_released() { releaseJog(Direction::YMinus); }
void frmMain::on_cmdZPlus_pressed() { pressJog(Direction::ZPlus); }
void frmMain::on_cmdZPlus_released() { releaseJog(Direction::ZPlus); }
void frmMain::on_cmdZMinus_pressed() { pressJog(Direction::ZMinus); }
void frmMain::on_cmdZMinus_released() { releaseJog(Direction::ZMinus); }

void frmMain::pressRotary(Rotary rotary)
{
    const QString step = ui->cboJogStep->currentText();
    // In continuous mode nothing is sent here. The direction is stored and the timer started, and
    // shoudong_lianxu_shijian sends the segments; with a fixed step one command goes out at once
    // and the timer stays off.
    if (JogRules::isContinuousItem(step)) {
        rotaryJogDirection = rotary;
        jogCancelOnReply = false;
        rotaryJogTimer.start();
        return;
    }
    sendCommand(JogRules::rotaryStepCommand(rotary, JogRules::stepValue(step),
                                            JogRules::feedValue(ui->cboJogFeed->currentText())),
                ParserTickMarker, true);
}

// A continuous A/B jog stops at once on release, not after the segments already planned.
void frmMain::releaseRotary()
{
    // After a fixed step the timer was never started, so the release does nothing and the step
    // runs to its end.
    if (!rotaryJogTimer.isActive())
        return;
    // The timer and direction go first, so that no further segment can be queued between the
    // release and the cancel.
    rotaryJogTimer.stop();
    rotaryJogDirection.reset();
    cancelJogWhenAnswered();
}

// A segment still on its way is cancelled once answered: a controller that empties its
// input on the cancel would never answer it, and one that does not would run it after.
void frmMain::cancelJogWhenAnswered()
{
    // The flag is picked up in followJogReply, which sends the byte after the last waiting segment
    // has been answered. With nothing waiting no such reply would come, so the byte must go now.
    if (commandWaiting(isContinuousSegment))
        jogCancelOnReply = true;
    else
        sendRealtime(jogCancelByte);
}

void frmMain::on_pushButton_3_pressed() { pressRotary(Rotary::APlus); }
void frmMain::on_pushButton_3_released() { releaseRotary(); }
void frmMain::on_pushButton_6_pressed() { pressRotary(Rotary::AMinus); }
void frmMain::on_pushButton_6_released() { releaseRotary(); }
void frmMain::on_pushButton_5_pressed() { pressRotary(Rotary::BPlus); }
void frmMain::on_pushButton_5_released() { releaseRotary(); }
void frmMain::on_pushButton_4_pressed() { pressRotary(Rotary::BMinus); }
void frmMain::on_pushButton_4_released() { releaseRotary(); }

// One segment at a time: segments queued faster than the axis runs them would keep it
// moving long after the release.
void frmMain::shoudong_lianxu_shijian()
{
    // Segments queued but not yet sent count as well as those awaiting a reply. A tick that finds
    // one is simply skipped, and the next tick tries again.
    if (!rotaryJogDirection || commandWaiting([](const CommandEntry &entry) {
            return JogRules::isRotarySegmentCommand(entry.command);
        }))
        return;
    sendCommand(JogRules::rotarySegmentCommand(*rotaryJogDirection, JogRules::feedValue(ui->cboJogFeed->currentText())),
                ParserTickMarker, true);
}

// Looks through both the commands still queued and those sent but unanswered. Checking one list
// alone would miss a segment that has just moved to the other.
bool frmMain::commandWaiting(const std::function<bool(const CommandEntry &)> &matches) const
{
    for (const QQueue<CommandEntry> *list : {&commands.commandQueue(), &commands.sentCommands()}) {
        if (std::any_of(list->cbegin(), list->cend(), matches))
            return true;
    }
    return false;
}

void frmMain::on_cmdStop_clicked()
{
    // Unlike a jog release, a stop does not wait for the reply to a segment on its way: probing
    // ends, the commands are cleared and the cancel goes out at once.
    stopProbing();
    commands.clear();
    sendRealtime(jogCancelByte);
}

void frmMain::cancelHeldJog()
{
    // Without this check every loss of window focus would send a jog cancel, even with no jog
    // under way.
    const bool held = !heldDirections.isEmpty() || rotaryJogTimer.isActive();
    if (!held)
        return;
    // The directions are emptied before the cancel is arranged, because the reply to the last
    // linear segment still calls sendJogStep, which must then find nothing held.
    heldDirections.clear();
    rotaryJogTimer.stop();
    rotaryJogDirection.reset();
    cancelJogWhenAnswered();
}

// ---- Keyboard control

void frmMain::on_chkKeyboardControl_toggled(bool checked)
{
    markPanel(ui->grpJog, checked);
    // Switching on asks for the parser state, and followManualReply notes from the reply whether
    // G90 was in force. Switching off puts G90 back if it was. Should the box be cleared before
    // that reply arrives, followManualReply sends the G90 itself.
    if (checked)
        sendCommand(QStringLiteral("$G"), QuietReplyMarker, m_settings->showUICommands());
    else if (absoluteCoordinates)
        sendCommand(QStringLiteral("G90"), PlainCommandMarker, m_settings->showUICommands());
    // Changes during a job are not recorded, so the stored value remains the choice made outside
    // the job.
    if (!jobRunning)
        storedKeyboardControl = checked;
    updateJogTitle();
    updateControlsState();
}

void frmMain::updateJogTitle()
{
    ui->grpJog->setTitle(JogRules::jogTitle(ui->chkKeyboardControl->isChecked(), ui->cboJogStep->currentText(),
                                            ui->cboJogFeed->currentText()));
}

bool frmMain::filterKeyboardJog(QObject *watched, QEvent *event)
{
    // A window that loses focus may never get the key release, and the axis would go on moving.
    // This comes before the job and widget checks below so that they cannot skip it.
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        cancelHeldJog();
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!keyEvent || jobRunning)
        return false;
    // Digits typed in other widgets, such as the command box, must stay ordinary input, so only
    // the window, the program table and the two jog selectors are followed.
    if (watched != this && watched != ui->tblProgram && watched != ui->cboJogStep && watched != ui->cboJogFeed)
        return false;

    auto *key = static_cast<QKeyEvent *>(event);
    const bool press = event->type() == QEvent::KeyPress;
    const std::optional<Direction> direction = JogRules::directionForKey(key->key());
    const JogRules::KeyAction action = JogRules::keyAction(key->key());
    // A held key sends repeated press and release events. Direction keys ignore them, so that one
    // long press is one jog.
    if (ui->chkKeyboardControl->isChecked() && direction && !key->isAutoRepeat()) {
        if (press)
            pressJog(*direction);
        else
            releaseJog(*direction);
    }
    // This comes before the key actions, so both checks below see the new state of the box.
    // Switching off hands the focus to the command box.
    if (press && key->key() == Qt::Key_ScrollLock && watched == this) {
        ui->chkKeyboardControl->toggle();
        if (!ui->chkKeyboardControl->isChecked())
            ui->cboCommand->setFocus();
    }
    const bool jogKey = direction || action != JogRules::KeyAction::None;
    // Auto-repeat is not filtered here: holding the key for a faster spindle keeps raising the
    // slider one position at a time.
    if (press && ui->chkKeyboardControl->isChecked())
        runKeyAction(action);
    // The program table would start editing the row with the digit typed.
    return jogKey && watched == ui->tblProgram && ui->chkKeyboardControl->isChecked();
}

void frmMain::runKeyAction(JogRules::KeyAction action)
{
    using JogRules::KeyAction;
    switch (action) {
    case KeyAction::None:
        break;
    case KeyAction::NextStep:
        ui->cboJogStep->selectNextItem();
        break;
    case KeyAction::PreviousStep:
        ui->cboJogStep->selectPreviousItem();
        break;
    case KeyAction::NextFeed:
        ui->cboJogFeed->selectNextItem();
        break;
    case KeyAction::PreviousFeed:
        ui->cboJogFeed->selectPreviousItem();
        break;
    case KeyAction::Stop:
        on_cmdStop_clicked();
        break;
    case KeyAction::ToggleSpindle:
        // The slot is called directly, without a click that would have flipped the button first,
        // so the wanted state is the opposite of the present one. The button itself is left as it
        // is.
        on_cmdSpindle_clicked(!ui->cmdSpindle->isChecked());
        break;
    case KeyAction::SpindleFaster:
        ui->slbSpindle->setSliderPosition(ui->slbSpindle->sliderPosition() + 1);
        break;
    case KeyAction::SpindleSlower:
        ui->slbSpindle->setSliderPosition(ui->slbSpindle->sliderPosition() - 1);
        break;
    }
}

// ---- Spindle

void frmMain::on_cmdSpindle_clicked(bool checked)
{
    // While the job is held GRBL does not run queued lines, so an M3 or M5 would wait until the
    // resume. The real-time toggle acts during the hold; it flips the spindle whatever the value
    // of checked.
    if (ui->cmdFilePause->isChecked()) {
        sendRealtime(OverrideRules::spindleStopToggle);
        return;
    }
    const QString command = checked ? QStringLiteral("M3 S%1").arg(ui->slbSpindle->value()) : QStringLiteral("M5");
    sendCommand(command, PlainCommandMarker, m_settings->showUICommands());
}

void frmMain::on_cmdSpindle_toggled(bool checked)
{
    markPanel(ui->grpSpindle, checked);
    if (!checked)
        ui->grpSpindle->setTitle(tr("Spindle"));
    else
        showSpindleTitle();
}

// The collapsed panel shows the speed while the spindle runs.
void frmMain::showSpindleTitle()
{
    if (!ui->grpSpindle->isChecked() && ui->cmdSpindle->isChecked())
        ui->grpSpindle->setTitle(tr("Spindle") + tr(" (%1)").arg(ui->slbSpindle->value()));
}

void frmMain::on_grpSpindle_toggled(bool expanded)
{
    if (expanded)
        ui->grpSpindle->setTitle(tr("Spindle"));
    else
        showSpindleTitle();
    ui->widgetSpindle->setVisible(expanded);
}

void frmMain::markPanel(QWidget *panel, bool marked)
{
    // A style sheet does not look at a dynamic property again when it changes, so setting the
    // property alone would leave the panel's old look in place.
    panel->setProperty("overrided", marked);
    panel->style()->unpolish(panel);
    panel->ensurePolished();
}

// ---- Overrides

void frmMain::onOverridingToggled()
{
    markPanel(ui->grpOverriding, ui->slbFeedOverride->isChecked() || ui->slbRapidOverride->isChecked()
                                     || ui->slbSpindleOverride->isChecked());
}

void frmMain::on_grpOverriding_toggled(bool expanded)
{
    ui->widgetFeed->setVisible(expanded);
    if (expanded) {
        ui->grpOverriding->setTitle(tr("Overriding"));
        return;
    }
    const SliderBox *boxes[] = {ui->slbFeedOverride, ui->slbRapidOverride, ui->slbSpindleOverride};
    QStringList values;
    for (const SliderBox *box : boxes)
        values << (box->isChecked() ? QString::number(box->value()) : QStringLiteral("-"));
    // With feed at 120 and the other two unchecked the title ends in " (120/-/-)". With none
    // checked it stays plain.
    if (values != QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")})
        ui->grpOverriding->setTitle(tr("Overriding") + tr(" (%1/%2/%3)").arg(values.at(0), values.at(1), values.at(2)));
}

void frmMain::on_grpUserCommands_toggled(bool expanded)
{
    ui->widgetUserCommands->setVisible(expanded);
}

void frmMain::recomputeEstimate()
{
    estimateProgramTime(programViewParser.segmentList());
    if (programModel.rowCount() > 1)
        startPreflight(false); // planned again at the new overrides
}

void frmMain::stepOverrides(const Overrides &reported)
{
    const int queryMs = m_settings->queryStateTime();
    const auto box = [](const SliderBox *slider) { return OverrideRules::Box{slider->isChecked(), slider->value()}; };

    // Each status report moves an override by at most one byte. The reported value is shown, then
    // compared with the box to choose the next step, so a large change is reached over several
    // reports.
    ui->slbFeedOverride->setCurrentValue(reported.feed);
    sendOverrideByte(OverrideRules::overrideStep(box(ui->slbFeedOverride), reported.feed, OverrideRules::feedBase, queryMs));
    ui->slbSpindleOverride->setCurrentValue(reported.spindle);
    sendOverrideByte(OverrideRules::overrideStep(box(ui->slbSpindleOverride), reported.spindle,
                                                 OverrideRules::spindleBase, queryMs));
    ui->slbRapidOverride->setCurrentValue(reported.rapid);
    sendOverrideByte(OverrideRules::rapidOverrideStep(box(ui->slbRapidOverride), reported.rapid));
}

void frmMain::sendOverrideByte(std::optional<char> byte)
{
    if (byte)
        sendRealtime(*byte);
}

// ---- User commands

void frmMain::runUserCommand(int index)
{
    queueCommandList(m_settings->userCommands(index));
}

void frmMain::queueCommandList(const QString &text)
{
    // Each part becomes a queue entry of its own, answered separately. The touch and safe position
    // commands take this path too.
    for (const QString &part : ManualCommands::commandListParts(text))
        sendCommand(part, PlainCommandMarker, m_settings->showUICommands());
}

void frmMain::showUserCommandCaptions()
{
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (isUserCommandButton(button))
            showUserCommandName(button, userCommandIndex(button));
    }
}

void frmMain::applyUserCommandButtons()
{
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        if (!isUserCommandButton(button))
            continue;
        const int index = userCommandIndex(button);
        button->setToolTip(m_settings->userCommands(index));
        // A button without a command is disabled, so it cannot be clicked to no effect.
        // showUserCommandCaptions refreshes only the captions and leaves this state alone.
        button->setEnabled(!button->toolTip().isEmpty());
        showUserCommandName(button, index);
    }
}

// A named button shows its name, as wide as the name needs up to a limit; without a name it
// keeps its number.
void frmMain::showUserCommandName(QAbstractButton *button, int index)
{
    constexpr int numberSize = 44;
    constexpr int widestName = 140;
    constexpr int padding = 14;
    const QString name = m_settings->userCommandName(index).trimmed();
    if (name.isEmpty()) {
        // Indexes start at 0 and the pictures at 1: index 0 shows num1.png.
        button->setIcon(QIcon(QStringLiteral(":/images/num%1.png").arg(index + 1)));
        button->setText(m_settings->userCommands(index));
        button->setFixedSize(numberSize, numberSize);
        return;
    }
    const QFontMetrics metrics = button->fontMetrics();
    // The text gets at most 126 pixels, the limit of 140 less the padding of 14. A name 80 pixels
    // wide gives a button of 94; one of 20 would give 34 and is raised to 44.
    const QString shown = metrics.elidedText(name, Qt::ElideRight, widestName - padding);
    button->setIcon(QIcon());
    button->setText(shown);
    button->setFixedSize(qBound(numberSize, metrics.horizontalAdvance(shown) + padding, widestName), numberSize);
}

// ---- Homing, zeroing, safe position, origin, coordinate systems

void frmMain::on_cmdHome_clicked()
{
    // Set before the command is queued and cleared in followManualReply by the reply to "$H", an
    // error included, so a refused homing does not leave the flag standing.
    homingInProgress = true;
    spindleSpeedPending = true;
    sendCommand(QStringLiteral("$H"), PlainCommandMarker, m_settings->showUICommands());
}

void frmMain::on_cmdUnlock_clicked()
{
    spindleSpeedPending = true;
    sendCommand(QStringLiteral("$X"), PlainCommandMarker, m_settings->showUICommands());
}

void frmMain::setWorkPosition(int axis, double position)
{
    // A request whose "$#" is dropped would be served by the next axis' reply, storing
    // that axis' offset in its place.
    if (!MachineLink::isOpen() || !controllerReady)
        return;
    // Requests and "$#" replies are matched purely by order. Zeroing X and then Y queues two
    // requests; the first reply stores X and the second Y.
    zeroRequests.request(axis);
    sendCommand(ManualCommands::workZeroCommand(m_settings->zeroingMethod(), axis, position), PlainCommandMarker,
                m_settings->showUICommands());
    // Queued after the zeroing command, so the offsets it returns already include the new zero.
    // The quiet marker is what makes followManualReply pass the reply to followOffsetsReply.
    sendCommand(QStringLiteral("$#"), QuietReplyMarker, m_settings->showUICommands());
}

void frmMain::on_cmdZeroX_clicked() { setWorkPosition(0, 0); }
void frmMain::on_cmdZeroY_clicked() { setWorkPosition(1, 0); }
void frmMain::on_cmdZeroZ_clicked() { setWorkPosition(2, 0); }

void frmMain::on_cmdTouch_clicked()
{
    queueCommandList(m_settings->touchCommand());
}

void frmMain::on_cmdSafePosition_clicked()
{
    queueCommandList(m_settings->safePositionCommand());
}

ManualCommands::RestoreOrigin frmMain::originToRestore() const
{
    ManualCommands::RestoreOrigin restore;
    // The position is read from the display fields and converted with toMetric. The stored origin
    // was converted in the same way when it was saved, so the two can be combined.
    restore.machinePosition = {toMetric(ui->txtMPosX->text().toDouble()), toMetric(ui->txtMPosY->text().toDouble()),
                               toMetric(ui->txtMPosZ->text().toDouble())};
    restore.stored = {storedX, storedY, storedZ};
    restore.moveOnRestore = m_settings->moveOnRestore();
    restore.restoreMode = m_settings->restoreMode();
    restore.method = m_settings->zeroingMethod();
    return restore;
}

void frmMain::on_cmdRestoreOrigin_clicked()
{
    for (const QString &command : ManualCommands::restoreOriginCommands(originToRestore()))
        sendCommand(command, PlainCommandMarker, m_settings->showUICommands());
}

// A reset clears the G92 offset, and a job started now would cut at the machine's zero. The
// offsets the reset leaves (the coordinate system's) stay in force under the restored G92.
void frmMain::restoreOriginAfterReset()
{
    if (!originRestoreDue || !controllerReady || m_settings->zeroingMethod() != ManualCommands::ZeroingMethod::G92)
        return;
    // Cleared before anything is sent, so one reset leads to one restore. While the controller is
    // not ready the flag stays set, and a later call can still do the work.
    originRestoreDue = false;
    // The reset left no G92 offset: a zero origin is already in place.
    if (storedX == 0 && storedY == 0 && storedZ == 0)
        return;
    ManualCommands::RestoreOrigin restore = originToRestore();
    // Overrides the user's setting: after a reset only the offset is put back, and the machine
    // must not move by itself.
    restore.moveOnRestore = false;
    for (int axis = 0; axis < 3; ++axis)
        restore.baseOffset[axis] = toMetric(controllerStatus.workOffset.values[axis]);
    for (const QString &command : ManualCommands::restoreOriginCommands(restore))
        sendCommand(command, PlainCommandMarker, false);
    appendConsoleLine(tr("Work zero restored after the reset: G92 %1, %2, %3")
                          .arg(storedX, 0, 'g', 6)
                          .arg(storedY, 0, 'g', 6)
                          .arg(storedZ, 0, 'g', 6));
}

void frmMain::on_btnSetCoord_clicked()
{
    // value() gives an empty default for an index out of range, such as the -1 of a combo box with
    // nothing selected, where operator[] would not be allowed.
    sendCommand(coordinateSystems.value(ui->cboCoord1->currentIndex()), PlainCommandMarker,
                m_settings->showUICommands());
    parserStateRefresh = true;
}

void frmMain::on_btnSaveCoord_clicked()
{
    sendCommand(ManualCommands::coordinateOffsetCommand(ui->cboCoord2->currentIndex(), ui->txtCoordX->text(),
                                                        ui->txtCoordY->text(), ui->txtCoordZ->text()),
                PlainCommandMarker, m_settings->showUICommands());
}

// ---- Replies

void frmMain::followManualReply(const CommandEntry &head)
{
    // The same text can also be sent with another marker. Only the quiet queries sent by the
    // window itself may change the stored coordinate mode or use up a zeroing request.
    const bool quiet = head.tableIndex == QuietReplyMarker;
    if (head.command == QLatin1String("$G") && quiet) {
        if (ui->chkKeyboardControl->isChecked())
            absoluteCoordinates = response.contains(QLatin1String("G90"));
        else if (response.contains(QLatin1String("G90")))
            sendCommand(QStringLiteral("G90"), PlainCommandMarker, m_settings->showUICommands());
    }
    followJogReply(head);
    // A command with an S may have set the spindle speed, as "M3 S1000" does, so the parser state
    // is asked for again.
    if (head.command.contains(QLatin1Char('S')))
        parserStateRefresh = true;
    if (head.command == QLatin1String("$#") && quiet)
        followOffsetsReply();
    if ((head.command == QLatin1String("$H") || head.command == QLatin1String("$T")) && homingInProgress)
        homingInProgress = false;
    if (head.command == QLatin1String("$H") && replyErrorNumber(response) == settingDisabledError)
        showRefusal(tr("HOME: homing is off on the controller ($22=0). Turn it on with $22=1 once the machine "
                       "has its homing switches."));
}

void frmMain::followJogReply(const CommandEntry &head)
{
    if (!isContinuousSegment(head))
        return;
    // A refused segment is not repeated: every next one would be refused too.
    const bool linear = head.tableIndex == QuietReplyMarker;
    // Chains linear segments only; rotary ones are paced by their timer. This runs before the
    // cancel check, so a segment queued here counts as waiting and puts the cancel off until its
    // own reply.
    if (linear && !response.toUpper().contains(QLatin1String("ERROR")))
        sendJogStep();
    if (jogCancelOnReply && !commandWaiting(isContinuousSegment)) {
        jogCancelOnReply = false;
        sendRealtime(jogCancelByte);
    }
}

void frmMain::followOffsetsReply()
{
    qCDebug(lcWindow) << "Received offsets:" << response;
    const ManualCommands::ZeroingMethod method = m_settings->zeroingMethod();
    const std::optional<std::array<double, 3>> offsets =
        ManualCommands::zeroOffsets(response, method, ManualCommands::activeCoordinateSystem(parserStateLine));
    if (!offsets)
        return;
    double *stored[] = {&storedX, &storedY, &storedZ};
    // Only the axis asked for is stored, though the reply gives all three; the other stored values
    // stay as they were. With no request pending, just the tooltip is refreshed.
    if (const std::optional<int> axis = zeroRequests.serveFirst())
        *stored[*axis] = toMetric((*offsets)[*axis]);
    ui->cmdRestoreOrigin->setToolTip(ManualCommands::restoreOriginToolTip({storedX, storedY, storedZ}, method));
}

// The controller's programmed spindle speed, from the S word of a parser state reply.
void frmMain::showReportedSpindleSpeed()
{
    // Other replies may hold an S followed by digits too, so only a parser state line is searched.
    if (!response.contains(QLatin1String("[GC")))
        return;
    // The leading ".*" is greedy and finds the last S followed by a number. From "F500 S12000.5]"
    // it captures 12000.5, and the conversion to int shows 12000.
    static const QRegularExpression speed(QStringLiteral(".*S([\\d\\.]+)"));
    const QRegularExpressionMatch match = speed.match(response);
    if (match.hasMatch())
        ui->slbSpindle->setCurrentValue(int(match.captured(1).toDouble()));
}
