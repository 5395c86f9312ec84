// Any three component texts: RgbTextToColor either refuses them with the
// conversion error naming the first text that is not an integer, or returns
// the low bytes a separately written parser finds; the colour then writes
// itself out as those three numbers and reads back unchanged.

#include "colourcodec.h"
#include "errors.h"
#include "fuzzcheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The accepted notation, written from its description rather than from the
// codec: spaces, an optional sign, then either a hex prefix with hex digits
// (at most 8 significant, two's complement) or decimal digits in the signed
// 32-bit range; nothing else anywhere. Returns the low byte.
std::optional<int> ReferenceLowByte(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = text.substr(first);

    std::int64_t sign = 1;
    if (rest.front() == '-' || rest.front() == '+') {
        sign = rest.front() == '-' ? -1 : 1;
        rest.remove_prefix(1);
    }

    bool hex = false;
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (rest.starts_with(prefix)) {
            hex = true;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    if (rest.empty())
        return std::nullopt;
    const std::string_view digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (rest.find_first_not_of(digits) != std::string_view::npos)
        return std::nullopt;

    const std::size_t firstSignificant = rest.find_first_not_of('0');
    const std::string significant(firstSignificant == std::string_view::npos ? std::string_view()
                                                                             : rest.substr(firstSignificant));

    std::int64_t value = 0;
    if (hex) {
        if (significant.size() > 8)
            return std::nullopt;
        const auto bits =
            significant.empty() ? 0U : static_cast<std::uint32_t>(std::stoul(significant, nullptr, 16));
        value = sign * static_cast<std::int64_t>(static_cast<std::int32_t>(bits));
    } else {
        if (significant.size() > 10)
            return std::nullopt;
        value = sign * (significant.empty() ? 0 : std::stoll(significant));
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
    }
    return static_cast<int>(((value % 256) + 256) % 256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Three texts separated by '|', a byte no integer contains; missing ones
    // are "0" so that a single text is fuzzed on its own.
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::array<std::string, 3> texts{"0", "0", "0"};
    std::size_t start = 0;
    for (std::size_t n = 0; n < texts.size() && start <= input.size(); ++n) {
        const std::size_t bar = input.find('|', start);
        const std::size_t end = bar == std::string_view::npos ? input.size() : bar;
        texts[n] = std::string(input.substr(start, end - start));
        start = end + 1;
    }

    std::array<std::optional<int>, 3> expected;
    const std::string *firstBad = nullptr;
    for (std::size_t n = 0; n < texts.size(); ++n) {
        expected[n] = ReferenceLowByte(texts[n]);
        if (!expected[n] && firstBad == nullptr)
            firstBad = &texts[n];
    }

    try {
        const ColourValue colour = RgbTextToColor(texts[0], texts[1], texts[2]);
        FUZZ_CHECK(firstBad == nullptr);
        FUZZ_CHECK(colour
                   == static_cast<ColourValue>(*expected[0] + 256 * *expected[1] + 65536 * *expected[2]));
        const std::string written = ColorToRgbText(colour);
        FUZZ_CHECK(written
                   == std::to_string(*expected[0]) + " " + std::to_string(*expected[1]) + " "
                          + std::to_string(*expected[2]));
        FUZZ_CHECK(RgbTextToColor(std::to_string(*expected[0]), std::to_string(*expected[1]),
                                  std::to_string(*expected[2]))
                   == colour);
    } catch (const ConversionError &error) {
        FUZZ_CHECK(firstBad != nullptr);
        // what() is a C string: a NUL byte in the text ends the message there.
        const std::string message = "'" + *firstBad + "' is not a valid integer value";
        FUZZ_CHECK(std::string(error.what()) == message.substr(0, message.find('\0')));
    }
    return 0;
}
