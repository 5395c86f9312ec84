// File faults against the document core: every failure must surface as the
// exact message the user is shown, in the system's own words, and nothing on
// disk may be lost or left behind by it.

#include "cycledocument.h"
#include "errors.h"
#include "fileaccess.h"
#include "support/systemerror.h"
#include "support/testsupport.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using fileaccess::OsError;

namespace {

// How an operation ended: the exception's class and what() (both empty on
// success), the message the system's own words give (Expected), and anything
// the operation wants to tell about its aftermath.
struct Outcome {
    QByteArray Error;
    QByteArray Message;
    QByteArray Expected;
    QByteArray Note;
};

Outcome Capture(const std::function<void()> &operation)
{
    try {
        operation();
        return {};
    } catch (const FileOpenError &e) {
        return {"FileOpenError", e.what(), {}, {}};
    } catch (const FileCreateError &e) {
        return {"FileCreateError", e.what(), {}, {}};
    } catch (const StreamWriteError &e) {
        return {"StreamWriteError", e.what(), {}, {}};
    } catch (const std::exception &e) {
        return {"unexpected exception", e.what(), {}, {}};
    }
}

// Permission bits, user ids and file size limits exist here.
#ifdef Q_OS_UNIX
constexpr bool Posix = true;
#else
constexpr bool Posix = false;
#endif

#ifdef Q_OS_UNIX
constexpr uid_t Nobody = 65534;

// Runs the operation in a child and reports its outcome back through a pipe.
// Root reads and writes whatever the permission bits say, and CI runs the
// tests as root, so the child may give up root first. A file size limit in
// the child stands in for a disk that fills up mid-write.
Outcome InChild(const std::function<Outcome()> &operation, bool asOrdinaryUser,
                rlim_t fileSizeLimit = RLIM_INFINITY)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {"test setup", "pipe failed", {}, {}};
    const pid_t child = fork();
    if (child < 0)
        return {"test setup", "fork failed", {}, {}};
    if (child == 0) {
        close(channel[0]);
        Outcome outcome;
        if (asOrdinaryUser && geteuid() == 0
            && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
            outcome = {"test setup", "cannot give up root", {}, {}};
        } else {
            if (fileSizeLimit != RLIM_INFINITY) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            outcome = operation();
        }
        QByteArray report;
        QDataStream out(&report, QIODevice::WriteOnly);
        out << outcome.Error << outcome.Message << outcome.Expected << outcome.Note;
        const char *p = report.constData();
        qsizetype left = report.size();
        while (left > 0) {
            const ssize_t written = write(channel[1], p, static_cast<std::size_t>(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            p += written;
            left -= written;
        }
        _exit(0);
    }
    close(channel[1]);
    QByteArray report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, n);
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"child ended abnormally", QByteArray::number(status), {}, {}};
    Outcome outcome;
    QDataStream in(report);
    in >> outcome.Error >> outcome.Message >> outcome.Expected >> outcome.Note;
    return outcome;
}

// An unprivileged child can only reach the scratch folder if every folder
// above it lets others through.
bool ReachableByOthers(const fs::path &folder)
{
    for (fs::path p = folder; p.has_relative_path(); p = p.parent_path()) {
        struct stat st {};
        if (stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
    }
    return true;
}
#endif

// Runs a file operation as an ordinary user with a file size limit (0: none).
// On POSIX it runs in a child (see InChild); Windows has neither, and the
// tests that need them are skipped there before they get here.
Outcome AsOrdinaryUser(const std::function<Outcome()> &operation, qint64 sizeLimit = 0)
{
#ifdef Q_OS_UNIX
    return InChild(operation, true, sizeLimit > 0 ? static_cast<rlim_t>(sizeLimit) : RLIM_INFINITY);
#else
    Q_UNUSED(sizeLimit);
    return operation();
#endif
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveFault_data();
    void saveFault();
    void loadFault_data();
    void loadFault();
    void emptyName();
    void fileHeldByAnotherProgram_data();
    void fileHeldByAnotherProgram();
    void fullFileSystem_data();
    void fullFileSystem();

private:
    void RequireUnprivilegedAccess();

    QTemporaryDir *Scratch = nullptr;
    std::string Root;
};

void TestFaults::init()
{
    Scratch = new QTemporaryDir;
    QVERIFY(Scratch->isValid());
    Root = fileaccess::PathBytes(Scratch->path());
    // The unprivileged child must be able to enter and write here.
    fs::permissions(FsPath(Root), fs::perms::all);
}

void TestFaults::cleanup()
{
    // Folders made read-only by a test would stop an ordinary user removing
    // their contents, and read-only files stop Windows removing them.
    std::error_code error;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(FsPath(Root), error)) {
        if (!entry.is_symlink(error))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    // Qt cannot name files whose names are not UTF-8, so it could not remove
    // them either.
    for (const fs::directory_entry &entry : fs::directory_iterator(FsPath(Root), error))
        fs::remove_all(entry.path(), error);
    delete Scratch;
    Scratch = nullptr;
}

void TestFaults::RequireUnprivilegedAccess()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0 && !ReachableByOthers(Root))
        QSKIP("the temporary folder is out of reach of an unprivileged user");
