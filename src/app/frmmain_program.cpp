// Program files: the ways a program enters the window (open dialog, drag and drop, the
// start-up argument), the load pipeline that fills the program table, saving, and the
// unsaved-changes question.
#include "frmmain.h"
#include "ui_frmmain.h"

#include "app/commandline.h"

#include "parser/gcodeloadpipeline.h"
#include "parser/programtime.h"
#include "settings/frmsettings.h"
#include "tables/programfile.h"
#include "tables/programloader.h"

#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QStyle>
#include <QTimer>

namespace {

// Programs up to this many lines load without a progress dialog or event processing.
constexpr int progressDialogLines = 10000;

QString droppedFileName(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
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
        this, tr("Open"), lastFolder, tr("G-Code files (*.nc *.ncc *.ngc *.tap *.txt);;All files (*.*)"));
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
        qDebug() << "cannot read" << fileName << reason;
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

    qDebug() << "Prepared to load:" << phase.restart();
    fillProgramModel(lines, pipeline);
    programModel.appendRow(QString(), 0);
    qDebug() << "Model filled:" << phase.restart();

    programViewParser.clear();
    pipeline.buildSegments(programViewParser, m_settings->arcPrecision(), m_settings->arcDegreeMode());
    estimateProgramTime(programViewParser.segmentList());
    qDebug() << "View parser filled:" << phase.elapsed();

    programLoading = false;
    ui->tblProgram->setModel(&programModel);
    header->restoreState(headerState);
    // TODO: the program editing: connect the selection model's currentChanged to onTableCurrentChanged.
    ui->tblProgram->selectRow(0);
    codeDrawer.rebuildAll();
    ui->glwVisualizer->fitToDrawable(&codeDrawer);
    resetHeightMap();
    updateControlsState();
}

// After an edit, or when another model becomes current: the rows get their point indices
// again and the current drawer the segments of the current model.
// TODO: the program editing: the progress dialog above 10000 rows.
void frmMain::reparseProgram()
{
    qDebug() << "Updating parser:" << currentModel << currentDrawer;
    QElapsedTimer timer;
    timer.start();

    GcodeLoadPipeline pipeline(m_settings->rapidSpeed());
    ui->tblProgram->setUpdatesEnabled(false);
    reparseProgramRows(*currentModel, pipeline);
    ui->tblProgram->setUpdatesEnabled(true);

    GcodeViewParse *view = currentDrawer->viewParser();
    view->clear();
    pipeline.buildSegments(*view, m_settings->arcPrecision(), m_settings->arcDegreeMode());
    estimateProgramTime(view->segmentList());
    currentDrawer->rebuildAll();
    ui->glwVisualizer->takeExtents(currentDrawer);
    updateControlsState();
    if (currentModel == &programModel)
        programChanged = true;
    qDebug() << "Update parser time: " << timer.elapsed();
}

// The document before a load: one empty program row, no probe or compensated program, no
// tool path, no heightmap applied.
void frmMain::resetProgramDocument()
{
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

    QProgressDialog progress(tr("Opening file..."), tr("Abort"), 0, lines.lineCount(), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setFixedSize(progress.sizeHint());
    progress.show();
    progress.setStyleSheet(QStringLiteral("QProgressBar {text-align: center; qproperty-format: \"\"}"));

    appendProgramRows(programModel, lines, pipeline, [&progress](int taken) {
        progress.setValue(taken);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();
}

QTime frmMain::estimateProgramTime(const QVector<PathSegment> &segments)
{
    const double feedFactor = ui->slbFeedOverride->isChecked() ? ui->slbFeedOverride->value() / 100.0 : 1.0;
    const double rapidFactor = ui->slbRapidOverride->isChecked() ? ui->slbRapidOverride->value() / 100.0 : 1.0;
    const qint64 seconds = estimateProgramSeconds(segments, feedFactor, rapidFactor);

    // A clock time wraps after a day; a longer program shows the longest time it can hold
    // rather than a short one.
    const qint64 lastSecondOfDay = 24 * 60 * 60 - 1;
    const QTime estimate = QTime(0, 0, 0).addSecs(int(qMin(seconds, lastSecondOfDay)));
    ui->glwVisualizer->setElapsedTime(QTime(0, 0, 0));
    ui->glwVisualizer->setEstimatedTime(estimate);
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
    return true;
}

bool frmMain::on_actFileSaveAs_triggered()
{
    if (heightMapMode)
        return saveHeightMapAs();
    const QString fileName = QFileDialog::getSaveFileName(
        this, tr("Save file as"), lastFolder, tr("G-Code files (*.nc *.ncc *.ngc *.tap *.txt *.gcode)"));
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
    qDebug() << "Saving program";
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

void frmMain::openStartupFile(const QStringList &arguments)
{
    const QString fileName = parseWindowCommandLine(arguments).startupFile;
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
