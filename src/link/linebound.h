#pragma once

#include <QString>

// Text from the controller is kept until its line end comes; text that never ends would grow
// without bound. Past the bound it is dropped with one word to the operator, and so is the
// rest of it up to its line end. Values only: the window reads and drops the bytes.
class UnfinishedLineBound
{
public:
    static constexpr int limitBytes = 64 * 1024;

    // bytesWaiting arrived without a line end: true when they are to be dropped.
    static bool tooLong(qint64 bytesWaiting) { return bytesWaiting > limitBytes; }
    // Bytes of an unfinished line are dropped: true the first time for that line, when the
    // operator is to be told.
    bool dropStarts();
    // A line end was read: true when the line it ends is the tail of a dropped one.
    bool endsDroppedLine();

private:
    bool m_dropping = false;
};

// The console line for a dropped unfinished line (or a reply collected past the bound).
QString unfinishedLineDroppedText();
