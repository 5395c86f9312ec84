#pragma once

// The file access the document needs below Qt, where the platforms differ:
// errors in the system's own words, the sharing rules, and paths taken as the
// bytes the document holds (the file system's own bytes on POSIX, UTF-8 on
// Windows, which reach the system through its wide API only). The system
// calls themselves are in fileaccess_unix.cpp and fileaccess_windows.cpp.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Defined with the disk state (diskstate.h), which compares them.
struct FileStamp;

namespace fileaccess {

// An error as the system reports it: errno on POSIX, the Win32 error code on
// Windows. Zero is no error.
struct OsError {
    unsigned long Code = 0;

    explicit operator bool() const { return Code != 0; }
};

// The system's own words for an error, without trailing blanks, line breaks
// and full stops, in the bytes messages are made of (UTF-8 on Windows).
std::string OsMessage(OsError error);

// The path as the user would read it in a message: absolute, normalised and,
// on Windows, with a drive letter and backslashes. An empty path stays empty.
std::string AbsolutePath(const std::string &path);

// A path the user chose, as the bytes the document holds, and back.
std::string PathBytes(const QString &path);
QString PathText(const std::string &bytes);

// The piece files are read and written in: big enough that the system calls
// cost nothing beside the bytes, small enough to stay in the cache.
inline constexpr std::size_t ChunkSize = std::size_t{1} << 20;

// A file opened for reading, closed on destruction. On Windows others may read
// it meanwhile but not write it; POSIX has no such rule.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    InputFile(InputFile &&) = delete;
    InputFile &operator=(InputFile &&) = delete;

    OsError Open(const std::string &path);
    // Bytes read (0 at the end), or -1 with the error in *error.
    long long Read(char *buffer, std::size_t size, OsError *error);
    // Every byte up to the end, handed to take piece by piece (each at most
    // ChunkSize) as it is read.
    OsError ReadAll(const std::function<void(const char *data, std::size_t size)> &take);
    // The file's size in bytes, or -1 for what is not a regular file (a device,
    // a pipe) and when the system cannot tell.
    [[nodiscard]] long long Size() const;
    // The stamp of the file this handle reads, whatever its name names by
    // now: the same figures StampOf gives by path.
    [[nodiscard]] FileStamp Stamp() const;

private:
    std::intptr_t Handle = -1;
};

// Writes a file so that it is never lost: the bytes go to a temporary file
// beside it, which replaces it only once all of them are on disk. Where the
// folder takes no new file but the file may be written, the file is written in
// place instead, its new size reserved before its first byte is touched. A
// device or a pipe is written as it is. On Windows no other program may open
// what is being written; on POSIX the temporary file takes the old file's
// permissions at once, so whoever may open the old file may open it too.
//
// Open, Reserve, Write as often as needed, Finish, Replace; whatever is left
// undone when the object goes away is undone: the temporary file is removed,
// a file written in place gets its old size back and, if it could be read
// when opened, its old bytes, and a file the save had to create is taken away
// again.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    OutputFile(OutputFile &&) = delete;
    OutputFile &operator=(OutputFile &&) = delete;

    // Checks that path may be written (creating it when missing, so that the
    // system gives its own reason when it cannot be) and opens what the bytes
    // go to.
    OsError Open(const std::string &path);
    // Makes sure size bytes will fit before anything of the old file changes;
    // only a file written in place needs it. Where the file system cannot
    // reserve space (POSIX only), the free space is checked instead.
    bool Reserve(std::uint64_t size);
    bool Write(const char *data, std::size_t size);
    // Every byte on disk (a device or pipe: every byte handed over); a file
    // written in place is cut to its new size.
    bool Finish();
    // Puts the temporary file in place of the old one; nothing to do in the
    // other modes.
    OsError Replace();

private:
    enum class Mode { Closed, Temporary, InPlace, Direct };

    void KeepOldBytes();
    void Undo();

    Mode How = Mode::Closed;
    std::intptr_t Handle = -1;
    std::string Target;
    std::string TemporaryName;
    bool Created = false;
    // In place: the old bytes, to be put back should the write fail, and
    // whether the file has changed yet.
    std::string OldBytes;
    bool OldBytesKept = false;
    std::uint64_t OldSize = 0;
    bool Touched = false;
    std::uint64_t Written = 0;
};

} // namespace fileaccess
