/*
 * Checks how one text line becomes 25 slot values and back, and how a changed record is put into
 * its line of a CycleDocument. Decoding hands over the slots in order and stops at the first bad
 * colour; encoding joins the values with single spaces and refuses texts that would spoil the
 * line. Write-back leaves a line alone while its values are unchanged, and a refusal leaves the
 * document as it was. Expected results come from a hand-written layout and from lines whose fields
 * mostly hold their own number, so a misplaced field shows at once.
 */
#include "cycledocument.h"
#include "errors.h"
#include "recordcodec.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace {

// The record layout written out independently of the code under test.
struct Layout {
    const char *Control;
    const char *Caption;
    SlotKind Kind;
    // Counted from 1, so the index in a list of fields is FirstField - 1.
    int FirstField;
    // Three for a colour, one for a text, four for the text group.
    int FieldCount;
};

// The index is the slot number used throughout the tests, such as 7 for Sun Size, 13 for Far Clip
// and 24 for Cloud Alpha. The rows cover fields 1 to 52 without gap or overlap: each FirstField is
// the previous one plus its FieldCount, as in 28 + 1 = 29.
constexpr Layout Expected[25] = {
    {"Panel1", "Amb:", SlotKind::Colour, 1, 3},
    {"Panel2", "Amb_Obj:", SlotKind::Colour, 4, 3},
    {"Panel3", "Dir:", SlotKind::Colour, 7, 3},
    {"Panel4", "Sky Top:", SlotKind::Colour, 10, 3},
    {"Panel5", "Sky Bottom:", SlotKind::Colour, 13, 3},
    {"Panel6", "Sun Core:", SlotKind::Colour, 16, 3},
    {"Panel7", "Sun Corona:", SlotKind::Colour, 19, 3},
    {"Edit1", "Sun Size:", SlotKind::Text, 22, 1},
    {"Edit2", "Sprite Size:", SlotKind::Text, 23, 1},
    {"Edit3", "Sprite Bright:", SlotKind::Text, 24, 1},
    {"Edit4", "Shadow:", SlotKind::Text, 25, 1},
    {"Edit5", "Light Shadow:", SlotKind::Text, 26, 1},
    {"Edit6", "Pole Shadow:", SlotKind::Text, 27, 1},
    {"Edit7", "Far Clip:", SlotKind::Text, 28, 1},
    {"Edit8", "Fog St:", SlotKind::Text, 29, 1},
    {"Edit9", "Light On Ground:", SlotKind::Text, 30, 1},
    {"Panel8", "Low Clouds RGB:", SlotKind::Colour, 31, 3},
    {"Panel9", "Bottom Cloud RGB:", SlotKind::Colour, 34, 3},
    {"Panel10", "Water RGB Alpha:", SlotKind::Colour, 37, 3},
    {"Edit10", "Water Alpha:", SlotKind::Text, 40, 1},
    {"Edit11", "Alpha1:", SlotKind::Text, 41, 1},
    {"Panel11", "RGB1:", SlotKind::Colour, 42, 3},
    {"Edit12", "Alpha2:", SlotKind::Text, 45, 1},
    {"Panel12", "RGB2:", SlotKind::Colour, 46, 3},
    {"Edit13", "Cloud Alpha:", SlotKind::TextGroup, 49, 4},
};

// Field n holds the number n, so a value read from this line names the field it came from.
const std::string Numbered = Numbers(1, 52);

QList<int> FirstSlots(int n)
{
    // Gives 0 to n - 1; FirstSlots(0) is empty and stands for a decode that failed before
    // delivering a slot.
    QList<int> order;
    for (int i = 0; i < n; ++i)
        order.push_back(i);
    return order;
}

// The values the line 1 2 ... 52 stands for, from the layout alone.
SlotValues NumberedSlots()
{
    SlotValues record;
    for (int i = 0; i < 25; ++i) {
        const Layout &l = Expected[i];
        const int k = l.FirstField;
        // The first field is the lowest byte: slot 0 with fields 1, 2 and 3 gives 1 + 512 + 196608
        // = 0x030201.
        if (l.Kind == SlotKind::Colour)
            record[i] = ColourValue(k + 256 * (k + 1) + 65536 * (k + 2));
        else if (l.Kind == SlotKind::Text)
            record[i] = std::to_string(k);
        else
            record[i] = Numbers(k, k + 3);
    }
    return record;
}

// Colours come out in hex and texts in quotes, so a failed comparison makes leading and trailing
// blanks visible.
QByteArray Show(const SlotValue &value)
{
    if (const auto *colour = std::get_if<ColourValue>(&value))
        return "colour " + QByteArray::number(*colour, 16);
    return "text '" + QByteArray::fromStdString(std::get<std::string>(value)) + "'";
}

