// The system's own words for a failed load or save, provoked apart from the
// code under test, so that the messages the document gives are checked
// against the system rather than against themselves.

#pragma once

#include "fileaccess.h"
#include "testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <filesystem>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

// The path a message shows: absolute against the current folder, normalised,
// in the platform's own form (drive letter and backslashes on Windows).
inline std::string Shown(const std::string &path)
{
    if (path.empty())
        return path;
#ifdef Q_OS_WIN
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(fileaccess::PathText(path)));
    return fileaccess::PathBytes(QDir::toNativeSeparators(absolute));
#else
    return (std::filesystem::current_path() / path).lexically_normal().string();
#endif
}

enum class Access { Read, Write };

// The error the system itself gives for reading a file (open, then read a
// byte: a folder opens on POSIX and fails on reading) or for opening it to
// write (created when missing, and then taken away again), with the access
// and sharing the document asks for. Provoked here, apart from the code under
// test, so the expected words come from the system.
inline fileaccess::OsError SystemError(const std::string &path, Access access)
{
#ifdef Q_OS_WIN
    const std::wstring name = FsPath(path).wstring();
    const HANDLE file =
        access == Access::Read
            ? CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)
            : CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {GetLastError()};
    const bool created = access == Access::Write && GetLastError() != ERROR_ALREADY_EXISTS;
    fileaccess::OsError error;
    char byte = 0;
    DWORD read = 0;
    if (access == Access::Read && !::ReadFile(file, &byte, 1, &read, nullptr))
        error = {GetLastError()};
    CloseHandle(file);
    if (created)
        DeleteFileW(name.c_str());
    return error;
#else
    bool created = false;
    int fd = -1;
    if (access == Access::Read) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0)
        return {static_cast<unsigned long>(errno)};
    fileaccess::OsError error;
    char byte = 0;
    if (access == Access::Read && read(fd, &byte, 1) < 0)
        error = {static_cast<unsigned long>(errno)};
    close(fd);
    if (created)
        unlink(path.c_str());
    return error;
#endif
}

// The message a failed load or save of path must give, in the system's words.
inline QByteArray ExpectedMessage(const char *what, const std::string &path, Access access)
{
    const fileaccess::OsError error = SystemError(path, access);
    if (!error)
        return "no error from the system";
    return QByteArray::fromStdString(std::string(what) + " \"" + Shown(path) + "\". "
                                     + fileaccess::OsMessage(error));
}
