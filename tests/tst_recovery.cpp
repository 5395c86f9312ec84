/*
 * Tests the store that keeps unsaved edits on disk and the step that brings them back. A recovery
 * is built by hand or taken from a loaded document, written under a name derived from the target
 * path, then looked up by path and compared, damaged, replaced or restored. Tests share the
 * temporary paths that init() makes anew, so none depends on what another left behind. The last
 * test runs this same executable as a child process, which main() recognises by its arguments, and
 * kills it once it reports that its recovery is written.
 */
#include "support/testsupport.h"

#include "cycledocument.h"
#include "diskstate.h"
#include "edithistory.h"
#include "errors.h"
#include "fileaccess.h"
#include "recordedits.h"
#include "recovery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Qt Test carries data columns as QVariant, so types used with addColumn and QFETCH need a
// metatype. The macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(DiskChange)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// A file of 2 weathers with a header and a comment between them: 18 lines.
std::vector<std::string> FixtureLines()
{
    std::vector<std::string> lines{"// header", ""};
    for (int d = 0; d < 16; ++d) {
        if (d == 8)
            lines.emplace_back("// second weather");
        // Record d takes its numbers from d * 52 + 1 to d * 52 + 52, so no two records share a
        // value: record 0 has 1 to 52, record 1 has 53 to 104.
        lines.push_back("\t" + Numbers(d * 52 + 1, d * 52 + 52, " \t"));
    }
    return lines;
}

QByteArray FileBytes(const std::vector<std::string> &lines)
{
    // Join puts line ends between lines; the one added here ends the last line.
    return QByteArray::fromStdString(Join(lines, "\r\n") + "\r\n");
}

Recovery Sample(const std::string &path)
{
    Recovery recovery;
    recovery.Path = fileaccess::AbsolutePath(path);
    // The size 43287 and the 8 lines below are also searched for as text in
    // damagedOrForeignIsIgnored(), so change them in both places.
    recovery.Loaded = {true, true, 43287, 1765843200123};
    recovery.LoadedHash = 0xfedcba9876543210ULL;
    recovery.WrittenTime = 1765846800456;
    recovery.Lines = {"// header", "",         std::string("a\0b", 3),  "\t 1 2\t3 ", "\xff\xfe\x80 \x01\x7f",
                      "\x1b[0m",   "lines 99", "check 0000000000000000"};
    return recovery;
}

// A failed QCOMPARE returns from this helper alone: the test is marked failed, but the caller runs
// on.
void CompareRecoveries(const Recovery &got, const Recovery &expected)
{
    QCOMPARE(got.Path, expected.Path);
    QCOMPARE(got.Loaded, expected.Loaded);
    QCOMPARE(got.LoadedHash, expected.LoadedHash);
    QCOMPARE(got.WrittenTime, expected.WrittenTime);
    QCOMPARE(ToLines(got.Lines), ToLines(expected.Lines));
}

constexpr const char *ChildEdit = "--child-edit";
constexpr const char *EditedValue = "777";

// The first slot that holds one number as text, and where it is in the line.
const RecordSlot &EditedSlot()
{
    for (const RecordSlot &slot : SlotTable) {
        if (slot.Kind == SlotKind::Text)
            return slot;
    }
    return SlotTable[0];
}

// Field n counts from 1, so field 28 is fields[27], and n must be at least 1. The fields must be
// parted by single spaces, as a double one would yield an empty field and shift the rest. Past the
// last field the result is an empty string.
std::string FieldOf(const std::string &collapsed, int n)
{
    const QList<QByteArray> fields = QByteArray::fromStdString(collapsed).split(' ');
    return n - 1 < fields.size() ? fields[n - 1].toStdString() : std::string();
}

