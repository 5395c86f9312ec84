// The day view's edits of single values, checked as the bytes a save writes:
// exactly the edited record's line changes, to exactly the expected values,
// and every refusal leaves the document as it was.

#include "cycledocument.h"
#include "dayedits.h"
#include "edithistory.h"
#include "errors.h"
#include "recordcodec.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Series (index into DayModel::NumberSeries()) and slots the cases edit.
constexpr int SunSize = 0;
constexpr int FarClip = 6;
constexpr int CloudAlpha2 = 13;
constexpr int CloudAlpha4 = 15;
constexpr int SkyTopSlot = 3;

// Field numbers, counted from 1.
constexpr int SkyTopRed = 10;
constexpr int SunSizeField = 22;
constexpr int FarClipField = 28;
constexpr int CloudAlpha1Field = 49;

bool IsColourField(int n)
{
    return n <= 21 || (n >= 31 && n <= 39) || (n >= 42 && n <= 44) || (n >= 46 && n <= 48);
}

// Record d's 52 values: plain colour components; numbers with no, one or two
// decimal places in turn, so a step must keep each value's own.
std::vector<std::string> Fields(int d)
{
    std::vector<std::string> fields;
    for (int n = 1; n <= 52; ++n) {
        if (IsColourField(n))
            fields.push_back(std::to_string((d * 11 + n * 7) % 256));
        else if (n % 3 == 0)
            fields.push_back(std::to_string(d * 100 + n));
        else if (n % 3 == 1)
            fields.push_back(std::to_string(d) + "." + std::to_string(n % 10));
        else
            fields.push_back("0." + std::to_string(10 + d) + std::to_string(n % 10));
    }
    return fields;
}

// The layouts of real files: weather 0 indented by a tab with values in
// tab-separated groups and trailing blanks; weather 1 right-aligned in
// columns of spaces.
std::string Layout(int d, const std::vector<std::string> &fields)
{
    std::string line;
    if (d < 8) {
        line = "\t";
        for (std::size_t n = 0; n < fields.size(); ++n)
            line += fields[n] + (n % 3 == 2 ? "\t" : " ");
        return line + "  ";
    }
    for (const std::string &field : fields)
        line += std::string(field.size() < 7 ? 7 - field.size() : 1, ' ') + field;
    return line;
}

// What a rewrite makes of a record: its values with single spaces.
std::string Rewritten(const std::vector<std::string> &fields)
{
    return Join(fields, " ");
}

// Two weathers of 8 records each (fewer when `records` says so), with CR LF
// line ends, comment lines and an empty line; records listed in `fields`
// hold those values instead of their own.
class Fixture {
public:
    explicit Fixture(std::map<int, std::vector<std::string>> fields = {}, int records = 16)
        : Path(Dir.filePath(QStringLiteral("timecyc.dat")).toStdString())
    {
        std::string bytes = "// day edits fixture\r\n\r\n";
        for (int d = 0; d < records; ++d) {
            if (d % 8 == 0)
                bytes += "//////// weather " + std::to_string(d / 8) + "\r\n";
            const auto own = fields.find(d);
            bytes += Layout(d, own != fields.end() ? own->second : Fields(d)) + "\r\n";
        }
        Bytes = bytes;
        if (!WriteFile(Path, bytes))
            QTest::qFail("cannot write the fixture", __FILE__, __LINE__);
        Doc.LoadLines(Path);
    }

    // The file's lines as loaded; LineOf(d) is record d's.
    static int LineOf(int d) { return 2 + d + d / 8 + 1; }

    // Applies the step, saves, and gives the saved bytes.
    QByteArray SavedAfter(EditStep step)
    {
        History.Apply(Doc, std::move(step));
        Doc.SaveLines(Path);
        return ReadFile(Path);
    }

    // The fixture's bytes with the lines replaced.
    QByteArray BytesWith(const std::map<int, std::string> &lines) const
    {
        std::string bytes;
        std::size_t start = 0;
        for (int index = 0; start < Bytes.size(); ++index) {
            const std::size_t end = Bytes.find("\r\n", start);
            const auto line = lines.find(index);
            bytes += (line != lines.end() ? line->second : Bytes.substr(start, end - start)) + "\r\n";
            start = end + 2;
        }
        return QByteArray::fromStdString(bytes);
    }

    QTemporaryDir Dir;
    std::string Path;
    std::string Bytes;
    CycleDocument Doc;
    EditHistory History;
};

