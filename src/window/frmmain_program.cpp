// Program files: the ways a program enters the window (open dialog, drag and drop, the
// start-up argument), the load pipeline that fills the program table, saving, and the
// unsaved-changes question. Program editing: cell edits, inserted and deleted rows and the
// re-parse that follows them, the selection shown in the 3D view, and send from a line.
#include "window/frmmain.h"
#include "ui_frmmain.h"


#include "parser/gcodeloadpipeline.h"
#include "parser/programtime.h"

#include <cmath>
#include "parser/restartpreamble.h"
#include "settings/frmsettings.h"
#include "tables/programfile.h"
#include "tables/programloader.h"
#include "dialogue/logging.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include <memory>

namespace {

// Programs up to this many lines load without a progress dialog or event processing.
constexpr int progressDialogLines = 10000;

// Where nothing is selected the marker stands far outside every program.
const QVector3D noMarker(VertexData::marker, VertexData::marker, VertexData::marker);

QString droppedFileName(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

// The window-modal progress dialog of long operations over a program; shown by the caller
// only above progressDialogLines rows.
std::unique_ptr<QProgressDialog> programProgressDialog(const QString &label, int maximum, QWidget *parent)
{
    auto progress = std::make_unique<QProgressDialog>(label, QObject::tr("Abort"), 0, maximum, parent);
    progress->setWindowModality(Qt::WindowModal);
    progress->setFixedSize(progress->sizeHint());
    progress->setStyleSheet(QStringLiteral("QProgressBar {text-align: center; qproperty-format: \"\"}"));
    return progress;
}

} // namespace

void frmMain::on_cmdFileOpen_clicked()
{
    if (heightMapMode) {
        on_cmdHeightMapLoad_clicked();
        return;
    }
    if (!confirmDiscard(false))
        return;

    const QString fileName = QFileDialog::getOpenFileName(
        this, tr("Open"), lastFolder, ProgramFile::openDialogFilter());
    if (fileName.isEmpty())
        return;
    lastFolder = ProgramFile::folderOf(fileName);
    rememberRecentFile(fileName);
    openProgramFile(fileName);
}

bool frmMain::openProgramFile(const QString &fileName)
{
    QByteArray bytes;
    QString reason;
    if (!ProgramFile::readAll(fileName, bytes, &reason)) {
        qCDebug(lcWindow) << "cannot read" << fileName << reason;
        QMessageBox::critical(this, windowTitle(), tr("Can't open file:\n") + fileName);
        return false;
    }
    ProgramFile::LineReader reader(std::move(bytes));

    programFileName = fileName;
    loadProgramLines(reader);
    if (reader.nulCount() > 0) {
        QMessageBox::warning(this, windowTitle(),
                             tr("%1\ncontains NUL bytes (%2), which were left out.")
                                 .arg(fileName)
                                 .arg(reader.nulCount()));
    }
    return true;
}

void frmMain::loadProgram(QStringList lines)
{
    ProgramFile::ListLineSource source(std::move(lines));
    loadProgramLines(source);
}

void frmMain::loadProgramLines(ProgramFile::LineSource &lines)
{
    QElapsedTimer phase;
    phase.start();

    resetProgramDocument();

    // Filling a detached model costs the view nothing.
    QHeaderView *header = ui->tblProgram->horizontalHeader();
    const QByteArray headerState = header->saveState();
    ui->tblProgram->setModel(nullptr);

    GcodeLoadPipeline pipeline(m_settings->rapidSpeed());
    programLoading = true;
    programModel.clear();

    qCDebug(lcWindow) << "Prepared to load:" << phase.restart();
    fillProgramModel(lines, pipeline);
    programModel.appendRow(QString(), 0);
    qCDebug(lcWindow) << "Model filled:" << phase.restart();

    programViewParser.clear();
    pipeline.buildSegments(programViewParser, m_settings->arcPrecision(), m_settings->arcDegreeMode());
    estimateProgramTime(programViewParser.segmentList());
    qCDebug(lcWindow) << "View parser filled:" << phase.elapsed();

    programLoading = false;
    ui->tblProgram->setModel(&programModel);
    header->restoreState(headerState);
    connectTableSelection();
    ui->tblProgram->selectRow(0);
    codeDrawer.rebuildAll();
    ui->glwVisualizer->fitToDrawable(&codeDrawer);
    resetHeightMap();
    updateControlsState();
    startPreflight(false);
}

// The document before a load: one empty program row, no probe or compensated program, no
// tool path, no heightmap applied.
void frmMain::resetProgramDocument()
{
    forgetPreflight();
    programModel.clear();
    programModel.insertRow(0);
    probeModel.clear();
    compensatedModel.clear();
    currentModel = &programModel;
    programViewParser.clear();
    probeViewParser.clear();
    currentDrawer = &codeDrawer;
    codeDrawer.rebuildAll();
    ui->glwVisualizer->fitToDrawable(currentDrawer);
    estimateProgramTime({});

    ui->chkHeightMapUse->setChecked(false);
    ui->grpHeightMap->setProperty("overrided", false);
    ui->grpHeightMap->style()->unpolish(ui->grpHeightMap);
    ui->grpHeightMap->style()->polish(ui->grpHeightMap);
}

// Appends the rows of lines to the (detached) program model. Large programs show a
// window-modal progress dialog whose Abort keeps the rows read so far.
void frmMain::fillProgramModel(ProgramFile::LineSource &lines, GcodeLoadPipeline &pipeline)
{
    if (lines.lineCount() <= progressDialogLines) {
        appendProgramRows(programModel, lines, pipeline);
        return;
    }

    const std::unique_ptr<QProgressDialog> progress =
        programProgressDialog(tr("Opening file..."), lines.lineCount(), this);
    progress->show();
    appendProgramRows(programModel, lines, pipeline, [&progress](int taken) {
        progress->setValue(taken);
        QCoreApplication::processEvents();
        return !progress->wasCanceled();
    });
    progress->close();
}

QTime frmMain::estimateProgramTime(const QVector<PathSegment> &segments)
{
    const double feedFactor = ui->slbFeedOverride->isChecked() ? ui->slbFeedOverride->value() / 100.0 : 1.0;
    const double rapidFactor = ui->slbRapidOverride->isChecked() ? ui->slbRapidOverride->value() / 100.0 : 1.0;
    qint64 seconds = estimateProgramSeconds(segments, feedFactor, rapidFactor);
    // The controller's planned time, once there is one for the program shown.
    if (plannedSeconds >= 0 && currentModel == &programModel)
        seconds = qint64(std::round(plannedSeconds));
    programEstimateMs = seconds * 1000;
    ui->glwVisualizer->setElapsedTime(QTime(0, 0, 0));
    return showEstimatedSeconds(seconds);
}

QTime frmMain::showEstimatedSeconds(qint64 seconds)
{
    // A clock time wraps after a day; a longer program shows the longest time it can hold
    // rather than a short one.
    const qint64 lastSecondOfDay = 24 * 60 * 60 - 1;
    const QTime estimate = QTime(0, 0, 0).addSecs(int(qMin(seconds, lastSecondOfDay)));
    ui->glwVisualizer->setEstimatedTime(estimate);
    ui->glwVisualizer->setEstimateBeyondClock(seconds > lastSecondOfDay);
    return estimate;
}

bool frmMain::on_actFileSave_triggered()
{
    if (heightMapMode)
        return saveHeightMapUnderName();
    if (programFileName.isEmpty())
        return on_actFileSaveAs_triggered();
    if (!writeProgramFile(programFileName, programModel))
        return false;
    programChanged = false;
    showProgramInTitle();
    return true;
}

bool frmMain::on_actFileSaveAs_triggered()
{
    if (heightMapMode)
        return saveHeightMapAs();
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Save file as"), lastFolder, ProgramFile::openDialogFilter());
    if (fileName.isEmpty() || !writeProgramFile(fileName, programModel))
        return false;

    programFileName = fileName;
    programChanged = false;
    rememberRecentFile(fileName);
    updateControlsState();
    return true;
}

// Writes the model's commands through a temporary file that replaces the old one only when
// complete; a failure is told with its reason and leaves the old file as it was.
bool frmMain::writeProgramFile(const QString &fileName, const GCodeTableModel &model)
{
    qCDebug(lcWindow) << "Saving program";
    QString reason;
    if (ProgramFile::writeModel(fileName, model, &reason))
        return true;
    QMessageBox::critical(this, windowTitle(), tr("Can't save file:\n%1\n%2").arg(fileName, reason));
    return false;
}

// Asks to save unsaved program changes. False means the operator cancelled, or asked to
// save and the program could not be saved: either way the edits must not be dropped.
bool frmMain::confirmDiscard(bool heightmap)
{
    if (!heightmap && programChanged) {
        const auto answer = QMessageBox::warning(this, windowTitle(), tr("G-Code file was changed. Save?"),
                                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes && !on_actFileSave_triggered())
            return false;
        programChanged = false;
    }
    return confirmHeightMapDiscard();
}

void frmMain::rememberRecentFile(const QString &fileName)
{
    ProgramFile::rememberRecent(recentFiles, fileName);
}

void frmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (jobRunning)
        return;
    const QMimeData *data = event->mimeData();
    // Files are judged as files even when the source also offers their names as text, so
    // that a drag of two files or of a foreign file is refused.
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        const QString fileName = urls.size() == 1 ? urls.first().toLocalFile() : QString();
        const bool fits = heightMapMode ? ProgramFile::isHeightmapFileName(fileName)
                                        : ProgramFile::isProgramFileName(fileName);
        if (fits)
            event->acceptProposedAction();
    } else if (data->hasText() && !heightMapMode) {
        event->acceptProposedAction();
    }
}

