#pragma once

// The time-cycle file's own rules, for everything that reads it: the file
// itself, text pasted from it, the day's view of it. What a line is, which
// lines hold records, how a record's values are told apart, and what the
// records are called. A rule written twice would drift apart, and pasted text
// must read exactly as the file does.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Declared, not included: QtCore's headers define `slots` as a keyword, and
// the core names its variables so.
class QString;

// The selection lists' entries, in the order records appear in the file.
extern const std::array<const char *, 23> WeatherTable;
extern const std::array<const char *, 8> TimeTable;

// "RAINY_SF / 7PM", as the window names a record. weather is 0-based, time
// 1..8.
std::string RecordName(int weather, int time);

// Why there is nothing at an address: "No record RAINY_SF / 7PM: the file has
// 34 records". Without a name ("No record: the file has 34 records") where
// the record is named otherwise.
std::string NoRecordText(int recordCount, std::string_view name = {});

// Values are separated by blanks, and only by these.
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Any '/' makes a comment line, wherever it stands. Files commonly leave an
// empty line (or one of stray blanks) after the header or between weathers;
// counting it as a record would shift every record after it by one, so it is
// layout like a comment. Every other line holds one record.
enum class LineKind { Comment, Blank, Data };

LineKind KindOfLine(std::string_view line);

inline bool HoldsRecord(std::string_view line)
{
    return KindOfLine(line) == LineKind::Data;
}

// How a line ended in the file. None only for a last line that had no end.
enum class LineEnd : unsigned char { None, CrLf, Lf, Cr };

std::string_view LineEndBytes(LineEnd end);

// Splits bytes into lines as they arrive, in pieces of any size. A line ends
// at CR LF, LF or CR, so a CR at the end of one piece may pair with an LF at
// the start of the next. Each line's end is kept beside it, so the lines and
// their ends give back every byte.
class LineSplitter {
public:
    LineSplitter(std::vector<std::string> &lines, std::vector<LineEnd> &ends) : Lines(lines), Ends(ends) {}

    void Feed(const char *p, const char *end);
    // A last line without a line end still counts; a line end at the very
    // end starts no further line.
    void Finish();

private:
    void Take(const char *p, const char *lineEnd, LineEnd how);

    std::vector<std::string> &Lines;
    std::vector<LineEnd> &Ends;
    std::string Pending;
    bool AfterCR = false;
};

// The text's lines, split as a file's are, without their ends.
std::vector<std::string> SplitLines(std::string_view text);

// The text's values: its maximal runs of non-blanks.
std::vector<std::string_view> SplitValues(std::string_view text);

// Every run of blanks followed by a non-blank becomes one Sep, including a
// run at the start; a run at the end disappears.
std::string CollapseBlanks(const std::string &S, const std::string &Sep);

// A data line as the record codec reads it: leading blanks dropped (an indent
// is layout, not an empty first value), other blank runs collapsed to single
// spaces.
std::string CollapsedRecord(std::string_view line);

// The file's bytes as text and back, one character per byte: no character set
// is assumed, so every byte shows and comes back as it was.
QString TextOfBytes(std::string_view bytes);
std::string BytesOfText(const QString &text);
