#include "parser/gcodepreprocessorutils.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QVarLengthArray>
#include <QtMath>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double HalfPi = 1.5707963267948966;
constexpr double ThreeHalvesPi = 4.71238898038469;
constexpr double TwoPi = 6.283185307179586;

bool isAsciiLetter(ushort c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(ushort c)
{
    return c >= '0' && c <= '9';
}

// The number a word's rest stands for, exactly as QString::toDouble reads it (text that is
// not a number reads as 0). Plain decimals, which every program word is, take a short path
// that gives the same correctly rounded value; anything else goes through toDouble itself.
// *isNumber tells whether the rest was a number (an overflow still is one: it reads as
// infinity and is refused later as out of range).
double numberOf(const char *text, int length, bool *isNumber = nullptr)
{
    // Up to 15 digits are exact in a double, and so is a power of ten up to 1e22: one
    // correctly rounded division then gives the correctly rounded value, as toDouble does.
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int MaxExactDigits = 15;
    const bool negative = length > 0 && text[0] == '-';
    quint64 mantissa = 0;
    int i = negative ? 1 : 0;
    const auto takeDigits = [&] {
        const int first = i;
        for (unsigned digit; i < length && (digit = unsigned(text[i] - '0')) <= 9; ++i)
            mantissa = mantissa * 10 + digit;
        return i - first;
    };
    int digits = takeDigits();
    int decimals = -1;
    if (i < length && text[i] == '.') {
        ++i;
        decimals = takeDigits();
        digits += decimals;
    }
    // Digits with at most one point, after at most one leading minus.
    const bool plain = i == length && length > (negative ? 1 : 0);
    double value = 0;
    bool ok = false;
    if (plain && digits > 0 && digits <= MaxExactDigits) {
        value = double(mantissa);
        if (decimals > 0)
            value /= powersOfTen[decimals];
        value = negative ? -value : value;
        ok = true;
    } else if (plain && digits > 0) {
        const auto result = std::from_chars(text, text + length, value);
        ok = result.ec == std::errc() && result.ptr == text + length;
    }
    if (!ok)
        value = QString::fromLatin1(text, length).toDouble(&ok);
    if (isNumber)
        *isNumber = ok || std::isinf(value);
    return value;
}

// A word as Latin-1 bytes (words hold only ASCII letters, digits, "-" and "."; anything else
// reads as "?", which is no number).
QVarLengthArray<char, 64> latin1Of(const QString &word)
{
    QVarLengthArray<char, 64> bytes(word.size());
    for (int i = 0; i < word.size(); ++i) {
        const ushort c = word.at(i).unicode();
        bytes[i] = c > 0xff ? '?' : char(c);
    }
    return bytes;
}

double restOfWord(const QString &word)
{
    const QVarLengthArray<char, 64> bytes = latin1Of(word);
    return numberOf(bytes.constData() + 1, bytes.size() - 1);
}

// The word's letter upper-cased; ASCII without the Unicode tables, which cost more than the
// rest of a look-up.
ushort upperLetter(const QString &word)
{
    const ushort c = word.at(0).unicode();
    if (c >= 'a' && c <= 'z')
        return ushort(c - ('a' - 'A'));
    return c < 0x80 ? c : word.at(0).toUpper().unicode();
}

bool startsWithLetter(const QString &word, QChar letter)
{
    return !word.isEmpty() && upperLetter(word) == letter.unicode();
}

// Scans a comment-free line into words the way splitWords describes, handing each finished
// word to flush as Latin-1 bytes; one pass, no string per word.
template <typename Flush>
void scanWords(const QString &line, Flush flush)
{
    // A word is never longer than its line: one buffer of that size, filled by index.
    QVarLengthArray<char, 256> buffer(line.size());
    char *const word = buffer.data();
    int length = 0;
    bool inNumber = false;
    for (const QChar character : line) {
        // Characters outside Latin-1 read as "?", which nothing below accepts.
        const ushort c = character.unicode() > 0xff ? ushort('?') : character.unicode();
        if (inNumber && !isAsciiDigit(c) && c != '.') {
            flush(word, length);
            length = 0;
            inNumber = false;
            if (isAsciiLetter(c))
                word[length++] = char(c);
        } else if (isAsciiDigit(c) || c == '-' || c == '.') {
            word[length++] = char(c);
            inNumber = true;
        } else if (isAsciiLetter(c)) {
            word[length++] = char(c);
        }
    }
    if (length > 0)
        flush(word, length);
}

// Takes one word into the line's values; only the letters the parser reads are converted.
void addWord(GcodeLineWords &words, const char *text, int length)
{
    if (length == 0)
        return;
    ++words.wordCount;
    char letter = text[0];
    if (letter >= 'a' && letter <= 'z')
        letter = char(letter - ('a' - 'A'));
    double *last = nullptr;
    double *first = nullptr;
    switch (letter) {
    case 'X': last = &words.x; break;
    case 'Y': last = &words.y; break;
    case 'Z': last = &words.z; break;
    case 'A': last = &words.a; break;
    case 'I': last = &words.i; break;
    case 'J': last = &words.j; break;
    case 'K': last = &words.k; break;
    case 'R': last = &words.r; break;
    case 'F': first = &words.f; break;
    case 'S': first = &words.s; break;
    case 'P': first = &words.p; break;
    case 'G': break;
    default: return;
    }
    bool isNumber = false;
    const double value = numberOf(text + 1, length - 1, &isNumber);
    if (!isNumber && words.wordsWithoutNumber++ == 0)
        words.firstWordWithoutNumber = QString::fromLatin1(text, length);
    if (letter == 'G') {
        if (words.codeCount < GcodeLineWords::MaxCodes)
            words.codes[words.codeCount] = float(value);
        ++words.codeCount;
    } else if (last) {
        *last = value;
    } else if (std::isnan(*first)) {
        *first = value;
    }
}

// Removes every "(+ ... )+" comment the way the leftmost-longest pattern \(+[^\(]*\)+ does:
// a run of "(" followed by text without "(" up to the last ")" of that text. Done by hand
// because the pattern backtracks quadratically over long runs of "(" in garbage lines.
QString removeParenthesisComments(const QString &line)
{
    const int length = line.size();
    const QChar *text = line.constData();
    QString result;
    result.reserve(length);
    int copied = 0;
    int position = line.indexOf(QLatin1Char('('));
    while (position >= 0) {
        int runEnd = position;
        while (runEnd < length && text[runEnd] == QLatin1Char('('))
            ++runEnd;
        int nextOpen = runEnd;
        int lastClose = -1;
        while (nextOpen < length && text[nextOpen] != QLatin1Char('(')) {
            if (text[nextOpen] == QLatin1Char(')'))
                lastClose = nextOpen;
            ++nextOpen;
        }
        if (lastClose >= 0) {
            result.append(text + copied, position - copied);
            copied = lastClose + 1;
        }
        position = nextOpen < length ? nextOpen : -1;
    }
    result.append(text + copied, length - copied);
    return result;
}

} // namespace

