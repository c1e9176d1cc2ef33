/*
 * Turns a stream of bytes into cleaned lines, keeping the raw bytes beside the text. Bytes go
 * through takeByte() until a CR or LF makes feed() return the finished line and start afresh.
 * readLine() drives the same two steps for a row that is already whole.
 */
#include "lineassembler.h"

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
        // With pairing on, CR LF CR LF gives two lines: CR ends one, LF is skipped and resets the
        // memory to 0, so the next CR counts again.
        const bool pairTail = m_pairCrLf && m_raw.empty() && m_lastTerminator != 0
                              && m_lastTerminator != byte;
        m_lastTerminator = pairTail ? 0 : byte;
        if (pairTail)
            return std::nullopt;
        AssembledLine line{QByteArray(m_text.data(), int(m_text.size())),
                           QByteArray(m_raw.data(), int(m_raw.size())), m_overflow};
        // clear() also wipes the terminator, which the next byte still needs for the pair test.
        const char kept = m_lastTerminator;
        clear();
        m_lastTerminator = kept;
        return line;
    }
    m_lastTerminator = 0;
    takeByte(byte);
    return std::nullopt;
}

inline void LineAssembler::takeByte(char byte)
{
    m_raw.push_back(byte);
    if (m_parenComment || m_semicolonComment || m_overflow) {
        if (byte == ')')
            m_parenComment = false;
        return;
    }
    const auto c = static_cast<unsigned char>(byte);
    if (c <= ' ' || c == '/')
        return;
    if (c == '(') {
        m_parenComment = true;
    } else if (c == ';') {
        m_semicolonComment = true;
    } else if (int(m_text.size()) >= m_maxLength) {
        m_overflow = true;
    } else {
        m_text.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : byte);
    }
}

AssembledLine LineAssembler::readLine(const QByteArray &row)
{
    clear();
    for (const char byte : row) {
        if (byte == '\n' || byte == '\r')
            break; // one row is one line
        takeByte(byte);
    }
    // takeByte() leaves m_lastTerminator at the 0 set by clear(), so this LF cannot be a pair's
    // tail and the optional holds a line, even for an empty row.
    return *feed('\n');
}

} // namespace mirabel::sim
