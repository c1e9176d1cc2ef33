/*
 * Reads the controller's settings into a table, lets the operator edit them and writes the edits
 * back. Commands run as a queue: sendNext emits one through commandRequested, and takeReply files
 * the answer and sends the next. m_values holds what the controller last listed, m_edits what is
 * still to be written; a row shows the edit if there is one. Writes end with a fresh $$ listing,
 * against which finishVerify compares what was sent. Values from a backup file go the same way,
 * since they become edits first.
 */
#include "window/frmcontrollersettings.h"

#include "dialogue/controllerframes.h"
#include "dialogue/errorcodes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace ControllerSettings;

namespace {

// A reply to a settings command comes within milliseconds; a long grblHAL list over a slow
// link within a few seconds.
constexpr int replyTimeoutMs = 10000;
// Setting cells carry their number under this role, so lookups do not depend on the displayed
// text; group title rows carry -1.
constexpr int numberRole = Qt::UserRole;

// A reply ends with its status line, after any data; an empty reply gives an empty string, so
// callers need no check of their own.
QString finalLine(const QStringList &lines)
{
    return lines.isEmpty() ? QString() : lines.last();
}

// The start is left untranslated, because finishVerify counts refused writes by the prefix
// "error:". A reply without a number is reported as 0.
QString errorText(const QString &reply)
{
    const int number = errorFrameNumber(reply).value_or(0);
    return QStringLiteral("error:%1 %2").arg(number).arg(errorMessageText(number));
}

bool isBitsKind(Kind kind)
{
    return kind == Kind::AxisMask || kind == Kind::Bitmask;
}

// Column order of the restore list; the header labels in showDifferences follow it, and the values
// are cast to column indexes.
enum class CheckColumn { Use, Setting, Current, File };

} // namespace

frmControllerSettings::frmControllerSettings(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmControllerSettings"));
    setWindowTitle(tr("Controller settings"));
    buildLayout();
    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(replyTimeoutMs);
    connect(&m_replyTimer, &QTimer::timeout, this, &frmControllerSettings::onReplyTimeout);
    // Needs the buttons that buildLayout creates, so it comes after it.
    updateButtons();
}

void frmControllerSettings::buildLayout()
{
    table = new QTableWidget(0, ColumnCount, this);
    table->setObjectName(QStringLiteral("tblControllerSettings"));
    table->setHorizontalHeaderLabels({tr("$"), tr("Name"), tr("Value"), tr("Unit"), tr("Description"), tr("Status")});
    table->verticalHeader()->hide();
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The group titles span the row: measured, they would widen the number column.
    header->setSectionResizeMode(NumberColumn, QHeaderView::Fixed);
    header->resizeSection(NumberColumn, 56);
    // Long bit lists wrap inside their cell instead of widening the column.
    header->setSectionResizeMode(ValueColumn, QHeaderView::Interactive);
    header->resizeSection(ValueColumn, 300);
    header->setSectionResizeMode(DescriptionColumn, QHeaderView::Interactive);
    header->resizeSection(DescriptionColumn, 340);
    header->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    connect(table, &QTableWidget::itemChanged, this, &frmControllerSettings::onItemChanged);

    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblControllerSettingsState"));
    lblState->setWordWrap(true);

    auto makeButton = [this](const QString &name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        // In a QDialog push buttons are auto-default; Enter while working in the table could then
        // press one of them.
        button->setAutoDefault(false);
        return button;
    };
    btnRefresh = makeButton(QStringLiteral("btnControllerSettingsRefresh"), tr("Refresh"));
    btnSave = makeButton(QStringLiteral("btnControllerSettingsSave"), tr("Save..."));
    btnRestore = makeButton(QStringLiteral("btnControllerSettingsRestore"), tr("Restore..."));
    btnApply = makeButton(QStringLiteral("btnControllerSettingsApply"), tr("Apply"));
    auto *btnClose = makeButton(QStringLiteral("btnControllerSettingsClose"), tr("Close"));
    // refresh() alone keeps pending edits and statuses; that is why this handler clears them.
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
        // The controller's values replace whatever was edited here.
        m_statuses.clear();
        m_edits.clear();
        refresh();
    });
    connect(btnApply, &QPushButton::clicked, this, &frmControllerSettings::apply);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        const QString fileName = QFileDialog::getSaveFileName(this, tr("Save controller settings"), QString(),
                                                              tr("Settings files (*.txt);;All files (*)"));
        QString error;
        if (!fileName.isEmpty() && !saveBackup(fileName, &error))
            QMessageBox::warning(this, windowTitle(), error);
    });
    connect(btnRestore, &QPushButton::clicked, this, [this] {
        const QString fileName = QFileDialog::getOpenFileName(this, tr("Restore controller settings"), QString(),
                                                              tr("Settings files (*.txt);;All files (*)"));
        QString error;
        if (!fileName.isEmpty() && !restoreBackup(fileName, &error))
            QMessageBox::warning(this, windowTitle(), error);
    });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btnRefresh, btnSave, btnRestore})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(lblState);
    layout->addLayout(buttons);
    resize(1100, 640);
}

