// The heightmap: its grid settings and probing program, heightmap mode, the .map files, the
// interpolated surface and the application of the heightmap to the program. The geometry
// and the rewrite are the pure units of heightmap/; this file feeds them and shows the result.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "heightmap/heightmapcompensation.h"
#include "heightmap/heightmapfile.h"
#include "heightmap/heightmapinterpolation.h"
#include "heightmap/probeprogram.h"
#include "settings/frmsettings.h"
#include "tables/programfile.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStyle>
#include <QtNumeric>

namespace {

// Programs up to this many rows are compensated without a progress dialog.
constexpr int progressDialogRows = 10000;
constexpr int shownWarnings = 10;

// Re-polished only on a change: a polish repaints the widget and everything in it.
void markOverrided(QWidget *widget, bool overrided)
{
    // A property never set reads as false, so a first call with false changes nothing.
    if (widget->property("overrided").toBool() == overrided)
        return;
    widget->setProperty("overrided", overrided);
    // A style sheet rule that selects on a property is evaluated when the widget is polished.
    // Without this pair the new value would be stored but not shown.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QString fileNameWithoutFolder(const QString &path)
{
    // Without a slash lastIndexOf() gives -1 and mid(0) returns the whole name; "maps/a.map" has
    // its slash at 4, and mid(5) leaves "a.map".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void frmMain::setupHeightMap()
{
    heightMapGridDrawer.setModel(&heightMapModel);
    connect(&heightMapModel, &HeightMapTableModel::dataChangedByUserInput, this, &frmMain::onHeightMapCellTyped);
    ui->tblHeightMap->setModel(&heightMapModel);
}

// ---- Grid settings and the probing program

QList<QDoubleSpinBox *> frmMain::gridSettingBoxes() const
{
    // These are the boxes whose change makes the probed heights meaningless. The interpolation
    // steps are left out, since they only redraw the surface between the same heights.
    return {ui->txtHeightMapBorderX, ui->txtHeightMapBorderY, ui->txtHeightMapBorderWidth,
            ui->txtHeightMapBorderHeight, ui->txtHeightMapGridX, ui->txtHeightMapGridY,
            ui->txtHeightMapGridZBottom, ui->txtHeightMapGridZTop};
}

// The values the grid now stands for: a change to one of them regenerates, a change back
// to it does not.
void frmMain::storeGridSettingValues()
{
    // The value is kept as a dynamic property on the box itself, where onGridSettingChanged()
    // reads it back to compare or to restore.
    for (QDoubleSpinBox *box : gridSettingBoxes())
        box->setProperty("previousValue", box->value());
}

QRectF frmMain::borderRectFromSpinBoxes() const
{
    return QRectF(ui->txtHeightMapBorderX->value(), ui->txtHeightMapBorderY->value(),
                  ui->txtHeightMapBorderWidth->value(), ui->txtHeightMapBorderHeight->value());
}

QRectF frmMain::programExtentsRect() const
{
    // The low corner becomes the rectangle's origin and the height grows towards positive Y:
    // corners (-5, 2) and (15, 12) give x -5, y 2, width 20, height 10.
    const QVector3D low = programViewParser.minimumCorner();
    const QVector3D high = programViewParser.maximumCorner();
    return QRectF(low.x(), low.y(), high.x() - low.x(), high.y() - low.y());
}

void frmMain::updateHeightMapBorderDrawer()
{
    // While settings load the boxes fill one after another, and the rectangle in between belongs
    // to neither the old nor the new border.
    if (settingsLoading)
        return;
    qCDebug(lcWindow) << "Updating border drawer";
    heightMapBorderDrawer.setBorderRect(borderRectFromSpinBoxes());
}

void frmMain::onGridSettingChanged(QDoubleSpinBox *box, double value)
{
    // The comparison comes first, so an unchanged value never reaches the question in
    // generateProbeProgram(). Going from 5 to 6 and refusing sets the box to 5 again; that second
    // call finds 5 equal to 5 and ends. The stored value moves only after the grid was regenerated
    // or while settings load.
    const double previous = box->property("previousValue").toDouble();
    if (previous == value || generateProbeProgram())
        box->setProperty("previousValue", value);
    else
        box->setValue(previous);   // comes back here with equal values
}

void frmMain::on_txtHeightMapBorderX_valueChanged(double value)
{
    // The border is redrawn before the question about the probed heights can appear. If the
    // operator refuses, the box is set back, this slot runs once more and the old border is drawn
    // again. The other three border slots work the same way.
    updateHeightMapBorderDrawer();
    onGridSettingChanged(ui->txtHeightMapBorderX, value);
}

void frmMain::on_txtHeightMapBorderY_valueChanged(double value)
{
    updateHeightMapBorderDrawer();
    onGridSettingChanged(ui->txtHeightMapBorderY, value);
}

void frmMain::on_txtHeightMapBorderWidth_valueChanged(double value)
{
    updateHeightMapBorderDrawer();
    onGridSettingChanged(ui->txtHeightMapBorderWidth, value);
}

void frmMain::on_txtHeightMapBorderHeight_valueChanged(double value)
{
    updateHeightMapBorderDrawer();
    onGridSettingChanged(ui->txtHeightMapBorderHeight, value);
}

void frmMain::on_txtHeightMapGridX_valueChanged(double value)
{
    // The grid and Z boxes leave the border as it is, so they go straight to the regeneration.
    onGridSettingChanged(ui->txtHeightMapGridX, value);
}

void frmMain::on_txtHeightMapGridY_valueChanged(double value)
{
    onGridSettingChanged(ui->txtHeightMapGridY, value);
}

void frmMain::on_txtHeightMapGridZTop_valueChanged(double value)
{
    onGridSettingChanged(ui->txtHeightMapGridZTop, value);
}

void frmMain::on_txtHeightMapGridZBottom_valueChanged(double value)
{
    onGridSettingChanged(ui->txtHeightMapGridZBottom, value);
}

void frmMain::on_txtHeightMapInterpolationStepX_valueChanged(double)
{
    // The probed heights stay valid under another step, so nothing is asked and the probing
    // program is kept.
    updateHeightMapInterpolationDrawer();
}

void frmMain::on_txtHeightMapInterpolationStepY_valueChanged(double)
{
    updateHeightMapInterpolationDrawer();
}

void frmMain::on_chkHeightMapBorderShow_toggled(bool)
{
    updateControlsState();
}

void frmMain::on_chkHeightMapGridShow_toggled(bool)
{
    updateControlsState();
}

void frmMain::on_chkHeightMapInterpolationShow_toggled(bool)
{
    updateControlsState();
}

void frmMain::on_grpHeightMap_toggled(bool checked)
{
    ui->widgetHeightMap->setVisible(checked);
}

void frmMain::on_cmdHeightMapBorderAuto_clicked()
{
    const QRectF extents = programExtentsRect();
    // Extents that are not a number stay so through the subtraction in programExtentsRect(), so
    // testing width and height is enough to leave the boxes alone when the program has no extents.
    if (qIsNaN(extents.width()) || qIsNaN(extents.height()))
        return;
    // Each value that differs runs its own slot, so the grid may be regenerated several times in a
    // row.
    ui->txtHeightMapBorderX->setValue(extents.x());
    ui->txtHeightMapBorderY->setValue(extents.y());
    ui->txtHeightMapBorderWidth->setValue(extents.width());
    ui->txtHeightMapBorderHeight->setValue(extents.height());
}

// False only when the operator refused to lose the probed heights.
bool frmMain::generateProbeProgram()
{
    // True lets onGridSettingChanged() accept the value without a question; whoever loads the
    // settings regenerates afterwards.
    if (settingsLoading)
        return true;
    qCDebug(lcWindow) << "Updating heightmap grid drawer";
    if (heightMapModel.hasMeasuredCell()
        && QMessageBox::warning(this, windowTitle(), tr("Changing grid settings will reset probe data. Continue?"),
                                QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::No)
        return false;

    const QRectF border = borderRectFromSpinBoxes();
    heightMapGridDrawer.setBorderRect(border);
    heightMapGridDrawer.setGridSize(QPointF(ui->txtHeightMapGridX->value(), ui->txtHeightMapGridY->value()));
    heightMapGridDrawer.setZBottom(ui->txtHeightMapGridZBottom->value());
    heightMapGridDrawer.setZTop(ui->txtHeightMapGridZTop->value());

    // The model must have its new size before fillProbeModel(), which takes the column and row
    // counts from it and not from the boxes.
    heightMapModel.resizeGrid(int(ui->txtHeightMapGridX->value()), int(ui->txtHeightMapGridY->value()));
    attachHeightMapModel();
    // With reset the surface is made unmeasured instead of being interpolated, as heights of the
    // former grid say nothing about the new points.
    updateHeightMapInterpolationDrawer(true);

    qCDebug(lcWindow) << "Generating probe program";
    fillProbeModel();
    // The probing path is parsed here only while it is the one on show; entering heightmap mode
    // parses it otherwise.
    if (currentDrawer == &probeDrawer)
        reparseProgram();
    // Set on every regeneration, so a caller that starts from a new or a loaded heightmap has to
    // clear the flag after this call, not before.
    heightMapChanged = true;
    return true;
}

// A probing move at feed 0 is refused by the controller at every grid point, so the probing
// program does not start until the operator has set a feed.
bool frmMain::refuseProbingWithoutFeed()
{
    // Outside heightmap mode an ordinary program is sent and this feed plays no part. Inside it a
    // negative feed is refused like 0.
    if (!heightMapMode || m_settings->heightmapProbingFeed() > 0)
        return false;
    showRefusal(tr("The heightmap probing feed is 0: set \"Heightmap probing feed\" in the settings before probing."));
    return true;
}

void frmMain::fillProbeModel()
{
    // The counts are the model's own, the same that captureProbeResult() later uses to turn a
    // program row back into a grid point. Both must agree, or heights would land in the wrong
    // cells.
    const ProbeProgram::Grid grid{borderRectFromSpinBoxes(), heightMapModel.columnCount(), heightMapModel.rowCount(),
                                  ui->txtHeightMapGridZTop->value(), ui->txtHeightMapGridZBottom->value()};
    const QStringList lines = ProbeProgram::lines(grid, m_settings->heightmapProbingFeed());

    // A large grid makes hundreds of thousands of rows: the table sees only the result.
    const bool shown = ui->tblProgram->model() == &probeModel;
    // Taking the model away loses the column widths, so they are saved before and put back by
    // showModelInTable().
    const QByteArray headerState = ui->tblProgram->horizontalHeader()->saveState();
    if (shown)
        ui->tblProgram->setModel(nullptr);
    programLoading = true;
    probeModel.clear();
    // The table always ends in one empty row, which takes the next line. Three lines therefore go
    // from one row to four: three commands and the empty row behind them.
    probeModel.insertRow(0);
    for (const QString &line : lines) {
        const int last = probeModel.rowCount() - 1;
        probeModel.setData(probeModel.index(last, GCodeTableModel::CommandColumn), line);
        // The table's edit handler appends the new empty row once it is connected; until
        // then, or where it did not, it is appended here.
        if (!probeModel.data(probeModel.index(probeModel.rowCount() - 1, GCodeTableModel::CommandColumn), Qt::EditRole)
                 .toString()
                 .isEmpty())
            probeModel.insertRow(probeModel.rowCount());
    }
    programLoading = false;
    if (shown)
        showModelInTable(&probeModel, headerState);
}

void frmMain::attachHeightMapModel()
{
    // The view ignores a call with the model it already has. Going through null makes it drop what
    // it knew of the old grid and read the new size.
    ui->tblHeightMap->setModel(nullptr);
    ui->tblHeightMap->setModel(&heightMapModel);
    applyHeightMapColumnSizing();
}

// The columns share the table's width when they fit in it, else keep their own widths.
void frmMain::applyHeightMapColumnSizing()
{
    QHeaderView *header = ui->tblHeightMap->horizontalHeader();
    // With a default width of 100, five columns need 500 and are stretched in a table 640 wide;
    // twelve need 1200, so they keep their widths and the table scrolls.
    const bool fits = ui->tblHeightMap->width() >= header->defaultSectionSize() * heightMapModel.columnCount();
    header->setSectionResizeMode(fits ? QHeaderView::Stretch : QHeaderView::Interactive);
}

// ---- The interpolated surface

void frmMain::updateHeightMapInterpolationDrawer(bool reset)
{
    // A call during loading would interpolate over a border that is only half filled in.
    if (settingsLoading)
        return;
    qCDebug(lcWindow) << "Updating interpolation";
    const QRectF border = borderRectFromSpinBoxes();
    heightMapInterpolationDrawer.setBorderRect(border);

    const int nx = int(ui->txtHeightMapInterpolationStepX->value());
    const int ny = int(ui->txtHeightMapInterpolationStepY->value());
    auto grid = std::make_unique<HeightGrid>(reset ? Heightmap::unmeasuredGrid(nx, ny)
                                                   : Heightmap::interpolationGrid(border, heightMapModel.grid(), nx, ny));
    // The drawer holds a plain pointer and the member owns the grid. It gets the new grid before
    // the next line frees the old one; the other way round it would point to freed memory in
    // between.
    heightMapInterpolationDrawer.setInterpolationData(grid.get());
    heightMapInterpolationData = std::move(grid);
    heightMapGridDrawer.requestUpdate();
    // These rows were computed from the former surface. Empty, the model makes
    // on_chkHeightMapUse_clicked() compute them again instead of showing stale heights.
    compensatedModel.clear();
}

void frmMain::onHeightMapCellTyped()
{
    updateHeightMapInterpolationDrawer();
    heightMapChanged = true;
}

// A successful probe of the probing program fills its grid point, in work coordinates.
void frmMain::captureProbeResult(const QString &line)
{
    // The reply counts only while the probing program itself runs and capture is on. The last test
    // also protects commands.head() below, which needs a sent command.
    if (!heightMapMode || !jobRunning || currentModel != &probeModel || !ui->chkHeightMapProbeCapture->isChecked()
        || commands.sentCommands().isEmpty())
        return;
    const std::optional<ProbeResult> probe = probeResultFrame(line);
    // A probe that ended without contact measured nothing, so its cell stays as it was.
    if (!probe || !probe->touched)
        return;
    // The reply belongs to the oldest command still unanswered, and that command's table row tells
    // the grid point. A row that probes no grid point gives none.
    const std::optional<ProbeProgram::GridPoint> point =
        ProbeProgram::probedPoint(commands.head().tableIndex, heightMapModel.columnCount(), heightMapModel.rowCount());
    if (!point)
        return;
    // The report is in machine coordinates, so the work offset comes off first: -12.5 with an
    // offset of -10 is a height of -2.5. Both are in the controller's units, and only the
    // difference is converted.
    const double height = toMetric(probe->z - controllerStatus.workOffset.values[2]);
    heightMapModel.setData(heightMapModel.index(point->row, point->column), height, Qt::UserRole);
    // A probed height takes the same way as a typed one: the surface is interpolated again and the
    // heightmap counts as changed.
    onHeightMapCellTyped();
}

// ---- Heightmap mode

void frmMain::on_cmdHeightMapCreate_clicked()
{
    // Checking the button runs on_cmdHeightMapMode_toggled(), so the mode and its models are in
    // place before the new heightmap is made. It works on a disabled button too, which matters
    // while no heightmap has a name yet.
    ui->cmdHeightMapMode->setChecked(true);
    on_actFileNew_triggered();
}

// New is reached only through Create, so always in heightmap mode.
void frmMain::on_actFileNew_triggered()
{
    qCDebug(lcWindow) << "changes:" << programChanged << heightMapChanged;
    // Asked before anything is cleared, so a refusal leaves the present heightmap whole.
    if (!confirmDiscard(true))
        return;
    heightMapModel.clearGrid();
    resetHeightMapTable();
    ui->txtHeightMap->setText(tr("Untitled"));
    heightMapFileName.clear();
    updateHeightMapBorderDrawer();
    generateProbeProgram();
    // After generateProbeProgram(), which sets the flag: a heightmap just made has nothing to
    // save.
    heightMapChanged = false;
    updateControlsState();
}

// The table reset in heightmap mode: the probed heights go and the probing program is made
// again for the grid as it is.
void frmMain::resetHeightMapTable()
{
    // The drawer lets go of the grid before the next line frees it.
    heightMapInterpolationDrawer.setInterpolationData(nullptr);
    heightMapInterpolationData.reset();
    // Emptied before the generation, which would otherwise ask about losing heights that are meant
    // to go.
    heightMapModel.clearGrid();
    generateProbeProgram();
}

void frmMain::on_cmdHeightMapMode_toggled(bool checked)
{
    keepWindowSizeAfterLayoutChange();
    // These positions count in the rows and segments of the program now leaving the table, so they
    // start again for the other one.
    nextJobRow = 0;
    lastProcessedRow = 0;
    drawnSegmentIndex = 0;
    heightMapMode = checked;
    // Entering the mode with the heightmap applied brings the program's own rows back; leaving it
    // applies the heightmap again. The box itself stays checked meanwhile, as the mark of what to
    // return to. If the operator aborts that second run, the box is unchecked and the branch below
    // shows the plain program.
    if (ui->chkHeightMapUse->isChecked())
        on_chkHeightMapUse_clicked(!checked);

    const QByteArray headerState = ui->tblProgram->horizontalHeader()->saveState();
    if (checked) {
        currentModel = &probeModel;
        showModelInTable(&probeModel, headerState);
        applyHeightMapColumnSizing();
        currentDrawer = &probeDrawer;
        // Model and drawer are both switched before, so the parse reads the probing rows and fills
        // the probing view.
        reparseProgram();
    } else {
        probeViewParser.clear();
        // A checked box means the call above has already put the compensated program in the table.
        if (!ui->chkHeightMapUse->isChecked()) {
            currentModel = &programModel;
            showModelInTable(&programModel, headerState);
            applyHeightMapColumnSizing();
            currentDrawer = &codeDrawer;
            // The program's segments were kept while the probing program was shown, so extents and
            // time come from them without another parse.
            ui->glwVisualizer->takeExtents(&codeDrawer);
            estimateProgramTime(programViewParser.segmentList());
        }
    }

    // In heightmap mode the program shows in the drawn colour, under the grid.
    QVector<PathSegment> &segments = programViewParser.segmentList();
    QList<int> all;
    all.reserve(segments.size());
    for (int i = 0; i < segments.size(); ++i) {
        // On the way out the same loop takes the drawn colour off again, since checked is then
        // false.
        segments[i].done = checked;
        segments[i].highlight = false;
        all.append(i);
    }
    if (!ui->chkHeightMapUse->isChecked())
        codeDrawer.updateSegments(all);
    updateControlsState();
}

void frmMain::showModelInTable(GCodeTableModel *model, const QByteArray &headerState)
{
    // A new model brings a new selection model and resets the header. The widths and the selection
    // connection therefore follow it, and the first row is selected last, when the connection is
    // there to notice.
    ui->tblProgram->setModel(model);
    ui->tblProgram->horizontalHeader()->restoreState(headerState);
    connectTableSelection();
    ui->tblProgram->selectRow(0);
}

namespace {
constexpr int compactTabsHeight = 100;
} // namespace

void frmMain::updateHeightMapControlsState()
{
    const bool job = jobRunning;
    const bool editing = ui->cmdHeightMapMode->isChecked();
    const bool named = !ui->txtHeightMap->text().isEmpty();

    heightMapBorderDrawer.setVisible(heightMapMode && ui->chkHeightMapBorderShow->isChecked());
    heightMapGridDrawer.setVisible(heightMapMode && ui->chkHeightMapGridShow->isChecked());
    heightMapInterpolationDrawer.setVisible(heightMapMode && ui->chkHeightMapInterpolationShow->isChecked());
    selectionDrawer.setVisible(!editing);

    ui->grpProgram->setTitle(QString());
    markOverrided(ui->grpProgram, heightMapMode);

    // The heightmap table and its settings share the height with the tabs then; on a laptop
    // screen the tabs' own minimum would push Probe and Edit mode off the window.
    ui->tabWidget->setMinimumHeight(heightMapMode ? compactTabsHeight : 0);
    ui->grpHeightMapSettings->setVisible(heightMapMode);
    ui->scrollHeightMapSettings->setVisible(heightMapMode);
    ui->grpHeightMapSettings->setEnabled(!job && !ui->chkKeyboardControl->isChecked());
    ui->chkTestMode->setVisible(!heightMapMode);
    const QList<int> paneSizes = ui->splitter->sizes();
    // A pane of size 0 is collapsed. The size test comes first, so at(1) is not read from a
    // splitter with fewer panes.
    ui->chkAutoScroll->setVisible(!heightMapMode && paneSizes.size() > 1 && paneSizes.at(1) != 0);
    ui->tblHeightMap->setVisible(heightMapMode);
    ui->tblProgram->setVisible(!heightMapMode);

    // One row is just the empty row at the end, so a program exists from two rows on.
    ui->widgetHeightMap->setEnabled(!job && programModel.rowCount() > 1);
    // The name field doubles as the sign that a heightmap exists: creating, loading and saving
    // fill it, and resetHeightMap() clears it.
    ui->cmdHeightMapMode->setEnabled(named);
    ui->cmdFileSend->setText(heightMapMode ? tr("Probe") : tr("Send"));
    ui->chkHeightMapUse->setEnabled(!heightMapMode && named);
    if (QMenu *sendMenu = ui->cmdFileSend->menu()) {
        for (QAction *action : sendMenu->actions())
            action->setEnabled(!editing);
    }
}

// ---- Applying the heightmap to the program

void frmMain::on_chkHeightMapUse_clicked(bool checked)
{
    QHeaderView *header = ui->tblProgram->horizontalHeader();
    // Saved before the table is detached, because every way out of this method puts the widths
    // back with it.
    const QByteArray headerState = header->saveState();
    ui->tblProgram->setModel(nullptr);

    if (checked) {
        currentModel = &compensatedModel;
        // Rows left from an earlier application are shown again without computing. They are only
        // there if neither the grid nor the surface changed since, as each such change empties the
        // model.
        if (compensatedModel.rowCount() == 0 && !computeCompensatedProgram()) {
            abandonCompensation(headerState);
            return;
        }
        showModelInTable(&compensatedModel, headerState);
        // computeCompensatedProgram() leaves this flag set, so that it covers filling the rows and
        // showing them. An aborted run has it cleared in abandonCompensation().
        programLoading = false;
        currentDrawer = &codeDrawer;
        reparseProgram();
    } else {
        currentModel = &programModel;
        showModelInTable(&programModel, headerState);
        // Kept across the parse: going back to the program's own rows is not an edit and must not
        // change whether it needs saving.
        const bool changed = programChanged;
        reparseProgram();
        programChanged = changed;
    }
    ui->tblProgram->selectRow(0);
    markHeightMapApplied(checked);
}

// The three stages on the program's segments, then the compensated rows. False when the
// operator aborted.
bool frmMain::computeCompensatedProgram()
{
    // A range from 0 to 0 shows a busy bar until the first step brings a real maximum.
    QProgressDialog progress(tr("Applying heightmap..."), tr("Abort"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedHeight(progress.sizeHint().height());
    if (programModel.rowCount() > progressDialogRows) {
        progress.show();
        progress.setStyleSheet(QStringLiteral("QProgressBar {text-align: center; qproperty-format: \"\"}"));
    }
    // Every stage reports through this function. With the dialog hidden it returns at once, so a
    // short program cannot be aborted. Otherwise processEvents() lets the click on Abort arrive,
    // and the exception leaves the stage from wherever it is.
    const Heightmap::Progress step = [&progress](int position, int maximum) {
        if (!progress.isVisible())
            return;
        progress.setMaximum(maximum);
        progress.setValue(position);
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            throw Heightmap::CancelException();
    };
    const Heightmap::Surface surface{borderRectFromSpinBoxes(), heightMapModel.grid(),
                                     int(ui->txtHeightMapInterpolationStepX->value()),
                                     int(ui->txtHeightMapInterpolationStepY->value())};
    // A reference: the stages change the parser's own segments in place. That is why an aborted
    // run needs a new parse to get the program's path back.
    QVector<PathSegment> &segments = programViewParser.segmentList();

    Heightmap::RewriteResult result;
    try {
        QElapsedTimer time;
        time.start();
        progress.setLabelText(tr("Subdividing segments..."));
        // The order matters. A long straight segment has only its two ends and could follow the
        // surface only there, so it is divided first, then each piece gets its Z, and the rewrite
        // turns the pieces and their marks into commands.
        Heightmap::subdivideSegments(segments, surface, step);
        qCDebug(lcWindow) << "Subdivide time: " << time.restart();

        progress.setLabelText(tr("Updating Z-coordinates..."));
        const QVector<quint8> marks = Heightmap::raiseSegments(segments, surface, step);
        qCDebug(lcWindow) << "Z update time (interpolation): " << time.restart();

        progress.setLabelText(tr("Modifying G-code program..."));
        programLoading = true;
        // The new commands arrive in the result and go into compensatedModel, so the program's own
        // rows remain for switching the heightmap off.
        result = Heightmap::rewriteProgram(programModel, segments, marks, step);
        progress.close();
        qCDebug(lcWindow) << "Program modification time: " << time.elapsed();
    } catch (const Heightmap::CancelException &) {
        // Nothing is tidied here; the caller does it with abandonCompensation(), which needs the
        // saved header state.
        return false;
    }

    // The rows' point indices come with the re-parse that follows.
    compensatedModel.clear();
    // Added up first so that the model can reserve once: the commands "G1X1" and "G0" make 6
    // characters and, with the empty end row, 3 rows.
    qint64 textSize = 0;
    for (const QString &command : result.commands)
        textSize += command.size();
    compensatedModel.reserveRows(result.commands.size() + 1, textSize);
    for (const QString &command : result.commands)
        compensatedModel.appendRow(command, 0);
    compensatedModel.appendRow(QString(), 0);
    warnAboutCompensation(result);
    return true;
}

// Said once per application, before the compensated program is shown.
void frmMain::warnAboutCompensation(const Heightmap::RewriteResult &result)
{
    // A program can meet both conditions, and then one message carries both. In each text %n takes
    // the count and chooses the plural, while %1 takes the first row.
    QStringList warnings;
    if (result.unmeasuredRows > 0)
        warnings << tr("%n program row(s) reach cells without a measured height, the first is row %1; "
                       "there they keep the program's own Z.",
                       nullptr, result.unmeasuredRows)
                        .arg(result.firstUnmeasuredRow);
    if (result.outsideRows > 0)
        warnings << tr("%n program row(s) reach outside the probed border, the first is row %1; "
                       "there the heights are extrapolated.",
                       nullptr, result.outsideRows)
                        .arg(result.firstOutsideRow);
    if (!warnings.isEmpty())
        QMessageBox::warning(this, windowTitle(), warnings.join(QStringLiteral("\n\n")));
}

// Nothing of a partial result stays: the program's own rows and segments come back.
void frmMain::abandonCompensation(const QByteArray &headerState)
{
    compensatedModel.clear();
    programLoading = false;
    currentModel = &programModel;
    showModelInTable(&programModel, headerState);
    const bool changed = programChanged;
    // The segments may already be divided or raised, so they are built anew from the program's
    // rows. The changed flag is carried across as in on_chkHeightMapUse_clicked().
    reparseProgram();
    programChanged = changed;
    // setChecked() emits toggled but not clicked, so on_chkHeightMapUse_clicked() is not entered a
    // second time from here.
    ui->chkHeightMapUse->setChecked(false);
}

void frmMain::markHeightMapApplied(bool applied)
{
    markOverrided(ui->grpHeightMap, applied);
}

// ---- Heightmap files

HeightmapFile::Settings frmMain::heightMapBoxes() const
{
    HeightmapFile::Settings settings;
    settings.border = borderRectFromSpinBoxes();
    settings.gridX = ui->txtHeightMapGridX->value();
    settings.gridY = ui->txtHeightMapGridY->value();
    settings.zBottom = ui->txtHeightMapGridZBottom->value();
    settings.zTop = ui->txtHeightMapGridZTop->value();
    settings.interpolationType = ui->cboHeightMapInterpolationType->currentIndex();
    settings.interpolationX = ui->txtHeightMapInterpolationStepX->value();
    settings.interpolationY = ui->txtHeightMapInterpolationStepY->value();
    return settings;
}

// While the boxes fill nothing is regenerated; the caller does it once they are all set.
void frmMain::setHeightMapBoxes(const HeightmapFile::Settings &settings)
{
    // The rollback restores the former value and not simply false, so a call from
    // loadHeightmapSettings() leaves loading switched on for its caller.
    QScopedValueRollback<bool> loading(settingsLoading, true);
    ui->txtHeightMapBorderX->setValue(settings.border.x());
    ui->txtHeightMapBorderY->setValue(settings.border.y());
    ui->txtHeightMapBorderWidth->setValue(settings.border.width());
    ui->txtHeightMapBorderHeight->setValue(settings.border.height());
    ui->txtHeightMapGridX->setValue(settings.gridX);
    ui->txtHeightMapGridY->setValue(settings.gridY);
    ui->txtHeightMapGridZBottom->setValue(settings.zBottom);
    ui->txtHeightMapGridZTop->setValue(settings.zTop);
    // An index from a file or the settings may not exist in the list: with two entries 5 becomes
    // 1, and -1 becomes 0.
    ui->cboHeightMapInterpolationType->setCurrentIndex(
        qBound(0, settings.interpolationType, ui->cboHeightMapInterpolationType->count() - 1));
    ui->txtHeightMapInterpolationStepX->setValue(settings.interpolationX);
    ui->txtHeightMapInterpolationStepY->setValue(settings.interpolationY);
    // A box that already had its value emits no signal, so its slot stored nothing. Storing all of
    // them here gives later changes a right value to compare with.
    storeGridSettingValues();
}

bool frmMain::saveHeightMap(const QString &fileName)
{
    QString reason;
    if (!HeightmapFile::write(fileName, heightMapBoxes(), heightMapModel.grid(), &reason)) {
        QMessageBox::critical(this, windowTitle(), tr("Can't save file:\n%1\n%2").arg(fileName, reason));
        return false;
    }
    // Cleared only after a successful write, so a failed one still leads to the question about
    // unsaved changes.
    heightMapChanged = false;
    return true;
}

bool frmMain::saveHeightMapUnderName()
{
    if (heightMapFileName.isEmpty())
        return saveHeightMapAs();
    return saveHeightMap(heightMapFileName);
}

bool frmMain::saveHeightMapAs()
{
    const QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save file as"), lastFolder, tr("Heightmap files (*.map)"));
    // A cancelled dialog gives an empty name. Name, title and recent list follow only after the
    // write, so a failure keeps the heightmap under its former file.
    if (fileName.isEmpty() || !saveHeightMap(fileName))
        return false;
    ui->txtHeightMap->setText(fileNameWithoutFolder(fileName));
    heightMapFileName = fileName;
    addRecentHeightmap(fileName);
    updateControlsState();
    return true;
}

bool frmMain::loadHeightMap(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::critical(this, windowTitle(), tr("Can't open file:\n") + fileName);
        return false;
    }
    // The file is read completely before anything changes, so a refused one leaves the present
    // heightmap as it is.
    const HeightmapFile::Content content = HeightmapFile::read(file);
    file.close();
    if (!content.refusal.isEmpty()) {
        QMessageBox::critical(this, windowTitle(), tr("The heightmap %1 is not loaded:\n%2").arg(fileName, content.refusal));
        return false;
    }

    setHeightMapBoxes(content.settings);
    // The slots' own calls were skipped while the boxes loaded, so the border is drawn here once,
    // from the full set of values.
    updateHeightMapBorderDrawer();
    // Without this the generation would ask about the old heights, and a No would leave the grid
    // at its former size under the new settings.
    heightMapModel.clearGrid();
    generateProbeProgram();

    // Only now does the model have the size the file asks for, and the generation has reset the
    // surface. Cells written before it would not fit the new grid.
    const HeightGrid cells = HeightmapFile::gridCells(content.rows, heightMapModel.columnCount(), heightMapModel.rowCount());
    for (int r = 0; r < cells.size(); ++r) {
        for (int c = 0; c < cells.at(r).size(); ++c)
            heightMapModel.setData(heightMapModel.index(r, c), cells.at(r).at(c), Qt::UserRole);
    }
    ui->txtHeightMap->setText(fileNameWithoutFolder(fileName));
    heightMapFileName = fileName;
    // The generation marked the heightmap as changed, but it now equals its file.
    heightMapChanged = false;
    // Runs after the cells are in, replacing the unmeasured surface that the generation put up.
    updateHeightMapInterpolationDrawer();

    // Warnings do not stop the loading. Of 13 the message shows ten and then "... and 3 more".
    if (!content.warnings.isEmpty()) {
        QStringList shown = content.warnings.mid(0, shownWarnings);
        if (content.warnings.size() > shownWarnings)
            shown << tr("... and %1 more").arg(content.warnings.size() - shownWarnings);
        QMessageBox::warning(this, windowTitle(),
                             tr("%1 is not a heightmap as written by this program:\n%2")
                                 .arg(fileName, shown.join(QLatin1Char('\n'))));
    }
    return true;
}

void frmMain::on_cmdHeightMapLoad_clicked()
{
    if (!confirmDiscard(true))
        return;
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open"), lastFolder, tr("Heightmap files (*.map)"));
    if (!fileName.isEmpty()) {
        addRecentHeightmap(fileName);
        // The program is recomputed with the new grid.
        if (loadHeightMap(fileName) && ui->chkHeightMapUse->isChecked() && !heightMapMode) {
            // Off first: the parser still holds segments already raised by the old heightmap, and
            // raising them again would add both. Switching on then computes anew, because loading
            // emptied the compensated rows. In heightmap mode this is left to leaving the mode.
            on_chkHeightMapUse_clicked(false);
            on_chkHeightMapUse_clicked(true);
        }
    }
    updateControlsState();
}

// A new program comes without a heightmap.
void frmMain::resetHeightMap()
{
    heightMapInterpolationDrawer.setInterpolationData(nullptr);
    heightMapInterpolationData.reset();
    // The table stays without a model until the next generation attaches it again through
    // attachHeightMapModel().
    ui->tblHeightMap->setModel(nullptr);
    heightMapModel.resizeGrid(1, 1);
    ui->txtHeightMap->clear();
    heightMapFileName.clear();
    heightMapChanged = false;
}

// The heightmap part of the unsaved-changes question; false means keep the heightmap.
bool frmMain::confirmHeightMapDiscard()
{
    if (!heightMapChanged)
        return true;
    const auto answer = QMessageBox::warning(this, windowTitle(), tr("Heightmap file was changed. Save?"),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes) {
        // A heightmap that could not be saved is not dropped either.
        QScopedValueRollback<bool> heightmapFiles(heightMapMode, true);
        // Saving goes by the mode, so heightMapMode is true for this call to reach the heightmap.
        // Only the variable changes, not the button, so the view does not switch, and the rollback
        // restores it on the early return too.
        if (!on_actFileSave_triggered())
            return false;
    }
    // A No comes here as well: the operator has given the changes up and is not asked about them
    // again.
    heightMapChanged = false;
    return true;
}

void frmMain::addRecentHeightmap(const QString &fileName)
{
    ProgramFile::rememberRecent(recentHeightmaps, fileName);
}

// ---- Settings of the heightmap panel

void frmMain::loadHeightmapSettings(QSettings &set)
{
    QScopedValueRollback<bool> loading(settingsLoading, true);
    // The fallback serves a missing key only; a stored text that is no number reads as 0.
    auto number = [&set](const char *key, double fallback) { return set.value(QLatin1String(key), fallback).toDouble(); };
    HeightmapFile::Settings boxes;
    boxes.border = QRectF(number("heightmapBorderX", 0), number("heightmapBorderY", 0),
                          number("heightmapBorderWidth", 1), number("heightmapBorderHeight", 1));
    boxes.gridX = number("heightmapGridX", 1);
    boxes.gridY = number("heightmapGridY", 1);
    boxes.zTop = number("heightmapGridZTop", 1);
    boxes.zBottom = number("heightmapGridZBottom", -1);
    boxes.interpolationX = number("heightmapInterpolationStepX", 1);
    boxes.interpolationY = number("heightmapInterpolationStepY", 1);
    boxes.interpolationType = set.value(QStringLiteral("heightmapInterpolationType"), 0).toInt();
    // All values are collected first and go through the same method as a loaded file, so clamping
    // and stored previous values are alike for both.
    setHeightMapBoxes(boxes);
    ui->chkHeightMapBorderShow->setChecked(set.value(QStringLiteral("heightmapBorderShow"), false).toBool());
    ui->chkHeightMapGridShow->setChecked(set.value(QStringLiteral("heightmapGridShow"), false).toBool());
    ui->chkHeightMapInterpolationShow->setChecked(set.value(QStringLiteral("heightmapInterpolationShow"), false).toBool());
    ui->chkHeightMapProbeCapture->setChecked(set.value(QStringLiteral("heightmapProbeCapture"), false).toBool());
    recentHeightmaps = set.value(QStringLiteral("recentHeightmaps")).toStringList();
}

void frmMain::saveHeightmapSettings(QSettings &set) const
{
    // The keys must stay the same as in loadHeightmapSettings(); one that differs would silently
    // come back as its fallback at the next start.
    const HeightmapFile::Settings boxes = heightMapBoxes();
    set.setValue(QStringLiteral("heightmapBorderX"), boxes.border.x());
    set.setValue(QStringLiteral("heightmapBorderY"), boxes.border.y());
    set.setValue(QStringLiteral("heightmapBorderWidth"), boxes.border.width());
    set.setValue(QStringLiteral("heightmapBorderHeight"), boxes.border.height());
    set.setValue(QStringLiteral("heightmapBorderShow"), ui->chkHeightMapBorderShow->isChecked());
    set.setValue(QStringLiteral("heightmapGridX"), boxes.gridX);
    set.setValue(QStringLiteral("heightmapGridY"), boxes.gridY);
    set.setValue(QStringLiteral("heightmapGridZTop"), boxes.zTop);
    set.setValue(QStringLiteral("heightmapGridZBottom"), boxes.zBottom);
    set.setValue(QStringLiteral("heightmapGridShow"), ui->chkHeightMapGridShow->isChecked());
    set.setValue(QStringLiteral("heightmapInterpolationStepX"), boxes.interpolationX);
    set.setValue(QStringLiteral("heightmapInterpolationStepY"), boxes.interpolationY);
    set.setValue(QStringLiteral("heightmapInterpolationType"), boxes.interpolationType);
    set.setValue(QStringLiteral("heightmapInterpolationShow"), ui->chkHeightMapInterpolationShow->isChecked());
    set.setValue(QStringLiteral("heightmapProbeCapture"), ui->chkHeightMapProbeCapture->isChecked());
    set.setValue(QStringLiteral("recentHeightmaps"), recentHeightmaps);
}
