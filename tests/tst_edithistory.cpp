#include "cycledocument.h"
#include "edithistory.h"
#include "errors.h"
#include "recordcodec.h"
#include "recordedits.h"
#include "support/testsupport.h"

#include <QTest>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool IsColourField(int n)
{
    return n <= 21 || (n >= 31 && n <= 39) || (n >= 42 && n <= 44) || (n >= 46 && n <= 48);
}

// A record of `count` values told apart by `seed`: colours as whole numbers,
// the other values with a decimal point, values after the 52nd as words.
std::vector<std::string> RecordValues(int seed, int count = 52)
{
    std::vector<std::string> values;
    for (int n = 1; n <= count; ++n) {
        if (n > 52)
            values.push_back("x" + std::to_string(n));
        else if (IsColourField(n))
            values.push_back(std::to_string((seed * 10 + n) % 256));
        else
            values.push_back(std::to_string(seed) + "." + std::to_string(n));
    }
    return values;
}

std::string Record(int seed, int count = 52)
{
    return Join(RecordValues(seed, count), " ");
}

// A file's shapes: a header, blank lines, comments between weathers, a
// tab-separated and indented record, records of 54, 51 and 48 values, and a
// last weather with only three of its records.
CycleDocument Fixture()
{
    CycleDocument doc;
    doc.CycleLines = {"// time cycle", ""};
    for (int time = 1; time <= 8; ++time)
        doc.CycleLines.push_back(time == 1 ? "\t " + Join(RecordValues(time), "\t") + "  " : Record(time));
    doc.CycleLines.insert(doc.CycleLines.end(), {"   ", "// SUNNY_LA"});
    for (int time = 1; time <= 8; ++time)
        doc.CycleLines.push_back(Record(10 + time, time == 3 ? 54 : time == 4 ? 51 : time == 5 ? 48 : 52));
    doc.CycleLines.emplace_back("// EXTRASUNNY_SMOG_LA");
    for (int time = 1; time <= 3; ++time)
        doc.CycleLines.push_back(Record(20 + time));
    return doc;
}

// Lines 2..9 hold weather 0, 12..19 weather 1, 21..23 weather 2.
int LineOf(int weather, int time)
{
    return (weather == 0 ? 1 : weather == 1 ? 11 : 20) + time;
}

QByteArray Bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

QList<int> ChangedLines(const CycleDocument &before, const CycleDocument &after)
{
    QList<int> changed;
    for (std::size_t n = 0; n < before.CycleLines.size(); ++n) {
        if (before.CycleLines[n] != after.CycleLines[n])
            changed.push_back(static_cast<int>(n));
    }
    return changed;
}

SlotValues Slots(const std::string &line)
{
    SlotValues record;
    DecodeRecord(line, [&record](int slot, const SlotValue &value) {
        record[static_cast<std::size_t>(slot)] = value;
    });
    return record;
}

// The message of what `edit` throws, or "" when it throws nothing.
template <typename Edit> QByteArray Refusal(Edit edit)
{
    try {
        edit();
    } catch (const QuorvaneError &error) {
        return Bytes(error.Message());
    }
    return {};
}

constexpr int FarClip = 13;
constexpr int SkyTop = 3;

} // namespace

class TestEditHistory : public QObject {
    Q_OBJECT

private slots:
    void undoRedoAndTheFileMark();
    void stepThatMeetsOtherLinesChangesNothing();
    void copiedText();
    void pasteRecord_data();
    void pasteRecord();
    void pasteWeather_data();
    void pasteWeather();
    void applyToDay_data();
    void applyToDay();
    void applyToDayRefusals();
    void writeBackStepIsTheWriteBack();
};

