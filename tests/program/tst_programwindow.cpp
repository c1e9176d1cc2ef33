// Program files through the real main window: files dropped or opened from a temporary
// folder, the load with and without its progress dialog, saving through the unsaved-changes
// question, and what the window does with files it cannot read or write.
#include "window/frmmain.h"
#include "filedialoganswerer.h"
#include "modalanswerer.h"
#include "tables/gcodetablemodel.h"
#include "filesizecap.h"
#include "shortrows.h"
#include "testsupport.h"
#include "widgets/glwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QMimeData>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTextCodec>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. The two #if
// lines are nested because a compiler without __has_feature could not parse a call to it in the
// same condition. Both branches end in one macro, which the memory test checks.
#define MIRABEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MIRABEL_ADDRESS_SANITIZER 1
#endif

using mirabel::test::FileDialogAnswerer;
using mirabel::test::ModalAnswerer;

namespace {

// QVERIFY and QCOMPARE return from the function they stand in. Here a failure is recorded and ends
// this helper, while the calling test runs on to its next line.
void writeFile(const QString &fileName, const QByteArray &content)
{
    // The destructor closes and flushes the file, so the content is on disk when the helper
    // returns and the window can read it at once.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray contentOf(const QString &fileName)
{
    // The marker keeps a file that cannot be opened apart from an empty one, and it shows up as
    // the actual value in a failed comparison.
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Row i moves to X i, counted from 1, so the text of a row tells its place in the file. Tests use
// this to see that no row is lost or out of order.
QByteArray numberedMoves(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "G1 X" + QByteArray::number(i) + " F100\n";
    return text;
}

// The message boxes among the modal windows the answerer saw.
QStringList boxTexts(const ModalAnswerer &answerer)
{
    QStringList texts;
    for (const ModalAnswerer::Seen &seen : answerer.seen()) {
        // Windows seen without a text get no entry, so positions in this list need not match
        // positions in answerer.seen().
        if (!seen.text.isEmpty())
            texts << seen.text;
    }
    return texts;
}

// The empty row at the end of the table is included. Expected lists therefore end in "", and the
// program itself has one row fewer than the list.
QStringList commandsOf(const GCodeTableModel &model)
{
    QStringList commands;
    for (const ProgramLine &row : model.rows())
        commands << row.command;
    return commands;
}

// Records every progress dialog the window shows; can cancel it as soon as it appears.
class ProgressWatcher : public QObject
{
public:
    explicit ProgressWatcher(bool cancelAtOnce = false)
        : m_cancel(cancelAtOnce)
    {
        // A filter on the application object sees the events of all its widgets, so the dialog
        // needs no name or parent known in advance. The watcher has to exist before the load
        // starts, as dialogs shown earlier are not recorded.
        qApp->installEventFilter(this);
    }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    // The label of every progress dialog shown, in order.
    const QStringList &labels() const { return m_labels; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Show events arrive for many widgets; the cast leaves just the progress dialogs.
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
                // The label is copied now because the dialog may be gone when the test reads the
                // list. The zero timer below cancels from the event loop rather than in the middle
                // of showing, and having the dialog as its context drops the call if the dialog is
                // destroyed first.
                m_labels << dialog->labelText();
                if (m_cancel)
                    QTimer::singleShot(0, dialog, &QProgressDialog::cancel);
            }
        }
        // False lets the event go on to its receiver, so watching does not change what the window
        // does.
        return false;
    }

private:
    bool m_cancel;
    QStringList m_labels;
};

QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Carries text and no URLs, as a drag of selected text would. The caller owns it, as with
// filesData().
QMimeData *textData(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

// A field of /proc/self/status or /proc/meminfo in kB, -1 when it cannot be read.
qint64 kilobytesOf(const QString &fileName, const QByteArray &field)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // The colon keeps a longer field name with the same beginning from matching. From "VmHWM:
    // 5120 kB" the part after the colon is trimmed to "5120 kB", split at the blank, and gives
    // 5120.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    // A missing field gives -1 as well. In the memory test that counts as too little memory and
    // skips it, or fails the check that the peak is above 0.
    return -1;
}

// Lets the resident high-water mark start again from the current size; false where the
// kernel does not allow it.
bool resetResidentPeak()
{
#ifdef __GLIBC__
    malloc_trim(0);   // what earlier tests freed goes back, so it counts for none of this test
#endif
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace

// QTest calls init() and cleanup() around each test and each data row, so every one starts with a
// new window and no settings file. Input goes in through synthetic drag events or the open button,
// and results are read from the table model, the recorded dialogs and, once the window is
// destroyed, the settings file. Answers to modal windows must be queued before the action that
// opens them, because that action does not return until they close.
class tst_ProgramWindow : public QObject
{
    Q_OBJECT

private:
    // Null between tests, and also after a test that destroys the window early to have the
    // settings written; cleanup() allows for that.
    std::unique_ptr<frmMain> window;
    // Lives as long as the test object, so files stay from one test to the next, and a name used
    // again is overwritten.
    QTemporaryDir folder;

    // Looked up by object name on each call, so no pointer outlives the window it came from.
    QTableView *table() const { return window->findChild<QTableView *>(QStringLiteral("tblProgram")); }
    // Relies on the table showing a GCodeTableModel directly; behind a proxy model the cast would
    // give null. The reference is good only while the window exists.
    GCodeTableModel &model() const { return *qobject_cast<GCodeTableModel *>(table()->model()); }
    QAbstractButton *openButton() const
    {
        return window->findChild<QAbstractButton *>(QStringLiteral("cmdFileOpen"));
    }

    bool dragEnterAccepted(QMimeData *data)
    {
        // The event keeps a bare pointer to the data, so the owner is declared first and outlives
        // it.
        std::unique_ptr<QMimeData> owned(data);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        return enter.isAccepted();
    }

    // Drags onto the window and drops, as the operator does; false when the window refused.
    bool drop(QMimeData *data)
    {
        // Both events point to the same data, which is deleted on return. sendEvent() delivers
        // directly instead of queueing, so tests can look at the table as soon as drop() returns.
        std::unique_ptr<QMimeData> owned(data);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        // A refused drag gets no drop event. True means that the drop was delivered, not that a
        // program was loaded: a missing file gives true too.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropEvent);
        return true;
    }

    QString writeProgram(const QString &name, const QByteArray &content)
    {
        const QString path = folder.filePath(name);
        writeFile(path, content);
        return path;
    }

private slots:
    void init()
    {
        // Goes before the window is made, so that recent files or a last folder from the previous
        // test cannot carry over.
        QFile::remove(mirabel::test::settingsFilePath());
        window = std::make_unique<frmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // An unsaved dropped program must not hold the next test up with its question.
        if (!window)
            return;
        // Queued before close(), which may ask about unsaved changes. With nothing to save, the
        // answer stays unused.
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::No);
        window->close();
        window.reset();
    }

    void startsWithTheEmptyRowToTypeIn()
    {
        // This one empty row is the extra 1 in the row counts of the tests below.
        QCOMPARE(model().rowCount(), 1);
        QVERIFY(table()->isColumnHidden(4) && table()->isColumnHidden(5));
    }

    void blankLinesAreDroppedAndCommentOnlyLinesKept()
    {
        QVERIFY(drop(filesData({writeProgram("part.nc", "G0 X1\n\n(title)\nG1 X2 F100\nM30\n")})));

        // Six lines go in; the two blank ones vanish and the empty row is added, which makes five
        // rows.
        QCOMPARE(commandsOf(model()), (QStringList{"G0 X1", "(title)", "G1 X2 F100", "M30", ""}));
        for (int row = 0; row < 4; ++row) {
            // Numbers count the rows kept, not the lines of the file: "(title)" is the fourth line
            // but shows 2. The empty row has neither number nor state.
            QCOMPARE(model().data(model().index(row, 0)).toString(), QString::number(row + 1));
            QCOMPARE(model().data(model().index(row, 2)).toString(), QStringLiteral("In queue"));
        }
        QCOMPARE(model().data(model().index(4, 0)).toString(), QString());
        QCOMPARE(model().data(model().index(4, 2)).toString(), QString());
        const QList<ProgramLine> &rows = model().rows();
        // A comment-only row has no arguments and shares the line value of the row before it; the
        // next real command has a higher one.
        QVERIFY(rows.at(1).args.isEmpty());
        QCOMPARE(rows.at(1).line, rows.at(0).line);
        QCOMPARE(rows.at(2).args, (QStringList{"G1", "X2", "F100"}));
        QVERIFY(rows.at(2).line > rows.at(1).line);
        QVERIFY(table()->selectionModel()->isRowSelected(0, QModelIndex()));
    }

    void progressDialogAboveTenThousandLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("dialogs");
        // The two rows stand on either side of the limit: exactly 10000 lines load without a
        // dialog, one more brings it up.
        QTest::newRow("10000 lines") << 10000 << QStringList();
        QTest::newRow("10001 lines") << 10001 << QStringList{"Opening file..."};
    }

