#pragma once

#include "widgets/viewcamera.h"

#include <QBasicTimer>
#include <QColor>
#include <QGLWidget>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QTime>
#include <QVector3D>
#include <QVector>

class QOpenGLShaderProgram;
class ShaderDrawable;

// The 3D view: an orbit camera, the shader program shared by all drawables, the drawables
// in the order they were appended (not owned), a frame timer for repaint and view
// animations, and a text overlay over the scene. It knows nothing about G-code.
class GLWidget : public QGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    // Drawables must outlive the widget; they are drawn in the order appended.
    void appendDrawable(ShaderDrawable *drawable);
    void fitToDrawable(ShaderDrawable *drawable);
    void takeExtents(ShaderDrawable *drawable);

    void showTopView();
    void showFrontView();
    void showLeftView();
    void showIsometricView();

    int targetFps() const { return m_targetFps; }
    void setTargetFps(int fps);
    bool antialiasing() const { return m_antialiasing; }
    void setAntialiasing(bool on) { m_antialiasing = on; }
    bool msaa() const { return m_msaa; }
    void setMsaa(bool on) { m_msaa = on; }
    bool vsync() const { return m_vsync; }
    void setVsync(bool on) { m_vsync = on; }
    bool zBuffer() const { return m_zBuffer; }
    void setZBuffer(bool on) { m_zBuffer = on; }
    bool repaintEnabled() const { return m_repaintEnabled; }
    void setRepaintEnabled(bool on) { m_repaintEnabled = on; }

    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    void setParserStateText(const QString &text) { m_parserStateText = text; }
    void setSpeedStateText(const QString &text) { m_speedStateText = text; }
    void setPinStateText(const QString &text) { m_pinStateText = text; }
    void setBufferStateText(const QString &text) { m_bufferStateText = text; }
    QTime elapsedTime() const { return m_elapsedTime; }
    void setElapsedTime(const QTime &time) { m_elapsedTime = time; }
    void setEstimatedTime(const QTime &time) { m_estimatedTime = time; }

    const ViewCamera &camera() const { return m_camera; }
    bool animating() const { return m_animating; }
    int fps() const { return m_fps; }
    QVector3D extentMin() const { return m_extentMin; }
    QVector3D extentMax() const { return m_extentMax; }
    QVector3D extentSize() const { return m_extentMax - m_extentMin; }
    QMatrix4x4 projectionMatrix() const { return m_projectionMatrix; }
    QMatrix4x4 viewMatrix() const { return m_viewMatrix; }
    // Vertices of the visible drawables in the last painted frame.
    int drawnVertexCount() const { return m_drawnVertexCount; }

signals:
    void rotationChanged();
    void resized();

public slots:
    void onFramesTimer();
    void viewAnimation();

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void updateProjection();
    void updateViewMatrix();
    double aspectRatio() const;
    void startAnimation(StandardView view);
    void stopAnimation() { m_animating = false; }
    void setRenderState();
    void resetRenderState();
    int drawScene();
    void drawOverlay(QPainter &painter, int vertices);

    ViewCamera m_camera;
    double m_pressElevation = 0;
    double m_pressAzimuth = 0;
    double m_pressPanX = 0;
    double m_pressPanY = 0;
    QPoint m_pressPosition;

    QVector3D m_extentMin;
    QVector3D m_extentMax;

    bool m_antialiasing = false;
    bool m_msaa = false;
    bool m_vsync = false;
    bool m_zBuffer = false;

    int m_frames = 0;
    int m_fps = 0;
    int m_targetFps = 60;
    int m_animationStep = 0;
    QTime m_elapsedTime{0, 0, 0};
    QTime m_estimatedTime{0, 0, 0};
    QBasicTimer m_frameTimer;

    ViewAngles m_targetAngles{90, 0};
    ViewAngles m_startAngles{90, 0};
    bool m_animating = false;

    QString m_parserStateText;
    QString m_speedStateText;
    QString m_pinStateText;
    QString m_bufferStateText;
    bool m_repaintEnabled = false;

    QVector<ShaderDrawable *> m_drawables;
    QOpenGLShaderProgram *m_shaderProgram = nullptr;
    QMatrix4x4 m_projectionMatrix;
    QMatrix4x4 m_viewMatrix;
    int m_drawnVertexCount = 0;

    QColor m_backgroundColor;
    QColor m_textColor;
};
