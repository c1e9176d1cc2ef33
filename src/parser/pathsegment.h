#pragma once

#include <QVector3D>

#include <cmath>

// One straight drawable piece of the tool path, in millimetres in the machine frame.
// Plain value: copied field by field. 56 bytes, since a program may have millions: spindle
// speed and dwell in single precision as the parser's points keep them, the flags in bits.
struct PathSegment
{
    PathSegment()
        : isArc(false), clockwise(false), rapid(false), zOnly(false), metric(true), absolute(true),
          done(false), highlight(false)
    {
    }

    QVector3D start;
    QVector3D end;
    int pathIndex = 0;
    // Position of the piece's first vertex in the toolpath drawer's buffer, -1 before drawing.
    int firstVertex = -1;
    double feedRate = 0;
    float spindleSpeed = 0;
    float dwell = 0;
    qint8 plane = 0;
    bool isArc : 1;
    bool clockwise : 1;
    bool rapid : 1;
    bool zOnly : 1;
    bool metric : 1;
    bool absolute : 1;
    // Set by the running job and by send-from-line; read by the drawer.
    bool done : 1;
    // Belongs to the highlighted part of the program.
    bool highlight : 1;

    // As QVector3D::length computes it (single precision, summed in double), inline because
    // it runs for every piece of every program.
    double length() const
    {
        const QVector3D d = end - start;
        return double(float(std::sqrt(double(d.x()) * double(d.x()) + double(d.y()) * double(d.y())
                                      + double(d.z()) * double(d.z()))));
    }

    // True when p lies on the piece within a hundredth of a millimetre.
    bool passesThrough(const QVector3D &p) const;
};

static_assert(sizeof(PathSegment) == 56, "a segment is kept for every move of a program");
