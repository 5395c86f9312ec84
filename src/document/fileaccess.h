#pragma once

// The little file access the document needs below Qt: error numbers in the
// system's own words, and paths taken as the bytes they are.

#include <cstddef>
#include <string>

namespace fileaccess {

// The path as the user would read it in a message: made absolute against the
// current folder and normalised; an empty path stays empty.
std::string AbsolutePath(const std::string &path);

// strerror(err) without trailing blanks, line breaks and full stops.
std::string OsMessage(int err);

// A file opened for reading, closed on destruction.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    InputFile(InputFile &&) = delete;
    InputFile &operator=(InputFile &&) = delete;

    // 0 on success, otherwise the error number.
    int Open(const std::string &path);
    // Bytes read (0 at the end), or -1 with the error number in *err.
    long long Read(char *buffer, std::size_t size, int *err);
    // The file's size in bytes, or -1 when the system cannot tell.
    [[nodiscard]] long long Size() const;

private:
    int Handle = -1;
};

// Checks that path can be opened for writing, creating it when missing, and
// tells whether it was created (so a failed save can take it away again).
// 0 on success, otherwise the error number.
int ProbeWritable(const std::string &path, bool *created);

void RemoveFile(const std::string &path);

} // namespace fileaccess
