#pragma once

#include "dialogue/commandqueue.h"
#include "dialogue/jobrules.h"
#include "dialogue/jogrules.h"
#include "dialogue/jobjournal.h"
#include "dialogue/lostreplies.h"
#include "dialogue/resetwatch.h"
#include "dialogue/manualcommands.h"
#include "dialogue/statusreport.h"
#include "drawers/gcodedrawer.h"
#include "drawers/heightmapborderdrawer.h"
#include "drawers/heightmapgriddrawer.h"
#include "drawers/heightmapinterpolationdrawer.h"
#include "drawers/origindrawer.h"
#include "drawers/selectiondrawer.h"
#include "drawers/tooldrawer.h"
#include "handwheel/pendantcommands.h"
#include "handwheel/toolchange.h"
#include "handwheel/toolsetter.h"
#include "link/linebound.h"
#include "parser/gcodeviewparse.h"
#include "probing/probingsequence.h"
#include "tables/gcodetablemodel.h"
#include "tables/heightmaptablemodel.h"

#include "programpreflight.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSerialPort>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GcodeLoadPipeline;
class QAbstractButton;
class QAction;
class QMenu;
class QDialog;
class QDoubleSpinBox;
namespace ProgramFile {
class LineSource;
}
class QLineEdit;
class QMessageBox;
class QToolButton;
class ProbingDialog;
class QSettings;
class SettingsReader;
class TaskbarProgress;
class frmSettings;
class frmControllerSettings;

namespace Ui {
class frmMain;
}

namespace HeightmapFile {
struct Settings;
}
namespace Heightmap {
struct RewriteResult;
}

// The one main window. It owns every piece of connection and job state and glues the
// pure units (protocol, parsing, geometry) to the widgets. Its members are spread over
// one source file per concern; each block below names its concern and its file.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // ---- Window core: construction, timers, window events, controls state (frmmain.cpp)
public:
    // Re-derives which controls are enabled from the connection and job state.
    void updateControlsState();
    // The manual controls the controller takes in this state (and job, and tool change).
    void applyControlRules(int state);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onProcessData();

private:
    void setupDialogueTimers();
    void colorButton(QWidget *button, const QColor &color);
    void adjustCheckBoxTexts();
    void releaseMotorsAndCloseLink();
    void fitToAvailableScreen();

    Ui::frmMain *ui;
    frmSettings *m_settings = nullptr;      // child of the window
    QString settingsFileName;

    QTimer timerUpdateSpindleParser;
    QTimer timerStatusQuery;
    QTimer timerProcessData;
    QTimer timerSendSerial;
    bool linkClosing = false;   // the stepper-disable byte is out: nothing is written behind it
    QBasicTimer timerToolAnimation;
    QTimer rotaryJogTimer;

    QMessageBox *senderErrorBox = nullptr;  // child of the window
    TaskbarProgress *taskbarProgress = nullptr;   // only where the platform has one

    QStringList statusNames;
    QStringList statusCaptions;
    QStringList statusStateTexts;
    QStringList statusBackColors;
    QStringList statusForeColors;
    QStringList coordinateSystems;

    QString storedParserState;
    double storedX = 0;
    double storedY = 0;
    double storedZ = 0;
    QElapsedTimer jobStartTime;

    bool controllerReady = true;
    bool resetPending = false;
    bool abortPending = false;
    bool homingInProgress = false;
    bool spindleSpeedPending = false;
    bool parserStateRefresh = false;
    bool jobRunning = false;
    bool jobTransferred = true;
    bool programEndQueued = false;
    bool heightMapMode = false;
    bool toolChangeHold = false;
    bool spindleClockwise = true;
    bool storedKeyboardControl = false;
    int nextJobRow = 0;
    int lastProcessedRow = 0;
    int drawnSegmentIndex = 0;
    int lastStatus = -1;

    // Long texts of the two check boxes of the program row, measured once.
    int checkModeLongWidth = 0;
    int autoScrollLongWidth = 0;

    // ---- Link: connect, disconnect, port list, Pakt receive (frmmain_link.cpp)
public:
    enum class LinkProtocol { Plain, Framed };

    // The TCP port of the controller; tests point it at their own loopback listener.
    void setControllerTcpPort(quint16 port) { controllerTcpPort = port; }
    // Selects the named interface (a serial port, or ETHERNET) in the connection row; says
    // in the console when there is none of that name.
    void preselectInterface(const QString &name);

private slots:
    void on_btnConnect_clicked();
    void on_comboInterface_currentTextChanged(const QString &text);
    void on_btnReload_clicked();
    void onLinkLost(const QString &reason);

