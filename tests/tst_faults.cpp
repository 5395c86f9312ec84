// File faults against the document core: every failure must surface as the
// exact message the user is shown, and nothing on disk may be lost or left
// behind by it.

#include "cycledocument.h"
#include "errors.h"
#include "recordcodec.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// How an operation ended: the exception's class and what() (both empty on
// success), plus anything the operation wants to tell about its aftermath.
struct Outcome {
    QByteArray Error;
    QByteArray Message;
    QByteArray Note;
};

Outcome Capture(const std::function<void()> &operation)
{
    try {
        operation();
        return {};
    } catch (const FileOpenError &e) {
        return {"FileOpenError", e.what(), {}};
    } catch (const FileCreateError &e) {
        return {"FileCreateError", e.what(), {}};
    } catch (const StreamWriteError &e) {
        return {"StreamWriteError", e.what(), {}};
    } catch (const std::exception &e) {
        return {"unexpected exception", e.what(), {}};
    }
}

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return "<unreadable>";
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    QVERIFY2(out.good(), path.c_str());
}

// Every name in a folder, hidden ones included, so that a temporary file left
// by a failed save shows up.
QList<QByteArray> Entries(const std::string &folder)
{
    QList<QByteArray> names;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error))
        names << QByteArray::fromStdString(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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

#ifdef Q_OS_UNIX
constexpr uid_t Nobody = 65534;

// Root reads and writes whatever the permission bits say, and CI runs the
// tests as root: the operation runs in a child that gives up root first and
// reports back through a pipe. A file size limit in the child stands in for
// a disk that fills up mid-write.
Outcome AsOrdinaryUser(const std::function<Outcome()> &operation, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {"test setup", "pipe failed", {}};
    const pid_t child = fork();
    if (child < 0)
        return {"test setup", "fork failed", {}};
    if (child == 0) {
        close(channel[0]);
        Outcome outcome;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
            outcome = {"test setup", "cannot give up root", {}};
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
        out << outcome.Error << outcome.Message << outcome.Note;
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
        return {"child ended abnormally", QByteArray::number(status), {}};
    Outcome outcome;
    QDataStream in(report);
    in >> outcome.Error >> outcome.Message >> outcome.Note;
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
    void unusualPathRoundTrip_data();
    void unusualPathRoundTrip();
    void undecodableNameRefusesSave();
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
    Root = QFile::encodeName(Scratch->path()).toStdString();
    // The unprivileged child must be able to enter and write here.
    fs::permissions(Root, fs::perms::all);
}

void TestFaults::cleanup()
{
    // Folders made read-only by a test would stop an ordinary user removing
    // their contents.
    std::error_code error;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(Root, error)) {
        if (entry.is_directory(error) && !entry.is_symlink(error))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    // Qt cannot name files whose names are not UTF-8, so it could not remove
    // them either.
    for (const fs::directory_entry &entry : fs::directory_iterator(Root, error))
        fs::remove_all(entry.path(), error);
    delete Scratch;
    Scratch = nullptr;
}

void TestFaults::RequireUnprivilegedAccess()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0 && !ReachableByOthers(Root))
        QSKIP("the temporary folder is out of reach of an unprivileged user");
#else
    QSKIP("needs fork, user ids and a file size limit");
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
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("read-only file") << QByteArray("data") << 0777 << Target::ReadOnlyFile << qint64(0)
                                    << QByteArray("FileCreateError") << QByteArray("Permission denied");
    QTest::newRow("path is a folder") << QByteArray("data") << 0777 << Target::Folder << qint64(0)
                                      << QByteArray("FileCreateError") << QByteArray("Is a directory");
    QTest::newRow("folder does not exist")
        << QByteArray("gone") << 0 << Target::Missing << qint64(0) << QByteArray("FileCreateError")
        << QByteArray("No such file or directory");
    QTest::newRow("new file, folder without write rights")
        << QByteArray("locked") << 0555 << Target::Missing << qint64(0) << QByteArray("FileCreateError")
        << QByteArray("Permission denied");
    QTest::newRow("disk full over a file") << QByteArray("data") << 0777 << Target::File << qint64(16384)
                                           << QByteArray("StreamWriteError") << QByteArray();
    QTest::newRow("disk full, new file") << QByteArray("data") << 0777 << Target::Missing << qint64(16384)
                                         << QByteArray("StreamWriteError") << QByteArray();
    // No temporary file can be made beside it, so the file is written in place.
    QTest::newRow("writable file, folder without write rights")
        << QByteArray("locked") << 0555 << Target::File << qint64(0) << QByteArray() << QByteArray();
}