// Steps go in and out in order; the mark follows the file's content: a load
// and a save set it, undoing or redoing to it reaches it again, and a step
// that writes the file's own line back reaches it too.
void TestEditHistory::undoRedoAndTheFileMark()
{
    CycleDocument doc = Fixture();
    const CycleDocument loaded = doc;
    EditHistory history;
    QVERIFY(!history.CanUndo() && !history.CanRedo() && history.MatchesFile(doc));

    const std::string first = doc.CycleLines[2];
    history.Apply(doc, {"one", 0, 1, {{2, first, "A"}}});
    history.Apply(doc, {"two", 0, 0, {{2, "A", "B"}, {5, doc.CycleLines[5], "C"}}});
    history.Apply(doc, {"nothing", 0, 0, {}});
    QCOMPARE(Bytes(history.NextUndo().Name), "two");
    QCOMPARE(ChangedLines(loaded, doc), QList<int>({2, 5}));
    QVERIFY(!history.MatchesFile(doc));

    QCOMPARE(Bytes(history.Undo(doc).Name), "two");
    QCOMPARE(Bytes(doc.CycleLines[2]), "A");
    QCOMPARE(Bytes(history.NextRedo().Name), "two");
    QCOMPARE(Bytes(history.Undo(doc).Name), "one");
    QVERIFY(doc.CycleLines == loaded.CycleLines);
    QVERIFY(history.MatchesFile(doc));
    QVERIFY(!history.CanUndo() && history.CanRedo());

    QCOMPARE(Bytes(history.Redo(doc).Name), "one");
    QVERIFY(!history.MatchesFile(doc));
    history.MarkSaved();
    QVERIFY(history.MatchesFile(doc));
    QVERIFY(history.CanUndo() && history.CanRedo());
    history.Undo(doc);
    QVERIFY(!history.MatchesFile(doc));
    history.Redo(doc);
    QVERIFY(history.MatchesFile(doc));

    // A new step drops what was undone; writing the saved line back by hand
    // matches the file again.
    history.Apply(doc, {"three", 0, 1, {{2, "A", "D"}}});
    QVERIFY(!history.CanRedo());
    QVERIFY(!history.MatchesFile(doc));
    history.Apply(doc, {"four", 0, 1, {{2, "D", "A"}}});
    QVERIFY(history.MatchesFile(doc));

    history.Clear();
    QVERIFY(!history.CanUndo() && !history.CanRedo() && history.MatchesFile(doc));
}

// A step built for other lines than the document holds is a fault of the
// caller; it changes none of them, not even the ones that would fit.
void TestEditHistory::stepThatMeetsOtherLinesChangesNothing()
{
    CycleDocument doc = Fixture();
    const CycleDocument loaded = doc;
    EditHistory history;
    QVERIFY_THROWS_EXCEPTION(
        std::logic_error,
        history.Apply(doc, {"bad", 0, 0, {{2, doc.CycleLines[2], "A"}, {3, "not it", "B"}}}));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, history.Apply(doc, {"bad", 0, 0, {{99, "", "B"}}}));
    QVERIFY(doc.CycleLines == loaded.CycleLines);
    QVERIFY(!history.CanUndo());
}

// A record travels as its values with single spaces, as the document holds
// them; a weather as its 8 records, a line each; a record the file lacks is
// refused in the status bar's words.
void TestEditHistory::copiedText()
{
    const CycleDocument doc = Fixture();
    QCOMPARE(Bytes(RecordText(doc, 0, 1)), Bytes(Record(1)));
    QCOMPARE(Bytes(RecordText(doc, 1, 3)), Bytes(Record(13, 54)));
    std::string weather;
    for (int time = 1; time <= 8; ++time)
        weather += doc.GetRecordLine(1, time) + "\n";
    QCOMPARE(Bytes(WeatherText(doc, 1)), Bytes(weather));
    QCOMPARE(Refusal([&] { RecordText(doc, 2, 4); }),
             "No record EXTRASUNNY_SMOG_LA / 7AM: the file has 19 records");
    QCOMPARE(Refusal([&] { WeatherText(doc, 2); }),
             "No record EXTRASUNNY_SMOG_LA / 7AM: the file has 19 records");
}

