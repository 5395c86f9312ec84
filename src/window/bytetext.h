#pragma once

#include "cyclerules.h"

#include <QString>

#include <algorithm>

// Whether every character of the text is one a byte can hold, so that
// BytesOfText gives it back as typed.
inline bool FitsInBytes(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}
