#pragma once

#include <QByteArray>
#include <optional>
#include <string>

namespace mirabel::sim {

// One line as the controller's line reader hands it on: the cleaned text (spaces and control
// bytes dropped, comments removed, upper case) and what arrived on the wire.
struct AssembledLine
{
    QByteArray text;
    QByteArray raw;
    bool overflow = false;
};

// Builds lines byte by byte the way the controller's main loop does, so that cleaning and the
// length limit count exactly as there. CR and LF each end a line; with pairCrLf (grblHAL) the
// second byte of a CR LF or LF CR pair is skipped.
class LineAssembler
{
public:
    explicit LineAssembler(int maxLength = 79, bool pairCrLf = false);

    std::optional<AssembledLine> feed(char byte);
    // A whole line at once (up to its first line end), read as its bytes one by one would be.
    AssembledLine readLine(const QByteArray &row);
    void clear();
    bool isEmpty() const { return m_raw.empty(); }

private:
    // Takes one byte into the comment and length state: true when it belongs in the text.
    bool admit(char byte, int textLength);
    void takeByte(char byte);

    int m_maxLength;
    bool m_pairCrLf;
    char m_lastTerminator = 0;
    // Grown a byte at a time, which std::string does inline; a finished line becomes QByteArray.
    std::string m_text;
    std::string m_raw;
    bool m_parenComment = false;
    bool m_semicolonComment = false;
    bool m_overflow = false;
};

} // namespace mirabel::sim