QString GcodePreprocessorUtils::stripComments(const QString &line)
{
    QString result = line.contains(QLatin1Char('(')) ? removeParenthesisComments(line) : line;
    // Same as removing every match of ";.*": everything from the first semicolon on.
    const int semicolon = result.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        result.truncate(semicolon);
    return result.trimmed();
}

QStringList GcodePreprocessorUtils::splitWords(const QString &line)
{
    QStringList words;
    scanWords(line, [&words](const char *text, int length) {
        words.append(QString::fromLatin1(text, length));
    });
    return words;
}

GcodeLineWords::GcodeLineWords()
    : x(qQNaN()), y(qQNaN()), z(qQNaN()), a(qQNaN()), i(qQNaN()), j(qQNaN()), k(qQNaN()),
      r(qQNaN()), f(qQNaN()), s(qQNaN()), p(qQNaN())
{
}

GcodeLineWords GcodePreprocessorUtils::readLineWords(const QString &line)
{
    GcodeLineWords words;
    scanWords(line, [&words](const char *text, int length) { addWord(words, text, length); });
    return words;
}

GcodeLineWords GcodePreprocessorUtils::readLineWords(const QStringList &list)
{
    GcodeLineWords words;
    for (const QString &word : list) {
        const QVarLengthArray<char, 64> bytes = latin1Of(word);
        addWord(words, bytes.constData(), bytes.size());
    }
    return words;
}

double GcodePreprocessorUtils::wordValue(const QStringList &words, QChar letter)
{
    for (const QString &word : words) {
        if (startsWithLetter(word, letter))
            return restOfWord(word);
    }
    return qQNaN();
}

QVector<float> GcodePreprocessorUtils::wordValues(const QStringList &words, QChar letter)
{
    QVector<float> values;
    for (const QString &word : words) {
        if (startsWithLetter(word, letter))
            values.append(float(restOfWord(word)));
    }
    return values;
}

QVector3D GcodePreprocessorUtils::applyWords(const QStringList &words, const QVector3D &start,
                                             bool absolute, float *rotary)
{
    const GcodeLineWords values = readLineWords(words);
    if (rotary)
        *rotary = float(values.a);
    return movePoint(start, values.x, values.y, values.z, absolute);
}

