// The main window's side of the 3D view: the drawables and their order, the five view
// buttons over the view's corner, the tool and the progress colouring from status reports.
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "drawers/toolpathprogress.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace {
constexpr int buttonGap = 8;
}

void frmMain::setupVisualizer()
{
    GLWidget *view = ui->glwVisualizer;
    for (QToolButton *button : {ui->cmdIsometric, ui->cmdTop, ui->cmdFront, ui->cmdLeft, ui->cmdFit}) {
        button->setParent(view);
        button->show();
    }

    originDrawer = std::make_unique<OriginDrawer>();
    codeDrawer.setViewParser(&programViewParser);
    probeDrawer.setViewParser(&probeViewParser);
    probeDrawer.setVisible(false);
    // The settings give the drawers and the view their look (applySettings).

    view->appendDrawable(originDrawer.get());
    view->appendDrawable(&codeDrawer);
    view->appendDrawable(&probeDrawer);
    view->appendDrawable(&toolDrawer);
    view->appendDrawable(&heightMapBorderDrawer);
    view->appendDrawable(&heightMapGridDrawer);
    view->appendDrawable(&heightMapInterpolationDrawer);
    view->appendDrawable(&selectionDrawer);
    view->fitToDrawable(nullptr);
    connect(view, &GLWidget::rotationChanged, this, &frmMain::onVisualizatorRotationChanged);
    connect(view, &GLWidget::resized, this, &frmMain::placeVisualizerButtons);
}

// The view buttons take their shades from the view's background; on a dark one their icons
// are inverted.
void frmMain::styleVisualizerButtons(const QColor &background)
{
    const int value = background.value();
    const bool dark = value < 128;
    auto shade = [&](int offset) {
        return QColor::fromHsv(background.hsvHue(), background.hsvSaturation(), dark ? value + offset : value - offset, 255);
    };
    const QString style = QStringLiteral("QToolButton {border: 1px solid %1;") + QString(17, QLatin1Char(' '))
        + QStringLiteral("background-color: %3} QToolButton:hover {border: 1px solid %2;}");
    ui->glwVisualizer->setStyleSheet(style.arg(shade(40).name(), shade(80).name(), background.name()));

    const std::pair<QToolButton *, const char *> icons[] = {
        {ui->cmdFit, ":/images/fit_1.png"},        {ui->cmdIsometric, ":/images/cube.png"},
        {ui->cmdFront, ":/images/cubeFront.png"}, {ui->cmdLeft, ":/images/cubeLeft.png"},
        {ui->cmdTop, ":/images/cubeTop.png"}};
    for (const auto &[button, fileName] : icons) {
        QIcon icon(QString::fromLatin1(fileName));
        if (dark) {
            QImage image = icon.pixmap(64, 64).toImage();
            image.invertPixels();
            icon = QIcon(QPixmap::fromImage(image));
        }
        button->setIcon(icon);
    }
}

void frmMain::on_cmdTop_clicked()
{
    ui->glwVisualizer->showTopView();
}

void frmMain::on_cmdFront_clicked()
{
    ui->glwVisualizer->showFrontView();
}

void frmMain::on_cmdLeft_clicked()
{
    ui->glwVisualizer->showLeftView();
}

void frmMain::on_cmdIsometric_clicked()
{
    ui->glwVisualizer->showIsometricView();
}

void frmMain::on_cmdFit_clicked()
{
    ui->glwVisualizer->fitToDrawable(currentDrawer);
}

void frmMain::onVisualizatorRotationChanged()
{
    ui->cmdIsometric->setChecked(false);
}

// Two rows over the view's top-right corner: top and isometric, front and left, then fit.
void frmMain::placeVisualizerButtons()
{
    const int width = ui->glwVisualizer->width();
    auto rightAligned = [width](QWidget *button) { return width - button->width() - buttonGap; };
    auto leftOf = [](QWidget *neighbour, QWidget *button) {
        return neighbour->geometry().left() - button->width() - buttonGap;
    };
    auto below = [](QWidget *above) { return above->geometry().bottom() + buttonGap; };

    ui->cmdIsometric->move(rightAligned(ui->cmdIsometric), buttonGap);
    ui->cmdTop->move(leftOf(ui->cmdIsometric, ui->cmdTop), buttonGap);
    ui->cmdLeft->move(rightAligned(ui->cmdLeft), below(ui->cmdIsometric));
    ui->cmdFront->move(leftOf(ui->cmdLeft, ui->cmdFront), below(ui->cmdIsometric));
    ui->cmdFit->move(rightAligned(ui->cmdFit), below(ui->cmdLeft));
}