#endif
}

enum class Target { Missing, File, ReadOnlyFile, Folder };

void TestFaults::saveFault_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<int>("folderMode"); // 0: the folder does not exist
    QTest::addColumn<Target>("target");
    QTest::addColumn<qint64>("sizeLimit"); // 0: none
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<bool>("posixOnly"); // needs permission bits, user ids or a size limit

    QTest::newRow("read-only file") << QByteArray("data") << 0777 << Target::ReadOnlyFile << qint64(0)
                                    << QByteArray("FileCreateError") << false;
    QTest::newRow("path is a folder") << QByteArray("data") << 0777 << Target::Folder << qint64(0)
                                      << QByteArray("FileCreateError") << false;
    QTest::newRow("folder does not exist")
        << QByteArray("gone") << 0 << Target::Missing << qint64(0) << QByteArray("FileCreateError") << false;
    QTest::newRow("new file, folder without write rights")
        << QByteArray("locked") << 0555 << Target::Missing << qint64(0) << QByteArray("FileCreateError")
        << true;
    QTest::newRow("disk full over a file") << QByteArray("data") << 0777 << Target::File << qint64(16384)
                                           << QByteArray("StreamWriteError") << true;
    QTest::newRow("disk full, new file") << QByteArray("data") << 0777 << Target::Missing << qint64(16384)
                                         << QByteArray("StreamWriteError") << true;
    // No temporary file can be made beside it, so the file is written in place.
    QTest::newRow("writable file, folder without write rights")
        << QByteArray("locked") << 0555 << Target::File << qint64(0) << QByteArray() << true;
    // In place the new size is reserved first; the limit refuses it before
    // the old bytes are touched.
    QTest::newRow("disk full, writable file, folder without write rights")
        << QByteArray("locked") << 0555 << Target::File << qint64(16384) << QByteArray("StreamWriteError")
        << true;
}

void TestFaults::saveFault()
{
    QFETCH(QByteArray, folder);
    QFETCH(int, folderMode);
    QFETCH(Target, target);
    QFETCH(qint64, sizeLimit);
    QFETCH(QByteArray, error);
    QFETCH(bool, posixOnly);

    if (posixOnly && !Posix)
        QSKIP("needs POSIX permission bits, a change of user or a file size limit");
    RequireUnprivilegedAccess();

    const std::string dir = Root + "/" + folder.toStdString();
    const std::string path = dir + "/timecyc.dat";
    const std::string old = "// old\r\n  1 2 3\r\n";
    if (folderMode != 0)
        QVERIFY(fs::create_directory(FsPath(dir)));
    if (target == Target::File || target == Target::ReadOnlyFile) {
        QVERIFY(WriteFile(path, old));
        fs::permissions(FsPath(path), target == Target::File ? fs::perms(0666) : fs::perms(0444));
    } else if (target == Target::Folder) {
        QVERIFY(fs::create_directory(FsPath(path)));
    }
    if (folderMode != 0)
        fs::permissions(FsPath(dir), fs::perms(folderMode));
    const QList<QByteArray> before = folderMode != 0 ? Entries(dir) : QList<QByteArray>();
    // Here the test runs as it is, so it needs a system that refuses it.
    if (!Posix && error == "FileCreateError" && !SystemError(path, Access::Write))
        QSKIP("the system lets this user write there (Wine run as root ignores the read-only attribute)");

    // Larger than the size limit many times over, so the limit hits mid-write.
    CycleDocument doc;
    for (int i = 0; i < 2000; ++i)
        doc.CycleLines.push_back(Numbers(1, 52).substr(0, 100));
    const Outcome outcome = AsOrdinaryUser(
        [&] {
            Outcome result = Capture([&] { doc.SaveLines(path); });
            if (result.Error == "FileCreateError")
                result.Expected = ExpectedMessage("Cannot create file", path, Access::Write);
            return result;
        },
        sizeLimit);

    QCOMPARE(outcome.Error, error);
    if (error == "FileCreateError")
        QCOMPARE(outcome.Message, outcome.Expected);
    else if (error == "StreamWriteError")
        QCOMPARE(outcome.Message, QByteArray("Stream write error"));

    if (folderMode != 0)
        QCOMPARE(Entries(dir), before);
    else
        QVERIFY(!fs::exists(FsPath(dir)));
    if (target == Target::Folder)
        QVERIFY(fs::is_directory(FsPath(path)) && fs::is_empty(FsPath(path)));
    else if (target != Target::Missing)
        QCOMPARE(ReadFile(path),
                 QByteArray::fromStdString(error.isEmpty() ? Join(doc.CycleLines, "\r\n") + "\r\n" : old));
}