void TestEditHistory::pasteRecord_data()
{
    QTest::addColumn<int>("weather");
    QTest::addColumn<int>("time");
    QTest::addColumn<QByteArray>("text");
    // The target's line after the write-back, or the refusal.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("refusal");

    const QByteArray record = Bytes(Record(7));
    QTest::newRow("one line") << 0 << 2 << record << record << QByteArray();
    QTest::newRow("tabs, indent, CR LF, blank and comment lines")
        << 0 << 2 << "\r\n// 6PM\r\n  \t" + Bytes(Join(RecordValues(7), " \t\t")) + "\t \r\n\r\n"
        << record << QByteArray();
    QTest::newRow("51 values") << 0 << 2 << Bytes(Record(7, 51)) << Bytes(Record(7, 51)) << QByteArray();
    QTest::newRow("48 values") << 0 << 2 << Bytes(Record(7, 48)) << Bytes(Record(7, 48)) << QByteArray();
    QTest::newRow("values after the 52nd are the target's")
        << 1 << 3 << Bytes(Record(7, 55)) << record + " x53 x54" << QByteArray();
    QTest::newRow("hex colour as the codec writes it")
        << 0 << 2 << "$1F" + Bytes(Record(7).substr(2)) << "31" + Bytes(Record(7).substr(2)) << QByteArray();
    QTest::newRow("the same values keep the line's bytes")
        << 0 << 1 << Bytes(Record(1)) << Bytes("\t " + Join(RecordValues(1), "\t") + "  ") << QByteArray();

    QTest::newRow("empty") << 0 << 2 << QByteArray() << QByteArray()
                           << QByteArray("Clipboard: needs one line of 48 to 52 numbers");
    QTest::newRow("only comments") << 0 << 2 << QByteArray("// 1 2 3\n   \n") << QByteArray()
                                   << QByteArray("Clipboard: needs one line of 48 to 52 numbers");
    QTest::newRow("no numbers") << 0 << 2 << QByteArray("Hello, modders!") << QByteArray()
                                << QByteArray("Clipboard: needs one line of 48 to 52 numbers");
    QTest::newRow("two lines") << 0 << 2 << record + "\n" + record << QByteArray()
                               << QByteArray("Clipboard: needs one line, not 2");
    QTest::newRow("a weather") << 0 << 2 << Bytes(WeatherText(Fixture(), 0)) << QByteArray()
                               << QByteArray("Clipboard: needs one line, not 8");
    QTest::newRow("47 values") << 0 << 2 << Bytes(Record(7, 47)) << QByteArray()
                               << QByteArray("Clipboard: needs 48 to 52 values, not 47");
    std::vector<std::string> letters = RecordValues(7);
    letters[10] = "1o";
    QTest::newRow("letters in a colour") << 0 << 2 << Bytes(Join(letters, " ")) << QByteArray()
                                         << QByteArray("Clipboard's Sky Top: needs whole numbers");
    letters = RecordValues(7);
    letters[51] = "0,5";
    QTest::newRow("letters in a value") << 0 << 2 << Bytes(Join(letters, " ")) << QByteArray()
                                        << QByteArray("Clipboard's Cloud Alpha: needs numbers");
    QTest::newRow("three cloud alphas before values after the 52nd")
        << 1 << 3 << Bytes(Record(7, 51)) << QByteArray()
        << QByteArray(
               "Clipboard's Cloud Alpha: needs exactly four values in a record of more than 52 values");
}

// A pasted record goes into the record as its write-back would take it: the
// codec's rules for the target's line, its refusals named for the clipboard.
void TestEditHistory::pasteRecord()
{
    QFETCH(int, weather);
    QFETCH(int, time);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, refusal);

    CycleDocument doc = Fixture();
    const CycleDocument loaded = doc;
    SlotValues record;
    QCOMPARE(Refusal([&] { record = ParseRecordText(doc, weather, time, text.toStdString()); }), refusal);
    if (!refusal.isEmpty())
        return;
    EditHistory history;
    if (std::optional<EditStep> step = WriteBackStep(doc, weather, time, record))
        history.Apply(doc, std::move(*step));
    const int index = LineOf(weather, time);
    QCOMPARE(Bytes(doc.CycleLines[static_cast<std::size_t>(index)]), line);
    QCOMPARE(ChangedLines(loaded, doc).size(),
             Bytes(loaded.CycleLines[static_cast<std::size_t>(index)]) == line ? 0 : 1);
}

