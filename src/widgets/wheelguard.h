#pragma once

#include <QObject>

// The mouse wheel turns a slider, spin box or combo box only once the operator has clicked
// or tabbed into it. Otherwise it scrolls the panel underneath: a panel scrolled past a
// spindle slider must not send a new speed to the machine.
class WheelGuard : public QObject
{
public:
    // Installs one guard for the whole application; later calls do nothing.
    static void installOnce();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
