/*
 * Checks that a CycleDocument gives back the bytes it loaded, line ends included, and changes only
 * the lines that were edited. The load and save tests write bytes to a temporary folder, load
 * them, perhaps edit a line, save, and compare the file byte for byte. The lookup tests fill
 * CycleLines directly and ask for records by weather and time, which count data lines and pass
 * over comments and blank lines. The large and random inputs run the whole path: find the line,
 * decode it to slots, change a slot, write it back and save.
 */
#include "cycledocument.h"
#include "errors.h"
#include "fileaccess.h"
#include "recordcodec.h"
#include "support/systemerror.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using Lines = QList<QByteArray>;

namespace {

std::string Std(const QString &path)
{
    return fileaccess::PathBytes(path);
}

// A record line whose fields are their own numbers 1..52, so each slot's
// source shows; field 28 (Far Clip) may be given another value.
std::string NumberedRecord(const std::string &blank, const std::string &farClip = "28")
{
    std::string line;
    // The separator goes in front of every field but the first, so the record has no blank at
    // either end and callers can add their own indent.
    for (int field = 1; field <= 52; ++field)
        line += (field > 1 ? blank : std::string()) + (field == 28 ? farClip : std::to_string(field));
    return line;
}

// Index into the slot values, counted from 0. It is the slot of field 28, the one NumberedRecord
// lets a caller set.
constexpr std::size_t FarClip = 13;

// Names are bytes here, and any bytes make a name.
#ifdef Q_OS_UNIX
constexpr bool Posix = true;
#else
constexpr bool Posix = false;
#endif

// Each line's end as the save writes it.
Lines EndsOf(const CycleDocument &doc)
{
    // A last line that had no end in its file shows here as an empty array, not as a line left
    // out, so the list is as long as CycleLines.
    Lines ends;
    for (std::size_t index = 0; index < doc.CycleLines.size(); ++index)
        ends << QByteArray(LineEndBytes(doc.LineEndOf(index)).data(),
                           static_cast<qsizetype>(LineEndBytes(doc.LineEndOf(index)).size()));
    return ends;
}

// The inverse of ToLines for test tables. toStdString copies by length, so NUL bytes within a line
// survive.
std::vector<std::string> FromLines(const Lines &lines)
{
    std::vector<std::string> result;
    for (const QByteArray &line : lines)
        result.push_back(line.toStdString());
    return result;
}

} // namespace

// Holds no fields, so the tests do not depend on each other's order; those that need files make
// their own temporary folder. Qt Test runs each slot once for every row of the slot with the same
// name and _data.
class TestCycleDocument : public QObject {
    Q_OBJECT

private slots:
    void loadLineEnds_data();
    void loadLineEnds();
    void loadLineEndsAcrossReadBoundaries();

    void save_data();
    void save();
    void loadSaveRoundTrip_data();
    void loadSaveRoundTrip();
    void replacedLineKeepsItsEnd_data();
    void replacedLineKeepsItsEnd();
    void addedLinesEndInCrLf();
    void saveThroughSymlinkReplacesTarget_data();
    void saveThroughSymlinkReplacesTarget();
    void saveKeepsPermissions();
    void unusualPathRoundTrip_data();
    void unusualPathRoundTrip();
    void fiftyMegabyteFile();
    void tenMegabyteLine_data();
    void tenMegabyteLine();
    void randomBytes_data();
    void randomBytes();

    void findRecord_data();
    void findRecord();
    void countingRunsOnAcrossComments();
    void getRecordLineCollapsesBlanks_data();
    void getRecordLineCollapsesBlanks();
    void collapseBlanks_data();
    void collapseBlanks();
    void replaceRecordLine();
    void selectionTables();
};

