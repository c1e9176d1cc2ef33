#pragma once

#include <QMatrix4x4>
#include <QVector3D>

// Orbit camera of the 3D view, in plain maths so that it can be checked without a window.
// Angles are degrees. The look-at centre is stored in the GL frame (Y up): a machine point
// (x, y, z) sits at (x, z, -y) there.
struct ViewCamera
{
    double elevation = 90;
    double azimuth = 0;
    double panX = 0; // in units of the view height
    double panY = 0;
    double zoom = 1.0;
    double distance = 100;
    QVector3D centre;

    QMatrix4x4 projection(double aspect) const;
    QMatrix4x4 view() const;

    // Mouse drag of (dx, dy) pixels from where the button went down.
    void rotateFrom(double pressElevation, double pressAzimuth, int dx, int dy);
    void panFrom(double pressPanX, double pressPanY, int dx, int dy, int width, int height);
    // One wheel step at pixel (px, py) of a width x height view, keeping that point in place.
    void zoomStep(int wheelDelta, int px, int py, int width, int height);

    // Centres on the box and backs off until it fits, with a margin; angles are kept.
    void fit(const QVector3D &minimum, const QVector3D &maximum, double aspect);
    // The default camera for an empty scene.
    void fitNothing();
};

enum class StandardView { Top, Front, Left, Isometric };

struct ViewAngles
{
    double elevation;
    double azimuth;
};

// Target angles of a standard view, chosen so that the turn from the current azimuth is
// short (targets above 360 when the camera is already past the half circle).
ViewAngles standardViewTarget(StandardView view, double currentAzimuth);

// Brings an angle into 0..360.
double wrapDegrees(double degrees);
