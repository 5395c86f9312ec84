#pragma once

#include <cstdint>
#include <string>

// Red in bits 0-7, green 8-15, blue 16-23. The top byte is never set by the
// codec but may be set by a caller (a system colour); it is ignored on output.
using ColourValue = std::uint32_t;

// Each text must be a 32-bit integer (decimal, or hex with a $, x, X, 0x or 0X
// prefix); only its low byte is kept. Throws ConversionError otherwise.
ColourValue RgbTextToColor(const std::string &R, const std::string &G, const std::string &B);

// "R G B" in decimal.
std::string ColorToRgbText(ColourValue c);
