/*
 * Checks how two cycle documents are compared record by record, and how differences are taken from
 * one into the other as edit steps that can be undone. Base gives one set of values, Mine and
 * Other change chosen records of it, and Tabbed and Plain write the two sets in different layouts.
 * Load puts those bytes on disk and reads them back through CycleDocument. A record is found by
 * its place among the data lines, so the tests leave out records only at the end. initTestCase has
 * to run first, because takes_data looks up line indices collected there.
 */
#include "cyclecomparison.h"
#include "cycledocument.h"
#include "edithistory.h"
#include "errors.h"
#include "recordedits.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Address = std::pair<int, int>;
using Fields = std::vector<std::string>;
// Every record of a file as its values, by (weather, time 1..8).
using Records = std::map<Address, Fields>;

// Fields count from 1 here. The numbers that fall outside are 22 to 30, 40, 41, 45 and 49 to 52;
// Far Clip, field 28, is one of them, so Base writes it with a decimal point.
bool IsColourField(int n)
{
    return n <= 21 || (n >= 31 && n <= 39) || (n >= 42 && n <= 44) || (n >= 46 && n <= 48);
}

// The values both files hold unless a case says otherwise: colours as whole
// numbers, the other values with a decimal point.
Records Base(int weathers = 23)
{
    Records records;
    for (int weather = 0; weather < weathers; ++weather) {
        for (int time = 1; time <= 8; ++time) {
            Fields fields;
            for (int n = 1; n <= 52; ++n) {
                // The remainder keeps a colour within 0 to 255 and the multipliers make
                // neighbouring records differ. SUNNY_LA / 7PM, weather 1 and time 6, gets 31 + 102
                // + 84 = 217 in field 12.
                if (IsColourField(n))
                    fields.push_back(std::to_string((weather * 31 + time * 17 + n * 7) % 256));
                else if (n >= 49)
                    fields.push_back("0." + std::to_string((weather + time + n) % 10));
                else
                    fields.push_back(std::to_string((weather * 3 + time + n) % 40) + "."
                                     + std::to_string(n % 10));
            }
            // The key's order, weather first and then time, is also the order of the records in a
            // file.
            records[{weather, time}] = fields;
        }
    }
    return records;
}

// This file and the other differ in three records and only in spelling in
// others: "256" against "0" and "$1F" against "31" in a colour, "1.0"
// against "1". The records of 51 and 48 values are alike.
const Address FarClipDiffers{0, 4}; // EXTRASUNNY_LA / 7AM: Far Clip
const Address SkyAndCloud{1, 6};    // SUNNY_LA / 7PM: Sky Top's blue, a fourth Cloud Alpha
const Address FogAndExtras{7, 5};   // CLOUDY_SF / Midday: Fog St; this file has values after the 52nd
const Address WrappedColour{8, 1};  // RAINY_SF / Midnight: Amb's red 256 against 0

// A vector index is the field number less 1: [21] is field 22 and [27] is field 28. Every change
// made here needs its counterpart in Other, or the count of three differing records no longer
// holds.
Records Mine()
{
    Records r = Base();
    r[FarClipDiffers][21] = "1.0";
    r[FarClipDiffers][27] = "2210";
    // Makes 54 values. A take from the other file, which has 52 here, has to leave these last two
    // where they are.
    r[FogAndExtras].insert(r[FogAndExtras].end(), {"7", "8"});
    r[WrappedColour][0] = "256";
    r[{3, 3}][6] = "$1F";
    // Other shortens the same record in the same way, so 51 values on both sides must not count as
    // a difference; nor must 48 in the record below.
    r[{2, 2}].pop_back();
    r[{4, 8}].resize(48);
    return r;
}

Records Other()
{
    Records r = Base();
    r[FarClipDiffers][21] = "1";
    r[FarClipDiffers][27] = "2300";
    // Field 12 is a colour and so a whole number that stoi reads in full. The base value 217
    // becomes 218, and the remainder would turn 255 into 0 instead of leaving the byte range.
    r[SkyAndCloud][11] = std::to_string((std::stoi(r[SkyAndCloud][11]) + 1) % 256);
    // Leaves 51 values against 52 in Mine, so the absent fourth Cloud Alpha is the second
    // differing value of this record.
    r[SkyAndCloud].pop_back();
    r[FogAndExtras][28] = "999.5";
    // Mine holds 256 here, whose low byte is 0, so the two are the same colour.
    r[WrappedColour][0] = "0";
    r[{3, 3}][6] = "31";
    r[{2, 2}].pop_back();
    r[{4, 8}].resize(48);
    return r;
}