void frmMain::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QString fileName = droppedFileName(data);
    event->acceptProposedAction();

    if (heightMapMode) {
        if (!confirmDiscard(true))
            return;
        addRecentHeightmap(fileName);
        loadHeightMap(fileName);
        return;
    }
    if (!confirmDiscard(false))
        return;
    if (!fileName.isEmpty()) {
        rememberRecentFile(fileName);
        openProgramFile(fileName);
        return;
    }
    programFileName.clear();
    programChanged = true;
    loadProgram(data->text().split(QLatin1Char('\n')));
}

void frmMain::openStartupFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    if (!QFileInfo::exists(fileName)) {
        // Said once the window is up, so the operator sees which window it is about.
        QTimer::singleShot(0, this, [this, fileName]() {
            QMessageBox::warning(this, windowTitle(),
                                 tr("The file given on the command line does not exist:\n%1").arg(fileName));
        });
        return;
    }
    if (ProgramFile::isProgramFileName(fileName))
        openProgramFile(fileName);
}

void frmMain::loadProgramFileSettings(QSettings &settings)
{
    lastFolder = settings.value(QStringLiteral("lastFolder"), QDir::homePath()).toString();
    recentFiles = settings.value(QStringLiteral("recentFiles")).toStringList();
}

void frmMain::saveProgramFileSettings(QSettings &settings) const
{
    settings.setValue(QStringLiteral("lastFolder"), lastFolder);
    settings.setValue(QStringLiteral("recentFiles"), recentFiles);
}