// The child: loads the file, edits a record, keeps the recovery as the window
// does, says so, and waits to be killed.
int RunChild(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    // Argument 1 is the ChildEdit flag, so the file is argument 2 and the recovery folder argument
    // 3.
    const std::string fixture = fileaccess::PathBytes(QCoreApplication::arguments().at(2));
    const std::string folder = fileaccess::PathBytes(QCoreApplication::arguments().at(3));
    CycleDocument doc;
    EditHistory history;
    try {
        doc.LoadLines(fixture);
        doc.CycleFileName = fixture;
        SlotValues values;
        // All slots are filled from the record first, so that the one replaced below is the only
        // difference to write back.
        DecodeRecord(doc.GetRecordLine(0, 1), [&values](int slot, const SlotValue &value) {
            values[static_cast<std::size_t>(slot)] = value;
        });
        values[static_cast<std::size_t>(&EditedSlot() - SlotTable.data())] =
            SlotValue{std::string(EditedValue)};
        // The first weather holds the numbers 1 to 416, so 777 is a real change. With no step
        // there would be nothing to recover, and exit code 3 tells that apart from an error, which
        // gives 2.
        const std::optional<EditStep> step = WriteBackStep(doc, 0, 1, values);
        if (!step)
            return 3;
        history.Apply(doc, *step);
        // Has to be finished before "ready" is printed, since the parent kills this process as
        // soon as it reads that line.
        RecoveryStore(folder).Write(RecoveryOf(doc, std::nullopt, QDateTime::currentMSecsSinceEpoch()));
    } catch (const QuorvaneError &error) {
        std::fprintf(stderr, "%s\n", error.Message().c_str());
        return 2;
    }
    std::printf("ready\n");
    // The output is a pipe here and so is buffered; without the flush the parent would wait for a
    // line still held in this process.
    std::fflush(stdout);
    // Does not return, so no destructor or orderly exit can tidy up or write anything more before
    // the kill.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a test with the slot of the same name plus _data, and runs init() and
    // cleanup() around each row, so rows do not see each other's files.
    void roundTrip_data();
    void roundTrip();
    void damagedOrForeignIsIgnored();
    void anotherFilesRecoveryIsIgnored();
    void writeReplacesAndRemoveTakesAway();
    void ownerAloneMayReadIt();
    void unwritableFolderThrows();
    void recoveryOfDocumentTakesPendingEdit();
    void fileChangeSinceLoad_data();
    void fileChangeSinceLoad();
    void restoreStepReplacesDifferingLines();
    void restoreStepAfterLinesChanged();
    void survivesKilledProcess();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    // Folder and Target are path bytes, while the Qt file classes take the QString that PathText()
    // makes of them.
    std::string Folder;
    std::string Target;
};

void TestRecovery::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    // filePath() merely joins names: neither data/recovery nor mods exists yet. The store thus has
    // to create its own folder, and a test that needs a real target file creates mods first.
    Folder = fileaccess::PathBytes(Dir->filePath(QStringLiteral("data/recovery")));
    Target = fileaccess::PathBytes(Dir->filePath(QStringLiteral("mods/timecyc.dat")));
}

void TestRecovery::cleanup()
{
    // Deletes the folder with all that the test wrote. Qt Test calls this after a failed test as
    // well.
    Dir.reset();
}

void TestRecovery::roundTrip_data()
{
    QTest::addColumn<std::string>("path");
    QTest::addColumn<std::vector<std::string>>("lines");
    const std::string base = fileaccess::PathBytes(QDir::tempPath());
    QTest::newRow("odd bytes") << base + "/mods/timecyc.dat" << Sample("x").Lines;
    // Zero lines and one line of zero length are different documents, so the stored form has to
    // keep them apart.
    QTest::newRow("no lines") << base + "/timecyc.dat" << std::vector<std::string>();
    QTest::newRow("one empty line") << base + "/timecyc.dat" << std::vector<std::string>{""};
    QTest::newRow("unicode path") << base + "/Mods \xe2\x9c\x93/W\xc3\xbcste \xe2\x98\x80.dat"
                                  << std::vector<std::string>{"1 2 3"};
#ifndef Q_OS_WIN
    // POSIX names are bytes: any but '/' and NUL, a line feed among them.
    QTest::newRow("line feed in path") << base + "/a\nlines 3\n\xe9.dat" << std::vector<std::string>{"x"};
#endif
}