// CR LF is one end, and every other CR or LF is an end by itself. In "a\n\rb" the LF closes "a",
// the CR closes an empty line and "b" has no end. A line end closes a line and does not open one,
// so "\r\n" alone is one empty line, and an empty file has none.
void TestCycleDocument::loadLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<Lines>("ends");

    QTest::newRow("empty file") << QByteArray() << Lines{} << Lines{};
    QTest::newRow("no line end") << QByteArray("a") << Lines{"a"} << Lines{""};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"} << Lines{"\r\n", "\r\n"};
    QTest::newRow("LF") << QByteArray("a\nb\n") << Lines{"a", "b"} << Lines{"\n", "\n"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << Lines{"a", "b"} << Lines{"\r", "\r"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << Lines{"a", "b", "c", "d"}
                           << Lines{"\r\n", "\n", "\r", ""};
    QTest::newRow("LF CR is two ends")
        << QByteArray("a\n\rb") << Lines{"a", "", "b"} << Lines{"\n", "\r", ""};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"} << Lines{"\r", "\r\n", ""};
    QTest::newRow("only a line end") << QByteArray("\r\n") << Lines{""} << Lines{"\r\n"};
    QTest::newRow("empty lines") << QByteArray("\n\n\r\n") << Lines{"", "", ""} << Lines{"\n", "\n", "\r\n"};
    QTest::newRow("empty last line") << QByteArray("a\r\n\r\n") << Lines{"a", ""} << Lines{"\r\n", "\r\n"};
    QTest::newRow("blanks kept") << QByteArray(" a \t\r\n\t") << Lines{" a \t", "\t"} << Lines{"\r\n", ""};
    // The length has to be given, as a QByteArray made from a plain literal stops at the first
    // NUL.
    QTest::newRow("NUL kept") << QByteArray("a\0b\r\n\0\r\nc\0", 10)
                              << Lines{QByteArray("a\0b", 3), QByteArray("\0", 1), QByteArray("c\0", 2)}
                              << Lines{"\r\n", "\r\n", ""};
    QTest::newRow("high bytes kept") << QByteArray("\xff\xfe\r\n\x80") << Lines{"\xff\xfe", "\x80"}
                                     << Lines{"\r\n", ""};
}

void TestCycleDocument::loadLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    QFETCH(Lines, ends);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, bytes));

    CycleDocument doc;
    // Loading has to replace what the document held, not add to it, so this line must be gone
    // afterwards.
    doc.CycleLines = {"stale"};
    QVERIFY_THROWS_NO_EXCEPTION(doc.LoadLines(Std(path)));
    QCOMPARE(ToLines(doc.CycleLines), lines);
    QCOMPARE(EndsOf(doc), ends);
}

// Files are read in pieces; a line end or a line must not change meaning
// where one piece stops and the next begins.
void TestCycleDocument::loadLineEndsAcrossReadBoundaries()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.dat"));
    const QString copy = dir.filePath(QStringLiteral("copy.dat"));

    // With 4095 bytes of head, a CR is the last byte of the first 4096 and its LF opens the next
    // block; with 4096 the CR itself opens it. The other pairs do the same for blocks of 64 KB and
    // 1 MB.
    for (const int size : {4095, 4096, 65535, 65536, (1 << 20) - 1, 1 << 20}) {
        const QByteArray head(size, 'x');
        // The ends under test, each followed by a "y" so that the text after the boundary is
        // checked too. The second and third must give an empty line between head and "y", the
        // others must not.
        const struct {
            const char *end;
            Lines lines;
        } cases[] = {
            {"\r\ny", {head, "y"}},
            {"\n\ry", {head, "", "y"}},
            {"\r\r\ny", {head, "", "y"}},
            {"\ry", {head, "y"}},
        };
        for (const auto &c : cases) {
            QVERIFY(WriteFile(path, head + c.end));
            CycleDocument doc;
            QVERIFY_THROWS_NO_EXCEPTION(doc.LoadLines(Std(path)));
            const Lines got = ToLines(doc.CycleLines);
            // Percent encoding makes the CR and LF visible in the failure message.
            const QString where =
                QStringLiteral("size %1, end %2")
                    .arg(QString::number(size), QString::fromLatin1(QByteArray(c.end).toPercentEncoding()));
            QVERIFY2(got == c.lines, qPrintable(where + QStringLiteral(": %1 lines").arg(got.size())));
            // A CR LF split between two pieces stays one CR LF.
            QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(copy)));
            QVERIFY2(ReadFile(copy) == head + c.end, qPrintable(where + QStringLiteral(": saved otherwise")));
        }
    }
}

// These documents were never loaded, so no line has an end of its own and each is saved with CR
// LF, the last one included. One empty line therefore gives two bytes, and an empty list gives
// none.
void TestCycleDocument::save_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty list") << Lines{} << QByteArray();
    QTest::newRow("one line") << Lines{"a"} << QByteArray("a\r\n");
    QTest::newRow("one empty line") << Lines{""} << QByteArray("\r\n");
    QTest::newRow("several") << Lines{"a", "", " b\t"} << QByteArray("a\r\n\r\n b\t\r\n");
    // NUL, 0xff and 0x80 have to come out unchanged. The count 9 is three bytes, CR LF, two bytes,
    // CR LF.
    QTest::newRow("bytes as they stand")
        << Lines{QByteArray("a\0b", 3), "\xff\x80"} << QByteArray("a\0b\r\n\xff\x80\r\n", 9);
}

void TestCycleDocument::save()
{
    QFETCH(Lines, lines);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CycleDocument doc;
    doc.CycleLines = FromLines(lines);

    // The same document is saved twice, first under a name that does not exist yet and then over a
    // file that is longer than the result.
    const QString fresh = dir.filePath(QStringLiteral("new.dat"));
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(fresh)));
    QCOMPARE(ReadFile(fresh), bytes);

    // Over a longer file nothing of the old content may remain.
    const QString existing = dir.filePath(QStringLiteral("old.dat"));
    QVERIFY(WriteFile(existing, QByteArray(10000, 'o')));
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(existing)));
    QCOMPARE(ReadFile(existing), bytes);

    // Lists the folder to show that saving leaves no helper file beside the two.
    QCOMPARE(Entries(dir.path()), (QByteArrayList{"new.dat", "old.dat"}));
}

