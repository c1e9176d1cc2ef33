#include "widgets/glwidget.h"

#include "drawers/shaderdrawable.h"
#include "dialogue/logging.h"

#include <QDebug>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#ifndef GL_PROGRAM_POINT_SIZE
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif

namespace {

QPoint roundedPosition(const QPointF &position)
{
    return QPoint(qRound(position.x()), qRound(position.y()));
}

QVector3D withoutNan(const QVector3D &vector)
{
    auto finiteOrZero = [](float value) { return std::isnan(value) ? 0.0f : value; };
    return QVector3D(finiteOrZero(vector.x()), finiteOrZero(vector.y()), finiteOrZero(vector.z()));
}

QString extentLine(const char *axis, double minimum, double maximum)
{
    return QStringLiteral("%1: %2 ... %3")
        .arg(QLatin1String(axis))
        .arg(minimum, 0, 'f', 3)
        .arg(maximum, 0, 'f', 3);
}

// The cached image laid over the whole view: two triangles in clip coordinates.
class ImageQuad : public ShaderDrawable
{
public:
    bool rebuildVertices() override
    {
        const QVector3D white(1, 1, 1);
        const auto corner = [&](float x, float y) { return VertexData::textured({x, y, 0}, white, (x + 1) / 2, (y + 1) / 2); };
        m_triangles = {corner(-1, -1), corner(1, 1), corner(-1, 1), corner(-1, -1), corner(1, -1), corner(1, 1)};
        return true;
    }
};

} // namespace

GLWidget::GLWidget(QWidget *parent)
    : QGLWidget(parent)
{
    updateProjection();
    updateViewMatrix();
    m_paintClock.start();
    QTimer::singleShot(1000, this, &GLWidget::onFramesTimer);
}

GLWidget::~GLWidget()
{
    m_frameTimer.stop();
    if (m_shaderProgram) {
        makeCurrent();
        m_cacheQuad.reset();
        m_cacheImage.reset();
        m_cacheSamples.reset();
        delete m_shaderProgram;
        doneCurrent();
    }
}

void GLWidget::appendDrawable(ShaderDrawable *drawable)
{
    m_drawables.append(drawable);
    m_sceneChanged = true;
}

QVector<GLWidget::DrawableLook> GLWidget::drawableLooks() const
{
    QVector<DrawableLook> looks;
    looks.reserve(m_drawables.size());
    for (const ShaderDrawable *drawable : m_drawables)
        looks.append({drawable->visible(), drawable->lineWidth(), drawable->pointSize()});
    return looks;
}

bool GLWidget::sceneChanged() const
{
    if (m_sceneChanged)
        return true;
    for (const ShaderDrawable *drawable : m_drawables) {
        if (drawable->needsUpload())
            return true;
    }
    return drawableLooks() != m_paintedLooks;
}

double GLWidget::aspectRatio() const
{
    return double(width()) / std::max(1, height());
}

void GLWidget::updateProjection()
{
    changeValue(m_projectionMatrix, m_camera.projection(aspectRatio()));
}

void GLWidget::updateViewMatrix()
{
    changeValue(m_viewMatrix, m_camera.view());
}

void GLWidget::takeExtents(ShaderDrawable *drawable)
{
    changeValue(m_extentMin, withoutNan(drawable->extentMin()));
    changeValue(m_extentMax, withoutNan(drawable->extentMax()));
}

void GLWidget::fitToDrawable(ShaderDrawable *drawable)
{
    stopAnimation();
    if (drawable) {
        takeExtents(drawable);
        m_camera.fit(m_extentMin, m_extentMax, aspectRatio());
    } else {
        changeValue(m_extentMin, QVector3D());
        changeValue(m_extentMax, QVector3D());
        m_camera.fitNothing();
    }
    updateProjection();
    updateViewMatrix();
}

