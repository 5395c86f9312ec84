#pragma once

#include <string>
#include <vector>

// Positions are 1-based throughout: the file format's own tools count that way,
// and callers compare these numbers with field numbers of the record layout.
struct TFieldBounds {
    int Start = 0;  // first character, or the delimiter that produced an empty field
    int Length = 0; // 0 for an empty field
};

// Splits a text into delimiter-separated fields.
//
// MaxRun governs empty fields: a run of R delimiters between two ordinary
// characters yields max(0, R - MaxRun) empty fields, a run at the very start
// max(0, R - MaxRun + 1). With MaxRun <= 0 delimiters only separate.
class TTextInfo {
public:
    TTextInfo(std::string Text, std::string Delimiters, int MaxRun);

    void Parse();

    // N must lie in 1..Count.
    [[nodiscard]] TFieldBounds GetBounds(int N) const;
    [[nodiscard]] std::string GetField(int N) const;

    std::string Text;
    std::string Delimiters;
    int Count = 0;
    int MaxRun = 0;
    std::vector<TFieldBounds> Fields;
};

// Field N of S (N = 0: the last field); empty when there is no such field.
std::string ExtractField(const std::string &S, const std::string &Delimiters, int N, int MaxRun);

// 1-based position of the first character of S that is not in Skip; failing
// that, of the first that is in Stop; 0 when neither exists.
int FindCharOutside(const std::string &S, const std::string &Skip, const std::string &Stop);