QVector3D GcodePreprocessorUtils::movePoint(const QVector3D &start, double x, double y, double z,
                                            bool absolute)
{
    QVector3D result = start;
    const auto move = [absolute](float current, double value) {
        if (std::isnan(value))
            return current;
        return absolute ? float(value) : float(double(current) + value);
    };
    result.setX(move(start.x(), x));
    result.setY(move(start.y(), y));
    result.setZ(move(start.z(), z));
    return result;
}

QVector3D GcodePreprocessorUtils::arcCenterFromWords(const QStringList &words,
                                                     const QVector3D &start, const QVector3D &end,
                                                     bool absoluteIJK, bool clockwise, int plane)
{
    return arcCenter(readLineWords(words), start, end, absoluteIJK, clockwise, plane);
}

QVector3D GcodePreprocessorUtils::arcCenter(const GcodeLineWords &words, const QVector3D &start,
                                            const QVector3D &end, bool absoluteIJK,
                                            bool clockwise, int plane)
{
    if (std::isnan(words.i) && std::isnan(words.j) && std::isnan(words.k))
        return arcCenterFromRadius(start, end, words.r, clockwise, plane);
    return movePoint(start, words.i, words.j, words.k, absoluteIJK);
}

QVector3D GcodePreprocessorUtils::arcCenterFromRadius(const QVector3D &start, const QVector3D &end,
                                                      double radius, bool clockwise, int plane)
{
    // Solved in the arc plane mapped onto XY, the frame the arc is drawn in, so that R arcs of
    // G18 and G19 get their centre in their own plane.
    const QVector3D from = toPlaneXY(plane, start);
    const QVector3D to = toPlaneXY(plane, end);
    const double x = double(to.x()) - double(from.x());
    const double y = double(to.y()) - double(from.y());
    const double h = 4 * radius * radius - x * x - y * y;
    if (h < 0)
        qCDebug(lcProgram) << "Error computing arc radius.";
    double q = -std::sqrt(h) / std::hypot(x, y);
    if (!clockwise)
        q = -q;
    if (radius < 0)
        q = -q;
    const QVector3D centre(float(double(from.x()) + (x - y * q) * 0.5),
                           float(double(from.y()) + (y + x * q) * 0.5),
                           plane == 0 ? 0.0f : from.z());
    return fromPlaneXY(plane, centre);
}

double GcodePreprocessorUtils::vectorAngle(const QVector3D &from, const QVector3D &to)
{
    const double dx = double(to.x()) - double(from.x());
    const double dy = double(to.y()) - double(from.y());
    if (dx == 0)
        return dy > 0 ? HalfPi : ThreeHalvesPi;
    const double a = std::atan(dy / dx);
    if (dy >= 0 && dx > 0)
        return a;
    if (dy >= 0 && dx < 0)
        return Pi - std::fabs(a);
    if (dx < 0 && dy < 0)
        return std::fabs(a) + Pi;
    return TwoPi - std::fabs(a);
}

double GcodePreprocessorUtils::arcSweep(double startAngle, double endAngle, bool clockwise)
{
    if (startAngle == endAngle)
        return TwoPi;
    if (endAngle == 0)
        endAngle = TwoPi;
    if (clockwise)
        return startAngle < endAngle ? startAngle + (TwoPi - endAngle)
                                     : std::fabs(endAngle - startAngle);
    return startAngle > endAngle ? TwoPi - startAngle + endAngle
                                 : std::fabs(endAngle - startAngle);
}

int GcodePreprocessorUtils::arcPieceCount(double sweep, double radius, double minArcLength,
                                          double arcPrecision, bool degreeMode, bool *capped)
{
    ArcCut cut;
    cut.minArcLength = minArcLength;
    cut.precision = arcPrecision;
    cut.degreeMode = degreeMode;
    return arcPieceCount(sweep, radius, cut, capped);
}

namespace {

// Pieces of an arc whose chords stay within maxError of it: a chord of angle a is
// radius (1 - cos(a/2)) away from the arc at its middle.
double chordErrorPieces(double sweep, double radius, double maxError)
{
    if (!(radius > maxError))
        return 1;
    return std::ceil(sweep / (2 * std::acos(1 - maxError / radius)));
}

} // namespace

