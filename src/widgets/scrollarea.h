#pragma once

#include <QPoint>
#include <QScrollArea>

// The column of panels: as wide as its widest group box, scrolled by dragging the panels,
// with a thin fading line at each edge beyond which content is hidden.
class ScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollArea(QWidget *parent = nullptr);

    // Installs the content; a Widget content reports its size changes to the area.
    void setWidget(QWidget *widget);

    QSize sizeHint() const override;

    // Takes the width of the widest group box of the content and makes the group boxes
    // drag the area. Run again after panels change; it never connects twice.
    void updateMinimumWidth();

    // Sets the "topBorder" and "bottomBorder" properties from the scroll state.
    void updateBorders();

public slots:
    void onContentSizeChanged(QSize newSize);
    void onVerticalScrollBarValueChanged(int newValue);
    void onScroll(int dx, int dy);
    void onPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPoint m_pressPosition; // (0, 0): no press
    int m_pressValue = 0;
    int m_contentWidth = 0;
};
