#pragma once

#include <QWidget>

// A plain widget that reports its size, for contents whose owner follows their height.
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);

signals:
    void sizeChanged(QSize newSize);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