void GLWidget::startAnimation(StandardView view)
{
    m_targetAngles = standardViewTarget(view, m_camera.azimuth);
    m_startAngles = {m_camera.elevation, m_camera.azimuth};
    m_animationStep = 0;
    m_animating = true;
}

void GLWidget::showTopView()
{
    startAnimation(StandardView::Top);
}

void GLWidget::showFrontView()
{
    startAnimation(StandardView::Front);
}

void GLWidget::showLeftView()
{
    startAnimation(StandardView::Left);
}

void GLWidget::showIsometricView()
{
    startAnimation(StandardView::Isometric);
}

// The animation advances one step a tick. The painted frames counted in the last second are no
// measure of that rate: while nothing changes the view paints nothing.
double GLWidget::ticksPerSecond() const
{
    return m_frameTimer.isActive() ? 1000.0 / std::max(1, 1000 / m_targetFps) : 0;
}

void GLWidget::viewAnimation()
{
    // About 0.2 s at the frame timer's rate; before the timer runs t is not finite and the
    // view reaches its target within two ticks.
    const double t = m_animationStep / (ticksPerSecond() * 0.2);
    ++m_animationStep;
    if (t >= 1)
        m_animating = false;
    const double v = QEasingCurve(QEasingCurve::OutExpo).valueForProgress(t);
    m_camera.elevation = m_startAngles.elevation + v * (m_targetAngles.elevation - m_startAngles.elevation);
    m_camera.azimuth = m_startAngles.azimuth + v * (m_targetAngles.azimuth - m_startAngles.azimuth);
    updateViewMatrix();
}

void GLWidget::setTargetFps(int fps)
{
    if (fps <= 0)
        return;
    m_targetFps = fps;
    m_frameTimer.stop();
    // Also with vsync: a 0 ms timer would spin while nothing changes; the swap interval still
    // paces the frames that are painted.
    m_frameTimer.start(1000 / fps, Qt::PreciseTimer, this);
}

// The rate alone is no reason to paint: showing it would be a frame of its own, counted in the
// next second. The overlay shows it with the next frame painted for a change.
void GLWidget::onFramesTimer()
{
    m_fps = m_frames;
    m_frames = 0;
    QTimer::singleShot(1000, this, &GLWidget::onFramesTimer);
}

void GLWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimer.timerId()) {
        QGLWidget::timerEvent(event);
        return;
    }
    if (m_animating)
        viewAnimation();
    if (m_repaintEnabled && sceneChanged() && frameDue()) {
        ++m_requestedFrames;
        update();
    }
}

bool GLWidget::frameDue() const
{
    return m_paintClock.nsecsElapsed() >= nextFrameDueNs(m_lastFrameStart, m_lastFrameCost, m_paintShare);
}

void GLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    m_shaderProgram = new QOpenGLShaderProgram();
    m_shaderProgram->addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/shaders/vshader.glsl"));
    m_shaderProgram->addShaderFromSourceFile(QOpenGLShader::Fragment, QStringLiteral(":/shaders/fshader.glsl"));
    m_shaderProgram->link();
    qCDebug(lcView) << "shader program created";
}

void GLWidget::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
    m_sceneChanged = true;
    updateProjection();
    emit resized();
}