// This file's shapes: a header and an empty line, a comment and an empty line
// around each weather, indented records in right-aligned columns with tabs
// between slots, trailing blanks, CR LF, no line end after the last line.
// Records the map lacks are left out. `lineOf` gets each record's line index.
std::string Tabbed(const Records &records, std::map<Address, int> *lineOf = nullptr)
{
    // Three lines come before the first weather, and a full weather takes ten: heading, eight
    // records, empty line. With no record left out, a record is at index 3 + 10 * weather + time,
    // so SUNNY_LA / 7PM is at 3 + 10 + 6 = 19.
    std::vector<std::string> lines = {"// Quorvane test: this file", "//\tAmb\tAmb_Obj\t...", ""};
    for (int weather = 0; weather < 23; ++weather) {
        lines.push_back("//////////// " + std::string(WeatherTable[static_cast<std::size_t>(weather)]));
        for (int time = 1; time <= 8; ++time) {
            const auto found = records.find({weather, time});
            if (found == records.end())
                continue;
            std::string line = "\t";
            const Fields &fields = found->second;
            for (std::size_t n = 0; n < fields.size(); ++n) {
                std::string value = fields[n];
                // Pads on the left to four characters, so "7" becomes three blanks and a 7. Longer
                // values are kept whole and push the columns apart.
                while (value.size() < 4)
                    value.insert(value.begin(), ' ');
                line += value + (n % 3 == 2 ? "\t" : " ");
            }
            // Each value was followed by a separator. It is removed again except at 10PM, so those
            // records are the ones that end in a blank.
            if (time != 8)
                line.pop_back();
            // Has to come before the push_back: the size is the index the line is about to get.
            if (lineOf != nullptr)
                (*lineOf)[{weather, time}] = static_cast<int>(lines.size());
            lines.push_back(line);
        }
        // With no empty line after the last weather, the text ends in that weather's last line.
        if (weather != 22)
            lines.emplace_back("");
    }
    return Join(lines, "\r\n");
}

// The other file's shapes: single spaces, LF, a comment before each weather.
std::string Plain(const Records &records)
{
    std::string text = "// Quorvane test: the other file\n";
    // The map yields weathers in order and times in order within each, which is what places every
    // record correctly when the lines are counted on loading.
    for (const auto &[address, fields] : records) {
        // The heading hangs on the Midnight record, so a weather without that record gets no
        // heading. The tests drop weather 22 as a whole from this file.
        if (address.second == 1)
            text += "// " + std::string(WeatherTable[static_cast<std::size_t>(address.first)]) + "\n";
        text += Join(fields, " ") + "\n";
    }
    return text;
}

QByteArray Bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

// Runs edit and returns the message of the QuorvaneError it throws. An edit that goes through
// gives an empty array, which no expected refusal equals; exceptions of other types pass on to the
// caller.
template <typename Edit> QByteArray Refusal(Edit edit)
{
    try {
        edit();
    } catch (const QuorvaneError &error) {
        return Bytes(error.Message());
    }
    return {};
}

// The record's values with fields (counted from 1) replaced, single-spaced,
// as a rewritten line holds them.
QByteArray With(Fields fields, const std::map<int, std::string> &replaced)
{
    // The keys count from 1 and the vector from 0. at() throws for a field the record lacks, so a
    // wrong number in a test row cannot write past the end.
    for (const auto &[n, value] : replaced)
        fields.at(static_cast<std::size_t>(n - 1)) = value;
    return Bytes(Join(fields, " "));
}

// Rows of the comparison's slots, counted from 0, not field numbers. Amb covers fields 1 to 3, Sky
// Top fields 10 to 12 and Cloud Alpha fields 49 to 52.
constexpr int SkyTop = 3;
constexpr int Amb = 0;
constexpr int CloudAlpha = 24;

