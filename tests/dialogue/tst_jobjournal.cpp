// The job journal as values: its file, which row a resume starts from, the file check, the
// offsets compared and the write throttle.
#include "dialogue/jobjournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace JobRecovery;
using JobJournalFile::FileStamp;

// Checks the job journal as plain values and as a file: writing and reading it back, refusing
// damaged JSON, choosing the row to resume from, comparing the program file and the offsets, and
// limiting how often it is written. sampleJournal() gives several tests the same filled journal,
// and each call returns a fresh one that a test may change. Tests that touch the disk work in
// their own temporary folder, so no state passes between slots. Row numbers in the journal count
// from 0, while the text for the operator counts from 1. The metatype declarations let the enum
// and the optional stamp be table columns.
Q_DECLARE_METATYPE(FileCheck)
Q_DECLARE_METATYPE(std::optional<FileStamp>)

namespace {

// Several tests replace exact pieces of this journal's JSON or search for its values in the offer
// text. Changing a value here means changing those strings too.
JobJournal sampleJournal()
{
    JobJournal journal;
    journal.programPath = QStringLiteral("/work/parts/bracket.nc");
    journal.programSize = 12345;
    journal.programChecksum = QStringLiteral("ab12");
    journal.compensated = true;
    journal.startRow = 3;
    journal.lastCertainRow = 41;
    journal.coordinateSystem = QStringLiteral("G55");
    // 1.5 and -2.25 are exact both as floats and as decimal text, so a round trip through JSON
    // cannot change them by rounding. The damaged offset row also depends on finding 1.5 written
    // just so.
    journal.offsets.insert(QStringLiteral("G92"), QVector3D(1.5f, -2.25f, 0));
    journal.offsets.insert(QStringLiteral("WCO"), QVector3D(-100, -50, -20));
    journal.parserState = QStringLiteral("[GC:G1 G55 G17 G21 G90 G94 M3 M9 T2 F800 S12000]");
    journal.tool = 2;
    journal.spindleSpeed = 12000;
    // The fixed UTC time keeps the sample independent of the machine's clock and time zone, and
    // the 250 ms give it a part smaller than a second.
    journal.time = QDateTime(QDate(2026, 12, 25), QTime(10, 30, 15, 250), Qt::UTC);
    journal.stopReason = QStringLiteral("The job stopped: the connection to the controller was lost.");
    return journal;
}

} // namespace