// ---------------------------------------------------------------------------------------------
// The command sequence: one command at a time, each reply awaited within a bound

void frmControllerSettings::refresh()
{
    // A running sequence owns the queue and m_stage; starting another would overwrite them.
    if (isBusy())
        return;
    m_firmware = Firmware();
    m_firmware.hal = m_halHint;
    if (m_halHint)
        m_firmware.name = QStringLiteral("grblHAL");
    startSequence({QStringLiteral("$I"), QStringLiteral("$$")}, Stage::Reading);
}

void frmControllerSettings::startSequence(const QStringList &commands, Stage stage)
{
    m_stage = stage;
    m_queue = commands;
    sendNext();
}

// Ends the sequence when the queue is empty; an empty m_awaiting means no reply is expected. The
// timer restarts with each command, so the ten seconds bound one reply, not the whole sequence.
void frmControllerSettings::sendNext()
{
    if (m_queue.isEmpty()) {
        m_awaiting.clear();
        updateButtons();
        return;
    }
    m_awaiting = m_queue.takeFirst();
    m_replyTimer.start();
    updateButtons();
    // Emitted last: a receiver may answer from within the signal, and takeReply then has to find
    // m_awaiting set.
    emit commandRequested(m_awaiting);
}

void frmControllerSettings::takeReply(const QString &command, const QStringList &lines)
{
    // Anything but the reply to the awaited command is ignored, including one that arrives after
    // the sequence was abandoned, when m_awaiting is empty.
    if (m_awaiting.isEmpty() || command.compare(m_awaiting, Qt::CaseInsensitive) != 0)
        return;
    m_replyTimer.stop();
    const bool error = errorFrameNumber(finalLine(lines)).has_value();
    if (command == QLatin1String("$I")) {
        followBuildInfo(lines);
    } else if (command.compare(QLatin1String("$EG"), Qt::CaseInsensitive) == 0) {
        for (const QString &line : lines) {
            if (const std::optional<HalGroup> group = parseHalGroup(line))
                m_halGroups.insert(group->id, group->name);
        }
    } else if (command.compare(QLatin1String("$ES"), Qt::CaseInsensitive) == 0) {
        for (const QString &line : lines) {
            if (const std::optional<Definition> definition = parseHalSetting(line, m_halGroups))
                m_halDefinitions.insert(definition->number, *definition);
        }
    } else if (command == QLatin1String("$$")) {
        followSettingsList(lines, error);
    } else {
        followWrite(command, lines);
    }
    // The handlers may have changed the queue by now: followBuildInfo puts commands in front,
    // followWrite may cut it short.
    sendNext();
}

void frmControllerSettings::followBuildInfo(const QStringList &lines)
{
    readBuildInfo(lines, m_firmware);
    // The descriptions go before the pending $$, giving $EG, $ES, $$: the groups first, because
    // parseHalSetting is given them, and both before the table is filled. Once definitions are
    // held they are not asked for again.
    if (m_firmware.hal && m_halDefinitions.isEmpty())
        m_queue = QStringList{QStringLiteral("$EG"), QStringLiteral("$ES")} + m_queue;
}

