#pragma once

#include "cyclerules.h"
#include "diskstate.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A time-cycle file held as its lines, without line ends, and each line's end
// beside them. Lines are bytes as found in the file; nothing is ever
// converted, so a document saved unchanged gives its file back byte for byte.
//
// Records are addressed by counting data lines (see KindOfLine): data line d is weather d / 8, time d % 8
// + 1. Times are numbered 1..8.
//
// Paths, CycleFileName among them, are the bytes fileaccess::PathBytes gives:
// the file system's own on POSIX, UTF-8 on Windows.
class CycleDocument {
public:
    // Replaces CycleLines only once the whole file was read. A line ends at
    // CR LF, LF or CR, which is remembered for the line. Remembers what the
    // file was (see ChangeOnDisk). Throws FileOpenError.
    void LoadLines(const std::string &path);

    // Writes every line followed by its own line end (LineEndOf): nothing when
    // there are no lines. The file on disk is replaced only
    // once all bytes are safely written; where its folder takes no new file,
    // it is written in place (fileaccess::OutputFile). Throws FileCreateError
    // or StreamWriteError, in which case the old file is left as it was (in
    // place: unless the file could be written but not read, when only its old
    // size comes back).
    // Saved to the file the document was loaded from (or, never loaded, to
    // any file), remembers what the file is now.
    void SaveLines(const std::string &path);

    // What has become of the file the document last loaded or saved to its
    // own name, against what the document then read or wrote. Reads the file
    // only when its size is the same and its time is not; a file found only
    // touched counts as unchanged from then on, which is why this is no
    // const member: it brings what is known of the file up to date.
    [[nodiscard]] DiskChange ChangeOnDisk();
    // What the file was when the document last loaded it or saved to it
    // (unknown before either).
    [[nodiscard]] const DiskState &FileOnDisk() const { return Disk; }

    // The record's data line with leading blanks dropped and other blank runs
    // collapsed to single spaces; empty when the address has no data line.
    [[nodiscard]] std::string GetRecordLine(int weather, int time) const;

    // 0-based index into CycleLines of the record's data line.
    [[nodiscard]] std::optional<int> FindRecordLine(int weather, int time) const;

    // The indexes into CycleLines of the first `count` data lines, in order,
    // found in one pass: for looking up many records at once, where a file
    // may hold megabytes of comments before them. Fewer means the file has
    // no more data lines than that.
    [[nodiscard]] std::vector<int> RecordLineIndexes(std::size_t count) const;

    // How many data lines there are, addressable or not.
    [[nodiscard]] int RecordCount() const;

    // index must lie in 0..CycleLines.size() - 1. The line keeps its end.
    void ReplaceRecordLine(int index, const std::string &text);

    // The end the line at index is saved with: the one it had in the file.
    // A line the file did not give (added to CycleLines since), and a line
    // that had none but is no longer the last, ends in CR LF; a last line
    // that had none stays without.
    [[nodiscard]] LineEnd LineEndOf(std::size_t index) const;

    std::vector<std::string> CycleLines;
    std::string CycleFileName;

private:
    // The end of each line the file gave, index for index with CycleLines;
    // lines are only ever replaced, so the indexes stay the same.
    std::vector<LineEnd> LineEnds;
    // What the file on disk was, not what the document holds.
    DiskState Disk;
};