private:
    void refreshPortList();
    void showLinkState();
    bool openSelectedLink();
    QString serialOpenFailureText(const QString &portName) const;
    void startDialogue();
    void receiveFramedPackets();
    void consumePayload(const QString &payload);

    LinkProtocol linkProtocol = LinkProtocol::Plain;
    quint16 controllerTcpPort;

    // ---- Command queue and sender (frmmain_sender.cpp)
public:
    // Queues one command (marker: program row or a negative CommandMarker). Dropped while
    // disconnected or before the controller has answered a reset.
    void sendCommand(const QString &text, int marker = PlainCommandMarker, bool echo = true);
    // False between a controller reset and the banner that answers it.
    bool isControllerReady() const { return controllerReady; }
    // Writes one real-time byte at once, outside the queue.
    void sendRealtime(char byte);
    int bufferLength() const;

    // Overlay texts of the 3D view, kept here until the view shows them.
    QString bufferStateText() const { return m_bufferStateText; }
    // The controller's last parser state line; empty until the first "$G" is answered.
    QString parserState() const { return parserStateLine; }

private slots:
    void onSendSerial();
    void on_cmdCommandSend_clicked();
    void onCboCommandReturnPressed();
    void on_cmdClearConsole_clicked();

private:
    void sendTypedCommand(const QString &text);
    // Writes up to most entries from the head of commandQueue, as the buffer rule admits.
    void sendCommands(int most);
    void sendWhatFits();
    // Only with commandQueue not empty: whether its head must wait whatever the buffer's room.
    bool senderHeld() const;
    // Command lines as the link carries them, gathered to be written at once.
    void appendCommandLine(QByteArray &lines, const CommandEntry &entry) const;
    void writeCommandLine(const CommandEntry &entry);
    void writeLinkBytes(const QByteArray &bytes);
    void sendControlPacket(char byte);
    // A status request now, unless one is still unanswered (its report is then on the way).
    void requestStatusReportNow();
    void sendStatusRequest();
    int appendConsoleLine(const QString &text);
    void refreshBufferState();

    CommandLists commands;
    QString m_bufferStateText;

    // ---- Status reports (frmmain_status.cpp)
public:
    // value × 25.4 when the units setting is inch, else the value.
    double toMetric(double value) const;

    QString pinStateText() const { return m_pinStateText; }
    QString speedStateText() const { return m_speedStateText; }

private slots:
    void onTimerStatusQuery();

private:
    void fillStatusLists();
    void processStatusReport(const QString &line);
    void showControllerState(int state);
    void showDisconnectedState();
    void showSilentController();
    void updateStateControls(int state);
    void showPositions(const ControllerStatus &status, bool useRotary);
    void showOverridesAndAccessories(const ControllerStatus &status);

    ControllerStatus controllerStatus;
    StatusPoll statusPoll;
    ResetWatch resetWatch;
    QElapsedTimer dialogueClock;
    bool controllerSilentShown = false;
    bool statusReportToConsole = false;   // "?" was typed into the console
    QString m_pinStateText;
    QString m_speedStateText;

    // ---- Preflight: refused rows and the planned time, in the background (frmmain_preflight.cpp)
public:
    // The planned seconds from the start of row (0-based) to the end of the program; -1 while
    // there is no plan for the program.
    double plannedSecondsLeft(int row) const;

private slots:
    void onActJobCheckProgramTriggered();
    void onPreflightFinished(int request, const mirabel::sim::Preflight &result);

private:
    void setupPreflight();
    // asked: by the operator, who hears the outcome even when nothing is refused.
    void startPreflight(bool asked);
    void forgetPreflight();
    void markRefusedRows(const std::vector<mirabel::sim::Refusal> &refusals);
    void followMachineSettingsReply(const CommandEntry &head);
    motion::MachineLimits plannerLimits() const;

    QAction *actJobCheckProgram = nullptr;   // the Job menu's "Check program"
    mirabel::sim::PreflightRunner *preflightRunner = nullptr;   // child of the window
    bool preflightAsked = false;
    double plannedSeconds = -1;
    std::vector<double> plannedRowSeconds;  // from the start to the end of every row
    std::vector<int> refusedRows;           // marked in the table
    std::optional<motion::MachineLimits> controllerLimits;   // from the controller's last `$$`

    // ---- Replies and feature replies (frmmain_replies.cpp)
public:
    // Soft-resets the controller and forgets every command in flight.
    void resetController();

