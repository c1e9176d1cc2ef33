#pragma once

#include <QByteArray>
#include <QString>

// The handwheel pendant's text lines and what the window does with each of them. Values in,
// values out: the window reads the port, feeds the lines here and applies the action.

struct PendantAction
{
    enum class Kind {
        Nothing,
        Queue,              // command goes through the command queue as a plain command
        ResetController,    // as the reset button does
        CycleStart,         // "~" at once, outside the queue
        FeedHold,           // "!" at once, outside the queue
        Stop,               // the jog controls' stop: queues emptied, jog cancelled
    };

    Kind kind = Kind::Nothing;
    QString command;        // for Queue: the text without any terminator
};

// The texts of the handwheel tab the pendant's keys use.
struct PendantKeys
{
    QString jogFeed;        // "F值"
    QString custom[3];      // the G-code of the custom keys 1 to 3
};

// A line as read from the port: UTF-8 up to its first NUL byte, terminator kept.
QString pendantLineText(const QByteArray &bytes);

// Interprets the pendant's lines. The jog step the pendant selected ("1", "0.1", "0.01")
// is kept from line to line, for as long as the decoder lives.
class PendantDecoder
{
public:
    PendantAction decode(const QString &line, const PendantKeys &keys);
    QString jogStep() const { return m_jogStep; }

private:
    PendantAction keyCommand(const QString &text, const PendantKeys &keys) const;

    QString m_jogStep = QStringLiteral("1");
};

// A pendant line forwarded as it is (the links that do not decode pendant lines): a bare
// line break or a single character stops, anything longer is queued as a command.
PendantAction passThroughAction(const QString &line);
