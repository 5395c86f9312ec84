/*
 * Turns three component texts into one packed colour and a packed colour back into text. Going in,
 * each text must pass a strict integer parse before its low byte is kept, and the first text that
 * fails, in the order red, green, blue, is the one thrown in the ConversionError. Going out, three
 * bytes are picked by shift and mask, so no value is refused.
 */
#include "colourcodec.h"

#include "errors.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

std::optional<int> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// The 32-bit integer notation colour components are written in: leading
// spaces, one optional sign, then decimal digits or a hex prefix ($, x, X, 0x,
// 0X) and hex digits, and nothing after. Hex takes up to 8 significant digits
// read as two's complement; decimal must fit a signed 32-bit integer.
std::optional<std::uint32_t> ParseInteger(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Refuses a text with no digits at all, such as "", "-" or "0x", which the loops below would
    // otherwise read as 0.
    if (i == s.size())
        return std::nullopt;

    std::uint64_t value = 0;
    if (hex) {
        int significant = 0;
        for (; i < s.size(); ++i) {
            const std::optional<int> digit = HexDigit(s[i]);
            if (!digit)
                return std::nullopt;
            // Leading zeros are free: "0x0000000012" counts two significant digits and passes.
            if (value != 0 || *digit != 0)
                ++significant;
            if (significant > 8)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(*digit);
        }
    } else {
        const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9')
                return std::nullopt;
            value = value * 10 + static_cast<std::uint64_t>(s[i] - '0');
            // Checked after each digit, so the 64-bit value stays far from overflowing however
            // long the text is.
            if (value > limit)
                return std::nullopt;
        }
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Unsigned negation wraps, so "-1" becomes 0xFFFFFFFF.
    if (negative)
        bits = 0U - bits;
    return bits;
}

ColourValue Component(const std::string &text)
{
    const std::optional<std::uint32_t> value = ParseInteger(text);
    if (!value)
        throw ConversionError(text);
    // A value outside 0 to 255 wraps instead of failing: 300 gives 44 and -1 gives 255.
    return *value & 0xFFU;
}

} // namespace

ColourValue RgbTextToColor(const std::string &R, const std::string &G, const std::string &B)
{
    const ColourValue red = Component(R);
    const ColourValue green = Component(G);
    const ColourValue blue = Component(B);
    return red | (green << 8) | (blue << 16);
}

std::string ColorToRgbText(ColourValue c)
{
    return std::to_string(c & 0xFFU) + ' ' + std::to_string((c >> 8) & 0xFFU) + ' '
           + std::to_string((c >> 16) & 0xFFU);
}