private:
    void beginControllerReset(int consoleIndex);
    void followUnansweredReset();
    void processReplies();
    void drainReceivedLines();
    void processLine(const QString &line);
    bool passResetFilter(const QString &line);
    void dropOverlongUnfinishedLine();
    void processReply(const QString &line);
    void collectReplyLine(const QString &line);
    void completeReply(const CommandEntry &head);
    void showReplyInConsole(const CommandEntry &head);
    void processUnsolicitedLine(const QString &line);
    void processAlarmLine(const QString &line, int number);
    void handleHardwareReset();

    QStringList receivedLines;      // read from the link, not yet processed
    QString response;               // the head command's reply collected so far
    bool replyTooLong = false;      // the reply outgrew its bound: the rest until its end is dropped
    UnfinishedLineBound unfinishedLine;

    // ---- Lost and surplus replies (frmmain_lostreplies.cpp)
public:
    // The last program row of the job whose reply is certain (-1 when none is): every row
    // up to it was answered at a moment when nothing else was in flight.
    int lastCertainJobRow() const;

private:
    enum class LinkFault { LostReplies, SurplusReply };
    // Called by the status report handler with the reported state.
    void watchForLostReplies(int state);
    void forgetLostReplies();
    // Called by the reply processor for a final reply with no command waiting for it.
    void noticeSurplusReply(const QString &line);
    void unmarkRowsInDoubt(const RowsInDoubt &rows);
    void askAboutLinkFault(LinkFault fault, const QString &reply, const RowsInDoubt &rows);
    void showLinkFaultQuestion(LinkFault fault, const QString &text, const RowsInDoubt &rows);
    void continueAfterLostReplies(const RowsInDoubt &rows);

    LostReplyWatch lostReplyWatch;
    ReplyCertainty replyCertainty;
    int lastSentJobRow = -1;              // the highest row of the job written so far
    bool lostReplyQuestionOpen = false;   // holds the sender until the operator answers

    // ---- Job control (frmmain_job.cpp)
public:
    // The 500 ms parser and spindle tick, which asks "$G" about once a second; tests that
    // script every line the controller receives stop it.
    QTimer &parserTickTimer() { return timerUpdateSpindleParser; }

private slots:
    void on_cmdFileSend_clicked();
    void on_cmdFilePause_clicked(bool checked);
    void on_cmdFileAbort_clicked();
    void on_cmdFileReset_clicked();
    void on_cmdReset_clicked();
    void on_chkTestMode_clicked(bool checked);
    void onTimerUpdateSpindleParser();

private:
    bool refuseJobStart();
    // Starts streaming at startRow; the rows before it are already marked by the caller.
    void beginJob(int startRow);
    bool refuseRowsTooLong();
    void queueProgramLines();
    int passRowsWithNothingToSend(int from);
    void saveParserState();
    void replayParserState();
    // Called by the status report handler: the job's end and the abort's follow-up.
    void followJobOnReport(int state);
    void followAbortOnReport(int state, const ControllerStatus &status);
    void finishJob();
    void showJobDoneBox(const QString &text);
    // Called by the sender and the reply processor for every command of a job.
    void markRowSent(int tableIndex);
    void followJobOnReply(const CommandEntry &head);
    // What follows the answer to row lastProcessedRow: more rows, or the job transferred.
    void continueJobAfterRow(bool programEnd);
    void followParserStateReply(const CommandEntry &head);
    void followProgramEndReply(const CommandEntry &head);
    void followCheckModeReply(const CommandEntry &head);
    void markRowProcessed(int row);
    void rowMarkedForTable(int row);
    // Shows the rows marked since the last refresh and follows the last processed row.
    void showMarkedRows();
    void holdJobOnError(const CommandEntry &head);
    void showJobErrorBox();
    void resumeHeldJob();
    // The link or the controller ended the job underneath it.
    void stopJobOnFault(JobRules::JobStopReason reason, int alarmNumber = 0);
    int lastAnsweredJobRow() const;

    JobRules::JobDoneWatch jobDoneWatch;
    JobRules::AbortFollowUp abortFollowUp;
    JobRules::ParserTick parserTick;
    QString parserStateLine;        // the controller's last "[GC:...]" line, as the 3D view shows it
    QString jobErrors;              // the error lines collected for the open job error box
    bool jobErrorBoxOpen = false;   // holds the job: no more rows are fed meanwhile
    bool resumeAfterHold = false;   // Ignore was chosen while the hold was still slowing down
    bool endReplyPass = false;      // the abort's end leaves the rest of the lines to the next tick
    static constexpr int rowRefreshMs = 100;
    QBasicTimer rowRefreshTimer;    // brings the rows marked meanwhile to the table
    int markedRowsFirst = -1;
    int markedRowsLast = -1;
    int rowToScrollTo = -1;         // the last processed row, for autoscroll

    // ---- Job journal and the way back into a stopped job (frmmain_journal.cpp)
