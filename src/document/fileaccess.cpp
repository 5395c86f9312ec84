// The save and load logic both platforms share: what a write does in each
// mode, and how whatever is left undone is undone. The system calls it is
// written in live in fileaccess_unix.cpp and fileaccess_windows.cpp.

#include "fileaccess_p.h"

#include <QRandomGenerator>

namespace fileaccess {

namespace detail {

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

} // namespace detail

using detail::CloseFile;
using detail::RemovePath;
using detail::Seek;
using detail::SetSize;
using detail::Sync;
using detail::WriteAll;

InputFile::~InputFile()
{
    if (Handle != -1)
        CloseFile(Handle);
}

OutputFile::~OutputFile()
{
    Undo();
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
