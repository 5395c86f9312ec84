#include "cycledocument.h"

#include "diskstate.h"
#include "errors.h"
#include "fileaccess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

const std::array<const char *, 23> WeatherTable = {
    "EXTRASUNNY_LA",      "SUNNY_LA",
    "EXTRASUNNY_SMOG_LA", "SUNNY_SMOG_LA",
    "CLOUDY_LA",          "SUNNY_SF",
    "EXTRASUNNY_SF",      "CLOUDY_SF",
    "RAINY_SF",           "FOGGY_SF",
    "SUNNY_VEGAS",        "EXTRASUNNY_VEGAS",
    "CLOUDY_VEGAS",       "EXTRASUNNY_COUNTRYSIDE",
    "SUNNY_COUNTRYSIDE",  "CLOUDY_COUNTRYSIDE",
    "RAINY_COUNTRYSIDE",  "EXTRASUNNY_DESERT",
    "SUNNY_DESERT",       "SANDSTORM_DESERT",
    "UNDERWATER",         "EXTRACOLOURS_1",
    "EXTRACOLOURS_2",
};

const std::array<const char *, 8> TimeTable = {
    "Midnight", "5AM", "6AM", "7AM", "Midday", "7PM", "8PM", "10PM",
};

namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 20;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Any slash makes a comment line. Same answer as
// FindCharOutside(line, line, "/") != 0, without building two byte sets per
// line on every record lookup.
bool IsCommentLine(const std::string &line)
{
    return line.find('/') != std::string::npos;
}

// Files commonly leave an empty line (or one of stray blanks) after the header
// or between weathers. Counting it as a record would shift every record after
// it by one, so it is layout like a comment.
bool IsBlankLine(const std::string &line)
{
    return std::all_of(line.begin(), line.end(), IsBlank);
}

bool HoldsRecord(const std::string &line)
{
    return !IsCommentLine(line) && !IsBlankLine(line);
}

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

// Splits bytes into lines as they arrive. A line ends at CR LF, LF or CR, so a
// CR at the end of one chunk may pair with an LF at the start of the next.
class LineSplitter {
public:
    explicit LineSplitter(std::vector<std::string> &lines) : Lines(lines) {}

    void Feed(const char *p, const char *end)
    {
        if (AfterCR && p < end && *p == '\n')
            ++p;
        AfterCR = false;
        // Each search resumes where it last stopped, so a chunk with only one
        // kind of line end is still scanned once.
        const char *nextLF = nullptr;
        const char *nextCR = nullptr;
        while (p < end) {
            if (nextLF == nullptr || nextLF < p)
                nextLF = Find(p, end, '\n');
            if (nextCR == nullptr || nextCR < p)
                nextCR = Find(p, end, '\r');
            const char *lineEnd = std::min(nextLF, nextCR);
            if (lineEnd == end) {
                Pending.append(p, end);
                return;
            }
            if (Pending.empty()) {
                Lines.emplace_back(p, lineEnd);
            } else {
                Pending.append(p, lineEnd);
                Lines.push_back(std::move(Pending));
                Pending = std::string();
            }
            p = lineEnd + 1;
            if (*lineEnd == '\r') {
                if (p == end)
                    AfterCR = true;
                else if (*p == '\n')
                    ++p;
            }
        }
    }

    // A last line without a line end still counts; a line end at the very
    // end of the file starts no further line.
    void Finish()
    {
        if (!Pending.empty())
            Lines.push_back(std::move(Pending));
    }

private:
    static const char *Find(const char *p, const char *end, char c)
    {
        const void *hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
        return hit != nullptr ? static_cast<const char *>(hit) : end;
    }

    std::vector<std::string> &Lines;
    std::string Pending;
    bool AfterCR = false;
};

} // namespace

std::string CollapseBlanks(const std::string &S, const std::string &Sep)
{
    std::string result;
    result.reserve(S.size());
    const std::size_t size = S.size();
    for (std::size_t p = 0; p < size; ++p) {
        if (!IsBlank(S[p]))
            result += S[p];
        else if (p + 1 < size && !IsBlank(S[p + 1]))
            result += Sep;
    }
    return result;
}

void CycleDocument::LoadLines(const std::string &path)
{
    fileaccess::InputFile file;
    if (const fileaccess::OsError error = file.Open(path))
        ThrowOpenError(path, error);
    // Stamped before the first byte is read, so that a write during the read
    // shows as a change later.
    const FileStamp stamp = StampOf(path);

    std::vector<std::string> lines;
    ContentHash hash;
    LineSplitter splitter(lines);
    const auto buffer = std::make_unique_for_overwrite<char[]>(ChunkSize);
    const long long size = file.Size();
    bool first = true;
    for (;;) {
        fileaccess::OsError error;
        const long long n = file.Read(buffer.get(), ChunkSize, &error);
        if (n < 0)
            ThrowOpenError(path, error);
        if (n == 0)
            break;
        splitter.Feed(buffer.get(), buffer.get() + n);
        hash.Update(buffer.get(), static_cast<std::size_t>(n));
        // A big file's lines are alike enough that its first chunk tells how
        // many there are; room for them at once spares moving every line
        // each time the list would grow, which took most of the load. A
        // first chunk of unusually short lines must not make the guess cost
        // more memory than the file itself.
        if (first && size > n && !lines.empty()) {
            const double estimate =
                static_cast<double>(lines.size()) * static_cast<double>(size) / static_cast<double>(n) * 1.02;
            const double most = static_cast<double>(size) / static_cast<double>(sizeof(std::string));
            lines.reserve(static_cast<std::size_t>(std::min(estimate, most)));
        }
        first = false;
    }
    splitter.Finish();
    CycleLines = std::move(lines);
    Disk.Record(path, stamp, hash.Value());
}

void CycleDocument::SaveLines(const std::string &path) const
{
    fileaccess::OutputFile file;
    if (const fileaccess::OsError error = file.Open(path))
        ThrowCreateError(path, error);

    std::uint64_t size = 0;
    for (const std::string &line : CycleLines)
        size += line.size() + 2;
    if (!file.Reserve(size))
        throw StreamWriteError();

    std::string chunk;
    chunk.reserve(ChunkSize);
    ContentHash hash;
    bool ok = true;
    for (const std::string &line : CycleLines) {
        chunk += line;
        chunk += "\r\n";
        if (chunk.size() >= ChunkSize) {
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

DiskChange CycleDocument::ChangeOnDisk() const
{
    return Disk.Check();
}

std::optional<int> CycleDocument::FindRecordLine(int weather, int time) const
{
    int w = 0;
    int t = 0;
    const int count = static_cast<int>(CycleLines.size());
    for (int index = 0; index < count; ++index) {
        if (!HoldsRecord(CycleLines[index]))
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

int CycleDocument::RecordCount() const
{
    return static_cast<int>(std::count_if(CycleLines.begin(), CycleLines.end(), HoldsRecord));
}

std::string CycleDocument::GetRecordLine(int weather, int time) const
{
    const std::optional<int> index = FindRecordLine(weather, time);
    if (!index)
        return {};
    // Files are commonly indented to align columns; the indent is layout, not
    // an empty first value.
    const std::string &line = CycleLines[*index];
    const auto first = std::find_if_not(line.begin(), line.end(), IsBlank);
    return CollapseBlanks(std::string(first, line.end()), " ");
}

void CycleDocument::ReplaceRecordLine(int index, const std::string &text)
{
    CycleLines[static_cast<std::size_t>(index)] = text;
}