void TestEditHistory::pasteWeather_data()
{
    QTest::addColumn<QByteArray>("text");
    // Weather 0's lines that change, or the refusal.
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<QByteArray>("refusal");

    const std::string weather1 = WeatherText(Fixture(), 1);
    QTest::newRow("another weather") << Bytes(weather1) << QList<int>{2, 3, 4, 5, 6, 7, 8, 9} << QByteArray();
    std::string own;
    for (int time = 1; time <= 8; ++time)
        own += "  " + Join(RecordValues(time), "\t") + (time == 5 ? "\r\n\r\n// 7PM\r" : "\r\n");
    QTest::newRow("its own values in another layout") << Bytes(own) << QList<int>{} << QByteArray();
    std::string mixed = WeatherText(Fixture(), 0);
    mixed.replace(mixed.find(Record(4)), Record(4).size(), Record(40));
    QTest::newRow("one record differs") << Bytes(mixed) << QList<int>{5} << QByteArray();

    QTest::newRow("nothing") << QByteArray("\n\n") << QList<int>{}
                             << QByteArray("Clipboard: needs 8 lines of 48 to 52 numbers");
    QTest::newRow("one record") << Bytes(Record(3)) << QList<int>{}
                                << QByteArray("Clipboard: needs 8 lines, not 1");
    QTest::newRow("nine lines") << Bytes(weather1 + Record(3)) << QList<int>{}
                                << QByteArray("Clipboard: needs 8 lines, not 9");
    std::string shortLine = weather1;
    shortLine.replace(shortLine.find(Record(16)), Record(16).size(), "1 2 3");
    QTest::newRow("a short line") << Bytes(shortLine) << QList<int>{}
                                  << QByteArray("Clipboard's 7PM: needs 48 to 52 values, not 3");
    std::string letters = weather1;
    letters.replace(letters.find(Record(18)), 3, "abc");
    QTest::newRow("letters in a colour")
        << Bytes(letters) << QList<int>{} << QByteArray("Clipboard's 10PM Amb: needs whole numbers");
}

// Eight lines replace the weather's 8 records in one step, each through the
// codec; a refusal anywhere builds no step at all.
void TestEditHistory::pasteWeather()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, changed);
    QFETCH(QByteArray, refusal);

    CycleDocument doc = Fixture();
    const CycleDocument loaded = doc;
    EditStep step;
    QCOMPARE(Refusal([&] { step = PasteWeatherStep(doc, 0, text.toStdString()); }), refusal);
    if (!refusal.isEmpty())
        return;
    QCOMPARE(Bytes(step.Name), "paste of EXTRASUNNY_LA");
    EditHistory history;
    history.Apply(doc, step);
    QCOMPARE(ChangedLines(loaded, doc), changed);
    const std::vector<std::string> pasted = [&] {
        std::vector<std::string> lines;
        for (int time = 1; time <= 8; ++time)
            lines.push_back(doc.GetRecordLine(0, time));
        return lines;
    }();
    if (changed.size() == 8) {
        for (int time = 1; time <= 8; ++time)
            // The 54-value record's last two values stay behind: they are
            // the target's, which has none.
            QCOMPARE(Bytes(pasted[static_cast<std::size_t>(time - 1)]),
                     Bytes(time == 3 ? Record(13) : Fixture().GetRecordLine(1, time)));
    }
    if (history.CanUndo()) {
        history.Undo(doc);
        QVERIFY(doc.CycleLines == loaded.CycleLines);
    }
}