// Both columns are equal in every row. They are kept apart so that a failing row shows the loaded
// bytes and the bytes expected on disk separately.
void TestCycleDocument::loadSaveRoundTrip_data()
{
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<QByteArray>("saved");

    // Whatever a line's end, a document saved unchanged gives its file back.
    const QByteArray crlf("// header\r\n1 2 3\r\n\r\n  4\t5 6 \r\n");
    QTest::newRow("CR LF file") << crlf << crlf;
    QTest::newRow("LF file") << QByteArray("// h\n1 2\n\n3 4\n") << QByteArray("// h\n1 2\n\n3 4\n");
    QTest::newRow("CR file") << QByteArray("a\rb\r") << QByteArray("a\rb\r");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n") << QByteArray("a\r\nb\nc\rd\r\n");
    QTest::newRow("last line without an end") << QByteArray("a\nb") << QByteArray("a\nb");
    QTest::newRow("LF CR keeps the empty line") << QByteArray("a\n\rb") << QByteArray("a\n\rb");
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb\r") << QByteArray("a\r\r\nb\r");
    QTest::newRow("only line ends") << QByteArray("\n\r\n\r") << QByteArray("\n\r\n\r");
    QTest::newRow("empty file stays empty") << QByteArray() << QByteArray();
    QTest::newRow("NUL survives") << QByteArray("1 2\0 3\r\n4\0\r\n", 12)
                                  << QByteArray("1 2\0 3\r\n4\0\r\n", 12);
}

void TestCycleDocument::loadSaveRoundTrip()
{
    QFETCH(QByteArray, loaded);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, loaded));

    CycleDocument doc;
    QVERIFY_THROWS_NO_EXCEPTION(doc.LoadLines(Std(path)));
    // Saves over the very file it was loaded from, which is what an editor does.
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(path)));
    QCOMPARE(ReadFile(path), saved);
}

void TestCycleDocument::replacedLineKeepsItsEnd_data()
{
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray lf("// Time cycle\n\n\t255  0 0\t1.0 \n// SUNNY_LA\n  1 2 3\n");
    QTest::newRow("LF") << lf << 2 << QByteArray("// Time cycle\n\n9 8 7\n// SUNNY_LA\n  1 2 3\n");
    QByteArray crlf = lf;
    // The text holds no CR yet, so every LF becomes exactly one CR LF.
    crlf.replace("\n", "\r\n");
    QTest::newRow("CR LF") << crlf << 4
                           << QByteArray("// Time cycle\r\n\r\n\t255  0 0\t1.0 \r\n// SUNNY_LA\r\n9 8 7\r\n");
    // One line of each kind in the middle: index 1 ends in LF and index 2 in CR. Giving the new
    // text the file's first or most frequent end would fail one of these rows.
    const QByteArray mixed("// h\r\n1 2 3\n4 5 6\r7 8 9\r\n");
    QTest::newRow("mixed: the LF line") << mixed << 1 << QByteArray("// h\r\n9 8 7\n4 5 6\r7 8 9\r\n");
    QTest::newRow("mixed: the CR line") << mixed << 2 << QByteArray("// h\r\n1 2 3\n9 8 7\r7 8 9\r\n");
    const QByteArray open("1 2 3\n4 5 6");
    QTest::newRow("no final end: the last line") << open << 1 << QByteArray("1 2 3\n9 8 7");
    QTest::newRow("no final end: another line") << open << 0 << QByteArray("9 8 7\n4 5 6");
}

// A rewritten line keeps the end it had; every other byte stays as it was.
void TestCycleDocument::replacedLineKeepsItsEnd()
{
    QFETCH(QByteArray, loaded);
    QFETCH(int, index);
    QFETCH(QByteArray, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, loaded));
    CycleDocument doc;
    QVERIFY_THROWS_NO_EXCEPTION(doc.LoadLines(Std(path)));
    // The new text carries no end and goes in as it is, so the indentation of the old line is lost
    // while its end stays.
    doc.ReplaceRecordLine(index, "9 8 7");
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(path)));
    QCOMPARE(ReadFile(path), saved);
}

// Lines the file did not give end in CR LF, and a last line that had no end
// gets one once another line follows it, so the two stay two.
void TestCycleDocument::addedLinesEndInCrLf()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, QByteArray("a\nb")));
    CycleDocument doc;
    QVERIFY_THROWS_NO_EXCEPTION(doc.LoadLines(Std(path)));
    // Added to the vector directly, with no call that could note an end for it. The save has to
    // work out that there are now more lines than the file gave, and that "b" is no longer last.
    doc.CycleLines.emplace_back("c");
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(path)));
    QCOMPARE(ReadFile(path), QByteArray("a\nb\r\nc\r\n"));
}

// With a dangling link the save has to create the file the link names, and not put a plain file in
// the place of the link.
void TestCycleDocument::saveThroughSymlinkReplacesTarget_data()
{
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("existing target") << true;
    QTest::newRow("dangling link") << false;
}