// The four sizes of take. It is a type of its own so that one table of rows can drive all four
// through Build.
enum class Take { Record, Slot, Weather, Every };

// Turns a table row into the matching call. A weather take ignores time and slot, and Every
// ignores weather as well; the rows still fill those columns.
EditStep Build(Take take, const CycleDocument &mine, const CycleDocument &other, int weather, int time,
               int slot)
{
    switch (take) {
    case Take::Record:
        return TakeRecordStep(mine, other, "other.dat", weather, time);
    case Take::Slot:
        return TakeSlotStep(mine, other, "other.dat", weather, time, slot);
    case Take::Weather:
        return TakeWeatherStep(mine, other, "other.dat", weather);
    case Take::Every:
        return TakeEveryDifferenceStep(mine, other, "other.dat");
    }
    // Reached by none of the four enumerators; it gives the function a value on every path.
    return {};
}

using Changes = std::map<int, QByteArray>;

} // namespace

// QTest columns are stored by meta type, so these types must be declared, and the macro has to
// stand outside any namespace. The map types go in by their alias because the comma in
// std::map<int, QByteArray> would split the macro's argument.
Q_DECLARE_METATYPE(Take)
Q_DECLARE_METATYPE(Changes)
Q_DECLARE_METATYPE(Records)

class TestCycleComparison : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameValue_data();
    void sameValue();
    void comparesNumbersNotSpelling();
    void walksTheDifferences();
    void missingRecords();
    void takes_data();
    void takes();
    void refusals_data();
    void refusals();

private:
    CycleDocument Load(const std::string &name, const std::string &bytes);

    // Shared by all tests and deleted with the test object. Tests reuse the names mine.dat and
    // other.dat, each Load overwriting what the last one wrote.
    QTemporaryDir Dir;
    // Holds for any records laid out by Tabbed with none left out, since changing a value moves no
    // line.
    std::map<Address, int> LineOf;
};

// Qt Test calls this before the other slots, and skips them if it fails. The text Tabbed returns
// is not needed here, just the indices it stores in LineOf.
void TestCycleComparison::initTestCase()
{
    QVERIFY(Dir.isValid());
    Tabbed(Mine(), &LineOf);
}

CycleDocument TestCycleComparison::Load(const std::string &name, const std::string &bytes)
{
    const std::string path = fileaccess::PathBytes(Dir.filePath(QString::fromStdString(name)));
    CycleDocument doc;
    // QVERIFY returns without a value and so cannot be used in a function that returns a document;
    // qFail records the failure instead.
    if (!WriteFile(path, bytes))
        QTest::qFail("cannot write the fixture", __FILE__, __LINE__);
    doc.LoadLines(path);
    return doc;
}

// Two texts are the same when they are equal as numbers, and a text that is no number is the same
// as itself. That is why "1.0f" matches "1.0f" but not "1", and why a comma is not taken for a
// decimal point.
void TestCycleComparison::sameValue_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("trailing zeros") << QByteArray("1.0") << QByteArray("1") << true;
    QTest::newRow("exponent") << QByteArray("1.5e1") << QByteArray("15.000") << true;
    QTest::newRow("plus sign") << QByteArray("+2") << QByteArray("2") << true;
    QTest::newRow("no leading digit") << QByteArray(".5") << QByteArray("0.50") << true;
    QTest::newRow("no digit after the point") << QByteArray("5.") << QByteArray("5") << true;
    QTest::newRow("negative zero") << QByteArray("-0") << QByteArray("0.0") << true;
    QTest::newRow("different numbers") << QByteArray("0.58") << QByteArray("0.59") << false;
    QTest::newRow("odd spelling is alike to itself") << QByteArray("1.0f") << QByteArray("1.0f") << true;
    QTest::newRow("odd spelling is not a number") << QByteArray("1.0f") << QByteArray("1") << false;
    QTest::newRow("decimal comma") << QByteArray("0,5") << QByteArray("0.5") << false;
}

// Both orders are checked, so neither side may be treated as the reference.
void TestCycleComparison::sameValue()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    QCOMPARE(SameValue(a.toStdString(), b.toStdString()), same);
    QCOMPARE(SameValue(b.toStdString(), a.toStdString()), same);
}