// ---- Program editing

void frmMain::setupProgramEditing()
{
    tableMenu = new QMenu(this);
    actInsertLine = tableMenu->addAction(tr("&Insert line"), this, &frmMain::onTableInsertLine);
    actDeleteLines = tableMenu->addAction(tr("&Delete lines"), this, &frmMain::onTableDeleteLines);
    // The keys belong to the shortcuts below; the menu only shows them.
    for (QAction *action : {actInsertLine, actDeleteLines})
        action->setShortcutContext(Qt::WidgetShortcut);
    actInsertLine->setShortcut(QKeySequence(Qt::Key_Insert));
    actDeleteLines->setShortcut(QKeySequence(Qt::Key_Delete));
    const auto *insert = new QShortcut(QKeySequence(Qt::Key_Insert), ui->tblProgram, nullptr, nullptr,
                                       Qt::WindowShortcut);
    connect(insert, &QShortcut::activated, this, &frmMain::onTableInsertLine);
    const auto *remove = new QShortcut(QKeySequence(Qt::Key_Delete), ui->tblProgram, nullptr, nullptr,
                                       Qt::WindowShortcut);
    connect(remove, &QShortcut::activated, this, &frmMain::onTableDeleteLines);

    auto *sendMenu = new QMenu(ui->cmdFileSend);
    sendMenu->addAction(tr("Send from current line"), this, &frmMain::onActSendFromLineTriggered);
    ui->cmdFileSend->setMenu(sendMenu);

    for (GCodeTableModel *model : {&programModel, &probeModel, &compensatedModel})
        connect(model, &GCodeTableModel::dataChanged, this, &frmMain::onTableCellChanged);
}

