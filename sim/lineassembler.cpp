/*
 * Turns raw bytes into cleaned command lines, either from a stream through feed() or from a
 * complete row through readLine(). Both pass their bytes through admit(), whose comment and
 * overflow flags last until clear(), so the same line gives the same text either way. feed() also
 * carries the last terminator over from one line to the next.
 */
#include "lineassembler.h"

#include <algorithm>

namespace mirabel::sim {

LineAssembler::LineAssembler(int maxLength, bool pairCrLf)
    : m_maxLength(maxLength)
    , m_pairCrLf(pairCrLf)
{
}

void LineAssembler::clear()
{
    m_text.clear();
    m_raw.clear();
    m_parenComment = m_semicolonComment = m_overflow = false;
    m_lastTerminator = 0;
}

std::optional<AssembledLine> LineAssembler::feed(char byte)
{
    const bool terminator = byte == '\n' || byte == '\r';
    if (terminator) {
        const bool pairTail = m_pairCrLf && m_raw.empty() && m_lastTerminator != 0
                              && m_lastTerminator != byte;
        // Zeroing after a skipped partner lets the next terminator count again: with pairing, CR
        // LF CR LF gives one line at each CR, the second empty.
        m_lastTerminator = pairTail ? 0 : byte;
        if (pairTail)
            return std::nullopt;
        AssembledLine line{QByteArray(m_text.data(), int(m_text.size())),
                           QByteArray(m_raw.data(), int(m_raw.size())), m_overflow};
        const char kept = m_lastTerminator;
        clear();
        m_lastTerminator = kept;
        return line;
    }
    m_lastTerminator = 0;
    takeByte(byte);
    return std::nullopt;
}

inline bool LineAssembler::admit(char byte, int textLength)
{
    // In these states only ')' has an effect, and it ends just the parenthesis comment; a
    // semicolon comment or an overflow lasts to the line end.
    if (m_parenComment || m_semicolonComment || m_overflow) {
        if (byte == ')')
            m_parenComment = false;
        return false;
    }
    const auto c = static_cast<unsigned char>(byte);
    if (c <= ' ' || c == '/')
        return false;
    if (c == '(') {
        m_parenComment = true;
    } else if (c == ';') {
        m_semicolonComment = true;
    } else if (textLength >= m_maxLength) {
        // Only kept characters count: with a limit of 79 the 80th sets overflow and is dropped.
        m_overflow = true;
    } else {
        return true;
    }
    return false;
}

namespace {
char upperCased(char byte)
{
    return byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte;
}
} // namespace

inline void LineAssembler::takeByte(char byte)
{
    m_raw.push_back(byte);
    if (admit(byte, int(m_text.size())))
        m_text.push_back(upperCased(byte));
}

// The text is written straight into the line's own buffer and the raw bytes are the row's
// own: no byte-by-byte growing and no copies, as the planned time reads every program row.
AssembledLine LineAssembler::readLine(const QByteArray &row)
{
    clear();
    const char *bytes = row.constData();
    int end = 0;
    while (end < row.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end; // one row is one line
    AssembledLine line;
    line.raw = row.left(end);
    // admit() refuses once length reaches m_maxLength, so the writes below stay inside this
    // buffer.
    line.text.resize(std::min(end, m_maxLength));
    char *text = line.text.data();
    int length = 0;
    for (int i = 0; i < end; ++i) {
        if (admit(bytes[i], length))
            text[length++] = upperCased(bytes[i]);
    }
    line.text.resize(length);
    line.overflow = m_overflow;
    clear();
    m_lastTerminator = '\n';
    return line;
}

} // namespace mirabel::sim