// Of the records whose bytes differ, three differ in number; layout, spelling
// and a colour component past 255 do not count.
void TestCycleComparison::comparesNumbersNotSpelling()
{
    const CycleDocument mine = Load("mine.dat", Tabbed(Mine()));
    const CycleDocument other = Load("other.dat", Plain(Other()));
    CycleComparison comparison("mine.dat", "other.dat");
    comparison.CompareAll(mine, other);
    QCOMPARE(comparison.DifferingRecords(), 3);

    using State = RecordComparison::State;
    // For each differing record, the number of values that differ and the slot rows they fall in.
    // SUNNY_LA / 7PM has two values in two rows: the blue of Sky Top, and the fourth Cloud Alpha
    // that one file lacks.
    const std::map<Address, std::pair<int, std::vector<int>>> differing = {
        {FarClipDiffers, {1, {13}}},
        {SkyAndCloud, {2, {SkyTop, CloudAlpha}}},
        {FogAndExtras, {1, {14}}},
    };
    for (int weather = 0; weather < 23; ++weather) {
        for (int time = 1; time <= 8; ++time) {
            const RecordComparison &cell = comparison.At(weather, time);
            const auto found = differing.find({weather, time});
            // Names the record in a failure, as the loop runs over 184 of them.
            const QByteArray where = Bytes(RecordName(weather, time));
            if (found == differing.end()) {
                QVERIFY2(cell.Kind == State::Same, where.constData());
                QVERIFY2(cell.DifferingValues == 0, where.constData());
                continue;
            }
            QVERIFY2(cell.Kind == State::Differs, where.constData());
            QCOMPARE(cell.DifferingValues, found->second.first);
            std::vector<int> rows;
            // Collects the flagged rows in ascending order, which is how the expected lists are
            // written.
            for (int row = 0; row < 25; ++row) {
                if (cell.DifferingSlots[static_cast<std::size_t>(row)])
                    rows.push_back(row);
            }
            QCOMPARE(rows, found->second.second);
        }
    }
}

// F8 order: weather by weather, Midnight to 10PM, round the end either way.
void TestCycleComparison::walksTheDifferences()
{
    const CycleDocument mine = Load("mine.dat", Tabbed(Mine()));
    const CycleDocument other = Load("other.dat", Plain(Other()));
    CycleComparison comparison("mine.dat", "other.dat");
    comparison.CompareAll(mine, other);

    // Turns the optional result into this file's Address, with {-1, 0} for none, so that QCOMPARE
    // can take both cases.
    auto walk = [&](int weather, int time, bool forward) {
        const std::optional<CycleComparison::Address> next =
            comparison.NextDifference(weather, time, forward);
        return next ? Address{next->Weather, next->Time} : Address{-1, 0};
    };
    // Weather -1 stands for no record selected: forward then gives the first difference and
    // backward the last.
    QCOMPARE(walk(-1, 0, true), FarClipDiffers);
    QCOMPARE(walk(0, 4, true), SkyAndCloud);
    QCOMPARE(walk(1, 6, true), FogAndExtras);
    // Starting on the last difference, the search passes the end and comes back to the first.
    QCOMPARE(walk(7, 5, true), FarClipDiffers);
    QCOMPARE(walk(-1, 0, false), FogAndExtras);
    QCOMPARE(walk(0, 4, false), FogAndExtras);
    // The start need not be a difference itself. From SUNNY_LA / 7AM's neighbour at time 5,
    // backward passes over alike records to EXTRASUNNY_LA / 7AM.
    QCOMPARE(walk(1, 5, false), FarClipDiffers);

    // Alike files have none to go to.
    comparison.CompareAll(mine, mine);
    // The same comparison object is used again, so this also shows that a new CompareAll replaces
    // the earlier results.
    QCOMPARE(comparison.DifferingRecords(), 0);
    QCOMPARE(walk(-1, 0, true), Address(-1, 0));
    QCOMPARE(walk(3, 3, false), Address(-1, 0));
}

