#pragma once

#include <stdexcept>
#include <string>

// Every failure the document core reports. Message() is the exact text the
// user sees, so the window shows it without rewording. It is kept whole:
// what() is a C string and ends at the first NUL, which a message quoting the
// bytes of a file may hold.
class QuorvaneError : public std::runtime_error {
public:
    explicit QuorvaneError(const std::string &message) : std::runtime_error(message), Text(message) {}

    [[nodiscard]] const std::string &Message() const noexcept { return Text; }

private:
    std::string Text;
};

class FileOpenError : public QuorvaneError {
public:
    using QuorvaneError::QuorvaneError;
};

class FileCreateError : public QuorvaneError {
public:
    using QuorvaneError::QuorvaneError;
};

class StreamWriteError : public QuorvaneError {
public:
    StreamWriteError() : QuorvaneError("Stream write error") {}
};

// A colour component that is not an integer.
class ConversionError : public QuorvaneError {
public:
    explicit ConversionError(const std::string &text)
        : QuorvaneError("'" + text + "' is not a valid integer value")
    {
    }
};

// A text slot whose value the record line cannot take. Slot is the row of
// SlotTable it belongs to, or -1 when no slot is to blame.
class FieldValueError : public QuorvaneError {
public:
    explicit FieldValueError(const std::string &message, int slot = -1) : QuorvaneError(message), Row(slot) {}

    [[nodiscard]] int Slot() const noexcept { return Row; }

private:
    int Row;
};

// An edit refused as a whole: pasted text that is not what the paste needs, or
// a record the file does not have. Nothing has changed when it is thrown.
class EditError : public QuorvaneError {
public:
    using QuorvaneError::QuorvaneError;
};
