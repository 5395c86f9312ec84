#include "diskstate.h"

#include "fileaccess.h"

#include <QDateTime>
#include <QFileInfo>

#include <bit>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

static_assert(std::endian::native == std::endian::little, "the hash reads words as little-endian");

constexpr std::uint64_t Prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t Prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t Prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t Prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t Prime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t Word64(const unsigned char *p)
{
    std::uint64_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint32_t Word32(const unsigned char *p)
{
    std::uint32_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint64_t Mix(std::uint64_t lane, std::uint64_t input)
{
    return std::rotl(lane + input * Prime2, 31) * Prime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane)
{
    return (hash ^ Mix(0, lane)) * Prime1 + Prime4;
}

// Longer than a file system's tick, and than FAT's two seconds.
constexpr std::int64_t RacyWindowMs = 3000;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsRacy(const FileStamp &stamp)
{
    return NowMs() - stamp.ModifiedTime < RacyWindowMs;
}

// The hash of the file's bytes, or false when it cannot be read whole.
bool HashFile(const std::string &path, std::uint64_t *hash)
{
    fileaccess::InputFile file;
    if (file.Open(path))
        return false;
    ContentHash content;
    if (file.ReadAll([&content](const char *data, std::size_t size) { content.Update(data, size); }))
        return false;
    *hash = content.Value();
    return true;
}

} // namespace

// The lanes stay in locals while the blocks go by: stored through `this` they
// would be written back after every block, as the bytes read could alias them.
const unsigned char *ContentHash::Rounds(const unsigned char *p, const unsigned char *end)
{
    std::uint64_t a = Lane[0];
    std::uint64_t b = Lane[1];
    std::uint64_t c = Lane[2];
    std::uint64_t d = Lane[3];
    for (; end - p >= 32; p += 32) {
        a = Mix(a, Word64(p));
        b = Mix(b, Word64(p + 8));
        c = Mix(c, Word64(p + 16));
        d = Mix(d, Word64(p + 24));
    }
    Lane[0] = a;
    Lane[1] = b;
    Lane[2] = c;
    Lane[3] = d;
    return p;
}

void ContentHash::Update(const char *data, std::size_t size)
{
    if (!Started) {
        Lane[0] = Prime1 + Prime2;
        Lane[1] = Prime2;
        Lane[2] = 0;
        Lane[3] = 0 - Prime1;
        Started = true;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *const end = p + size;
    Total += size;
    if (PendingSize > 0) {
        const std::size_t take = std::min<std::size_t>(32 - PendingSize, size);
        std::memcpy(Pending + PendingSize, p, take);
        PendingSize += take;
        p += take;
        if (PendingSize < 32)
            return;
        Rounds(Pending, Pending + 32);
        PendingSize = 0;
    }
    p = Rounds(p, end);
    if (p < end) {
        PendingSize = static_cast<std::size_t>(end - p);
        std::memcpy(Pending, p, PendingSize);
    }
}

std::uint64_t ContentHash::Value() const
{
    std::uint64_t hash = 0;
    if (Total >= 32) {
        hash =
            std::rotl(Lane[0], 1) + std::rotl(Lane[1], 7) + std::rotl(Lane[2], 12) + std::rotl(Lane[3], 18);
        for (const std::uint64_t lane : Lane)
            hash = Merge(hash, lane);
    } else {
        hash = Prime5;
    }
    hash += Total;
    const unsigned char *p = Pending;
    const unsigned char *const end = Pending + PendingSize;
    for (; end - p >= 8; p += 8)
        hash = std::rotl(hash ^ Mix(0, Word64(p)), 27) * Prime1 + Prime4;
    if (end - p >= 4) {
        hash = std::rotl(hash ^ (std::uint64_t{Word32(p)} * Prime1), 23) * Prime2 + Prime3;
        p += 4;
    }
    for (; p < end; ++p)
        hash = std::rotl(hash ^ (*p * Prime5), 11) * Prime1;
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    hash ^= hash >> 32;
    return hash;
}

FileStamp StampOf(const std::string &path)
{
    FileStamp stamp;
    if (path.empty())
        return stamp;
    QFileInfo info(fileaccess::PathText(path));
    info.setCaching(false);
    stamp.Exists = info.exists();
    if (!stamp.Exists)
        return stamp;
    stamp.Regular = info.isFile();
    stamp.Size = info.size();
    stamp.ModifiedTime = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    return stamp;
}

bool SameFile(const std::string &path, const std::string &other)
{
    if (path == other)
        return true;
    const QFileInfo one(fileaccess::PathText(path));
    const QFileInfo two(fileaccess::PathText(other));
    return one.exists() && two.exists() && one == two;
}

void DiskState::Record(const std::string &path, const FileStamp &stamp, std::uint64_t hash)
{
    RecordedPath = path;
    Stamp = stamp;
    Hash = hash;
    Racy = IsRacy(stamp);
    Recorded = true;
}

DiskChange DiskState::Check()
{
    if (!Recorded)
        return DiskChange::Unchanged;
    // Taken before the content is read: a write during the read shows as a
    // new time at the next check.
    const FileStamp now = StampOf(RecordedPath);
    if (!now.Exists)
        return DiskChange::Deleted;
    if (!Stamp.Regular && !now.Regular)
        return DiskChange::Unchanged;
    if (now.Regular != Stamp.Regular || now.Size != Stamp.Size)
        return DiskChange::Changed;
    if (now == Stamp && !Racy)
        return DiskChange::Unchanged;
    std::uint64_t hash = 0;
    if (!HashFile(RecordedPath, &hash) || hash != Hash)
        return DiskChange::Changed;
    const bool touched = now != Stamp;
    Stamp = now;
    Racy = IsRacy(now);
    return touched ? DiskChange::Touched : DiskChange::Unchanged;
}
