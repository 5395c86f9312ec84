/*
 * Tests a field splitter, a single-field lookup and a character search, which count positions and
 * fields from 1. The splitting and lookup tables share one rule set: maxRun decides how many
 * delimiters in a row pass before empty fields appear, and with 0 or less there are none. Each
 * slot ending in _data fills a table, and Qt Test runs the slot of the same name once per row.
 * Inputs travel as QByteArray and become std::string just before the call, so NUL and high bytes
 * arrive intact.
 */
#include "strtools.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

// Fields as "start:length" pairs, so one string shows the whole split in a
// failure message.
QString Layout(const TTextInfo &info)
{
    QStringList parts;
    // GetBounds counts fields from 1, so the loop runs up to and including Count. Fields 1:1, 3:0
    // and 4:1 give "1:1 3:0 4:1", and no fields give an empty string.
    for (int n = 1; n <= info.Count; ++n) {
        const TFieldBounds b = info.GetBounds(n);
        parts << QStringLiteral("%1:%2").arg(b.Start).arg(b.Length);
    }
    return parts.join(QLatin1Char(' '));
}

// Latin-1 turns each byte into one character, so a field with bytes above 127 compares exactly
// instead of being decoded as UTF-8.
QStringList FieldTexts(const TTextInfo &info)
{
    QStringList texts;
    for (int n = 1; n <= info.Count; ++n)
        texts << QString::fromLatin1(info.GetField(n));
    return texts;
}

} // namespace

// Qt Test pairs a slot with its table by name alone: rename parse without parse_data and its
// QFETCH calls find no data.
class TestStrTools : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseRebuildsFromCurrentMembers();
    void extractField_data();
    void extractField();
    void findCharOutside_data();
    void findCharOutside();
};

// Expected texts and expected layout are both given because texts alone can't tell where an empty
// field lies.
void TestStrTools::parse_data()
{
    // Values streamed into a row must follow this column order and these exact types, and QFETCH
    // must ask for the same types.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("delimiters");
    QTest::addColumn<int>("maxRun");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("layout");

    const QStringList none;
    // Empty text has no fields at all, not one empty field.
    QTest::newRow("empty text") << QByteArray() << QByteArray(",") << 1 << none << QString();
    QTest::newRow("no delimiter") << QByteArray("abc") << QByteArray(",") << 1 << QStringList{"abc"}
                                  << QStringLiteral("1:3");
    QTest::newRow("plain split") << QByteArray("10 20 30") << QByteArray(" ") << 1
                                 << QStringList{"10", "20", "30"} << QStringLiteral("1:2 4:2 7:2");
    // An empty field starts at the delimiter that produced it.
    QTest::newRow("inner empty") << QByteArray("a,,b") << QByteArray(",") << 1 << QStringList{"a", "", "b"}
                                 << QStringLiteral("1:1 3:0 4:1");
    QTest::newRow("leading empty") << QByteArray(",a") << QByteArray(",") << 1 << QStringList{"", "a"}
                                   << QStringLiteral("1:0 2:1");
    QTest::newRow("trailing delimiter adds nothing")
        << QByteArray("a,") << QByteArray(",") << 1 << QStringList{"a"} << QStringLiteral("1:1");
    QTest::newRow("two trailing delimiters")
        << QByteArray("a,,") << QByteArray(",") << 1 << QStringList{"a", ""} << QStringLiteral("1:1 3:0");
    // With no text before it the run counts as leading, so three blanks give three empty fields;
    // as a trailing run after text they would give two.
    QTest::newRow("only delimiters") << QByteArray("   ") << QByteArray(" ") << 1 << QStringList{"", "", ""}
                                     << QStringLiteral("1:0 2:0 3:0");
    // Leading, inner and trailing runs all collapse: a sits at 2 and b at 6, with nothing between
    // them.
    QTest::newRow("maxrun 0 never empties") << QByteArray(",a,,,b,") << QByteArray(",") << 0
                                            << QStringList{"a", "b"} << QStringLiteral("2:1 6:1");
    QTest::newRow("negative maxrun") << QByteArray(",,a,,b") << QByteArray(",") << -1 << QStringList{"a", "b"}
                                     << QStringLiteral("3:1 6:1");
    // MaxRun 2: inner run R gives R-2 empties, a leading run R-1, a trailing run R-2.
    QTest::newRow("maxrun 2 inner") << QByteArray("a,,,b,,c") << QByteArray(",") << 2
                                    << QStringList{"a", "", "b", "c"} << QStringLiteral("1:1 4:0 5:1 8:1");
    // The first empty field comes at the second delimiter of a leading run, hence 2:0 and 3:0
    // before the text at 4.
    QTest::newRow("maxrun 2 leading") << QByteArray(",,,a") << QByteArray(",") << 2
                                      << QStringList{"", "", "a"} << QStringLiteral("2:0 3:0 4:1");
    // A leading run of 1 gives 1-1 = 0 empty fields, so the text becomes field 1. With maxRun 1
    // the same text has an empty field first.
    QTest::newRow("maxrun 2 single leading")
        << QByteArray(",a") << QByteArray(",") << 2 << QStringList{"a"} << QStringLiteral("2:1");
    QTest::newRow("maxrun 2 trailing") << QByteArray("a,,,,") << QByteArray(",") << 2
                                       << QStringList{"a", "", ""} << QStringLiteral("1:1 4:0 5:0");
    QTest::newRow("several delimiters") << QByteArray("a;b,c") << QByteArray(",;") << 1
                                        << QStringList{"a", "b", "c"} << QStringLiteral("1:1 3:1 5:1");
    QTest::newRow("membership is case-sensitive")
        << QByteArray("AbaB") << QByteArray("a") << 1 << QStringList{"Ab", "B"} << QStringLiteral("1:2 4:1");
    // An empty set matches no character, so the blank stays inside the one field.
    QTest::newRow("no delimiters at all")
        << QByteArray("a b") << QByteArray() << 1 << QStringList{"a b"} << QStringLiteral("1:3");
    // Bytes above 127 and NUL are characters like any other.
    QTest::newRow("high byte delimiter") << QByteArray("a\xff\xfe"
                                                       "b")
                                         << QByteArray("\xff") << 1
                                         << QStringList{"a", QString::fromLatin1("\xfe"
                                                                                 "b")}
                                         << QStringLiteral("1:1 3:2");
    // The explicit sizes matter: built from the literal alone, the text would end at the NUL and
    // the delimiter set would be empty.
    QTest::newRow("NUL delimiter") << QByteArray("a\0b", 3) << QByteArray("\0", 1) << 1
                                   << QStringList{"a", "b"} << QStringLiteral("1:1 3:1");
}

