// The behaviours that belong to the window's arrangement: the console that folds down to
// its command line, the panel column sized to its panels, the splitter that hides the
// program table, and auto-scroll given up when the operator scrolls the table in a job.
#include "window/frmmain.h"
#include "ui_frmmain.h"
#include "widgets/axisletter.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// Hands events of the watched objects to a function and passes every one of them on.
class EventWatcher : public QObject
{
public:
    EventWatcher(QObject *parent, std::function<void(QObject *, QEvent *)> watch)
        : QObject(parent)
        , m_watch(std::move(watch))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_watch(watched, event);
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> m_watch;
};

bool isTableScrollKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

void frmMain::setupLayoutBehaviours()
{
    connect(ui->grpConsole, &GroupBox::resized, this, &frmMain::onConsoleResized);
    connect(ui->scrollAreaWidgetContents, &Widget::sizeChanged, this, &frmMain::onPanelsSizeChanged);
    connect(ui->tblProgram->verticalScrollBar(), &QScrollBar::actionTriggered, this, &frmMain::onScroolBarAction);

    layoutWatcher = new EventWatcher(this, [this](QObject *watched, QEvent *event) {
        if (watched == ui->splitPanels)
            followPanelSplitterEvent(event);
        else if (watched == ui->tblProgram)
            followTableKey(event);
        else
            followPanelHandleEvent(event);
    });
    ui->splitPanels->installEventFilter(layoutWatcher);
    ui->splitPanels->handle(1)->installEventFilter(layoutWatcher);
    ui->tblProgram->installEventFilter(layoutWatcher);

    ui->tblProgram->horizontalHeader()->setSectionResizeMode(GCodeTableModel::ResponseColumn, QHeaderView::Stretch);
    showAxisLetters();
    scrollFixedPlacedPages();
}

void frmMain::showAxisLetters()
{
    const QList<QPair<QWidget *, QString>> boxes = {
        {ui->txtWPosX, QStringLiteral("X")}, {ui->txtWPosY, QStringLiteral("Y")}, {ui->txtWPosZ, QStringLiteral("Z")},
        {ui->txtWPosA, QStringLiteral("A")}, {ui->txtWPosB, QStringLiteral("B")}, {ui->txtMPosX, QStringLiteral("X")},
        {ui->txtMPosY, QStringLiteral("Y")}, {ui->txtMPosZ, QStringLiteral("Z")}, {ui->txtMPosA, QStringLiteral("A")},
        {ui->txtMPosB, QStringLiteral("B")}};
    for (const auto &box : boxes)
        new AxisLetter(box.second, box.first);
}

// The tool setter and handwheel pages place their fields at fixed points: on a laptop screen,
// and in heightmap mode's shorter tabs, the page is smaller than they reach, and the fields
// were cut off. Their page now scrolls instead.
void frmMain::scrollFixedPlacedPages()
{
    for (QWidget *page : {ui->tabToolSetter, ui->tabHandwheel}) {
        auto *content = new QWidget;
        QRect reach;
        for (QWidget *field : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            reach |= field->geometry();
            const bool hidden = field->isHidden();
            field->setParent(content);
            field->setVisible(!hidden);
        }
        const int margin = 10;
        content->setMinimumSize(reach.right() + margin, reach.bottom() + margin);
        auto *scroll = new QScrollArea(page);
        scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }
}

// The console group with nothing but its title, margins, the gap and the command line.
int frmMain::consoleMinimumHeight() const
{
    const int frame = ui->grpConsole->height() - ui->grpConsole->contentsRect().height();
    const int margins = ui->layoutConsole->contentsMargins().top() + ui->layoutConsole->contentsMargins().bottom();
    return frame + margins + ui->spacer_3->sizeHint().height() + ui->cboCommand->height();
}

void frmMain::onConsoleResized(QSize)
{
    const bool textVisible = ui->grpConsole->height() - 1 >= consoleMinimumHeight();
    if (ui->txtConsole->isVisible() != textVisible)
        ui->txtConsole->setVisible(textVisible);
}

// The panel pane exactly as tall as its panels; the empty pane below takes the rest.
void frmMain::onPanelsSizeChanged(QSize size)
{
    const int handle = ui->splitPanels->handleWidth();
    ui->splitPanels->setSizes({size.height() + 4, ui->splitPanels->height() - size.height() - handle - 4});
}

void frmMain::followPanelSplitterEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        onPanelsSizeChanged(ui->scrollAreaWidgetContents->sizeHint());
}

void frmMain::followPanelHandleEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return;
    QSplitter *panels = ui->splitPanels;
    GroupBox *console = ui->grpConsole;
    const int height = console->height();
    const int minimum = consoleMinimumHeight();
    const int contentHeight = ui->scrollAreaWidgetContents->sizeHint().height();

    switch (type) {
    case QEvent::MouseButtonPress:
        consoleMinimumAtPress = console->minimumHeight();
        consoleHeightAtPress = height;
        panels->setSizes({ui->scrollArea->height(), height});
        console->setMinimumHeight(qMax(minimum, panels->height() - contentHeight - panels->handleWidth() - 4));
        break;
    case QEvent::MouseButtonRelease:
        console->setMinimumHeight(height == consoleHeightAtPress ? consoleMinimumAtPress : height);
        break;
    case QEvent::MouseButtonDblClick:
        if (height != minimum && ui->scrollArea->verticalScrollBar()->isVisible()) {
            console->setMinimumHeight(minimum);
            onPanelsSizeChanged(ui->scrollAreaWidgetContents->sizeHint());
        } else {
            const int panelMinimum = ui->scrollArea->minimumHeight();
            panels->setSizes({panelMinimum, panels->height() - panels->handleWidth() - panelMinimum});
        }
        break;
    default:
        break;
    }
}

void frmMain::on_splitter_splitterMoved(int, int)
{
    const bool collapsed = ui->splitter->sizes().value(1) == 0;
    if (!programPaneCollapsedKnown) {
        programPaneCollapsedKnown = true;
        programPaneCollapsed = collapsed;
        return;
    }
    if (collapsed == programPaneCollapsed)
        return;

    setUpdatesEnabled(false);
    ui->chkAutoScroll->setVisible(!collapsed && !heightMapMode);
    repaint();
    QCoreApplication::processEvents();
    adjustCheckBoxTexts();
    setUpdatesEnabled(true);
    ui->chkAutoScroll->repaint();
    programPaneCollapsed = collapsed;
}

// An operator scrolling the table in a job wants to look elsewhere than the running row.
void frmMain::onScroolBarAction(int)
{
    if (jobRunning)
        ui->chkAutoScroll->setChecked(false);
}

void frmMain::followTableKey(QEvent *event)
{
    if (jobRunning && isTableScrollKey(event))
        ui->chkAutoScroll->setChecked(false);
}

// Switching panes on and off grows the window: the window's layout keeps a cached minimum of
// the central widget that misses some of the changes inside it, and would hold the window
// taller than a laptop screen. Once the panes have settled, the cache is renewed and the
// window takes its size back where the new minimum allows.
void frmMain::keepWindowSizeAfterLayoutChange()
{
    if (isMaximized() || isFullScreen())
        return;
    const QSize before = size();
    QTimer::singleShot(0, this, [this, before] {
        centralWidget()->updateGeometry();
        if (layout())
            layout()->activate();
        if (size() != before && !isMaximized())
            resize(before.expandedTo(minimumSize()));
    });
}