void frmControllerSettings::followSettingsList(const QStringList &lines, bool error)
{
    if (error) {
        lblState->setText(tr("The controller did not list its settings: %1").arg(errorText(finalLine(lines))));
        if (m_stage == Stage::Verifying)
            finishVerify();
        return;
    }
    m_values.clear();
    m_order.clear();
    for (const QString &line : lines) {
        if (const std::optional<SettingLine> setting = parseSettingLine(line)) {
            m_values.insert(setting->number, setting->value);
            m_order << setting->number;
        }
    }
    // Edits the controller now holds are done; the others stay for another Apply.
    for (auto it = m_edits.begin(); it != m_edits.end();)
        it = sameValue(m_values.value(it.key()), *it) ? m_edits.erase(it) : std::next(it);
    // finishVerify needs the new m_values, and it sets statuses that fillTable then shows, so it
    // runs between the two.
    if (m_stage == Stage::Verifying)
        finishVerify();
    else
        lblState->setText(tr("%1 settings read from %2 %3.").arg(m_values.size()).arg(m_firmware.name, m_firmware.version));
    fillTable();
}

// Works from the command as it was sent, not from m_edits, which the operator may have changed
// since. The outcome goes to m_statuses; values answered without an error also go to m_written,
// the list finishVerify checks.
void frmControllerSettings::followWrite(const QString &command, const QStringList &lines)
{
    const std::optional<SettingLine> sent = parseSettingLine(command);
    if (!sent)
        return;
    const QString reply = finalLine(lines);
    if (errorFrameNumber(reply)) {
        m_statuses.insert(sent->number, errorText(reply));
    } else {
        m_written.insert(sent->number, sent->value);
        m_statuses.insert(sent->number, tr("Written"));
    }
    // The controller may have left Idle meanwhile (a job, a jog): the rest waits.
    if (!m_writable && !m_queue.isEmpty() && m_queue.first() != QLatin1String("$$")) {
        // Marks the writes that will not go out; their edits stay in m_edits for a later Apply.
        for (const QString &left : m_queue) {
            if (const std::optional<SettingLine> setting = parseSettingLine(left))
                m_statuses.insert(setting->number, tr("Not sent: the controller is not idle"));
        }
        // The listing is still requested, so that the writes already made are checked.
        m_queue = QStringList{QStringLiteral("$$")};
    }
    // With only the listing left, the next reply is the read-back; the stage is set before
    // takeReply calls sendNext.
    if (!m_queue.isEmpty() && m_queue.first() == QLatin1String("$$"))
        m_stage = Stage::Verifying;
}

// Every write taken with "ok" is checked against the value read back.
void frmControllerSettings::finishVerify()
{
    // For example, $110=500 answered with ok but then listed as 400 is not taken, and its status
    // says what the controller holds.
    const QList<int> notTaken = settingsNotTaken(m_written, m_values);
    for (int number : notTaken)
        m_statuses.insert(number, tr("Not taken: the controller holds %1").arg(m_values.value(number, tr("nothing"))));
    // Refused writes never reached m_written; they are counted by the prefix errorText gave their
    // status.
    const int errors = int(std::count_if(m_statuses.cbegin(), m_statuses.cend(),
                                         [](const QString &status) { return status.startsWith(QLatin1String("error:")); }));
    lblState->setText(notTaken.size() + errors == 0 ? tr("Every change was written and read back.")
                                             : tr("%1 changes refused, %2 not taken; see the Status column.")
                                                   .arg(errors)
                                                   .arg(notTaken.size()));
    m_written.clear();
    m_stage = Stage::Reading;
}

void frmControllerSettings::onReplyTimeout()
{
    // The text is built from m_awaiting before abandonCommands clears it.
    abandonCommands(tr("The controller did not answer %1.").arg(m_awaiting));
}

// Drops the sequence but keeps m_edits, so the changes can be applied again. When nothing is
// running, the reason is not shown either.
void frmControllerSettings::abandonCommands(const QString &reason)
{
    if (!isBusy())
        return;
    m_replyTimer.stop();
    m_queue.clear();
    m_awaiting.clear();
    m_written.clear();
    m_stage = Stage::Reading;
    lblState->setText(reason);
    updateButtons();
}

void frmControllerSettings::apply()
{
    if (isBusy() || !m_writable || m_edits.isEmpty())
        return;
    // Two edits make three commands: the two writes and the closing $$ that reads everything back.
    QStringList commands;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        commands << settingCommand(it.key(), *it);
        // An old refusal must not be counted again by finishVerify.
        m_statuses.remove(it.key());
    }
    commands << QStringLiteral("$$");
    m_written.clear();
    startSequence(commands, Stage::Writing);
}