void TestEditHistory::applyToDay_data()
{
    QTest::addColumn<int>("weather");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("changed");

    QTest::newRow("Far Clip") << 0 << FarClip << "900" << QList<int>{2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("Far Clip one record has") << 0 << FarClip << "3.28" << QList<int>{2, 3, 5, 6, 7, 8, 9};
    QTest::newRow("Sky Top") << 0 << SkyTop << "#102030" << QList<int>{2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("records of 54, 51 and 48 values")
        << 1 << FarClip << "1e3" << QList<int>{12, 13, 14, 15, 16, 17, 18, 19};
}

// One slot takes the value in every record of the weather, the other values
// stay, records already holding it keep their bytes, and values after the
// 52nd stay where they are.
void TestEditHistory::applyToDay()
{
    QFETCH(int, weather);
    QFETCH(int, slot);
    QFETCH(QString, value);
    QFETCH(QList<int>, changed);

    CycleDocument doc = Fixture();
    const CycleDocument loaded = doc;
    const SlotValue slotValue =
        value.startsWith(u'#') ? SlotValue(ColourValue(0x302010)) : SlotValue(value.toStdString());
    EditHistory history;
    history.Apply(doc, ApplyToDayStep(doc, weather, slot, slotValue));
    QCOMPARE(ChangedLines(loaded, doc), changed);
    for (int time = 1; time <= 8; ++time) {
        SlotValues expected = Slots(loaded.GetRecordLine(weather, time));
        expected[static_cast<std::size_t>(slot)] = slotValue;
        QVERIFY(Slots(doc.GetRecordLine(weather, time)) == expected);
    }
    if (weather == 1) {
        QVERIFY(doc.GetRecordLine(1, 3).ends_with(" x53 x54"));
        QCOMPARE(Bytes(doc.GetRecordLine(1, 5)), Bytes(Record(15, 48)).replace(" 15.28 ", " 1e3 "));
    }
    QCOMPARE(Bytes(history.NextUndo().Name),
             slot == FarClip ? "Far Clip for every time of " + QByteArray(WeatherTable[weather])
                             : "Sky Top for every time of EXTRASUNNY_LA");
    history.Undo(doc);
    QVERIFY(doc.CycleLines == loaded.CycleLines);
}

void TestEditHistory::applyToDayRefusals()
{
    CycleDocument doc = Fixture();
    try {
        ApplyToDayStep(doc, 0, FarClip, std::string("far"));
        QFAIL("A value that is not a number was applied");
    } catch (const FieldValueError &error) {
        QCOMPARE(Bytes(error.Message()), "Far Clip: needs a number");
        QCOMPARE(error.Slot(), FarClip);
    }
    QCOMPARE(Refusal([&] { ApplyToDayStep(doc, 2, FarClip, std::string("900")); }),
             "No record EXTRASUNNY_SMOG_LA / 7AM: the file has 19 records");
    doc.CycleLines[static_cast<std::size_t>(LineOf(0, 6))] = "1 2 y" + Record(6).substr(8);
    QCOMPARE(Refusal([&] { ApplyToDayStep(doc, 0, FarClip, std::string("900")); }),
             "Record EXTRASUNNY_LA / 7PM could not be read in full: 'y' is not a valid integer value");
}

// The write-back as a step replaces the record's line, and nothing else, by
// the slots' encoding; its undo brings back the line's own layout.
void TestEditHistory::writeBackStepIsTheWriteBack()
{
    CycleDocument doc = Fixture();
    const CycleDocument loaded = doc;
    SlotValues record = Slots(doc.GetRecordLine(0, 1));
    record[FarClip] = std::string("950");
    CycleDocument expected = doc;
    expected.CycleLines[static_cast<std::size_t>(LineOf(0, 1))] = EncodeRecord(record);

    std::optional<EditStep> step = WriteBackStep(doc, 0, 1, record);
    QVERIFY(step.has_value());
    QCOMPARE(Bytes(step->Name), "edit of EXTRASUNNY_LA / Midnight");
    QCOMPARE(step->Time, 1);
    EditHistory history;
    history.Apply(doc, std::move(*step));
    QCOMPARE(ToLines(doc.CycleLines), ToLines(expected.CycleLines));
    history.Undo(doc);
    QVERIFY(doc.CycleLines == loaded.CycleLines);

    QVERIFY(!WriteBackStep(doc, 0, 1, Slots(doc.GetRecordLine(0, 1))).has_value());
    QVERIFY(!WriteBackStep(doc, 2, 4, record).has_value());
    record[FarClip] = std::string("far");
    QVERIFY_THROWS_EXCEPTION(FieldValueError, WriteBackStep(doc, 0, 1, record));
}

QTEST_APPLESS_MAIN(TestEditHistory)
#include "tst_edithistory.moc"
