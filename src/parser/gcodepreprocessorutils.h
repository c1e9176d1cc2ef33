#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVector3D>

// What the parser reads from one line's words, gathered in one pass over the line without
// a string per word. Absent values are NaN.
struct GcodeLineWords
{
    // A line never applies more G codes than this: a valid line holds at most one code of
    // each modal group (there are fewer), and a garbage line of repeated arc codes must not
    // turn into millions of pieces.
    static constexpr int MaxCodes = 16;

    int wordCount = 0;
    int codeCount = 0;      // every G word, also those beyond MaxCodes
    float codes[MaxCodes];  // the first MaxCodes G values, in line order
    double x, y, z, a;      // the last word of each letter wins
    double i, j, k, r;
    double f, s, p;         // the first word of each letter wins
    // Words the parser reads (G, axes, arc, F, S, P) whose rest is no number and reads as 0.
    int wordsWithoutNumber = 0;
    QString firstWordWithoutNumber;

    GcodeLineWords();
    bool isEmpty() const { return wordCount == 0; }
    int storedCodes() const { return codeCount < MaxCodes ? codeCount : MaxCodes; }
};

// How an arc is cut into straight pieces. With a precision above 0 the precision decides
// (a chord length, or in degree mode an angle); without one the chord is minArcLength long,
// or, when maxChordError is above 0, as long as keeps every piece within that distance of
// the true arc, never shorter than minArcLength gives. coarse caps the pieces at eight per
// full turn, for programs past their budget of pieces.
struct ArcCut
{
    double minArcLength = 0;
    double precision = 0;
    bool degreeMode = false;
    double maxChordError = 0;
    bool coarse = false;
};

// Stateless operations on G-code text and tool-path geometry. Arc plane codes:
// 0 = XY (G17), 1 = ZX (G18), 2 = YZ (G19). Absent coordinates are NaN.
class GcodePreprocessorUtils : public QObject
{
    Q_OBJECT

public:
    // Arc expansion never makes more pieces than this for one arc, so that a huge radius or a
    // tiny precision cannot exhaust memory; the biggest realistic arcs stay far below it.
    static constexpr int MaxArcPieces = 100000;

    // The line without "( ... )" and "; ..." comments, trimmed.
    static QString stripComments(const QString &line);
    // The letter-led words of a comment-free line (G1X10Y-5.5 gives G1, X10, Y-5.5).
    static QStringList splitWords(const QString &line);
    // The same words as splitWords, read straight into the parser's values.
    static GcodeLineWords readLineWords(const QString &line);
    static GcodeLineWords readLineWords(const QStringList &words);

    // Value of the first word with the (upper-case) letter; NaN when there is none.
    static double wordValue(const QStringList &words, QChar letter);
    // Values of every word with the letter, in order.
    static QVector<float> wordValues(const QStringList &words, QChar letter);

    // The point reached by the words' X, Y and Z from start; *rotary receives the A value
    // (always absolute) or NaN when the line has none.
    static QVector3D applyWords(const QStringList &words, const QVector3D &start, bool absolute,
                                float *rotary = nullptr);
    static QVector3D movePoint(const QVector3D &start, double x, double y, double z,
                               bool absolute);

    static QVector3D arcCenterFromWords(const QStringList &words, const QVector3D &start,
                                        const QVector3D &end, bool absoluteIJK, bool clockwise,
                                        int plane = 0);
    // The centre from I, J, K (offsets, or coordinates with absoluteIJK) or, when all three are
    // absent, from R.
    static QVector3D arcCenter(const GcodeLineWords &words, const QVector3D &start,
                               const QVector3D &end, bool absoluteIJK, bool clockwise, int plane);
    // Works in the arc plane (XY unless told otherwise); NaN centre when the radius is too
    // small for the chord.
    static QVector3D arcCenterFromRadius(const QVector3D &start, const QVector3D &end, double radius,
                                         bool clockwise, int plane = 0);

    // Angle in [0, 2pi) of the direction from one point to another in X and Y.
    static double vectorAngle(const QVector3D &from, const QVector3D &to);
    static double arcSweep(double startAngle, double endAngle, bool clockwise);

    // Number of pieces an arc of that sweep and radius is cut into (at least 1, at most
    // MaxArcPieces). *capped tells whether the cap applied.
    static int arcPieceCount(double sweep, double radius, double minArcLength, double arcPrecision,
                             bool degreeMode, bool *capped = nullptr);
    static int arcPieceCount(double sweep, double radius, const ArcCut &cut, bool *capped = nullptr);

    // Points along the arc, ending with the end point; empty for a NaN centre.
    static QVector<QVector3D> arcToPoints(int plane, const QVector3D &start, const QVector3D &end,
                                          const QVector3D &centre, bool clockwise, double radius,
                                          double minArcLength, double arcPrecision,
                                          bool degreeMode, bool *capped = nullptr);
    static QVector<QVector3D> arcToPoints(int plane, const QVector3D &start, const QVector3D &end,
                                          const QVector3D &centre, bool clockwise, double radius,
                                          const ArcCut &cut, bool *capped = nullptr);
    // Points already mapped onto XY; they are mapped back to the plane.
    static QVector<QVector3D> arcPointsInPlane(int plane, const QVector3D &p1, const QVector3D &p2,
                                               const QVector3D &centre, bool clockwise,
                                               double radius, double startAngle, double sweep,
                                               int pointCount);

    // Maps a point of the arc plane onto XY (identity for XY, +90 deg about X for ZX,
    // -90 deg about Y for YZ), and back.
    static QVector3D toPlaneXY(int plane, const QVector3D &point);
    static QVector3D fromPlaneXY(int plane, const QVector3D &point);

    // The point turned about the X axis by the angle in degrees (the rotary A axis).
    static QVector3D rotateAboutX(const QVector3D &point, double degrees);
};
