// File faults against the document core: every failure must surface as the
// exact message the user is shown, in the system's own words, and nothing on
// disk may be lost or left behind by it.

#include "cycledocument.h"
#include "errors.h"
#include "fileaccess.h"
#include "recordcodec.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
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

// The document's path bytes as a path the standard library opens: on Windows
// they are UTF-8, which a narrow path would take for the ANSI code page.
fs::path FsPath(const std::string &bytes)
{
#ifdef Q_OS_WIN
    return {fileaccess::PathText(bytes).toStdWString()};
#else
    return {bytes};
#endif
}

std::string PathBytesOf(const fs::path &path)
{
#ifdef Q_OS_WIN
    return fileaccess::PathBytes(QString::fromStdWString(path.wstring()));
#else
    return path.string();
#endif
}

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(FsPath(path), std::ios::binary | std::ios::ate);
    if (!in)
        return "<unreadable>";
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    QVERIFY2(out.good(), path.c_str());
}

// Every name in a folder, hidden ones included, so that a temporary file left
// by a failed save shows up.
QList<QByteArray> Entries(const std::string &folder)
{
    QList<QByteArray> names;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(FsPath(folder), error))
        names << QByteArray::fromStdString(PathBytesOf(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// The path a message shows: absolute against the current folder, normalised,
// in the platform's own form (drive letter and backslashes on Windows).
std::string Shown(const std::string &path)
{
    if (path.empty())
        return path;
#ifdef Q_OS_WIN
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(fileaccess::PathText(path)));
    return fileaccess::PathBytes(QDir::toNativeSeparators(absolute));
#else
    return (fs::current_path() / path).lexically_normal().string();
#endif
}

enum class Access { Read, Write };

// The error the system itself gives for reading a file (open, then read a
// byte: a folder opens on POSIX and fails on reading) or for opening it to
// write (created when missing, and then taken away again), with the access
// and sharing the document asks for. Provoked here, apart from the code under
// test, so the expected words come from the system.
OsError SystemError(const std::string &path, Access access)
{
#ifdef Q_OS_WIN
    const std::wstring name = FsPath(path).wstring();
    const HANDLE file =
        access == Access::Read
            ? CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)
            : CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {GetLastError()};
    const bool created = access == Access::Write && GetLastError() != ERROR_ALREADY_EXISTS;
    OsError error;
    char byte = 0;
    DWORD read = 0;
    if (access == Access::Read && !ReadFile(file, &byte, 1, &read, nullptr))
        error = {GetLastError()};
    CloseHandle(file);
    if (created)
        DeleteFileW(name.c_str());
    return error;
#else
    bool created = false;
    int fd = -1;
    if (access == Access::Read) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0)
        return {static_cast<unsigned long>(errno)};
    OsError error;
    char byte = 0;
    if (access == Access::Read && read(fd, &byte, 1) < 0)
        error = {static_cast<unsigned long>(errno)};
    close(fd);
    if (created)
        unlink(path.c_str());
    return error;
#endif
}

// The message a failed load or save of path must give, in the system's words.
QByteArray ExpectedMessage(const char *what, const std::string &path, Access access)
{
    const OsError error = SystemError(path, access);
    if (!error)
        return "no error from the system";
    return QByteArray::fromStdString(std::string(what) + " \"" + Shown(path) + "\". "
                                     + fileaccess::OsMessage(error));
}

std::string Joined(const Lines &lines, const char *end)
{
    std::string bytes;
    for (const std::string &line : lines)
        bytes += line + end;
    return bytes;
}

// A record line whose fields are their own numbers 1..52, so each slot's
// source shows; field 28 (Far Clip) may be given another value.
std::string NumberedRecord(const std::string &blank, const std::string &farClip = "28")
{
    std::string line;
    for (int field = 1; field <= 52; ++field)
        line += (field > 1 ? blank : std::string()) + (field == 28 ? farClip : std::to_string(field));
    return line;
}

SlotValues Decode(const std::string &line)
{
    SlotValues values;
    DecodeRecord(line, [&values](int slot, const SlotValue &value) {
        values[static_cast<std::size_t>(slot)] = value;
    });
    return values;
}

constexpr std::size_t FarClip = 13;

// Permission bits, user ids and file size limits exist here.
#ifdef Q_OS_UNIX
constexpr bool Posix = true;
#else
constexpr bool Posix = false;
#endif