QByteArrayList Show(const SlotValues &record)
{
    QByteArrayList shown;
    for (const SlotValue &value : record)
        shown << Show(value);
    return shown;
}

// The values first..last, each right-aligned in a column of `width`, after an
// indent and followed by trailing blanks: how column-aligned files look.
std::string Columns(int first, int last, int width = 5)
{
    std::string line = "  ";
    for (int n = first; n <= last; ++n) {
        const std::string value = std::to_string(n);
        // Pads on the left: at width 5 the value 7 becomes four blanks and the digit. The
        // subtraction is unsigned, so a value must not have more digits than `width`.
        line += std::string(static_cast<std::size_t>(width) - value.size(), ' ') + value;
    }
    return line + "   ";
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name with _data at its end;
// a slot without one runs once. The class keeps no state, so the tests don't depend on their
// order.
class TestRecordCodec : public QObject {
    Q_OBJECT

private slots:
    void slotTable();
    void decodeDeliversEverySlotInOrder();
    void decodeSingleSlot_data();
    void decodeSingleSlot();
    void decodeStopsAtFailingSlot_data();
    void decodeStopsAtFailingSlot();
    void documentRecordsDecodeAlike_data();
    void documentRecordsDecodeAlike();

    void encodeNumberedSlots();
    void encodeTrimsAndJoins();
    void encodeRefusesTextsThatBreakTheLine_data();
    void encodeRefusesTextsThatBreakTheLine();

    void encodeGroupOfAnySize_data();
    void encodeGroupOfAnySize();
    void writeBackRewritesOnlyTheRecord();
    void writeBackLeavesUnchangedLines_data();
    void writeBackLeavesUnchangedLines();
    void writeBackOfRealFile();
    void writeBackOnTheFirstLine();
    void writeBackWithoutRecordChangesNothing();
    void refusedWriteBackChangesNothing_data();
    void refusedWriteBackChangesNothing();
    void numberRule_data();
    void numberRule();
};

void TestRecordCodec::slotTable()
{
    // The tests below use bare slot numbers and take field positions from Expected, so they rest
    // on this agreement between the two tables.
    for (int i = 0; i < 25; ++i) {
        const RecordSlot &got = SlotTable[static_cast<std::size_t>(i)];
        const Layout &want = Expected[i];
        QCOMPARE(QByteArray(got.Control), QByteArray(want.Control));
        QCOMPARE(QByteArray(got.Caption), QByteArray(want.Caption));
        QCOMPARE(got.Kind, want.Kind);
        QCOMPARE(got.FirstField, want.FirstField);
        QCOMPARE(got.FieldCount, want.FieldCount);
    }
}

void TestRecordCodec::decodeDeliversEverySlotInOrder()
{
    const Delivery d = Decode(Numbered);
    // The slot numbers must come out as 0 to 24, each once and ascending, not just as a full set
    // of values.
    QCOMPARE(d.Slots, FirstSlots(25));
    QCOMPARE(Show(ToSlots(d)), Show(NumberedSlots()));

    // The examples as one would check them by hand.
    QCOMPARE(std::get<ColourValue>(d.Values[0]), ColourValue{1 + 2 * 256 + 3 * 65536});
    QCOMPARE(std::get<std::string>(d.Values[7]), std::string("22"));
    QCOMPARE(std::get<std::string>(d.Values[15]), std::string("30"));
    QCOMPARE(std::get<std::string>(d.Values[19]), std::string("40"));
    QCOMPARE(std::get<std::string>(d.Values[22]), std::string("45"));
    QCOMPARE(std::get<std::string>(d.Values[24]), std::string("49 50 51 52"));
}

void TestRecordCodec::decodeSingleSlot_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("value");

    const QByteArray numbered = QByteArray::fromStdString(Numbered);
    // A missing field counts as an empty piece, and the four pieces are joined with three blanks:
    // 49, 50, 51 and nothing give a trailing blank.
    QTest::newRow("51 fields: group ends in a space")
        << QByteArray::fromStdString(Numbers(1, 51)) << 24 << QByteArray("text '49 50 51 '");
    // Fields 49 to 52 are all missing here, which leaves just the three joining blanks.
    QTest::newRow("48 fields: group of empty pieces")
        << QByteArray::fromStdString(Numbers(1, 48)) << 24 << QByteArray("text '   '");
    QTest::newRow("field 53 ignored")
        << QByteArray::fromStdString(Numbers(1, 60)) << 24 << QByteArray("text '49 50 51 52'");
    // mid(6) drops the first three numbers with their blanks and so starts at field 4. 300 is
    // 0x12C and keeps 2C; -1 and $1FF both keep FF. With the first field in the lowest byte this
    // makes ffff2c.
    QTest::newRow("components keep their low byte")
        << QByteArray("300 -1 $1FF ") + numbered.mid(6) << 0 << QByteArray("colour ffff2c");
    QTest::newRow("text kept as it stands")
        << QByteArray(numbered).replace(" 28 ", " far/x ") << 13 << QByteArray("text 'far/x'");
    // Decoding splits at each single blank, so two in a row hold an empty field 22 and field 23
    // stays in its place. Runs of blanks in a file are dealt with earlier, by the document; see
    // documentRecordsDecodeAlike.
    QTest::newRow("two spaces give an empty text")
        << QByteArray::fromStdString(Numbers(1, 21) + "  " + Numbers(23, 52)) << 7 << QByteArray("text ''");
}

