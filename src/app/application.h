#pragma once

class QApplication;
class QString;

// Process-wide set-up done once before the main window exists: default GL format,
// translations, application version and the base style sheet rule.
void setupApplication(QApplication &app);

// Registers the compiled-in images and shaders; the libraries are static, so the
// resource initialisers must be pulled in explicitly.
void initMirabelResources();

// The version every executable reports.
QString mirabelVersion();

// The translations folder beside the executable, or the installed data folder when the
// program runs from an installation with none beside it.
QString translationsFolderFor(const QString &applicationFolder);

// The language the window speaks under a system language ("de", "zh", ...): its own when
// the folder has a translation for it or when it is the source language, else English.
QString windowLanguage(const QString &systemLanguage, const QString &folder);

// Loads "<folder><baseName>_<language>.qm" into a translator installed on the application.
// Returns false, leaving nothing behind, when the file is missing or does not load.
bool installTranslation(QApplication &app, const QString &folder, const QString &baseName,
                        const QString &language);
