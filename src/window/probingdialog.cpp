/*
 * Keeps three things in step: the parameter widgets, the moves described in the preview, and the
 * buttons. An edit flows from the widgets through parameters() into showPreview(), which shows
 * either the problem found or the moves of a Sequence built from the same values. setParameters()
 * goes the other way and fills the widgets from a value. The workflow box and workflowOrder are
 * tied by position, so item numbers and not labels decide what is read. The buttons do no work
 * here: they emit signals, and the outcome comes back through setRunning(), showStatus(),
 * showResult() and setZeroAvailable().
 */
#include "window/probingdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Probing;

namespace {

// Items of the workflow box, in this order.
const Workflow workflowOrder[] = {Workflow::ZPlate, Workflow::Edge, Workflow::Edge, Workflow::Corner,
                                  Workflow::HoleCentre, Workflow::BossCentre};
// Edge stands twice in workflowOrder, as item 1 for X and item 2 for Y, so the workflow alone does
// not tell the axis. This must stay the index of the second Edge and of the "Y edge" label.
constexpr int itemYEdge = 2;

} // namespace

ProbingDialog::ProbingDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgProbing"));
    setWindowTitle(tr("Probing"));

    m_parametersBox = new QWidget(this);
    m_form = new QFormLayout(m_parametersBox);
    m_workflow = new QComboBox(m_parametersBox);
    m_workflow->setObjectName(QStringLiteral("cboProbingWorkflow"));
    // One label for each entry of workflowOrder, in the same order; a new workflow also changes
    // the bound of 5 used in three methods.
    m_workflow->addItems({tr("Z from a touch plate"), tr("X edge"), tr("Y edge"), tr("XY corner"), tr("Hole centre"),
                          tr("Boss centre")});
    m_form->addRow(tr("Workflow:"), m_workflow);
    m_side = new QComboBox(m_parametersBox);
    m_side->setObjectName(QStringLiteral("cboProbingSide"));
    m_form->addRow(tr("Side:"), m_side);
    m_top = new QCheckBox(tr("Z from the top as well"), m_parametersBox);
    m_top->setObjectName(QStringLiteral("chkProbingTop"));
    m_form->addRow(QString(), m_top);
    m_tipDiameter = addNumber("txtProbingTipDiameter", tr("Tip diameter (mm):"), 0, 50, 2);
    m_plateThickness = addNumber("txtProbingPlateThickness", tr("Plate thickness (mm):"), 0, 100, 0);
    m_search = addNumber("txtProbingSearch", tr("Search distance (mm):"), 0.1, 500, 10);
    m_fastFeed = addNumber("txtProbingFastFeed", tr("Fast feed (mm/min):"), 1, 5000, 100);
    m_slowFeed = addNumber("txtProbingSlowFeed", tr("Slow feed (mm/min):"), 1, 5000, 20);
    m_retract = addNumber("txtProbingRetract", tr("Retract distance (mm):"), 0.1, 100, 2);
    m_size = addNumber("txtProbingSize", tr("Hole or boss diameter (mm):"), 0.1, 1000, 20);
    m_depth = addNumber("txtProbingDepth", tr("Probing depth (mm):"), 0.1, 200, 5);

    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("txtProbingPreview"));
    m_preview->setReadOnly(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblProbingStatus"));
    m_status->setWordWrap(true);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("lblProbingResult"));
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_start = new QPushButton(tr("Start"), this);
    m_start->setObjectName(QStringLiteral("btnProbingStart"));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("btnProbingStop"));
    m_setZero = new QPushButton(tr("Set zero"), this);
    m_setZero->setObjectName(QStringLiteral("btnProbingSetZero"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_setZero);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_parametersBox);
    layout->addWidget(new QLabel(tr("Planned moves:"), this));
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_result);
    layout->addLayout(buttons);

    connect(m_start, &QPushButton::clicked, this, &ProbingDialog::startRequested);
    connect(m_stop, &QPushButton::clicked, this, &ProbingDialog::stopRequested);
    connect(m_setZero, &QPushButton::clicked, this, &ProbingDialog::setZeroRequested);
    // The sides come first, because parameters() reads the side box and must find the new
    // workflow's list there.
    connect(m_workflow, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        showSides();
        showPreview();
    });
    connect(m_side, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ProbingDialog::showPreview);
    connect(m_top, &QCheckBox::toggled, this, &ProbingDialog::showPreview);
    // The connections were made after the boxes got their first items, so no signal has set the
    // dependent widgets yet; these calls do.
    showSides();
    setRunning(false);
    setZeroAvailable(false);
    showPreview();
}

QDoubleSpinBox *ProbingDialog::addNumber(const char *name, const QString &label, double low, double high, double value)
{
    auto *box = new QDoubleSpinBox(m_parametersBox);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(3);
    // The range must precede the value: a new spin box ends at 99.99, so a fast feed of 100 would
    // be cut to that.
    box->setRange(low, high);
    box->setValue(value);
    m_form->addRow(label, box);
    // Connected after setValue() because the constructor calls this before m_preview exists, and
    // showPreview() would use a null pointer.
    connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ProbingDialog::showPreview);
    return box;
}

