// Any bytes on disk: loading splits them into exactly the lines the line-end
// rules give, saving writes those lines joined with CR LF, and loading the
// saved file gives the same lines again.

#include "cycledocument.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// The loader reads in chunks of this size; a line end split across two reads
// is the case most likely to go wrong.
constexpr std::size_t LoaderChunk = std::size_t{1} << 20;

std::string ScratchDir;

void RemoveScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDir, ignored);
}

// Written from the rules, one byte at a time: CR LF, LF and CR each end a
// line (LF CR is two ends), a last line without an end still counts, and an
// end at the very end of the data starts no further line.
std::vector<std::string> ReferenceLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.emplace_back(bytes.substr(start));
    return lines;
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

} // namespace

// Every run allocates the loader's 1 MiB read buffer; with the default 256 MB
// quarantine each of those lands on fresh pages and runs crawl. A small one
// still catches a use after free within a run.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Saving syncs the file to disk; on a memory file system that costs
    // nothing, which multiplies the executions per second. scripts/fuzz names
    // such a folder, so that it can clear away what a crashed run leaves.
    std::error_code error;
    const char *given = std::getenv("QUORVANE_FUZZ_SCRATCH");
    const std::filesystem::path memory = "/dev/shm";
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (given != nullptr && *given != '\0')
        base = given;
    else if (std::filesystem::is_directory(memory, error) && access("/dev/shm", W_OK) == 0)
        base = memory;
    std::string pattern = (base / "quorvane-fuzz-XXXXXX").string();
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    ScratchDir = pattern;
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    // Inputs starting with 'P' are shifted so that their tail lands on the
    // boundary between the loader's first and second read.
    if (bytes.size() >= 2 && bytes[0] == 'P') {
        const std::size_t shift = static_cast<unsigned char>(bytes[1]) % 8;
        bytes = std::string(LoaderChunk - shift, 'x') + bytes.substr(2);
    }

    const std::string source = ScratchDir + "/in.dat";
    const std::string saved = ScratchDir + "/out.dat";
    WriteBytes(source, bytes);

    CycleDocument doc;
    doc.LoadLines(source);
    const std::vector<std::string> expected = ReferenceLines(bytes);
    FUZZ_CHECK(doc.CycleLines == expected);

    doc.SaveLines(saved);
    std::string joined;
    for (const std::string &line : expected)
        joined += line + "\r\n";
    FUZZ_CHECK(ReadBytes(saved) == joined);

    CycleDocument again;
    again.CycleLines = {"stale"};
    again.LoadLines(saved);
    FUZZ_CHECK(again.CycleLines == expected);
    return 0;
}
