#pragma once

#include <QString>

#include <algorithm>
#include <optional>
#include <string>

// The file's bytes cross into the window's text and back one for one: each
// byte is the character with the same number, as the edit boxes show them.
inline QString FromBytes(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Whether every character of the text is one a byte can hold.
inline bool FitsInBytes(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}
