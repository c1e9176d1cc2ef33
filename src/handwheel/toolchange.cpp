#include "handwheel/toolchange.h"

#include "dialogue/commandqueue.h"

ControllerFirmware firmwareOfBanner(const QString &banner)
{
    return banner.toUpper().contains(QLatin1String("GRBLHAL")) ? ControllerFirmware::GrblHal
                                                              : ControllerFirmware::Grbl;
}

bool keepsToolChangeRowBack(const QString &command, bool useM6, ControllerFirmware firmware)
{
    return firmware == ControllerFirmware::Grbl && isToolChangeCommand(command, useM6);
}

void ToolChangePrompt::rowKeptBack()
{
    m_rowKeptBack = true;
    m_idleReports = 0;
}

bool ToolChangePrompt::onReport(const Report &report)
{
    if (!report.toolState)
        m_toolStateAnswered = false;
    if (m_boxOpen)
        return false;
    if (report.toolState && !m_toolStateAnswered) {
        m_boxOpen = true;
        return true;
    }
    if (!m_rowKeptBack)
        return false;
    m_idleReports = report.idle && report.nothingUnanswered ? m_idleReports + 1 : 0;
    if (m_idleReports < 2)
        return false;
    m_boxOpen = true;
    return true;
}

void ToolChangePrompt::answered()
{
    m_toolStateAnswered = m_boxOpen && !m_rowKeptBack;
    m_boxOpen = false;
    m_rowKeptBack = false;
    m_idleReports = 0;
}

void ToolChangePrompt::release()
{
    *this = ToolChangePrompt();
}
