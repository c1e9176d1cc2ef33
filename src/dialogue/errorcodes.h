#pragma once

#include <QString>

// The controller's error numbers and their short texts: only the number travels on the
// line, the text is looked up here (translatable in the main window's context).
QString errorMessageText(int number);

// The number of an error reply, read as "ERROR:%d" at the very start of the upper-cased
// collected reply; 0 when the reply does not start that way.
int errorReplyNumber(const QString &upperCaseReply);
