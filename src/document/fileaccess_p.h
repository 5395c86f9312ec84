#pragma once

// What fileaccess.cpp needs of the system, one definition per platform
// (fileaccess_unix.cpp, fileaccess_windows.cpp): the handle-level primitives
// the shared save logic is written in, and the two helpers both platforms'
// opening code shares. Handles are file descriptors on POSIX and HANDLEs on
// Windows, held as integers so this header names no system type.

#include "fileaccess.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fileaccess::detail {

// The error the last failed system call left.
OsError LastError();

// Writes every byte, going on after short writes.
bool WriteAll(std::intptr_t handle, const char *data, std::size_t size);
bool Seek(std::intptr_t handle, std::uint64_t offset);
// Cuts or extends the file to size bytes.
bool SetSize(std::intptr_t handle, std::uint64_t size);
// Waits until the file's bytes are on disk.
bool Sync(std::intptr_t handle);
bool CloseFile(std::intptr_t handle);
// Removes the file if it can; a failure is not reported.
void RemovePath(const std::string &path);

// A system message without trailing blanks, line breaks and full stops.
std::string Trimmed(std::string message);
// A name beside target no file has yet, most likely.
std::string TemporaryNameFor(const std::string &target);

} // namespace fileaccess::detail
