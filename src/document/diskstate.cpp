#include "diskstate.h"

#include "fileaccess.h"

#include <QDateTime>
#include <QFileInfo>

#include <chrono>

// Header-only, so that no program needs xxHash's library (and Windows no DLL).
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Longer than a file system's tick, and than FAT's two seconds.
constexpr std::int64_t RacyWindowMs = 3000;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A file modified at 10000 ms is racy when looked at at 11000 and no longer at 14000. A time ahead
// of the clock gives a negative difference and so counts as racy too.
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

struct ContentHash::State {
    XXH64_state_t Xxh;
};

ContentHash::ContentHash() : Hashing(std::make_unique<State>())
{
    XXH64_reset(&Hashing->Xxh, 0);
}

ContentHash::~ContentHash() = default;

void ContentHash::Update(const char *data, std::size_t size)
{
    XXH64_update(&Hashing->Xxh, data, size);
}

std::uint64_t ContentHash::Value() const
{
    return XXH64_digest(&Hashing->Xxh);
}

FileStamp StampOf(const std::string &path)
{
    FileStamp stamp;
    if (path.empty())
        return stamp;
    QFileInfo info(fileaccess::PathText(path));
    // Makes each query ask the file system instead of reusing an earlier answer.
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
    // QFileInfo's comparison is only meaningful for files that exist, hence both checks before it.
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
    // A different size proves different content without reading. The record is left as it was, so
    // later checks keep reporting the change until Record is called.
    if (now.Regular != Stamp.Regular || now.Size != Stamp.Size)
        return DiskChange::Changed;
    // An equal stamp settles the matter only if it was not racy; otherwise the content is hashed
    // even though the time is the same.
    if (now == Stamp && !Racy)
        return DiskChange::Unchanged;
    std::uint64_t hash = 0;
    if (!HashFile(RecordedPath, &hash) || hash != Hash)
        return DiskChange::Changed;
    const bool touched = now != Stamp;
    // The bytes matched, so the new stamp replaces the old one. Racy is worked out again, because
    // a very recent touch needs another comparison next time.
    Stamp = now;
    Racy = IsRacy(now);
    return touched ? DiskChange::Touched : DiskChange::Unchanged;
}