int GcodePreprocessorUtils::arcPieceCount(double sweep, double radius, const ArcCut &cut,
                                          bool *capped)
{
    double count;
    if (cut.degreeMode && cut.precision > 0) {
        count = sweep / (cut.precision * Pi / 180);
        count = count > 1 ? std::trunc(count) : 1;
    } else {
        const double chord = cut.minArcLength > 0 && cut.precision <= 0 ? cut.minArcLength
                                                                         : cut.precision;
        count = std::ceil(sweep * radius / chord);
        if (cut.precision <= 0 && cut.maxChordError > 0)
            count = std::min(count, chordErrorPieces(sweep, radius, cut.maxChordError));
    }
    if (cut.coarse)
        count = std::min(count, std::ceil(sweep / (Pi / 4)));
    // A non-number (no precision at all) or a count beyond the cap both mean "as fine as allowed".
    const bool overCap = !(count <= MaxArcPieces);
    if (capped)
        *capped = overCap;
    if (overCap)
        return MaxArcPieces;
    return count < 1 ? 1 : int(count);
}

QVector3D GcodePreprocessorUtils::toPlaneXY(int plane, const QVector3D &p)
{
    switch (plane) {
    case 1: return QVector3D(p.x(), -p.z(), p.y());
    case 2: return QVector3D(-p.z(), p.y(), p.x());
    default: return p;
    }
}

QVector3D GcodePreprocessorUtils::fromPlaneXY(int plane, const QVector3D &p)
{
    switch (plane) {
    case 1: return QVector3D(p.x(), p.z(), -p.y());
    case 2: return QVector3D(p.z(), p.y(), -p.x());
    default: return p;
    }
}

QVector<QVector3D> GcodePreprocessorUtils::arcToPoints(int plane, const QVector3D &start,
                                                       const QVector3D &end,
                                                       const QVector3D &centre, bool clockwise,
                                                       double radius, double minArcLength,
                                                       double arcPrecision, bool degreeMode,
                                                       bool *capped)
{
    ArcCut cut;
    cut.minArcLength = minArcLength;
    cut.precision = arcPrecision;
    cut.degreeMode = degreeMode;
    return arcToPoints(plane, start, end, centre, clockwise, radius, cut, capped);
}

QVector<QVector3D> GcodePreprocessorUtils::arcToPoints(int plane, const QVector3D &start,
                                                       const QVector3D &end,
                                                       const QVector3D &centre, bool clockwise,
                                                       double radius, const ArcCut &cut,
                                                       bool *capped)
{
    if (capped)
        *capped = false;
    const QVector3D p1 = toPlaneXY(plane, start);
    const QVector3D p2 = toPlaneXY(plane, end);
    const QVector3D c = toPlaneXY(plane, centre);
    // An infinite centre cannot be drawn either, so it is treated like a missing one.
    if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !std::isfinite(c.z()))
        return {};
    if (radius == 0)
        radius = std::hypot(double(p1.x()) - double(c.x()), double(p1.y()) - double(c.y()));
    const double startAngle = vectorAngle(c, p1);
    const double endAngle = vectorAngle(c, p2);
    const double sweep = arcSweep(startAngle, endAngle, clockwise);
    const int count = arcPieceCount(sweep, radius, cut, capped);
    return arcPointsInPlane(plane, p1, p2, c, clockwise, radius, startAngle, sweep, count);
}

QVector<QVector3D> GcodePreprocessorUtils::arcPointsInPlane(int plane, const QVector3D &p1,
                                                            const QVector3D &p2,
                                                            const QVector3D &centre,
                                                            bool clockwise, double radius,
                                                            double startAngle, double sweep,
                                                            int pointCount)
{
    if (radius == 0)
        radius = std::hypot(double(centre.x()) - double(p1.x()),
                            double(centre.y()) - double(p1.y()));
    QVector<QVector3D> points;
    points.reserve(qMax(pointCount, 1));
    const double zStep = (double(p2.z()) - double(p1.z())) / pointCount;
    double z = p1.z();
    // Each point is the one before turned by the same step: one rotation instead of a cosine
    // and a sine per point; in double precision the drift stays far below single precision.
    const double step = (clockwise ? -sweep : sweep) / pointCount;
    const double stepCos = std::cos(step);
    const double stepSin = std::sin(step);
    double c = std::cos(startAngle);
    double s = std::sin(startAngle);
    for (int i = 1; i < pointCount; ++i) {
        const double turned = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = turned;
        z += zStep;
        points.append(fromPlaneXY(plane, QVector3D(float(centre.x() + radius * c),
                                                   float(centre.y() + radius * s), float(z))));
    }
    points.append(fromPlaneXY(plane, p2));
    return points;
}

QVector3D GcodePreprocessorUtils::rotateAboutX(const QVector3D &point, double degrees)
{
    const double a = degrees * Pi / 180;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double y = point.y();
    const double z = point.z();
    return QVector3D(point.x(), float(y * c + z * s), float(z * c - y * s));
}