// A shorter other file, a record either file cannot read: the cell is
// missing, and says so for each file by name.
void TestCycleComparison::missingRecords()
{
    Records mineRecords = Mine();
    // Index 10 is field 11, a colour, which has to be a whole number.
    mineRecords[{5, 2}][10] = "1o";
    const CycleDocument mine = Load("mine.dat", Tabbed(mineRecords));
    Records otherRecords = Other();
    // Weather 22 is the last one, so dropping it moves no other record. Dropping an earlier one
    // would shift every later record to another address.
    for (int time = 1; time <= 8; ++time)
        otherRecords.erase({22, time});
    otherRecords[{5, 2}][40] = "x";
    otherRecords[{6, 7}].resize(30);
    const CycleDocument other = Load("other.dat", Plain(otherRecords));
    CycleComparison comparison("mine.dat", "other.dat");
    comparison.CompareAll(mine, other);

    using State = RecordComparison::State;
    // Missing cells are not counted as differing; the three from the fixture remain.
    QCOMPARE(comparison.DifferingRecords(), 3);
    for (int time = 1; time <= 8; ++time)
        QVERIFY(comparison.At(22, time).Kind == State::Missing);
    QCOMPARE(Bytes(comparison.At(22, 1).Problem),
             "other.dat: No record EXTRACOLOURS_2 / Midnight: the file has 176 records");
    QVERIFY(comparison.At(5, 2).Kind == State::Missing);
    // A text value that is not a number still reads: only this file is named.
    QCOMPARE(Bytes(comparison.At(5, 2).Problem),
             "mine.dat: Record SUNNY_SF / 5AM could not be read in full: '1o' is not a valid integer value");
    QVERIFY(comparison.At(6, 7).Kind == State::Missing);
    QCOMPARE(
        Bytes(comparison.At(6, 7).Problem),
        "other.dat: Record EXTRASUNNY_SF / 8PM could not be read in full: it has 30 values, not 48 to 52");

    // Where neither file has the record, both say so.
    Records shortMine = Mine();
    for (int time = 1; time <= 8; ++time)
        shortMine.erase({22, time});
    // The messages say mine.dat although the document came from short.dat: the names are those
    // given to the comparison's constructor. This file's line comes first.
    comparison.CompareWeather(Load("short.dat", Tabbed(shortMine)), other, 22);
    QCOMPARE(Bytes(comparison.At(22, 8).Problem),
             "mine.dat: No record EXTRACOLOURS_2 / 10PM: the file has 176 records\n"
             "other.dat: No record EXTRACOLOURS_2 / 10PM: the file has 176 records");
}

void TestCycleComparison::takes_data()
{
    QTest::addColumn<Records>("mine");
    QTest::addColumn<Take>("take");
    QTest::addColumn<int>("weather");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("name");
    // Line index of this file to the line it holds after the take.
    QTest::addColumn<Changes>("changes");

    const Records mine = Mine();
    const Records other = Other();
    // Only Far Clip differs: "1.0" stays as this file spells it.
    const QByteArray farClip = With(mine.at(FarClipDiffers), {{28, "2300"}});
    const QByteArray skyTop = With(mine.at(SkyAndCloud), {{12, other.at(SkyAndCloud)[11]}});
    // Starts from the other file's 51 values and puts this file's back for fields 1 to 48 except
    // Sky Top's 10 to 12. The result stays at 51 values, because a taken Cloud Alpha brings its
    // own count along.
    Fields sky = other.at(SkyAndCloud);
    for (int n = 1; n <= 48; ++n) {
        if (n < 10 || n > 12)
            sky[static_cast<std::size_t>(n - 1)] = mine.at(SkyAndCloud)[static_cast<std::size_t>(n - 1)];
    }
    const QByteArray skyAndCloud = Bytes(Join(sky, " "));
    // Values after the 52nd stay this file's.
    const QByteArray fog = With(mine.at(FogAndExtras), {{29, "999.5"}});
    const int farClipLine = LineOf.at(FarClipDiffers);
    const int skyLine = LineOf.at(SkyAndCloud);
    const int fogLine = LineOf.at(FogAndExtras);

    QTest::newRow("one record") << mine << Take::Record << 0 << 4 << 0
                                << QByteArray("take of EXTRASUNNY_LA / 7AM from other.dat")
                                << Changes{{farClipLine, farClip}};
    QTest::newRow("record of values after the 52nd")
        << mine << Take::Record << 7 << 5 << 0 << QByteArray("take of CLOUDY_SF / Midday from other.dat")
        << Changes{{fogLine, fog}};
    QTest::newRow("a record that differs only in spelling keeps its bytes")
        << mine << Take::Record << 8 << 1 << 0 << QByteArray("take of RAINY_SF / Midnight from other.dat")
        << Changes{};
    QTest::newRow("one slot") << mine << Take::Slot << 1 << 6 << SkyTop
                              << QByteArray("take of SUNNY_LA / 7PM Sky Top from other.dat")
                              << Changes{{skyLine, skyTop}};
    QTest::newRow("a slot that is alike")
        << mine << Take::Slot << 1 << 6 << Amb << QByteArray("take of SUNNY_LA / 7PM Amb from other.dat")
        << Changes{};
    QTest::newRow("a weather: 51 values as the other has them")
        << mine << Take::Weather << 1 << 0 << 0 << QByteArray("take of SUNNY_LA from other.dat")
        << Changes{{skyLine, skyAndCloud}};
    // Time 4 is not an input to this take. The step must carry the address of the first record it
    // changes, EXTRASUNNY_LA / 7AM, and takes() compares it with these columns.
    QTest::newRow("every difference")
        << mine << Take::Every << 0 << 4 << 0 << QByteArray("take of every difference from other.dat")
        << Changes{{farClipLine, farClip}, {skyLine, skyAndCloud}, {fogLine, fog}};

    // A record this file cannot read is replaced whole.
    Records unreadable = mine;
    // With one colour unreadable there is nothing to compare value by value, so the expected line
    // is the other file's record entire, including its "0" where this file had "256".
    unreadable[WrappedColour][1] = "1o";
    QTest::newRow("a record this file cannot read")
        << unreadable << Take::Record << 8 << 1 << 0
        << QByteArray("take of RAINY_SF / Midnight from other.dat")
        << Changes{{LineOf.at(WrappedColour), Bytes(Join(other.at(WrappedColour), " "))}};
}