// Takes effect in mid-sequence too: followWrite looks at m_writable after each write and holds
// back the rest.
void frmControllerSettings::setWritable(bool writable)
{
    m_writable = writable;
    updateButtons();
}

void frmControllerSettings::updateButtons()
{
    const bool busy = isBusy();
    btnApply->setEnabled(m_writable && !busy && !m_edits.isEmpty());
    btnRefresh->setEnabled(!busy);
    // Save and Restore both need a listing: one stores m_values, the other compares the file with
    // it.
    btnSave->setEnabled(!busy && !m_values.isEmpty());
    btnRestore->setEnabled(!busy && !m_values.isEmpty());
    btnApply->setToolTip(m_writable ? QString() : tr("Settings are written only while the controller is Idle and no job runs."));
}

// ---------------------------------------------------------------------------------------------
// The table

Definition frmControllerSettings::definitionOf(int number) const
{
    const auto described = m_halDefinitions.constFind(number);
    return mergedDefinition(number, grblDefinition(number),
                            described == m_halDefinitions.constEnd() ? std::nullopt : std::optional<Definition>(*described));
}

void frmControllerSettings::fillTable()
{
    // Filling cells raises itemChanged; with the flag set, onItemChanged does not take them for
    // edits.
    m_filling = true;
    table->clearSpans();
    table->setRowCount(0);
    QList<Definition> definitions;
    for (int number : m_order)
        definitions << definitionOf(number);
    // Stable, so that within a group the settings keep the controller's order.
    std::stable_sort(definitions.begin(), definitions.end(), [](const Definition &a, const Definition &b) {
        return std::tie(a.group, a.groupName) < std::tie(b.group, b.groupName);
    });
    QString title;
    for (const Definition &definition : definitions) {
        const QString groupOfRow = definition.groupName.isEmpty() ? groupTitle(definition.group) : definition.groupName;
        // The row count covers the first group, whose title could be empty and so equal the
        // initial one.
        if (table->rowCount() == 0 || groupOfRow != title)
            addGroupRow(title = groupOfRow);
        addSettingRow(definition);
    }
    m_filling = false;
    updateButtons();
}

void frmControllerSettings::addGroupRow(const QString &title)
{
    const int row = table->rowCount();
    table->insertRow(row);
    auto *item = new QTableWidgetItem(title);
    item->setFlags(Qt::ItemIsEnabled);
    // Without this the role would read as 0, and rowOf(0) would find the title row instead of
    // setting $0.
    item->setData(numberRole, -1);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    table->setItem(row, NumberColumn, item);
    table->setSpan(row, NumberColumn, 1, ColumnCount);
}