void TestRecovery::roundTrip()
{
    QFETCH(std::string, path);
    QFETCH(std::vector<std::string>, lines);
    Recovery recovery = Sample(path);
    recovery.Lines = lines;
    const RecoveryStore store(Folder);
    store.Write(recovery);
    const std::optional<Recovery> found = store.Find(path);
    QVERIFY(found);
    CompareRecoveries(*found, recovery);
    // Holds the file to exactly what RecoveryBytes() gives, so a change made by the writing
    // itself, such as converted line ends, shows up here.
    QCOMPARE(ReadFile(store.FileFor(path)), QByteArray::fromStdString(RecoveryBytes(recovery)));
    // One file, and no temporary file left beside it.
    QCOMPARE(Entries(Folder).size(), 1);
}

// A crash in the middle of a write, a disk error or another program can leave
// anything under a recovery's name; none of it may pass for unsaved work.
void TestRecovery::damagedOrForeignIsIgnored()
{
    const RecoveryStore store(Folder);
    const Recovery recovery = Sample(Target);
    store.Write(recovery);
    const std::string file = store.FileFor(Target);
    const QByteArray good = ReadFile(file);
    QVERIFY(store.Find(Target));

    // True if the bytes are refused both when looked up by path and when the file is read
    // directly. A failed write gives false too, or the damage before it would be tested again and
    // pass unnoticed.
    auto ignored = [&](const QByteArray &bytes) {
        if (!WriteFile(fileaccess::PathText(file), bytes))
            return false;
        return !store.Find(Target) && !ReadRecovery(file);
    };
    // Cut short anywhere.
    for (qsizetype size = 0; size < good.size(); ++size)
        QVERIFY2(ignored(good.left(size)), qPrintable(QStringLiteral("cut to %1 bytes").arg(size)));
    // Any byte changed.
    for (qsizetype at = 0; at < good.size(); ++at) {
        QByteArray bad = good;
        // Flips one bit, so the byte is sure to differ. In a letter that changes just the case,
        // 'l' (0x6c) to 'L' (0x4c), so a reader that ignored case would fail here.
        bad[at] = static_cast<char>(bad[at] ^ 0x20);
        QVERIFY2(ignored(bad), qPrintable(QStringLiteral("byte %1 changed").arg(at)));
    }
    QVERIFY(ignored(good + "\n"));
    QVERIFY(ignored(good + good));
    // Line ends converted by a text editor or a transfer.
    QVERIFY(ignored(QByteArray(good).replace("\n", "\r\n")));
    QVERIFY(ignored("// a time-cycle file\r\n1 2 3\r\n"));
    // A count past the bytes must neither be believed nor reserve memory.
    QVERIFY(ignored(QByteArray(good).replace("lines 8\n", "lines 18446744073709551615\n")));
    // If the text searched for were missing, replace() would leave the good bytes, the store would
    // find them and the check would fail. It cannot pass without having changed something.
    QVERIFY(ignored(QByteArray(good).replace("size 43287\n", "size -43287\n")));
    // A folder in its place.
    QVERIFY(QFile::remove(fileaccess::PathText(file)));
    QVERIFY(QDir().mkpath(fileaccess::PathText(file)));
    QVERIFY(!store.Find(Target));
    // The good bytes still read, so the checks above failed on the damage.
    QVERIFY(QDir(fileaccess::PathText(file)).removeRecursively());
    QVERIFY(WriteFile(fileaccess::PathText(file), good));
    QVERIFY(store.Find(Target));
}

// Names come from a hash of the path, which another path may share: the
// recovery names its own file, and no other takes it.
void TestRecovery::anotherFilesRecoveryIsIgnored()
{
    const RecoveryStore store(Folder);
    const std::string other = Target + ".other";
    store.Write(Sample(other));
    QVERIFY(QFile::rename(fileaccess::PathText(store.FileFor(other)),
                          fileaccess::PathText(store.FileFor(Target))));
    QVERIFY(!store.Find(Target));
    // The file reads well by itself, so the lookup above refused it for the path it names and not
    // for damage.
    QVERIFY(ReadRecovery(store.FileFor(Target)));
    QVERIFY(store.FileFor(Target) != store.FileFor(other));
}

