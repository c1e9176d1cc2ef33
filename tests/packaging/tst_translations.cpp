// The window speaks the operator's language: English words under an English locale and under
// any locale without a translation of its own (German here), the source texts (Chinese
// captions included) under a Chinese one, whose translation file only gives the texts written
// in English their Chinese words. CTest runs
// this executable once under each of these locales.
#include "app/application.h"
#include "window/frmmain.h"
#include "settings/frmsettings.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

class tst_Translations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString folder = translationsFolderFor(QStringLiteral(MIRABEL_BINARY_DIR "/bin"));
        m_language = windowLanguage(QLocale::system().name().left(2), folder);
        m_installed = installTranslation(*qApp, folder, QStringLiteral("mirabel"), m_language);
    }

    void captionsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("widgetName");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        QTest::newRow("connect button") << "btnConnect" << "连接" << "Connect";
        QTest::newRow("settings button") << "btnHandwheel_2" << "上位机设置" << "Settings";
        QTest::newRow("zero X") << "cmdZeroX" << "X清零" << "Zero X";
        QTest::newRow("open program") << "cmdFileOpen" << "打开G代码程序" << "Open G-code program";
        QTest::newRow("settings: ignore errors") << "chkIgnoreErrors" << "忽略错误响应" << "Ignore error replies";
        QTest::newRow("handwheel key label") << "label_30" << "自定义1按键执行的G代码:" << "Custom key 1 G-code:";
    }

    // Texts written in English read in Chinese under a Chinese locale.
    void englishSourceTextsReadInChinese()
    {
        frmMain window;
        const QString file = window.findChild<QMenu *>(QStringLiteral("menuFile"))->title();
        QCOMPARE(file, m_language == QLatin1String("zh") ? QStringLiteral("文件(&F)") : QStringLiteral("&File"));
    }

    void captionsFollowTheLocale()
    {
        QFETCH(QString, widgetName);
        QFETCH(QString, source);
        QFETCH(QString, english);
        QCOMPARE(m_installed, m_language == QLatin1String("en") || m_language == QLatin1String("zh"));

        frmMain window;
        QObject *widget = window.findChild<QObject *>(widgetName);
        QVERIFY2(widget, qPrintable(widgetName));
        const QString text = widget->property("text").toString().remove(QLatin1Char('&'));
        QCOMPARE(text, m_language == QLatin1String("en") ? english : source);
    }

    // The continuous step is shown in the window's language and kept in the settings file in
    // the source text, so the file reads the same under any language.
    void continuousStepFollowsTheLocale()
    {
        QFile::remove(mirabel::test::settingsFilePath());
        {
            frmMain window;
            auto *steps = window.findChild<QComboBox *>(QStringLiteral("cboJogStep"));
            QVERIFY(steps);
            QCOMPARE(steps->itemText(0), m_language == QLatin1String("zh") ? QStringLiteral("连续") : QStringLiteral("Continuous"));
            steps->setCurrentIndex(0);
        }
        QSettings stored(mirabel::test::settingsFilePath(), QSettings::IniFormat);
        stored.setIniCodec("UTF-8");
        QCOMPARE(stored.value(QStringLiteral("jogStep")).toString(), QStringLiteral("连续"));
        QCOMPARE(stored.value(QStringLiteral("jogSteps")).toStringList().value(0), QStringLiteral("连续"));
    }

private:
    QString m_language;
    bool m_installed = false;
};

MIRABEL_TEST_MAIN(tst_Translations)
#include "tst_translations.moc"
