/*
 * Splits text into fields and searches it for characters, counting positions from 1. The
 * constructor parses at once and stores where each field starts and how long it is; the lookups
 * then cut the text from those bounds. After a change to the text, delimiters or run limit, Parse
 * must run again before the fields are read.
 */
#include "strtools.h"

#include <array>
#include <utility>

namespace {

// Byte-set membership in constant time, so searches stay linear in the text
// even when the set is as long as the text itself.
class ByteSet {
public:
    explicit ByteSet(const std::string &chars)
    {
        for (const char c : chars)
            Member[static_cast<unsigned char>(c)] = true;
    }
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    [[nodiscard]] bool Contains(char c) const { return Member[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> Member{};
};

} // namespace

TTextInfo::TTextInfo(std::string Text, std::string Delimiters, int MaxRun)
    : Text(std::move(Text)), Delimiters(std::move(Delimiters)), MaxRun(MaxRun)
{
    Parse();
}

// With "a,,b", delimiter "," and MaxRun 1, the second comma makes run 2 and adds the empty field
// {3, 0}, giving three fields. A single trailing delimiter, as in "a,", adds none.
void TTextInfo::Parse()
{
    Fields.clear();
    const ByteSet delimiter(Delimiters);
    int fieldCount = 0;
    int len = 0;
    int run = 0;
    const int size = static_cast<int>(Text.size());
    for (int k = 1; k <= size; ++k) {
        if (delimiter.Contains(Text[k - 1])) {
            len = 0;
            if (MaxRun > 0) {
                ++run;
                if (run > MaxRun || (fieldCount == 0 && run == MaxRun)) {
                    Fields.push_back({k, 0});
                    ++fieldCount;
                }
            }
        } else {
            run = 0;
            ++len;
            if (len == 1) {
                Fields.push_back({k, 0});
                ++fieldCount;
            }
            Fields.back().Length = len;
        }
    }
    Count = fieldCount;
}

TFieldBounds TTextInfo::GetBounds(int N) const
{
    return Fields[N - 1];
}

std::string TTextInfo::GetField(int N) const
{
    const TFieldBounds bounds = GetBounds(N);
    if (bounds.Length <= 0)
        return {};
    return Text.substr(bounds.Start - 1, bounds.Length);
}

std::string ExtractField(const std::string &S, const std::string &Delimiters, int N, int MaxRun)
{
    const TTextInfo info(S, Delimiters, MaxRun);
    if (info.Count == 0)
        return {};
    if (N == 0)
        return info.GetField(info.Count);
    if (N < 0 || info.Count < N)
        return {};
    return info.GetField(N);
}

int FindCharOutside(const std::string &S, const std::string &Skip, const std::string &Stop)
{
    const ByteSet skip(Skip);
    for (std::size_t k = 0; k < S.size(); ++k) {
        if (!skip.Contains(S[k]))
            return static_cast<int>(k) + 1;
    }
    // Reached when S is empty or holds nothing but Skip characters.
    const ByteSet stop(Stop);
    for (std::size_t k = 0; k < S.size(); ++k) {
        if (stop.Contains(S[k]))
            return static_cast<int>(k) + 1;
    }
    return 0;
}