void TestCycleDocument::saveThroughSymlinkReplacesTarget()
{
#ifndef Q_OS_UNIX
    QSKIP("QFile::link makes a shortcut on Windows, not a link the file system follows");
#endif
    QFETCH(bool, targetExists);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("real.dat"));
    const QString link = dir.filePath(QStringLiteral("link.dat"));
    if (targetExists)
        QVERIFY(WriteFile(target, "old\r\n"));
    // The link holds a relative name, which is resolved against the link's own folder and not
    // against the working directory of the test.
    QVERIFY(QFile::link(QStringLiteral("real.dat"), link));

    CycleDocument doc;
    doc.CycleLines = {"new"};
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(link)));

    // First that the link is still a link, then that it points to the same file, and last that the
    // new bytes arrived there. A save that renamed a new file over the link would fail at once.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFile::symLinkTarget(link), QFileInfo(target).absoluteFilePath());
    QCOMPARE(ReadFile(target), QByteArray("new\r\n"));
    QCOMPARE(Entries(dir.path()), (QByteArrayList{"link.dat", "real.dat"}));
}

void TestCycleDocument::saveKeepsPermissions()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, "old\r\n"));
    // A file newly made under the common umask 022 gets 0644, which is none of these, so a save
    // that replaces the file without copying its mode is noticed. chmod is not subject to the
    // umask.
    for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
        QCOMPARE(chmod(Std(path).c_str(), mode), 0);
        CycleDocument doc;
        doc.CycleLines = {"new"};
        QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(path)));
        struct stat st {};
        QCOMPARE(stat(Std(path).c_str(), &st), 0);
        // st_mode also holds the file type; the mask leaves the permission, set-id and sticky
        // bits.
        QCOMPARE(st.st_mode & 07777, mode);
        QCOMPARE(ReadFile(path), QByteArray("new\r\n"));
    }
#else
    QSKIP("Unix permission bits");
#endif
}

// A record is data line number weather * 8 + time - 1, counted from 0, with times from 1 to 8.
// Weather 1, time 1 is thus number 8, the ninth data line. The expected index is that of the line
// in the whole list, so comments and blank lines add to it.
void TestCycleDocument::findRecord_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("weather");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("index"); // -1: no data line
    QTest::addColumn<QByteArray>("text");

    const Lines header{"// header", "1 2 3", "4 5 6"};
    QTest::newRow("after a header") << header << 0 << 1 << 1 << QByteArray("1 2 3");
    QTest::newRow("second record") << header << 0 << 2 << 2 << QByteArray("4 5 6");
    QTest::newRow("record on the first line") << Lines{"7 8"} << 0 << 1 << 0 << QByteArray("7 8");

    const Lines nine{"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"};
    QTest::newRow("ninth is the next weather") << nine << 1 << 1 << 8 << QByteArray("d9");
    QTest::newRow("eighth is the last time") << nine << 0 << 8 << 7 << QByteArray("d8");

    // Empty lines and lines of blanks are layout, like comments: they hold no
    // record and move none.
    const Lines gap{"// header", "", "r1", "\t\t", "r2", " ", " \t ", "r3"};
    QTest::newRow("empty line after the header") << gap << 0 << 1 << 2 << QByteArray("r1");
    QTest::newRow("line of tabs skipped") << gap << 0 << 2 << 4 << QByteArray("r2");
    QTest::newRow("lines of spaces and tabs skipped") << gap << 0 << 3 << 7 << QByteArray("r3");
    QTest::newRow("no record in the blank lines") << gap << 0 << 4 << -1 << QByteArray();
    QTest::newRow("only blank lines") << Lines{"", " ", "\t"} << 0 << 1 << -1 << QByteArray();

    // A slash anywhere makes the line a comment, even after numbers. The first data line is
    // therefore at index 1, and the second at index 4 after "a/b" and "/".
    const Lines notes{"1 2 3 // note", "4 5 6", "a/b", "/", "7 8 9"};
    QTest::newRow("slash after numbers is a comment") << notes << 0 << 1 << 1 << QByteArray("4 5 6");
    QTest::newRow("comments anywhere") << notes << 0 << 2 << 4 << QByteArray("7 8 9");

    QTest::newRow("weather -1") << nine << -1 << 1 << -1 << QByteArray();
    QTest::newRow("time 0") << nine << 0 << 0 << -1 << QByteArray();
    // The formula would give 0 * 8 + 9 - 1 = 8, and that line exists as the first record of the
    // next weather. The time has to be checked by itself, as the length of the list does not catch
    // it.
    QTest::newRow("time 9") << nine << 0 << 9 << -1 << QByteArray();
    QTest::newRow("past the last record") << nine << 1 << 2 << -1 << QByteArray();
    QTest::newRow("weather 22 of a short file") << nine << 22 << 1 << -1 << QByteArray();
    QTest::newRow("empty list") << Lines{} << 0 << 1 << -1 << QByteArray();
    QTest::newRow("only comments") << Lines{"//", "a/b"} << 0 << 1 << -1 << QByteArray();
}