public:
    // job-journal.json in the user's data folder.
    QString journalPath() const { return jobJournalPath; }

private:
    void setupJobJournal();
    bool jobIsJournalled() const;
    void startJournal(int startRow);
    // Writes the running job's journal now; a reason marks it stopped.
    void writeJournal(const QString &stopReason);
    QMap<QString, QVector3D> knownOffsets() const;
    void journalRowAnswered();
    void journalRowsInDoubt(int firstRow);
    void journalJobDone();
    void journalJobStopped(const QString &reason);
    void followJournalOnControllerReady();
    void followJournalOffsetsReply(const CommandEntry &head);
    void offerJobRecovery(bool offsetsKnown);
    void showRecoveryPrompt(const QString &text, bool resumable, int row);
    void buildRecoveryPrompt();
    void closeRecoveryPrompt();
    void forgetJournal();
    void resumeJournalledJob(int row);
    bool showJournalledProgram(const JobJournal &journal);
    void refuseResume(const QString &text);

    QString jobJournalPath;
    std::optional<JobJournal> runningJournal;   // the job's while it runs
    std::optional<JobJournal> pendingJournal;   // one that did not end, offered back
    JobRecovery::WriteThrottle journalThrottle;
    QElapsedTimer journalClock;
    QMap<QString, QVector3D> controllerOffsets; // of the controller's last "$#" reply
    int journalFirstRowInDoubt = -1;            // replies were lost from this row on
    bool recoveryAwaitsOffsets = false;
    bool recoveryOfferDue = false;              // after a connect, or the reset that stopped a job
    QPointer<QDialog> recoveryPrompt;

    // ---- Program files and editing (frmmain_program.cpp)
public:
    // Parses the current model again and rebuilds the current drawer's segments; run after
    // every edit and after the current model was switched or regenerated.
    void reparseProgram();
    // The program's tool path and the selection marker as the 3D view draws them.
    const GcodeViewParse &programSegments() const { return programViewParser; }
    QVector3D selectionMarkerPosition() const { return selectionDrawer.markerPosition(); }
    // Opens the file named on the command line, or says that it does not exist.
    void openStartupFile(const QString &fileName);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_cmdFileOpen_clicked();
    void onTableCellChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onTableInsertLine();
    void onTableDeleteLines();
    void on_tblProgram_customContextMenuRequested(const QPoint &position);
    void onTableCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onActSendFromLineTriggered();

private:
    void setupProgramEditing();
    // Run after every setModel of tblProgram: the view makes a new selection model each time.
    void connectTableSelection();
    QList<int> rowsToEdit() const;
    void reparseRows(GCodeTableModel &model, GcodeLoadPipeline &pipeline);
    int tableRowLine(int row) const;
    void highlightSegmentsUpTo(int line);
    void placeSelectionMarker(int line);
    bool queueRestartPreamble(int startRow);
    // Starts the job at startRow, after the restart commands when asked; false when it did not start.
    bool sendFromLine(int startRow, bool withPreamble);
    void markRowsFromLine(int startRow);
    // The File menu and the unsaved-changes question save through these. Both return false
    // when nothing was saved, so the caller keeps the operator's edits.
    bool on_actFileSave_triggered();
    bool on_actFileSaveAs_triggered();
    bool openProgramFile(const QString &fileName);
    void loadProgram(QStringList lines);
    void loadProgramLines(ProgramFile::LineSource &lines);
    void resetProgramDocument();
    void fillProgramModel(ProgramFile::LineSource &lines, GcodeLoadPipeline &pipeline);
    bool writeProgramFile(const QString &fileName, const GCodeTableModel &model);
    bool confirmDiscard(bool heightmap);
    void rememberRecentFile(const QString &fileName);
    QTime estimateProgramTime(const QVector<PathSegment> &segments);
    QTime showEstimatedSeconds(qint64 seconds);
    void loadProgramFileSettings(QSettings &settings);
    void saveProgramFileSettings(QSettings &settings) const;

    GCodeTableModel programModel;
    GCodeTableModel probeModel;
    GCodeTableModel compensatedModel;
    GCodeTableModel *currentModel = &programModel;   // the one tblProgram shows
    GcodeViewParse programViewParser;
    GcodeViewParse probeViewParser;
    QString programFileName;                         // empty for an untitled program
    QString lastFolder;
    QStringList recentFiles;                         // newest last
    bool programChanged = false;
    bool programLoading = false;
    QMenu *tableMenu = nullptr;                      // child of the window
    QAction *actInsertLine = nullptr;
    QAction *actDeleteLines = nullptr;
    QMetaObject::Connection tableCurrentChanged;

    // ---- 3D view and drawers (frmmain_view.cpp)