// Each take changes exactly the lines expected, as one step that undoes to
// the bytes loaded; the records taken then compare alike.
void TestCycleComparison::takes()
{
    QFETCH(Records, mine);
    QFETCH(Take, take);
    QFETCH(int, weather);
    QFETCH(int, time);
    QFETCH(int, slot);
    QFETCH(QByteArray, name);
    QFETCH(Changes, changes);

    CycleDocument doc = Load("mine.dat", Tabbed(mine));
    const CycleDocument other = Load("other.dat", Plain(Other()));
    const std::vector<std::string> loaded = doc.CycleLines;

    EditStep step = Build(take, doc, other, weather, time, slot);
    // Checked before Apply, since the step is moved into the history.
    QCOMPARE(Bytes(step.Name), name);
    QCOMPARE(step.Weather, weather);
    QCOMPARE(step.Time, time);
    EditHistory history;
    history.Apply(doc, std::move(step));
    std::vector<std::string> expected = loaded;
    // Starts from the loaded lines and changes the listed ones, so a line altered beyond those
    // makes the comparison fail.
    for (const auto &[index, line] : changes)
        expected.at(static_cast<std::size_t>(index)) = line.toStdString();
    QCOMPARE(ToLines(doc.CycleLines), ToLines(expected));

    CycleComparison comparison("mine.dat", "other.dat");
    comparison.CompareAll(doc, other);
    // A slot take may leave other slots of the record differing, as the Cloud Alpha does after Sky
    // Top is taken. A weather take has time 0 and so no single cell to look at.
    if (take == Take::Every)
        QCOMPARE(comparison.DifferingRecords(), 0);
    else if (take != Take::Slot && take != Take::Weather)
        QVERIFY(comparison.At(weather, time).Kind == RecordComparison::State::Same);

    // A take that changes nothing may leave no step to undo, so the history is asked first.
    if (history.CanUndo())
        history.Undo(doc);
    QCOMPARE(ToLines(doc.CycleLines), ToLines(loaded));
}

