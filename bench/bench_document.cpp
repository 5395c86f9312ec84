// Load and save of a large time-cycle file against a plain read and write of
// the same bytes, the peak memory of a load and save, and one record's trip
// through the codecs.

#include "cycledocument.h"
#include "recordcodec.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

namespace {

constexpr int TargetLines = 1'000'000;

// One stock-shaped file: a header, then per weather a comment and eight
// indented data lines of 52 values.
std::string StockFile()
{
    std::ostringstream out;
    out << "// Time cycle\r\n// Amb   Amb_Obj   Dir   Sky top   Sky bot   SunCore   SunCorona   SunSz  "
           "SprSz  SprBght  Shdw  LightShd  PoleShd  FarClp  FogSt  LightOnGround  LowCloudsRGB  "
           "BottomCloudRGB  WaterRGBA  Alpha1  RGB1  Alpha2  RGB2  CloudAlpha\r\n";
    for (int weather = 0; weather < 23; ++weather) {
        out << "// " << WeatherTable[static_cast<std::size_t>(weather)] << "\r\n";
        for (int time = 0; time < 8; ++time) {
            out << '\t';
            for (int colour = 0; colour < 7; ++colour)
                out << (weather * 11 + colour * 7) % 256 << ' ' << (time * 31 + colour) % 256 << ' '
                    << (colour * 37 + weather) % 256 << "\t";
            out << "1.0 0.5 0.8 " << 120 + time << " 80 " << 40 + weather << " " << 800 + time * 50
                << " 100 0.5\t";
            for (int colour = 0; colour < 3; ++colour)
                out << (colour * 50 + time) % 256 << ' ' << (weather * 7) % 256 << ' ' << 200 - colour
                    << "\t";
            out << "240 255 ";
            out << "90 80 70 128 12 34 56 100 120 130 140 150\r\n";
        }
    }
    return out.str();
}

struct Fixture {
    QTemporaryDir dir;
    std::string input;
    std::string output;
    std::size_t bytes = 0;

    Fixture()
    {
        input = dir.filePath(QStringLiteral("big.dat")).toStdString();
        output = dir.filePath(QStringLiteral("out.dat")).toStdString();
        const std::string stock = StockFile();
        const auto stockLines = static_cast<int>(std::count(stock.begin(), stock.end(), '\n'));
        std::FILE *file = std::fopen(input.c_str(), "wb");
        for (int lines = 0; lines < TargetLines; lines += stockLines)
            bytes += std::fwrite(stock.data(), 1, stock.size(), file);
        std::fflush(file);
#ifdef __linux__
        // Otherwise the kernel writes the new file back to disk while the
        // first benchmarks are being timed.
        fsync(fileno(file));
#endif
        std::fclose(file);
    }
};

Fixture &Big()
{
    static Fixture fixture;
    return fixture;
}

// The loader's read size, so that the floor reads the way the loader does.
constexpr std::size_t ReadChunk = std::size_t{1} << 20;

// The floor of reading, as cat reads: every byte passes through one buffer the
// caller allocated (and so faulted in) once, nothing is kept. Stdio's own
// buffer is off, so no byte is copied twice. Returns the bytes read.
std::size_t ReadThrough(const std::string &path, std::vector<char> &buffer)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return 0;
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::size_t total = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
        if (got == 0)
            break;
        total += got;
    }
    std::fclose(f);
    return total;
}

// The whole file in memory, for the write baselines to write out; not timed.
std::string WholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The baseline flushes to the disk, as the document's save does: a save
// that may be lost on a crash would not deserve the name.
void PlainWrite(const std::string &path, const std::string &bytes, bool sync)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
#ifdef __linux__
    if (sync)
        fsync(fileno(f));
#endif
    std::fclose(f);
}

// Read once untimed, so that no timed run, of the baseline or of the loader,
// is the one that brings the file into the page cache.
void WarmPageCache(std::vector<char> &buffer, benchmark::State &state)
{
    if (ReadThrough(Big().input, buffer) != Big().bytes)
        state.SkipWithError("the generated file cannot be read back whole");
}

