#pragma once

// What a file on disk was when the document last read or wrote it, so that a
// save can tell whether another program has written it since.
//
// The size and the modification time notice a change cheaply; the content's
// hash tells a file that was only touched (saved unchanged, copied back,
// restored from a backup) from one that holds other bytes now. The file is
// read again only when its size is the same and its time is not.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// XXH64 (xxHash's own code) over bytes fed in pieces of any size: the same
// value as over the whole at once. Fast enough to run beside every load and
// save without being noticed.
class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash &) = delete;
    ContentHash &operator=(const ContentHash &) = delete;
    ContentHash(ContentHash &&) = delete;
    ContentHash &operator=(ContentHash &&) = delete;

    void Update(const char *data, std::size_t size);
    [[nodiscard]] std::uint64_t Value() const;

private:
    // xxHash's state, whose header only diskstate.cpp includes.
    struct State;
    std::unique_ptr<State> Hashing;
};

// A file's size and modification time as the file system reports them.
struct FileStamp {
    bool Exists = false;
    // Anything but a plain file (a device, a pipe) has no content to compare.
    bool Regular = false;
    std::int64_t Size = 0;
    // Milliseconds since 1970, UTC.
    std::int64_t ModifiedTime = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// What the file at path is now (fileaccess::InputFile::Stamp for one already
// open).
FileStamp StampOf(const std::string &path);

// Whether path and other name the same file (through links, or spelt in
// another case where the file system ignores case). Both must exist.
bool SameFile(const std::string &path, const std::string &other);

enum class DiskChange {
    Unchanged,
    // A new time on the same bytes.
    Touched,
    // Other bytes, or the file cannot be read to tell.
    Changed,
    Deleted,
};

class DiskState {
public:
    // The file at path holds the bytes whose hash is given; stamp is taken
    // before they were read, or after they were written.
    void Record(const std::string &path, const FileStamp &stamp, std::uint64_t hash);

    [[nodiscard]] bool Known() const { return Recorded; }
    [[nodiscard]] const std::string &Path() const { return RecordedPath; }

    // What the file is now against what was recorded. A file found only
    // touched is recorded with its new stamp, so it is not read again.
    DiskChange Check();

private:
    std::string RecordedPath;
    FileStamp Stamp;
    std::uint64_t Hash = 0;
    // The file was written so shortly before it was stamped that a further
    // write of the same size could have left the same time behind (file
    // systems keep times in ticks of a few milliseconds, FAT in 2 seconds);
    // such a stamp proves nothing until the content has been compared once.
    bool Racy = false;
    bool Recorded = false;
};
