/*
 * Turns orbit angles, pan, zoom and distance into the projection and view matrices, and changes
 * them for drags, wheel steps and fitting. Pan shifts the frustum, zoom scales the scene about the
 * centre, and distance sets both the eye position and the far plane. The drag methods work from
 * the values at the button press, so repeated calls in one drag do not add up rounding errors.
 */
#include "drawers/viewcamera.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
constexpr double degreesToRadians = 0.017453292519943295;
constexpr double nearPlane = 2.0;
// 1 / tan of the half field of view (0.5 / nearPlane), times a margin of 1.3.
constexpr double fitFactor = 4 * 1.3;
constexpr double emptyDistance = 200;
} // namespace

QMatrix4x4 ViewCamera::projection(double aspect) const
{
    QMatrix4x4 matrix;
    // The window on the near plane is 1 high and aspect wide, so panX 1 moves by a whole view
    // width and panY 1 by a whole view height.
    matrix.frustum(float((panX - 0.5) * aspect), float((panX + 0.5) * aspect), float(panY - 0.5),
                   float(panY + 0.5), float(nearPlane), float(2 * distance));
    return matrix;
}

QMatrix4x4 ViewCamera::view() const
{
    const double el = elevation * degreesToRadians;
    const double az = azimuth * degreesToRadians;
    const QVector3D eye = centre
        + float(distance) * QVector3D(float(std::cos(el) * std::sin(az)), float(std::sin(el)),
                                      float(std::cos(el) * std::cos(az)));
    QVector3D up(0, float(std::cos(el)), 0);
    // At 90 degrees the usual up vector is parallel to the line of sight and lookAt has no usable
    // direction. The exact comparison works because rotateFrom clamps to exactly 90.
    if (std::abs(elevation) == 90) {
        // Looking straight down or up: let the picture turn with the azimuth.
        const double a = elevation < 0 ? az + M_PI : az;
        up = QVector3D(float(-std::sin(a)), float(std::cos(el)), float(-std::cos(a)));
    }
    up.normalize();

    QMatrix4x4 matrix;
    matrix.lookAt(eye, centre, up);
    // The matrices apply to a vertex from the last to the first: turned into the GL frame, scaled
    // about the centre, then seen from the eye. The centre is a GL point, so the scaling must stay
    // outside the rotation.
    matrix.translate(centre);
    matrix.scale(float(zoom));
    matrix.translate(-centre);
    matrix.rotate(-90, 1, 0, 0); // machine Z up becomes GL Y up
    return matrix;
}

double wrapDegrees(double degrees)
{
    // 360 is kept rather than turned into 0, and NaN or infinity passes through. Otherwise 450
    // gives 90 and -90 gives 270.
    if (!std::isfinite(degrees) || (degrees >= 0 && degrees <= 360))
        return degrees;
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : std::abs(wrapped); // abs: no negative zero
}

void ViewCamera::rotateFrom(double pressElevation, double pressAzimuth, int dx, int dy)
{
    // Two pixels turn the camera by one degree.
    azimuth = wrapDegrees(pressAzimuth - dx * 0.5);
    elevation = std::clamp(pressElevation + dy * 0.5, -90.0, 90.0);
}

void ViewCamera::panFrom(double pressPanX, double pressPanY, int dx, int dy, int width, int height)
{
    // The frustum moves against the drag, so the picture follows the mouse. The signs differ
    // because pixel rows count downwards.
    panX = pressPanX - double(dx) / width;
    panY = pressPanY + double(dy) / height;
}

void ViewCamera::zoomStep(int wheelDelta, int px, int py, int width, int height)
{
    // The limits are tested before the step, so the zoom ends a little beyond them.
    const bool zoomOut = wheelDelta < 0 && zoom > 0.1;
    const bool zoomIn = !zoomOut && wheelDelta > 0 && zoom < 10;
    if (!zoomOut && !zoomIn)
        return;
    // k is 1 minus the zoom ratio, and the pan moves by k times the cursor's offset from the
    // centre. Zooming in at the right edge with no pan gives 0 - 0.5 * -0.1 = 0.05.
    const double k = zoomOut ? 1 - 1 / 1.1 : 1 - 1.1;
    panX -= (panX + double(px) / width - 0.5) * k;
    panY += (double(py) / height - 0.5 - panY) * k;
    zoom = zoomOut ? zoom / 1.1 : zoom * 1.1;
}

void ViewCamera::fit(const QVector3D &minimum, const QVector3D &maximum, double aspect)
{
    const QVector3D size = maximum - minimum;
    const double halfZ = size.z() / 2.0;
    // Half the height is added because the top of the box is nearer to the eye when seen from
    // above. A box of 100 x 50 x 10 at aspect 1 gives dX = 5 + 50 * 5.2 = 265 and dY = 135, so 265
    // is taken.
    const double dX = halfZ + size.x() / 2.0 * fitFactor / aspect;
    const double dY = halfZ + size.y() / 2.0 * fitFactor;
    distance = std::max(dX, dY);
    // A box that is a single point has no size to fit.
    if (distance == 0)
        distance = emptyDistance;
    centre = QVector3D(minimum.x() + size.x() / 2, float(minimum.z() + halfZ), -(minimum.y() + size.y() / 2));
    panX = panY = 0;
    zoom = 1;
}

void ViewCamera::fitNothing()
{
    distance = emptyDistance;
    centre = QVector3D();
    panX = panY = 0;
    zoom = 1;
}

ViewAngles standardViewTarget(StandardView view, double currentAzimuth)
{
    switch (view) {
    case StandardView::Top:
        // 360 and 0 are the same view; from azimuth 200 the turn to 360 is 160 degrees instead of
        // 200.
        return {90, currentAzimuth > 180 ? 360.0 : 0.0};
    case StandardView::Front:
        return {0, currentAzimuth > 180 ? 360.0 : 0.0};
    case StandardView::Left:
        return {0, currentAzimuth > 270 ? 450.0 : 90.0};
    case StandardView::Isometric:
        break;
    }
    return {45, currentAzimuth > 180 ? 405.0 : 45.0};
}
