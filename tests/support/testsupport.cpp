#include "testsupport.h"

#include "app/application.h"
#include "dialogue/jobjournal.h"
#include "handwheel/toolsetter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <memory>

namespace mirabel::test {

namespace {
std::unique_ptr<QTemporaryDir> configFolder;
}

void isolateSettings()
{
    // Test mode puts the configuration under the home folder (~/.qttest/config), whatever
    // XDG_CONFIG_HOME says, so the home folder itself moves into the temporary folder.
    configFolder = std::make_unique<QTemporaryDir>();
    qputenv("HOME", configFolder->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (configFolder->path() + QStringLiteral("/.config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // test.ini goes beside the executable: the test executables' folder is shared by all.
    const QString applicationFolder = configFolder->path() + QStringLiteral("/application");
    QDir().mkpath(applicationFolder);
    ToolSetterFile::setApplicationFolder(applicationFolder);
}

QString isolatedApplicationFolder()
{
    return ToolSetterFile::applicationFolder();
}

QString isolatedConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString settingsFilePath()
{
    return isolatedConfigFolder() + QStringLiteral("/settings.ini");
}

void forgetSavedSettings()
{
    QFile::remove(settingsFilePath());
    QFile::remove(JobJournalFile::defaultPath());
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(1);
    }
    return true;
}

QString corpusFolder()
{
    const QString folder = QDir::cleanPath(QStringLiteral(MIRABEL_SHARED_DIR) + QStringLiteral("/corpus"));
    return QDir(folder).exists() ? folder : QString();
}

int runTests(QObject &testObject, int argc, char **argv)
{
    initMirabelResources();
    // The program's debug lines stay on in the tests: some check that a diagnostic is written.
    QLoggingCategory::setFilterRules(QStringLiteral("mirabel.*.debug=true"));
    return QTest::qExec(&testObject, argc, argv);
}

} // namespace mirabel::test

void mirabel::test::dropOnWindow(QWidget *window, QMimeData &data)
{
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
}