void TestRecordCodec::decodeSingleSlot()
{
    QFETCH(QByteArray, line);
    QFETCH(int, slot);
    QFETCH(QByteArray, value);

    const Delivery d = Decode(line.toStdString());
    // A line cut short at field 48 still delivers all 25 slots, since only texts are missing from
    // it.
    QCOMPARE(d.Slots, FirstSlots(25));
    QCOMPARE(Show(d.Values[static_cast<std::size_t>(slot)]), value);
}

void TestRecordCodec::decodeStopsAtFailingSlot_data()
{
    QTest::addColumn<QByteArray>("line");
    // The number of slots delivered before the failure, which is also the number of the slot that
    // fails.
    QTest::addColumn<int>("delivered");
    QTest::addColumn<QByteArray>("message");

    // A colour is delivered whole or not at all: field 1 is a number, but slot 0 fails with field
    // 2.
    QTest::newRow("field 2 not a number") << QByteArray::fromStdString("1 abc " + Numbers(3, 52)) << 0
                                          << QByteArray("'abc' is not a valid integer value");
    QTest::newRow("empty line") << QByteArray() << 0 << QByteArray("'' is not a valid integer value");
    // The blank in front makes field 1 empty, so the decoder needs a line without its indent.
    QTest::newRow("leading separator")
        << QByteArray::fromStdString(" " + Numbered) << 0 << QByteArray("'' is not a valid integer value");
    // Field 31 opens slot 16, so slots 0 to 15 have been delivered.
    QTest::newRow("low clouds") << QByteArray::fromStdString(Numbers(1, 30) + " x " + Numbers(32, 52)) << 16
                                << QByteArray("'x' is not a valid integer value");
    // Field 48 is the last component of slot 23, and a component must be a whole number. The text
    // in slot 22 comes before it and is still delivered.
    QTest::newRow("last colour") << QByteArray::fromStdString(Numbers(1, 47) + " 1.5 " + Numbers(49, 52))
                                 << 23 << QByteArray("'1.5' is not a valid integer value");
    // Field 41 is missing too, but slot 20 is a text and is delivered empty. Slot 21 is a colour
    // and fails on the empty field 42, which makes 21 delivered slots.
    QTest::newRow("line ends before RGB1")
        << QByteArray::fromStdString(Numbers(1, 40)) << 21 << QByteArray("'' is not a valid integer value");
}

void TestRecordCodec::decodeStopsAtFailingSlot()
{
    QFETCH(QByteArray, line);
    QFETCH(int, delivered);
    QFETCH(QByteArray, message);

    QList<int> seen;
    try {
        // Collects into a list outside the try, so the slots delivered before the exception can
        // still be compared after it.
        DecodeRecord(line.toStdString(), [&seen](int slot, const SlotValue &) { seen.push_back(slot); });
        // By default QFAIL records the failure and returns from the test without throwing, so the
        // catch below does not see it.
        QFAIL("decoded");
    } catch (const ConversionError &e) {
        QCOMPARE(QByteArray(e.what()), message);
    }
    QCOMPARE(seen, FirstSlots(delivered));
}

void TestRecordCodec::documentRecordsDecodeAlike_data()
{
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("tabs and runs of spaces") << QByteArray::fromStdString(Numbers(1, 52, "\t \t") + "  ");
    QTest::newRow("indented with spaces") << QByteArray::fromStdString("    " + Numbered);
    QTest::newRow("indented with tabs") << QByteArray::fromStdString("\t\t" + Numbers(1, 52, "\t"));
}

// What the document hands over decodes as the plain single-spaced record,
// however the file lays out its columns.
void TestRecordCodec::documentRecordsDecodeAlike()
{
    QFETCH(QByteArray, line);

    CycleDocument doc;
    doc.CycleLines = {"// columns", line.toStdString()};
    Delivery d;
    // Weathers count from 0 and times from 1, so (0, 1) is the first record after the comment
    // line. The macro turns an exception into a failed check.
    QVERIFY_THROWS_NO_EXCEPTION(d = Decode(doc.GetRecordLine(0, 1)));
    QCOMPARE(Show(ToSlots(d)), Show(NumberedSlots()));
}