    void progressDialogAboveTenThousandLines()
    {
        QFETCH(int, lines);
        QFETCH(QStringList, dialogs);
        ProgressWatcher watcher;
        QVERIFY(drop(filesData({writeProgram("long.nc", numberedMoves(lines))})));
        QCOMPARE(watcher.labels(), dialogs);
        QCOMPARE(model().rowCount(), lines + 1);
        // Rows count from 0, so the last move is at lines - 1 and the empty row at lines.
        QCOMPARE(model().rows().at(lines - 1).command, QStringLiteral("G1 X%1 F100").arg(lines));
    }

    void cancellingTheLoadKeepsTheRowsRead()
    {
        // 25000 lines are well above the limit for the dialog, so there is something to cancel.
        ProgressWatcher watcher(true);
        QVERIFY(drop(filesData({writeProgram("long.nc", numberedMoves(25000))})));

        QCOMPARE(watcher.labels(), QStringList{"Opening file..."});
        const QStringList commands = commandsOf(model());
        const int read = commands.size() - 1;
        // How far the load gets depends on when the cancel is handled, so the test asks only for
        // some rows but not all. The loop below checks that those read are the first ones, without
        // gaps.
        QVERIFY2(read > 0 && read < 25000, qPrintable(QString::number(read)));
        for (int row = 0; row < read; ++row)
            QCOMPARE(commands.at(row), QStringLiteral("G1 X%1 F100").arg(row + 1));
        // A cancelled load still ends with the empty row, and the open button works again.
        QCOMPARE(commands.last(), QString());
        QVERIFY(openButton()->isEnabled());
    }