void TestCycleDocument::findRecord()
{
    QFETCH(Lines, lines);
    QFETCH(int, weather);
    QFETCH(int, time);
    QFETCH(int, index);
    QFETCH(QByteArray, text);

    CycleDocument doc;
    doc.CycleLines = FromLines(lines);
    const std::optional<int> found = doc.FindRecordLine(weather, time);
    // Compares presence first, so that the index is read only from a result that has one. Without
    // a record the text has to be empty as well.
    QCOMPARE(found.has_value(), index >= 0);
    if (found)
        QCOMPARE(*found, index);
    QCOMPARE(QByteArray::fromStdString(doc.GetRecordLine(weather, time)), text);
}

void TestCycleDocument::countingRunsOnAcrossComments()
{
    // 24 data lines, with a comment before each and a block of comments and
    // blank lines in the middle of the second weather.
    CycleDocument doc;
    std::vector<int> dataIndex;
    for (int d = 0; d < 24; ++d) {
        doc.CycleLines.push_back("// before " + std::to_string(d));
        if (d == 11) {
            doc.CycleLines.emplace_back("//////");
            doc.CycleLines.emplace_back("");
            doc.CycleLines.emplace_back("x/");
            doc.CycleLines.emplace_back(" \t");
        }
        // Taken before the push_back, when the size equals the index the data line will get.
        dataIndex.push_back(static_cast<int>(doc.CycleLines.size()));
        doc.CycleLines.push_back("data " + std::to_string(d));
    }

    for (int weather = 0; weather < 3; ++weather) {
        for (int time = 1; time <= 8; ++time) {
            const int d = weather * 8 + time - 1;
            QCOMPARE(doc.FindRecordLine(weather, time), std::optional<int>(dataIndex[d]));
            QCOMPARE(doc.GetRecordLine(weather, time), "data " + std::to_string(d));
        }
    }
    QCOMPARE(doc.FindRecordLine(3, 1), std::optional<int>());
    QCOMPARE(doc.RecordCount(), 24);
    // Has no slash and is not blank, so it counts as a record. The count has to follow a line
    // added straight to the vector.
    doc.CycleLines.emplace_back("past the last weather");
    QCOMPARE(doc.RecordCount(), 25);
}

// Unlike CollapseBlanks itself, reading a record also drops the blank at the front. Tabs and
// spaces are the only blanks: the vertical tab, NUL and the high byte in the last row stay.
void TestCycleDocument::getRecordLineCollapsesBlanks_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("record");

    QTest::newRow("runs of tabs and spaces") << QByteArray("1\t\t2  3 ") << QByteArray("1 2 3");
    QTest::newRow("trailing blanks") << QByteArray("1 2 \t ") << QByteArray("1 2");
    // Indented columns are layout: the record must not gain an empty first value.
    QTest::newRow("indented with spaces") << QByteArray("  1 2") << QByteArray("1 2");
    QTest::newRow("indented with a tab") << QByteArray("\t1\t2") << QByteArray("1 2");
    QTest::newRow("indented with both") << QByteArray(" \t 1  2") << QByteArray("1 2");
    QTest::newRow("other bytes kept") << QByteArray("a\0b\xff  c\v", 8) << QByteArray("a\0b\xff c\v", 7);
}

void TestCycleDocument::getRecordLineCollapsesBlanks()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, record);

    CycleDocument doc;
    doc.CycleLines = {"// header", line.toStdString()};
    QCOMPARE(QByteArray::fromStdString(doc.GetRecordLine(0, 1)), record);
    QCOMPARE(QByteArray::fromStdString(doc.CycleLines[1]), line); // reading changes nothing
}

// Each run of spaces and tabs becomes one separator, and a run at the end is dropped. In " a \t b
// " with "--" the first run gives "--", the middle one "--" and the last nothing. A text of blanks
// alone is a run at the end, so nothing remains.
void TestCycleDocument::collapseBlanks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sep");
    QTest::addColumn<QByteArray>("collapsed");

    QTest::newRow("runs") << QByteArray("1\t\t2  3 ") << QByteArray(" ") << QByteArray("1 2 3");
    QTest::newRow("leading run kept as one") << QByteArray("  1 2") << QByteArray(" ") << QByteArray(" 1 2");
    QTest::newRow("leading tab") << QByteArray("\t1") << QByteArray(" ") << QByteArray(" 1");
    QTest::newRow("only blanks") << QByteArray(" \t ") << QByteArray(" ") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray(" ") << QByteArray();
    QTest::newRow("other separator") << QByteArray(" a \t b ") << QByteArray("--") << QByteArray("--a--b");
    QTest::newRow("empty separator") << QByteArray("a  b") << QByteArray() << QByteArray("ab");
    // The literal is split because a hex escape takes every hex digit that follows, so "\xa0d"
    // would be read as a single escape. CR, the vertical tab and 0xa0 are not blanks and stay.
    QTest::newRow("not blanks") << QByteArray("a\vb\rc\xa0"
                                              "d")
                                << QByteArray(" ")
                                << QByteArray("a\vb\rc\xa0"
                                              "d");
}

