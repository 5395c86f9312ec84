#include "cycledocument.h"
#include "fileaccess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using Lines = QList<QByteArray>;

namespace {

std::string Std(const QString &path)
{
    return fileaccess::PathBytes(path);
}

std::vector<std::string> FromLines(const Lines &lines)
{
    std::vector<std::string> result;
    for (const QByteArray &line : lines)
        result.push_back(line.toStdString());
    return result;
}

} // namespace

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
    void saveThroughSymlinkReplacesTarget_data();
    void saveThroughSymlinkReplacesTarget();
    void saveKeepsPermissions();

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

void TestCycleDocument::loadLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");

    QTest::newRow("empty file") << QByteArray() << Lines{};
    QTest::newRow("no line end") << QByteArray("a") << Lines{"a"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb\n") << Lines{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << Lines{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << Lines{"a", "b", "c", "d"};
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
    QTest::newRow("only a line end") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("empty lines") << QByteArray("\n\n\r\n") << Lines{"", "", ""};
    QTest::newRow("empty last line") << QByteArray("a\r\n\r\n") << Lines{"a", ""};
    QTest::newRow("blanks kept") << QByteArray(" a \t\r\n\t") << Lines{" a \t", "\t"};
    QTest::newRow("NUL kept") << QByteArray("a\0b\r\n\0\r\nc\0", 10)
                              << Lines{QByteArray("a\0b", 3), QByteArray("\0", 1), QByteArray("c\0", 2)};
    QTest::newRow("high bytes kept") << QByteArray("\xff\xfe\r\n\x80") << Lines{"\xff\xfe", "\x80"};
}

void TestCycleDocument::loadLineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(path, bytes));

    CycleDocument doc;
    doc.CycleLines = {"stale"};
    QVERIFY_THROWS_NO_EXCEPTION(doc.LoadLines(Std(path)));
    QCOMPARE(ToLines(doc.CycleLines), lines);
}

// Files are read in pieces; a line end or a line must not change meaning
// where one piece stops and the next begins.
void TestCycleDocument::loadLineEndsAcrossReadBoundaries()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.dat"));

    for (const int size : {4095, 4096, 65535, 65536, (1 << 20) - 1, 1 << 20}) {
        const QByteArray head(size, 'x');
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
            QVERIFY2(got == c.lines,
                     qPrintable(QStringLiteral("size %1, end %2: %3 lines")
                                    .arg(QString::number(size),
                                         QString::fromLatin1(QByteArray(c.end).toPercentEncoding()),
                                         QString::number(got.size()))));
        }
    }
}

void TestCycleDocument::save_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty list") << Lines{} << QByteArray();
    QTest::newRow("one line") << Lines{"a"} << QByteArray("a\r\n");
    QTest::newRow("one empty line") << Lines{""} << QByteArray("\r\n");
    QTest::newRow("several") << Lines{"a", "", " b\t"} << QByteArray("a\r\n\r\n b\t\r\n");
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

    const QString fresh = dir.filePath(QStringLiteral("new.dat"));
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(fresh)));
    QCOMPARE(ReadFile(fresh), bytes);

    // Over a longer file nothing of the old content may remain.
    const QString existing = dir.filePath(QStringLiteral("old.dat"));
    QVERIFY(WriteFile(existing, QByteArray(10000, 'o')));
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(existing)));
    QCOMPARE(ReadFile(existing), bytes);

    QCOMPARE(Entries(dir.path()), (QByteArrayList{"new.dat", "old.dat"}));
}

void TestCycleDocument::loadSaveRoundTrip_data()
{
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray crlf("// header\r\n1 2 3\r\n\r\n  4\t5 6 \r\n");
    QTest::newRow("CR LF file unchanged") << crlf << crlf;
    QTest::newRow("LF becomes CR LF")
        << QByteArray("// h\n1 2\n3 4\n") << QByteArray("// h\r\n1 2\r\n3 4\r\n");
    QTest::newRow("CR becomes CR LF") << QByteArray("a\rb\r") << QByteArray("a\r\nb\r\n");
    QTest::newRow("last line gains its end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF CR keeps the empty line") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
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
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(path)));
    QCOMPARE(ReadFile(path), saved);
}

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
    QVERIFY(QFile::link(QStringLiteral("real.dat"), link));

    CycleDocument doc;
    doc.CycleLines = {"new"};
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(link)));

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
    for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
        QCOMPARE(chmod(Std(path).c_str(), mode), 0);
        CycleDocument doc;
        doc.CycleLines = {"new"};
        QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(Std(path)));
        struct stat st {};
        QCOMPARE(stat(Std(path).c_str(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode);
        QCOMPARE(ReadFile(path), QByteArray("new\r\n"));
    }
#else
    QSKIP("Unix permission bits");
#endif
}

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

    const Lines notes{"1 2 3 // note", "4 5 6", "a/b", "/", "7 8 9"};
    QTest::newRow("slash after numbers is a comment") << notes << 0 << 1 << 1 << QByteArray("4 5 6");
    QTest::newRow("comments anywhere") << notes << 0 << 2 << 4 << QByteArray("7 8 9");

    QTest::newRow("weather -1") << nine << -1 << 1 << -1 << QByteArray();
    QTest::newRow("time 0") << nine << 0 << 0 << -1 << QByteArray();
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
    doc.CycleLines.emplace_back("past the last weather");
    QCOMPARE(doc.RecordCount(), 25);
}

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

QTEST_APPLESS_MAIN(TestCycleDocument)
#include "tst_cycledocument.moc"
