// The day view's model built for one weather, from the loaded file and with
// the record on show taken from the controls, against showing one record.

#include "cycledocument.h"
#include "daymodel.h"
#include "recordcodec.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_ShowRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayFromFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayFromControls)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
