#pragma once

// Unsaved work kept on disk while the window holds it, so that a crash, a
// killed process or a power cut loses none of it: one recovery file for each
// file with unsaved changes, in a folder of the user's own, written with the
// same safe save as the document (the old recovery stays whole until the new
// one is on disk).
//
// A recovery file holds the full path of the file it belongs to, what that
// file was when it was loaded or last saved (size, modification time, content
// hash: what the document's changes were made against), when the recovery was
// written, and the document's lines byte for byte. It ends with a hash of all
// it holds, so a file cut short by a crash, damaged, or not written by
// Quorvane at all is never taken for one.

#include "diskstate.h"
#include "edithistory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CycleDocument;

struct Recovery {
    // The file's full path, as fileaccess::AbsolutePath gives it.
    std::string Path;
    // The file as the document's changes found it.
    FileStamp Loaded;
    std::uint64_t LoadedHash = 0;
    // When the recovery was written: milliseconds since 1970, UTC.
    std::int64_t WrittenTime = 0;
    // The document's lines, any byte but CR and LF.
    std::vector<std::string> Lines;
};

// The recovery files of one folder, one per file, each named from a hash of
// that file's full path. The folder is the user's own data folder's
// "recovery" by default (QStandardPaths::AppDataLocation: on Linux
// ~/.local/share/Quorvane/recovery, on Windows
// %APPDATA%\Quorvane\recovery); others are for tests.
//
// Paths are the bytes the document holds (fileaccess::PathBytes).
class RecoveryStore {
public:
    RecoveryStore();
    explicit RecoveryStore(std::string folder);

    [[nodiscard]] const std::string &Folder() const { return Dir; }
    // The recovery file for the file at path, whether it exists or not.
    [[nodiscard]] std::string FileFor(const std::string &path) const;

    // Writes the recovery for recovery.Path, replacing any before it. Only
    // its owner may read it: the folder and the file are made the user's
    // alone (0700 and 0600 on POSIX). Throws FileCreateError or
    // StreamWriteError; the recovery written before, if any, then stays.
    void Write(const Recovery &recovery) const;

    // The recovery kept for the file at path; nothing when there is none, or
    // when what is there is damaged or belongs to another file.
    [[nodiscard]] std::optional<Recovery> Find(const std::string &path) const;

    // Takes the recovery for the file at path away; nothing to do when there
    // is none.
    void Remove(const std::string &path) const;

private:
    std::string Dir;
};

// Reads a recovery file; nothing when it cannot be read, or is damaged or
// foreign in any part.
std::optional<Recovery> ReadRecovery(const std::string &file);

// The recovery's bytes, as ReadRecovery reads them back.
std::string RecoveryBytes(const Recovery &recovery);

// What the document's file (at recovery.Path) has become since the
// recovered changes were made against it.
DiskChange RecoveredFileChange(const Recovery &recovery);

// The recovery of the document as it stands, with `pending` (the write-back
// of an edit still in the controls) applied to its lines, written at
// `writtenTime` (milliseconds since 1970, UTC).
Recovery RecoveryOf(const CycleDocument &doc, const std::optional<EditStep> &pending,
                    std::int64_t writtenTime);

// The recovered lines put into the document as one step ("restore of unsaved
// changes"). With as many lines as the document, each line that differs is
// replaced. A file that gained or lost lines since (another program wrote
// it) cannot take the recovered lines one for one; as Quorvane only ever
// changes record lines, each recovered record then replaces the record at
// the same weather and time, and `unplaced` counts the recovered records the
// file no longer has. A step without lines: nothing to restore.
EditStep RestoreStep(const CycleDocument &doc, const std::vector<std::string> &lines,
                     int *unplaced = nullptr);