DayModel::Series SeriesAt(int series)
{
    return DayModel::NumberSeries().at(static_cast<std::size_t>(series));
}

using Build = std::function<EditStep(const CycleDocument &)>;

} // namespace

Q_DECLARE_METATYPE(Build)

class TestDayEdits : public QObject {
    Q_OBJECT

private slots:
    void oneValueStep_data();
    void oneValueStep();
    void unchangedValueMakesNoLines();
    void refusals_data();
    void refusals();
    void shiftMovesTheWholeSeries();
    void shiftKeepsShortAndOddRecords();
    void decimalPlaces_data();
    void decimalPlaces();
    void nudgedValues_data();
    void nudgedValues();
    void colourFromText();
};

void TestDayEdits::oneValueStep_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");

    QTest::newRow("Far Clip typed") << Build([](const CycleDocument &doc) {
        return SetNumberStep(doc, 1, 3, SeriesAt(FarClip), "1234.5");
    }) << 10 << FarClipField << "1234.5"
                                    << "Far Clip at 6AM of SUNNY_LA";
    QTest::newRow("typed with blanks around")
        << Build([](const CycleDocument &doc) { return SetNumberStep(doc, 0, 8, SeriesAt(SunSize), " -2 "); })
        << 7 << SunSizeField << "-2"
        << "Sun Size at 10PM of EXTRASUNNY_LA";
    QTest::newRow("second Cloud Alpha") << Build([](const CycleDocument &doc) {
        return SetNumberStep(doc, 0, 6, SeriesAt(CloudAlpha2), "0.75");
    }) << 5 << CloudAlpha1Field + 1 << "0.75"
                                        << "Cloud Alpha 2 at 7PM of EXTRASUNNY_LA";
    QTest::newRow("Sky Top's colour")
        << Build([](const CycleDocument &doc) { return SetColourStep(doc, 0, 1, SkyTopSlot, 0x0A1428); }) << 0
        << SkyTopRed << "40 20 10"
        << "Sky Top at Midnight of EXTRASUNNY_LA";
    // Sun Size at 7AM of weather 1 is 11.2 (one place): a unit is 0.1.
    QTest::newRow("+ on one place") << Build([](const CycleDocument &doc) {
        return NudgeStep(doc, 1, 4, SeriesAt(SunSize), 1);
    }) << 11 << SunSizeField << "11.3"
                                    << "Sun Size at 7AM of SUNNY_LA";
    QTest::newRow("Shift+- on a whole number")
        << Build([](const CycleDocument &doc) { return NudgeStep(doc, 0, 2, SeriesAt(FarClip), -10); }) << 1
        << FarClipField << "0.8"
        << "Far Clip at 5AM of EXTRASUNNY_LA";
}

// The step names the value and replaces exactly that record's line; saved,
// the file differs from the fixture in that line only.
void TestDayEdits::oneValueStep()
{
    QFETCH(Build, build);
    QFETCH(int, record);
    QFETCH(int, field);
    QFETCH(QString, value);
    Fixture fixture;
    const EditStep step = build(fixture.Doc);
    QTEST(QString::fromStdString(step.Name), "name");
    QCOMPARE(step.Weather, record / 8);
    QCOMPARE(step.Time, record % 8 + 1);
    QCOMPARE(step.Lines.size(), std::size_t{1});

    std::vector<std::string> fields = Fields(record);
    const QStringList values = value.split(QLatin1Char(' '));
    for (int n = 0; n < values.size(); ++n)
        Field(fields, field + n) = values[n].toStdString();
    const std::string line = Rewritten(fields);
    QCOMPARE(step.Lines.front().Index, Fixture::LineOf(record));
    QCOMPARE(step.Lines.front().After, line);
    QCOMPARE(fixture.SavedAfter(step), fixture.BytesWith({{Fixture::LineOf(record), line}}));
    fixture.History.Undo(fixture.Doc);
    fixture.Doc.SaveLines(fixture.Path);
    QCOMPARE(ReadFile(fixture.Path), QByteArray::fromStdString(fixture.Bytes));
}

