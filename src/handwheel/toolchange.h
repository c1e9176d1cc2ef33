#pragma once

#include <QString>

// The tool change stop, as the two firmware families make it possible: GRBL 1.1 has no M6
// (it rejects it with error:20), so the row is kept back and confirmed by the operator once
// the machine has finished everything before it; grblHAL runs M6 itself, reports its Tool
// state and waits for the tool change acknowledgement and a cycle start.

enum class ControllerFirmware { Grbl, GrblHal };

// The firmware that announced itself with this banner.
ControllerFirmware firmwareOfBanner(const QString &banner);

// True when the sender keeps command back instead of writing it: a tool change row (with the
// useM6 setting on) for a controller that would reject it.
bool keepsToolChangeRowBack(const QString &command, bool useM6, ControllerFirmware firmware);

// The tool and the row the operator is asked to change for: the T word of the tool change
// row, or the last T word of the rows before it.
class ToolChangeTool
{
public:
    // Every program row as it is written or kept back, in order (row from 0).
    void rowPassed(int row, const QString &command);
    QString tool() const { return m_tool; }   // "T3", or empty when no row named one
    int row() const { return m_row; }         // the last tool change row, or -1
    void forget() { *this = ToolChangeTool(); }

private:
    QString m_tool;
    int m_row = -1;
};

// What the tool change prompt says for the tool ("T3", or empty) and the row (from 0).
QString toolChangePromptText(const QString &tool, int row);

// When the "Confirm tool change" box opens, fed with every status report.
class ToolChangePrompt
{
public:
    struct Report
    {
        bool toolState = false;          // grblHAL waits in its Tool state
        bool idle = false;               // Idle, or Check where nothing moves
        bool nothingUnanswered = false;  // every command written has its reply
    };

    // A tool change row was kept back: the box waits for the rows before it.
    void rowKeptBack();
    bool isRowKeptBack() const { return m_rowKeptBack; }

    // True when the box is to open now. A kept-back row needs two Idle reports in a row
    // with nothing unanswered, so that a report taken just before the last motion started
    // cannot open it while the machine still moves.
    bool onReport(const Report &report);
    bool isBoxOpen() const { return m_boxOpen; }

    // The operator answered: the row is done, and a Tool state still reported before the
    // controller took the acknowledgement does not ask again.
    void answered();
    // A reset, an abort, a closed or lost link, or the job's end: nothing is held any more.
    void release();

private:
    bool m_rowKeptBack = false;
    bool m_boxOpen = false;
    bool m_toolStateAnswered = false;
    int m_idleReports = 0;
};
