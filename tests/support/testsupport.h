// What the suites share: files read and written byte for byte under any name
// the document takes, folder listings that show leftovers, fields joined into
// lines, and records decoded into their slots.

#pragma once

#include "cycledocument.h"
#include "edithistory.h"
#include "fileaccess.h"
#include "recordcodec.h"
#include "recordedits.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// The document's path bytes as a path the standard library opens: on Windows
// they are UTF-8, which a narrow path would take for the ANSI code page; on
// POSIX they are the name itself, UTF-8 or not.
inline std::filesystem::path FsPath(const std::string &bytes)
{
#ifdef Q_OS_WIN
    return {fileaccess::PathText(bytes).toStdWString()};
#else
    return {bytes};
#endif
}

inline std::filesystem::path FsPath(const QString &path)
{
    return FsPath(fileaccess::PathBytes(path));
}

// The other way: a path from the standard library as the document's bytes.
inline std::string PathBytesOf(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return fileaccess::PathBytes(QString::fromStdWString(path.wstring()));
#else
    return path.string();
#endif
}

namespace testsupport_detail {

// Fails the running test; the message names what the helper was asked for.
inline void Fail(const std::string &what)
{
    QTest::qFail(what.c_str(), __FILE__, __LINE__);
}

inline QByteArray Read(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    QByteArray bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<qsizetype>(in.gcount()));
    if (!in.eof()) {
        Fail("cannot read " + PathBytesOf(path));
        return {};
    }
    return bytes;
}

inline bool Write(const std::filesystem::path &path, const char *bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
    out.close();
    return !out.fail();
}

} // namespace testsupport_detail

// The whole file. A file that cannot be read fails the test, naming the
// file: a check on its bytes must never pass because there were none.
inline QByteArray ReadFile(const QString &path)
{
    return testsupport_detail::Read(FsPath(path));
}

inline QByteArray ReadFile(const std::string &path)
{
    return testsupport_detail::Read(FsPath(path));
}

// Replaces the file's bytes; false when they could not all be written.
[[nodiscard]] inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    return testsupport_detail::Write(FsPath(path), bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

[[nodiscard]] inline bool WriteFile(const std::string &path, const std::string &bytes)
{
    return testsupport_detail::Write(FsPath(path), bytes.data(), bytes.size());
}

// Every name in a folder, sorted, hidden ones included, so that a temporary
// file left by a save shows up. A folder that cannot be listed fails the test.
inline QByteArrayList Entries(const std::string &folder)
{
    QByteArrayList names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(FsPath(folder), error), end; !error && entry != end;
         entry.increment(error))
        names << QByteArray::fromStdString(PathBytesOf(entry->path().filename()));
    if (error)
        testsupport_detail::Fail("cannot list " + folder + ": " + error.message());
    std::sort(names.begin(), names.end());
    return names;
}

inline QByteArrayList Entries(const QString &folder)
{
    return Entries(fileaccess::PathBytes(folder));
}

// The parts with `separator` between them.
inline std::string Join(const std::vector<std::string> &parts, const std::string &separator)
{
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i)
        joined += (i == 0 ? std::string() : separator) + parts[i];
    return joined;
}

// The numbers from..to separated by sep.
inline std::string Numbers(int from, int to, const std::string &sep = " ")
{
    std::string line;
    for (int n = from; n <= to; ++n) {
        if (n > from)
            line += sep;
        line += std::to_string(n);
    }
    return line;
}

// Lines as Qt Test shows them when a comparison fails.
inline QByteArrayList ToLines(const std::vector<std::string> &lines)
{
    QByteArrayList result;
    for (const std::string &line : lines)
        result << QByteArray::fromStdString(line);
    return result;
}

// Field n of a record, counted from 1 as the record layout counts.
template <typename Fields> auto &Field(Fields &fields, int n)
{
    return fields.at(static_cast<std::size_t>(n) - 1);
}

// What the decoder delivered, in the order it delivered it.
struct Delivery {
    QList<int> Slots;
    std::vector<SlotValue> Values;
};

inline Delivery Decode(const std::string &line)
{
    Delivery d;
    DecodeRecord(line, [&d](int slot, const SlotValue &value) {
        d.Slots.push_back(slot);
        d.Values.push_back(value);
    });
    return d;
}

// The delivered values in their slots; slots not delivered stay as they start.
inline SlotValues ToSlots(const Delivery &d)
{
    SlotValues record;
    for (qsizetype i = 0; i < d.Slots.size(); ++i)
        record[static_cast<std::size_t>(d.Slots[i])] = d.Values[static_cast<std::size_t>(i)];
    return record;
}

// The window's write-back of the slots into record (weather, time): the step
// WriteBackStep builds, applied to the document as the window applies it.
// Whether the record's line was rewritten.
inline bool WriteBack(CycleDocument &doc, int weather, int time, const SlotValues &values)
{
    std::optional<EditStep> step = WriteBackStep(doc, weather, time, values);
    if (!step)
        return false;
    EditHistory history;
    history.Apply(doc, std::move(*step));
    return true;
}

// Restores the current folder when a test that changed it ends, also on failure.
class CurrentDirGuard {
public:
    explicit CurrentDirGuard(const QString &dir) : Saved(QDir::currentPath()), Changed(QDir::setCurrent(dir))
    {
    }
    ~CurrentDirGuard() { QDir::setCurrent(Saved); }
    CurrentDirGuard(const CurrentDirGuard &) = delete;
    CurrentDirGuard &operator=(const CurrentDirGuard &) = delete;
    CurrentDirGuard(CurrentDirGuard &&) = delete;
    CurrentDirGuard &operator=(CurrentDirGuard &&) = delete;

    // Whether the folder could be entered.
    bool Entered() const { return Changed; }

private:
    QString Saved;
    bool Changed;
};
