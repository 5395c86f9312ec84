#include "cycledocument.h"
#include "daymodel.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The fixture's values: colour k (0..11, in record order) at time t (0..7)
// and number n (0..11 single values, 12..15 Cloud Alpha) at time t.
int Red(int t, int k)
{
    return t * 30 + k;
}
int Green(int k)
{
    return k * 20;
}
int Blue(int t)
{
    return 255 - t * 30;
}
double Number(int t, int n)
{
    return t * 10 + n + 0.5;
}

// A record line in the layout of real files: tab indent, colours as three
// columns, a tab between groups; `cloudAlphas` values at the end. Fields
// (numbered from 1) in `own` are written as given instead.
std::string RecordLine(int t, int cloudAlphas = 4, const std::map<int, std::string> &own = {})
{
    std::vector<std::string> fields;
    int colour = 0;
    int number = 0;
    const auto addColour = [&] {
        for (const int component : {Red(t, colour), Green(colour), Blue(t)})
            fields.push_back(std::to_string(component));
        ++colour;
    };
    const auto addNumber = [&] { fields.push_back(QByteArray::number(Number(t, number++)).toStdString()); };
    for (int n = 0; n < 7; ++n)
        addColour();
    for (int n = 0; n < 9; ++n)
        addNumber();
    for (int n = 0; n < 3; ++n)
        addColour();
    addNumber(); // Water Alpha
    addNumber(); // Alpha1
    addColour(); // RGB1
    addNumber(); // Alpha2
    addColour(); // RGB2
    for (int n = 0; n < cloudAlphas; ++n)
        addNumber();
    std::string line = "\t";
    for (std::size_t n = 0; n < fields.size(); ++n) {
        const auto field = own.find(static_cast<int>(n) + 1);
        line += (field != own.end() ? field->second : fields[n]) + (n % 3 == 2 ? "\t" : "  ");
    }
    return line;
}

// Field numbers of the values the cases spoil.
constexpr int SkyTopRed = 10;
constexpr int SunSizeField = 22;
constexpr int FarClipField = 28;

class Fixture {
public:
    // Two weathers; lines[w * 8 + t] replaces the generated line when set.
    explicit Fixture(const std::map<int, std::string> &lines = {}, int records = 16)
    {
        const std::string path = Dir.filePath(QStringLiteral("timecyc.dat")).toStdString();
        std::ofstream out(path, std::ios::binary);
        out << "// day fixture\r\n\r\n";
        for (int d = 0; d < records; ++d) {
            if (d % 8 == 0)
                out << "//////// weather " << d / 8 << "\r\n";
            const auto own = lines.find(d);
            out << (own != lines.end() ? own->second : RecordLine(d % 8)) << "\r\n";
        }
        out.close();
        Doc.LoadLines(path);
    }

    QTemporaryDir Dir;
    CycleDocument Doc;
};

constexpr int SkyTop = 3; // index into ColourSlots()

bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

class TestDayModel : public QObject {
    Q_OBJECT

private slots:
    void slotsComeFromTheTable();
    void spans_data();
    void spans();
    void colourBlending_data();
    void colourBlending();
    void numberBlending_data();
    void numberBlending();
    void rangesAndShortCloudAlpha();
    void gaps();
    void overrideTakesTheControls();
};

void TestDayModel::slotsComeFromTheTable()
{
    QCOMPARE(DayModel::ColourSlots().size(), std::size_t{12});
    const auto captionOf = [](int colour) {
        return QString::fromLatin1(
            SlotTable[static_cast<std::size_t>(DayModel::ColourSlots()[colour])].Caption);
    };
    QCOMPARE(captionOf(SkyTop), QStringLiteral("Sky Top:"));
    QCOMPARE(captionOf(DayModel::SkyTopColour), QStringLiteral("Sky Top:"));
    QCOMPARE(captionOf(DayModel::SkyBottomColour), QStringLiteral("Sky Bottom:"));
    // Twelve single values and Cloud Alpha's four.
    const auto &series = DayModel::NumberSeries();
    QCOMPARE(series.size(), std::size_t{16});
    for (int n = 12; n < 16; ++n) {
        QCOMPARE(QString::fromLatin1(SlotTable[static_cast<std::size_t>(series[n].Slot)].Caption),
                 QStringLiteral("Cloud Alpha:"));
        QCOMPARE(series[n].Index, n - 12);
    }
}

