#pragma once

#include "dialogue/controllersettings.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The controller's own `$n` settings: read with `$$` (and grblHAL's self-description),
// edited with checks, written one `$n=value` at a time and read back, saved to a file and
// restored from one. It sends nothing itself: every command goes out through the window's
// command queue (commandRequested), and the window hands back each complete reply.
class frmControllerSettings : public QDialog
{
    Q_OBJECT

public:
    enum Column { NumberColumn, NameColumn, ValueColumn, UnitColumn, DescriptionColumn, StatusColumn, ColumnCount };

    explicit frmControllerSettings(QWidget *parent = nullptr);

    // ---- The window's side
    // The banner said grblHAL: its self-description is asked for as well.
    void setHalHint(bool hal) { m_halHint = hal; }
    // Writing only while the controller is Idle and no job runs.
    void setWritable(bool writable);
    // The complete reply (every line, the final "ok" or "error:N" included) to a command sent
    // for this dialog.
    void takeReply(const QString &command, const QStringList &lines);
    // The link closed or the controller was reset: the replies awaited will never come.
    void abandonCommands(const QString &reason);

    // ---- What the buttons do
    void refresh();
    void apply();
    bool saveBackup(const QString &fileName, QString *error = nullptr);
    // Reads the file and shows its differences against the controller; the chosen values
    // become edits, written by Apply.
    bool restoreBackup(const QString &fileName, QString *error = nullptr);

    // ---- What it shows
    bool isBusy() const { return !m_awaiting.isEmpty(); }
    int rowOf(int number) const;
    QMap<int, QString> controllerValues() const { return m_values; }
    QMap<int, QString> pendingEdits() const { return m_edits; }

signals:
    void commandRequested(const QString &command);

private:
    enum class Stage { Reading, Writing, Verifying };

    void buildLayout();
    void startSequence(const QStringList &commands, Stage stage);
    void sendNext();
    void onReplyTimeout();
    void followBuildInfo(const QStringList &lines);
    void followSettingsList(const QStringList &lines, bool error);
    void followWrite(const QString &command, const QStringList &lines);
    void finishVerify();
    void fillTable();
    void addGroupRow(const QString &title);
    void addSettingRow(const ControllerSettings::Definition &definition);
    QWidget *bitsEditor(const ControllerSettings::Definition &definition, int value);
    ControllerSettings::Definition definitionOf(int number) const;
    void onItemChanged(QTableWidgetItem *item);
    void editValue(int number, const QString &text);
    void setRowStatus(int number, const QString &text);
    void showValueInRow(int number, const QString &value);
    void updateButtons();
    void showDifferences(const ControllerSettings::Backup &backup);
    void takeFromFile(const QList<ControllerSettings::Difference> &chosen);

    QTableWidget *table = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnRestore = nullptr;
    QLabel *lblState = nullptr;

    bool m_halHint = false;
    bool m_writable = false;
    bool m_filling = false;
    ControllerSettings::Firmware m_firmware;
    QMap<int, QString> m_halGroups;
    QMap<int, ControllerSettings::Definition> m_halDefinitions;
    QList<int> m_order;                 // numbers as the controller listed them
    QMap<int, QString> m_values;        // as the controller holds them
    QMap<int, QString> m_edits;         // changed here, not written yet
    QMap<int, QString> m_written;       // taken with "ok" in the last Apply
    QMap<int, QString> m_statuses;      // the status column, kept over a new read

    Stage m_stage = Stage::Reading;
    QStringList m_queue;                // commands of the running sequence, not sent yet
    QString m_awaiting;                 // the command whose reply is awaited
    QTimer m_replyTimer;
};