void GLWidget::setRenderState()
{
    glClearColor(GLfloat(m_backgroundColor.redF()), GLfloat(m_backgroundColor.greenF()),
                 GLfloat(m_backgroundColor.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    enableSmoothing();
    if (m_zBuffer)
        glEnable(GL_DEPTH_TEST);
}

void GLWidget::enableSmoothing()
{
    glEnable(GL_PROGRAM_POINT_SIZE);
#ifndef QT_OPENGL_ES_2
    if (m_antialiasing) {
        if (m_msaa) {
            glEnable(GL_MULTISAMPLE);
        } else {
            glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
            glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
            glEnable(GL_LINE_SMOOTH);
            glEnable(GL_POINT_SMOOTH);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        }
    }
#endif
}

void GLWidget::resetRenderState()
{
    glDisable(GL_DEPTH_TEST);
#ifndef QT_OPENGL_ES_2
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_LINE_SMOOTH);
#endif
    glDisable(GL_BLEND);
}

// Uploads first and draws afterwards, so that every drawable of a frame sees the same state.
int GLWidget::drawScene()
{
    if (!m_shaderProgram)
        return 0;
    m_shaderProgram->bind();
    uploadDrawables();
    int vertices = 0;
    for (ShaderDrawable *drawable : qAsConst(m_drawables)) {
        drawable->draw(m_shaderProgram);
        if (drawable->visible())
            vertices += drawable->vertexCount();
    }
    m_shaderProgram->release();
    return vertices;
}

void GLWidget::paintEvent(QPaintEvent *)
{
    if (!isValid())
        return; // no GL context (the offscreen platform): painting would crash, so the view stays blank
    m_lastFrameStart = m_paintClock.nsecsElapsed();
    {
        QPainter painter(this);
        painter.beginNativePainting();
        if (cacheWanted()) {
            m_drawnVertexCount = composeFrame();
        } else {
            setRenderState();
            m_drawnVertexCount = drawScene();
            resetRenderState();
        }
        painter.endNativePainting();
        drawOverlay(painter);
    } // the painter's end swaps the buffers, which waits for the frame to be drawn
    m_lastFrameCost = m_paintClock.nsecsElapsed() - m_lastFrameStart;
    ++m_frames;
    ++m_paintedFrames;
    m_sceneChanged = false;
    m_paintedLooks = drawableLooks();
}

GLWidget::OverlayTexts GLWidget::overlayTexts() const
{
    const QVector3D size = extentSize();
    OverlayTexts texts;
    texts.extents = QStringList{extentLine("X", m_extentMin.x(), m_extentMax.x()),
                                extentLine("Y", m_extentMin.y(), m_extentMax.y()),
                                extentLine("Z", m_extentMin.z(), m_extentMax.z()),
                                QStringLiteral("%1 / %2 / %3")
                                    .arg(size.x(), 0, 'f', 3)
                                    .arg(size.y(), 0, 'f', 3)
                                    .arg(size.z(), 0, 'f', 3)};
    texts.status = QStringList{m_parserStateText, m_speedStateText, m_pinStateText};
    const QString times = m_elapsedTime.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" / ") + estimatedTimeText();
    texts.right = QStringList{times, m_bufferStateText, tr("Vertices: %1").arg(m_drawnVertexCount),
                              QStringLiteral("FPS: %1").arg(m_fps)};
    return texts;
}

namespace {

// The brightness the eye sees (0 to 255): green counts most, blue least.
int perceivedLightness(const QColor &color)
{
    return (299 * color.red() + 587 * color.green() + 114 * color.blue()) / 1000;
}

} // namespace

QColor readableTextColor(const QColor &background, const QColor &text)
{
    // Half the range apart reads well on any screen.
    constexpr int enoughContrast = 128;
    const int backgroundLightness = perceivedLightness(background);
    if (qAbs(perceivedLightness(text) - backgroundLightness) >= enoughContrast)
        return text;
    return backgroundLightness < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void GLWidget::drawOverlay(QPainter &painter)
{
    painter.setPen(readableTextColor(m_backgroundColor, m_textColor));
    const QFontMetrics metrics = painter.fontMetrics();
    const int y0 = height() - 60;
    const int fh = metrics.height();
    const OverlayTexts texts = overlayTexts();

    int y = y0;
    for (const QString &text : texts.extents) {
        painter.drawText(QPoint(10, y), text);
        y += 15;
    }
    y = fh + 10;
    for (const QString &text : texts.status) {
        painter.drawText(QPoint(10, y), text);
        y += fh;
    }
    y = y0;
    for (const QString &text : texts.right) {
        painter.drawText(QPoint(width() - metrics.horizontalAdvance(text) - 10, y), text);
        y += 15;
    }
}

void GLWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = roundedPosition(event->localPos());
    m_pressElevation = m_camera.elevation;
    m_pressAzimuth = m_camera.azimuth;
    m_pressPanX = m_camera.panX;
    m_pressPanY = m_camera.panY;
}

void GLWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint delta = roundedPosition(event->localPos()) - m_pressPosition;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const Qt::MouseButtons buttons = event->buttons();

    if ((buttons & Qt::MiddleButton && !shift) || buttons & Qt::LeftButton) {
        stopAnimation();
        m_camera.rotateFrom(m_pressElevation, m_pressAzimuth, delta.x(), delta.y());
        updateViewMatrix();
        emit rotationChanged();
    }
    if ((buttons & Qt::MiddleButton && shift) || buttons & Qt::RightButton) {
        m_camera.panFrom(m_pressPanX, m_pressPanY, delta.x(), delta.y(), std::max(1, width()),
                         std::max(1, height()));
        updateProjection();
    }
}

void GLWidget::wheelEvent(QWheelEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    const QPoint position = roundedPosition(event->position());
#else
    const QPoint position = roundedPosition(event->posF());
#endif
    m_camera.zoomStep(event->angleDelta().y(), position.x(), position.y(), width(), std::max(1, height()));
    updateProjection();
    updateViewMatrix();
}

QString GLWidget::estimatedTimeText() const
{
    const QString clock = m_estimatedTime.toString(QStringLiteral("hh:mm:ss"));
    return m_estimateBeyondClock ? QStringLiteral("> ") + clock : clock;
}

void GLWidget::uploadDrawables()
{
    m_shaderProgram->setUniformValue("mvp_matrix", m_projectionMatrix * m_viewMatrix);
    m_shaderProgram->setUniformValue("mv_matrix", m_viewMatrix);
    for (ShaderDrawable *drawable : qAsConst(m_drawables)) {
        if (drawable->needsUpload())
            drawable->uploadGeometry(m_shaderProgram);
    }
}

// ---- The cached image
//
// Drawing a large toolpath costs a software renderer about a tenth of a second, while a job
// changes only the colour of a few lines and the tool's place between frames. So the
// cacheable drawables are drawn once into an image for the current camera, size and looks;
// the lines recoloured since are drawn into the image; a frame lays the image down and draws
// the small drawables (tool, origin, marker) over it as before.

bool GLWidget::CacheKey::operator==(const CacheKey &other) const
{
    return matrix == other.matrix && size == other.size && background == other.background
           && antialiasing == other.antialiasing && msaa == other.msaa && zBuffer == other.zBuffer
           && generations == other.generations && looks == other.looks;
}

GLWidget::CacheKey GLWidget::cacheKey() const
{
    CacheKey key;
    key.matrix = m_projectionMatrix * m_viewMatrix;
    key.size = size();
    key.background = m_backgroundColor;
    key.antialiasing = m_antialiasing;
    key.msaa = m_msaa;
    key.zBuffer = m_zBuffer;
    for (const ShaderDrawable *drawable : m_drawables)
        key.generations.append(drawable->cacheable() ? drawable->generation() : -1);
    key.looks = drawableLooks();
    return key;
}

bool GLWidget::cacheWanted() const
{
    if (!m_shaderProgram || !QOpenGLFramebufferObject::hasOpenGLFramebufferObjects())
        return false;
    return std::any_of(m_drawables.cbegin(), m_drawables.cend(),
                       [](const ShaderDrawable *drawable) { return drawable->cacheable() && drawable->visible(); });
}

bool GLWidget::cacheStale() const
{
    return !m_cacheImage || !(cacheKey() == m_cacheKey);
}

