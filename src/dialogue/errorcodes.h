#pragma once

#include <QString>

// The controller's error numbers and their short texts: only the number travels on the
// line, the text is looked up here (translatable in the main window's context).
QString errorMessageText(int number);

// The number of an error reply, read as "ERROR:%d" at the very start of the upper-cased
// collected reply; 0 when the reply does not start that way.
int errorReplyNumber(const QString &upperCaseReply);

// The controller's alarm numbers ("ALARM:N") and their short texts, in the same way.
QString alarmMessageText(int number);
// "ALARM: " and the alarm's text, for the console line after an alarm line.
QString alarmConsoleLine(int number);