    void dragEnter_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");

        // The files under /jobs are not created here: a drag is judged by the names it carries.
        // The upper-case ending checks that case does not matter.
        QTest::newRow("one .NC file") << QStringList{"/jobs/PART.NC"} << QString() << true;
        QTest::newRow("one .gcode file") << QStringList{"/jobs/part.gcode"} << QString() << true;
        QTest::newRow("two files") << QStringList{"/jobs/a.nc", "/jobs/b.nc"} << QString() << false;
        // Plain text alone is accepted, so this row checks that text beside a refused list of
        // files does not let the drag in.
        QTest::newRow("two files with their names as text")
            << QStringList{"/jobs/a.nc", "/jobs/b.nc"} << QStringLiteral("/jobs/a.nc\n/jobs/b.nc") << false;
        QTest::newRow("not a program") << QStringList{"/jobs/photo.png"} << QString() << false;
        QTest::newRow("remote file") << QStringList{"http://127.0.0.1/part.nc"} << QString() << false;
        QTest::newRow("plain text") << QStringList() << QStringLiteral("G0 X1") << true;
    }

    void dragEnter()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // Without files the data carries no URL list at all, which leaves the text alone to
        // decide.
        QMimeData *data = files.isEmpty() ? new QMimeData : filesData(files);
        if (!text.isEmpty())
            data->setText(text);
        QCOMPARE(dragEnterAccepted(data), accepted);
    }

    void droppedTextIsAnUntitledChangedProgram()
    {
        ModalAnswerer answerer;
        FileDialogAnswerer files;
        QVERIFY(drop(textData(QStringLiteral("G0 X1\r\n\r\nG1 Y2 F50\n"))));
        QCOMPARE(commandsOf(model()), (QStringList{"G0 X1", "G1 Y2 F50", ""}));

        // Cancel stops before any file dialog, hence the empty list of titles below.
        answerer.answer(QMessageBox::Cancel);
        openButton()->click();
        QCOMPARE(boxTexts(answerer), QStringList{"G-Code file was changed. Save?"});
        QCOMPARE(answerer.seen().at(0).title, window->windowTitle());
        QVERIFY(files.titles().isEmpty());

        // Yes, then no name for the program: nothing is saved, so nothing is dropped.
        answerer.answer(QMessageBox::Yes);
        files.answer(QString());
        openButton()->click();
        QCOMPARE(files.titles(), QStringList{"Save file as"});

        // No drops the changes: the dialog opens, and the next open no longer asks.
        answerer.answer(QMessageBox::No);
        files.answer(QString());
        openButton()->click();
        // Titles add up over the whole test: the first entry is from the step before, and "Open"
        // is new.
        QCOMPARE(files.titles(), (QStringList{"Save file as", "Open"}));
        files.answer(QString());
        openButton()->click();
        // Four clicks gave three questions, answered Cancel, Yes and No, and three file dialogs:
        // one to save and two to open. The last click asked nothing, and the rows are still there
        // because no file was chosen.
        QCOMPARE(files.titles().size(), 3);
        QCOMPARE(boxTexts(answerer).size(), 3);
        QCOMPARE(commandsOf(model()), (QStringList{"G0 X1", "G1 Y2 F50", ""}));
    }

    void yesSavesCrLfLinesWithoutTheEmptyRow()
    {
        ModalAnswerer answerer;
        FileDialogAnswerer files;
        QVERIFY(drop(textData(QStringLiteral("G0 X1\n\n(pocket)\nM30"))));
        const QString saved = folder.filePath("saved.nc");
        const QString next = writeProgram("next.nc", "G0 Z5\n");

        answerer.answer(QMessageBox::Yes);
        // Answers are used in order: the first name goes to the save dialog, the second to the
        // open dialog that follows a successful save.
        files.answer(saved);
        files.answer(next);
        openButton()->click();

        QCOMPARE(files.titles(), (QStringList{"Save file as", "Open"}));
        // The dropped text had bare line feeds and none after M30; the saved file ends all three
        // rows in CR LF. The blank line was dropped on loading, and the empty row is not written.
        QCOMPARE(contentOf(saved), QByteArray("G0 X1\r\n(pocket)\r\nM30\r\n"));
        QCOMPARE(commandsOf(model()), (QStringList{"G0 Z5", ""}));
        QCOMPARE(answerer.pendingAnswers(), 0);

        window.reset();   // settings are written when the window goes
        QSettings settings(mirabel::test::settingsFilePath(), QSettings::IniFormat);
        // The oldest entry comes first, and a saved file counts as recent just like an opened one.
        QCOMPARE(settings.value("recentFiles").toStringList(), (QStringList{saved, next}));
        QCOMPARE(settings.value("lastFolder").toString(), folder.path());
    }

    void failedSaveKeepsTheOldFileAndTheChanges_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("open asked to save") << false;
        QTest::newRow("close asked to save") << true;
    }

    void failedSaveKeepsTheOldFileAndTheChanges()
    {
        QFETCH(bool, byClosing);
        ModalAnswerer answerer;
        FileDialogAnswerer files;
        // These 20000 rows make about 289 kB, far more than the 4096 given to the cap below, so
        // the save cannot finish.
        QVERIFY(drop(textData(QString::fromLatin1(numberedMoves(20000)))));
        const QString old = writeProgram("old.nc", "G0 X1\r\n");

        // Boxes and file dialogs have separate queues. The order met is: question, file name,
        // replace question, failure message.
        answerer.answer(QMessageBox::Yes);   // save the changes
        files.answer(old);
        answerer.answer(QMessageBox::Yes);   // replace old.nc
        answerer.answer(QMessageBox::Ok);    // the failure
        {
            // The cap lives only in this block, so the checks and the closing of the window
            // afterwards run without it.
            mirabel::test::FileSizeCap fullDisk(4096);
            if (byClosing)
                window->close();
            else
                openButton()->click();
        }

        QCOMPARE(answerer.pendingAnswers(), 0);
        QCOMPARE(files.titles(), QStringList{"Save file as"});
        QVERIFY(boxTexts(answerer).last().startsWith(QStringLiteral("Can't save file:\n") + old + "\n"));
        QCOMPARE(contentOf(old), QByteArray("G0 X1\r\n"));
        // The pattern would also catch a partial or temporary file left beside old.nc under a name
        // that begins the same way.
        QCOMPARE(QDir(folder.path()).entryList({"old.nc*"}, QDir::Files), QStringList{"old.nc"});
        // In the closing case the failed save has to stop the close, or the changes would be lost
        // with the window.
        QVERIFY(window->isVisible());
        QCOMPARE(model().rowCount(), 20001);

        // Still changed: the next open asks again.
        answerer.answer(QMessageBox::Cancel);
        openButton()->click();
        QCOMPARE(boxTexts(answerer).last(), QStringLiteral("G-Code file was changed. Save?"));
    }

    void fileThatCannotBeOpenedLeavesTheProgram()
    {
        ModalAnswerer answerer;
        QVERIFY(drop(filesData({writeProgram("good.nc", "G0 X1\n")})));
        const QString missing = folder.filePath("gone.nc");
        answerer.answer(QMessageBox::Ok);
        // The drag is accepted by name, so drop() returns true; the failure shows later, as a
        // message box.
        QVERIFY(drop(filesData({missing})));

        QCOMPARE(boxTexts(answerer), QStringList{QStringLiteral("Can't open file:\n") + missing});
        QCOMPARE(commandsOf(model()), (QStringList{"G0 X1", ""}));
    }

    void badInputLoads_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("minimumRows");
        QTest::addColumn<QString>("warning");

        QByteArray binary;
        // A fixed seed gives the same bytes on every run, so a failure can be repeated. The
        // unsigned product wraps at 32 bits, and the top byte of each value is used.
        quint32 seed = 12345;
        for (int i = 0; i < 256 * 1024; ++i) {
            seed = seed * 1103515245u + 12345u;
            binary += char(seed >> 24);
        }
        QTest::newRow("binary") << binary << 1 << QStringLiteral("contains NUL bytes (");
        // Twelve bytes repeated 175000 times give 2,100,000 bytes without a line end.
        QTest::newRow("one line of 2 MB") << QByteArray("G1X1Y2Z3F100").repeated(175000) << 1 << QString();
        // The length is given because the text would otherwise end at its first NUL: 6 + 7 + 4 + 4
        // = 21 bytes, with one NUL in the second line and three in the third.
        QTest::newRow("NUL bytes") << QByteArray("G0 X1\nG1\0 X2\n\0\0\0\nM30\n", 21) << 3
                                   << QStringLiteral("contains NUL bytes (4)");
    }

    void badInputLoads()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, minimumRows);
        QFETCH(QString, warning);
        ModalAnswerer answerer;
        // Queued for every data row; where no warning is expected it stays unused.
        answerer.answer(QMessageBox::Ok);

        QVERIFY(drop(filesData({writeProgram("bad.nc", content)})));
        // Strictly more, because the empty row at the end counts too.
        QVERIFY(model().rowCount() > minimumRows);
        QCOMPARE(model().rows().last().command, QString());
        const QStringList texts = boxTexts(answerer);
        if (warning.isEmpty()) {
            QVERIFY(texts.isEmpty());
        } else {
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.at(0).contains(warning), qPrintable(texts.at(0)));
        }
        QVERIFY(table()->isVisible());
        window->grab();   // paints the table with whatever the file held
    }

    // The view's clock holds a day; a longer estimate, up to one whose feed is almost
    // nothing, shows as more than that, never as a short time.
    void estimateShownOnTheView_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shown");
        // 100 mm at 600 mm/min takes 10 s, and 2880 mm at 1 mm/min takes 2880 minutes, or two
        // days. The last feed is 1e-43 mm/min, so 1 mm would take about 6e44 s, beyond the range
        // of a float or any built-in integer.
        QTest::newRow("ten seconds") << QByteArray("G1 X100 F600\n") << "00:00:10";
        QTest::newRow("two days") << QByteArray("G1 X2880 F1\n") << "> 23:59:59";
        QTest::newRow("feed of almost nothing") << "G1 F0." + QByteArray(42, '0') + "1\nX1\n" << "> 23:59:59";
    }

    void estimateShownOnTheView()
    {
        QFETCH(QByteArray, content);
        QVERIFY(drop(filesData({writeProgram("estimate.nc", content)})));
        // QTEST fetches the expected value from the column "shown" itself.
        QTEST(window->findChild<GLWidget *>(QStringLiteral("glwVisualizer"))->estimatedTimeText(), "shown");
    }

    void nulBytesDoNotCutTheRest()
    {
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        QVERIFY(drop(filesData({writeProgram("nul.nc", QByteArray("G0 X1\nG1\0 X2\n\0\0\0\nM30\n", 21))})));
        // The NUL inside "G1\0 X2" is taken out and the rest of the row kept. The line of three
        // NULs is blank without them and is dropped.
        QCOMPARE(commandsOf(model()), (QStringList{"G0 X1", "G1 X2", "M30", ""}));
    }

    void recentFilesOnceEachAtMostFive()
    {
        QStringList paths;
        // a.nc comes twice, so paths.at(0) and paths.at(2) are the same name.
        for (const char *name : {"a.nc", "b.nc", "a.nc", "c.nc", "d.nc", "e.nc", "f.nc"})
            paths << writeProgram(QString::fromLatin1(name), "G0 X1\n");
        for (const QString &path : paths)
            QVERIFY(drop(filesData({path})));
        window.reset();   // settings are written when the window goes

        QSettings settings(mirabel::test::settingsFilePath(), QSettings::IniFormat);
        settings.setIniCodec(QTextCodec::codecForName("UTF-8"));
        // After a, b and a again the list is b, a; with c, d and e it holds five, and f pushes out
        // b. Had the second a not moved to the end, a would have gone instead.
        QCOMPARE(settings.value("recentFiles").toStringList(),
                 (QStringList{paths.at(0), paths.at(3), paths.at(4), paths.at(5), paths.at(6)}));
        // Dropping files leaves the last folder at its default, while opening through the dialog
        // changes it, as yesSavesCrLfLinesWithoutTheEmptyRow() checks.
        QCOMPARE(settings.value("lastFolder").toString(), QDir::homePath());
    }

    // Every row of such a program is a move with a segment and a drawn line of its own, the most
    // a file of 10 MB can ask of the window: the whole window stays within 1 GB, Qt and GL
    // included, over the load and the first drawing of the path.
    void tenMegabytesOfShortRowsStayWithinOneGigabyte()
    {
#ifdef MIRABEL_ADDRESS_SANITIZER
        QSKIP("the address sanitizer's own memory would be counted");
#endif
        // Counted in kB, the unit of both /proc files.
        constexpr qint64 gigabyteKilobytes = 1024 * 1024;
        if (kilobytesOf(QStringLiteral("/proc/meminfo"), "MemAvailable") < 2 * gigabyteKilobytes)
            QSKIP("less than 2 GB of memory available");
        const QString fileName = writeProgram("short.nc", mirabel::test::shortMovingRows(10 * 1000 * 1000));
        auto *view = window->findChild<GLWidget *>(QStringLiteral("glwVisualizer"));
        // Comes after the file is built and written, so that the peak starts from the size before
        // the load.
        if (!resetResidentPeak())
            QSKIP("the resident high-water mark cannot be reset here");

        QVERIFY(drop(filesData({fileName})));
        // repaint() draws at once, whereas update() would wait for the event loop and the first
        // drawing could miss the measurement.
        view->repaint();

        const qint64 peak = kilobytesOf(QStringLiteral("/proc/self/status"), "VmHWM");
        // 3333333 rows in 10,000,000 bytes is three bytes a row, line end included; the extra one
        // is the empty row.
        QCOMPARE(model().rowCount(), 3333333 + 1);
        QVERIFY2(peak > 0 && peak < gigabyteKilobytes, qPrintable(QStringLiteral("peak %1 MB").arg(peak / 1024)));
    }

    void realProgramOfTheCorpus()
    {
        MIRABEL_REQUIRE_CORPUS_FILE(fileName, "gsender_lightburn_laser_love_grayscale_56k.nc");
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        int programLines = 0;
        // Counts by the rule of the loader: blank lines are left out, comment-only lines are kept.
        while (!file.atEnd())
            programLines += file.readLine().trimmed().isEmpty() ? 0 : 1;

        QVERIFY(drop(filesData({fileName})));
        QCOMPARE(model().rowCount(), programLines + 1);
    }
};

MIRABEL_TEST_MAIN(tst_ProgramWindow)
#include "tst_programwindow.moc"