void BM_PlainRead(benchmark::State &state)
{
    std::vector<char> buffer(ReadChunk);
    WarmPageCache(buffer, state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadThrough(Big().input, buffer));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Big().bytes));
}

// The bytes come from memory already faulted in, and every run overwrites
// the same file, as a save over the loaded file does.
void BM_PlainWrite(benchmark::State &state)
{
    const std::string bytes = WholeFile(Big().input);
    for (auto _ : state)
        PlainWrite(Big().output, bytes, true);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Big().bytes));
}

void BM_PlainWriteUnsynced(benchmark::State &state)
{
    const std::string bytes = WholeFile(Big().input);
    for (auto _ : state)
        PlainWrite(Big().output, bytes, false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Big().bytes));
}

void BM_LoadLines(benchmark::State &state)
{
    {
        std::vector<char> buffer(ReadChunk);
        WarmPageCache(buffer, state);
    }
    for (auto _ : state) {
        CycleDocument doc;
        doc.LoadLines(Big().input);
        benchmark::DoNotOptimize(doc.CycleLines.data());
        state.PauseTiming();
        doc = CycleDocument();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Big().bytes));
}

void BM_SaveLines(benchmark::State &state)
{
    CycleDocument doc;
    doc.LoadLines(Big().input);
    for (auto _ : state)
        doc.SaveLines(Big().output);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Big().bytes));
}

void BM_RecordRoundTrip(benchmark::State &state)
{
    CycleDocument doc;
    std::istringstream stock(StockFile());
    for (std::string line; std::getline(stock, line);) {
        line.pop_back(); // the CR
        doc.CycleLines.push_back(line);
    }
    SlotValues values;
    for (auto _ : state) {
        const std::string line = doc.GetRecordLine(20, 5);
        DecodeRecord(line, [&values](int slot, const SlotValue &value) {
            values[static_cast<std::size_t>(slot)] = value;
        });
        benchmark::DoNotOptimize(EncodeRecord(values));
    }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainWriteUnsynced)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RecordRoundTrip)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            Seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3; // reported in ms
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Seconds;
};

#ifdef __linux__
long StatusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// Runs in a fresh copy of this program, so that nothing the benchmarks left
// behind on the heap is counted or reused.
int MeasurePeakMemory(const std::string &input, const std::string &output)
{
    const long before = StatusKiB("VmRSS:");
    {
        CycleDocument doc;
        doc.LoadLines(input);
        doc.SaveLines(output);
    }
    std::printf("%ld\n", StatusKiB("VmHWM:") - before);
    return 0;
}

void ReportPeakMemory()
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return;
    const std::string command =
        std::string("'") + self + "' --peak-memory '" + Big().input + "' '" + Big().output + "'";
    std::FILE *child = popen(command.c_str(), "r");
    if (child == nullptr)
        return;
    long peak = -1;
    const int fields = std::fscanf(child, "%ld", &peak);
    pclose(child);
    if (fields != 1 || peak < 0)
        return;
    const double fileMiB = static_cast<double>(Big().bytes) / (1024.0 * 1024.0);
    const double peakMiB = static_cast<double>(peak) / 1024.0;
    std::printf("Peak memory of load + save: %.1f MiB for a %.1f MiB file (%.2fx the file)\n", peakMiB,
                fileMiB, peakMiB / fileMiB);
}
#endif

} // namespace

int main(int argc, char **argv)
{
#ifdef __linux__
    if (argc == 4 && std::string(argv[1]) == "--peak-memory")
        return MeasurePeakMemory(argv[2], argv[3]);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Generated file: %zu bytes\n", Big().bytes);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto &s = reporter.Seconds;
    if (s.count("BM_PlainRead") && s.count("BM_PlainWrite") && s.count("BM_LoadLines")
        && s.count("BM_SaveLines")) {
        const double plain = s["BM_PlainRead"] + s["BM_PlainWrite"];
        const double document = s["BM_LoadLines"] + s["BM_SaveLines"];
        std::printf("Load + save: %.3f s, plain read + write: %.3f s, ratio %.2f\n", document, plain,
                    document / plain);
    }
#ifdef __linux__
    ReportPeakMemory();
#endif
    return 0;
}
