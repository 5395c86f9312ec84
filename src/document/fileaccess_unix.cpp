// The file access on POSIX: file descriptors, errno, and paths as the file
// system's own bytes.

#include "fileaccess_p.h"

#include "diskstate.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace fileaccess {

namespace {

int Fd(std::intptr_t handle)
{
    return static_cast<int>(handle);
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

} // namespace

namespace detail {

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

long long ReadSome(std::intptr_t handle, char *buffer, std::size_t size)
{
    for (;;) {
        const long long n = ::read(Fd(handle), buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

void RemovePath(const std::string &path)
{
    ::unlink(path.c_str());
}

OsError MoveOver(const std::string &from, const std::string &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return LastError();
    return {};
}

std::string SystemMessage(OsError error)
{
    return std::strerror(static_cast<int>(error.Code));
}

} // namespace detail

using detail::LastError;
using detail::SetSize;
using detail::TemporaryNameFor;

std::string AbsolutePath(const std::string &path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    return absolute.lexically_normal().string();
}

std::string PathBytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString PathText(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

OsError InputFile::Open(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LastError();
    Handle = fd;
    return {};
}

long long InputFile::Size() const
{
    struct stat status {};
    if (::fstat(Fd(Handle), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return static_cast<long long>(status.st_size);
}

FileStamp InputFile::Stamp() const
{
    FileStamp stamp;
    struct stat status {};
    if (::fstat(Fd(Handle), &status) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Regular = S_ISREG(status.st_mode);
    stamp.Size = static_cast<std::int64_t>(status.st_size);
    // Whole milliseconds, as Qt reports a file's time by its name.
    stamp.ModifiedTime =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return stamp;
}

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
    if (OldBytesKept)
        KeepOldBytes();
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

} // namespace fileaccess
