// The day view's model built for one weather, from the loaded file and with
// the record on show taken from the controls, against showing one record; and
// painting the whole view once.

#include "cycledocument.h"
#include "daymodel.h"
#include "dayview.h"
#include "recordcodec.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

// The weather and time on show: a weather in the middle of the sample.
constexpr int Weather = 11;
constexpr int Time = 5;

const CycleDocument &Sample()
{
    static const CycleDocument doc = [] {
        CycleDocument loaded;
        loaded.LoadLines(QUORVANE_SAMPLE);
        return loaded;
    }();
    return doc;
}

SlotValues Decoded(const CycleDocument &doc)
{
    SlotValues values;
    DecodeRecord(doc.GetRecordLine(Weather, Time), [&values](int slot, const SlotValue &value) {
        values[static_cast<std::size_t>(slot)] = value;
    });
    return values;
}

// What the window does to show a record: find its line and decode it.
void BM_ShowRecord(benchmark::State &state)
{
    const CycleDocument &doc = Sample();
    for (auto _ : state) {
        int delivered = 0;
        DecodeRecord(doc.GetRecordLine(Weather, Time), [&delivered](int slot, const SlotValue &value) {
            benchmark::DoNotOptimize(value);
            delivered = slot;
        });
        benchmark::DoNotOptimize(delivered);
    }
}

void BM_DayFromFile(benchmark::State &state)
{
    const CycleDocument &doc = Sample();
    for (auto _ : state) {
        DayModel day(doc, Weather);
        benchmark::DoNotOptimize(day);
    }
}

// After a typed value: the controls' values stand in for the record on show.
void BM_DayFromControls(benchmark::State &state)
{
    const CycleDocument &doc = Sample();
    SlotValues controls = Decoded(doc);
    controls[7] = std::string("4.25");
    const DayModel::Override record{Time, controls};
    for (auto _ : state) {
        DayModel day(doc, Weather, record);
        benchmark::DoNotOptimize(day);
    }
}

// The whole view painted into an image at its natural size, at 1:1.
void BM_PaintDay(benchmark::State &state)
{
    TDayChart chart;
    chart.setDay(DayModel(Sample(), Weather));
    chart.setShownTime(Time - 1);
    chart.resize(chart.sizeHint());
    for (auto _ : state) {
        QImage picture = chart.picture(1.0);
        benchmark::DoNotOptimize(picture);
    }
}

} // namespace

BENCHMARK(BM_ShowRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayFromFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayFromControls)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PaintDay)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Painting needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
