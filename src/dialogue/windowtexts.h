#pragma once

#include <QCoreApplication>

// The texts that the window's pure units compose are the window's own: they are translated
// in its context, and the translation tools find them there.
struct WindowTexts
{
    Q_DECLARE_TR_FUNCTIONS(frmMain)
};
