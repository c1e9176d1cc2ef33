#pragma once

#include <QString>

// Until the controller's banner answers a soft reset the window sends nothing and drops every
// line. A banner lost or garbled on a noisy line would leave it waiting for good, showing
// "Port opened" with the controller idle. So the reset is sent again when no banner has come
// for a while, a few times; then the operator is told and the window waits for the banner.
class ResetWatch
{
public:
    static constexpr int bannerWaitMs = 3000;
    static constexpr int resetsBeforeGivingUp = 3;

    enum class Action {
        None,
        ResetAgain,
        GiveUp,   // the console says so, once; a reset by the operator starts over
    };

    // A reset went out; again: the watch's own repeat, which counts towards giving up.
    void resetSent(qint64 nowMs, bool again = false);
    void bannerReceived() { m_waiting = false; }
    Action check(qint64 nowMs);
    int resetsSent() const { return m_resets; }

private:
    bool m_waiting = false;
    qint64 m_sentMs = 0;
    int m_resets = 0;
};

// The console lines: a reset sent again, and the giving up.
QString resetAgainConsoleText();
QString resetUnansweredConsoleText(int resets);