void TestRecovery::writeReplacesAndRemoveTakesAway()
{
    const RecoveryStore store(Folder);
    Recovery first = Sample(Target);
    store.Write(first);
    Recovery second = first;
    second.Lines.back() = "a later edit";
    second.WrittenTime += 5000;
    store.Write(second);
    const std::optional<Recovery> found = store.Find(Target);
    QVERIFY(found);
    CompareRecoveries(*found, second);

    // A relative spelling of the same path finds it too.
    {
        // Target's folder is mods, and section() drops that last part, which leaves the temporary
        // folder. This test does not create mods, so the relative path has to be resolved as text,
        // without asking the disk. The block keeps the changed directory to this one lookup.
        const CurrentDirGuard cwd(
            QFileInfo(fileaccess::PathText(Target)).absolutePath().section(u'/', 0, -2));
        QVERIFY(cwd.Entered());
        QVERIFY(store.Find("mods/../mods/timecyc.dat"));
    }

    store.Remove(Target);
    QVERIFY(!store.Find(Target));
    QCOMPARE(Entries(Folder), QByteArrayList());
    // Nothing there: nothing to do.
    store.Remove(Target);
}

void TestRecovery::ownerAloneMayReadIt()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX permissions; on Windows the folder lies under the user's own profile");
#else
    namespace fs = std::filesystem;
    const RecoveryStore store(Folder);
    // A file someone left readable by others is made the owner's alone too.
    QVERIFY(QDir().mkpath(fileaccess::PathText(Folder)));
    QVERIFY(WriteFile(store.FileFor(Target), std::string("old")));
    // Sets the modes outright, so that the starting point does not depend on the umask of whoever
    // runs the test.
    fs::permissions(store.FileFor(Target), fs::perms(0644));
    fs::permissions(Folder, fs::perms(0755));
    store.Write(Sample(Target));
    QCOMPARE(static_cast<int>(fs::status(store.FileFor(Target)).permissions()), 0600);
    QCOMPARE(static_cast<int>(fs::status(Folder).permissions()), 0700);

    // And a new one from the start.
    const std::string other = Target + "2";
    store.Write(Sample(other));
    QCOMPARE(static_cast<int>(fs::status(store.FileFor(other)).permissions()), 0600);
#endif
}

void TestRecovery::unwritableFolderThrows()
{
    // A file where the folder would be.
    QVERIFY(QDir().mkpath(QFileInfo(fileaccess::PathText(Folder)).absolutePath()));
    QVERIFY(WriteFile(Folder, std::string("in the way")));
    // Stands outside the check below, so making a store on an unusable folder must not throw; the
    // error belongs to Write().
    const RecoveryStore store(Folder);
    QVERIFY_THROWS_EXCEPTION(FileCreateError, store.Write(Sample(Target)));
    QCOMPARE(ReadFile(Folder), QByteArray("in the way"));
}

void TestRecovery::recoveryOfDocumentTakesPendingEdit()
{
    QVERIFY(QDir().mkpath(QFileInfo(fileaccess::PathText(Target)).absolutePath()));
    const std::vector<std::string> lines = FixtureLines();
    QVERIFY(WriteFile(fileaccess::PathText(Target), FileBytes(lines)));
    CycleDocument doc;
    doc.LoadLines(Target);
    doc.CycleFileName = Target;
    const FileStamp stamp = StampOf(Target);
    EditStep pending{"edit", 0, 2, {{3, lines[3], "pending"}}};

    const Recovery recovery = RecoveryOf(doc, pending, 1234);
    QCOMPARE(recovery.Path, fileaccess::AbsolutePath(Target));
    QCOMPARE(recovery.Loaded, stamp);
    ContentHash hash;
    const QByteArray bytes = FileBytes(lines);
    // The hash covers the file's raw bytes, line ends included, and not the lines split from them.
    hash.Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(recovery.LoadedHash, hash.Value());
    QCOMPARE(recovery.WrittenTime, std::int64_t{1234});
    std::vector<std::string> expected = lines;
    expected[3] = "pending";
    QCOMPARE(ToLines(recovery.Lines), ToLines(expected));
    // The document itself is left as it is.
    QCOMPARE(ToLines(doc.CycleLines), ToLines(lines));
}