void TestFaults::loadFault_data()
{
    QTest::addColumn<QByteArray>("name");  // relative to the current folder
    QTest::addColumn<QByteArray>("shown"); // the same, as the message shows it
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("posixOnly");

    const QByteArray file("timecyc.dat");
    QTest::newRow("folder") << file << file << Target::Folder << false;
    QTest::newRow("unreadable file") << file << file << Target::ReadOnlyFile << true;
    QTest::newRow("file vanished after it was chosen") << file << file << Target::Missing << false;
    QTest::newRow("folder does not exist")
        << QByteArray("nowhere/timecyc.dat") << QByteArray("nowhere/timecyc.dat") << Target::Missing << false;
    QTest::newRow("path is normalised")
        << QByteArray("./sub/../timecyc.dat") << file << Target::Missing << false;
}

void TestFaults::loadFault()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, shown);
    QFETCH(Target, target);
    QFETCH(bool, posixOnly);

    if (posixOnly && !Posix)
        QSKIP("a file cannot be made unreadable to its owner without POSIX permission bits");
    RequireUnprivilegedAccess();

    const std::string file = Root + "/timecyc.dat";
    QVERIFY(fs::create_directory(FsPath(Root + "/sub")));
    if (target == Target::Folder) {
        QVERIFY(fs::create_directory(FsPath(file)));
    } else {
        QVERIFY(WriteFile(file, "1 2 3\r\n"));
        if (target == Target::ReadOnlyFile)
            fs::permissions(FsPath(file), fs::perms::owner_write);
        else
            fs::remove(FsPath(file));
    }

    const CurrentDirGuard cwd(Scratch->path());
    QVERIFY(cwd.Entered());
    const std::string path = name.toStdString();
    const Outcome outcome = AsOrdinaryUser([&] {
        CycleDocument doc;
        doc.CycleLines = {"// shown before", "4 5 6"};
        const Lines before = doc.CycleLines;
        Outcome result = Capture([&] { doc.LoadLines(path); });
        result.Expected = ExpectedMessage("Cannot open file", path, Access::Read);
        result.Note = doc.CycleLines == before ? "lines kept" : "lines changed";
        return result;
    });

    QCOMPARE(outcome.Error, QByteArray("FileOpenError"));
    QCOMPARE(outcome.Message, outcome.Expected);
    const std::string absolute = Shown(Root + "/" + shown.toStdString());
    QVERIFY(outcome.Message.startsWith("Cannot open file \"" + QByteArray::fromStdString(absolute) + "\". "));
    QCOMPARE(outcome.Note, QByteArray("lines kept"));
}

// An empty name names no file, and the message shows it as given.
void TestFaults::emptyName()
{
    const CurrentDirGuard cwd(Scratch->path());
    QVERIFY(cwd.Entered());
    CycleDocument doc;
    doc.CycleLines = {"1 2 3"};

    const Outcome load = Capture([&] { doc.LoadLines({}); });
    QCOMPARE(load.Error, QByteArray("FileOpenError"));
    QCOMPARE(load.Message, ExpectedMessage("Cannot open file", {}, Access::Read));
    QVERIFY(load.Message.startsWith("Cannot open file \"\". "));
    QCOMPARE(doc.CycleLines, Lines{"1 2 3"});

    const Outcome save = Capture([&] { doc.SaveLines({}); });
    QCOMPARE(save.Error, QByteArray("FileCreateError"));
    QCOMPARE(save.Message, ExpectedMessage("Cannot create file", {}, Access::Write));
    QCOMPARE(Entries(Root), QList<QByteArray>{});
}

