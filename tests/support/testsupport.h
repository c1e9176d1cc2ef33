#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class QMimeData;

namespace mirabel::test {

// Points the per-user configuration at a fresh temporary folder for the life of the
// process, so no test reads or writes the operator's own settings.
void isolateSettings();

// The application's configuration folder inside the isolated home (settings.ini goes there).
QString isolatedConfigFolder();

// The folder the windows take for the executable's folder, where test.ini is kept.
QString isolatedApplicationFolder();

// The settings file every window reads at construction and writes when it goes.
QString settingsFilePath();

// Removes the settings file and the job journal, so that the next window starts from the
// defaults and offers no job back, whatever the previous one saved.
void forgetSavedSettings();

// Processes events until condition() holds or timeoutMs passes; returns the last result.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// The child of root named name; a missing widget ends the test run, since every later
// check on it would be meaningless.
template<typename T>
T *findWidget(QObject *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no widget %s", name);
    return found;
}

// Drags data onto the window and drops it, as a drag from a file manager or an editor does:
// the drop goes where the drag's entry was accepted.
void dropOnWindow(QWidget *window, QMimeData &data);

// The shared corpus of real programs beside the checkout, or empty when it is absent.
QString corpusFolder();

// Resolves a file of the corpus; skips the calling test with a clear message when the
// corpus is not there (a user's clone has none).
#define MIRABEL_REQUIRE_CORPUS_FILE(variable, fileName)                                        \
    const QString variable = mirabel::test::corpusFolder() + QStringLiteral("/") + fileName;   \
    if (mirabel::test::corpusFolder().isEmpty() || !QFile::exists(variable))                   \
        QSKIP("the shared program corpus is not beside this checkout");

// Sets up what every test process needs before the first test runs: isolated settings,
// the application object and the compiled-in resources.
int runTests(QObject &testObject, int argc, char **argv);

} // namespace mirabel::test

// A test's main(): the QtTest runner with the project's environment in place. The
// application is given no arguments but the program's name: the window opens a file named on
// its command line, and would take a test function's name for one.
#define MIRABEL_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char *argv[])                                                          \
    {                                                                                         \
        mirabel::test::isolateSettings();                                                      \
        int applicationArgc = 1;                                                              \
        QApplication app(applicationArgc, argv);                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                              \
        TestClass testObject;                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return mirabel::test::runTests(testObject, argc, argv);                                \
    }