void frmMain::connectTableSelection()
{
    disconnect(tableCurrentChanged);
    tableCurrentChanged = connect(ui->tblProgram->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                  &frmMain::onTableCurrentChanged);
}

void frmMain::onTableCellChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The job's state and response columns change all the time; only the command counts.
    if (topLeft.column() > GCodeTableModel::CommandColumn || bottomRight.column() < GCodeTableModel::CommandColumn)
        return;
    auto *model = qobject_cast<GCodeTableModel *>(sender());
    if (!model)
        return;
    const int row = topLeft.row();

    if (row == model->rowCount() - 1 && !model->command(row).isEmpty()) {
        model->setData(model->index(row, GCodeTableModel::StateColumn), int(ProgramLineState::InQueue));
        model->insertRow(model->rowCount());
        if (!programLoading)
            ui->tblProgram->setCurrentIndex(model->index(model->rowCount() - 1, GCodeTableModel::CommandColumn));
    }
    if (programLoading)
        return;

    // The model forgets the row's old words with its old text.
    // A heightmap result made from the old program no longer matches it.
    if (model == &programModel)
        compensatedModel.clear();
    reparseProgram();
    highlightSegmentsUpTo(model->line(row));
}

void frmMain::highlightSegmentsUpTo(int line)
{
    QVector<PathSegment> &segments = currentDrawer->viewParser()->segmentList();
    for (PathSegment &segment : segments) {
        if (segment.pathIndex > line)
            break;
        segment.highlight = true;
    }
}