void TestStrTools::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, delimiters);
    QFETCH(int, maxRun);
    QFETCH(QStringList, fields);
    QFETCH(QString, layout);

    const TTextInfo info(text.toStdString(), delimiters.toStdString(), maxRun);
    // A failed QCOMPARE leaves the function, so Count is checked against the list and against
    // Fields before the helpers loop up to it.
    QCOMPARE(info.Count, fields.size());
    QCOMPARE(static_cast<int>(info.Fields.size()), info.Count);
    QCOMPARE(FieldTexts(info), fields);
    QCOMPARE(Layout(info), layout);
}

// The members are public inputs: after changing them, calling Parse again must replace the earlier
// result, not add to it.
void TestStrTools::parseRebuildsFromCurrentMembers()
{
    TTextInfo info("a,b,c", ",", 1);
    // The constructor has already parsed; no Parse call is needed first.
    QCOMPARE(info.Count, 3);

    info.Text = "x;;y";
    info.Delimiters = ";";
    info.Parse();
    QCOMPARE(info.Count, 3);
    // Count is 3 before and after this change, so only the texts show that the new text and
    // delimiter were used.
    QCOMPARE(FieldTexts(info), (QStringList{"x", "", "y"}));

    info.MaxRun = 0;
    info.Parse();
    QCOMPARE(FieldTexts(info), (QStringList{"x", "y"}));

    info.Text.clear();
    info.Parse();
    // Leftovers from the previous split would show here, as empty text adds no field of its own.
    QCOMPARE(info.Count, 0);
    QVERIFY(info.Fields.empty());
}

