#include "fileaccess.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#endif

namespace fileaccess {

namespace {

std::string Trimmed(std::string message)
{
    while (!message.empty()) {
        const char last = message.back();
        if (last != ' ' && last != '\t' && last != '\r' && last != '\n' && last != '.')
            break;
        message.pop_back();
    }
    return message;
}

// A leftover of a save cut short by a crash still tells which file it was.
std::string TemporaryNameFor(const std::string &target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof Letters - 1))];
    return name;
}

#ifdef _WIN32

HANDLE Win(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle); // NOLINT(performance-no-int-to-ptr)
}

std::intptr_t Held(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

OsError LastError()
{
    return {GetLastError()};
}

// The document's paths are UTF-8; the system takes them wide. Bytes that are
// not UTF-8 name no file.
bool Wide(const std::string &path, std::wstring *wide)
{
    wide->clear();
    if (path.empty())
        return true;
    const int size = static_cast<int>(path.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0)
        return false;
    wide->resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide->data(), length)
           == length;
}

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

bool WriteAll(std::intptr_t handle, const char *data, std::size_t size)
{
    while (size > 0) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
        DWORD written = 0;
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

void RemovePath(const std::string &path)
{
    std::wstring wide;
    if (Wide(path, &wide))
        DeleteFileW(wide.c_str());
}

#else

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

OsError LastError()
{
    return {static_cast<unsigned long>(errno)};
}

bool WriteAll(std::intptr_t handle, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(Fd(handle), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool Seek(std::intptr_t handle, std::uint64_t offset)
{
    return ::lseek(Fd(handle), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool SetSize(std::intptr_t handle, std::uint64_t size)
{
    return ::ftruncate(Fd(handle), static_cast<off_t>(size)) == 0;
}

bool Sync(std::intptr_t handle)
{
    return ::fsync(Fd(handle)) == 0;
}

bool CloseFile(std::intptr_t handle)
{
    return ::close(Fd(handle)) == 0;
}

void RemovePath(const std::string &path)
{
    ::unlink(path.c_str());
}

// A save through a symbolic link replaces the file the link names and leaves
// the link as it is.
std::string ResolveLinks(const std::string &path)
{
    namespace fs = std::filesystem;
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current;
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            return current;
        current = (target.is_absolute() ? target : fs::path(current).parent_path() / target).string();
    }
    return current;
}

#endif

} // namespace

std::string OsMessage(OsError error)
{
#ifdef _WIN32
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error.Code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string message = length > 0 ? Utf8(buffer, length) : "Unknown error " + std::to_string(error.Code);
    LocalFree(buffer);
    return Trimmed(message);
#else
    return Trimmed(std::strerror(static_cast<int>(error.Code)));
#endif
}

std::string AbsolutePath(const std::string &path)
{
    if (path.empty())
        return path;
#ifdef _WIN32
    std::wstring wide;
    if (!Wide(path, &wide))
        return path;
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return path;
    return Utf8(full.data(), length);
#else
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    return absolute.lexically_normal().string();
#endif
}

std::string PathBytes(const QString &path)
{
#ifdef _WIN32
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString PathText(const std::string &bytes)
{
    const QByteArray data = QByteArray::fromStdString(bytes);
#ifdef _WIN32
    return QString::fromUtf8(data);
#else
    return QFile::decodeName(data);
#endif
}

InputFile::~InputFile()
{
    if (Handle != -1)
        CloseFile(Handle);
}

#ifdef _WIN32

OsError InputFile::Open(const std::string &path)
{
    std::wstring wide;
    if (!Wide(path, &wide))
        return {ERROR_NO_UNICODE_TRANSLATION};
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastError();
    Handle = Held(file);
    return {};
}

long long InputFile::Read(char *buffer, std::size_t size, OsError *error)
{
    DWORD read = 0;
    if (!ReadFile(Win(Handle), buffer, static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30)), &read,
                  nullptr)) {
        *error = LastError();
        return -1;
    }
    return read;
}

long long InputFile::Size() const
{
    LARGE_INTEGER size;
    if (GetFileType(Win(Handle)) != FILE_TYPE_DISK || !GetFileSizeEx(Win(Handle), &size))
        return -1;
    return size.QuadPart;
}

#else

OsError InputFile::Open(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LastError();
    Handle = fd;
    return {};
}

long long InputFile::Read(char *buffer, std::size_t size, OsError *error)
{
    for (;;) {
        const long long n = ::read(Fd(Handle), buffer, size);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            *error = LastError();
            return -1;
        }
    }
}

long long InputFile::Size() const
{
    struct stat status {};
    if (::fstat(Fd(Handle), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return static_cast<long long>(status.st_size);
}

#endif

OutputFile::~OutputFile()
{
    Undo();
}

#ifdef _WIN32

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
    Created = GetLastError() != ERROR_ALREADY_EXISTS;
    const DWORD type = GetFileType(probe);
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
    TemporaryName.clear();
    if (error != ERROR_ACCESS_DENIED) {
        Undo();
        return {error};
    }

    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    OldBytesKept = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const OsError failure = LastError();
        Undo();
        return failure;
    }
    Handle = Held(file);
    How = Mode::InPlace;
    LARGE_INTEGER size;
    OldSize = GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
    if (OldBytesKept) {
        OldBytes.resize(OldSize);
        std::size_t done = 0;
        while (OldBytesKept && done < OldBytes.size()) {
            DWORD read = 0;
            const DWORD part =
                static_cast<DWORD>(std::min<std::size_t>(OldBytes.size() - done, DWORD{1} << 30));
            OldBytesKept = ReadFile(file, OldBytes.data() + done, part, &read, nullptr) && read > 0;
            done += read;
        }
        if (!OldBytesKept)
            OldBytes = std::string();
        Seek(Handle, 0);
    }
    return {};
}

bool OutputFile::Reserve(std::uint64_t size)
{
    if (How != Mode::InPlace || size <= OldSize)
        return true;
    // Setting the end of file allocates the space, or fails while the old
    // bytes are still whole.
    Touched = true;
    return SetSize(Handle, size) && Seek(Handle, 0);
}

OsError OutputFile::Replace()
{
    if (How != Mode::Temporary)
        return {};
    std::wstring temporary;
    std::wstring target;
    Wide(TemporaryName, &temporary);
    Wide(Target, &target);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastError();
    How = Mode::Closed;
    Created = false;
    TemporaryName.clear();
    return {};
}

#else

OsError OutputFile::Open(const std::string &path)
{
    Target = ResolveLinks(path);

    // O_NONBLOCK: probing a FIFO must not wait for a reader.
    int fd = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd >= 0)
        Created = true;
    else if (errno == EEXIST)
        fd = ::open(Target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return LastError();
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    const OsError statError = LastError();
    ::close(fd);
    if (!known) {
        Undo();
        return statError;
    }

    // A device or a pipe is written as it is: there is nothing to replace.
    if (!S_ISREG(status.st_mode)) {
        fd = ::open(Target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return LastError();
        Handle = fd;
        How = Mode::Direct;
        return {};
    }

    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        TemporaryName = TemporaryNameFor(Target);
        fd = ::open(TemporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The new file keeps the old one's permissions (a new file: those
            // the umask gave it).
            (void)::fchmod(fd, status.st_mode & 07777);
            Handle = fd;
            How = Mode::Temporary;
            return {};
        }
        error = errno;
    }
    TemporaryName.clear();
    if (error != EACCES) {
        Undo();
        return {static_cast<unsigned long>(error)};
    }

    fd = ::open(Target.c_str(), O_RDWR | O_CLOEXEC);
    OldBytesKept = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::open(Target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        const OsError failure = LastError();
        Undo();
        return failure;
    }
    Handle = fd;
    How = Mode::InPlace;
    OldSize = ::fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    if (OldBytesKept) {
        OldBytes.resize(OldSize);
        std::size_t done = 0;
        while (OldBytesKept && done < OldBytes.size()) {
            const ssize_t n =
                ::pread(fd, OldBytes.data() + done, OldBytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            OldBytesKept = n > 0;
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        if (!OldBytesKept)
            OldBytes = std::string();
    }
    return {};
}

bool OutputFile::Reserve(std::uint64_t size)
{
    if (How != Mode::InPlace || size == 0)
        return true;
    // Reserving [0, size) also fills any hole a sparse old file has.
    const int result = ::posix_fallocate(Fd(Handle), 0, static_cast<off_t>(size));
    if (size > OldSize)
        Touched = true;
    if (result == 0)
        return true;
    // Where the file system has no fallocate, glibc writes a byte into every
    // block instead; a full disk stops it part way with the file grown by
    // zeros, which must go again whatever comes next.
    if (Touched && !SetSize(Handle, OldSize))
        return false;
    Touched = false;
    if (result != EOPNOTSUPP && result != EINVAL && result != EBADF && result != ENODEV)
        return false;
    // Nothing can be reserved here: go by the free space, with a block to
    // spare for the last one the file only partly fills.
    struct statvfs space {};
    if (::fstatvfs(Fd(Handle), &space) != 0)
        return true;
    const std::uint64_t growth = size > OldSize ? size - OldSize : 0;
    const std::uint64_t free = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    return growth == 0 || free >= growth + space.f_frsize;
}

OsError OutputFile::Replace()
{
    if (How != Mode::Temporary)
        return {};
    if (::rename(TemporaryName.c_str(), Target.c_str()) != 0)
        return LastError();
    How = Mode::Closed;
    Created = false;
    TemporaryName.clear();
    return {};
}

#endif

bool OutputFile::Write(const char *data, std::size_t size)
{
    if (How == Mode::Closed || Handle == -1)
        return false;
    if (size > 0 && How == Mode::InPlace)
        Touched = true;
    if (!WriteAll(Handle, data, size))
        return false;
    Written += size;
    return true;
}

bool OutputFile::Finish()
{
    if (Handle == -1)
        return false;
    switch (How) {
    case Mode::Closed:
        return false;
    case Mode::Temporary: {
        const bool synced = Sync(Handle);
        const bool closed = CloseFile(Handle);
        Handle = -1;
        return synced && closed;
    }
    case Mode::InPlace:
        if (!SetSize(Handle, Written) || !Sync(Handle))
            return false;
        break;
    case Mode::Direct:
        break;
    }
    const bool closed = CloseFile(Handle);
    Handle = -1;
    How = Mode::Closed;
    Created = false;
    return closed;
}

void OutputFile::Undo()
{
    switch (How) {
    case Mode::Closed:
        break;
    case Mode::Temporary:
        if (Handle != -1)
            CloseFile(Handle);
        RemovePath(TemporaryName);
        break;
    case Mode::InPlace:
        // The reservation should have kept a write from failing; should one
        // fail anyway, the old bytes go back over the new.
        if (Touched) {
            if (OldBytesKept && Seek(Handle, 0))
                WriteAll(Handle, OldBytes.data(), OldBytes.size());
            SetSize(Handle, OldSize);
            Sync(Handle);
        }
        CloseFile(Handle);
        break;
    case Mode::Direct:
        CloseFile(Handle);
        break;
    }
    if (Created)
        RemovePath(Target);
    Handle = -1;
    How = Mode::Closed;
    Created = false;
}

} // namespace fileaccess
