#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The lines a controller sends, classified one frame kind at a time, and the routing of a
// line to the oldest unanswered command. Values in, values out.

// A received line as text: up to its first NUL byte, white space stripped at both ends.
QString receivedLineText(const QByteArray &bytes);
// The lines of a packet's payload text: a packet may carry several, or one with its
// terminator; empty lines are dropped.
QStringList payloadLines(const QString &payload);

enum class FrameKind {
    StatusReport,   // <Idle|MPos:...>
    Ok,             // ok
    Error,          // error:N
    Alarm,          // ALARM:N
    Message,        // [MSG:...]
    ParserState,    // [GC:...]
    ProbeResult,    // [PRB:x,y,z:s]
    ResetBanner,    // Grbl 1.1h ['$' for help]
    Other,          // settings, offsets, help, startup line results, ...
};

// One classifier per kind, each on a trimmed line.
bool isStatusReportFrame(const QString &line);
bool isOkFrame(const QString &line);
std::optional<int> errorFrameNumber(const QString &line);    // "error:N"
std::optional<int> alarmFrameNumber(const QString &line);    // "ALARM:N"
std::optional<QString> messageFrameText(const QString &line);     // text inside [MSG:...]
std::optional<QString> parserStateFrameText(const QString &line); // text inside [GC:...]

struct ProbeResult
{
    double x = 0;
    double y = 0;
    double z = 0;
    bool touched = false;
};
std::optional<ProbeResult> probeResultFrame(const QString &line);

// The controller's start-up line, sent at power-up and after every reset.
bool isResetBanner(const QString &line);

FrameKind classifyFrame(const QString &line);

// The answer that completes a command: "ok" or an error reply.
bool isFinalReply(const QString &line);
// A reply of its own ("ok", "error:N") that would complete a command, when none waits:
// startup line results and other text that merely contain the words do not count.
bool isSurplusReply(const QString &line);
// The unsolicited alarm notices that never answer a command.
bool isUnsolicitedMessage(const QString &line);

// The command text that stands for the soft reset in the command lists.
QString resetCommandText();

// Where a line goes, given the oldest unanswered command (none when nothing is sent).
enum class LineRoute {
    StatusReport,   // to the report handler
    Reply,          // part of the head command's reply
    Unsolicited,    // shown in the console only (a banner here is a hardware reset)
};
LineRoute routeLine(const QString &line, const QString *headCommand);

// Whether a reply line completes the head command.
bool completesCommand(const QString &headCommand, const QString &line);

// Reply lines are collected joined by "; ".
QString replySeparator();
// The extra console lines a collected reply takes under its command.
int replyExtraLines(const QString &response);
// " < " and the collected reply, one line of it per console line.
QString replyConsoleText(const QString &response);
// The error number of a complete reply, read only at its start; 0 when there is none.
int replyErrorNumber(const QString &response);
// "ERROR: " and the error's text, for the console line after an error reply.
QString errorConsoleLine(const QString &response);
