/*
 * Sorts a time-cycle file's lines into comments, blanks and records, cuts bytes into lines and
 * lines into values, and names records for messages. LineSplitter fills two vectors its caller
 * owns, adding to both together so that a line and its end share an index. It carries an
 * unfinished line and a closing CR from one Feed to the next, so Finish must follow the last Feed,
 * or a last line without an end is lost. SplitLines runs that same sequence over text in memory.
 */
#include "cyclerules.h"

#include <QString>

#include <algorithm>
#include <cstring>

const std::array<const char *, 23> WeatherTable = {
    "EXTRASUNNY_LA",      "SUNNY_LA",
    "EXTRASUNNY_SMOG_LA", "SUNNY_SMOG_LA",
    "CLOUDY_LA",          "SUNNY_SF",
    "EXTRASUNNY_SF",      "CLOUDY_SF",
    "RAINY_SF",           "FOGGY_SF",
    "SUNNY_VEGAS",        "EXTRASUNNY_VEGAS",
    "CLOUDY_VEGAS",       "EXTRASUNNY_COUNTRYSIDE",
    "SUNNY_COUNTRYSIDE",  "CLOUDY_COUNTRYSIDE",
    "RAINY_COUNTRYSIDE",  "EXTRASUNNY_DESERT",
    "SUNNY_DESERT",       "SANDSTORM_DESERT",
    "UNDERWATER",         "EXTRACOLOURS_1",
    "EXTRACOLOURS_2",
};

const std::array<const char *, 8> TimeTable = {
    "Midnight", "5AM", "6AM", "7AM", "Midday", "7PM", "8PM", "10PM",
};

std::string RecordName(int weather, int time)
{
    // at() throws std::out_of_range for a bad address; time 0 gives -1, which the cast turns into
    // a huge index.
    return std::string(WeatherTable.at(static_cast<std::size_t>(weather))) + " / "
           + TimeTable.at(static_cast<std::size_t>(time - 1));
}

std::string NoRecordText(int recordCount, std::string_view name)
{
    std::string text = "No record";
    if (!name.empty())
        text.append(" ").append(name);
    return text + ": the file has " + std::to_string(recordCount)
           + (recordCount == 1 ? " record" : " records");
}

LineKind KindOfLine(std::string_view line)
{
    // A memchr per line, not a byte set per line: the rule runs on every
    // line at every record lookup.
    if (line.find('/') != std::string_view::npos)
        return LineKind::Comment;
    // Also true for an empty line, which therefore counts as Blank.
    if (std::all_of(line.begin(), line.end(), IsBlank))
        return LineKind::Blank;
    return LineKind::Data;
}

std::string_view LineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::None:
        return {};
    case LineEnd::CrLf:
        return "\r\n";
    case LineEnd::Lf:
        return "\n";
    case LineEnd::Cr:
        return "\r";
    }
    return {};
}

namespace {

// Gives end, not null, when c is absent, so that Feed can take the nearer of two results with
// std::min.
const char *Find(const char *p, const char *end, char c)
{
    const void *hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit != nullptr ? static_cast<const char *>(hit) : end;
}

} // namespace

void LineSplitter::Take(const char *p, const char *lineEnd, LineEnd how)
{
    if (Pending.empty()) {
        Lines.emplace_back(p, lineEnd);
    } else {
        Pending.append(p, lineEnd);
        Lines.push_back(std::move(Pending));
        // A moved-from string has no promised content, and the next Take relies on Pending being
        // empty.
        Pending = std::string();
    }
    Ends.push_back(how);
}

void LineSplitter::Feed(const char *p, const char *end)
{
    // The line was already stored when its CR ended the last piece, so only its end changes: "a\r"
    // then "\nb" gives "a" with CrLf and leaves "b" pending.
    if (AfterCR && p < end && *p == '\n') {
        Ends.back() = LineEnd::CrLf;
        ++p;
    }
    AfterCR = false;
    // Each search resumes where it last stopped, so a piece with only one
    // kind of line end is still scanned once.
    const char *nextLF = nullptr;
    const char *nextCR = nullptr;
    while (p < end) {
        if (nextLF == nullptr || nextLF < p)
            nextLF = Find(p, end, '\n');
        if (nextCR == nullptr || nextCR < p)
            nextCR = Find(p, end, '\r');
        const char *lineEnd = std::min(nextLF, nextCR);
        // Neither end is in the rest of the piece. The tail is appended, not assigned, because a
        // long line may span several pieces.
        if (lineEnd == end) {
            Pending.append(p, end);
            return;
        }
        const char *start = p;
        p = lineEnd + 1;
        if (*lineEnd == '\n') {
            Take(start, lineEnd, LineEnd::Lf);
        } else if (p < end && *p == '\n') {
            Take(start, lineEnd, LineEnd::CrLf);
            ++p;
        } else {
            // An LF at the start of the next piece makes it CR LF yet.
            Take(start, lineEnd, LineEnd::Cr);
            AfterCR = p == end;
        }
    }
}

void LineSplitter::Finish()
{
    if (!Pending.empty()) {
        Lines.push_back(std::move(Pending));
        Pending = std::string();
        Ends.push_back(LineEnd::None);
    }
    AfterCR = false;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::vector<LineEnd> ends;
    LineSplitter splitter(lines, ends);
    splitter.Feed(text.data(), text.data() + text.size());
    splitter.Finish();
    return lines;
}

// The views point into text's bytes, which must outlive them.
std::vector<std::string_view> SplitValues(std::string_view text)
{
    std::vector<std::string_view> values;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        // Trailing blanks leave i at start, and must not yield an empty value.
        if (i > start)
            values.push_back(text.substr(start, i - start));
    }
    return values;
}

// Only the last blank of a run can write Sep: " a \t b " with "," becomes ",a,b".
std::string CollapseBlanks(const std::string &S, const std::string &Sep)
{
    std::string result;
    result.reserve(S.size());
    const std::size_t size = S.size();
    for (std::size_t p = 0; p < size; ++p) {
        if (!IsBlank(S[p]))
            result += S[p];
        else if (p + 1 < size && !IsBlank(S[p + 1]))
            result += Sep;
    }
    return result;
}

std::string CollapsedRecord(std::string_view line)
{
    const auto first = std::find_if_not(line.begin(), line.end(), IsBlank);
    return CollapseBlanks(std::string(first, line.end()), " ");
}

QString TextOfBytes(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A character outside Latin-1 has no byte of its own and is lost.
std::string BytesOfText(const QString &text)
{
    return text.toLatin1().toStdString();
}
