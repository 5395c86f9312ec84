#include "recovery.h"

#include "cycledocument.h"
#include "errors.h"
#include "fileaccess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

// The format, one field a line, each line ended by LF:
//
//   Quorvane recovery 1
//   path <byte count>
//   <the path's bytes>
//   size <bytes>
//   time <milliseconds since 1970, UTC>
//   hash <16 hex digits>
//   written <milliseconds since 1970, UTC>
//   lines <count>
//   <each line's bytes>
//   check <16 hex digits>
//
// The path may hold any byte a file system allows (an LF on POSIX), so it is
// counted; document lines hold no LF, so they need no escaping. The check is
// the content hash of every byte before its line: a file cut short or changed
// anywhere fails it.

namespace {

constexpr std::string_view Magic = "Quorvane recovery 1\n";

std::string Hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::uint64_t HashOf(std::string_view bytes)
{
    ContentHash hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.Value();
}

// Reads the recovery's fields in order; any surprise ends the reading for
// good.
class Reader {
public:
    explicit Reader(std::string_view bytes) : Rest(bytes) {}

    bool Ok() const { return Good; }
    bool AtEnd() const { return Rest.empty(); }

    // The next line, without its LF.
    std::string_view Line()
    {
        const std::size_t end = Rest.find('\n');
        if (!Good || end == std::string_view::npos) {
            Good = false;
            return {};
        }
        const std::string_view line = Rest.substr(0, end);
        Rest.remove_prefix(end + 1);
        return line;
    }

    // "<key> <value>", the value as written by Write: no sign, no leading
    // blanks, nothing after it.
    template <typename T> T Number(std::string_view key, int base = 10)
    {
        const std::string_view line = Line();
        T value{};
        if (!Good || line.size() <= key.size() + 1 || line.substr(0, key.size()) != key
            || line[key.size()] != ' ') {
            Good = false;
            return value;
        }
        const char *first = line.data() + key.size() + 1;
        const char *last = line.data() + line.size();
        const auto [end, error] = std::from_chars(first, last, value, base);
        // Only as Write spells it: a sign, a leading zero or an upper-case
        // digit is not what Write made.
        if (error != std::errc() || end != last
            || std::string_view(first, last) != (base == 16 ? Hex(value) : std::to_string(value)))
            Good = false;
        return value;
    }

    // `size` bytes followed by an LF.
    std::string_view Bytes(std::size_t size)
    {
        if (!Good || Rest.size() < size + 1 || Rest[size] != '\n') {
            Good = false;
            return {};
        }
        const std::string_view bytes = Rest.substr(0, size);
        Rest.remove_prefix(size + 1);
        return bytes;
    }