private slots:
    void on_cmdTop_clicked();
    void on_cmdFront_clicked();
    void on_cmdLeft_clicked();
    void on_cmdIsometric_clicked();
    void on_cmdFit_clicked();
    void onVisualizatorRotationChanged();
    void placeVisualizerButtons();

private:
    void setupVisualizer();
    void styleVisualizerButtons(const QColor &background);
    void showToolFromStatus(int state);
    void moveToolTo(const QVector3D &position);
    void colourPassedSegments(const QVector3D &toolPosition);
    void markSegmentsDrawn(const QList<int> &passed);
    // After every reply (replies call it): check mode's progress on the toolpath.
    void showCheckModeProgress();
    // The view's side of the table reset and of job done (job control calls them).
    void clearDrawnSegments();
    void markSegmentsDoneBefore(int line);
    void markCurrentSegmentDrawn();

    std::unique_ptr<OriginDrawer> originDrawer;
    GcodeDrawer codeDrawer;
    GcodeDrawer probeDrawer;
    GcodeDrawer *currentDrawer = &codeDrawer;        // the probe drawer in heightmap mode
    ToolDrawer toolDrawer;
    SelectionDrawer selectionDrawer;

    // ---- Heightmap (frmmain_heightmap.cpp)
private slots:
    void on_chkHeightMapUse_clicked(bool checked);
    void on_cmdHeightMapCreate_clicked();
    void on_cmdHeightMapLoad_clicked();
    void on_cmdHeightMapMode_toggled(bool checked);
    void on_cmdHeightMapBorderAuto_clicked();
    void on_grpHeightMap_toggled(bool checked);
    void on_txtHeightMapBorderX_valueChanged(double value);
    void on_txtHeightMapBorderY_valueChanged(double value);
    void on_txtHeightMapBorderWidth_valueChanged(double value);
    void on_txtHeightMapBorderHeight_valueChanged(double value);
    void on_txtHeightMapGridX_valueChanged(double value);
    void on_txtHeightMapGridY_valueChanged(double value);
    void on_txtHeightMapGridZTop_valueChanged(double value);
    void on_txtHeightMapGridZBottom_valueChanged(double value);
    void on_txtHeightMapInterpolationStepX_valueChanged(double value);
    void on_txtHeightMapInterpolationStepY_valueChanged(double value);
    void on_chkHeightMapBorderShow_toggled(bool checked);
    void on_chkHeightMapGridShow_toggled(bool checked);
    void on_chkHeightMapInterpolationShow_toggled(bool checked);
    // An operator's entry in tblHeightMap.
    void onHeightMapCellTyped();

private:
    void setupHeightMap();
    QRectF borderRectFromSpinBoxes() const;
    QRectF programExtentsRect() const;
    void updateHeightMapBorderDrawer();
    void onGridSettingChanged(QDoubleSpinBox *box, double value);
    bool generateProbeProgram();
    void fillProbeModel();
    void updateHeightMapInterpolationDrawer(bool reset = false);
    void attachHeightMapModel();
    bool saveHeightMap(const QString &fileName);
    bool loadHeightMap(const QString &fileName);
    void setHeightMapBoxes(const HeightmapFile::Settings &settings);
    HeightmapFile::Settings heightMapBoxes() const;
    QList<QDoubleSpinBox *> gridSettingBoxes() const;
    void storeGridSettingValues();
    void applyHeightMapColumnSizing();
    void resetHeightMap();
    bool confirmHeightMapDiscard();
    void addRecentHeightmap(const QString &fileName);
    bool saveHeightMapUnderName();
    bool saveHeightMapAs();
    void on_actFileNew_triggered();
    void resetHeightMapTable();
    void updateHeightMapControlsState();
    void showModelInTable(GCodeTableModel *model, const QByteArray &headerState);
    void applyHeightMapToProgram();
    bool computeCompensatedProgram();
    void warnAboutCompensation(const Heightmap::RewriteResult &result);
    void abandonCompensation(const QByteArray &headerState);
    void markHeightMapApplied(bool applied);
    void captureProbeResult(const QString &line);
    bool refuseProbingWithoutFeed();
    void loadHeightmapSettings(QSettings &settings);
    void saveHeightmapSettings(QSettings &settings) const;

    HeightMapTableModel heightMapModel;
    HeightMapBorderDrawer heightMapBorderDrawer;
    HeightMapGridDrawer heightMapGridDrawer;
    HeightMapInterpolationDrawer heightMapInterpolationDrawer;
    std::unique_ptr<HeightGrid> heightMapInterpolationData;   // what the interpolation drawer shows
    QString heightMapFileName;                                // empty for none or an untitled one
    QStringList recentHeightmaps;                             // newest last
    bool heightMapChanged = false;

    // ---- Manual control: jog, spindle, overrides, zeroing (frmmain_manual.cpp)
