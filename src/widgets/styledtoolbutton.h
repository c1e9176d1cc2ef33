#pragma once

#include <QColor>
#include <QToolButton>

// A tool button that paints itself: a rounded frame lit when hovered, pressed or checked,
// a body in its back colour, and either its icon or its text (never both).
class StyledToolButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor foreColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor)

public:
    explicit StyledToolButton(QWidget *parent = nullptr);

    QColor backColor() const;
    void setBackColor(const QColor &color);

    QColor foreColor() const;
    void setForeColor(const QColor &color);

    QColor highlightColor() const;
    void setHighlightColor(const QColor &color);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);
    void paintFrame(QPainter &painter, bool active) const;
    void paintEdges(QPainter &painter, bool active) const;
    void paintBody(QPainter &painter) const;
    void paintContent(QPainter &painter, bool active);

    bool m_hovered = false;
    QColor m_backColor;
    QColor m_foreColor;
    QColor m_highlightColor;
};