void TestRecordCodec::encodeNumberedSlots()
{
    // The hand-built values are encoded first: a mistake that decoding and encoding had in common
    // would cancel out in the round trip below, but not here.
    QCOMPARE(EncodeRecord(NumberedSlots()), Numbered);
    QCOMPARE(EncodeRecord(ToSlots(Decode(Numbered))), Numbered);
}

void TestRecordCodec::encodeTrimsAndJoins()
{
    SlotValues record = NumberedSlots();
    // The top byte is no part of the line: the low byte 0F gives 15, the next two give 0 and 0.
    record[0] = ColourValue{0xFF00000F}; // a swatch never given a colour
    record[3] = ColourValue{0x00FFFFFF};
    record[7] = std::string("\t 1.5 ");
    record[13] = std::string("abc"); // texts are not checked to be numbers
    record[19] = std::string("-");
    // Within the group, tabs and runs of blanks separate the values, and each such run becomes one
    // blank.
    record[24] = std::string("  0.1\t0.2    0.3 \t 0.4 ");

    // Slots 0, 3, 7, 13, 19 and 24 replace fields 1-3, 10-12, 22, 28, 40 and 49-52; the runs in
    // between keep their numbers.
    std::string expected = "15 0 0 " + Numbers(4, 9) + " 255 255 255 " + Numbers(13, 21) + " 1.5 "
                           + Numbers(23, 27) + " abc " + Numbers(29, 39) + " - " + Numbers(41, 48)
                           + " 0.1 0.2 0.3 0.4";
    QCOMPARE(EncodeRecord(record), expected);
}

void TestRecordCodec::encodeRefusesTextsThatBreakTheLine_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");

    const QByteArray farClip("Far Clip: needs exactly one value");
    QTest::newRow("empty") << 13 << QByteArray() << farClip;
    QTest::newRow("only blanks") << 13 << QByteArray(" \t ") << farClip;
    QTest::newRow("two values") << 13 << QByteArray("1 2") << farClip;
    QTest::newRow("tab between") << 13 << QByteArray("1\t2") << farClip;
    // A slash is refused even inside a value, as a comment mark takes a line out of the records;
    // see the line with a note in writeBackRewritesOnlyTheRecord.
    QTest::newRow("slash") << 13 << QByteArray("1/2") << farClip;
    QTest::newRow("lone slash") << 13 << QByteArray("/") << farClip;
    // A CR at the end is refused, not trimmed like the blanks and tabs in encodeTrimsAndJoins. An
    // LF inside a text would split the record over two lines of the file.
    QTest::newRow("CR") << 13 << QByteArray("1\r") << farClip;
    QTest::newRow("LF") << 13 << QByteArray("1\n2") << farClip;
    QTest::newRow("first text slot") << 7 << QByteArray() << QByteArray("Sun Size: needs exactly one value");
    QTest::newRow("light on ground") << 15 << QByteArray("a b")
                                     << QByteArray("Light On Ground: needs exactly one value");
    QTest::newRow("last single text slot")
        << 22 << QByteArray("x/") << QByteArray("Alpha2: needs exactly one value");

    const QByteArray group("Cloud Alpha: needs at most four values");
    // For the group one message covers too many values, a slash and a line break, even where there
    // are four values or fewer.
    QTest::newRow("group of five") << 24 << QByteArray("1 2 3 4 5") << group;
    QTest::newRow("group with a slash") << 24 << QByteArray("1 2 3 4/") << group;
    QTest::newRow("group with a line break") << 24 << QByteArray("1 2\n3 4") << group;
    QTest::newRow("group with a CR") << 24 << QByteArray("1 2 3 4\r") << group;
    QTest::newRow("short group with a slash") << 24 << QByteArray("1 2/") << group;
}

void TestRecordCodec::encodeRefusesTextsThatBreakTheLine()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);

    // The other 24 slots hold values that encode, so the refusal can come only from the one
    // replaced.
    SlotValues record = NumberedSlots();
    record[static_cast<std::size_t>(slot)] = text.toStdString();
    try {
        EncodeRecord(record);
        QFAIL("encoded");
    } catch (const FieldValueError &e) {
        QCOMPARE(QByteArray(e.what()), message);
    }
}

void TestRecordCodec::encodeGroupOfAnySize_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("tail"); // what the line ends in after field 48

    QTest::newRow("four") << QByteArray("0.1 0.2 0.3 0.4") << QByteArray("48 0.1 0.2 0.3 0.4");
    // The trailing blank is what decoding makes of a missing fourth value; encoding must not carry
    // it into the line.
    QTest::newRow("three, as a 51-value record shows them")
        << QByteArray("49 50 51 ") << QByteArray("48 49 50 51");
    QTest::newRow("two, tabbed") << QByteArray("\t1\t\t2") << QByteArray("48 1 2");
    QTest::newRow("one") << QByteArray("7") << QByteArray("48 7");
    // Starting the tail with 47 shows that the line stops right after field 48.
    QTest::newRow("none: no trailing blank") << QByteArray() << QByteArray("47 48");
    QTest::newRow("only blanks, as a 48-value record shows them") << QByteArray("   ") << QByteArray("47 48");
}

