#pragma once

#include <QVector3D>

#include <cmath>

// One straight drawable piece of the tool path, in millimetres in the machine frame.
// Plain value: copied field by field.
struct PathSegment
{
    QVector3D start;
    QVector3D end;
    int pathIndex = 0;
    // Position of the piece's first vertex in the toolpath drawer's buffer, -1 before drawing.
    int firstVertex = -1;
    double feedRate = 0;
    double spindleSpeed = 0;
    double dwell = 0;
    qint8 plane = 0;
    bool isArc = false;
    bool clockwise = false;
    bool rapid = false;
    bool zOnly = false;
    bool metric = true;
    bool absolute = true;
    // Set by the running job and by send-from-line; read by the drawer.
    bool done = false;
    // Belongs to the highlighted part of the program.
    bool highlight = false;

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
