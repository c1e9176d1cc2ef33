// Program files on disk: what reading keeps, what saving writes, and that a save which
// cannot finish leaves the operator's old file as it was.
#include "parser/gcodeloadpipeline.h"
#include "tables/programfile.h"
#include "tables/programloader.h"
#include "filesizecap.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets nothing but the command, so the other fields of a row keep their defaults. Callers pass a
// final "" themselves where they want the empty row that ends a program in the table.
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

// The marker text keeps a file that is missing or cannot be read from passing as an empty one,
// which matters where the expected content is empty.
QByteArray contentOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    // A failed check returns from this helper alone: the test is marked as failed, but the calling
    // slot goes on. The file is closed when the helper returns, so the bytes are on disk before
    // the caller uses them.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The name must be one Qt knows, because codecForName gives null for an unknown one and the result
// is used directly.
QByteArray encoded(const char *codec, const QString &text)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds. The class has no fields, and the
// slots that touch the disk each make their own temporary folder, so they do not depend on the
// order they run in.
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
        // An empty line in the middle counts as a line, and the last line counts although nothing
        // ends it.
        QTest::newRow("crlf, no final end") << QByteArray("G0 X1\r\n\r\nM30")
                                            << QStringList{"G0 X1", "", "M30"} << 0;
        // The hex escape stops before G, which is no hex digit, so three mark bytes are followed
        // by plain text.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFG0 X1\n") << QStringList{"G0 X1"} << 0;
        // The length is given because a plain C string would end at the first NUL. The 23 bytes
        // are 6 + 8 + 5 + 4 for the four lines, and 2 + 4 NULs make the count of 6. The line of
        // nothing but NULs stays as an empty line.
        QTest::newRow("nul bytes removed, rest kept")
            << QByteArray("G0 X1\nG1\0\0 Y2\n\0\0\0\0\nM30\n", 23)
            << QStringList{"G0 X1", "G1 Y2", "", "M30"} << 6;
        QTest::newRow("empty") << QByteArray() << QStringList() << 0;
        QTest::newRow("cr only") << QByteArray("G21\rG0 X1\rM30") << QStringList{"G21", "G0 X1", "M30"}
                                 << 0;
        // The run \r\r\n after M30 ends one line and adds no empty one, unlike the \r\n\r\n of the
        // second row.
        QTest::newRow("mixed ends") << QByteArray("G21\r\nG0 X1\rG1 X2\nM30\r\r\nM2") << QStringList{"G21", "G0 X1", "G1 X2", "M30", "M2"}
                                    << 0;
        const QString program = QStringLiteral("G21\r\nG0 X1\r\n");
        // In UTF-16 each of these ASCII characters carries a zero byte. Those bytes belong to the
        // characters, so the expected NUL count is 0 here and in the two rows below.
        QTest::newRow("utf-16 without a mark")
            << encoded("UTF-16LE", program) << QStringList{"G21", "G0 X1"} << 0;
        QTest::newRow("utf-16 big-endian without a mark")
            << encoded("UTF-16BE", program) << QStringList{"G21", "G0 X1"} << 0;
        QTest::newRow("utf-16 with a mark")
            << QByteArray("\xFF\xFE") + encoded("UTF-16LE", program) << QStringList{"G21", "G0 X1"} << 0;
        // The space after \0 also ends the escape; written as \02 it would be a single different
        // byte.
        QTest::newRow("nul inside a word") << QByteArray("X1\0 2\n", 6) << QStringList{"X1 2"} << 1;
        // The order matters for the reused string in readLines(): a short line after a long one
        // would show characters left over from before.
        QTest::newRow("long, short, non-ASCII, short")
            << QByteArray("G1 X10.5 Y20.25 Z-1 F1200\nG0\n(\xc3\xa9t\xc3\xa9)\nX1\n")
            << QStringList{"G1 X10.5 Y20.25 Z-1 F1200", "G0", QString::fromUtf8("(\xc3\xa9t\xc3\xa9)"), "X1"} << 0;
    }

    void readLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, lines);
        QFETCH(int, nulCount);

        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // One content goes through both ways of reading, so the list from readLines and the lines
        // from LineReader have to agree with the same expectation.
        const ProgramFile::Text text = ProgramFile::readLines(buffer);
        QCOMPARE(text.lines, lines);
        QCOMPARE(text.nulCount, nulCount);

        // The same lines into one string the reader reuses, as a load reads them.
        ProgramFile::LineReader reader(content);
        QStringList reused;
        QString line;
        // Each line is copied character by character into a string of its own, so what the next
        // call does to the reused one cannot change lines already collected.
        while (reader.next(line))
            reused.append(QString(line.constData(), line.size()));
        QCOMPARE(reused, lines);
    }

    // What the inspector and the window read from a pipe, a FIFO or a FIFO nobody writes to.
    void readAllReadsPipesToTheirEnd()
    {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        const QByteArray content("G21\nG0 X1\n");
        // Ten bytes fit into the pipe's buffer, so this write returns although nobody reads yet.
        // Closing the write end afterwards gives the reader an end to find; while it stayed open,
        // more data could still come.
        QCOMPARE(::write(ends[1], content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(ends[1]);
        QByteArray bytes;
        QString error;
        // The path names the descriptor that is already open, so ends[0] must stay open during the
        // call. It is closed before the checks because a failed check leaves the slot at once.
        const bool read = ProgramFile::readAll(QStringLiteral("/dev/fd/%1").arg(ends[0]), bytes, &error);
        ::close(ends[0]);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(bytes, content);
    }

    void readAllReadsAFifoFromItsWriter()
    {
        QTemporaryDir folder;
        const QByteArray fifo = QFile::encodeName(folder.filePath("program.fifo"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // 20000 lines of 11 bytes make 220000 bytes, more than a pipe usually buffers, so the
        // reader has to drain the FIFO in several goes while the writer is still busy.
        const QByteArray content = QByteArray("G1 X1 F100\n").repeated(20000);
        // The writer needs its own thread: opening a FIFO for writing blocks until somebody opens
        // it for reading, and that happens in readAll below.
        std::thread writer([&] {
            const int fd = ::open(fifo.constData(), O_WRONLY);
            for (qint64 written = 0; fd >= 0 && written < content.size();) {
                // A write may take just part of what is offered, so the loop goes on from the
                // bytes already written and stops on an error.
                const ssize_t count = ::write(fd, content.constData() + written, size_t(content.size() - written));
                if (count <= 0)
                    break;
                written += count;
            }
            ::close(fd);
        });
        QByteArray bytes;
        QString error;
        const bool read = ProgramFile::readAll(QString::fromLocal8Bit(fifo), bytes, &error, 10000);
        // The join comes before the checks, since a failed check returns and destroying a thread
        // that is still joinable ends the whole program.
        writer.join();
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(bytes.size(), content.size());
    }

    void readAllGivesUpOnAFifoWithoutWriter()
    {
        QTemporaryDir folder;
        const QString fifo = folder.filePath("silent.fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray bytes;
        QString error;
        // Nobody opens this FIFO for writing, so a plain blocking read would hang the test. The
        // small limit of 50 makes the call give up soon, and the error has to tell silence from
        // other failures.
        QVERIFY(!ProgramFile::readAll(fifo, bytes, &error, 50));
        QVERIFY(error.contains(QLatin1String("nothing arrived")));
    }

    void readAllRefusesAFolder()
    {
        QTemporaryDir folder;
        QByteArray bytes;
        QString error;
        QVERIFY(!ProgramFile::readAll(folder.path(), bytes, &error));
        QVERIFY(!error.isEmpty());
    }

    // Loading and saving change nothing by themselves: edits undone, the file comes back
    // byte for byte.
    void savedFileEqualsTheLoadedOneAfterEditsAreUndone()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath("part.nc");
        // The content already has the form a save produces, CR LF after each line and no blank
        // lines, so equality can be exact. The title line with bytes above ASCII checks that the
        // text encoding survives the round trip too.
        const QByteArray content("G21 G90 (metric)\r\n(title)\r\nG1 X1 F100 ; cut\r\n"
                                 "G2 X10 R5\r\n(\xe5\x88\x80 T1)\r\nM30\r\n");
        writeFile(fileName, content);

        QByteArray bytes;
        QVERIFY(ProgramFile::readAll(fileName, bytes));
        ProgramFile::LineReader reader(bytes);
        GcodeLoadPipeline pipeline(300);
        GCodeTableModel model;
        QVERIFY(appendProgramRows(model, reader, pipeline));
        // Adds the empty last row by hand; saving writes nothing for it, so the file does not grow
        // by a line.
        model.appendRow(QString(), 0);

        // Builds a new index for each edit, because inserting or removing a row makes earlier
        // indexes unreliable.
        const auto commandCell = [&model](int row) { return model.index(row, GCodeTableModel::CommandColumn); };
        QVERIFY(model.setData(commandCell(1), QStringLiteral("M3 S1000")));
        // The new row goes in before "G2 X10 R5", which moves from row 3 to row 4 and returns to 3
        // when the row is removed.
        QVERIFY(model.insertRow(3));
        QVERIFY(model.setData(commandCell(3), QStringLiteral("G0 Z5")));
        QVERIFY(model.removeRow(3));
        QVERIFY(model.setData(commandCell(1), QStringLiteral("(title)")));

        QString error;
        QVERIFY2(ProgramFile::writeModel(fileName, model, &error), qPrintable(error));
        QCOMPARE(contentOf(fileName), content);
    }

    void savingWritesCrLfLinesAndNothingForTheEmptyRow()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath("part.nc");
        // The old text has 38 bytes and the new one 21, so a save that wrote over the start
        // without cutting the rest would leave a visible tail.
        writeFile(fileName, "an older and much longer program text\n");

        QString error;
        QVERIFY(ProgramFile::writeRows(fileName, rowsOf({"G0 X1", "(title)", "M30", ""}), &error));
        QCOMPARE(contentOf(fileName), QByteArray("G0 X1\r\n(title)\r\nM30\r\n"));
        QVERIFY(error.isEmpty());
        // Nothing but the target may remain, so a temporary file used for saving would have to be
        // gone by now.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"part.nc"});
    }

    void savingAModelWithoutRowsWritesAnEmptyFile()
    {
        QTemporaryDir folder;
        const QString fileName = folder.filePath("empty.nc");
        // Here even the empty last row is missing, and the save must still succeed and create the
        // file.
        QVERIFY(ProgramFile::writeRows(fileName, {}));
        QCOMPARE(contentOf(fileName), QByteArray());
    }

    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("target");
        // The targets are relative to the test's folder. Each fails for its own reason: the parent
        // is missing, the path is an existing folder, or the parent is a regular file.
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
        // One arg() call fills both %1 places with the same number. Each line takes at least 15
        // bytes with its end, so the program is far larger than the cap of 4096.
        for (int i = 0; i < 20000; ++i)
            commands << QStringLiteral("G1 X%1 Y%1 F500").arg(i);
        commands << QString();

        QString error;
        {
            // The cap has its own block so that it is lifted before the old file is read back and
            // the folder is listed.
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

        // Upper and mixed case count as well, and none of these names may pass as a heightmap.
        for (const char *name : {"a.txt", "a.nc", "A.NC", "a.ncc", "a.ngc", "a.tap", "a.GCode"})
            QTest::newRow(name) << QString::fromLatin1(name) << true << false;
        QTest::newRow("heightmap") << QStringLiteral("grid.MAP") << false << true;
        // A bare "nc" has no dot and so no extension; in the row below, just the last extension
        // counts, so "a.nc.bak" is no program.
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
        // The whole mixed run of slashes and backslashes before the name goes, not just its last
        // character. For a file in the root the slash stays, since an empty result already means
        // that the path had no folder.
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
