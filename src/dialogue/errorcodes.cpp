/*
 * Turns controller error and alarm numbers into translated texts by using the number as an index
 * into one of two constant tables. An error reply is first parsed to a number, which can then be
 * looked up; parsing and lookup share no state, so they can be called in any order. A number the
 * tables cannot answer yields "Unknown" and not a failure, so callers need no range check of their
 * own.
 */
#include "errorcodes.h"

#include <QCoreApplication>

namespace {

// Index = error number; numbers without an entry (0, 19) are "Unknown".
const char *const errorTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("frmMain", "Expected command letter"),
    QT_TRANSLATE_NOOP("frmMain", "Bad number format"),
    QT_TRANSLATE_NOOP("frmMain", "Invalid statement"),
    QT_TRANSLATE_NOOP("frmMain", "Negativ value"),
    QT_TRANSLATE_NOOP("frmMain", "Setting disabled"),
    QT_TRANSLATE_NOOP("frmMain", "Settings step puls min"),
    QT_TRANSLATE_NOOP("frmMain", "Settings read fail"),
    QT_TRANSLATE_NOOP("frmMain", "Idle error"),
    QT_TRANSLATE_NOOP("frmMain", "System GC lock"),
    QT_TRANSLATE_NOOP("frmMain", "Soft limit error"),
    QT_TRANSLATE_NOOP("frmMain", "Overflow"),
    QT_TRANSLATE_NOOP("frmMain", "MAX step rate exceeded"),
    QT_TRANSLATE_NOOP("frmMain", "Check door"),
    QT_TRANSLATE_NOOP("frmMain", "Line length exceeded"),
    QT_TRANSLATE_NOOP("frmMain", "Travel exceed"),
    QT_TRANSLATE_NOOP("frmMain", "Invalid jog command"),
    QT_TRANSLATE_NOOP("frmMain", "Settings disabled laser"),
    QT_TRANSLATE_NOOP("frmMain", "Machine NOT homed"),
    nullptr,
    QT_TRANSLATE_NOOP("frmMain", "Unsupported command"),
    QT_TRANSLATE_NOOP("frmMain", "Modal group violation"),
    QT_TRANSLATE_NOOP("frmMain", "Undefined feed rate"),
    QT_TRANSLATE_NOOP("frmMain", "Command value not integer"),
    QT_TRANSLATE_NOOP("frmMain", "Axis command conflict"),
    QT_TRANSLATE_NOOP("frmMain", "Word repeated"),
    QT_TRANSLATE_NOOP("frmMain", "No axis words"),
    QT_TRANSLATE_NOOP("frmMain", "Invalid line number"),
    QT_TRANSLATE_NOOP("frmMain", "Value word missing"),
    QT_TRANSLATE_NOOP("frmMain", "Unsupported coordinate system"),
    QT_TRANSLATE_NOOP("frmMain", "G53 invalid motion"),
    QT_TRANSLATE_NOOP("frmMain", "Axis words exist"),
    QT_TRANSLATE_NOOP("frmMain", "No axis words in plane"),
    QT_TRANSLATE_NOOP("frmMain", "Invalid target"),
    QT_TRANSLATE_NOOP("frmMain", "Arc radius error"),
    QT_TRANSLATE_NOOP("frmMain", "No offsets in plane"),
    QT_TRANSLATE_NOOP("frmMain", "Unused words"),
    QT_TRANSLATE_NOOP("frmMain", "G43 dynamic axis error"),
    QT_TRANSLATE_NOOP("frmMain", "MAX value exceeded"),
};

// Derived from the table, so an entry appended at the end is reachable at once. An entry put in
// the middle would shift the number of every text after it; a number without a text needs a
// nullptr to hold its place. The cast to int keeps the comparison with a possibly negative number
// signed.
const int errorTextCount = int(sizeof(errorTexts) / sizeof(errorTexts[0]));

// Index = alarm number; 0 and numbers past the table are "Unknown".
const char *const alarmTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("frmMain", "Hard limit triggered: position probably lost, reset to continue"),
    QT_TRANSLATE_NOOP("frmMain", "Soft limit: target outside the machine travel, reset to continue"),
    QT_TRANSLATE_NOOP("frmMain", "Reset while in motion: position probably lost"),
    QT_TRANSLATE_NOOP("frmMain", "Probe fail: the probe was already triggered before the cycle"),
    QT_TRANSLATE_NOOP("frmMain", "Probe fail: no contact within the travel"),
    QT_TRANSLATE_NOOP("frmMain", "Homing fail: homing was reset"),
    QT_TRANSLATE_NOOP("frmMain", "Homing fail: the door opened during homing"),
    QT_TRANSLATE_NOOP("frmMain", "Homing fail: the pull-off did not release the limit switch"),
    QT_TRANSLATE_NOOP("frmMain", "Homing fail: limit switch not found"),
    QT_TRANSLATE_NOOP("frmMain", "Homing fail: second switch of a dual axis not found"),
};

// Counted in the same way: eleven entries with the leading nullptr, so 10 is the highest alarm
// number with a text.
const int alarmTextCount = int(sizeof(alarmTexts) / sizeof(alarmTexts[0]));

} // namespace

// Both bounds are tested before the table is read, because the number comes from a parsed reply
// and may be negative or too large. Gaps inside the table give nullptr and end in the same
// "Unknown".
QString errorMessageText(int number)
{
    const char *text = number >= 0 && number < errorTextCount ? errorTexts[number] : nullptr;
    return QCoreApplication::translate("frmMain", text ? text : "Unknown");
}

// The prefix is compared case-sensitively, so the caller must pass the reply in upper case. For
// "ERROR:22 X" the digits end at the blank and the result is 22.
int errorReplyNumber(const QString &upperCaseReply)
{
    static const QString prefix = QStringLiteral("ERROR:");
    if (!upperCaseReply.startsWith(prefix))
        return 0;
    // sscanf's %d: optional blanks and sign, then digits; anything after them is ignored.
    int position = prefix.size();
    while (position < upperCaseReply.size() && upperCaseReply.at(position).isSpace())
        ++position;
    int end = position;
    if (end < upperCaseReply.size() && (upperCaseReply.at(end) == '-' || upperCaseReply.at(end) == '+'))
        ++end;
    while (end < upperCaseReply.size() && upperCaseReply.at(end).isDigit())
        ++end;
    // Fails for an empty span, a lone sign or a number too large for int. These give 0, the same
    // as a reply without the prefix, and errorMessageText(0) is "Unknown".
    bool ok = false;
    const int number = upperCaseReply.mid(position, end - position).toInt(&ok);
    return ok ? number : 0;
}

QString alarmMessageText(int number)
{
    const char *text = number >= 0 && number < alarmTextCount ? alarmTexts[number] : nullptr;
    return QCoreApplication::translate("frmMain", text ? text : "Unknown");
}

// The prefix stays untranslated; only the text after it follows the user's language.
QString alarmConsoleLine(int number)
{
    return QStringLiteral("ALARM: ") + alarmMessageText(number);
}
