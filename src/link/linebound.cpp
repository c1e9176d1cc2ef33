/*
 * Remembers from the first dropped bytes of an unfinished line until its line end is read, so the
 * notice falls due once per line and the tail can be recognised.
 */
#include "link/linebound.h"

#include <QCoreApplication>

bool UnfinishedLineBound::dropStarts()
{
    const bool first = !m_dropping;
    m_dropping = true;
    return first;
}

bool UnfinishedLineBound::endsDroppedLine()
{
    const bool dropped = m_dropping;
    m_dropping = false;
    return dropped;
}

QString unfinishedLineDroppedText()
{
    return QCoreApplication::translate("frmMain", "The controller sent more than %1 KiB without finishing a line or a "
                                                  "reply: that text was dropped.")
        .arg(UnfinishedLineBound::limitBytes / 1024);
}
