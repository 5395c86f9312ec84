#pragma once

#include <stdexcept>
#include <string>

// Every failure the document core reports. what() is the exact text the user
// sees, so the window shows it without rewording.

class FileOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StreamWriteError : public std::runtime_error {
public:
    StreamWriteError() : std::runtime_error("Stream write error") {}
};

// A colour component that is not an integer.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string &text)
        : std::runtime_error("'" + text + "' is not a valid integer value")
    {
    }
};

// A text slot whose value would break the record line's field layout.
class FieldValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