void TestCycleDocument::collapseBlanks()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sep);
    QFETCH(QByteArray, collapsed);

    QCOMPARE(QByteArray::fromStdString(CollapseBlanks(text.toStdString(), sep.toStdString())), collapsed);
}

// Works on line indices and looks at no content. An empty text leaves an empty line, so the number
// of lines and the places of the others stay the same.
void TestCycleDocument::replaceRecordLine()
{
    CycleDocument doc;
    doc.CycleLines = {"a", "b", "c", "d"};
    doc.ReplaceRecordLine(2, "x");
    QCOMPARE(ToLines(doc.CycleLines), (Lines{"a", "b", "x", "d"}));
    doc.ReplaceRecordLine(0, "");
    doc.ReplaceRecordLine(3, "z");
    QCOMPARE(ToLines(doc.CycleLines), (Lines{"", "b", "x", "z"}));
}

// The position in these tables is the address of a record: weather 0 is the first name, and time 1
// is the first time, at index 0. Swapping two names would make the window show one record under
// the name of another, so the full order is pinned here.
void TestCycleDocument::selectionTables()
{
    const QStringList weathers{"EXTRASUNNY_LA",      "SUNNY_LA",
                               "EXTRASUNNY_SMOG_LA", "SUNNY_SMOG_LA",
                               "CLOUDY_LA",          "SUNNY_SF",
                               "EXTRASUNNY_SF",      "CLOUDY_SF",
                               "RAINY_SF",           "FOGGY_SF",
                               "SUNNY_VEGAS",        "EXTRASUNNY_VEGAS",
                               "CLOUDY_VEGAS",       "EXTRASUNNY_COUNTRYSIDE",
                               "SUNNY_COUNTRYSIDE",  "CLOUDY_COUNTRYSIDE",
                               "RAINY_COUNTRYSIDE",  "EXTRASUNNY_DESERT",
                               "SUNNY_DESERT",       "SANDSTORM_DESERT",
                               "UNDERWATER",         "EXTRACOLOURS_1",
                               "EXTRACOLOURS_2"};
    const QStringList times{"Midnight", "5AM", "6AM", "7AM", "Midday", "7PM", "8PM", "10PM"};

    QStringList gotWeathers;
    for (const char *name : WeatherTable)
        gotWeathers << QString::fromLatin1(name);
    QStringList gotTimes;
    for (const char *name : TimeTable)
        gotTimes << QString::fromLatin1(name);
    QCOMPARE(gotWeathers, weathers);
    QCOMPARE(gotTimes, times);
}

void TestCycleDocument::unusualPathRoundTrip_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("posixOnly");

    QTest::newRow("spaces") << QByteArray("my files") << QByteArray(" time cyc .dat") << false;
    QTest::newRow("UTF-8") << QByteArray("Mods \xe2\x9c\x93") << QByteArray("W\xc3\xbcste \xe2\x98\x80.dat")
                           << false;
    // The literal is broken after \xa9 because the "e" that follows is a hex digit and would be
    // taken into the escape.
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

void TestCycleDocument::unusualPathRoundTrip()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(bool, posixOnly);

    if (posixOnly && !Posix)
        QSKIP("Windows names are Unicode: bytes that are not UTF-8 name no file there");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const std::string Root = fileaccess::PathBytes(scratch.path());

    const std::string dir = Root + "/" + folder.toStdString();
    const std::string path = dir + "/" + name.toStdString();
    // The copy is made beside the original, so both saves have to deal with the unusual folder as
    // well as the name. In the longest row the folder has 200 characters and the file name 104,
    // already past 260 without the scratch folder.
    const std::string copy = dir + "/copy of " + name.toStdString();
    // create_directory returns true only when it made the folder, so this also shows that the name
    // was new.
    QVERIFY(fs::create_directory(FsPath(dir)));
    // Qt cannot name files whose names are not UTF-8, so it could not remove
    // them either.
    const auto removeAll = qScopeGuard([&] {
        // Declared after scratch and so run before its destructor, which then finds nothing it
        // cannot name. The error_code form is used because an exception leaving a scope guard
        // would end the program.
        std::error_code error;
        fs::remove_all(FsPath(dir), error);
    });
    const std::string bytes = "// header\r\n\t1 2 3\r\n4 5 6\r\n";
    QVERIFY(WriteFile(path, bytes));

    CycleDocument doc;
    doc.LoadLines(path);
    QCOMPARE(ToLines(doc.CycleLines), (Lines{"// header", "\t1 2 3", "4 5 6"}));
    // Assigning to the line directly keeps its CR LF, just as ReplaceRecordLine does.
    doc.CycleLines[2] = "7 8 9";
    doc.SaveLines(path);
    doc.SaveLines(copy);
    const std::string saved = "// header\r\n\t1 2 3\r\n7 8 9\r\n";
    QCOMPARE(ReadFile(path), QByteArray::fromStdString(saved));
    QCOMPARE(ReadFile(copy), QByteArray::fromStdString(saved));
    // Depending on the row, the name sorts before or after "copy of ": a leading space comes
    // before the c, a leading t or 0xff after it. Sorting gives the order in which the folder is
    // listed.
    QList<QByteArray> both{"copy of " + name, name};
    std::sort(both.begin(), both.end());
    QCOMPARE(Entries(dir), both);

    // The name reaches the message byte for byte.
    QByteArray message;
    try {
        doc.LoadLines(path + ".old");
        QFAIL("a missing file loaded");
    } catch (const FileOpenError &error) {
        message = error.what();
    }
    QCOMPARE(message, ExpectedMessage("Cannot open file", path + ".old", Access::Read));
    // The message shows the path with the separator of the platform, and the closing quote right
    // after ".old" shows that the name was not cut short.
    QVERIFY(message.contains(folder + (QDir::separator() == u'\\' ? "\\" : "/") + name + ".old\""));
}

