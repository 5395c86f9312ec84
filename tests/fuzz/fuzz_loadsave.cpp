// Any bytes on disk: loading splits them into exactly the lines the line-end
// rules give, saving writes those lines joined with CR LF, and loading the
// saved file gives the same lines again.

#include "cycledocument.h"
#include "fuzzcheck.h"

#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The loader reads in chunks of this size; a line end split across two reads
// is the case most likely to go wrong.
constexpr std::size_t LoaderChunk = std::size_t{1} << 20;

std::string ScratchDir;
const std::string Padding(LoaderChunk, 'x');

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

// In place rather than truncated first, so that a memory file system keeps
// the file's pages from one run to the next instead of freeing them and
// handing out fresh ones.
void WriteBytes(const std::string &path, std::string_view head, std::string_view tail)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()));
    FUZZ_CHECK(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(head.size()))
               == static_cast<ssize_t>(tail.size()));
    FUZZ_CHECK(::ftruncate(fd, static_cast<off_t>(head.size() + tail.size())) == 0);
    ::close(fd);
}

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// ASan serves every block from 128 KiB up with fresh pages and a freshly
// poisoned shadow, and hands both back to the system when the block is freed.
// The loader and the saver take a 1 MiB buffer on every call, so each run paid
// some two hundred page faults and a few TLB flushes across all cores: on the
// project's virtual machine, where a fault costs about 12 us, that was most of
// a run, whatever the file system. Such blocks are kept here once deleted and handed
// out again for the same size class. A kept block is poisoned, and so are the
// bytes past the size asked for, so a use after delete or an overflow is still
// reported (as use-after-poison); a block comes back only after several later
// deletes, as ASan's quarantine would hold it back; deleting a kept block
// again aborts. Only the fuzzing thread keeps blocks.
constexpr std::size_t LargeBlock = std::size_t{128} << 10;
constexpr std::size_t LargestKept = std::size_t{8} << 20;
constexpr std::size_t SizeClass = std::size_t{64} << 10;
constexpr std::size_t ReuseDelay = 2;

struct KeptBlock {
    void *Block;
    std::size_t Capacity;
};

std::array<KeptBlock, 32> Kept; // oldest first
std::size_t KeptCount = 0;
thread_local bool KeepsBlocks = false;

void Forget(std::size_t index)
{
    std::copy(Kept.begin() + static_cast<std::ptrdiff_t>(index + 1),
              Kept.begin() + static_cast<std::ptrdiff_t>(KeptCount),
              Kept.begin() + static_cast<std::ptrdiff_t>(index));
    --KeptCount;
}

void *Allocate(std::size_t size)
{
    if (!KeepsBlocks || size < LargeBlock || size > LargestKept) {
        void *block = std::malloc(std::max<std::size_t>(size, 1));
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
    const std::size_t capacity = (size + SizeClass - 1) / SizeClass * SizeClass;
    void *block = nullptr;
    for (std::size_t i = 0; i + ReuseDelay < KeptCount; ++i) {
        if (Kept[i].Capacity == capacity) {
            block = Kept[i].Block;
            Forget(i);
            break;
        }
    }
    if (block == nullptr) {
        block = std::malloc(capacity);
        if (block == nullptr)
            throw std::bad_alloc();
    }
    ASAN_POISON_MEMORY_REGION(block, capacity);
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    // What ASan puts at the start of a new block, so that stale bytes of an
    // earlier use do not pass for data.
    std::memset(block, 0xbe, std::min<std::size_t>(size, 4096));
    return block;
}

void Release(void *block)
{
    if (block == nullptr)
        return;
    const std::size_t capacity = __sanitizer_get_allocated_size(block);
    if (capacity < LargeBlock) {
        std::free(block);
        return;
    }
    if (!KeepsBlocks || capacity > LargestKept) {
        ASAN_UNPOISON_MEMORY_REGION(block, capacity);
        std::free(block);
        return;
    }
    for (std::size_t i = 0; i < KeptCount; ++i) {
        if (Kept[i].Block == block) {
            std::fprintf(stderr, "deleted twice: a block of %zu bytes at %p\n", capacity, block);
            std::abort();
        }
    }
    if (KeptCount == Kept.size()) {
        ASAN_UNPOISON_MEMORY_REGION(Kept[0].Block, Kept[0].Capacity);
        std::free(Kept[0].Block);
        Forget(0);
    }
    ASAN_POISON_MEMORY_REGION(block, capacity);
    Kept[KeptCount++] = {block, capacity};
}

} // namespace

// The aligned forms are left to ASan: nothing here asks for them.
void *operator new(std::size_t size)
{
    return Allocate(size);
}

void *operator new[](std::size_t size)
{
    return Allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t & /*tag*/) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t & /*tag*/) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void operator delete(void *block) noexcept
{
    Release(block);
}

void operator delete[](void *block) noexcept
{
    Release(block);
}

void operator delete(void *block, std::size_t /*size*/) noexcept
{
    Release(block);
}

void operator delete[](void *block, std::size_t /*size*/) noexcept
{
    Release(block);
}

void operator delete(void *block, const std::nothrow_t & /*tag*/) noexcept
{
    Release(block);
}

void operator delete[](void *block, const std::nothrow_t & /*tag*/) noexcept
{
    Release(block);
}

// Small blocks still go through ASan's quarantine; with its default 256 MB
// every run's would land on fresh pages. A small one still catches a use
// after free within a run.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    KeepsBlocks = true;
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
    std::string_view tail(reinterpret_cast<const char *>(data), size);
    // Inputs starting with 'P' are shifted so that their tail lands on the
    // boundary between the loader's first and second read.
    std::size_t padding = 0;
    if (tail.size() >= 2 && tail[0] == 'P') {
        padding = LoaderChunk - static_cast<unsigned char>(tail[1]) % 8;
        tail.remove_prefix(2);
    }
    const std::string_view head = std::string_view(Padding).substr(0, padding);

    const std::string source = ScratchDir + "/in.dat";
    const std::string saved = ScratchDir + "/out.dat";
    WriteBytes(source, head, tail);

    // The padding holds no line end, so it only lengthens the first line.
    // Walking its megabyte byte by byte, every comparison traced for
    // coverage, took most of such a run.
    std::vector<std::string> expected = ReferenceLines(tail);
    if (padding > 0) {
        if (expected.empty())
            expected.emplace_back();
        expected.front().insert(0, head);
    }

    CycleDocument doc;
    doc.LoadLines(source);
    FUZZ_CHECK(doc.CycleLines == expected);

    doc.SaveLines(saved);
    std::string joined;
    for (const std::string &line : expected) {
        joined += line;
        joined += "\r\n";
    }
    FUZZ_CHECK(ReadBytes(saved) == joined);

    CycleDocument again;
    again.CycleLines = {"stale"};
    again.LoadLines(saved);
    FUZZ_CHECK(again.CycleLines == expected);
    return 0;
}
