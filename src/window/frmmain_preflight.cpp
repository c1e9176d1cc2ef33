// Preflight: what the controller would refuse and how long the job takes, worked out by the
// controller's own interpreter and planner on a thread of its own after every load and edit,
// and on "Check program".
#include "window/frmmain.h"
#include "ui_frmmain.h"

#include "dialogue/controllerframes.h"
#include "dialogue/errorcodes.h"

#include <QAction>

#include <cmath>

namespace {

// Larger programs are checked only when asked: the copy of their rows alone takes a while.
constexpr int automaticPreflightRows = 1000000;

QString refusalPrefix()
{
    return frmMain::tr("Refused:");
}

QString refusalMark(int status)
{
    return refusalPrefix() + QStringLiteral(" error:%1 %2").arg(status).arg(errorMessageText(status));
}

} // namespace

void frmMain::setupPreflight()
{
    preflightRunner = new mirabel::sim::PreflightRunner(this);
    connect(preflightRunner, &mirabel::sim::PreflightRunner::finished, this, &frmMain::onPreflightFinished);
    actJobCheckProgram = new QAction(tr("Check program"), this);
    actJobCheckProgram->setObjectName(QStringLiteral("actJobCheckProgram"));
    actJobCheckProgram->setStatusTip(tr("Lists the rows the controller would refuse, without a connection"));
    connect(actJobCheckProgram, &QAction::triggered, this, &frmMain::onActJobCheckProgramTriggered);
    addAction(actJobCheckProgram);
}

void frmMain::onActJobCheckProgramTriggered()
{
    if (jobRunning)
        return; // the table shows the controller's own replies then
    startPreflight(true);
}

motion::MachineLimits frmMain::plannerLimits() const
{
    return controllerLimits ? *controllerLimits : motion::MachineLimits();
}

void frmMain::startPreflight(bool asked)
{
    const int rows = programModel.rowCount() - 1; // the empty row to type in is no row
    if (!asked && rows > automaticPreflightRows)
        return;
    preflightAsked = preflightAsked || asked;
    mirabel::sim::PreflightRequest request;
    request.rows.reserve(rows);
    for (int row = 0; row < rows; ++row)
        request.rows << programModel.commandBytes(row);
    request.limits = plannerLimits();
    request.feedOverride = ui->slbFeedOverride->isChecked() ? ui->slbFeedOverride->value() : 100;
    request.rapidOverride = ui->slbRapidOverride->isChecked() ? ui->slbRapidOverride->value() : 100;
    preflightRunner->start(std::move(request));
}

// The program changed: what was planned for the old one no longer holds.
void frmMain::forgetPreflight()
{
    preflightRunner->cancel();
    plannedSeconds = -1;
    plannedRowSeconds.clear();
    refusedRows.clear();
}

void frmMain::onPreflightFinished(int, const mirabel::sim::Preflight &result)
{
    plannedSeconds = result.totalSeconds;
    plannedRowSeconds = result.rowEndSeconds;
    if (currentModel == &programModel)
        showEstimatedSeconds(qint64(std::round(plannedSeconds)));
    if (!jobRunning)
        markRefusedRows(result.refusals);
    const int refused = int(result.refusals.size());
    if (preflightAsked || refused > 0)
        appendConsoleLine(tr("Check program: %n rows the controller would refuse", nullptr, refused));
    preflightAsked = false;
}

void frmMain::markRefusedRows(const std::vector<mirabel::sim::Refusal> &refusals)
{
    const int rows = programModel.rowCount() - 1;
    for (const int row : refusedRows)
        if (row < rows && programModel.response(row).startsWith(refusalPrefix()))
            programModel.setResponse(row, QString());
    refusedRows.clear();
    for (const mirabel::sim::Refusal &refusal : refusals) {
        const int row = refusal.row - 1;
        if (row >= rows)
            continue;
        programModel.setResponse(row, refusalMark(refusal.status));
        refusedRows.push_back(row);
    }
    if (rows > 0)
        emit programModel.dataChanged(programModel.index(0, GCodeTableModel::ResponseColumn),
                                      programModel.index(rows - 1, GCodeTableModel::ResponseColumn));
}

double frmMain::plannedSecondsLeft(int row) const
{
    if (plannedSeconds < 0)
        return -1;
    if (row <= 0 || plannedRowSeconds.empty())
        return plannedSeconds;
    const std::size_t done = std::min(plannedRowSeconds.size(), std::size_t(row)) - 1;
    return std::max(0.0, plannedSeconds - plannedRowSeconds[done]);
}

// The reply to `$$`: the controller's own rates and accelerations, planned with from now on.
void frmMain::followMachineSettingsReply(const CommandEntry &head)
{
    if (head.command != QLatin1String("$$") || !response.endsWith(QLatin1String("ok")))
        return;
    QString listing = response;
    listing.replace(replySeparator(), QStringLiteral("\n"));
    controllerLimits = motion::MachineLimits::fromListing(listing);
    if (programModel.rowCount() > 1)
        startPreflight(false);
}
