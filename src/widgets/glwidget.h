#pragma once

#include "drawers/viewcamera.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QColor>
#include <QGLWidget>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QStringList>
#include <QTime>
#include <QVector3D>
#include <QVector>

#include <algorithm>
#include <memory>

class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class ShaderDrawable;

// The 3D view: an orbit camera, the shader program shared by all drawables, the drawables
// in the order they were appended (not owned), a frame timer for repaint and view
// animations, and a text overlay over the scene. It knows nothing about G-code.
// The overlay's text colour: the chosen one where it stands out from the background, else
// black on a light background and white on a dark one, so a dark desktop keeps it readable.
QColor readableTextColor(const QColor &background, const QColor &text);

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
    // The largest share of the window thread's time that painting may take (1: no limit). A
    // frame that costs more waits until its cost is that share of the time since the last one.
    void setPaintShare(double share) { m_paintShare = std::clamp(share, 0.001, 1.0); }
    // When the next frame may start (ns on the view's paint clock), given the last one.
    static qint64 nextFrameDueNs(qint64 lastFrameStart, qint64 lastFrameCost, double paintShare)
    {
        return lastFrameStart + qint64(double(lastFrameCost) / std::clamp(paintShare, 0.001, 1.0));
    }
    struct FrameTiming
    {
        qint64 startNs = 0; // on the view's paint clock
        qint64 costNs = 0;
    };
    FrameTiming lastFrameTiming() const { return {m_lastFrameStart, m_lastFrameCost}; }
    bool antialiasing() const { return m_antialiasing; }
    void setAntialiasing(bool on) { changeValue(m_antialiasing, on); }
    bool msaa() const { return m_msaa; }
    void setMsaa(bool on) { changeValue(m_msaa, on); }
    bool vsync() const { return m_vsync; }
    void setVsync(bool on) { changeValue(m_vsync, on); }
    bool zBuffer() const { return m_zBuffer; }
    void setZBuffer(bool on) { changeValue(m_zBuffer, on); }
    // A tick repaints only when something shown has changed: the camera, a drawable (one that
    // asks for an upload, or shows or hides, or changes its line width or point size), an
    // overlay text or an animation step. The frame rate is the upper limit.
    bool repaintEnabled() const { return m_repaintEnabled; }
    void setRepaintEnabled(bool on) { m_repaintEnabled = on; }

    void setBackgroundColor(const QColor &color) { changeValue(m_backgroundColor, color); }
    void setTextColor(const QColor &color) { changeValue(m_textColor, color); }
    void setParserStateText(const QString &text) { changeValue(m_parserStateText, text); }
    void setSpeedStateText(const QString &text) { changeValue(m_speedStateText, text); }
    void setPinStateText(const QString &text) { changeValue(m_pinStateText, text); }
    void setBufferStateText(const QString &text) { changeValue(m_bufferStateText, text); }
    QTime elapsedTime() const { return m_elapsedTime; }
    // The overlay shows whole seconds: a report's milliseconds alone change nothing shown.
    void setElapsedTime(const QTime &time) { changeValue(m_elapsedTime, time, wholeSeconds(time) != wholeSeconds(m_elapsedTime)); }
    QTime estimatedTime() const { return m_estimatedTime; }
    void setEstimatedTime(const QTime &time) { changeValue(m_estimatedTime, time, wholeSeconds(time) != wholeSeconds(m_estimatedTime)); }
    // An estimate longer than the clock holds shows as over its largest time.
    void setEstimateBeyondClock(bool beyond) { changeValue(m_estimateBeyondClock, beyond); }
    QString estimatedTimeText() const;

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
    // Frames painted since construction, for measuring what the view costs.
    int paintedFrameCount() const { return m_paintedFrames; }
    // Frames the view asked for because its scene changed; paints the window system asks for
    // (a window uncovered) are not among them.
    int requestedFrameCount() const { return m_requestedFrames; }
    // How often the image of the large drawables was drawn anew (the frames between only
    // compose it with what changed since).
    int cachedImageBuildCount() const { return m_cacheBuilds; }

    // The overlay's texts as the next frame paints them: the extent lines in the bottom left
    // corner, the three status lines in the top left, and in the bottom right the job times,
    // the buffer use, the vertices of the last frame and the frame rate.
    struct OverlayTexts
    {
        QStringList extents;
        QStringList status;
        QStringList right;
    };
    OverlayTexts overlayTexts() const;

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
    // The look of a drawable outside its vertices, compared between frames.
    struct DrawableLook
    {
        bool visible = false;
        double lineWidth = 0;
        double pointSize = 0;
        bool operator==(const DrawableLook &other) const
        {
            return visible == other.visible && lineWidth == other.lineWidth && pointSize == other.pointSize;
        }
    };

    template<typename T>
    void changeValue(T &member, const T &value)
    {
        changeValue(member, value, !(member == value));
    }
    template<typename T>
    void changeValue(T &member, const T &value, bool shownDifferently)
    {
        member = value;
        m_sceneChanged = m_sceneChanged || shownDifferently;
    }
    static QTime wholeSeconds(const QTime &time) { return time.isValid() ? time.addMSecs(-time.msec()) : time; }
    QVector<DrawableLook> drawableLooks() const;
    bool sceneChanged() const;
    bool frameDue() const;
    double ticksPerSecond() const;

    void updateProjection();
    void updateViewMatrix();
    double aspectRatio() const;
    void startAnimation(StandardView view);
    void stopAnimation() { m_animating = false; }
    void setRenderState();
    void resetRenderState();
    void enableSmoothing();
    // The cached image of the cacheable drawables: what makes it stale, and its use.
    struct CacheKey
    {
        QMatrix4x4 matrix;
        QSize size;
        QColor background;
        bool antialiasing = false;
        bool msaa = false;
        bool zBuffer = false;
        QVector<int> generations;    // of the cacheable drawables, -1 for the others
        QVector<DrawableLook> looks;
        bool operator==(const CacheKey &other) const;
    };
    CacheKey cacheKey() const;
    bool cacheWanted() const;
    bool cacheStale() const;
    void uploadDrawables();
    void buildCachedImage();
    void drawIntoCachedImage(bool whole);
    int composeFrame();
    void drawCachedImage();
    int drawScene();
    void drawOverlay(QPainter &painter);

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
    bool m_estimateBeyondClock = false;
    QBasicTimer m_frameTimer;

    ViewAngles m_targetAngles{90, 0};
    ViewAngles m_startAngles{90, 0};
    bool m_animating = false;

    QString m_parserStateText;
    QString m_speedStateText;
    QString m_pinStateText;
    QString m_bufferStateText;
    bool m_repaintEnabled = false;
    bool m_sceneChanged = true;
    QVector<DrawableLook> m_paintedLooks;
    int m_paintedFrames = 0;
    int m_requestedFrames = 0;
    double m_paintShare = 1;
    QElapsedTimer m_paintClock;
    qint64 m_lastFrameStart = 0;   // ns on m_paintClock
    qint64 m_lastFrameCost = 0;    // ns

    QVector<ShaderDrawable *> m_drawables;
    QOpenGLShaderProgram *m_shaderProgram = nullptr;
    QMatrix4x4 m_projectionMatrix;
    QMatrix4x4 m_viewMatrix;
    int m_drawnVertexCount = 0;
    std::unique_ptr<QOpenGLFramebufferObject> m_cacheImage;     // textured, drawn every frame
    std::unique_ptr<QOpenGLFramebufferObject> m_cacheSamples;   // multisampled, resolved into the image
    std::unique_ptr<ShaderDrawable> m_cacheQuad;
    CacheKey m_cacheKey;
    int m_cacheBuilds = 0;
    int m_cacheSampleCount = 0;   // asked for the image's buffers

    QColor m_backgroundColor;
    QColor m_textColor;
};