void frmControllerSettings::addSettingRow(const Definition &definition)
{
    const int row = table->rowCount();
    const int number = definition.number;
    // A pending edit wins over the controller's value, so refilling the table loses no edits.
    const QString value = m_edits.value(number, m_values.value(number));
    table->insertRow(row);
    QString tip = definition.details.isEmpty() ? definition.name : definition.details;
    // For a choice, bits holds the option names and the index is the value, so the tip lists lines
    // such as "0 = name".
    if (definition.kind == Kind::Choice) {
        for (int choice = 0; choice < definition.bits.size(); ++choice)
            tip += QStringLiteral("\n%1 = %2").arg(choice).arg(definition.bits.at(choice));
    }
    auto fixed = [&](Column column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(numberRole, number);
        item->setToolTip(tip);
        table->setItem(row, column, item);
    };
    fixed(NumberColumn, QString::number(number));
    fixed(NameColumn, definition.name);
    fixed(UnitColumn, definition.unit);
    fixed(DescriptionColumn, definition.summary);
    fixed(StatusColumn, m_statuses.value(number));

    auto *valueItem = new QTableWidgetItem(value);
    valueItem->setData(numberRole, number);
    valueItem->setToolTip(tip);
    if (definition.kind == Kind::Boolean) {
        valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        valueItem->setCheckState(value.toDouble() != 0.0 ? Qt::Checked : Qt::Unchecked);
    } else if (isBitsKind(definition.kind) && !definition.bits.isEmpty()) {
        // The check boxes are the editor here, so the cell itself is not editable; the item
        // beneath still carries the number and the text.
        valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setCellWidget(row, ValueColumn, bitsEditor(definition, value.toInt()));
        table->resizeRowToContents(row);
    } else {
        valueItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    if (m_edits.contains(number))
        valueItem->setBackground(QColor(255, 240, 180));
    table->setItem(row, ValueColumn, valueItem);
}

// One check box per bit; the value is their sum.
QWidget *frmControllerSettings::bitsEditor(const Definition &definition, int value)
{
    auto *editor = new QWidget;
    // Opaque, so the number in the item underneath does not show through.
    editor->setAutoFillBackground(true);
    auto *layout = new QGridLayout(editor);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setVerticalSpacing(0);
    const int perLine = definition.bits.size() <= 3 ? 3 : 2;
    const int number = definition.number;
    for (int bit = 0; bit < definition.bits.size(); ++bit) {
        auto *box = new QCheckBox(definition.bits.at(bit), editor);
        box->setObjectName(QStringLiteral("bit%1").arg(bit));
        box->setToolTip(definition.bits.at(bit));
        // Set before the connect below, so building the editor makes no edits. A value of 5 ticks
        // bits 0 and 2.
        box->setChecked((value >> bit) & 1);
        layout->addWidget(box, bit / perLine, bit % perLine);
        connect(box, &QCheckBox::toggled, this, [this, number, bit](bool on) {
            // Read anew on each toggle, because earlier toggles may have changed the value since
            // the editor was built. From 5, ticking bit 1 gives 7 and clearing bit 0 gives 4; bits
            // without a box keep their state.
            const int old = m_edits.value(number, m_values.value(number)).toInt();
            editValue(number, QString::number(on ? old | (1 << bit) : old & ~(1 << bit)));
        });
    }
    layout->setColumnStretch(perLine, 1);
    return editor;
}

// Searched each time, since fillTable can move a setting to another row; -1 when the table has no
// such row.
int frmControllerSettings::rowOf(int number) const
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, NumberColumn);
        if (item && item->data(numberRole).toInt() == number)
            return row;
    }
    return -1;
}

void frmControllerSettings::onItemChanged(QTableWidgetItem *item)
{
    // Skips changes made by code under m_filling, and the status texts that setRowStatus writes
    // without it.
    if (m_filling || item->column() != ValueColumn)
        return;
    const int number = item->data(numberRole).toInt();
    // On a checkable cell the tick decides; showValueInRow then brings the text into line.
    if (item->flags() & Qt::ItemIsUserCheckable)
        editValue(number, item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    else
        editValue(number, item->text());
}

// A refused value never becomes an edit: the cell goes back to what it held, with the reason.
void frmControllerSettings::editValue(int number, const QString &text)
{
    const Check check = checkValue(definitionOf(number), text);
    if (!check.accepted) {
        setRowStatus(number, tr("Refused: %1").arg(check.reason));
        showValueInRow(number, m_edits.value(number, m_values.value(number)));
        return;
    }
    // Going back to the controller's value ends the edit: with 500 on the controller, entering 600
    // and then 500 leaves nothing to apply for this setting.
    if (sameValue(check.value, m_values.value(number))) {
        m_edits.remove(number);
        setRowStatus(number, QString());
    } else {
        m_edits.insert(number, check.value);
        setRowStatus(number, tr("Changed"));
    }
    // Comes after m_edits is settled, because the highlight is chosen from it.
    showValueInRow(number, m_edits.value(number, m_values.value(number)));
    updateButtons();
}

void frmControllerSettings::setRowStatus(int number, const QString &text)
{
    // Kept in m_statuses as well as in the cell, so it survives a refill and is recorded even when
    // the setting has no row.
    m_statuses.insert(number, text);
    const int row = rowOf(number);
    if (row >= 0 && table->item(row, StatusColumn))
        table->item(row, StatusColumn)->setText(text);
}

void frmControllerSettings::showValueInRow(int number, const QString &value)
{
    const int row = rowOf(number);
    QTableWidgetItem *item = row >= 0 ? table->item(row, ValueColumn) : nullptr;
    if (!item)
        return;
    // Without the flag, setText would come back through onItemChanged into editValue. The flag
    // ends up false whatever it was before, so this must not be called while fillTable runs.
    m_filling = true;
    item->setText(value);
    if (item->flags() & Qt::ItemIsUserCheckable)
        item->setCheckState(value.toDouble() != 0.0 ? Qt::Checked : Qt::Unchecked);
    item->setBackground(m_edits.contains(number) ? QBrush(QColor(255, 240, 180)) : QBrush());
    m_filling = false;
}

// ---------------------------------------------------------------------------------------------
// Backup and restore

bool frmControllerSettings::saveBackup(const QString &fileName, QString *error)
{
    // Saves what the controller last listed, in its order; pending edits are not included.
    QList<SettingLine> settings;
    for (int number : m_order)
        settings << SettingLine{number, m_values.value(number)};
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing backup as it was.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        file.write(backupText(settings, m_firmware, QDateTime::currentDateTime()).toUtf8());
        if (file.commit())
            return true;
    }
    if (error)
        *error = tr("Cannot write %1: %2").arg(fileName, file.errorString());
    return false;
}