public:
    // One jog command from the held directions; the reply to a continuous segment calls it
    // again for the next one.
    void sendJogStep();
    void updateJogTitle();
    // A tool change ends a held Z jog: the tool is changed by hand meanwhile.
    void releaseZJog() { heldDirections.releaseAxis(2); }
    // Makes the current position read position on axis (0 X, 1 Y, 2 Z) by the zeroing method
    // of the settings, and keeps the resulting offset as the origin to restore.
    void setWorkPosition(int axis, double position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_cmdXPlus_pressed();
    void on_cmdXPlus_released();
    void on_cmdXMinus_pressed();
    void on_cmdXMinus_released();
    void on_cmdYPlus_pressed();
    void on_cmdYPlus_released();
    void on_cmdYMinus_pressed();
    void on_cmdYMinus_released();
    void on_cmdZPlus_pressed();
    void on_cmdZPlus_released();
    void on_cmdZMinus_pressed();
    void on_cmdZMinus_released();
    void on_pushButton_3_pressed();
    void on_pushButton_3_released();
    void on_pushButton_6_pressed();
    void on_pushButton_6_released();
    void on_pushButton_5_pressed();
    void on_pushButton_5_released();
    void on_pushButton_4_pressed();
    void on_pushButton_4_released();
    void shoudong_lianxu_shijian();
    void on_cmdStop_clicked();
    void on_chkKeyboardControl_toggled(bool checked);

    void on_cmdSpindle_clicked(bool checked);
    void on_cmdSpindle_toggled(bool checked);
    void on_grpSpindle_toggled(bool expanded);
    void on_grpOverriding_toggled(bool expanded);
    void on_grpUserCommands_toggled(bool expanded);
    void onOverridingToggled();

    void on_cmdHome_clicked();
    void on_cmdUnlock_clicked();
    void on_cmdZeroX_clicked();
    void on_cmdZeroY_clicked();
    void on_cmdZeroZ_clicked();
    void on_cmdTouch_clicked();
    void on_cmdSafePosition_clicked();
    void on_cmdRestoreOrigin_clicked();
    void on_btnSetCoord_clicked();
    void on_btnSaveCoord_clicked();

private:
    // Constructor steps: the slider boxes, the panels' connections, the user buttons and the
    // jog selectors; the jog lists come last, after the settings.
    void setupManualControls();
    void fillJogLists();
    void setJogSelectorsEditable(bool editable);
    void pressJog(JogRules::Direction direction);
    void releaseJog(JogRules::Direction direction);
    void pressRotary(JogRules::Rotary rotary);
    void releaseRotary();
    // The window lost the keyboard and the mouse: a release may never come.
    void cancelHeldJog();
    // Keyboard control and the deactivation of the window; true swallows the event.
    void cancelJogWhenAnswered();
    // A command queued or written and not answered yet that matches.
    bool commandWaiting(const std::function<bool(const CommandEntry &)> &matches) const;
    bool filterKeyboardJog(QObject *watched, QEvent *event);
    void runKeyAction(JogRules::KeyAction action);

    void showSpindleTitle();
    void markPanel(QWidget *panel, bool marked);
    void recomputeEstimate();
    // Called by the status report handler with the overrides the controller reported.
    void stepOverrides(const Overrides &reported);
    void sendOverrideByte(std::optional<char> byte);

    void runUserCommand(int index);
    void showUserCommandCaptions();
    // The settings apply step: tips and enabled state of the user buttons.
    void applyUserCommandButtons();
    void showUserCommandName(QAbstractButton *button, int index);
    void queueCommandList(const QString &text);
    ManualCommands::RestoreOrigin originToRestore() const;
    // Called once the controller is Idle after a reset, and before a job's first row.
    void restoreOriginAfterReset();

    // Called by the reply processor: the reactions to replies of manual commands.
    void followManualReply(const CommandEntry &head);
    void followJogReply(const CommandEntry &head);
    void followOffsetsReply();
    void showReportedSpindleSpeed();

    JogRules::HeldDirections heldDirections;    // jogVector is their sum
    std::optional<JogRules::Rotary> rotaryJogDirection;
    bool jogCancelOnReply = false;      // cancel once the segments still on their way are answered
    bool absoluteCoordinates = false;   // the "$G" reply of keyboard control showed G90
    ManualCommands::ZeroRequests zeroRequests;
    bool originRestoreDue = false;      // a reset cleared the G92 offset

    // ---- The job's progress in the state area (frmmain_progress.cpp)
private:
    // Called by the status report handler while a job runs.
    void showJobProgress();

    qint64 programEstimateMs = 0;   // the program's estimated running time
    int jobRowsDone = 0;            // rows answered, the skipped rows of a later start included

    // ---- Menus, shortcuts and the title (frmmain_menus.cpp)
private:
    void setupMenus();
    void showProgramInTitle();
    // The action stands for the button (or for buttonMenuEntry, an entry of the button's menu).
    void mirrorButton(QAction *action, QAbstractButton *button, QAction *buttonMenuEntry = nullptr);
    void showMenuCaptions();
    void showPauseCaption(bool held);
    void fillRecentFilesMenu();
    void openRecentFile(const QString &fileName);
    void showShortcuts();
    void showAbout();

    // ---- Layout: panels, console, splitters (frmmain_layout.cpp)
public:
    // The console group's height with only its command line left.
    int consoleMinimumHeight() const;

private slots:
    void onConsoleResized(QSize size);
    void onPanelsSizeChanged(QSize size);
    void on_splitter_splitterMoved(int pos, int index);
    void onScroolBarAction(int action);

private:
    void setupLayoutBehaviours();
    void showAxisLetters();
    void scrollFixedPlacedPages();
    void keepWindowSizeAfterLayoutChange();
    QObject *layoutWatcher = nullptr;   // watches widgets of ui; gone before ui is
    void followPanelSplitterEvent(QEvent *event);
    void followPanelHandleEvent(QEvent *event);
    void followTableKey(QEvent *event);

    int consoleMinimumAtPress = 0;      // grpConsole's minimum height when the panel handle was pressed
    int consoleHeightAtPress = 0;
    bool programPaneCollapsedKnown = false;
    bool programPaneCollapsed = false;

    // ---- Settings load, save, apply (frmmain_settings.cpp)
private slots:
    void on_btnHandwheel_2_clicked();
    void onSettingsDialogClosed();

private:
    void prepareSettingsFile();
    void readNoSettingsFile();
    void leaveSettingsFileAlone(const QString &reason);
    void applyEarlyFontAndVsync();
    void loadSettings();
    void loadDialogSettings(const SettingsReader &read);
    void loadPanelAndOverrideSettings(const SettingsReader &read);
    void loadStoredOrigin(const SettingsReader &read);
    void loadWindowGeometry(const SettingsReader &read);
    void loadCommandSettings(const SettingsReader &read);
    void loadJogSelectors(const SettingsReader &read);
    void loadColors(const SettingsReader &read);
    void loadPanelStates(const SettingsReader &read);
    void fitCommandLineHeight();
    void applySettings();
    void applyLineWidth();
    void applyToolModel();
    void applyViewSwitches();
    void applyPanelVisibility();
    void applyCommandCompletion();
    void applyToolpathOptions();
    void saveSettings();
    void saveDialogSettings(QSettings &set) const;
    void saveWindowSettings(QSettings &set) const;
    void reportSettingsWriteFailure();

    QString settingsReadName;                       // settingsFileName, or a cleaned copy of it
    QString settingsWriteName;                      // settingsFileName, or a copy when it was not read
    std::unique_ptr<QTemporaryDir> settingsCopyFolder;
    bool settingsWriteFailureReported = false;

    // Set while loadSettings fills the widgets, so their change handlers can skip work
    // (the heightmap's recomputation) until every value has arrived.
    bool settingsLoading = false;

    // ---- Refusals shown where the operator looks (frmmain_refusals.cpp)
public:
    // The text of the refusal box while it shows, else empty.
    QString lastRefusal() const;

private:
    void showRefusal(const QString &text);

    QMessageBox *refusalBox = nullptr;   // child of the window, made at the first refusal

    // ---- Handwheel, tool setter and tool change
    // The pendant's port and its lines (frmmain_handwheel.cpp)
private slots:
    void on_btnHandwheel_clicked();

private:
    void applyHandwheelLineSettings();
    void onHandwheelPortError(QSerialPort::SerialPortError error);
    void showHandwheelState();
    void serveHandwheel();
    // One pendant line through the keys; false when it is none of them.
    bool shoulun_jiexi(const QString &line);
    void passHandwheelLine(const QString &line);
    void applyPendantAction(const PendantAction &action, bool echo);
    PendantKeys pendantKeys() const;

    QSerialPort handwheelPort;
    PendantDecoder pendantDecoder;

    // test.ini and the touch-off (frmmain_toolsetter.cpp)
private slots:
    void on_pushButton_clicked();

private:
    void loadToolSetterFile();
    bool saveToolSetterFile();
    ToolSetterFile toolSetterFile() const;
    QList<QLineEdit *> toolSetterFields() const;
    void updateToolSetterControls();
    void followToolSetterOnLine(const QString &line);
    void cancelTouchOff();
    // Called once the controller is Idle: the distance mode a failed touch-off left.
    void restoreDistanceModeAfterTouchOff();

    TouchOffSequence toolSetter;
    QString touchOffDistanceMode = QStringLiteral("G90");   // as it was before the touch-off
    bool touchOffModeRestoreDue = false;

    // The tool change stop (frmmain_toolchange.cpp)
private:
    void keepToolChangeRowBack(const CommandEntry &row);
    // The job's rows wait; the operator's jogs, zeroing and touch-off go ahead of them.
    void sendManualCommandsDuringToolChange();
    void followToolChangeOnReport(int state);
    void showToolChangeBox();
    QWidget *makeToolChangePrompt();
    void finishToolChange(bool confirmed);
    void abortAtToolChange();
    void releaseToolChangeHold();
    // True while the operator is asked to change the tool: the job holds, manual control works.
    bool toolChangeWaiting() const { return toolChangePrompt.isBoxOpen(); }

    ControllerFirmware controllerFirmware = ControllerFirmware::Grbl;   // from the last banner
    ToolChangePrompt toolChangePrompt;
    ToolChangeTool toolChangeTool;
    CommandEntry keptBackToolChangeRow;
    QWidget *toolChangeBox = nullptr;   // the non-modal prompt, child of the window

    // ---- The controller's own settings dialog (frmmain_controllersettings.cpp)
public:
    // Opens the dialog (made on first use) and reads the settings; the action
    // actMachineControllerSettings and the Control panel's button call it.
    void openControllerSettings();

private:
    void setupControllerSettings();
    // Called by updateControlsState, the status report handler and the reset.
    void updateControllerSettingsControls();
    void followControllerSettingsReply(const CommandEntry &head);
    void forgetControllerSettingsCommands();

    QAction *actMachineControllerSettings = nullptr;   // child of the window
    frmControllerSettings *controllerSettingsDialog = nullptr;   // child of the window, once opened

    // ---- Probing workflows: Z plate, edges, corners, centres (frmmain_probing.cpp)
public:
    // Opens the probing dialog; the Machine menu and the Control panel's button trigger it.
    QAction *probingAction() const { return actMachineProbing; }

private:
    void setupProbing();
    void showProbingDialog();
    // Why the sequence may not start now; empty when it may.
    QString probingRefusal() const;
    void startProbing();
    // The Stop button's part: the sequence ends and its move is held.
    void stopProbing();
    void sendProbingStep(const Probing::Sequence::Step &step);
    void finishProbing(const Probing::Sequence::Step &step);
    void showProbingTouches();
    // The reply processor's hooks: every line before it is routed, and the answered head.
    void followProbingOnLine(const QString &line, const QString *head);
    void followProbingReply(const CommandEntry &head);
    // The status report handler's hook: the probe input, Stop's hold, the modes' restore.
    void followProbingOnReport(int state, const StatusReport &report);
    // A reset, a lost link or the window's close ends the sequence at once.
    void abandonProbing(const QString &why);
    void setProbedZero();
    // The one place the probed zero is applied, by the window's zeroing method.
    void applyProbedZero(const Probing::Result &result);
    void loadProbingSettings(QSettings &settings);
    void saveProbingSettings(QSettings &settings) const;

    QAction *actMachineProbing = nullptr;   // child of the window
    QToolButton *btnProbing = nullptr;      // on the Control panel
    ProbingDialog *probingDialog = nullptr; // child of the window
    std::unique_ptr<Probing::Sequence> probingSequence;
    QString probingRestore;                 // modes to restore once the controller is Idle
    QString reportedPins;                   // Pn of the last report; empty when none is active
    bool probingStopHold = false;           // Stop held the motion; the reset follows the hold
};
