#pragma once

#include <QGroupBox>
#include <QPoint>

// A group box that reports mouse drags over it (in screen coordinates, so a drag keeps its
// origin while the content scrolls under the pointer) and its size.
class GroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit GroupBox(QWidget *parent = nullptr);
    explicit GroupBox(const QString &title, QWidget *parent = nullptr);

signals:
    void mouseMoved(int dx, int dy);
    void mousePressed();
    void mouseReleased();
    void resized(QSize size);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPoint m_pressPosition; // (0, 0): no press
};