void TestRecovery::fileChangeSinceLoad_data()
{
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<bool>("retime");
    QTest::addColumn<DiskChange>("expected");
    const QByteArray original = FileBytes(FixtureLines());
    QByteArray sameSize = original;
    // The last two bytes are CR and LF, so this is the last character of the last number. The size
    // stays the same and only the content can give the change away.
    sameSize[sameSize.size() - 3] = '9';
    QTest::newRow("unchanged") << original << false << DiskChange::Unchanged;
    // The same bytes with a time 60 seconds later: the stamp differs, so the content has to decide
    // between Touched and Changed.
    QTest::newRow("touched") << original << true << DiskChange::Touched;
    QTest::newRow("other bytes, same size") << sameSize << true << DiskChange::Changed;
    QTest::newRow("longer") << original + "x\r\n" << true << DiskChange::Changed;
    // The empty bytes are not written: for this row the test removes the file instead.
    QTest::newRow("deleted") << QByteArray() << false << DiskChange::Deleted;
}

void TestRecovery::fileChangeSinceLoad()
{
    QFETCH(QByteArray, now);
    QFETCH(bool, retime);
    QFETCH(DiskChange, expected);
    const QString path = fileaccess::PathText(Target);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(WriteFile(path, FileBytes(FixtureLines())));
    // Long ago, so that the stamp alone can be trusted.
    const QDateTime loadedAt = QDateTime::currentDateTimeUtc().addSecs(-7200);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(loadedAt, QFileDevice::FileModificationTime));
    }
    CycleDocument doc;
    doc.LoadLines(Target);
    doc.CycleFileName = Target;
    // Goes through the disk and back, so the comparison below works with the stamp and hash as
    // they were stored.
    RecoveryStore(Folder).Write(RecoveryOf(doc, std::nullopt, 1));
    const std::optional<Recovery> recovery = RecoveryStore(Folder).Find(Target);
    QVERIFY(recovery);

    if (expected == DiskChange::Deleted) {
        QVERIFY(QFile::remove(path));
    } else {
        QVERIFY(WriteFile(path, now));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Writing the file gave it the present time. Without setting it back, the "unchanged" row
        // would look touched.
        QVERIFY(
            file.setFileTime(retime ? loadedAt.addSecs(60) : loadedAt, QFileDevice::FileModificationTime));
    }
    QCOMPARE(RecoveredFileChange(*recovery), expected);
}

void TestRecovery::restoreStepReplacesDifferingLines()
{
    CycleDocument doc;
    doc.CycleLines = FixtureLines();
    std::vector<std::string> recovered = doc.CycleLines;
    recovered[12] = "edited record 10";
    recovered[3] = "edited record 1";
    int unplaced = -1;
    const EditStep step = RestoreStep(doc, recovered, &unplaced);
    QCOMPARE(unplaced, 0);
    QCOMPARE(step.Name, std::string("restore of unsaved changes"));
    QCOMPARE(step.Lines.size(), std::size_t{2});
    QCOMPARE(step.Lines[0].Index, 3);
    QCOMPARE(step.Lines[0].Before, doc.CycleLines[3]);
    QCOMPARE(step.Lines[0].After, recovered[3]);
    QCOMPARE(step.Lines[1].Index, 12);
    // Shows the first record it changes: line 3 is record 1, EXTRASUNNY_LA / 5AM.
    QCOMPARE(step.Weather, 0);
    QCOMPARE(step.Time, 2);

    // Undone, the document is the file again; redone, the recovery.
    EditHistory history;
    history.Apply(doc, step);
    QCOMPARE(ToLines(doc.CycleLines), ToLines(recovered));
    history.Undo(doc);
    QCOMPARE(ToLines(doc.CycleLines), ToLines(FixtureLines()));

    // Equal lines give a step without lines, not an error. The count of unplaced records may be
    // left out.
    QVERIFY(RestoreStep(doc, doc.CycleLines).Lines.empty());
}

