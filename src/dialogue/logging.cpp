#include "dialogue/logging.h"

// Information and above stay on; a rule turns the debug lines on.
Q_LOGGING_CATEGORY(lcWindow, "mirabel.window", QtInfoMsg)
Q_LOGGING_CATEGORY(lcView, "mirabel.view", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProgram, "mirabel.program", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLink, "mirabel.link", QtInfoMsg)
