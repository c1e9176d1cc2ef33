#pragma once

#include <QDebug>
#include <QLoggingCategory>

// The program's own diagnostics. Their debug lines are off unless asked for, so that an
// operator who starts the program from a terminal sees only what matters:
//     QT_LOGGING_RULES="mirabel.*.debug=true" mirabel
Q_DECLARE_LOGGING_CATEGORY(lcWindow)    // mirabel.window: the main window and its dialogs
Q_DECLARE_LOGGING_CATEGORY(lcView)      // mirabel.view: the 3D view and its drawers
Q_DECLARE_LOGGING_CATEGORY(lcProgram)   // mirabel.program: parsing and the heightmap geometry
Q_DECLARE_LOGGING_CATEGORY(lcLink)      // mirabel.link: the serial and network link
