// Comparing the sample with another file of 184 records, laid out otherwise
// and differing in every tenth record: the whole grid, as when the window
// opens, and one weather, as after an edit; and the grid's data filled as the
// view asks for it, every cell's text, tooltip, colour and font.

#include "comparisonmodel.h"
#include "cyclecomparison.h"
#include "cycledocument.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <map>
#include <string>
#include <utility>
#include <vector>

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

// 50 MB files: the sample's records with 50 MB of further lines after them
// (0) or before them (1), each of them compared with the other's twin but for
// every tenth record.
const CycleDocument &Large(int where, bool mine)
{
    static std::map<std::pair<int, bool>, CycleDocument> made;
    auto found = made.find({where, mine});
    if (found != made.end())
        return found->second;
    const CycleDocument &base = mine ? Sample() : Other();
    std::vector<std::string> bulk;
    const std::string filler = where == 0 ? Sample().GetRecordLine(0, 1) : std::string(60, '/');
    for (std::size_t size = 0; size < 50'000'000; size += filler.size() + 2)
        bulk.push_back(filler);
    CycleDocument doc;
    if (where == 1)
        doc.CycleLines = bulk;
    doc.CycleLines.insert(doc.CycleLines.end(), base.CycleLines.begin(), base.CycleLines.end());
    if (where == 0)
        doc.CycleLines.insert(doc.CycleLines.end(), bulk.begin(), bulk.end());
    return made.emplace(std::make_pair(where, mine), std::move(doc)).first->second;
}

void BM_CompareLarge(benchmark::State &state)
{
    const int where = static_cast<int>(state.range(0));
    const CycleDocument &mine = Large(where, true);
    const CycleDocument &other = Large(where, false);
    CycleComparison comparison("timecyc.dat", "other.dat");
    for (auto _ : state) {
        comparison.CompareAll(mine, other);
        benchmark::DoNotOptimize(comparison.DifferingRecords());
    }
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

void BM_CompareAndFillGrid(benchmark::State &state)
{
    TComparisonModel model;
    for (auto _ : state) {
        model.SetFiles(Sample(), Other(), QStringLiteral("timecyc.dat"), QStringLiteral("other.dat"));
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex index = model.index(row, column);
                for (const int role :
                     {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::BackgroundRole),
                      int(Qt::ForegroundRole), int(Qt::FontRole), int(Qt::TextAlignmentRole)})
                    benchmark::DoNotOptimize(model.data(index, role));
            }
        }
    }
}

} // namespace

BENCHMARK(BM_CompareAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareWeather)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompareLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CompareAndFillGrid)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Fonts and brushes need the GUI, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
