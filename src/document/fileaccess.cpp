#include "fileaccess.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <QString>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fileaccess {

namespace {

#ifdef _WIN32
// Paths travel as the 8-bit bytes the rest of the program uses; Windows wants
// them wide.
std::wstring Native(const std::string &path)
{
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())).toStdWString();
}
#endif

} // namespace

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

std::string OsMessage(int err)
{
    std::string message = std::strerror(err);
    while (!message.empty()) {
        const char last = message.back();
        if (last != ' ' && last != '\t' && last != '\r' && last != '\n' && last != '.')
            break;
        message.pop_back();
    }
    return message;
}

InputFile::~InputFile()
{
    if (Handle >= 0) {
#ifdef _WIN32
        _close(Handle);
#else
        ::close(Handle);
#endif
    }
}

int InputFile::Open(const std::string &path)
{
#ifdef _WIN32
    Handle = _wopen(Native(path).c_str(), _O_RDONLY | _O_BINARY);
#else
    Handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    return Handle < 0 ? errno : 0;
}

long long InputFile::Read(char *buffer, std::size_t size, int *err)
{
    for (;;) {
#ifdef _WIN32
        const long long n = _read(Handle, buffer, static_cast<unsigned>(size));
#else
        const long long n = ::read(Handle, buffer, size);
#endif
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            *err = errno;
            return -1;
        }
    }
}

long long InputFile::Size() const
{
#ifdef _WIN32
    struct _stat64 status {};
    if (_fstat64(Handle, &status) != 0)
        return -1;
#else
    struct stat status {};
    if (::fstat(Handle, &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
#endif
    return static_cast<long long>(status.st_size);
}

int ProbeWritable(const std::string &path, bool *created)
{
    *created = false;
#ifdef _WIN32
    const std::wstring name = Native(path);
    int fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
        *created = true;
    } else if (errno == EEXIST) {
        fd = _wopen(name.c_str(), _O_WRONLY | _O_BINARY);
    }
    if (fd < 0)
        return errno;
    _close(fd);
#else
    // O_NONBLOCK: probing a FIFO must not wait for a reader.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd >= 0) {
        *created = true;
    } else if (errno == EEXIST) {
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        // The name exists but what it names does not: a symbolic link to a
        // file not made yet. The save creates that file through the link.
        if (fd < 0 && errno == ENOENT)
            return 0;
    }
    if (fd < 0)
        return errno;
    ::close(fd);
#endif
    return 0;
}

void RemoveFile(const std::string &path)
{
#ifdef _WIN32
    _wunlink(Native(path).c_str());
#else
    ::unlink(path.c_str());
#endif
}

} // namespace fileaccess