void TestDayEdits::unchangedValueMakesNoLines()
{
    Fixture fixture;
    // The same value and the same colour change nothing: the line keeps its
    // layout.
    const std::vector<std::string> first = Fields(0);
    QVERIFY(SetNumberStep(fixture.Doc, 0, 1, SeriesAt(FarClip), Field(first, FarClipField)).Lines.empty());
    const std::vector<std::string> second = Fields(1);
    const ColourValue skyTop =
        RgbTextToColor(Field(second, SkyTopRed), Field(second, SkyTopRed + 1), Field(second, SkyTopRed + 2));
    QVERIFY(SetColourStep(fixture.Doc, 0, 2, SkyTopSlot, skyTop).Lines.empty());
    const EditStep shift = ShiftSeriesStep(fixture.Doc, 1, SeriesAt(SunSize), 0.0, 0);
    QVERIFY(shift.Lines.empty());
}

void TestDayEdits::refusals_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("message");

    const auto number = [](int time, int series, const std::string &text) {
        return Build(
            [=](const CycleDocument &doc) { return SetNumberStep(doc, 0, time, SeriesAt(series), text); });
    };
    QTest::newRow("not a number") << number(3, FarClip, "12a") << 16 << "Far Clip: needs a number";
    QTest::newRow("two values") << number(3, FarClip, "1 2") << 16 << "Far Clip: needs exactly one value";
    QTest::newRow("empty") << number(3, SunSize, "") << 16 << "Sun Size: needs exactly one value";
    QTest::newRow("Cloud Alpha not a number")
        << number(3, CloudAlpha2, "x") << 16 << "Cloud Alpha: needs numbers";
    QTest::newRow("two values for one Cloud Alpha")
        << number(3, CloudAlpha2, "1 2") << 16 << "Cloud Alpha 2: needs exactly one value";
    // Weather 1 ends after its 5AM.
    QTest::newRow("no record") << Build([](const CycleDocument &doc) {
        return SetNumberStep(doc, 1, 6, SeriesAt(FarClip), "5");
    }) << 10 << "No record SUNNY_LA / 7PM: the file has 10 records";
    QTest::newRow("no record to nudge")
        << Build([](const CycleDocument &doc) { return NudgeStep(doc, 1, 8, SeriesAt(FarClip), 1); }) << 10
        << "No record SUNNY_LA / 10PM: the file has 10 records";
    QTest::newRow("no record for a colour")
        << Build([](const CycleDocument &doc) { return SetColourStep(doc, 1, 3, SkyTopSlot, 0); }) << 10
        << "No record SUNNY_LA / 6AM: the file has 10 records";
    QTest::newRow("shift over a missing record")
        << Build([](const CycleDocument &doc) { return ShiftSeriesStep(doc, 1, SeriesAt(FarClip), 1.0, 0); })
        << 10 << "No record SUNNY_LA / 6AM: the file has 10 records";
}

void TestDayEdits::refusals()
{
    QFETCH(Build, build);
    QFETCH(int, records);
    QFETCH(QString, message);
    Fixture fixture({}, records);
    const std::vector<std::string> before = fixture.Doc.CycleLines;
    try {
        build(fixture.Doc);
        QFAIL("the step was built");
    } catch (const QuorvaneError &error) {
        QCOMPARE(QString::fromStdString(error.Message()), message);
    }
    QCOMPARE(fixture.Doc.CycleLines, before);
}

// Shift+drag: all eight values move by the same amount; each keeps its own
// decimal places unless the amount has more.
void TestDayEdits::shiftMovesTheWholeSeries()
{
    Fixture fixture;
    const EditStep step = ShiftSeriesStep(fixture.Doc, 1, SeriesAt(SunSize), -1.25, 2);
    QCOMPARE(QString::fromStdString(step.Name), QStringLiteral("Sun Size moved at every time of SUNNY_LA"));
    QCOMPARE(step.Weather, 1);
    QCOMPARE(step.Time, 0);
    QCOMPARE(step.Lines.size(), std::size_t{8});
    std::map<int, std::string> lines;
    for (int d = 8; d < 16; ++d) {
        std::vector<std::string> fields = Fields(d);
        // Sun Size of record d is "d.2": it moves to d - 1.05, with two places.
        Field(fields, SunSizeField) = FormatValue(d + 0.2 - 1.25, 2);
        lines[Fixture::LineOf(d)] = Rewritten(fields);
    }
    QCOMPARE(QString::fromStdString(lines[Fixture::LineOf(8)]).split(QLatin1Char(' ')).at(SunSizeField - 1),
             QStringLiteral("6.95"));
    QCOMPARE(fixture.SavedAfter(step), fixture.BytesWith(lines));
}