// The tool where the controller says it is, and the segments it has passed in a job.
void frmMain::showToolFromStatus(int state)
{
    // In check mode the processed rows move the tool instead.
    if (state == StateCheck && lastProcessedRow < currentModel->rowCount() - 1)
        return;
    const QVector3D position(float(toMetric(ui->txtWPosX->value())), float(toMetric(ui->txtWPosY->value())),
                             float(toMetric(ui->txtWPosZ->value())));
    moveToolTo(position);
    if (jobRunning && state != StateCheck)
        colourPassedSegments(position);
}

void frmMain::moveToolTo(const QVector3D &position)
{
    toolDrawer.setToolPosition(codeDrawer.ignoreZ() ? QVector3D(position.x(), position.y(), 0) : position);
}

void frmMain::markSegmentsDrawn(const QList<int> &passed)
{
    QVector<PathSegment> &segments = currentDrawer->viewParser()->segmentList();
    for (int index : passed)
        segments[index].done = true;
    if (passed.isEmpty())
        return;
    currentDrawer->updateSegments(passed);
    // Uploaded with the view's next frame rather than at the drawer's next recolouring tick,
    // so the progress shows within a frame of the report.
    currentDrawer->requestUpdate();
}

// Check mode moves nothing: the answered rows move the tool and colour the path instead. The
// tool stands at the end of the last checked row's piece (where the machine would be).
void frmMain::showCheckModeProgress()
{
    if (ui->txtStatus->text() != statusCaptions.value(StateCheck))
        return;
    const QVector<PathSegment> &segments = currentDrawer->viewParser()->segmentList();
    if (jobTransferred || lastProcessedRow >= currentModel->rowCount() - 1) {
        const int first = firstSegmentWithEnd(segments);
        if (first >= 0)
            moveToolTo(segments.at(first).end);
        return;
    }
    const int rowLine = tableRowLine(lastProcessedRow);
    const QList<int> passed = segmentsUpToLine(segments, drawnSegmentIndex, rowLine);
    if (passed.isEmpty())
        return;
    drawnSegmentIndex = passed.last() + 1;
    moveToolTo(segments.at(passed.last()).end);
    markSegmentsDrawn(passed);
}

// The segments carry their real Z whatever the drawer shows, so the search uses the
// reported position itself.
void frmMain::colourPassedSegments(const QVector3D &toolPosition)
{
    QVector<PathSegment> &segments = currentDrawer->viewParser()->segmentList();
    const int rowLine = tableRowLine(lastProcessedRow);
    const ToolpathProgress progress = findToolOnPath(segments, drawnSegmentIndex, rowLine, toolPosition);
    if (!progress.found) {
        if (drawnSegmentIndex >= 0 && drawnSegmentIndex < segments.size())
            qCDebug(lcWindow) << "tool missed:" << segments.at(drawnSegmentIndex).pathIndex << rowLine << lastProcessedRow;
        return;
    }
    drawnSegmentIndex = progress.segmentIndex;
    markSegmentsDrawn(progress.passed);
}

// The table reset's part in the view: nothing of the program is drawn any more.
void frmMain::clearDrawnSegments()
{
    QElapsedTimer time;
    time.start();
    markSegmentsDoneBefore(0);
    qCDebug(lcWindow) << "Drawn false:" << time.elapsed();
}

// The program's segments of the points before line are drawn as done, the others not.
void frmMain::markSegmentsDoneBefore(int line)
{
    QVector<PathSegment> &segments = programViewParser.segmentList();
    QList<int> all;
    all.reserve(segments.size());
    for (int i = 0; i < segments.size(); ++i) {
        segments[i].done = segments.at(i).pathIndex < line;
        all.append(i);
    }
    codeDrawer.updateSegments(all);
}

// Job done: the segment the tool last stood on is drawn as well.
void frmMain::markCurrentSegmentDrawn()
{
    const QVector<PathSegment> &segments = currentDrawer->viewParser()->segmentList();
    if (drawnSegmentIndex >= 0 && drawnSegmentIndex < segments.size())
        markSegmentsDrawn({drawnSegmentIndex});
}
