#pragma once

// Helpers for tests that paint the 3D view in a real GL context and read the pixels back.
#include "drawers/shaderdrawable.h"
#include "widgets/glwidget.h"

#include <QImage>
#include <QtTest>

// A drawable that shows exactly the lists it is given and counts its rebuilds.
class ListDrawable : public ShaderDrawable
{
public:
    QVector<VertexData> nextLines;
    QVector<VertexData> nextPoints;
    QVector<VertexData> nextTriangles;
    int rebuilds = 0;

    bool rebuildVertices() override
    {
        m_lines = nextLines;
        m_points = nextPoints;
        m_triangles = nextTriangles;
        ++rebuilds;
        return true;
    }
};

// A 400 x 300 view on white, looking straight down on the machine origin, 100 mm high.
// The overlay is drawn transparent so that only the scene shows.
inline void prepareTopView(GLWidget &view)
{
    view.resize(400, 300);
    view.setBackgroundColor(Qt::white);
    view.setTextColor(Qt::transparent);
    view.fitToDrawable(nullptr);
}

// Where a machine point lands in the view's pixels.
inline QPoint toScreen(const GLWidget &view, const QVector3D &machinePoint)
{
    const QVector3D ndc = (view.projectionMatrix() * view.viewMatrix()).map(machinePoint);
    return QPoint(int((ndc.x() + 1) / 2 * view.width()), int((1 - ndc.y()) / 2 * view.height()));
}

inline QImage paintAndRead(GLWidget &view)
{
    view.repaint();
    return view.grabFrameBuffer().convertToFormat(QImage::Format_RGB32);
}

inline int countPixels(const QImage &image, const std::function<bool(QRgb)> &matches,
                       QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += matches(image.pixel(x, y)) ? 1 : 0;
    return count;
}

inline bool isBackground(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

inline std::function<bool(QRgb)> near(const QColor &color)
{
    return [color](QRgb pixel) {
        return std::abs(qRed(pixel) - color.red()) < 40 && std::abs(qGreen(pixel) - color.green()) < 40
            && std::abs(qBlue(pixel) - color.blue()) < 40;
    };
}

// Columns of a horizontal band in which anything but the background shows.
inline int paintedColumns(const QImage &image, int top, int bottom)
{
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y <= bottom; ++y) {
            if (!isBackground(image.pixel(x, y))) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}
