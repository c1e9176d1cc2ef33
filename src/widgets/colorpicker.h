#pragma once

#include <QColor>
#include <QWidget>

class QFrame;
class QToolButton;

// A colour swatch with a "..." button that opens the standard colour dialog.
class ColorPicker : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorSelected)

public:
    explicit ColorPicker(QWidget *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);

signals:
    // Only for a colour the operator chose in the dialog, not for setColor.
    void colorSelected(QColor color);

private slots:
    void onButtonClicked();

private:
    QColor m_color;
    QFrame *m_frame;
    QToolButton *m_button;
};