void TestFaults::saveFault()
{
    RequireUnprivilegedAccess();
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, folder);
    QFETCH(int, folderMode);
    QFETCH(Target, target);
    QFETCH(qint64, sizeLimit);
    QFETCH(QByteArray, error);
    QFETCH(QByteArray, reason);

    const std::string dir = Root + "/" + folder.toStdString();
    const std::string path = dir + "/timecyc.dat";
    const std::string old = "// old\r\n  1 2 3\r\n";
    if (folderMode != 0)
        QVERIFY(fs::create_directory(dir));
    if (target == Target::File || target == Target::ReadOnlyFile) {
        WriteBytes(path, old);
        fs::permissions(path, target == Target::File ? fs::perms(0666) : fs::perms(0444));
    } else if (target == Target::Folder) {
        QVERIFY(fs::create_directory(path));
    }
    if (folderMode != 0)
        fs::permissions(dir, fs::perms(folderMode));
    const QList<QByteArray> before = folderMode != 0 ? Entries(dir) : QList<QByteArray>();

    // Larger than the size limit many times over, so the limit hits mid-write.
    CycleDocument doc;
    for (int i = 0; i < 2000; ++i)
        doc.CycleLines.push_back(NumberedRecord(" ").substr(0, 100));
    const Outcome outcome = AsOrdinaryUser([&] { return Capture([&] { doc.SaveLines(path); }); },
                                           sizeLimit > 0 ? static_cast<rlim_t>(sizeLimit) : RLIM_INFINITY);

    QCOMPARE(outcome.Error, error);
    if (error == "FileCreateError")
        QCOMPARE(outcome.Message,
                 QByteArray::fromStdString("Cannot create file \"" + path + "\". ") + reason);
    else if (error == "StreamWriteError")
        QCOMPARE(outcome.Message, QByteArray("Stream write error"));

    if (folderMode != 0)
        QCOMPARE(Entries(dir), before);
    else
        QVERIFY(!fs::exists(dir));
    if (target == Target::Folder)
        QVERIFY(fs::is_directory(path) && fs::is_empty(path));
    else if (target != Target::Missing)
        QCOMPARE(ReadBytes(path), error.isEmpty() ? Joined(doc.CycleLines, "\r\n") : old);
#endif
}

void TestFaults::loadFault_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("folder") << Target::Folder << QByteArray("Is a directory");
    QTest::newRow("unreadable file") << Target::ReadOnlyFile << QByteArray("Permission denied");
    QTest::newRow("file vanished after it was chosen")
        << Target::Missing << QByteArray("No such file or directory");
}

void TestFaults::loadFault()
{
    RequireUnprivilegedAccess();
#ifdef Q_OS_UNIX
    QFETCH(Target, target);
    QFETCH(QByteArray, reason);

    const std::string path = Root + "/timecyc.dat";
    if (target == Target::Folder) {
        QVERIFY(fs::create_directory(path));
    } else {
        WriteBytes(path, "1 2 3\r\n");
        if (target == Target::ReadOnlyFile)
            fs::permissions(path, fs::perms::owner_write);
        else
            fs::remove(path);
    }

    const Outcome outcome = AsOrdinaryUser([&] {
        CycleDocument doc;
        doc.CycleLines = {"// shown before", "4 5 6"};
        const Lines before = doc.CycleLines;
        Outcome result = Capture([&] { doc.LoadLines(path); });
        result.Note = doc.CycleLines == before ? "lines kept" : "lines changed";
        return result;
    });

    QCOMPARE(outcome.Error, QByteArray("FileOpenError"));
    QCOMPARE(outcome.Message, QByteArray::fromStdString("Cannot open file \"" + path + "\". ") + reason);
    QCOMPARE(outcome.Note, QByteArray("lines kept"));
#endif
}

void TestFaults::unusualPathRoundTrip_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("spaces") << QByteArray("my files") << QByteArray(" time cyc .dat");
    QTest::newRow("UTF-8") << QByteArray("donn\xc3\xa9"
                                         "es")
                           << QByteArray("t\xc3\xafmecyc \xe6\x97\xa5.dat");
}

void TestFaults::unusualPathRoundTrip()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);

    const std::string dir = Root + "/" + folder.toStdString();
    const std::string path = dir + "/" + name.toStdString();
    const std::string copy = dir + "/copy of " + name.toStdString();
    QVERIFY(fs::create_directory(dir));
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
    QCOMPARE(missing.Message,
             QByteArray::fromStdString("Cannot open file \"" + path + ".old\". No such file or directory"));
}

// Qt names files in Unicode, so a name that is not valid UTF-8 cannot be
// saved through it; the save must refuse with a clear message rather than
// write some other file, and the file itself stays as it was.
void TestFaults::undecodableNameRefusesSave()
{
    const std::string path = Root + "/r\xe9gion \xff.dat";
    WriteBytes(path, "1 2 3\n");

    CycleDocument doc;
    doc.LoadLines(path);
    QCOMPARE(doc.CycleLines, Lines{"1 2 3"});
    const Outcome outcome = Capture([&] { doc.SaveLines(path); });
    QCOMPARE(outcome.Error, QByteArray("FileCreateError"));
    QCOMPARE(outcome.Message,
             QByteArray::fromStdString("Cannot create file \"" + path
                                       + "\". Invalid or incomplete multibyte or wide character"));
    QCOMPARE(ReadBytes(path), std::string("1 2 3\n"));
    QCOMPARE(Entries(Root), QList<QByteArray>{"r\xe9gion \xff.dat"});
}

// A file of the usual layout (comment per weather, indented data lines with
// LF ends) grown to 50 MB: load, show a record, write it back and save.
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