bool frmControllerSettings::restoreBackup(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = tr("Cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    // Opens the dialog and returns; true means the file was read, not that its values were taken.
    showDifferences(readBackup(QString::fromUtf8(file.readAll())));
    return true;
}

// The differences come first; nothing changes until the operator has chosen.
void frmControllerSettings::showDifferences(const Backup &backup)
{
    const QList<Difference> found = differences(m_values, backup.settings);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("frmControllerSettingsRestore"));
    dialog->setWindowTitle(tr("Restore controller settings"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);

    auto *list = new QTableWidget(found.size(), 4, dialog);
    list->setObjectName(QStringLiteral("tblControllerSettingsDifferences"));
    list->setHorizontalHeaderLabels({tr("Use"), tr("Setting"), tr("Controller"), tr("File")});
    list->verticalHeader()->hide();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row and index in found must stay the same, as the accept handler pairs them; sorting the
    // list would break that.
    for (int row = 0; row < found.size(); ++row) {
        const Difference &difference = found.at(row);
        auto *use = new QTableWidgetItem;
        use->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        use->setCheckState(Qt::Checked);
        list->setItem(row, int(CheckColumn::Use), use);
        const Definition definition = definitionOf(difference.number);
        list->setItem(row, int(CheckColumn::Setting),
                      new QTableWidgetItem(QStringLiteral("$%1 %2").arg(difference.number).arg(definition.name)));
        list->setItem(row, int(CheckColumn::Current),
                      new QTableWidgetItem(difference.current.isEmpty() ? tr("(none)") : difference.current));
        list->setItem(row, int(CheckColumn::File), new QTableWidgetItem(difference.file));
    }
    list->resizeColumnsToContents();

    QString summary = found.isEmpty() ? tr("The file holds the controller's values: nothing to restore.")
                                      : tr("%1 settings differ. Tick those to take from the file; Apply writes them.")
                                            .arg(found.size());
    if (!backup.rejected.isEmpty())
        summary += QLatin1Char('\n') + tr("Lines that are not settings, not taken:") + QLatin1Char('\n')
                   + backup.rejected.join(QLatin1Char('\n'));
    auto *label = new QLabel(summary, dialog);
    label->setObjectName(QStringLiteral("lblControllerSettingsRestore"));
    label->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!found.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // open() returns before the operator chooses, so found is captured by copy; list belongs to
    // the dialog and lives until that is deleted.
    connect(dialog, &QDialog::accepted, this, [this, list, found] {
        QList<Difference> chosen;
        for (int row = 0; row < found.size(); ++row) {
            if (list->item(row, int(CheckColumn::Use))->checkState() == Qt::Checked)
                chosen << found.at(row);
        }
        takeFromFile(chosen);
    });

    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog->resize(600, 400);
    dialog->open();
}

void frmControllerSettings::takeFromFile(const QList<Difference> &chosen)
{
    for (const Difference &difference : chosen) {
        // Such a setting has no row for its status, so the label names it.
        if (!m_values.contains(difference.number)) {
            m_statuses.insert(difference.number, tr("Not on this controller"));
            lblState->setText(tr("$%1 from the file is not a setting of this controller; it is left out.")
                                  .arg(difference.number));
            continue;
        }
        // The same path as typing: the value is checked, and one that differs becomes an edit.
        // Nothing is sent before Apply.
        editValue(difference.number, difference.file);
    }
    // editValue updates the cells, but the boxes of bit settings are built only in addSettingRow,
    // so the table is filled again.
    fillTable();
}
