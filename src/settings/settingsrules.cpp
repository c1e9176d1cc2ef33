#include "settings/settingsrules.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace SettingsRules {

std::optional<int> typedNumber(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < minimumTypedNumber || number > maximumTypedNumber)
        return std::nullopt;
    return number;
}

std::optional<int> fontSize(const QString &text)
{
    const std::optional<int> size = typedNumber(text);
    return size && *size >= minimumFontSize && *size <= maximumFontSize ? size : std::nullopt;
}

std::optional<int> storedFontSize(const QString &text)
{
    const std::optional<int> size = typedNumber(text);
    return size ? std::optional<int>(std::clamp(*size, minimumFontSize, maximumFontSize)) : std::nullopt;
}

QString withFontSize(const QString &styleSheet, int size)
{
    static const QRegularExpression fontSize(QStringLiteral("font-size:\\s*\\d+"));
    QString sheet = styleSheet;
    return sheet.replace(fontSize, QStringLiteral("font-size: ") + QString::number(size));
}

std::optional<QString> controllerAddress(const QString &text)
{
    static const QRegularExpression group(QStringLiteral("^\\d{1,3}$"));
    const QStringList groups = text.trimmed().split(QLatin1Char('.'));
    if (groups.size() != 4)
        return std::nullopt;
    QStringList decimal;
    for (const QString &part : groups) {
        if (!group.match(part).hasMatch() || part.toInt() > 255)
            return std::nullopt;
        decimal << QString::number(part.toInt());
    }
    return decimal.join(QLatin1Char('.'));
}

namespace {

// One line as Qt's INI reader cuts the file: a backslash takes the next byte with it (a line
// end too), a quoted part runs over line ends, and a ";" outside quotes ends the line.
struct IniLine {
    int start = 0;
    int end = 0;      // where the line's terminator, or the file, begins
    int equals = -1;  // the first "=" outside quotes; -1: no key on this line
};

// Qt's reader skips only these; a form feed or vertical tab starts a line's key.
bool isIniSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool nextIniLine(const QByteArray &data, int &position, IniLine &line)
{
    const int size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = position;
    while (line.start < size && isIniSpace(data.at(line.start)))
        ++line.start;
    int i = line.start;
    while (i < size) {
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char after = data.at(i);
                    if ((escaped == '\n' && after == '\r') || (escaped == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            if (i == line.start + 1) {
                // A comment: the rest of the line and the blanks after it.
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isIniSpace(data.at(i)))
                    ++i;
                line.start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    position = i;
    line.end = i;
    return line.end > line.start;
}

int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A value's elements as Qt's reader unescapes them: escapes (\x40 is "@"), quotes, and
// commas outside quotes between the elements of a list. Only how each element starts counts
// here, so blanks around elements are not cut.
QStringList iniValueElements(const QByteArray &data, int from, int to)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'},  {'n', '\n'},
                                      {'r', '\r'}, {'t', '\t'},  {'v', '\v'},  {'"', '"'},
                                      {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringList elements;
    QString element;
    bool inQuotes = false;
    int i = from;
    auto skipBlanks = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };
    skipBlanks();
    while (i < to) {
        const char ch = data.at(i++);
        if (ch == '\\') {
            if (i >= to)
                break;
            const char code = data.at(i++);
            const auto known = std::find_if(std::begin(escapes), std::end(escapes),
                                            [code](const char *escape) { return escape[0] == code; });
            if (known != std::end(escapes)) {
                element += QLatin1Char((*known)[1]);
            } else if (code == 'x' || (code >= '0' && code <= '7')) {
                const int base = code == 'x' ? 16 : 8;
                unsigned value = code == 'x' ? 0 : unsigned(code - '0');
                if (code == 'x' && (i >= to || hexDigit(data.at(i)) < 0))
                    continue;
                // Qt keeps the low 16 bits of a long escape.
                for (int digit; i < to && (digit = hexDigit(data.at(i))) >= 0 && digit < base; ++i)
                    value = (value * unsigned(base) + unsigned(digit)) & 0xffff;
                element += QChar(ushort(value));
            } else if ((code == '\n' || code == '\r') && i < to) {
                const char after = data.at(i);
                if ((after == '\n' || after == '\r') && after != code)
                    ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (ch == ',' && !inQuotes) {
            elements << element;
            element.clear();
            skipBlanks();
        } else {
            // A plain run, up to the next escape, quote or comma: the UTF-8 decoder drops a
            // byte order mark at its start.
            int runEnd = i;
            while (runEnd < to && data.at(runEnd) != '\\' && data.at(runEnd) != '"' && data.at(runEnd) != ',')
                ++runEnd;
            int runStart = i - 1;
            while (data.mid(runStart, 3) == "\xef\xbb\xbf" && runStart + 3 <= runEnd)
                runStart += 3;
            element += QString::fromLatin1(data.constData() + runStart, runEnd - runStart);
            i = runEnd;
        }
    }
    elements << element;
    return elements;
}

// Qt decodes "@Variant(…)" (and "@DateTime(…)", the same stream) with whatever sizes it
// claims, reserving them before any check; this window never writes either. A text that
// starts with "@" is written "@@…", so it never matches.
bool isSerializedValue(const QString &element)
{
    return element.startsWith(QLatin1String("@Variant(")) || element.startsWith(QLatin1String("@DateTime("));
}

bool holdsSerializedValue(const QByteArray &data, const IniLine &line)
{
    // A section line is judged too: left out, its keys join the section before, which is safe.
    if (line.equals < 0)
        return false;
    const QStringList elements = iniValueElements(data, line.equals + 1, line.end);
    return std::any_of(elements.cbegin(), elements.cend(), isSerializedValue);
}

int lineEndLength(const QByteArray &data, int at)
{
    if (data.mid(at, 2) == "\r\n")
        return 2;
    return at < data.size() && (data.at(at) == '\n' || data.at(at) == '\r') ? 1 : 0;
}

// One pass: the lines holding a serialized value cut out, everything else as it was.
CleanedIni withoutSerializedLines(const QByteArray &ini)
{
    CleanedIni cleaned;
    int position = 0;
    int keptFrom = 0;
    IniLine line;
    while (nextIniLine(ini, position, line)) {
        if (!holdsSerializedValue(ini, line))
            continue;
        cleaned.droppedKeys << QString::fromUtf8(ini.mid(line.start, line.equals - line.start).trimmed());
        cleaned.text += ini.mid(keptFrom, line.start - keptFrom);
        keptFrom = line.end + lineEndLength(ini, line.end);
    }
    cleaned.text += ini.mid(keptFrom);
    return cleaned;
}

} // namespace

CleanedIni withoutSerializedValues(const QByteArray &ini)
{
    // Cutting a line leaves the lines around it as they were read; one more pass proves it.
    CleanedIni cleaned = withoutSerializedLines(ini);
    for (CleanedIni again = withoutSerializedLines(cleaned.text); !again.droppedKeys.isEmpty();
         again = withoutSerializedLines(cleaned.text)) {
        cleaned.text = again.text;
        cleaned.droppedKeys += again.droppedKeys;
    }
    return cleaned;
}

bool readableAsIni(const QByteArray &ini)
{
    return !ini.startsWith("\xff\xfe") && !ini.startsWith("\xfe\xff") && !ini.contains('\0');
}

} // namespace SettingsRules