void TestRecordCodec::encodeGroupOfAnySize()
{
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, tail);

    SlotValues record = NumberedSlots();
    record[24] = group.toStdString();
    std::string line;
    QVERIFY_THROWS_NO_EXCEPTION(line = EncodeRecord(record));
    // The added blank makes the match begin at a whole value, so a longer number ending in the
    // same digits would not pass.
    QVERIFY2(QByteArray::fromStdString(line).endsWith(" " + tail), line.c_str());
    QVERIFY(line.find(Numbers(1, 47)) == 0);
    // What was written reads back as the same group.
    Delivery d;
    QVERIFY_THROWS_NO_EXCEPTION(d = Decode(line));
    // Lines are compared, not group texts: a group of one value decodes with three blanks after
    // it, yet must encode to the same line.
    QCOMPARE(EncodeRecord(ToSlots(d)), line);
}

void TestRecordCodec::writeBackRewritesOnlyTheRecord()
{
    const std::string wide = "\t" + Numbers(1, 52, " \t ") + " 53 54 // trailing note";
    const std::string tabbed = Numbers(1, 52, "\t") + "\t53\t54\t";
    CycleDocument doc;
    // Record (0, 1) is the tab-separated line: the line with a note is a
    // comment, and the empty line holds no record.
    doc.CycleLines = {"// header", wide, "", "/ another comment", tabbed, "a b c"};
    // The index counts from 0 over all lines, comments and the empty one included.
    QCOMPARE(doc.FindRecordLine(0, 1), std::optional<int>(4));

    SlotValues values;
    QVERIFY_THROWS_NO_EXCEPTION(values = ToSlots(Decode(doc.GetRecordLine(0, 1))));
    QCOMPARE(Show(values), Show(NumberedSlots()));
    // The lowest byte comes first in the line: FF, 80 and 00 are written as 255 128 0.
    values[3] = ColourValue{0x000080FF};
    values[13] = std::string(" 900 ");
    QVERIFY(WriteBack(doc, 0, 1, values));

    // The values after the 52nd are not shown, but stay in the line.
    const std::string written =
        Numbers(1, 9) + " 255 128 0 " + Numbers(13, 27) + " 900 " + Numbers(29, 52) + " 53 54";
    // Comparing the whole document shows that the neighbours, among them the comment with its
    // mixed separators, are unchanged.
    QCOMPARE(ToLines(doc.CycleLines),
             ToLines(std::vector<std::string>{"// header", wide, "", "/ another comment", written, "a b c"}));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("timecyc.dat")).toStdString();
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(path));
    CycleDocument reloaded;
    QVERIFY_THROWS_NO_EXCEPTION(reloaded.LoadLines(path));
    QCOMPARE(ToLines(reloaded.CycleLines), ToLines(doc.CycleLines));
    SlotValues expected = values;
    // The blanks typed around 900 were trimmed when the value was written, so the reloaded text
    // has none.
    expected[13] = std::string("900");
    Delivery d;
    QVERIFY_THROWS_NO_EXCEPTION(d = Decode(reloaded.GetRecordLine(0, 1)));
    QCOMPARE(Show(ToSlots(d)), Show(expected));
}

