// The connection controls of the main window over MachineLink, and the framed receive path.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "link/machinelink.h"
#include "link/pakt.h"
#include "link/serialadvice.h"
#include "settings/frmsettings.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// This one text is both the list entry and the value the handlers compare with, so it is left
// untranslated and has to stay the same in all of them.
const QString ethernetInterface = QStringLiteral("ETHERNET");

// Both bounds are inclusive: of the standard rates the platform reports, 4800 is left out while
// 9600 and 115200 are kept.
constexpr qint32 lowestBaudRate = 9600;
constexpr qint32 highestBaudRate = 500000;

} // namespace

void frmMain::refreshPortList()
{
    // Ports are inserted at the top, so they appear in reverse order of enumeration: A then B
    // gives B, A, with the network entry added last. The handwheel list gets ports alone.
    ui->comboInterface->clear();
    ui->comboHandwheel->clear();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        ui->comboInterface->insertItem(0, info.portName());
        ui->comboHandwheel->insertItem(0, info.portName());
    }
    ui->comboInterface->addItem(ethernetInterface);

    ui->comboBaud->clear();
    for (qint32 rate : QSerialPortInfo::standardBaudRates()) {
        if (rate >= lowestBaudRate && rate <= highestBaudRate)
            ui->comboBaud->addItem(QString::number(rate));
    }
    // Not found gives -1, and the list then stays on the entry it already shows instead of being
    // cleared by an invalid index.
    const int defaultRate = ui->comboBaud->findText(QStringLiteral("115200"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (defaultRate >= 0)
        ui->comboBaud->setCurrentIndex(defaultRate);
    applyHandwheelLineSettings();
}

void frmMain::preselectInterface(const QString &name)
{
    // MatchFixedString ignores case, so "com3" finds "COM3".
    int index = ui->comboInterface->findText(name, Qt::MatchFixedString);
    // Pseudo-terminals and links to a device are not in the port list, yet open like any port.
    if (index < 0 && QFileInfo(name).isAbsolute() && QFileInfo::exists(name)) {
        ui->comboInterface->insertItem(0, name);
        index = 0;
    }
    // The selection is left as it was, so an unknown name never replaces a usable port.
    if (index < 0) {
        appendConsoleLine(tr("There is no interface named %1; choose one from the list.").arg(name));
        return;
    }
    ui->comboInterface->setCurrentIndex(index);
}

QString frmMain::serialOpenFailureText(const QString &portName) const
{
    // The advice is drawn from the error MachineLink holds at this moment, so this is called
    // straight after the failed open.
    const QString advice = SerialAdvice::openFailureAdvice(MachineLink::serialError(), portName,
                                                           SerialAdvice::probeDevice(portName));
    QString text = tr("Serial port error: ") + MachineLink::errorString();
    if (!advice.isEmpty())
        text += QStringLiteral(". ") + advice;
    return text;
}

// The lists are rebuilt from nothing, so the interface and baud rate chosen before are not kept.
void frmMain::on_btnReload_clicked()
{
    refreshPortList();
}

// A network controller always speaks the framed protocol.
void frmMain::on_comboInterface_currentTextChanged(const QString &text)
{
    // Index 1 is the entry openSelectedLink treats as framed; the baud rate plays no part in a TCP
    // connection.
    const bool ethernet = text == ethernetInterface;
    ui->comboProtocol->setEnabled(!ethernet);
    ui->comboBaud->setEnabled(!ethernet);
    if (ethernet)
        ui->comboProtocol->setCurrentIndex(1);
}

void frmMain::on_btnConnect_clicked()
{
    if (MachineLink::isOpen()) {
        // Whatever depends on the controller is ended and the timers are stopped before the link
        // is closed under them.
        stopJobOnFault(JobRules::JobStopReason::Disconnected);
        releaseToolChangeHold();
        cancelTouchOff();
        abandonProbing(tr("disconnected."));
        timerProcessData.stop();
        timerToolAnimation.stop();
        MachineLink::close();
    } else {
        openSelectedLink();
    }
    // Reached on both paths, so a failed open also brings the controls back to the disconnected
    // look.
    showLinkState();
}

bool frmMain::openSelectedLink()
{
    // The protocol is set before the link opens, so the receive path is already chosen when the
    // first bytes come in.
    switch (ui->comboProtocol->currentIndex()) {
    case 0:
        qCDebug(lcWindow) << "GRBL 1.1";
        linkProtocol = LinkProtocol::Plain;
        break;
    case 1:
        qCDebug(lcWindow) << "Pakt";
        linkProtocol = LinkProtocol::Framed;
        resetPacketState();
        break;
    // An empty selection (-1) lands here too and is treated as plain GRBL.
    default:
        qCDebug(lcWindow) << "Default GRBL 1.1";
        linkProtocol = LinkProtocol::Plain;
        break;
    }

    if (ui->comboInterface->currentText() != ethernetInterface) {
        const qint32 baud = ui->comboBaud->currentText().toInt();
        if (!MachineLink::openSerial(ui->comboInterface->currentText(), baud)) {
            appendConsoleLine(serialOpenFailureText(ui->comboInterface->currentText()));
            qCDebug(lcWindow) << "Coultdn't open serial port";
            return false;
        }
        qCDebug(lcWindow) << "Serial OK";
    } else {
        if (!MachineLink::connectTcp(m_settings->ipAddress(), controllerTcpPort)) {
            qCDebug(lcWindow) << "Ethernet failed";
            appendConsoleLine(tr("Ethernet error!") + MachineLink::errorString());
            return false;
        }
        qCDebug(lcWindow) << "Ethernet OK";
        // Set again whatever the protocol list said: with index 0 selected the switch chose Plain,
        // which a network controller does not speak.
        linkProtocol = LinkProtocol::Framed;
        resetPacketState();
    }
    startDialogue();
    return true;
}

// Until the controller's first report the state line says the link is up, on either
// interface, rather than keeping "Not connected".
void frmMain::startDialogue()
{
    recoveryOfferDue = true;
    ui->txtStatus->setText(tr("Port opened"));
    ui->txtStatus->setStyleSheet(QStringLiteral("background-color: palette(button); color: palette(text);"));
    // Lines left from an earlier connection would otherwise be taken as answers to this one, so
    // they go before the timer starts.
    receivedLines.clear();
    timerProcessData.start(10);
    // The reset comes last, when the timer is already running to pick up the controller's answer.
    resetController();
}

void frmMain::showLinkState()
{
    // The state is asked of the link and not passed in, so connecting, failing, disconnecting and
    // losing the link can share this method.
    const bool open = MachineLink::isOpen();
    ui->btnConnect->setText(open ? tr("断开连接") : tr("Connect"));
    colorButton(ui->btnConnect, open ? QColor(100, 255, 100) : QColor(255, 140, 140));
    ui->comboProtocol->setEnabled(!open);
    ui->comboBaud->setEnabled(!open);
    ui->comboInterface->setEnabled(!open);
    updateControlsState();
    if (ui->comboInterface->currentText() == ethernetInterface)
        ui->comboProtocol->setCurrentIndex(1);
}

// The peer closed the socket or the serial device went away: the window returns to the
// disconnected state and says why; nothing is resent by itself.
void frmMain::onLinkLost(const QString &reason)
{
    // The same clean-up as a disconnect by button, but with the link-lost reason and without a
    // close, as the link is already gone.
    stopJobOnFault(JobRules::JobStopReason::LinkLost);
    releaseToolChangeHold();
    cancelTouchOff();
    abandonProbing(tr("the link was lost."));
    timerProcessData.stop();
    timerToolAnimation.stop();
    appendConsoleLine(tr("Connection lost: %1").arg(reason));
    showLinkState();
}

// Every packet complete in this tick is taken, in order of arrival; each payload carries
// controller lines without their terminators.
void frmMain::receiveFramedPackets()
{
    const QList<Pakt::ReceiveSlot> packets = takeArrivedPackets();
    for (const Pakt::ReceiveSlot &packet : packets)
        consumePayload(packet.payloadText());
    // Drained once after all packets are unpacked, so lines from several packets are handled in
    // one run.
    drainReceivedLines();
}

// Split by hand: an expression run over every packet cost more than handling its reply.
void frmMain::consumePayload(const QString &payload)
{
    const auto isLineBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    int start = 0;
    while (start < payload.size()) {
        int end = start;
        while (end < payload.size() && !isLineBreak(payload.at(end)))
            ++end;
        const QStringRef line = payload.midRef(start, end - start).trimmed();
        if (!line.isEmpty())
            receivedLines.append(line.toString());
        start = end + 1;
    }
}
