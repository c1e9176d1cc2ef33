/*
 * Sets up the application-wide state: resources, OpenGL format, translations, version and font
 * size. The translations folder is resolved first, because the choice of window language looks for
 * files in it. A missing translation file is skipped without an error.
 */
#include "application.h"
#include "dialogue/logging.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGLFormat>
#include <QLocale>
#include <QTranslator>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays at global scope.
void initMirabelResources()
{
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(shaders);
}

bool installTranslation(QApplication &app, const QString &folder, const QString &baseName,
                        const QString &language)
{
    const QString fileName = folder + baseName + QStringLiteral("_") + language + QStringLiteral(".qm");
    if (!QFile::exists(fileName))
        return false;
    // The application owns the translator, which must outlive its installation; one that fails to
    // load is deleted at once.
    auto *translator = new QTranslator(&app);
    if (!translator->load(fileName)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

QString translationsFolderFor(const QString &applicationFolder)
{
    const QString beside = applicationFolder + QStringLiteral("/translations/");
    if (QFileInfo(beside).isDir())
        return beside;
    // cleanPath() strips a trailing slash, and callers append file names directly, so it is added
    // back.
    return QDir::cleanPath(applicationFolder + QStringLiteral("/") + QStringLiteral(MIRABEL_INSTALLED_TRANSLATIONS))
           + QStringLiteral("/");
}

// The source texts are Chinese; every other operator reads the window in English unless
// there is a translation for their own language.
QString windowLanguage(const QString &systemLanguage, const QString &folder)
{
    if (systemLanguage == QLatin1String("zh"))
        return systemLanguage;
    const QString own = folder + QStringLiteral("mirabel_") + systemLanguage + QStringLiteral(".qm");
    return QFile::exists(own) ? systemLanguage : QStringLiteral("en");
}

QString mirabelVersion()
{
    return QStringLiteral(MIRABEL_VERSION);
}

void setupApplication(QApplication &app)
{
    initMirabelResources();

    QGLFormat glFormat = QGLFormat::defaultFormat();
    glFormat.setSampleBuffers(true);
    glFormat.setSamples(8);
    // Applies only to OpenGL widgets created afterwards, so this must run before them.
    QGLFormat::setDefaultFormat(glFormat);

    const QString translationsFolder = translationsFolderFor(QApplication::applicationDirPath());
    // A system locale of "de_DE" gives "de", which is kept if mirabel_de.qm is in the folder and
    // otherwise becomes "en".
    const QString language = windowLanguage(QLocale::system().name().left(2), translationsFolder);
    qCDebug(lcWindow) << "locale:" << QLocale::system().name() << "window language:" << language;
    installTranslation(app, translationsFolder, QApplication::applicationDisplayName(), language);
    installTranslation(app, translationsFolder, QStringLiteral("qt"), language);

    QApplication::setApplicationVersion(mirabelVersion());
    // Appended, so that a style sheet set earlier is kept.
    app.setStyleSheet(app.styleSheet() + QStringLiteral("QWidget {font-size: 8pt}"));
}