void TestRecordCodec::writeBackLeavesUnchangedLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("slot"); // -1: written back as decoded
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("written");

    // A negative slot means no edit: the expected line is then the input itself, and `written` is
    // ignored.
    const auto row = [](const char *name, const std::string &line, int slot = -1,
                        const QByteArray &value = {}, const std::string &written = {}) {
        QTest::newRow(name) << QByteArray::fromStdString(line) << slot << value
                            << QByteArray::fromStdString(slot < 0 ? line : written);
    };
    row("right-aligned columns", Columns(1, 52));
    row("tab-separated", Numbers(1, 52, "\t"));
    row("tabs mixed with spaces", "\t " + Numbers(1, 52, " \t\t ") + "\t ");
    // These spellings stand for 0, 31 and 5, but a record that was merely shown must not have them
    // replaced by those numbers.
    row("colour spelt 256, hex, +", "256 $1F +5 " + Numbers(4, 52));
    row("51 values", Columns(1, 51));
    row("48 values", Numbers(1, 48, "\t") + "\t");
    row("54 values", Columns(1, 54));

    // One changed slot rewrites the whole line, so the indent and the padding go as well. Slot 8
    // is field 23.
    row("changed: columns become single spaces", Columns(1, 52), 8, "-2.5e3",
        Numbers(1, 22) + " -2.5e3 " + Numbers(24, 52));
    // The edit is in field 22, yet the untouched colour is written anew too: 256 keeps its low
    // byte 0, $1F becomes 31 and +5 loses its sign.
    row("changed: colour spelling normalised", "256 $1F +5 " + Numbers(4, 52), 7, "9",
        "0 31 5 " + Numbers(4, 21) + " 9 " + Numbers(23, 52));
    // The missing fourth group value is not filled in, and the blank that decoding left for it
    // does not reach the line.
    row("changed: 51 values stay 51", Columns(1, 51), 13, "0.5", Numbers(1, 27) + " 0.5 " + Numbers(29, 51));
    row("changed: 48 values stay 48", Numbers(1, 48, "\t"), 7, "1", Numbers(1, 21) + " 1 " + Numbers(23, 48));
    row("changed: values after the 52nd kept", Columns(1, 54), 19, "-1",
        Numbers(1, 39) + " -1 " + Numbers(41, 54));
    row("changed: group filled in", Numbers(1, 48), 24, ".1 .2 .3 .4", Numbers(1, 48) + " .1 .2 .3 .4");
    // Shortening is allowed because no value follows the 52nd; refusedWriteBackChangesNothing has
    // the other case.
    row("changed: group shortened", Numbers(1, 52), 24, "49", Numbers(1, 49));
}

// Only a record whose values changed is rewritten; one that was merely shown
// keeps its layout and its spelling of each value.
void TestRecordCodec::writeBackLeavesUnchangedLines()
{
    QFETCH(QByteArray, line);
    QFETCH(int, slot);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);

    CycleDocument doc;
    // The second record is there to show that a rewrite touches just the one addressed.
    doc.CycleLines = {"// header", line.toStdString(), Numbered};
    SlotValues values;
    QVERIFY_THROWS_NO_EXCEPTION(values = ToSlots(Decode(doc.GetRecordLine(0, 1))));
    if (slot >= 0)
        values[static_cast<std::size_t>(slot)] = value.toStdString();
    // The result tells whether the line was rewritten; each row that names a slot puts in a value
    // differing from the line's.
    QCOMPARE(WriteBack(doc, 0, 1, values), slot >= 0);
    QCOMPARE(ToLines(doc.CycleLines),
             ToLines(std::vector<std::string>{"// header", written.toStdString(), Numbered}));
}

// A file as modders keep them: LF ends and none on the last line, an empty
// line after the header, blank lines between weathers, right-aligned columns
// with trailing blanks, tab-separated records, records of 51, 48 and 54
// values. Showing and storing every record changes no byte; an edit changes
// its own line alone, which keeps its LF.
void TestRecordCodec::writeBackOfRealFile()
{
    QByteArray bytes = "// Time cycle\n//  R    G    B\n\n";
    std::vector<std::string> records;
    for (int d = 0; d < 24; ++d) {
        // Each weather takes eight records. The second and third are set off by a line with a tab
        // and one with blanks, which must not count as records or the addresses below would shift.
        if (d % 8 == 0)
            bytes += d == 0 ? "// EXTRASUNNY_LA\n" : "\t\n   \n// next weather\n";
        // This is a count of values, not the last value: record d starts at the value d, which
        // keeps the 24 lines distinct. Record 9 gets 48 and record 10 gets 54; the other multiples
        // of three get 51.
        const int last = d == 9 ? 48 : d == 10 ? 54 : d % 3 == 0 ? 51 : 52;
        std::string line = d < 8    ? Columns(d, d + last - 1)
                           : d < 16 ? "\t" + Numbers(d, d + last - 1, "\t")
                                    : Numbers(d, d + last - 1, " \t  ");
        records.push_back(line);
        // The last record gets no LF, so saving must not add one.
        bytes += QByteArray::fromStdString(line) + (d == 23 ? "" : "\n");
    }

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("timecyc.dat")).toStdString();
    QVERIFY(WriteFile(path, bytes.toStdString()));
    CycleDocument doc;
    QVERIFY_THROWS_NO_EXCEPTION(doc.LoadLines(path));
    for (int weather = 0; weather < 3; ++weather) {
        for (int time = 1; time <= 8; ++time) {
            SlotValues values;
            QVERIFY_THROWS_NO_EXCEPTION(values = ToSlots(Decode(doc.GetRecordLine(weather, time))));
            // False for each of the 24 records: their values are as decoded, so no line may be
            // rewritten whatever its layout or length.
            QVERIFY(!WriteBack(doc, weather, time, values));
        }
    }
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(path));
    QCOMPARE(ReadFile(path), bytes);

    // Record (1, 5) is data line 12, a tab-separated line of 51 values.
    SlotValues values = ToSlots(Decode(doc.GetRecordLine(1, 5)));
    // Record 12 starts at the value 12, so slot 9, which is field 24, holds 12 + 23 = 35; that
    // number is the one replaced.
    values[9] = std::string("0.75");
    QVERIFY(WriteBack(doc, 1, 5, values));
    QVERIFY_THROWS_NO_EXCEPTION(doc.SaveLines(path));
    // The line ends on both sides make the match cover a whole line, its leading tab included.
    const QByteArray old = "\n" + QByteArray::fromStdString(records[12]) + "\n";
    const QByteArray edited =
        "\n" + QByteArray::fromStdString(Numbers(12, 34) + " 0.75 " + Numbers(36, 62)) + "\n";
    // There must be exactly one match, or the replacement below would change the expected bytes in
    // several places or in none.
    QCOMPARE(bytes.count(old), 1);
    bytes.replace(old, edited);
    QCOMPARE(ReadFile(path), bytes);
}

