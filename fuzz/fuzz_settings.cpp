// A settings.ini of any content the way the window reads it (the serialized values left out,
// then each key read as every type a setting can have): nothing may crash, and nothing larger
// than the reader's limits is taken.
#include "settings/settingsreader.h"
#include "settings/settingsrules.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void readEveryWay(const SettingsReader &read, const QString &key)
{
    read.boolean(key, true);
    read.integer(key, 7);
    read.number(key, 0.5);
    const QString text = read.text(key);
    SettingsRules::typedNumber(text);
    SettingsRules::withFontSize(text, 9);
    read.color(key, Qt::red);
    if (read.textList(key).size() > SettingsReader::maximumListLength
        || read.bytes(key).size() > SettingsReader::maximumBytes)
        std::abort();
    const QSize size = read.size(key);
    if (size.width() > SettingsReader::maximumSide || size.height() > SettingsReader::maximumSide)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qInstallMessageHandler(quiet);
    static QTemporaryDir folder;
    static int serial = 0;
    // A new name each time: QSettings keeps files it has read in a cache of its own.
    const QString fileName = folder.filePath(QStringLiteral("settings%1.ini").arg(++serial));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        const QByteArray text(reinterpret_cast<const char *>(data), int(size));
        file.write(SettingsRules::withoutSerializedValues(text).text);
    }
    {
        QSettings settings(fileName, QSettings::IniFormat);
        settings.setIniCodec(QTextCodec::codecForName("UTF-8"));
        const SettingsReader read(settings);
        for (const QString &key : settings.allKeys())
            readEveryWay(read, key);
        readEveryWay(read, QStringLiteral("recentFiles"));
    }
    QFile::remove(fileName);
    return 0;
}