void TestCycleDocument::fiftyMegabyteFile()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const std::string Root = fileaccess::PathBytes(scratch.path());
    const std::string record = NumberedRecord("\t ");
    std::vector<std::string> lines;
    std::string file;
    file.reserve(std::size_t{52} << 20);
    // Each pass adds nine lines, a heading and eight records of nearly 200 bytes, so the file ends
    // less than 2 KB past 50 MB. The reserved 52 MB mean the text is not copied again while it
    // grows.
    for (int weather = 0; file.size() < (std::size_t{50} << 20); ++weather) {
        lines.push_back("// weather " + std::to_string(weather));
        for (int time = 0; time < 8; ++time)
            lines.push_back("  " + record);
        // Appends just the nine lines pushed in this pass; joining all lines anew each time would
        // take quadratic time.
        for (std::size_t i = lines.size() - 9; i < lines.size(); ++i)
            file += lines[i] + "\n";
    }
    const std::string path = Root + "/timecyc.dat";
    QVERIFY(WriteFile(path, file));
    // Lets go of the 50 MB of text, which is not needed once it is on disk; lines still holds the
    // content to compare with.
    file = std::string();

    CycleDocument doc;
    doc.LoadLines(path);
    QCOMPARE(doc.CycleLines.size(), lines.size());
    QVERIFY(doc.CycleLines == lines);

    // The last record the window can address lies far into the file.
    SlotValues values = ToSlots(Decode(doc.GetRecordLine(22, 8)));
    QCOMPARE(std::get<std::string>(values[FarClip]), std::string("28"));
    values[FarClip] = std::string("1500");
    QVERIFY(WriteBack(doc, 22, 8, values));
    // Nine lines to a weather put the heading of weather 22 at 22 * 9 = 198, and its eighth record
    // at 206.
    const std::size_t index = 22 * 9 + 8;
    lines[index] = EncodeRecord(values);
    QCOMPARE(doc.CycleLines[index], lines[index]);

    doc.SaveLines(path);
    // The file used LF throughout, so the rewritten line has to end in LF too.
    QVERIFY(ReadFile(path) == QByteArray::fromStdString(Join(lines, "\n") + "\n"));
    QCOMPARE(Entries(Root), QByteArrayList{"timecyc.dat"});
}

void TestCycleDocument::tenMegabyteLine_data()
{
    QTest::addColumn<bool>("oneField");

    QTest::newRow("record followed by 10 MB of fields") << false;
    QTest::newRow("record of one 10 MB field") << true;
}

// A quadratic step anywhere in finding, collapsing or splitting the line
// would keep this from finishing within the test's time limit.
void TestCycleDocument::tenMegabyteLine()
{
    QFETCH(bool, oneField);

    const std::size_t size = std::size_t{10} << 20;
    std::string line;
    if (oneField) {
        line = std::string(size, '7');
    } else {
        // A leading blank, the 52 numbered fields, then pairs of extra values with mixed blanks
        // until the line reaches 10 MB.
        line = " " + NumberedRecord("  ");
        while (line.size() < size)
            line += "\t0 \t 1";
    }
    const std::vector<std::string> lines = {"// header", line, "4 5 6"};
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const std::string path = fileaccess::PathBytes(scratch.filePath(QStringLiteral("timecyc.dat")));
    QVERIFY(WriteFile(path, Join(lines, "\n") + "\n"));

    CycleDocument doc;
    doc.LoadLines(path);
    QVERIFY(doc.CycleLines == lines);

    SlotValues values;
    try {
        values = ToSlots(Decode(doc.GetRecordLine(0, 1)));
        // Getting this far means the record decoded, which only the row of many fields may do. The
        // single field has to end up in the handler below.
        QVERIFY(!oneField);
    } catch (const ConversionError &e) {
        QVERIFY(oneField);
        // The message quotes the whole field, all 10 MB of it. QVERIFY keeps a failure from
        // printing both texts.
        QVERIFY(e.what() == "'" + line + "' is not a valid integer value");
        // A record that could not be decoded does not stop the document from being saved as it
        // was; there are no values to write back, so the row ends here.
        doc.SaveLines(path);
        QVERIFY(ReadFile(path) == QByteArray::fromStdString(Join(lines, "\n") + "\n"));
        return;
    }
    // The first colour packs fields 1, 2 and 3 with the first in the lowest byte: 1 + 512 + 196608
    // = 197121.
    QCOMPARE(std::get<ColourValue>(values[0]), ColourValue(1 | 2 << 8 | 3 << 16));
    // The last slot keeps its four values as one text, joined by single blanks, and takes nothing
    // from the values after field 52.
    QCOMPARE(std::get<std::string>(values[24]), std::string("49 50 51 52"));

    // The write-back rewrites the 52 fields and keeps the megabytes of values
    // after them, blanks collapsed.
    const std::string rest = line.substr(1 + NumberedRecord("  ").size());
    values[FarClip] = std::string("900");
    QVERIFY(WriteBack(doc, 0, 1, values));
    doc.SaveLines(path);
    QVERIFY(ReadFile(path).toStdString()
            == "// header\n" + NumberedRecord(" ", "900") + CollapseBlanks(rest, " ") + "\n4 5 6\n");
}

