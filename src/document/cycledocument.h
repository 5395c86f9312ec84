#pragma once

#include "diskstate.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// The selection lists' entries, in the order records appear in the file.
extern const std::array<const char *, 23> WeatherTable;
extern const std::array<const char *, 8> TimeTable;

// Every run of blanks (space, tab) followed by a non-blank becomes one Sep,
// including a run at the start; a run at the end disappears.
std::string CollapseBlanks(const std::string &S, const std::string &Sep);

// A time-cycle file held as its lines, without line ends. Lines are bytes as
// found in the file; nothing is ever converted.
//
// Records are addressed by counting data lines (lines without a '/' that hold
// something besides blanks): data line d is weather d / 8, time d % 8 + 1.
// Times are numbered 1..8.
//
// Paths, CycleFileName among them, are the bytes fileaccess::PathBytes gives:
// the file system's own on POSIX, UTF-8 on Windows.
class CycleDocument {
public:
    // Replaces CycleLines only once the whole file was read. A line ends at
    // CR LF, LF or CR. Remembers what the file was (see ChangeOnDisk). Throws
    // FileOpenError.
    void LoadLines(const std::string &path);

    // Writes every line followed by CR LF. The file on disk is replaced only
    // once all bytes are safely written; where its folder takes no new file,
    // it is written in place (fileaccess::OutputFile). Throws FileCreateError
    // or StreamWriteError, in which case the old file is left as it was (in
    // place: unless the file could be written but not read, when only its old
    // size comes back).
    // Saved to the file the document was loaded from (or, never loaded, to
    // any file), remembers what the file is now.
    void SaveLines(const std::string &path) const;

    // What has become of the file the document last loaded or saved to its
    // own name, against what the document then read or wrote. Reads the file
    // only when its size is the same and its time is not; a file found only
    // touched counts as unchanged from then on.
    [[nodiscard]] DiskChange ChangeOnDisk() const;
    // What the file was when the document last loaded it or saved to it
    // (unknown before either).
    [[nodiscard]] const DiskState &FileOnDisk() const { return Disk; }

    // The record's data line with leading blanks dropped and other blank runs
    // collapsed to single spaces; empty when the address has no data line.
    [[nodiscard]] std::string GetRecordLine(int weather, int time) const;

    // 0-based index into CycleLines of the record's data line.
    [[nodiscard]] std::optional<int> FindRecordLine(int weather, int time) const;

    // How many data lines there are, addressable or not.
    [[nodiscard]] int RecordCount() const;

    // index must lie in 0..CycleLines.size() - 1.
    void ReplaceRecordLine(int index, const std::string &text);

    std::vector<std::string> CycleLines;
    std::string CycleFileName;

private:
    // What the file on disk was, not what the document holds: saving and
    // checking bring it up to date without changing the document.
    mutable DiskState Disk;
};