// Index 0 is a real line, not "no record".
void TestRecordCodec::writeBackOnTheFirstLine()
{
    CycleDocument doc;
    doc.CycleLines = {"  " + Numbers(1, 52, "  "), "// after"};
    // These equal what the line holds but for slot 7, so that edit alone causes the rewrite.
    SlotValues values = NumberedSlots();
    values[7] = std::string("0");
    QVERIFY(WriteBack(doc, 0, 1, values));
    QCOMPARE(ToLines(doc.CycleLines),
             ToLines(std::vector<std::string>{Numbers(1, 21) + " 0 " + Numbers(23, 52), "// after"}));
}

void TestRecordCodec::writeBackWithoutRecordChangesNothing()
{
    const std::vector<std::string> lines = {"// only", Numbered, "/ comments"};
    SlotValues broken = NumberedSlots();
    broken[13] = std::string(); // would be refused, but the address is checked first

    // The only record is (0, 1). The addresses tried lie past it, have a negative weather or have
    // a time outside 1 to 8.
    for (const auto &[weather, time] :
         {std::pair{0, 2}, std::pair{1, 1}, std::pair{-1, 1}, std::pair{0, 0}, std::pair{0, 9}}) {
        CycleDocument doc;
        doc.CycleLines = lines;
        QVERIFY(!WriteBack(doc, weather, time, NumberedSlots()));
        // Even a value that can't be encoded gives false here and no exception, as there is no
        // line to write it to.
        QVERIFY(!WriteBack(doc, weather, time, broken));
        QCOMPARE(ToLines(doc.CycleLines), ToLines(lines));
    }
    CycleDocument empty;
    QVERIFY(!WriteBack(empty, 0, 1, NumberedSlots()));
    QVERIFY(empty.CycleLines.empty());
}

void TestRecordCodec::refusedWriteBackChangesNothing_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("five cloud alphas")
        << QByteArray::fromStdString("\t" + Numbers(1, 52, "\t")) << QByteArray("1 2 3 4 5")
        << QByteArray("Cloud Alpha: needs at most four values");
    // Written as "... 48 1 2 53 54", the next read would take 53 and 54 for
    // cloud alphas, and the next write-back would drop them.
    QTest::newRow("short group before values after the 52nd")
        << QByteArray::fromStdString(Columns(1, 54)) << QByteArray("1 2")
        << QByteArray("Cloud Alpha: needs exactly four values in a record of more than 52 values");
    // With the group empty, 53 would move up into field 49 and be read as the first cloud alpha.
    QTest::newRow("empty group before values after the 52nd")
        << QByteArray::fromStdString(Numbers(1, 53)) << QByteArray()
        << QByteArray("Cloud Alpha: needs exactly four values in a record of more than 52 values");
}

void TestRecordCodec::refusedWriteBackChangesNothing()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, message);

    const std::vector<std::string> lines = {"// header", line.toStdString(), Numbered};
    CycleDocument doc;
    doc.CycleLines = lines;
    SlotValues record = ToSlots(Decode(doc.GetRecordLine(0, 1)));
    record[24] = group.toStdString();
    try {
        // A refusal comes as an exception; a result of false is kept for a record that is
        // unchanged or not there.
        WriteBack(doc, 0, 1, record);
        QFAIL("written back");
    } catch (const FieldValueError &e) {
        QCOMPARE(QByteArray::fromStdString(e.Message()), message);
        // The exception carries the slot number beside the text, so the field concerned is known
        // without parsing the message.
        QCOMPARE(e.Slot(), 24);
    }
    QCOMPARE(ToLines(doc.CycleLines), ToLines(lines));
}