// Restores the current folder when a test that changed it ends, also on failure.
class CurrentDirGuard {
public:
    explicit CurrentDirGuard(const QString &dir) : Saved(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDirGuard() { QDir::setCurrent(Saved); }
    CurrentDirGuard(const CurrentDirGuard &) = delete;
    CurrentDirGuard &operator=(const CurrentDirGuard &) = delete;
    CurrentDirGuard(CurrentDirGuard &&) = delete;
    CurrentDirGuard &operator=(CurrentDirGuard &&) = delete;

private:
    QString Saved;
};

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
    void unusualPathRoundTrip_data();
    void unusualPathRoundTrip();
    void fiftyMegabyteFile();
    void tenMegabyteLine_data();
    void tenMegabyteLine();
    void randomBytes_data();
    void randomBytes();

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
        WriteBytes(path, old);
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
        doc.CycleLines.push_back(NumberedRecord(" ").substr(0, 100));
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
        QCOMPARE(ReadBytes(path), error.isEmpty() ? Joined(doc.CycleLines, "\r\n") : old);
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
        WriteBytes(file, "1 2 3\r\n");
        if (target == Target::ReadOnlyFile)
            fs::permissions(FsPath(file), fs::perms::owner_write);
        else
            fs::remove(FsPath(file));
    }

    const CurrentDirGuard cwd(Scratch->path());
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
    WriteBytes(path, old);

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
    QCOMPARE(ReadBytes(path), save.Error.isEmpty() ? std::string("// new\r\n4 5 6\r\n") : old);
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
    const std::string saved = Joined(doc.CycleLines, "\r\n");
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
            WriteBytes(path, old);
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
            const std::string after = ReadBytes(path);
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

void TestFaults::unusualPathRoundTrip_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("posixOnly");

    QTest::newRow("spaces") << QByteArray("my files") << QByteArray(" time cyc .dat") << false;
    QTest::newRow("UTF-8") << QByteArray("Mods \xe2\x9c\x93") << QByteArray("W\xc3\xbcste \xe2\x98\x80.dat")
                           << false;
    QTest::newRow("CJK") << QByteArray("donn\xc3\xa9"
                                       "es")
                         << QByteArray("t\xc3\xafmecyc \xe6\x97\xa5.dat") << false;
    // Past the 260 characters of a classic Windows path, which the wide API
    // with the manifest's long-path awareness takes.
    QTest::newRow("past 260 characters") << QByteArray(200, 'f') << QByteArray(100, 'n') + ".dat" << false;
    // POSIX names are bytes, not text: a name that is not UTF-8 is still a
    // name, and the file is loaded and saved under it.
    QTest::newRow("not UTF-8") << QByteArray("r\xe9gion") << QByteArray("\xff.dat") << true;
}

void TestFaults::unusualPathRoundTrip()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(bool, posixOnly);

    if (posixOnly && !Posix)
        QSKIP("Windows names are Unicode: bytes that are not UTF-8 name no file there");

    const std::string dir = Root + "/" + folder.toStdString();
    const std::string path = dir + "/" + name.toStdString();
    const std::string copy = dir + "/copy of " + name.toStdString();
    QVERIFY(fs::create_directory(FsPath(dir)));
    const std::string bytes = "// header\r\n\t1 2 3\r\n4 5 6\r\n";
    WriteBytes(path, bytes);

    CycleDocument doc;
    doc.LoadLines(path);
    QCOMPARE(doc.CycleLines, (Lines{"// header", "\t1 2 3", "4 5 6"}));
    doc.CycleLines[2] = "7 8 9";
    doc.SaveLines(path);
    doc.SaveLines(copy);
    const std::string saved = "// header\r\n\t1 2 3\r\n7 8 9\r\n";
    QCOMPARE(ReadBytes(path), saved);
    QCOMPARE(ReadBytes(copy), saved);
    QList<QByteArray> both{"copy of " + name, name};
    std::sort(both.begin(), both.end());
    QCOMPARE(Entries(dir), both);

    // The name reaches the message byte for byte.
    const Outcome missing = Capture([&] { doc.LoadLines(path + ".old"); });
    QCOMPARE(missing.Message, ExpectedMessage("Cannot open file", path + ".old", Access::Read));
    QVERIFY(missing.Message.contains(folder + (QDir::separator() == u'\\' ? "\\" : "/") + name + ".old\""));
}

void TestFaults::fiftyMegabyteFile()
{
    const std::string record = NumberedRecord("\t ");
    Lines lines;
    std::string file;
    file.reserve(std::size_t{52} << 20);
    for (int weather = 0; file.size() < (std::size_t{50} << 20); ++weather) {
        lines.push_back("// weather " + std::to_string(weather));
        for (int time = 0; time < 8; ++time)
            lines.push_back("  " + record);
        for (std::size_t i = lines.size() - 9; i < lines.size(); ++i)
            file += lines[i] + "\n";
    }
    const std::string path = Root + "/timecyc.dat";
    WriteBytes(path, file);
    file = std::string();

    CycleDocument doc;
    doc.LoadLines(path);
    QCOMPARE(doc.CycleLines.size(), lines.size());
    QVERIFY(doc.CycleLines == lines);

    // The last record the window can address lies far into the file.
    SlotValues values = Decode(doc.GetRecordLine(22, 8));
    QCOMPARE(std::get<std::string>(values[FarClip]), std::string("28"));
    values[FarClip] = std::string("1500");
    QVERIFY(WriteBackRecord(doc, 22, 8, values));
    const std::size_t index = 22 * 9 + 8;
    lines[index] = EncodeRecord(values);
    QCOMPARE(doc.CycleLines[index], lines[index]);

    doc.SaveLines(path);
    QVERIFY(ReadBytes(path) == Joined(lines, "\r\n"));
    QCOMPARE(Entries(Root), QList<QByteArray>{"timecyc.dat"});
}

