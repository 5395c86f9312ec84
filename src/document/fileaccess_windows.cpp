// The file access on Windows: HANDLEs, Win32 error codes, and UTF-8 paths that
// reach the system through its wide API only.

#include "fileaccess_p.h"

#include "diskstate.h"

#include <QString>

#include <algorithm>

#include <windows.h>

namespace fileaccess {

namespace {

// Handles are kept as integers outside the Win32 calls; this and Held are exact inverses, so
// either may be applied to the other's result.
HANDLE Win(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle); // NOLINT(performance-no-int-to-ptr)
}

std::intptr_t Held(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

// The document's paths are UTF-8; the system takes them wide. Bytes that are
// not UTF-8 name no file.
bool Wide(const std::string &path, std::wstring *wide)
{
    // An empty path is answered here because MultiByteToWideChar treats a zero length as an error,
    // which would pass for malformed UTF-8.
    wide->clear();
    if (path.empty())
        return true;
    const int size = static_cast<int>(path.size());
    // The first call only measures. MB_ERR_INVALID_CHARS makes a malformed sequence fail instead
    // of turning into a replacement character, which could name a different file.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide->resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide->data(), length)
           == length;
}

// The size counts UTF-16 units, not bytes, and the text need not be terminated. One unit can
// become several bytes: "é" is one unit and two bytes, hence the measuring call first.
std::string Utf8(const wchar_t *text, std::size_t size)
{
    if (size == 0)
        return {};
    const int wideSize = static_cast<int>(size);
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, wideSize, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, wideSize, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

} // namespace

namespace detail {

OsError LastError()
{
    // The code belongs to the calling thread and later API calls may overwrite it, so read it
    // directly after the call that failed.
    return {GetLastError()};
}

bool WriteAll(std::intptr_t handle, const char *data, std::size_t size)
{
    while (size > 0) {
        // WriteFile takes a 32-bit count, so large buffers go out in pieces of at most 1 GiB: 2.5
        // GiB takes pieces of 1, 1 and 0.5 GiB if each is written in full.
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
        DWORD written = 0;
        // A successful write of zero bytes counts as failure; otherwise the loop would never end.
        if (!WriteFile(Win(handle), data, part, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool Seek(std::intptr_t handle, std::uint64_t offset)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(Win(handle), position, nullptr, FILE_BEGIN) != 0;
}

bool SetSize(std::intptr_t handle, std::uint64_t size)
{
    // SetEndOfFile cuts or extends at the current position, so the seek must come first. The
    // position is left at the new end.
    return Seek(handle, size) && SetEndOfFile(Win(handle)) != 0;
}

bool Sync(std::intptr_t handle)
{
    return FlushFileBuffers(Win(handle)) != 0;
}

bool CloseFile(std::intptr_t handle)
{
    return CloseHandle(Win(handle)) != 0;
}

// Returns 0 at the end of the file and -1 on failure. A request above 1 GiB is capped, so a short
// result does not mean the end.
long long ReadSome(std::intptr_t handle, char *buffer, std::size_t size)
{
    DWORD read = 0;
    if (!ReadFile(Win(handle), buffer, static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30)), &read,
                  nullptr))
        return -1;
    return read;
}

void RemovePath(const std::string &path)
{
    std::wstring wide;
    if (Wide(path, &wide))
        DeleteFileW(wide.c_str());
}

OsError MoveOver(const std::string &from, const std::string &to)
{
    std::wstring wideFrom;
    std::wstring wideTo;
    Wide(from, &wideFrom);
    Wide(to, &wideTo);
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy.
    // Write-through holds the call back until the move has reached the disk.
    if (!MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastError();
    return {};
}

std::string SystemMessage(OsError error)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer through the buffer argument, hence the cast
    // of its address; LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1
    // alone, as no arguments are supplied.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.Code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string message = length > 0 ? Utf8(buffer, length) : "Unknown error " + std::to_string(error.Code);
    LocalFree(buffer);
    return message;
}

} // namespace detail

using detail::LastError;
using detail::Seek;
using detail::SetSize;
using detail::TemporaryNameFor;

std::string AbsolutePath(const std::string &path)
{
    if (path.empty())
        return path;
    std::wstring wide;
    if (!Wide(path, &wide))
        return path;
    // The measuring call counts the terminator, the second does not: "C:\a.txt" gives 9, then 8. A
    // second result of 9 or more would mean the path had grown in between, and the input is
    // returned unchanged.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return path;
    return Utf8(full.data(), length);
}

std::string PathBytes(const QString &path)
{
    return path.toUtf8().toStdString();
}

QString PathText(const std::string &bytes)
{
    return QString::fromUtf8(QByteArray::fromStdString(bytes));
}

OsError InputFile::Open(const std::string &path)
{
    std::wstring wide;
    if (!Wide(path, &wide))
        return {ERROR_NO_UNICODE_TRANSLATION};
    // Sharing only reads keeps writers out while the file is being read; the open fails if someone
    // already has it open for writing.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastError();
    Handle = Held(file);
    return {};
}

long long InputFile::Size() const
{
    LARGE_INTEGER size;
    if (GetFileType(Win(Handle)) != FILE_TYPE_DISK || !GetFileSizeEx(Win(Handle), &size))
        return -1;
    return size.QuadPart;
}

FileStamp InputFile::Stamp() const
{
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(Win(Handle), &info))
        return stamp;
    stamp.Exists = true;
    stamp.Regular =
        GetFileType(Win(Handle)) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    stamp.Size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    // 100 ns ticks since 1601 to whole milliseconds since 1970, as Qt reports
    // a file's time by its name.
    const std::uint64_t ticks =
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    // For example, 116444736000000000 ticks give 11644473600000 ms, which becomes 0, the start of
    // 1970.
    stamp.ModifiedTime = static_cast<std::int64_t>(ticks / 10000) - 11644473600000LL;
    return stamp;
}

OsError OutputFile::Open(const std::string &path)
{
    Target = path;
    std::wstring wide;
    if (!Wide(path, &wide))
        return {ERROR_NO_UNICODE_TRANSLATION};

    // Others may hold the file meanwhile; whether they let it be replaced
    // shows when it is.
    const HANDLE probe =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return LastError();
    // OPEN_ALWAYS reports an existing file through the last error even on success, so this must
    // run before any other call.
    Created = GetLastError() != ERROR_ALREADY_EXISTS;
    const DWORD type = GetFileType(probe);
    // The opens of the target below share nothing and would fail while the probe is still open.
    CloseHandle(probe);

    // A device (NUL, a serial port) is written as it is: there is nothing to
    // replace.
    if (type != FILE_TYPE_DISK) {
        const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return LastError();
        Handle = Held(file);
        How = Mode::Direct;
        return {};
    }

    // Starting with the "name taken" code lets the loop begin; only that code earns another name,
    // up to 100 tries.
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
        TemporaryName = TemporaryNameFor(path);
        std::wstring temporary;
        Wide(TemporaryName, &temporary);
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            Handle = Held(file);
            How = Mode::Temporary;
            return {};
        }
        error = GetLastError();
    }
    // No temporary file was made, and the last name tried may be someone else's file, so it is
    // forgotten before Undo runs.
    TemporaryName.clear();
    // Access denied here means the folder refuses a new file although the target itself opened for
    // writing, so the target is written in place.
    if (error != ERROR_ACCESS_DENIED) {
        Undo();
        return {error};
    }

    // Read access is wanted as well, so that the old contents can be read back; write access alone
    // is the fallback.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    OldBytesKept = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Taken before Undo, whose own calls could replace the code.
        const OsError failure = LastError();
        Undo();
        return failure;
    }
    Handle = Held(file);
    How = Mode::InPlace;
    LARGE_INTEGER size;
    OldSize = GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    if (OldBytesKept)
        KeepOldBytes();
    return {};
}

bool OutputFile::Reserve(std::uint64_t size)
{
    // Only growth needs space: with an old size of 1000, a request for 800 changes nothing, while
    // 1500 extends the file.
    if (How != Mode::InPlace || size <= OldSize)
        return true;
    // Setting the end of file allocates the space, or fails while the old
    // bytes are still whole.
    Touched = true;
    // SetSize leaves the position at the new end, so it goes back to 0 for the data to start
    // there.
    return SetSize(Handle, size) && Seek(Handle, 0);
}

} // namespace fileaccess