void TestRecordCodec::numberRule_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("message"); // empty: accepted

    const auto row = [](const char *name, int slot, const char *value, const char *message = "") {
        QTest::newRow(name) << slot << QByteArray(value) << QByteArray(message);
    };
    // A sign, a point with digits on one side only, an exponent and leading zeros are all
    // accepted. Slot 14 holds 1.0f in the test line, so each of these is a change.
    for (const char *number : {"5", "-3", "+2", "0.5", ".5", "5.", "1e3", "2.5E-2", "-.5e+10", "007"})
        row(number, 14, number);
    // The whole text must be a number: a good start, such as 12 in 12a or 1 in 1,5, is not enough.
    // nan, inf and 0x10 are refused as well, though strtod would read them.
    for (const char *text : {"abc", "1,5", "5..1", "0x10", "nan", "inf", "12a", "1e", "e3", ".", "-", "+-1",
                             "1e3.5", "5\xE9", "\xE9", "1.0g"})
        row(text, 14, text, "Fog St: needs a number");
    // The line does hold 1.0f, but in slot 14. A value is exempt for standing unchanged in its own
    // place, not for its spelling.
    row("the file's odd spelling typed elsewhere", 13, "1.0f", "Far Clip: needs a number");
    row("another slot's caption", 7, "x", "Sun Size: needs a number");
    row("last single slot", 22, "--1", "Alpha2: needs a number");
    row("cloud alphas, all numbers", 24, "1 .5 -2 3e1");
    // The count is within four here, so the message is about numbers and not the one for too many
    // values.
    row("cloud alphas, one not a number", 24, "1 2 x 4", "Cloud Alpha: needs numbers");
    row("cloud alphas, fewer but numbers", 24, "1 2");
    // The line's own odd values are not the user's doing: unchanged, they
    // pass, whether in their slot or in their place in the group.
    row("unchanged odd value, another slot changed", 13, "12", "");
    row("unchanged odd group value kept in its place", 24, "0.5f 7 51 52");
    // Both odd and plain values are ones the line could hold, but 0.5f is new in the second place,
    // where the line has 50.
    row("odd group value moved to another place", 24, "7 0.5f 51 52", "Cloud Alpha: needs numbers");
}

// A value the user changed must be a number; what the file held and the user
// left alone is never checked, so no odd spelling traps anyone on a record.
void TestRecordCodec::numberRule()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, message);

    // Fog St holds "1.0f" and the first cloud alpha "0.5f", as some files do.
    std::vector<std::string> fields;
    // Field 29 is slot 14 and field 49 opens the group; the other fields hold their own number.
    for (int n = 1; n <= 52; ++n)
        fields.push_back(n == 29 ? "1.0f" : n == 49 ? "0.5f" : std::to_string(n));
    std::string line;
    for (const std::string &field : fields)
        line += (line.empty() ? "" : "\t") + field;
    const std::vector<std::string> lines = {"// header", line, Numbered};
    CycleDocument doc;
    doc.CycleLines = lines;
    SlotValues values = ToSlots(Decode(doc.GetRecordLine(0, 1)));
    values[static_cast<std::size_t>(slot)] = value.toStdString();

    if (message.isEmpty()) {
        QVERIFY(WriteBack(doc, 0, 1, values));
        // The expected line is built from the fields and the layout alone, so the encoder is not
        // checked against itself.
        std::vector<std::string> written = fields;
        const Layout &layout = Expected[slot];
        std::vector<std::string> words;
        for (const QByteArray &word : value.split(' '))
            words.push_back(word.toStdString());
        // Takes out the slot's fields, then puts the typed words in their place. The counts may
        // differ: two words in slot 24 replace four fields and leave 50.
        written.erase(written.begin() + layout.FirstField - 1,
                      written.begin() + layout.FirstField - 1 + layout.FieldCount);
        // The position is worked out again because erase invalidates iterators from the erased
        // point on.
        written.insert(written.begin() + layout.FirstField - 1, words.begin(), words.end());
        std::string expected;
        // Single blanks throughout, though the line was tabbed: the rewritten record loses its
        // layout, while 1.0f and 0.5f stay wherever they were not edited.
        for (const std::string &field : written)
            expected += (expected.empty() ? "" : " ") + field;
        QCOMPARE(QByteArray::fromStdString(doc.CycleLines[1]), QByteArray::fromStdString(expected));
        // Rows with a message skip this branch and go on to the refusal, where the exception must
        // name the slot and the lines must be unchanged.
        return;
    }
    try {
        WriteBack(doc, 0, 1, values);
        QFAIL("written back");
    } catch (const FieldValueError &e) {
        QCOMPARE(QByteArray::fromStdString(e.Message()), message);
        QCOMPARE(e.Slot(), slot);
    }
    QCOMPARE(ToLines(doc.CycleLines), ToLines(lines));
}

QTEST_APPLESS_MAIN(TestRecordCodec)
#include "tst_recordcodec.moc"