// Field n counts from 1, 0 asks for the last field, and a number past the end gives an empty
// string.
void TestStrTools::extractField_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("delimiters");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("maxRun");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("first") << QByteArray("10 20 30") << QByteArray(" ") << 1 << 1 << QByteArray("10");
    QTest::newRow("middle") << QByteArray("10 20 30") << QByteArray(" ") << 2 << 1 << QByteArray("20");
    QTest::newRow("0 is the last") << QByteArray("10 20 30") << QByteArray(" ") << 0 << 1 << QByteArray("30");
    QTest::newRow("past the end") << QByteArray("10 20 30") << QByteArray(" ") << 4 << 1 << QByteArray();
    QTest::newRow("empty text, n 0") << QByteArray() << QByteArray(" ") << 0 << 1 << QByteArray();
    QTest::newRow("empty text, n 1") << QByteArray() << QByteArray(" ") << 1 << 1 << QByteArray();
    QTest::newRow("blanks, last") << QByteArray("   ") << QByteArray(" ") << 0 << 1 << QByteArray();
    QTest::newRow("blanks, third") << QByteArray("   ") << QByteArray(" ") << 3 << 1 << QByteArray();
    // Three blanks hold three empty fields, so the fourth is past the end. The result equals that
    // of the third: the return value can't tell an empty field from an absent one.
    QTest::newRow("blanks, fourth") << QByteArray("   ") << QByteArray(" ") << 4 << 1 << QByteArray();
    // The leading blank makes field 1 empty, which moves "1" to field 2.
    QTest::newRow("leading space shifts")
        << QByteArray(" 1 2") << QByteArray(" ") << 2 << 1 << QByteArray("1");
    QTest::newRow("last of a,,") << QByteArray("a,,") << QByteArray(",") << 0 << 1 << QByteArray();
    QTest::newRow("maxrun 0, last") << QByteArray("a,,,b,,") << QByteArray(",") << 0 << 0 << QByteArray("b");
    QTest::newRow("maxrun 0, second") << QByteArray("a,,,b") << QByteArray(",") << 2 << 0 << QByteArray("b");
    QTest::newRow("keeps NUL inside a field")
        << QByteArray("x a\0b", 5) << QByteArray(" ") << 2 << 1 << QByteArray("a\0b", 3);
}

void TestStrTools::extractField()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, delimiters);
    QFETCH(int, n);
    QFETCH(int, maxRun);
    QFETCH(QByteArray, expected);

    const std::string field = ExtractField(text.toStdString(), delimiters.toStdString(), n, maxRun);
    QCOMPARE(QByteArray::fromStdString(field), expected);
}

// The result is the position of the first character not in skip; if there is none, of the first
// character in stop; otherwise 0.
void TestStrTools::findCharOutside_data()
{
    QTest::addColumn<QByteArray>("s");
    QTest::addColumn<QByteArray>("skip");
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<int>("expected");

    QTest::newRow("slash in its own set") << QByteArray("ab/c") << QByteArray("ab/c") << QByteArray("/") << 3;
    QTest::newRow("no slash") << QByteArray("abc") << QByteArray("abc") << QByteArray("/") << 0;
    QTest::newRow("empty text") << QByteArray() << QByteArray() << QByteArray("/") << 0;
    QTest::newRow("first outside skip wins") << QByteArray("xa") << QByteArray("a") << QByteArray("/") << 1;
    // The slash at 2 is in stop, but b at 3 lies outside skip and takes precedence although it
    // comes later.
    QTest::newRow("outside skip beats stop") << QByteArray("a/b") << QByteArray("a/") << QByteArray("/") << 3;
    QTest::newRow("all skipped, stop found") << QByteArray("aa/") << QByteArray("a/") << QByteArray("/") << 3;
    // Every character is in skip, so stop decides: the slash at 3 comes before c at 4. Text order
    // counts, not the order within stop.
    QTest::newRow("first of several stops")
        << QByteArray("ab/c/") << QByteArray("abc/") << QByteArray("/c") << 3;
    QTest::newRow("empty skip") << QByteArray("/x") << QByteArray() << QByteArray() << 1;
    QTest::newRow("empty stop") << QByteArray("ab") << QByteArray("ab") << QByteArray() << 0;
    QTest::newRow("slash first") << QByteArray("//x") << QByteArray("//x") << QByteArray("/") << 1;
    QTest::newRow("high bytes") << QByteArray("\xff\xfe") << QByteArray("\xff") << QByteArray() << 2;
}

void TestStrTools::findCharOutside()
{
    QFETCH(QByteArray, s);
    QFETCH(QByteArray, skip);
    QFETCH(QByteArray, stop);
    QFETCH(int, expected);

    QCOMPARE(FindCharOutside(s.toStdString(), skip.toStdString(), stop.toStdString()), expected);
}

// These tests need no application object, so this main creates none. The moc include must follow
// because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestStrTools)
#include "tst_strtools.moc"