void TestFaults::tenMegabyteLine_data()
{
    QTest::addColumn<bool>("oneField");

    QTest::newRow("record followed by 10 MB of fields") << false;
    QTest::newRow("record of one 10 MB field") << true;
}

// A quadratic step anywhere in finding, collapsing or splitting the line
// would keep this from finishing within the test's time limit.
void TestFaults::tenMegabyteLine()
{
    QFETCH(bool, oneField);

    const std::size_t size = std::size_t{10} << 20;
    std::string line;
    if (oneField) {
        line = std::string(size, '7');
    } else {
        line = " " + NumberedRecord("  ");
        while (line.size() < size)
            line += "\t0 \t 1";
    }
    const Lines lines = {"// header", line, "4 5 6"};
    const std::string path = Root + "/timecyc.dat";
    WriteBytes(path, Joined(lines, "\n"));

    CycleDocument doc;
    doc.LoadLines(path);
    QVERIFY(doc.CycleLines == lines);

    SlotValues values;
    try {
        values = Decode(doc.GetRecordLine(0, 1));
        QVERIFY(!oneField);
    } catch (const ConversionError &e) {
        QVERIFY(oneField);
        QVERIFY(e.what() == "'" + line + "' is not a valid integer value");
        doc.SaveLines(path);
        QVERIFY(ReadBytes(path) == Joined(lines, "\r\n"));
        return;
    }
    QCOMPARE(std::get<ColourValue>(values[0]), ColourValue(1 | 2 << 8 | 3 << 16));
    QCOMPARE(std::get<std::string>(values[24]), std::string("49 50 51 52"));

    // The write-back rewrites the 52 fields and keeps the megabytes of values
    // after them, blanks collapsed.
    const std::string rest = line.substr(1 + NumberedRecord("  ").size());
    values[FarClip] = std::string("900");
    QVERIFY(WriteBackRecord(doc, 0, 1, values));
    doc.SaveLines(path);
    QVERIFY(ReadBytes(path)
            == "// header\r\n" + NumberedRecord(" ", "900") + CollapseBlanks(rest, " ") + "\r\n4 5 6\r\n");
}

void TestFaults::randomBytes_data()
{
    QTest::addColumn<QByteArray>("prefix");

    QTest::newRow("random bytes only") << QByteArray();
    QTest::newRow("a valid record first") << QByteArray::fromStdString("\t" + NumberedRecord("  ") + "\r\n");
}

// Whatever the bytes, the file loads, each record either shows or fails with
// the conversion error, and a save changes no line but the written-back one.
void TestFaults::randomBytes()
{
    QFETCH(QByteArray, prefix);

    std::mt19937 generator(20240521);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes = prefix.toStdString();
    for (int i = 0; i < 65536; ++i)
        bytes += static_cast<char>(byte(generator));
    const std::string path = Root + "/random.dat";
    WriteBytes(path, bytes);

    CycleDocument doc;
    doc.LoadLines(path);
    Lines lines = doc.CycleLines;
    std::string content;
    for (const std::string &line : lines)
        content += line;
    std::string expectedContent = bytes;
    std::erase_if(expectedContent, [](char c) { return c == '\r' || c == '\n'; });
    QVERIFY2(content == expectedContent, "every byte but the line ends is loaded");

    int shown = 0;
    int refused = 0;
    for (int weather = 0; weather < 23; ++weather) {
        for (int time = 1; time <= 8; ++time) {
            const std::optional<int> index = doc.FindRecordLine(weather, time);
            if (!index)
                continue;
            SlotValues values;
            try {
                values = Decode(doc.GetRecordLine(weather, time));
            } catch (const ConversionError &) {
                ++refused;
                continue;
            }
            ++shown;
            values[FarClip] = std::string("750");
            values[0] = ColourValue(0x102030);
            QVERIFY(WriteBackRecord(doc, weather, time, values));
            lines[static_cast<std::size_t>(*index)] = EncodeRecord(values);
        }
    }
    QVERIFY(refused > 0);
    QCOMPARE(shown, prefix.isEmpty() ? 0 : 1);

    doc.SaveLines(path);
    QVERIFY(ReadBytes(path) == Joined(lines, "\r\n"));
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
