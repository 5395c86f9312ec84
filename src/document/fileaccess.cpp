// The save and load logic both platforms share: what a write does in each
// mode, and how whatever is left undone is undone. The system calls it is
// written in live in fileaccess_unix.cpp and fileaccess_windows.cpp.

#include "fileaccess_p.h"

#include <QRandomGenerator>

#include <memory>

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

} // namespace

namespace detail {

// A leftover of a save cut short by a crash still tells which file it was.
std::string TemporaryNameFor(const std::string &target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i)
        name += Letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof Letters - 1))];
    return name;
}

} // namespace detail

using detail::CloseFile;
using detail::LastError;
using detail::MoveOver;
using detail::ReadSome;
using detail::RemovePath;
using detail::Seek;
using detail::SetSize;
using detail::Sync;
using detail::WriteAll;

std::string OsMessage(OsError error)
{
    return Trimmed(detail::SystemMessage(error));
}

InputFile::~InputFile()
{
    if (Handle != -1)
        CloseFile(Handle);
}

long long InputFile::Read(char *buffer, std::size_t size, OsError *error)
{
    const long long n = ReadSome(Handle, buffer, size);
    if (n < 0)
        *error = LastError();
    return n;
}

OsError InputFile::ReadAll(const std::function<void(const char *data, std::size_t size)> &take)
{
    const auto buffer = std::make_unique_for_overwrite<char[]>(ChunkSize);
    for (;;) {
        OsError error;
        const long long n = Read(buffer.get(), ChunkSize, &error);
        if (n < 0)
            return error;
        if (n == 0)
            return {};
        take(buffer.get(), static_cast<std::size_t>(n));
    }
}

OutputFile::~OutputFile()
{
    Undo();
}

OsError OutputFile::Replace()
{
    if (How != Mode::Temporary)
        return {};
    if (const OsError error = MoveOver(TemporaryName, Target))
        return error;
    How = Mode::Closed;
    Created = false;
    TemporaryName.clear();
    return {};
}

// Read from the start, leaving the file at its start for the write.
void OutputFile::KeepOldBytes()
{
    OldBytes.resize(OldSize);
    std::size_t done = 0;
    while (OldBytesKept && done < OldBytes.size()) {
        const long long n = ReadSome(Handle, OldBytes.data() + done, OldBytes.size() - done);
        OldBytesKept = n > 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (!OldBytesKept)
        OldBytes = std::string();
    Seek(Handle, 0);
}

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