void ProbingDialog::showSides()
{
    const int item = m_workflow->currentIndex();
    // An empty selection is index -1 and reads as item 0; 5 is the last index of workflowOrder.
    const Workflow workflow = workflowOrder[qBound(0, item, 5)];
    // Clearing and refilling change the current index, and each change would otherwise redraw the
    // preview from a half-filled box.
    const QSignalBlocker blocker(m_side);
    m_side->clear();
    if (workflow == Workflow::Edge) {
        const QString axis = item == itemYEdge ? QStringLiteral("Y") : QStringLiteral("X");
        m_side->addItems({tr("Moving %1+ (from the low side)").arg(axis), tr("Moving %1- (from the high side)").arg(axis)});
    } else if (workflow == Workflow::Corner) {
        m_side->addItems({tr("Low X, low Y"), tr("High X, low Y"), tr("Low X, high Y"), tr("High X, high Y")});
    }
    m_side->setEnabled(m_side->count() > 0);
    m_top->setEnabled(workflow == Workflow::Corner);
    // Only the parameters the workflow uses can be edited.
    m_plateThickness->setEnabled(workflow == Workflow::ZPlate);
    m_size->setEnabled(workflow == Workflow::HoleCentre || workflow == Workflow::BossCentre);
    m_depth->setEnabled(workflow == Workflow::BossCentre || workflow == Workflow::Corner);
}

Parameters ProbingDialog::parameters() const
{
    Parameters p;
    const int item = qBound(0, m_workflow->currentIndex(), 5);
    p.workflow = workflowOrder[item];
    // Workflows without sides leave the box empty with index -1, read here as 0.
    const int side = qMax(0, m_side->currentIndex());
    p.edgeAxis = item == itemYEdge ? axisY : axisX;
    p.edgeDirection = side == 1 ? -1 : 1;
    // Undoes the corner order of showSides(): the low bit is X and the next is Y. Item 1, "High X,
    // low Y", gives X 1 and Y -1; item 2 gives X -1 and Y 1.
    p.cornerSideX = side % 2 ? 1 : -1;
    p.cornerSideY = side / 2 ? 1 : -1;
    p.cornerTop = m_top->isChecked();
    p.tipDiameter = m_tipDiameter->value();
    p.plateThickness = m_plateThickness->value();
    p.searchDistance = m_search->value();
    p.fastFeed = m_fastFeed->value();
    p.slowFeed = m_slowFeed->value();
    p.retractDistance = m_retract->value();
    p.featureSize = m_size->value();
    p.depth = m_depth->value();
    return p;
}

void ProbingDialog::setParameters(const Parameters &p)
{
    // The search stops at the first Edge, item 1, so a Y edge needs the step below; an unmatched
    // workflow ends at item 5.
    int item = 0;
    while (item < 5 && workflowOrder[item] != p.workflow)
        ++item;
    if (p.workflow == Workflow::Edge && p.edgeAxis == axisY)
        item = itemYEdge;
    m_workflow->setCurrentIndex(item);
    // Setting the index it already has emits nothing, so the side list is rebuilt explicitly
    // before a side is chosen from it.
    showSides();
    if (p.workflow == Workflow::Edge)
        m_side->setCurrentIndex(p.edgeDirection < 0 ? 1 : 0);
    if (p.workflow == Workflow::Corner)
        m_side->setCurrentIndex((p.cornerSideX > 0 ? 1 : 0) + (p.cornerSideY > 0 ? 2 : 0));
    m_top->setChecked(p.cornerTop);
    // The boxes round to three decimals and clamp to their ranges, so parameters() can differ from
    // p: a retract distance of 0 comes back as 0.1.
    m_tipDiameter->setValue(p.tipDiameter);
    m_plateThickness->setValue(p.plateThickness);
    m_search->setValue(p.searchDistance);
    m_fastFeed->setValue(p.fastFeed);
    m_slowFeed->setValue(p.slowFeed);
    m_retract->setValue(p.retractDistance);
    m_size->setValue(p.featureSize);
    m_depth->setValue(p.depth);
    showPreview();
}

void ProbingDialog::showPreview()
{
    const Parameters p = parameters();
    const QString problem = parameterProblem(p);
    m_preview->setPlainText(problem.isEmpty() ? Sequence(p).preview().join(QLatin1Char('\n')) : problem);
}

void ProbingDialog::setRunning(bool running)
{
    // Disabling the parent leaves the children's own flags alone, so the choice made by
    // showSides() is back when the run ends.
    m_parametersBox->setEnabled(!running);
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    // The end of a run does not turn this on again; that takes a separate setZeroAvailable(true).
    if (running)
        setZeroAvailable(false);
}

void ProbingDialog::showStatus(const QString &text)
{
    m_status->setText(text);
}

void ProbingDialog::showResult(const QString &text)
{
    m_result->setText(text);
}

void ProbingDialog::setZeroAvailable(bool available)
{
    m_setZero->setEnabled(available);
}