void TestDayEdits::shiftKeepsShortAndOddRecords()
{
    // 5AM holds only three Cloud Alpha values (51 in all), 6AM spells its
    // last one as some files do, Midday carries values after the 52nd.
    std::vector<std::string> shortRecord = Fields(1);
    shortRecord.pop_back();
    std::vector<std::string> odd = Fields(2);
    Field(odd, 52) = "1.0f";
    std::vector<std::string> longRecord = Fields(4);
    longRecord.insert(longRecord.end(), {"9", "8"});
    Fixture fixture({{1, shortRecord}, {2, odd}, {4, longRecord}});

    const EditStep step = ShiftSeriesStep(fixture.Doc, 0, SeriesAt(CloudAlpha4), 3.0, 0);
    QCOMPARE(step.Lines.size(), std::size_t{6});
    std::map<int, std::string> lines;
    for (int d = 0; d < 8; ++d) {
        if (d == 1 || d == 2)
            continue;
        std::vector<std::string> fields = d == 4 ? longRecord : Fields(d);
        // Record d's last Cloud Alpha is "d.2".
        Field(fields, 52) = std::to_string(d + 3) + ".2";
        lines[Fixture::LineOf(d)] = Rewritten(fields);
    }
    QCOMPARE(fixture.SavedAfter(step), fixture.BytesWith(lines));

    // Setting the value the short record lacks is refused, naming it.
    try {
        SetNumberStep(fixture.Doc, 0, 2, SeriesAt(CloudAlpha4), "1");
        QFAIL("a fourth Cloud Alpha was added");
    } catch (const EditError &error) {
        QCOMPARE(
            QString::fromStdString(error.Message()),
            QStringLiteral("No Cloud Alpha 4 in record EXTRASUNNY_LA / 5AM: it holds 3 Cloud Alpha values"));
    }
    // And a value that is not a number cannot be nudged.
    try {
        NudgeStep(fixture.Doc, 0, 3, SeriesAt(CloudAlpha4), 1);
        QFAIL("1.0f was nudged");
    } catch (const EditError &error) {
        QCOMPARE(QString::fromStdString(error.Message()),
                 QStringLiteral("Cloud Alpha 4 at 6AM of EXTRASUNNY_LA is not a number: 1.0f"));
    }
}

void TestDayEdits::decimalPlaces_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("places");
    QTest::newRow("whole") << "100" << 0;
    QTest::newRow("one") << "0.5" << 1;
    QTest::newRow("three, signed") << "-12.250" << 3;
    QTest::newRow("point only") << "5." << 0;
    QTest::newRow("leading point") << ".25" << 2;
    QTest::newRow("exponent") << "2.5E-2" << 3;
    QTest::newRow("positive exponent") << "1.25e+1" << 1;
    QTest::newRow("large exponent") << "1e3" << 0;
    QTest::newRow("not a number") << "1.0f" << 0;
}

void TestDayEdits::decimalPlaces()
{
    QFETCH(QString, value);
    QTEST(DecimalPlaces(value.toStdString()), "places");
}

void TestDayEdits::nudgedValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("nudged");
    QTest::newRow("+ on tenths") << "0.5" << 1 << "0.6";
    QTest::newRow("- on hundredths") << "1.00" << -1 << "0.99";
    QTest::newRow("Shift++ on a whole number") << "100" << 10 << "110";
    QTest::newRow("through zero, no -0") << "0.1" << -1 << "0.0";
    QTest::newRow("below zero") << "0.1" << -2 << "-0.1";
    QTest::newRow("exponent spelt out") << "2.5E-2" << 1 << "0.026";
    QTest::newRow("not a number") << "abc" << 1 << "";
}

void TestDayEdits::nudgedValues()
{
    QFETCH(QString, value);
    QFETCH(int, units);
    QTEST(QString::fromStdString(NudgedValue(value.toStdString(), units)), "nudged");
}

void TestDayEdits::colourFromText()
{
    QCOMPARE(ColourFromText(" 10\t20 30\n", SkyTopSlot), ColourValue{0x1E140A});
    QCOMPARE(ColourFromText("$FF 0 256", SkyTopSlot), ColourValue{0x0000FF});
    for (const char *text : {"10 20", "10 20 30 40", "a b c", "1.5 2 3"}) {
        try {
            ColourFromText(text, SkyTopSlot);
            QFAIL(text);
        } catch (const EditError &error) {
            QVERIFY2(QString::fromStdString(error.Message())
                         .startsWith(QStringLiteral("Clipboard's Sky Top: needs ")),
                     text);
        }
    }
}

QTEST_APPLESS_MAIN(TestDayEdits)
#include "tst_dayedits.moc"