// Another program added two comment lines at the top and cut the file to one
// weather since; the recovered records go to the same weather and time.
void TestRecovery::restoreStepAfterLinesChanged()
{
    std::vector<std::string> recovered = FixtureLines();
    recovered[4] = "edited record 2";
    recovered[17] = "edited record 15";
    CycleDocument doc;
    doc.CycleLines = {"// new header", "// by another program"};
    const std::vector<std::string> file = FixtureLines();
    doc.CycleLines.insert(doc.CycleLines.end(), file.begin(), file.begin() + 10);
    doc.CycleLines[5] = "another program's record 1";

    int unplaced = -1;
    const EditStep step = RestoreStep(doc, recovered, &unplaced);
    // Records 8 to 15 have no place in the file now.
    QCOMPARE(unplaced, 8);
    // Records 1 and 2 are the placed ones that differ. The recovered header is not put back, so
    // the other program's comment lines stay.
    QCOMPARE(step.Lines.size(), std::size_t{2});
    QCOMPARE(step.Lines[0].Index, 5);
    QCOMPARE(step.Lines[0].After, recovered[3]);
    QCOMPARE(step.Lines[1].Index, 6);
    QCOMPARE(step.Lines[1].After, std::string("edited record 2"));
    QCOMPARE(step.Weather, 0);
    QCOMPARE(step.Time, 2);
}

// The whole way: a process with an unsaved edit is killed outright; what
// starts next finds the edit, restores and saves it, or discards it.
void TestRecovery::survivesKilledProcess()
{
    QVERIFY(QDir().mkpath(QFileInfo(fileaccess::PathText(Target)).absolutePath()));
    const std::vector<std::string> lines = FixtureLines();
    // LF line ends and no last one: the restore changes the edited line only.
    const QByteArray original = QByteArray::fromStdString(Join(lines, "\n"));
    QVERIFY(WriteFile(fileaccess::PathText(Target), original));

    // Both passes need the same start: the original file and an empty recovery folder. The first
    // pass puts the file back and the checks at the end of the loop confirm the folder.
    for (const bool restore : {true, false}) {
        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(ChildEdit), fileaccess::PathText(Target), fileaccess::PathText(Folder)});
        QVERIFY(child.waitForStarted());
        // Also ends when the child has stopped, so an early exit fails at the next comparison and
        // does not use up the 60 seconds.
        QVERIFY(QTest::qWaitFor([&] { return child.canReadLine() || child.state() != QProcess::Running; },
                                60000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        child.kill();
        QVERIFY(child.waitForFinished());
        // Shows that the child died from the kill and did not end by itself with an exit code.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const RecoveryStore store(Folder);
        const std::optional<Recovery> recovery = store.Find(Target);
        QVERIFY(recovery);
        QCOMPARE(RecoveredFileChange(*recovery), DiskChange::Unchanged);
        CycleDocument doc;
        doc.LoadLines(Target);
        doc.CycleFileName = Target;
        if (restore) {
            EditHistory history;
            history.Apply(doc, RestoreStep(doc, recovery->Lines));
            QVERIFY(!history.MatchesFile(doc));
            // Restoring changes the document in memory; the file keeps its bytes until
            // SaveLines().
            QCOMPARE(ReadFile(Target), original);
            doc.SaveLines(Target);
            store.Remove(Target);
            CycleDocument saved;
            saved.LoadLines(Target);
            QCOMPARE(FieldOf(saved.GetRecordLine(0, 1), EditedSlot().FirstField), std::string(EditedValue));
            QCOMPARE(saved.CycleLines.size(), lines.size());
            // Every other line as it was.
            const auto edited = static_cast<std::size_t>(doc.FindRecordLine(0, 1).value_or(-1));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (i != edited)
                    QCOMPARE(saved.CycleLines[i], lines[i]);
            }
            QVERIFY(WriteFile(fileaccess::PathText(Target), original));
        } else {
            // Discarding is just removing the recovery: the edit never reached the file.
            store.Remove(Target);
            QCOMPARE(ReadFile(Target), original);
        }
        QVERIFY(!store.Find(Target));
        QCOMPARE(Entries(Folder), QByteArrayList());
    }
}

int main(int argc, char *argv[])
{
    // Checked before anything else, because RunChild() makes its own QCoreApplication and a
    // process may hold just one, and because qExec() would take the child's arguments for its own.
    if (argc == 4 && std::string(argv[1]) == ChildEdit)
        return RunChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