void TestDayModel::spans_data()
{
    QTest::addColumn<double>("hour");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("weight");
    QTest::newRow("midnight") << 0.0 << 0 << 1 << 0.0;
    QTest::newRow("4:00") << 4.0 << 0 << 1 << 0.8;
    QTest::newRow("6AM") << 6.0 << 2 << 3 << 0.0;
    QTest::newRow("9:30") << 9.5 << 3 << 4 << 0.5;
    QTest::newRow("10PM") << 22.0 << 7 << 0 << 0.0;
    QTest::newRow("23:00 runs on to midnight") << 23.0 << 7 << 0 << 0.5;
    QTest::newRow("24:00 is midnight") << 24.0 << 0 << 1 << 0.0;
    QTest::newRow("-1:00 is 23:00") << -1.0 << 7 << 0 << 0.5;
}

void TestDayModel::spans()
{
    QFETCH(double, hour);
    const TimeSpan span = SpanAt(hour);
    QTEST(span.From, "from");
    QTEST(span.To, "to");
    QFETCH(double, weight);
    QVERIFY2(Near(span.Weight, weight), qPrintable(QString::number(span.Weight)));
}

void TestDayModel::colourBlending_data()
{
    QTest::addColumn<double>("hour");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("blue");
    // Each time's own hour gives its colour exactly.
    for (int t = 0; t < 8; ++t)
        QTest::addRow("%s", TimeTable[static_cast<std::size_t>(t)])
            << double(TimeHours[static_cast<std::size_t>(t)]) << double(Red(t, SkyTop)) << double(Blue(t));
    QTest::newRow("5:30 is the mean of 5AM and 6AM")
        << 5.5 << (Red(1, SkyTop) + Red(2, SkyTop)) / 2.0 << (Blue(1) + Blue(2)) / 2.0;
    QTest::newRow("15:30 is the mean of Midday and 7PM")
        << 15.5 << (Red(4, SkyTop) + Red(5, SkyTop)) / 2.0 << (Blue(4) + Blue(5)) / 2.0;
    QTest::newRow("23:00 blends 10PM with the next Midnight")
        << 23.0 << (Red(7, SkyTop) + Red(0, SkyTop)) / 2.0 << (Blue(7) + Blue(0)) / 2.0;
    QTest::newRow("a quarter of the way to 7PM")
        << 13.75 << Red(4, SkyTop) + 0.25 * (Red(5, SkyTop) - Red(4, SkyTop))
        << Blue(4) + 0.25 * (Blue(5) - Blue(4));
}

void TestDayModel::colourBlending()
{
    const Fixture fixture;
    const DayModel day(fixture.Doc, 1);
    QFETCH(double, hour);
    const std::optional<DayColour> colour = day.ColourAt(SkyTop, hour);
    QVERIFY(colour);
    QFETCH(double, red);
    QFETCH(double, blue);
    QVERIFY2(Near(colour->R, red), qPrintable(QString::number(colour->R)));
    QVERIFY(Near(colour->G, Green(SkyTop)));
    QVERIFY2(Near(colour->B, blue), qPrintable(QString::number(colour->B)));
}

void TestDayModel::numberBlending_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<double>("hour");
    QTest::addColumn<double>("value");
    QTest::newRow("Sun Size at 7AM") << 0 << 7.0 << Number(3, 0);
    QTest::newRow("Fog St at 6:30") << 7 << 6.5 << (Number(2, 7) + Number(3, 7)) / 2;
    QTest::newRow("Alpha2 at 23:00") << 11 << 23.0 << (Number(7, 11) + Number(0, 11)) / 2;
    QTest::newRow("third Cloud Alpha at 8PM") << 14 << 20.0 << Number(6, 14);
    QTest::newRow("last Cloud Alpha at 21:00") << 15 << 21.0 << (Number(6, 15) + Number(7, 15)) / 2;
}

void TestDayModel::numberBlending()
{
    const Fixture fixture;
    const DayModel day(fixture.Doc, 0);
    QFETCH(int, series);
    QFETCH(double, hour);
    const std::optional<double> found = day.NumberAt(series, hour);
    QVERIFY(found);
    QFETCH(double, value);
    QVERIFY2(Near(*found, value), qPrintable(QString::number(*found)));
}

