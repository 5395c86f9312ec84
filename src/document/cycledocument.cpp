#include "cycledocument.h"

#include "diskstate.h"
#include "errors.h"
#include "fileaccess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

std::string FileMessage(const char *what, const std::string &path, fileaccess::OsError error)
{
    return std::string(what) + " \"" + fileaccess::AbsolutePath(path) + "\". " + fileaccess::OsMessage(error);
}

[[noreturn]] void ThrowOpenError(const std::string &path, fileaccess::OsError error)
{
    throw FileOpenError(FileMessage("Cannot open file", path, error));
}

[[noreturn]] void ThrowCreateError(const std::string &path, fileaccess::OsError error)
{
    throw FileCreateError(FileMessage("Cannot create file", path, error));
}

} // namespace

void CycleDocument::LoadLines(const std::string &path)
{
    fileaccess::InputFile file;
    if (const fileaccess::OsError error = file.Open(path))
        ThrowOpenError(path, error);
    // Stamped from the handle, not by name: a file renamed over the name in
    // between is not the one read. Before the first byte is read, so that a
    // write during the read shows as a change later.
    const FileStamp stamp = file.Stamp();

    std::vector<std::string> lines;
    std::vector<LineEnd> ends;
    ContentHash hash;
    LineSplitter splitter(lines, ends);
    const long long size = file.Size();
    bool first = true;
    const fileaccess::OsError error = file.ReadAll([&](const char *data, std::size_t n) {
        splitter.Feed(data, data + n);
        hash.Update(data, n);
        // A big file's lines are alike enough that its first piece tells how
        // many there are; room for them at once spares moving every line
        // each time the list would grow, which took most of the load. A
        // first piece of unusually short lines must not make the guess cost
        // more memory than the file itself.
        if (first && size > static_cast<long long>(n) && !lines.empty()) {
            const double estimate =
                static_cast<double>(lines.size()) * static_cast<double>(size) / static_cast<double>(n) * 1.02;
            const double most = static_cast<double>(size) / static_cast<double>(sizeof(std::string));
            lines.reserve(static_cast<std::size_t>(std::min(estimate, most)));
            ends.reserve(lines.capacity());
        }
        first = false;
    });
    if (error)
        ThrowOpenError(path, error);
    splitter.Finish();
    CycleLines = std::move(lines);
    LineEnds = std::move(ends);
    Disk.Record(path, stamp, hash.Value());
}

void CycleDocument::SaveLines(const std::string &path)
{
    fileaccess::OutputFile file;
    if (const fileaccess::OsError error = file.Open(path))
        ThrowCreateError(path, error);

    std::uint64_t size = 0;
    for (std::size_t index = 0; index < CycleLines.size(); ++index)
        size += CycleLines[index].size() + LineEndBytes(LineEndOf(index)).size();
    if (!file.Reserve(size))
        throw StreamWriteError();

    std::string chunk;
    chunk.reserve(fileaccess::ChunkSize);
    ContentHash hash;
    bool ok = true;
    for (std::size_t index = 0; index < CycleLines.size(); ++index) {
        chunk += CycleLines[index];
        chunk += LineEndBytes(LineEndOf(index));
        if (chunk.size() >= fileaccess::ChunkSize) {
            hash.Update(chunk.data(), chunk.size());
            ok = file.Write(chunk.data(), chunk.size());
            chunk.clear();
            if (!ok)
                break;
        }
    }
    if (ok && !chunk.empty()) {
        hash.Update(chunk.data(), chunk.size());
        ok = file.Write(chunk.data(), chunk.size());
    }
    if (!ok || !file.Finish())
        throw StreamWriteError();
    if (const fileaccess::OsError error = file.Replace())
        ThrowCreateError(path, error);
    // A copy saved elsewhere says nothing about the document's own file.
    if (!Disk.Known() || SameFile(path, Disk.Path()))
        Disk.Record(path, StampOf(path), hash.Value());
}

DiskChange CycleDocument::ChangeOnDisk()
{
    return Disk.Check();
}

std::optional<int> CycleDocument::FindRecordLine(int weather, int time) const
{
    int w = 0;
    int t = 0;
    const int count = static_cast<int>(CycleLines.size());
    for (int index = 0; index < count; ++index) {
        if (!HoldsRecord(CycleLines[static_cast<std::size_t>(index)]))
            continue;
        ++t;
        if (t == 9) {
            ++w;
            t = 1;
        }
        if (w == weather && t == time)
            return index;
        if (w > weather)
            break;
    }
    return std::nullopt;
}

std::vector<int> CycleDocument::RecordLineIndexes(std::size_t count) const
{
    std::vector<int> indexes;
    indexes.reserve(std::min(count, CycleLines.size()));
    const int lines = static_cast<int>(CycleLines.size());
    for (int index = 0; index < lines && indexes.size() < count; ++index) {
        if (HoldsRecord(CycleLines[static_cast<std::size_t>(index)]))
            indexes.push_back(index);
    }
    return indexes;
}

int CycleDocument::RecordCount() const
{
    return static_cast<int>(std::count_if(CycleLines.begin(), CycleLines.end(),
                                          [](const std::string &line) { return HoldsRecord(line); }));
}

std::string CycleDocument::GetRecordLine(int weather, int time) const
{
    const std::optional<int> index = FindRecordLine(weather, time);
    if (!index)
        return {};
    return CollapsedRecord(CycleLines[static_cast<std::size_t>(*index)]);
}

void CycleDocument::ReplaceRecordLine(int index, const std::string &text)
{
    CycleLines[static_cast<std::size_t>(index)] = text;
}

LineEnd CycleDocument::LineEndOf(std::size_t index) const
{
    if (index < LineEnds.size() && (LineEnds[index] != LineEnd::None || index + 1 == CycleLines.size()))
        return LineEnds[index];
    // Without an end of its own the line would run into the next.
    return LineEnd::CrLf;
}
