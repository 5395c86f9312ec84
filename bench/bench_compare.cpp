// Comparing the sample with another file of 184 records, laid out otherwise
// and differing in every tenth record: the whole grid, as when the window
// opens, and one weather, as after an edit.

#include "cyclecomparison.h"
#include "cycledocument.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const CycleDocument &Sample()
{
    static const CycleDocument doc = [] {
        CycleDocument loaded;
        loaded.LoadLines(QUORVANE_SAMPLE);
        return loaded;
    }();
    return doc;
}

// The sample's records single-spaced, every tenth with its first value
// changed.
const CycleDocument &Other()
{
    static const CycleDocument doc = [] {
        CycleDocument other;
        int record = 0;
        for (int weather = 0; weather < CycleComparison::Weathers; ++weather) {
            other.CycleLines.push_back(std::string("// ") + WeatherTable[static_cast<std::size_t>(weather)]);
            for (int time = 1; time <= CycleComparison::Times; ++time) {
                std::string line = Sample().GetRecordLine(weather, time);
                if (record++ % 10 == 0)
                    line = "7" + line.substr(line.find(' '));
                other.CycleLines.push_back(line);
            }
        }
        return other;
    }();
    return doc;
}

void BM_CompareAll(benchmark::State &state)
{
    CycleComparison comparison("timecyc.dat", "other.dat");
    for (auto _ : state) {
        comparison.CompareAll(Sample(), Other());
        benchmark::DoNotOptimize(comparison.DifferingRecords());
    }
}

void BM_CompareWeather(benchmark::State &state)
{
    CycleComparison comparison("timecyc.dat", "other.dat");
    for (auto _ : state) {
        comparison.CompareWeather(Sample(), Other(), 11);
        benchmark::DoNotOptimize(comparison.DifferingRecords());
    }
}

} // namespace

BENCHMARK(BM_CompareAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareWeather)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