// The rows Insert and Delete act on: those of the selected cells, or the current row. A plain
// click selects one cell and no whole row, which left both disabled.
QList<int> frmMain::rowsToEdit() const
{
    QList<int> rows;
    for (const QModelIndex &index : ui->tblProgram->selectionModel()->selectedIndexes()) {
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    const QModelIndex current = ui->tblProgram->currentIndex();
    if (rows.isEmpty() && current.isValid())
        rows << current.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void frmMain::onTableInsertLine()
{
    const QList<int> selected = rowsToEdit();
    if (jobRunning || selected.isEmpty())
        return;
    const int row = selected.first();
    currentModel->insertRow(row);
    currentModel->setData(currentModel->index(row, GCodeTableModel::StateColumn), int(ProgramLineState::InQueue));
    reparseProgram();
    ui->tblProgram->selectRow(row);
}

void frmMain::onTableDeleteLines()
{
    const QList<int> selected = rowsToEdit();
    if (jobRunning || selected.isEmpty())
        return;
    if (QMessageBox::warning(this, windowTitle(), tr("Delete lines?"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    // Contiguous selection: the first row and the number of rows, the empty last row excluded.
    const int first = selected.first();
    const int last = selected.last();
    const int emptyRow = currentModel->rowCount() - 1;
    const int count = last - first + 1 - (last == emptyRow ? 1 : 0);
    qCDebug(lcWindow) << "Deleting lines" << first << count;
    if (first == emptyRow)
        return;

    currentModel->removeRows(first, count);
    if (currentModel == &programModel)
        compensatedModel.clear();
    reparseProgram();
    ui->tblProgram->selectRow(first);
}

void frmMain::on_tblProgram_customContextMenuRequested(const QPoint &position)
{
    if (jobRunning)
        return;
    const QList<int> selected = rowsToEdit();
    actInsertLine->setEnabled(!selected.isEmpty());
    actDeleteLines->setEnabled(!selected.isEmpty() && selected.first() != currentModel->rowCount() - 1);
    tableMenu->popup(ui->tblProgram->viewport()->mapToGlobal(position));
}

// After an edit, or when another model becomes current: the rows get their point indices
// again and the current drawer the segments of the current model.
void frmMain::reparseProgram()
{
    qCDebug(lcWindow) << "Updating parser:" << currentModel << currentDrawer;
    QElapsedTimer time;
    time.start();

    GcodeLoadPipeline pipeline(m_settings->rapidSpeed());
    ui->tblProgram->setUpdatesEnabled(false);
    reparseRows(*currentModel, pipeline);
    ui->tblProgram->setUpdatesEnabled(true);

    GcodeViewParse *view = currentDrawer->viewParser();
    view->clear();
    pipeline.buildSegments(*view, m_settings->arcPrecision(), m_settings->arcDegreeMode());
    if (currentModel == &programModel) {
        forgetPreflight();
        startPreflight(false);
    }
    estimateProgramTime(view->segmentList());
    currentDrawer->rebuildAll();
    ui->glwVisualizer->takeExtents(currentDrawer);
    updateControlsState();

    if (currentModel == &programModel)
        programChanged = true;
    showProgramInTitle();
    qCDebug(lcWindow) << "Update parser time: " << time.elapsed();
}

// Large programs show a progress dialog whose Abort leaves the rows not reached as they were.
void frmMain::reparseRows(GCodeTableModel &model, GcodeLoadPipeline &pipeline)
{
    if (model.rowCount() <= progressDialogLines) {
        reparseProgramRows(model, pipeline);
        return;
    }
    const std::unique_ptr<QProgressDialog> progress =
        programProgressDialog(tr("Updating..."), model.rowCount() - 2, this);
    progress->show();
    reparseProgramRows(model, pipeline, [&progress](int row) {
        progress->setValue(row);
        QCoreApplication::processEvents();
        return !progress->wasCanceled();
    });
    progress->close();
}

// The parser line of a table row: its own for program rows, the last program row's for the
// empty row, -1 when there is no program row.
int frmMain::tableRowLine(int row) const
{
    const int lastProgramRow = currentModel->rowCount() - 2;
    row = qMin(row, lastProgramRow);
    return row >= 0 ? currentModel->line(row) : -1;
}

void frmMain::onTableCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const int currentRow = qMin(current.row(), currentModel->rowCount() - 2);
    const int previousRow = qMin(previous.row(), currentModel->rowCount() - 2);
    const int currentLine = tableRowLine(currentRow);
    GcodeViewParse *view = currentDrawer->viewParser();
    QVector<PathSegment> &segments = view->segmentList();

    if (!currentDrawer->geometryPrepared()) {
        // The next build draws every segment with its mark anyway.
        for (PathSegment &segment : segments)
            segment.highlight = segment.pathIndex <= currentLine;
    } else {
        // Moving down highlights the points passed, moving up takes the highlight back.
        const int previousLine = tableRowLine(previousRow);
        const bool down = currentRow > previousRow;
        QList<int> changed;
        for (int point = qMin(currentLine, previousLine) + 1; point <= qMax(currentLine, previousLine); ++point) {
            for (const int index : view->segmentsByPoint(point)) {
                segments[index].highlight = down;
                changed.append(index);
            }
        }
        if (!changed.isEmpty())
            currentDrawer->updateSegments(changed);
    }
    placeSelectionMarker(currentLine);
}

// At the end of the selected row's last segment; out of sight when the row has none.
void frmMain::placeSelectionMarker(int line)
{
    const GcodeViewParse *view = currentDrawer->viewParser();
    const SegmentRange range = view->segmentsByPoint(line);
    QVector3D marker = noMarker;
    if (!range.isEmpty()) {
        marker = view->segmentList().at(range.last - 1).end;
        if (currentDrawer->ignoreZ())
            marker.setZ(0);
    }
    // The view paints only what changed.
    if (marker == selectionDrawer.markerPosition())
        return;
    selectionDrawer.setMarkerPosition(marker);
    selectionDrawer.requestUpdate();
}

// ---- Send from the current line

void frmMain::onActSendFromLineTriggered()
{
    sendFromLine(ui->tblProgram->currentIndex().row(), m_settings->autoLine());
}

bool frmMain::sendFromLine(int startRow, bool withPreamble)
{
    if (currentModel->rowCount() < 2)
        return false;
    // The empty last row has nothing to stream, and a job started there would never end.
    if (startRow < 0 || startRow >= currentModel->rowCount() - 1) {
        appendConsoleLine(tr("Select the program row to start from."));
        return false;
    }
    if (refuseJobStart())
        return false;
    if (withPreamble && !queueRestartPreamble(startRow))
        return false;

    markRowsFromLine(startRow);
    beginJob(startRow);
    return true;
}

// Shows the commands that put the machine where the program stands at startRow and queues
// them on Ok. False when the operator cancelled or the commands could not be made.
bool frmMain::queueRestartPreamble(int startRow)
{
    const RestartRow row{tableRowLine(startRow), tableRowLine(startRow - 1)};
    const RestartPreamble preamble = buildRestartPreamble(*currentDrawer->viewParser(), row, ui->slbSpindle->value());
    switch (preamble.outcome) {
    case RestartPreamble::Outcome::Built:
        break;
    case RestartPreamble::Outcome::NoMotionBefore:
        appendConsoleLine(restartPreambleRefusalText(preamble.outcome, startRow));
        return true;
    case RestartPreamble::Outcome::NumberOutOfRange:
        appendConsoleLine(restartPreambleRefusalText(preamble.outcome, startRow)
                          + tr(" The job was not started."));
        return false;
    }

    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                    tr("Following commands will be sent before selected line:\n") + preamble.commands.join('\n'),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    QPushButton *skip = box.addButton(tr("Skip"), QMessageBox::DestructiveRole);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (box.clickedButton() == skip)
        return true;
    if (answer != QMessageBox::Ok)
        return false;
    for (const QString &command : preamble.commands)
        sendCommand(command, PlainCommandMarker, m_settings->showUICommands());
    return true;
}

// The job's view of the program before it starts at startRow: the rows before it skipped,
// their segments drawn.
void frmMain::markRowsFromLine(int startRow)
{
    drawnSegmentIndex = 0;
    markSegmentsDoneBefore(tableRowLine(startRow));
    ui->tblProgram->setUpdatesEnabled(false);
    currentModel->resetStates();
    for (int row = 0; row < startRow; ++row)
        currentModel->setState(row, ProgramLineState::Skipped);
    ui->tblProgram->setUpdatesEnabled(true);
    ui->glwVisualizer->setElapsedTime(QTime(0, 0, 0));
}
