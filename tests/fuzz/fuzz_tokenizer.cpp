// Any text, delimiter set and MaxRun: the fields TTextInfo finds are the
// text's maximal runs of ordinary characters, with empty fields only where the
// counting rule puts them. A run of R delimiters yields max(0, R - m) empty
// fields between two ordinary characters or at the end of the text, and
// max(0, R - m + 1) at its start (a text of delimiters only is such a run);
// none at all when m <= 0. Each empty field sits on the delimiter that made it.

#include "fuzzcheck.h"
#include "strtools.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<TFieldBounds> ReferenceFields(const std::string &text, const std::string &delimiters, int m)
{
    const auto isDelimiter = [&](char c) { return delimiters.find(c) != std::string::npos; };
    std::vector<TFieldBounds> fields;
    const int size = static_cast<int>(text.size());
    int pos = 0; // 0-based start of the current run
    while (pos < size) {
        const bool delimiterRun = isDelimiter(text[static_cast<std::size_t>(pos)]);
        int end = pos;
        while (end < size && isDelimiter(text[static_cast<std::size_t>(end)]) == delimiterRun)
            ++end;
        const int run = end - pos;
        if (!delimiterRun) {
            fields.push_back({pos + 1, run});
        } else if (m > 0) {
            const bool atStart = pos == 0;
            const int empties = std::max(0, atStart ? run - m + 1 : run - m);
            // The first empty field comes from the delimiter that pushes the
            // run past what the threshold allows.
            const int firstOffset = atStart ? m - 1 : m;
            for (int j = 0; j < empties; ++j)
                fields.push_back({pos + firstOffset + j + 1, 0});
        }
        pos = end;
    }
    return fields;
}

std::string FieldText(const std::string &text, const TFieldBounds &bounds)
{
    return bounds.Length == 0 ? std::string()
                              : text.substr(static_cast<std::size_t>(bounds.Start - 1),
                                            static_cast<std::size_t>(bounds.Length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Byte 0 picks MaxRun in -1..3, byte 1 how many of the next bytes are
    // delimiters (0..3); the rest is the text.
    const int m = static_cast<int>(data[0] % 5) - 1;
    const std::size_t delimiterCount = std::min<std::size_t>(data[1] % 4, size - 2);
    const std::string delimiters(reinterpret_cast<const char *>(data) + 2, delimiterCount);
    const std::string text(reinterpret_cast<const char *>(data) + 2 + delimiterCount,
                           size - 2 - delimiterCount);

    const std::vector<TFieldBounds> expected = ReferenceFields(text, delimiters, m);
    const TTextInfo info(text, delimiters, m);
    FUZZ_CHECK(info.Count == static_cast<int>(expected.size()));
    FUZZ_CHECK(info.Fields.size() == expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const int number = static_cast<int>(n) + 1;
        FUZZ_CHECK(info.GetBounds(number).Start == expected[n].Start);
        FUZZ_CHECK(info.GetBounds(number).Length == expected[n].Length);
        FUZZ_CHECK(info.GetField(number) == FieldText(text, expected[n]));
    }

    // ExtractField builds a tokenizer per call, so only a few N are asked:
    // the last field (0), the first, the last by number and one past it.
    const int count = static_cast<int>(expected.size());
    const std::string last = count == 0 ? std::string() : FieldText(text, expected.back());
    FUZZ_CHECK(ExtractField(text, delimiters, 0, m) == last);
    FUZZ_CHECK(ExtractField(text, delimiters, count + 1, m).empty());
    if (count > 0) {
        FUZZ_CHECK(ExtractField(text, delimiters, 1, m) == FieldText(text, expected.front()));
        FUZZ_CHECK(ExtractField(text, delimiters, count, m) == last);
    }

    // FindCharOutside over the same bytes: the first character outside the
    // delimiters, else the first that is one of them.
    const std::size_t outside = text.find_first_not_of(delimiters);
    const std::size_t inside = text.find_first_of(delimiters);
    const int wanted = outside != std::string::npos  ? static_cast<int>(outside) + 1
                       : inside != std::string::npos ? static_cast<int>(inside) + 1
                                                     : 0;
    FUZZ_CHECK(FindCharOutside(text, delimiters, delimiters) == wanted);
    return 0;
}
