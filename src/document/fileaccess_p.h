#pragma once

// The system calls the shared logic in fileaccess.cpp is written in, defined
// once per platform (fileaccess_unix.cpp, fileaccess_windows.cpp), and the
// temporary file's name, which fileaccess.cpp gives both platforms' Open.
// Handles are file descriptors on POSIX and HANDLEs on Windows, held as
// integers so that this header names no system type.

#include "fileaccess.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fileaccess::detail {

// The error the last failed system call left.
OsError LastError();

// Writes every byte, going on after short writes.
bool WriteAll(std::intptr_t handle, const char *data, std::size_t size);
// Bytes read (0 at the end), or -1 with LastError() telling why.
long long ReadSome(std::intptr_t handle, char *buffer, std::size_t size);
bool Seek(std::intptr_t handle, std::uint64_t offset);
// Cuts or extends the file to size bytes.
bool SetSize(std::intptr_t handle, std::uint64_t size);
// Waits until the file's bytes are on disk.
bool Sync(std::intptr_t handle);
bool CloseFile(std::intptr_t handle);
// Removes the file if it can; a failure is not reported.
void RemovePath(const std::string &path);
// Renames from to to, replacing what to names.
OsError MoveOver(const std::string &from, const std::string &to);
// The system's words for an error, as it gives them.
std::string SystemMessage(OsError error);

// A name beside target no file has yet, most likely.
std::string TemporaryNameFor(const std::string &target);

} // namespace fileaccess::detail