class tst_JobJournal : public QObject
{
    Q_OBJECT

private slots:
    void aJournalReadsBackAsWritten()
    {
        QTemporaryDir folder;
        // The data folder does not exist yet in the fresh temporary folder, so write() has to
        // create it for this test to pass.
        const QString path = folder.filePath(QStringLiteral("data/job-journal.json"));
        const JobJournal journal = sampleJournal();
        QString error;
        QVERIFY2(JobJournalFile::write(path, journal, &error), qPrintable(error));
        const std::optional<JobJournal> read = JobJournalFile::read(path);
        // Has to come before the next line, which dereferences the optional.
        QVERIFY(read);
        QVERIFY(*read == journal);
        // Replaced whole, with no temporary file left beside it.
        JobJournal later = journal;
        later.lastCertainRow = 99;
        QVERIFY(JobJournalFile::write(path, later));
        QCOMPARE(JobJournalFile::read(path)->lastCertainRow, 99);
        // Listing the files shows that the second write replaced the first and left exactly one
        // file behind.
        QCOMPARE(QDir(folder.filePath(QStringLiteral("data"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("job-journal.json")});
    }

    // A journal cut anywhere (a crash in a plain write) is never taken for a journal.
    void aTornJournalIsNeverRead()
    {
        const QByteArray whole = JobJournalFile::toJson(sampleJournal());
        QVERIFY(JobJournalFile::fromJson(whole));
        // Tries every shorter length from 0 up to one byte less than the whole, so a cut inside a
        // key, a number or a nested object is covered without listing the places.
        for (int length = 0; length < whole.size(); ++length) {
            // Trailing white space after the closing brace is all a cut may keep.
            if (whole.left(length).trimmed() == whole.trimmed())
                continue;
            // The length is the failure message, which tells at once where the cut was that got
            // through.
            QVERIFY2(!JobJournalFile::fromJson(whole.left(length)), qPrintable(QString::number(length)));
        }
    }

    void foreignOrDamagedJournalsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("another format") << QByteArray(R"({"format":"other","version":1})");
        QByteArray later = JobJournalFile::toJson(sampleJournal());
        // The replacements depend on the exact key spelling and spacing that toJson() writes. If
        // one stopped matching, the journal would stay valid and its row would fail, so a change
        // of layout cannot go unnoticed.
        later.replace("\"version\": 1", "\"version\": 2");
        QTest::newRow("later version") << later;
        QByteArray negativeRow = JobJournalFile::toJson(sampleJournal());
        negativeRow.replace("\"startRow\": 3", "\"startRow\": -7");
        QTest::newRow("negative start row") << negativeRow;
        QByteArray textRow = JobJournalFile::toJson(sampleJournal());
        // The digits are right but the JSON type is not. A row number given as text must be
        // refused and not converted, nor read as 0.
        textRow.replace("\"lastCertainRow\": 41", "\"lastCertainRow\": \"41\"");
        QTest::newRow("row as text") << textRow;
        QByteArray badOffset = JobJournalFile::toJson(sampleJournal());
        // Only the first number of the G92 offset is damaged. One bad component has to refuse the
        // whole journal, so that no resume works with a partly read offset.
        badOffset.replace("1.5,", "\"x\",");
        QTest::newRow("offset not a number") << badOffset;
    }

    void foreignOrDamagedJournalsAreRefused()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!JobJournalFile::fromJson(json));
    }

    void theStampIsTheFilesSizeAndChecksum()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("a.nc"));
        // The lambda must return nothing, because QVERIFY leaves it with a bare return. The file
        // is opened without text mode, so \r\n is stored unchanged on each platform, and it is
        // flushed and closed when the lambda ends, before the stamp is taken.
        const auto writeFile = [&](const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        writeFile("G0 X1\r\n");
        const std::optional<FileStamp> first = JobJournalFile::stampOf(path);
        QVERIFY(first);
        // Five characters plus \r\n make 7 bytes. The size counts the terminator too.
        QCOMPARE(first->size, qint64(7));
        QCOMPARE(first->checksum.size(), 64);
        // One digit changed, the size the same: only the checksum tells.
        writeFile("G0 X2\r\n");
        const std::optional<FileStamp> second = JobJournalFile::stampOf(path);
        QCOMPARE(second->size, first->size);
        QVERIFY(second->checksum != first->checksum);
        // A file that cannot be read gives no stamp, not a stamp of size 0. checkFile() relies on
        // that difference to report a missing file.
        QVERIFY(!JobJournalFile::stampOf(folder.filePath(QStringLiteral("missing.nc"))));
        QVERIFY(!JobJournalFile::stampOf(QString()));
    }

    void theResumeRowFollowsTheLastCertainRow_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("lastCertainRow");
        QTest::addColumn<int>("resumeRow");
        // A last certain row of -1 means that none is certain, so the resume begins at the start
        // row.
        QTest::newRow("nothing certain yet") << 0 << -1 << 0;
        QTest::newRow("started from a line, nothing certain") << 25 << -1 << 25;
        // The row after the last certain one: 41 gives 42. The start row no longer matters once a
        // later row is certain.
        QTest::newRow("rows certain") << 0 << 41 << 42;
        QTest::newRow("started from a line, rows certain") << 25 << 30 << 31;
    }

    void theResumeRowFollowsTheLastCertainRow()
    {
        QFETCH(int, startRow);
        QFETCH(int, lastCertainRow);
        QFETCH(int, resumeRow);
        JobJournal journal;
        journal.startRow = startRow;
        journal.lastCertainRow = lastCertainRow;
        // The qualified name is needed because the fetched column is a local variable called
        // resumeRow and hides the function.
        QCOMPARE(JobRecovery::resumeRow(journal), resumeRow);
    }

    void rowsInDoubtAreNeverCertain_data()
    {
        QTest::addColumn<int>("lastAnswered");
        QTest::addColumn<int>("firstInDoubt");
        QTest::addColumn<int>("certain");
        QTest::newRow("no doubt") << 87 << -1 << 87;
        // Replies shift onto later rows once one is lost: the answered row proves nothing.
        QTest::newRow("answered past the doubt") << 87 << 14 << 13;
        // Doubt that begins later takes nothing away: rows up to 13 are free of doubt, but only
        // those up to 10 were answered, so the smaller number holds.
        QTest::newRow("doubt after the answered row") << 10 << 14 << 10;
        // Doubt from row 0 leaves 0 - 1 = -1, the same value that stands for no certain row.
        QTest::newRow("doubt from the first row") << 5 << 0 << -1;
    }

    void rowsInDoubtAreNeverCertain()
    {
        QFETCH(int, lastAnswered);
        QFETCH(int, firstInDoubt);
        QFETCH(int, certain);
        QCOMPARE(lastCertainRow(lastAnswered, firstInDoubt), certain);
    }

    void theFileIsCheckedBeforeAResume_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("unsavedEdits");
        QTest::addColumn<std::optional<FileStamp>>("now");
        QTest::addColumn<FileCheck>("check");
        const QString path = QStringLiteral("/parts/a.nc");
        QTest::newRow("same") << path << false << std::optional<FileStamp>(FileStamp{100, "c1"}) << FileCheck::Same;
        // There is no stamp here either, but the empty path has to be seen first, or an untitled
        // program would be reported as a missing file.
        QTest::newRow("untitled") << QString() << false << std::optional<FileStamp>() << FileCheck::Untitled;
        QTest::newRow("missing") << path << false << std::optional<FileStamp>() << FileCheck::Missing;
        QTest::newRow("other size") << path << false << std::optional<FileStamp>(FileStamp{101, "c1"})
                                    << FileCheck::Changed;
        QTest::newRow("same size, other bytes") << path << false << std::optional<FileStamp>(FileStamp{100, "c2"})
                                                << FileCheck::Changed;
        // The stamp matches, yet the result is not Same: the job ran edits that the file on disk
        // does not contain, so equal bytes prove nothing about what was run.
        QTest::newRow("ran unsaved edits") << path << true << std::optional<FileStamp>(FileStamp{100, "c1"})
                                           << FileCheck::UnsavedEdits;
    }

    void theFileIsCheckedBeforeAResume()
    {
        QFETCH(QString, path);
        QFETCH(bool, unsavedEdits);
        QFETCH(std::optional<FileStamp>, now);
        QFETCH(FileCheck, check);
        JobJournal journal;
        journal.programPath = path;
        journal.programSize = 100;
        journal.programChecksum = QStringLiteral("c1");
        journal.unsavedEdits = unsavedEdits;
        QCOMPARE(checkFile(journal, now), check);
        // Ties the two functions together: the refusal text is empty for Same and for no other
        // result, so an empty text can be read as permission to resume.
        QCOMPARE(fileRefusalText(check).isEmpty(), check == FileCheck::Same);
    }

    void theControllersRepliesAreRead()
    {
        const QString offsets = QStringLiteral("[G54:-100.000,-50.000,-20.000]; [G55:0.000,0.000,0.000]; "
                                               "[G28:0.000,0.000,0.000]; [G92:1.500,-2.250,0.000]; [TLO:0.000]; ok");
        const QMap<QString, QVector3D> read = offsetsOfReply(offsets);
        // QMap returns its keys sorted, whatever their order in the reply. The tool length entry
        // has one number instead of three and is left out, as is the final ok. The extra
        // parentheses keep the commas from splitting the macro's arguments.
        QCOMPARE(read.keys(), (QStringList{"G28", "G54", "G55", "G92"}));
        QCOMPARE(read.value(QStringLiteral("G92")), QVector3D(1.5f, -2.25f, 0));
        QCOMPARE(coordinateSystemOf(QStringLiteral("[GC:G0 G56 G17 G21 G90 G94 M5 M9 T7 F0 S0]")),
                 QStringLiteral("G56"));
        // Without a parser state the answer is G54, and below, without a T word, the tool is 0.
        // Both functions give a usable value instead of failing.
        QCOMPARE(coordinateSystemOf(QString()), QStringLiteral("G54"));
        QCOMPARE(toolOf(QStringLiteral("[GC:G0 G56 G17 G21 G90 G94 M5 M9 T7 F0 S0]")), 7);
        QCOMPARE(toolOf(QStringLiteral("[GC:G0 G54]")), 0);
    }

    void offsetsAreComparedAndALostG92IsSaid()
    {
        QMap<QString, QVector3D> then{{QStringLiteral("G54"), QVector3D(-100, -50, -20)},
                                      {QStringLiteral("G92"), QVector3D(1.5f, 0, 0)}};
        QVERIFY(offsetDifferences(then, then).isEmpty());
        // A controller that did not answer for an offset is not said to differ.
        QVERIFY(offsetDifferences(then, {}).isEmpty());
        QMap<QString, QVector3D> afterPowerLoss = then;
        // A default QVector3D is all zeros, which is how a cleared offset is reported. The key
        // stays in the map, since a missing key would count as not answered and give no
        // difference.
        afterPowerLoss[QStringLiteral("G92")] = QVector3D();
        const QStringList lines = offsetDifferences(then, afterPowerLoss);
        // G54 is equal and adds nothing. G92 adds two lines: the old and new values, then the
        // notice that the offset is gone.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains(QStringLiteral("G92 was X1.500 Y0.000 Z0.000, is now X0.000")),
                 qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(QStringLiteral("G92 offset is gone")), qPrintable(lines.at(1)));
    }

    void theOfferSaysFileRowTimeReasonAndRefusal()
    {
        const JobJournal journal = sampleJournal();
        // The journal's last certain row 41 is shown as row 42 and the resume row 42 as row 43.
        // With no current offsets and false as the last argument, the text asks to connect and
        // does not claim that the offsets agree.
        const QString text = offerText(journal, FileCheck::Changed, {}, false);
        for (const QString &part : {QStringLiteral("/work/parts/bracket.nc"), QStringLiteral("heightmap-compensated"),
                                    QStringLiteral("Last row certainly done: 42. Resume from row 43."),
                                    QStringLiteral("connection to the controller was lost"),
                                    QStringLiteral("Connect to compare"), QStringLiteral("has changed")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));
    }

    void journalsAreWrittenAtMostOnceASecondBetweenEvents()
    {
        WriteThrottle throttle;
        // The first row is let through at once. A true result starts the interval by itself, as
        // the calls at 10 and 999 are refused without written() in between.
        QVERIFY(throttle.rowAnswered(0));
        QVERIFY(!throttle.rowAnswered(10));
        QVERIFY(!throttle.rowAnswered(999));
        QVERIFY(throttle.rowAnswered(1000));
        // A write made for another reason also starts the second over: 2400 is 900 ms later and
        // refused, 2500 is exactly 1000 ms later and allowed.
        throttle.written(1500);
        QVERIFY(!throttle.rowAnswered(2400));
        QVERIFY(throttle.rowAnswered(2500));
    }
};

// No test here needs a window, so the guiless main is enough and the test can run without a
// display. The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_JobJournal)
#include "tst_jobjournal.moc"
