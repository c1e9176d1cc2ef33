/*
 * Keeps the tool setter's texts in an INI file and follows the replies of a touch-off run. The
 * file belongs in the application folder; when nothing can be created there, writing goes to the
 * user folder, and reading lays the user file over the application's. Values travel as a list
 * whose positions match keys(). TouchOffSequence is independent of the file: start arms it, and
 * controller lines then drive it to success or failure.
 */
#include "handwheel/toolsetter.h"

#include "dialogue/controllerframes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>
#include <QTextCodec>

namespace {

const QString fileName = QStringLiteral("test.ini");
const QString group = QStringLiteral("encs");

// Held in a function so that the string exists on first use, even during the start-up of other
// static objects.
QString &applicationFolderOverride()
{
    static QString folder;
    return folder;
}

// The keys are Chinese: the file is read and written as UTF-8 whatever the locale.
void useFileFormat(QSettings &file)
{
    file.setIniCodec(QTextCodec::codecForName("UTF-8"));
}

// values must already have an entry for each key, because entries are assigned by index.
// missingKeysEmpty decides whether an absent key clears its entry or leaves the earlier value.
void readInto(const QString &path, QStringList &values, bool missingKeysEmpty)
{
    QSettings file(path, QSettings::IniFormat);
    useFileFormat(file);
    file.beginGroup(group);
    const QStringList &keys = ToolSetterFile::keys();
    for (int i = 0; i < keys.size(); ++i) {
        if (file.contains(keys.at(i)))
            values[i] = file.value(keys.at(i)).toString();
        else if (missingKeysEmpty)
            values[i].clear();
    }
    file.endGroup();
}

} // namespace

const QStringList &ToolSetterFile::keys()
{
    // The order is the index into the value lists, and the texts are the keys in existing files.
    // Changing either would mix up or lose stored settings.
    static const QStringList names{
        QStringLiteral("首次对刀命令"), QStringLiteral("二次对刀命令"), QStringLiteral("对刀器高度"),
        QStringLiteral("按下快速的F值"), QStringLiteral("自定义1代码"), QStringLiteral("自定义2代码"),
        QStringLiteral("自定义3代码")};
    return names;
}

QString ToolSetterFile::applicationFolder()
{
    const QString &folder = applicationFolderOverride();
    // Setting an empty folder brings back the program's own directory.
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void ToolSetterFile::setApplicationFolder(const QString &folder)
{
    applicationFolderOverride() = folder;
}

ToolSetterFile::ToolSetterFile(const QString &applicationFolder, const QString &userFolder)
    : m_applicationFolder(applicationFolder)
    , m_userFolder(userFolder)
{
}

QString ToolSetterFile::applicationFilePath() const
{
    return m_applicationFolder + QLatin1Char('/') + fileName;
}

QString ToolSetterFile::userFilePath() const
{
    return m_userFolder + QLatin1Char('/') + fileName;
}

// Tried rather than judged from the permission bits, which say yes to root on a read-only
// mount and know nothing of folders that do not exist.
bool ToolSetterFile::applicationFolderWritable() const
{
    if (!QFileInfo(m_applicationFolder).isDir())
        return false;
    // The X's are replaced to make a unique name, and the probe file is removed again when the
    // object goes out of scope.
    QTemporaryFile probe(m_applicationFolder + QStringLiteral("/.test.ini.XXXXXX"));
    return probe.open();
}

QString ToolSetterFile::writtenFilePath() const
{
    return applicationFolderWritable() ? applicationFilePath() : userFilePath();
}

bool ToolSetterFile::exists() const
{
    return QFileInfo::exists(applicationFilePath()) || QFileInfo::exists(userFilePath());
}

void ToolSetterFile::read(QStringList &values) const
{
    const bool applicationFileRead = QFileInfo::exists(applicationFilePath());
    // Read first, as the base: keys missing from this file become empty.
    if (applicationFileRead)
        readInto(applicationFilePath(), values, true);
    const QString written = writtenFilePath();
    // The user file counts only while the application folder cannot be written. Over an
    // application file it replaces just the keys it has; alone, its missing keys become empty.
    // With neither file, values stays unchanged.
    if (written == userFilePath() && QFileInfo::exists(written))
        readInto(written, values, !applicationFileRead);
}

bool ToolSetterFile::write(const QStringList &values, QString *error) const
{
    const QString path = writtenFilePath();
    // The user folder may not exist yet. A failure here is not tested, as it shows in the status
    // after the sync.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    useFileFormat(file);
    file.beginGroup(group);
    const QStringList &names = keys();
    // value(i) gives an empty string past the end, so a short list still writes every key.
    for (int i = 0; i < names.size(); ++i)
        file.setValue(names.at(i), values.value(i));
    file.endGroup();
    // Setting values only changes them in memory; the status tells about the disk only after this.
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QCoreApplication::translate("frmMain", "%1 cannot be written").arg(QDir::toNativeSeparators(path));
    return false;
}

void TouchOffSequence::start()
{
    m_active = true;
    // A new start, even during a run, counts its probes from zero.
    m_probeCount = 0;
}

void TouchOffSequence::cancel()
{
    m_active = false;
}

TouchOffSequence::Outcome TouchOffSequence::onControllerLine(const QString &line)
{
    // Lines outside a run are ignored, so a later alarm cannot change an outcome already given.
    if (!m_active)
        return Outcome::None;
    if (const std::optional<ProbeResult> probe = probeResultFrame(line)) {
        if (!probe->touched) {
            m_active = false;
            return Outcome::Failed;
        }
        // The first touch only counts; the second ends the run. A probe that did not touch ends it
        // at once, whichever of the two it was.
        if (++m_probeCount == 2) {
            m_active = false;
            return Outcome::Succeeded;
        }
        return Outcome::None;
    }
    // An alarm or error between the probes also ends the run, as the second result may then never
    // come.
    if (alarmFrameNumber(line) || errorFrameNumber(line)) {
        m_active = false;
        return Outcome::Failed;
    }
    return Outcome::None;
}

QString distanceModeOf(const QString &parserState)
{
    static const QRegularExpression relative(QStringLiteral("\\bG91\\b"));
    // Absolute mode is the answer whenever G91 is not found, including for an empty state.
    return relative.match(parserState).hasMatch() ? QStringLiteral("G91") : QStringLiteral("G90");
}