void TestCycleComparison::refusals_data()
{
    QTest::addColumn<Records>("mine");
    QTest::addColumn<Records>("other");
    QTest::addColumn<Take>("take");
    QTest::addColumn<int>("weather");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("refusal");

    // 23 weathers of 8 make 184 records, and 184 - 8 = 176 is the count in the message.
    Records shorter = Other();
    for (int time = 1; time <= 8; ++time)
        shorter.erase({22, time});
    const QByteArray noRecord = "other.dat: No record EXTRACOLOURS_2 / Midnight: the file has 176 records";
    QTest::newRow("a record the other file lacks")
        << Mine() << shorter << Take::Record << 22 << 1 << 0 << noRecord;
    QTest::newRow("a slot of it") << Mine() << shorter << Take::Slot << 22 << 1 << 5 << noRecord;
    QTest::newRow("its weather") << Mine() << shorter << Take::Weather << 22 << 0 << 0 << noRecord;

    Records shortMine = Mine();
    // Here this file is the one at fault, and the message then carries no file name in front.
    shortMine.erase({22, 8});
    QTest::newRow("a record this file lacks")
        << shortMine << Other() << Take::Record << 22 << 8 << 0
        << QByteArray("No record EXTRACOLOURS_2 / 10PM: the file has 183 records");

    Records colour = Other();
    colour[SkyAndCloud][9] = "abc";
    const QByteArray unreadable =
        "other.dat: Record SUNNY_LA / 7PM could not be read in full: 'abc' is not a valid integer value";
    QTest::newRow("a record the other file cannot read")
        << Mine() << colour << Take::Record << 1 << 6 << 0 << unreadable;
    QTest::newRow("a weather with one") << Mine() << colour << Take::Weather << 1 << 0 << 0 << unreadable;

    Records fewer = Other();
    fewer[SkyAndCloud].resize(47);
    QTest::newRow("47 values") << Mine() << fewer << Take::Record << 1 << 6 << 0
                               << QByteArray(
                                      "other.dat: Record SUNNY_LA / 7PM could not be read in full: it has 47 "
                                      "values, not 48 to 52");

    Records word = Other();
    // Far Clip may hold any text as far as reading goes, so the record decodes; the take itself
    // insists on a number before writing it.
    word[FarClipDiffers][27] = "23x0";
    QTest::newRow("a value that is not a number")
        << Mine() << word << Take::Record << 0 << 4 << 0
        << QByteArray("other.dat's EXTRASUNNY_LA / 7AM Far Clip: needs a number");
    QTest::newRow("and every difference with it")
        << Mine() << word << Take::Every << 0 << 0 << 0
        << QByteArray("other.dat's EXTRASUNNY_LA / 7AM Far Clip: needs a number");

    // This file's record has 54 values. Three alphas in front of its "7" and "8" would make the 7
    // the 52nd value and so a Cloud Alpha.
    Records threeAlphas = Other();
    threeAlphas[FogAndExtras].pop_back();
    QTest::newRow("three cloud alphas before this file's values after the 52nd")
        << Mine() << threeAlphas << Take::Record << 7 << 5 << 0
        << QByteArray(
               "other.dat's CLOUDY_SF / Midday Cloud Alpha: needs exactly four values in a record of more "
               "than 52 values");

    // A take of the whole record can replace an unreadable one, but a single slot needs the rest
    // of the record to be readable.
    Records ownColour = Mine();
    ownColour[WrappedColour][1] = "1o";
    QTest::newRow("one value into a record this file cannot read")
        << ownColour << Other() << Take::Slot << 8 << 1 << Amb
        << QByteArray(
               "Record RAINY_SF / Midnight could not be read in full: '1o' is not a valid integer value");
}

// A refused take builds nothing, so nothing can change.
void TestCycleComparison::refusals()
{
    QFETCH(Records, mine);
    QFETCH(Records, other);
    QFETCH(Take, take);
    QFETCH(int, weather);
    QFETCH(int, time);
    QFETCH(int, slot);
    QFETCH(QByteArray, refusal);

    const CycleDocument doc = Load("mine.dat", Tabbed(mine));
    const CycleDocument theirs = Load("other.dat", Plain(other));
    // The step that Build returns is dropped. Only the exception matters, and a Build that
    // succeeds gives an empty text and fails the row.
    QCOMPARE(Refusal([&] { Build(take, doc, theirs, weather, time, slot); }), refusal);
}

// The tests need a core application object but no window system. The class with Q_OBJECT is
// defined in a .cpp, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestCycleComparison)
#include "tst_cyclecomparison.moc"
