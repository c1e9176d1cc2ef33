// The entry point's set-up and the main window's first life: title, show, close, quit.
#include "app/application.h"
#include "window/frmmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QGLFormat>
#include <QTemporaryDir>
#include <QTimer>

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the cases, which then examine what it left on the application object
        // they share.
        setupApplication(*qApp);
    }

    void applicationSetUp()
    {
        QVERIFY(qApp->styleSheet().endsWith(QStringLiteral("QWidget {font-size: 8pt}")));
        QCOMPARE(QApplication::applicationVersion(), QStringLiteral("2.2.0"));
        QVERIFY(QGLFormat::defaultFormat().sampleBuffers());
        QCOMPARE(QGLFormat::defaultFormat().samples(), 8);
    }

    void translationFilesThatCannotBeUsedAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("createFile");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("garbage") << QByteArray("not a translation file") << true;
        QTest::newRow("empty") << QByteArray() << true;
    }

    void translationFilesThatCannotBeUsedAreSkipped()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, createFile);
        QTemporaryDir folder;
        if (createFile) {
            // The file object ends with this block, which flushes and closes the file before the
            // translation is loaded from it.
            QFile file(folder.filePath(QStringLiteral("mirabel_zz.qm")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // Counts the translators owned by the application, so that a failed load which leaves its
        // translator behind is noticed.
        const int translatorsBefore = qApp->findChildren<QTranslator *>().size();
        // The parts form the path of the file written above: folder, "mirabel", an underscore and
        // "zz".
        QVERIFY(!installTranslation(*qApp, folder.path() + QStringLiteral("/"), QStringLiteral("mirabel"),
                                    QStringLiteral("zz")));
        QCOMPARE(qApp->findChildren<QTranslator *>().size(), translatorsBefore);
    }

    void windowShowsItsTitleAndQuitsWhenClosed()
    {
        auto *window = new frmMain;
        // An untitled program before the caption, with the version --version prints.
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Untitled[*] - Mirabel32_GRBL_HAL优化定制版  版本:" MIRABEL_VERSION));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Closing the last window ends the event loop, as it does for the operator.
        QTimer::singleShot(0, window, &QWidget::close);
        // exec() blocks, so the close is queued beforehand and runs once the loop turns. If
        // closing did not end the loop, this line would never return.
        QCOMPARE(qApp->exec(), 0);
        QVERIFY(!window->isVisible());
        // The window is still asked for its visibility after the close, so it has to outlive it
        // and is deleted by hand.
        delete window;
    }
};

MIRABEL_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