void GLWidget::buildCachedImage()
{
    const QSize pixels = size() * devicePixelRatioF();
    // Multisampled exactly when the view's own frame is, so the image looks as a direct frame would.
    const int samples = m_antialiasing && m_msaa && format().sampleBuffers() ? format().samples() : 0;
    if (!m_cacheImage || m_cacheImage->size() != pixels || m_cacheSampleCount != samples) {
        m_cacheSampleCount = samples;
        m_cacheSamples.reset();
        QOpenGLFramebufferObjectFormat fboFormat;
        fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        m_cacheImage = std::make_unique<QOpenGLFramebufferObject>(pixels, fboFormat);
        // Multisampling goes into a buffer of its own, resolved into the image.
        if (samples > 0 && QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
            fboFormat.setSamples(samples);
            m_cacheSamples = std::make_unique<QOpenGLFramebufferObject>(pixels, fboFormat);
        }
    }
    drawIntoCachedImage(true);
    m_cacheKey = cacheKey();
    ++m_cacheBuilds;
}

// The whole image anew, or only the lines recoloured since: those are drawn over it in
// their new colour and then belong to it, so a frame never draws them again.
void GLWidget::drawIntoCachedImage(bool whole)
{
    if (!whole && std::none_of(m_drawables.cbegin(), m_drawables.cend(), [](const ShaderDrawable *drawable) {
            return drawable->cacheable() && drawable->hasRecolouredLines();
        }))
        return;
    QOpenGLFramebufferObject *target = m_cacheSamples ? m_cacheSamples.get() : m_cacheImage.get();
    target->bind();
    glViewport(0, 0, target->width(), target->height());
    if (whole) {
        setRenderState();
    } else {
        enableSmoothing();
        if (m_zBuffer)
            glEnable(GL_DEPTH_TEST);
        // The lines lie at the depth they were drawn at before.
        glDepthFunc(GL_LEQUAL);
    }
    for (ShaderDrawable *drawable : qAsConst(m_drawables)) {
        if (!drawable->cacheable())
            continue;
        if (whole)
            drawable->draw(m_shaderProgram);
        else
            drawable->drawRecolouredLines(m_shaderProgram);
        drawable->forgetRecolouredLines();
    }
    glDepthFunc(GL_LESS);
    resetRenderState();
    target->release();
    if (m_cacheSamples)
        QOpenGLFramebufferObject::blitFramebuffer(m_cacheImage.get(), m_cacheSamples.get());
    glViewport(0, 0, target->width(), target->height());
}

int GLWidget::composeFrame()
{
    m_shaderProgram->bind();
    uploadDrawables();
    if (cacheStale())
        buildCachedImage();
    else
        drawIntoCachedImage(false);

    glClearColor(GLfloat(m_backgroundColor.redF()), GLfloat(m_backgroundColor.greenF()),
                 GLfloat(m_backgroundColor.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawCachedImage();

    m_shaderProgram->setUniformValue("mvp_matrix", m_projectionMatrix * m_viewMatrix);
    m_shaderProgram->setUniformValue("mv_matrix", m_viewMatrix);
    enableSmoothing();
    if (m_zBuffer)
        glEnable(GL_DEPTH_TEST);
    int vertices = 0;
    for (ShaderDrawable *drawable : qAsConst(m_drawables)) {
        if (!drawable->cacheable())
            drawable->draw(m_shaderProgram);
        if (drawable->visible())
            vertices += drawable->vertexCount();
    }
    resetRenderState();
    m_shaderProgram->release();
    return vertices;
}

// Copied as it is: no blending, no depth, so the image is the frame's background.
void GLWidget::drawCachedImage()
{
    if (!m_cacheQuad)
        m_cacheQuad = std::make_unique<ImageQuad>();
    const QMatrix4x4 identity;
    m_shaderProgram->setUniformValue("mvp_matrix", identity);
    m_shaderProgram->setUniformValue("mv_matrix", identity);
    if (m_cacheQuad->needsUpload())
        m_cacheQuad->uploadGeometry(m_shaderProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_cacheImage->texture());
    m_shaderProgram->setUniformValue("texture", 0);
    m_cacheQuad->draw(m_shaderProgram);
    glBindTexture(GL_TEXTURE_2D, 0);
}