enum class Holder { Writes, ReadsSharingRead, ReadsSharingReadWrite, ReadsSharingAll };

void TestFaults::fileHeldByAnotherProgram_data()
{
    QTest::addColumn<Holder>("holder");

    // Another editor, or a tool that keeps the file open while it writes.
    QTest::newRow("held open for writing") << Holder::Writes;
    // The game reads its file and lets others read it too, no more.
    QTest::newRow("held open for reading, others may read") << Holder::ReadsSharingRead;
    QTest::newRow("held open for reading, others may read and write") << Holder::ReadsSharingReadWrite;
    QTest::newRow("held open for reading, others may do anything") << Holder::ReadsSharingAll;
}

// Windows lets the program holding a file decide who else may open it; a
// load must not read what is being written, and a save must end either in the
// saved file or in an error with the old file whole. POSIX has no such rules:
// the same steps simply succeed there.
void TestFaults::fileHeldByAnotherProgram()
{
    QFETCH(Holder, holder);

    const std::string path = Root + "/timecyc.dat";
    const std::string old = "// old\r\n1 2 3\r\n";
    QVERIFY(WriteFile(path, old));

#ifdef Q_OS_WIN
    const DWORD access = holder == Holder::Writes ? GENERIC_WRITE : GENERIC_READ;
    const DWORD share = holder == Holder::ReadsSharingAll
                            ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                        : holder == Holder::ReadsSharingReadWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                                  : FILE_SHARE_READ;
    const HANDLE held = CreateFileW(FsPath(path).wstring().c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(held != INVALID_HANDLE_VALUE);
    const auto release = qScopeGuard([held] { CloseHandle(held); });
#else
    const int held = open(path.c_str(), holder == Holder::Writes ? O_WRONLY : O_RDONLY);
    QVERIFY(held >= 0);
    const auto release = qScopeGuard([held] { close(held); });
#endif

    CycleDocument doc;
    doc.CycleLines = {"shown before"};
    const Outcome load = Capture([&] { doc.LoadLines(path); });
    if (SystemError(path, Access::Read)) {
        QCOMPARE(load.Error, QByteArray("FileOpenError"));
        QCOMPARE(load.Message, ExpectedMessage("Cannot open file", path, Access::Read));
        QCOMPARE(doc.CycleLines, Lines{"shown before"});
    } else {
        QCOMPARE(load.Error, QByteArray());
        QCOMPARE(doc.CycleLines, (Lines{"// old", "1 2 3"}));
    }

    doc.CycleLines = {"// new", "4 5 6"};
    const Outcome save = Capture([&] { doc.SaveLines(path); });
    if (SystemError(path, Access::Write)) {
        // The file cannot even be opened for writing: nothing is written.
        QCOMPARE(save.Error, QByteArray("FileCreateError"));
        QCOMPARE(save.Message, ExpectedMessage("Cannot create file", path, Access::Write));
    } else if (!save.Error.isEmpty()) {
        // Written, but the holder did not let the old file be replaced.
        QCOMPARE(save.Error, QByteArray("FileCreateError"));
        QVERIFY2(save.Message.startsWith("Cannot create file \"" + QByteArray::fromStdString(Shown(path))
                                         + "\". "),
                 save.Message.constData());
    }
    qInfo("load: %s; save: %s", load.Error.isEmpty() ? "loaded" : load.Message.constData(),
          save.Error.isEmpty() ? "saved" : save.Message.constData());
    QCOMPARE(ReadFile(path), QByteArray::fromStdString(save.Error.isEmpty() ? "// new\r\n4 5 6\r\n" : old));
    QCOMPARE(Entries(Root), QList<QByteArray>{"timecyc.dat"});
}

enum class FileSystem { Tmpfs, Ext2 };
enum class Way { Temporary, InPlace, InPlaceWriteOnly };

void TestFaults::fullFileSystem_data()
{
    QTest::addColumn<FileSystem>("fileSystem");
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("newSize"); // bytes the save writes; the old file holds 16 KiB
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("temporary file") << FileSystem::Tmpfs << Way::Temporary << 65536
                                    << QByteArray("StreamWriteError");
    QTest::newRow("in place, larger")
        << FileSystem::Tmpfs << Way::InPlace << 65536 << QByteArray("StreamWriteError");
    // Overwriting the old bytes needs no new space.
    QTest::newRow("in place, smaller") << FileSystem::Tmpfs << Way::InPlace << 8192 << QByteArray();
    // ext2 has no fallocate: glibc writes into every block instead.
    QTest::newRow("no fallocate, in place, larger")
        << FileSystem::Ext2 << Way::InPlace << 65536 << QByteArray("StreamWriteError");
    // Nor can glibc do that through a file it may not read: the free space
    // decides.
    QTest::newRow("no fallocate, in place, write-only file, larger")
        << FileSystem::Ext2 << Way::InPlaceWriteOnly << 65536 << QByteArray("StreamWriteError");
    QTest::newRow("no fallocate, in place, write-only file, smaller")
        << FileSystem::Ext2 << Way::InPlaceWriteOnly << 8192 << QByteArray();
}

// A real file system, small and full, rather than a size limit: the
// temporary file cannot be written, and in place the file's new size cannot
// be reserved. Either way the old file stays whole and nothing is left over.
void TestFaults::fullFileSystem()
{
#ifdef Q_OS_UNIX
    QFETCH(FileSystem, fileSystem);
    QFETCH(Way, way);
    QFETCH(int, newSize);
    QFETCH(QByteArray, error);

    if (geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    RequireUnprivilegedAccess();

    const std::string disk = Root + "/disk";
    const std::string image = Root + "/disk.img";
    const std::string dir = disk + "/mods";
    const std::string path = dir + "/timecyc.dat";
    std::string old;
    for (int i = 0; old.size() < 16384; ++i)
        old += "// old line " + std::to_string(i) + "\r\n";
    old.resize(16384);
    CycleDocument doc;
    for (int i = 0; i < newSize / 64; ++i) // 62 bytes and CR LF
        doc.CycleLines.emplace_back(62, static_cast<char>('a' + i % 26));
    const std::string saved = Join(doc.CycleLines, "\r\n") + "\r\n";
    QVERIFY(fs::create_directory(disk));

    // The file system is mounted in a mount namespace of a child's own, so it
    // goes away with the child whatever happens.
    const Outcome outcome = InChild(
        [&]() -> Outcome {
            if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return {"skip", "cannot make a mount namespace", {}, {}};
            if (fileSystem == FileSystem::Tmpfs) {
                if (mount("quorvane-test", disk.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
                    return {"skip", "cannot mount tmpfs", {}, {}};
            } else {
                const std::string make = "truncate -s 1M '" + image + "' && mkfs.ext2 -q -m 0 '" + image
                                         + "' && mount -o loop '" + image + "' '" + disk + "' 2>/dev/null";
                if (std::system(make.c_str()) != 0)
                    return {"skip", "cannot make and mount an ext2 image (e2fsprogs, loop devices)", {}, {}};
            }
            fs::create_directory(dir);
            if (!WriteFile(path, old))
                return {"test setup", "cannot write the old file", {}, {}};
            // The folder stays root's, so an ordinary user can only write in
            // place; with the temporary file it is theirs.
            const uid_t folderOwner = way == Way::Temporary ? Nobody : 0;
            if (chown(dir.c_str(), folderOwner, folderOwner) != 0 || chown(path.c_str(), Nobody, Nobody) != 0
                || chmod(path.c_str(), way == Way::InPlaceWriteOnly ? 0200 : 0600) != 0)
                return {"test setup", "cannot hand the file over", {}, {}};
            // Fill every block left, as the ordinary user would see them.
            {
                std::ofstream filler(disk + "/filler", std::ios::binary);
                const std::string block(4096, 'f');
                while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
                    ;
            }
            sync();
            const QList<QByteArray> before = Entries(dir);

            Outcome result = InChild([&] { return Capture([&] { doc.SaveLines(path); }); }, true);
            const std::string after = ReadFile(path).toStdString();
            result.Note = after == old ? "old bytes" : after == saved ? "saved bytes" : "other bytes";
            if (Entries(dir) != before)
                result.Note += ", folder changed";
            umount2(disk.c_str(), MNT_DETACH);
            return result;
        },
        false);
    fs::remove(FsPath(image));
    if (outcome.Error == "skip")
        QSKIP(outcome.Message.constData());

    QCOMPARE(outcome.Error, error);
    if (!error.isEmpty())
        QCOMPARE(outcome.Message, QByteArray("Stream write error"));
    QCOMPARE(outcome.Note, QByteArray(error.isEmpty() ? "saved bytes" : "old bytes"));
#else
    QSKIP("needs a small file system mounted for the test, and a change of user");
#endif
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
