// Program files on disk: what reading keeps, what saving writes, and that a save which
// cannot finish leaves the operator's old file as it was.
#include "tables/programfile.h"
#include "filesizecap.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

namespace {

QList<ProgramLine> rowsOf(const QStringList &commands)
{
    QList<ProgramLine> rows;
    for (const QString &command : commands) {
        ProgramLine row;
        row.command = command;
        rows.append(row);
    }
    return rows;
}

QByteArray contentOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class tst_ProgramFile : public QObject
{
    Q_OBJECT

private slots:
    void readLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("nulCount");

        QTest::newRow("lf") << QByteArray("G0 X1\nG1 Y2\n") << QStringList{"G0 X1", "G1 Y2"} << 0;
        QTest::newRow("crlf, no final end") << QByteArray("G0 X1\r\n\r\nM30")
                                            << QStringList{"G0 X1", "", "M30"} << 0;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFG0 X1\n") << QStringList{"G0 X1"} << 0;
        QTest::newRow("nul bytes removed, rest kept")
            << QByteArray("G0 X1\nG1\0\0 Y2\n\0\0\0\0\nM30\n", 23)
            << QStringList{"G0 X1", "G1 Y2", "", "M30"} << 6;
        QTest::newRow("empty") << QByteArray() << QStringList() << 0;
    }

    void readLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QFETCH(int, nulCount);

        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const ProgramFile::Text text = ProgramFile::readLines(buffer);
        QCOMPARE(text.lines, lines);
        QCOMPARE(text.nulCount, nulCount);
    }

    void savingWritesCrLfLinesAndNothingForTheEmptyRow()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath("part.nc");
        writeFile(fileName, "an older and much longer program text\n");

        QString error;
        QVERIFY(ProgramFile::writeRows(fileName, rowsOf({"G0 X1", "(title)", "M30", ""}), &error));
        QCOMPARE(contentOf(fileName), QByteArray("G0 X1\r\n(title)\r\nM30\r\n"));
        QVERIFY(error.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"part.nc"});
    }

    void savingAModelWithoutRowsWritesAnEmptyFile()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath("empty.nc");
        QVERIFY(ProgramFile::writeRows(fileName, {}));
        QCOMPARE(contentOf(fileName), QByteArray());
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder that does not exist") << QStringLiteral("missing/part.nc");
        QTest::newRow("target is a folder") << QStringLiteral("afolder");
        QTest::newRow("under a file") << QStringLiteral("old.nc/part.nc");
    }

    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, target);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("afolder"));
        writeFile(folder.filePath("old.nc"), "G0 X1\r\n");

        QString error;
        QVERIFY(!ProgramFile::writeRows(folder.filePath(target), rowsOf({"G1 X2", ""}), &error));
        QVERIFY2(!error.isEmpty(), "the reason is given");
        QCOMPARE(contentOf(folder.filePath("old.nc")), QByteArray("G0 X1\r\n"));
        QVERIFY(QFileInfo(folder.filePath("afolder")).isDir());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.nc"});
    }

    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath("part.nc");
        writeFile(fileName, "G0 X1\r\n");
        QStringList commands;
        for (int i = 0; i < 20000; ++i)
            commands << QStringLiteral("G1 X%1 Y%1 F500").arg(i);
        commands << QString();

        QString error;
        {
            mirabel::test::FileSizeCap cap(4096);
            QVERIFY(!ProgramFile::writeRows(fileName, rowsOf(commands), &error));
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(contentOf(fileName), QByteArray("G0 X1\r\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"part.nc"});
    }

    void programFileNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("heightmap");

        for (const char *name : {"a.txt", "a.nc", "A.NC", "a.ncc", "a.ngc", "a.tap", "a.GCode"})
            QTest::newRow(name) << QString::fromLatin1(name) << true << false;
        QTest::newRow("heightmap") << QStringLiteral("grid.MAP") << false << true;
        QTest::newRow("no extension") << QStringLiteral("nc") << false << false;
        QTest::newRow("other") << QStringLiteral("a.nc.bak") << false << false;
    }

    void programFileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, program);
        QFETCH(bool, heightmap);
        QCOMPARE(ProgramFile::isProgramFileName(fileName), program);
        QCOMPARE(ProgramFile::isHeightmapFileName(fileName), heightmap);
    }

    void folderOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("unix") << "/home/op/jobs/part.nc" << "/home/op/jobs";
        QTest::newRow("windows") << "C:\\jobs\\part.nc" << "C:\\jobs";
        QTest::newRow("run of separators") << "/jobs//\\part.nc" << "/jobs";
        QTest::newRow("root") << "/part.nc" << "/";
        QTest::newRow("bare name") << "part.nc" << "";
    }

    void folderOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(ProgramFile::folderOf(path), folder);
    }
};

MIRABEL_TEST_MAIN(tst_ProgramFile)
#include "tst_programfile.moc"