void TestDayModel::rangesAndShortCloudAlpha()
{
    // 7AM holds a negative Far Clip and only three Cloud Alpha values (a
    // record of 51); Midday spells its Sun Size as some files do.
    const Fixture fixture(
        {{3, RecordLine(3, 3, {{FarClipField, "-2.5e1"}})}, {4, RecordLine(4, 4, {{SunSizeField, "1.0f"}})}});
    const DayModel day(fixture.Doc, 0);

    const std::optional<DayModel::Range> farClipRange = day.SeriesRange(6);
    QVERIFY(farClipRange);
    QCOMPARE(farClipRange->Lowest, -25.0);
    QCOMPARE(farClipRange->Highest, Number(7, 6));

    // A value that is not a number leaves its point, and the lines to it, out.
    QVERIFY(!day.Time(4).Numbers[0]);
    QVERIFY(!day.NumberAt(0, 12.0));
    QVERIFY(!day.NumberAt(0, 9.0));
    QCOMPARE(*day.NumberAt(0, 7.0), Number(3, 0));
    QCOMPARE(day.SeriesRange(0)->Highest, Number(7, 0));

    QVERIFY(day.Time(3).Numbers[14]);
    QVERIFY(!day.Time(3).Numbers[15]);
    QVERIFY(day.NumberAt(14, 8.0));
    QVERIFY(!day.NumberAt(15, 8.0));
}

void TestDayModel::gaps()
{
    // Weather 0's 6AM has a colour that is not a number; weather 1 ends after
    // its 5AM (10 records in all).
    const Fixture fixture({{2, RecordLine(2, 4, {{SkyTopRed, "abc"}})}}, 10);

    const DayModel first(fixture.Doc, 0);
    QCOMPARE(QString::fromStdString(first.Time(2).Gap),
             QStringLiteral("Could not be read: 'abc' is not a valid integer value"));
    QVERIFY(first.Time(1).Gap.empty());
    QVERIFY(first.Time(3).Gap.empty());
    // Nothing is made up towards or from the gap; the times beside it keep
    // their own values.
    QVERIFY(!first.ColourAt(SkyTop, 5.5));
    QVERIFY(!first.ColourAt(SkyTop, 6.0));
    QVERIFY(!first.ColourAt(SkyTop, 6.5));
    QVERIFY(!first.NumberAt(0, 6.5));
    QCOMPARE(first.ColourAt(SkyTop, 5.0)->R, double(Red(1, SkyTop)));
    QCOMPARE(first.ColourAt(SkyTop, 7.0)->R, double(Red(3, SkyTop)));
    QVERIFY(first.ColourAt(SkyTop, 7.5));
    QVERIFY(first.SeriesRange(0));

    const DayModel second(fixture.Doc, 1);
    for (int t = 2; t < 8; ++t)
        QCOMPARE(QString::fromStdString(second.Time(t).Gap),
                 QStringLiteral("No record: the file has 10 records"));
    QVERIFY(second.ColourAt(SkyTop, 5.0));
    QVERIFY(!second.ColourAt(SkyTop, 23.0));
    QVERIFY(second.ColourAt(SkyTop, 0.0));

    // A weather without any record has no range to show.
    const DayModel third(fixture.Doc, 2);
    QVERIFY(!third.SeriesRange(0));
}

void TestDayModel::overrideTakesTheControls()
{
    const Fixture fixture({{2, RecordLine(2, 4, {{SkyTopRed, "abc"}})}});

    SlotValues controls;
    for (std::size_t row = 0; row < SlotTable.size(); ++row) {
        if (SlotTable[row].Kind == SlotKind::Colour)
            controls[row] = ColourValue{0x102030};
        else
            controls[row] = std::string(SlotTable[row].Kind == SlotKind::TextGroup ? "1 2 x" : "7");
    }
    controls[7] = std::string("12a"); // Sun Size, being typed
    const DayModel day(fixture.Doc, 0, DayModel::Override{6, controls});
    // 7PM shows the controls' values; other times keep the file's.
    QCOMPARE(day.Time(5).Colours[SkyTop].R, double(0x30));
    QCOMPARE(day.Time(5).Colours[SkyTop].B, double(0x10));
    QCOMPARE(*day.Time(5).Numbers[1], 7.0);
    QVERIFY(!day.Time(5).Numbers[0]);
    QCOMPARE(*day.Time(5).Numbers[13], 2.0);
    QVERIFY(!day.Time(5).Numbers[14]);
    QVERIFY(!day.Time(5).Numbers[15]);
    QCOMPARE(day.ColourAt(SkyTop, 19.5)->R, (0x30 + Red(6, SkyTop)) / 2.0);
    QVERIFY(!day.Time(2).Gap.empty());

    // The controls of a record that did not decode replace its gap.
    const DayModel mended(fixture.Doc, 0, DayModel::Override{3, controls});
    QVERIFY(mended.Time(2).Gap.empty());
    QVERIFY(mended.ColourAt(SkyTop, 5.5));
}

QTEST_APPLESS_MAIN(TestDayModel)
#include "tst_daymodel.moc"