    std::size_t Offset(std::string_view whole) const { return whole.size() - Rest.size(); }

private:
    std::string_view Rest;
    bool Good = true;
};

std::optional<std::string> ReadWhole(const std::string &file)
{
    fileaccess::InputFile input;
    if (input.Open(file))
        return std::nullopt;
    // Only a plain file is a recovery.
    const long long size = input.Size();
    if (size < static_cast<long long>(Magic.size()))
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        fileaccess::OsError error;
        const long long n = input.Read(bytes.data() + done, bytes.size() - done, &error);
        if (n <= 0)
            return std::nullopt;
        // A foreign file is told at its first bytes, before the rest is read.
        if (done == 0
            && std::string_view(bytes.data(), std::min<std::size_t>(n, Magic.size()))
                   != Magic.substr(0, std::min<std::size_t>(n, Magic.size())))
            return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

std::string DefaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return fileaccess::PathBytes(data + QStringLiteral("/recovery"));
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

std::string RecoveryBytes(const Recovery &recovery)
{
    std::string bytes(Magic);
    bytes += "path " + std::to_string(recovery.Path.size()) + '\n' + recovery.Path + '\n';
    bytes += "size " + std::to_string(recovery.Loaded.Size) + '\n';
    bytes += "time " + std::to_string(recovery.Loaded.ModifiedTime) + '\n';
    bytes += "hash " + Hex(recovery.LoadedHash) + '\n';
    bytes += "written " + std::to_string(recovery.WrittenTime) + '\n';
    bytes += "lines " + std::to_string(recovery.Lines.size()) + '\n';
    for (const std::string &line : recovery.Lines)
        (bytes += line) += '\n';
    bytes += "check " + Hex(HashOf(bytes)) + '\n';
    return bytes;
}

std::optional<Recovery> ReadRecovery(const std::string &file)
{
    const std::optional<std::string> whole = ReadWhole(file);
    if (!whole)
        return std::nullopt;
    const std::string_view bytes(*whole);
    Reader in(bytes);
    Recovery recovery;
    if (in.Line() != Magic.substr(0, Magic.size() - 1))
        return std::nullopt;
    const auto pathSize = in.Number<std::size_t>("path");
    recovery.Path = std::string(in.Bytes(pathSize));
    recovery.Loaded.Exists = true;
    recovery.Loaded.Regular = true;
    recovery.Loaded.Size = in.Number<std::int64_t>("size");
    recovery.Loaded.ModifiedTime = in.Number<std::int64_t>("time");
    recovery.LoadedHash = in.Number<std::uint64_t>("hash", 16);
    recovery.WrittenTime = in.Number<std::int64_t>("written");
    const auto count = in.Number<std::size_t>("lines");
    // Every line takes at least its LF: a count beyond the bytes is damage,
    // and must not reserve memory for it.
    if (!in.Ok() || count > bytes.size())
        return std::nullopt;
    recovery.Lines.reserve(count);
    for (std::size_t n = 0; n < count && in.Ok(); ++n) {
        const std::string_view line = in.Line();
        if (line.find('\r') != std::string_view::npos)
            return std::nullopt;
        recovery.Lines.emplace_back(line);
    }
    const std::size_t checked = in.Offset(bytes);
    const auto check = in.Number<std::uint64_t>("check", 16);
    if (!in.Ok() || !in.AtEnd() || recovery.Path.empty() || check != HashOf(bytes.substr(0, checked)))
        return std::nullopt;
    return recovery;
}

RecoveryStore::RecoveryStore() : Dir(DefaultFolder()) {}

RecoveryStore::RecoveryStore(std::string folder) : Dir(std::move(folder)) {}

std::string RecoveryStore::FileFor(const std::string &path) const
{
    return Dir + '/' + Hex(HashOf(fileaccess::AbsolutePath(path))) + ".recovery";
}

void RecoveryStore::Write(const Recovery &recovery) const
{
    const QString folder = fileaccess::PathText(Dir);
    const std::string file = FileFor(recovery.Path);
    const QString name = fileaccess::PathText(file);
    // What others could read of the folder or the file while it is written
    // would show the user's work: both are the user's alone from the start.
    // The safe save gives its temporary file the permissions of the file it
    // replaces, so the file is made first, with the owner's alone.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, OwnerOnly | QFileDevice::ExeOwner))
        throw FileCreateError("Cannot create folder \"" + fileaccess::AbsolutePath(Dir) + "\"");
    QFile target(name);
    const bool created = target.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
    target.close();
    if (!created)
        QFile::setPermissions(name, OwnerOnly);

    fileaccess::OutputFile output;
    if (const fileaccess::OsError error = output.Open(file)) {
        if (created)
            QFile::remove(name);
        throw FileCreateError("Cannot create file \"" + fileaccess::AbsolutePath(file) + "\". "
                              + fileaccess::OsMessage(error));
    }
    Recovery own = recovery;
    own.Path = fileaccess::AbsolutePath(recovery.Path);
    const std::string bytes = RecoveryBytes(own);
    if (!output.Reserve(bytes.size()) || !output.Write(bytes.data(), bytes.size()) || !output.Finish()) {
        if (created)
            QFile::remove(name);
        throw StreamWriteError();
    }
    if (const fileaccess::OsError error = output.Replace())
        throw FileCreateError("Cannot create file \"" + fileaccess::AbsolutePath(file) + "\". "
                              + fileaccess::OsMessage(error));
}

std::optional<Recovery> RecoveryStore::Find(const std::string &path) const
{
    std::optional<Recovery> recovery = ReadRecovery(FileFor(path));
    // Two paths may share a hash; the recovery names its own.
    if (recovery && recovery->Path != fileaccess::AbsolutePath(path))
        return std::nullopt;
    return recovery;
}

void RecoveryStore::Remove(const std::string &path) const
{
    QFile::remove(fileaccess::PathText(FileFor(path)));
}

Recovery RecoveryOf(const CycleDocument &doc, const std::optional<EditStep> &pending,
                    std::int64_t writtenTime)
{
    Recovery recovery;
    recovery.Path = fileaccess::AbsolutePath(doc.CycleFileName);
    recovery.Loaded = doc.FileOnDisk().RecordedStamp();
    recovery.LoadedHash = doc.FileOnDisk().RecordedHash();
    recovery.WrittenTime = writtenTime;
    recovery.Lines = doc.CycleLines;
    if (pending) {
        for (const LineReplacement &change : pending->Lines)
            recovery.Lines.at(static_cast<std::size_t>(change.Index)) = change.After;
    }
    return recovery;
}

DiskChange RecoveredFileChange(const Recovery &recovery)
{
    DiskState state;
    state.Record(recovery.Path, recovery.Loaded, recovery.LoadedHash);
    return state.Check();
}

EditStep RestoreStep(const CycleDocument &doc, const std::vector<std::string> &lines, int *unplaced)
{
    EditStep step;
    step.Name = "restore of unsaved changes";
    if (unplaced != nullptr)
        *unplaced = 0;
    // Line index → the line that replaces it.
    std::map<int, const std::string *> replacements;
    if (lines.size() == doc.CycleLines.size()) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            replacements.emplace(static_cast<int>(i), &lines[i]);
    } else {
        CycleDocument recovered;
        recovered.CycleLines = lines;
        const std::vector<int> from = recovered.RecordLineIndexes(recovered.CycleLines.size());
        const std::vector<int> to = doc.RecordLineIndexes(doc.CycleLines.size());
        for (std::size_t d = 0; d < from.size(); ++d) {
            if (d < to.size())
                replacements.emplace(to[d], &lines[static_cast<std::size_t>(from[d])]);
            else if (unplaced != nullptr)
                ++*unplaced;
        }
    }
    for (const auto &[index, line] : replacements) {
        const std::string &before = doc.CycleLines[static_cast<std::size_t>(index)];
        if (before != *line)
            step.Lines.push_back({index, before, *line});
    }
    // Shown after undoing or redoing it: the first record it changes.
    const std::vector<int> records =
        step.Lines.empty() ? std::vector<int>() : doc.RecordLineIndexes(doc.CycleLines.size());
    for (const LineReplacement &change : step.Lines) {
        const auto at = std::find(records.begin(), records.end(), change.Index);
        if (at != records.end()) {
            const auto d = static_cast<int>(at - records.begin());
            step.Weather = d / 8;
            step.Time = d % 8 + 1;
            break;
        }
    }
    return step;
}
