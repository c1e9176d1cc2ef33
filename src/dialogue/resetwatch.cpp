/*
 * Times the wait for the controller's banner: resetSent() starts the clock, and check() then asks
 * for a repeat, gives up or does nothing.
 */
#include "dialogue/resetwatch.h"

#include "dialogue/windowtexts.h"

void ResetWatch::resetSent(qint64 nowMs, bool again)
{
    m_waiting = true;
    m_sentMs = nowMs;
    m_resets = again ? m_resets + 1 : 1;
}

ResetWatch::Action ResetWatch::check(qint64 nowMs)
{
    if (!m_waiting || nowMs - m_sentMs < bannerWaitMs)
        return Action::None;
    // The watch stays armed and the clock unchanged, so the caller must report its repeat through
    // resetSent() with again set; unanswered, resets at 0, 3000 and 6000 ms lead to giving up at
    // 9000.
    if (m_resets < resetsBeforeGivingUp)
        return Action::ResetAgain;
    m_waiting = false;
    return Action::GiveUp;
}

QString resetAgainConsoleText()
{
    return WindowTexts::tr("No answer to the reset from the controller: resetting it again.");
}

QString resetUnansweredConsoleText(int resets)
{
    return WindowTexts::tr("The controller has not answered %n reset(s): check the port, the baud rate "
                           "and the cable, then press Reset or connect again.", nullptr, resets);
}
