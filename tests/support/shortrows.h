#pragma once

// The program of the most rows a file of a given size can hold that all move: one axis word
// a row, each a corner of a 1 mm square, after a G1.
#include <QByteArray>

namespace mirabel::test {

inline QByteArray shortMovingRows(int bytes)
{
    static const char *const corners[] = {"X1\n", "Y1\n", "X0\n", "Y0\n"};
    QByteArray text = "G1\n";
    text.reserve(bytes);
    for (int i = 0; text.size() + 3 <= bytes; ++i)
        text += corners[i % 4];
    return text;
}

} // namespace mirabel::test