// The prefix gives one record known to be readable at weather 0, time 1, so that the write-back is
// exercised too. It ends in CR LF, which keeps the random bytes out of its line.
void TestCycleDocument::randomBytes_data()
{
    QTest::addColumn<QByteArray>("prefix");

    QTest::newRow("random bytes only") << QByteArray();
    QTest::newRow("a valid record first") << QByteArray::fromStdString("\t" + NumberedRecord("  ") + "\r\n");
}

// Whatever the bytes, the file loads, each record either shows or fails with
// the conversion error, and a save changes no line but the written-back one.
void TestCycleDocument::randomBytes()
{
    QFETCH(QByteArray, prefix);

    // The seed is fixed, so with the same standard library every run sees the same bytes and a
    // failure can be repeated.
    std::mt19937 generator(20240521);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes = prefix.toStdString();
    for (int i = 0; i < 65536; ++i)
        bytes += static_cast<char>(byte(generator));
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const std::string path = fileaccess::PathBytes(scratch.filePath(QStringLiteral("random.dat")));
    QVERIFY(WriteFile(path, bytes));

    CycleDocument doc;
    doc.LoadLines(path);
    std::vector<std::string> lines = doc.CycleLines;
    std::string content;
    for (const std::string &line : lines)
        content += line;
    std::string expectedContent = bytes;
    // Joining the loaded lines gives the file without its line ends, so CR and LF are removed from
    // the expected text before the two are compared.
    std::erase_if(expectedContent, [](char c) { return c == '\r' || c == '\n'; });
    QVERIFY2(content == expectedContent, "every byte but the line ends is loaded");
    const std::string copy = path + ".copy";
    doc.SaveLines(copy);
    QVERIFY2(ReadFile(copy) == QByteArray::fromStdString(bytes), "saved unchanged, byte for byte");

    int shown = 0;
    int refused = 0;
    for (int weather = 0; weather < 23; ++weather) {
        for (int time = 1; time <= 8; ++time) {
            // Fetched before the write-back and still right after it, as replacing a line moves
            // none. Random text need not have 184 data lines, so an absent record is passed over.
            const std::optional<int> index = doc.FindRecordLine(weather, time);
            if (!index)
                continue;
            SlotValues values;
            try {
                values = ToSlots(Decode(doc.GetRecordLine(weather, time)));
            } catch (const ConversionError &) {
                ++refused;
                continue;
            }
            ++shown;
            values[FarClip] = std::string("750");
            // With the first value in the lowest byte, 0x102030 stands for 48, 32 and 16, so the
            // three parts differ and a swapped order would show.
            values[0] = ColourValue(0x102030);
            QVERIFY(WriteBack(doc, weather, time, values));
            // Keeps the model in step with the document: the written line has to be exactly the
            // encoded values.
            lines[static_cast<std::size_t>(*index)] = EncodeRecord(values);
        }
    }
    // Makes sure the loop met records and the error path was taken; with no record found the
    // checks above would pass without testing anything.
    QVERIFY(refused > 0);
    // Random bytes never decode here, so the one record shown is the prefix, and without a prefix
    // there is none.
    QCOMPARE(shown, prefix.isEmpty() ? 0 : 1);

    // Each line with the end it had: only the written-back lines differ.
    std::string expected;
    for (std::size_t index = 0; index < lines.size(); ++index)
        expected += lines[index] + std::string(LineEndBytes(doc.LineEndOf(index)));
    doc.SaveLines(path);
    QVERIFY(ReadFile(path) == QByteArray::fromStdString(expected));
}

// No test here needs an application object or an event loop, so main creates none. The moc output
// is included after the class because Q_OBJECT is used in a .cpp.
QTEST_APPLESS_MAIN(TestCycleDocument)
#include "tst_cycledocument.moc"
