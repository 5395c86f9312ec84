/*
 * Finds where two cycle documents differ, record by record, and builds edit steps that carry the
 * other document's values into this one. A locator passes over a document once and maps weather
 * and time to a line. Both lines are then decoded into slots and compared by value, and the result
 * goes into a grid with one cell per address. The steps go through the same locating, decoding and
 * comparing, then have the line rewritten. They only describe replacements: no document is changed
 * here. What cannot be read is a problem text in the grid, but an EditError when one record or
 * weather is taken.
 */
#include "cyclecomparison.h"

#include "errors.h"
#include "recordedits.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr int FewestValues = 48;

// from_chars, unlike strtod, ignores the locale (Qt sets the user's on Unix,
// where a decimal comma would make "0.5" stop at the point) but takes no '+'.
std::optional<double> NumberOf(std::string_view value)
{
    if (!IsNumber(value))
        return std::nullopt;
    if (value.front() == '+')
        value.remove_prefix(1);
    double number = 0;
    const char *end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // Text left over after the number, or a number outside the range of double, gives nothing;
    // SameValue then has only the spelling to go by.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// Weathers count from 0 and times from 1, so with eight times weather 11, time 5 is 11 * 8 + 5 - 1
// = 92. Nothing is checked here: a time of 9 would land on the next weather's first cell, so
// callers keep to the tables' ranges. NextDifference undoes this sum and must change with it.
std::size_t CellIndex(int weather, int time)
{
    return static_cast<std::size_t>(weather * CycleComparison::Times + time - 1);
}

// The replacement that takes the differing slots of the other record (all of
// them, or only `onlySlot`) into this record; nothing when the line keeps its
// values.
std::optional<LineReplacement> TakeInto(const RecordLocator &mine, const RecordLocator &other,
                                        const std::string &otherName, int weather, int time,
                                        std::optional<int> onlySlot)
{
    // This file must already have a line at the address, since a replacement can only stand in for
    // an existing line; none is added.
    const std::optional<int> found = mine.Find(weather, time);
    if (!found)
        throw EditError(mine.Missing(weather, time));
    const int index = *found;
    const ComparedRecord theirs = ReadComparedRecord(other, weather, time);
    if (!theirs.Problem.empty())
        throw EditError(otherName + ": " + theirs.Problem);
    const ComparedRecord own = ReadComparedRecord(mine, weather, time);

    // If this file's own record cannot be read, all the other's slots are taken. Otherwise this
    // start is replaced below by the record's own slots.
    SlotValues slots = theirs.Values;
    if (own.Problem.empty()) {
        // Values alike in number keep this file's spelling of them.
        const RecordComparison compared = CompareRecords(own.Values, theirs.Values);
        slots = own.Values;
        // A slot is taken whole even if just one of its values differs: "1.0 3" against "1 4"
        // becomes "1 4", the 1.0 losing its spelling too.
        for (std::size_t row = 0; row < slots.size(); ++row) {
            if (compared.DifferingSlots[row] && (!onlySlot || static_cast<std::size_t>(*onlySlot) == row))
                slots[row] = theirs.Values[row];
        }
    } else if (onlySlot) {
        // One value cannot go into a record whose others are unknown.
        throw EditError(own.Problem);
    }

    // The replacement carries the line exactly as the document holds it, spacing included, while
    // the rewriting works from the collapsed text.
    const std::string &before = mine.Document().CycleLines[static_cast<std::size_t>(index)];
    try {
        std::optional<std::string> after = RewriteRecordLine(mine.Line(weather, time), slots);
        if (!after)
            return std::nullopt;
        return LineReplacement{index, before, std::move(*after)};
    } catch (const FieldValueError &error) {
        throw EditError(otherName + "'s " + RecordName(weather, time) + ' ' + error.Message());
    }
}

} // namespace

// The line positions are gathered once, here, so one locator serves a whole grid without searching
// the file again for each record. They stay as found: after lines are added or removed, a new
// locator is needed.
RecordLocator::RecordLocator(const CycleDocument &doc)
    : Doc(doc), Lines(doc.RecordLineIndexes(CycleComparison::Weathers * std::size_t{CycleComparison::Times}))
{
}

std::optional<int> RecordLocator::Find(int weather, int time) const
{
    if (weather < 0 || weather >= CycleComparison::Weathers || time < 1 || time > CycleComparison::Times)
        return std::nullopt;
    // Records are found by counting data lines, not by reading the weather's name. In a file with
    // 100 of them the first address without a line is weather 12, time 5, as 12 * 8 + 5 - 1 = 100.
    const std::size_t data = CellIndex(weather, time);
    if (data >= Lines.size())
        return std::nullopt;
    return Lines[data];
}

// An empty string stands for an address without a line, and ReadComparedRecord relies on that.
std::string RecordLocator::Line(int weather, int time) const
{
    const std::optional<int> index = Find(weather, time);
    return index ? CollapsedRecord(Doc.CycleLines[static_cast<std::size_t>(*index)]) : std::string();
}

std::string RecordLocator::Missing(int weather, int time) const
{
    // An address of the tables misses only past the file's last data line,
    // and then the pass, which stops at the tables' last address, has
    // counted every data line there is.
    return NoRecordText(static_cast<int>(Lines.size()), RecordName(weather, time));
}

ComparedRecord ReadComparedRecord(const CycleDocument &doc, int weather, int time)
{
    return ReadComparedRecord(RecordLocator(doc), weather, time);
}

// Does not throw for a missing, short or undecodable record but says so in Problem. Callers must
// look there first: when decoding stops midway, Values holds only the slots delivered until then.
ComparedRecord ReadComparedRecord(const RecordLocator &records, int weather, int time)
{
    ComparedRecord read;
    const std::string line = records.Line(weather, time);
    if (line.empty()) {
        read.Problem = records.Missing(weather, time);
        return read;
    }
    const std::string unread = UnreadRecordText(weather, time, "");
    // Colours come last but one; a shorter record would only fail on an
    // empty component, which tells the user nothing.
    // GetRecordLine leaves single spaces between values and none around them.
    if (const auto count = static_cast<int>(std::count(line.begin(), line.end(), ' ')) + 1;
        count < FewestValues) {
        read.Problem = unread + "it has " + std::to_string(count) + " values, not 48 to 52";
        return read;
    }
    try {
        DecodeRecord(line, [&read](int slot, const SlotValue &value) {
            read.Values[static_cast<std::size_t>(slot)] = value;
        });
    } catch (const ConversionError &error) {
        read.Problem = unread + error.Message();
    }
    return read;
}

// Equal text is enough, so values that are no numbers can still match. Otherwise both must be
// numbers of exactly the same value: "1.0" and "1" are alike, "0.5" and "0.51" are not.
bool SameValue(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    const std::optional<double> x = NumberOf(a);
    const std::optional<double> y = NumberOf(b);
    return x && y && *x == *y;
}

// Both records must have been read without a problem, as std::get throws when a slot doesn't hold
// the type its kind calls for.
RecordComparison CompareRecords(const SlotValues &mine, const SlotValues &other)
{
    RecordComparison result;
    result.Kind = RecordComparison::State::Same;
    for (std::size_t row = 0; row < SlotTable.size(); ++row) {
        int differing = 0;
        if (SlotTable[row].Kind == SlotKind::Colour) {
            // Each colour component counts as a value of its own: 10 20 30 against 10 21 31 adds
            // 2. The top byte is left out, since it is no part of the colour.
            const ColourValue a = std::get<ColourValue>(mine[row]);
            const ColourValue b = std::get<ColourValue>(other[row]);
            for (const int shift : {0, 8, 16})
                differing += ((a >> shift) & 0xFFU) != ((b >> shift) & 0xFFU) ? 1 : 0;
        } else {
            const std::vector<std::string_view> a = SplitValues(std::get<std::string>(mine[row]));
            const std::vector<std::string_view> b = SplitValues(std::get<std::string>(other[row]));
            // Values are paired by position up to the longer list, and one without a partner
            // counts as differing: "1 2" against "1" adds 1.
            for (std::size_t n = 0; n < std::max(a.size(), b.size()); ++n)
                differing += n < a.size() && n < b.size() && SameValue(a[n], b[n]) ? 0 : 1;
        }
        result.DifferingSlots[row] = differing > 0;
        result.DifferingValues += differing;
    }
    if (result.DifferingValues > 0)
        result.Kind = RecordComparison::State::Differs;
    return result;
}

CycleComparison::CycleComparison(std::string mineName, std::string otherName)
    : Mine(std::move(mineName)), Other(std::move(otherName))
{
}

void CycleComparison::CompareAll(const CycleDocument &mine, const CycleDocument &other)
{
    CompareAll(RecordLocator(mine), RecordLocator(other));
}

void CycleComparison::CompareAll(const RecordLocator &mine, const RecordLocator &other)
{
    for (int weather = 0; weather < Weathers; ++weather) {
        for (int time = 1; time <= Times; ++time)
            Cells[CellIndex(weather, time)] = CompareAt(mine, other, weather, time);
    }
    Count();
}

// Replaces one weather's cells and leaves the others as the last comparison set them, so
// CompareAll has to come first for the grid to be complete. The weather must be one of the
// table's, as the cells are indexed unchecked.
void CycleComparison::CompareWeather(const CycleDocument &mine, const CycleDocument &other, int weather)
{
    const RecordLocator mineRecords(mine);
    const RecordLocator otherRecords(other);
    for (int time = 1; time <= Times; ++time)
        Cells[CellIndex(weather, time)] = CompareAt(mineRecords, otherRecords, weather, time);
    Count();
}

const RecordComparison &CycleComparison::At(int weather, int time) const
{
    return Cells.at(CellIndex(weather, time));
}

// Walks the grid in file order and wraps at both ends. The starting cell is looked at last, so it
// is returned when it holds the only difference; nothing is returned when no cell differs.
std::optional<CycleComparison::Address> CycleComparison::NextDifference(int weather, int time,
                                                                        bool forward) const
{
    const int cells = static_cast<int>(Cells.size());
    // A negative weather means no starting cell: forward begins at cell 0, backward at the last
    // one.
    int index = weather < 0 ? (forward ? -1 : cells) : static_cast<int>(CellIndex(weather, time));
    for (int step = 0; step < cells; ++step) {
        // Adding the cell count keeps the remainder from going negative: back from cell 0 of 184
        // gives (-1 + 184) % 184 = 183.
        index = ((forward ? index + 1 : index - 1) + cells) % cells;
        if (Cells[static_cast<std::size_t>(index)].Kind == RecordComparison::State::Differs)
            return Address{index / Times, index % Times + 1};
    }
    return std::nullopt;
}

RecordComparison CycleComparison::CompareAt(const RecordLocator &mine, const RecordLocator &other,
                                            int weather, int time) const
{
    const ComparedRecord own = ReadComparedRecord(mine, weather, time);
    const ComparedRecord theirs = ReadComparedRecord(other, weather, time);
    if (own.Problem.empty() && theirs.Problem.empty())
        return CompareRecords(own.Values, theirs.Values);
    RecordComparison missing;
    // The pairs hold pointers, so no text is copied, and both files' problems are listed, this
    // file's first, each on its own line.
    for (const auto &[name, problem] : {std::pair(&Mine, &own.Problem), std::pair(&Other, &theirs.Problem)}) {
        if (problem->empty())
            continue;
        if (!missing.Problem.empty())
            missing.Problem += '\n';
        missing.Problem += *name + ": " + *problem;
    }
    return missing;
}

// Counts the whole grid afresh, so cells that are overwritten cannot leave an old total behind.
// Records that could not be compared are not counted.
void CycleComparison::Count()
{
    Differing = 0;
    for (const RecordComparison &cell : Cells)
        Differing += cell.Kind == RecordComparison::State::Differs ? 1 : 0;
}

EditStep TakeRecordStep(const CycleDocument &mine, const CycleDocument &other, const std::string &otherName,
                        int weather, int time)
{
    // The step comes back without lines when the record would keep its values.
    EditStep step{"take of " + RecordName(weather, time) + " from " + otherName, weather, time, {}};
    if (std::optional<LineReplacement> line =
            TakeInto(RecordLocator(mine), RecordLocator(other), otherName, weather, time, std::nullopt))
        step.Lines.push_back(std::move(*line));
    return step;
}

EditStep TakeSlotStep(const CycleDocument &mine, const CycleDocument &other, const std::string &otherName,
                      int weather, int time, int slot)
{
    EditStep step{"take of " + RecordName(weather, time) + ' ' + SlotCaption(slot) + " from " + otherName,
                  weather,
                  time,
                  {}};
    if (std::optional<LineReplacement> line =
            TakeInto(RecordLocator(mine), RecordLocator(other), otherName, weather, time, slot))
        step.Lines.push_back(std::move(*line));
    return step;
}

// One record that is missing in either file, or unreadable in the other, throws and gives up the
// whole step, so a weather is never taken in part. Time 0 marks a step that belongs to no single
// time.
EditStep TakeWeatherStep(const CycleDocument &mine, const CycleDocument &other, const std::string &otherName,
                         int weather)
{
    EditStep step{"take of " + std::string(WeatherTable.at(static_cast<std::size_t>(weather))) + " from "
                      + otherName,
                  weather,
                  0,
                  {}};
    const RecordLocator mineRecords(mine);
    const RecordLocator otherRecords(other);
    for (int time = 1; time <= CycleComparison::Times; ++time) {
        if (std::optional<LineReplacement> line =
                TakeInto(mineRecords, otherRecords, otherName, weather, time, std::nullopt))
            step.Lines.push_back(std::move(*line));
    }
    return step;
}

EditStep TakeEveryDifferenceStep(const CycleDocument &mine, const CycleDocument &other,
                                 const std::string &otherName)
{
    EditStep step{"take of every difference from " + otherName, 0, 0, {}};
    const RecordLocator mineRecords(mine);
    const RecordLocator otherRecords(other);
    // This file's name may stay empty because it would only appear in problem texts, which are not
    // read here.
    CycleComparison comparison({}, otherName);
    comparison.CompareAll(mineRecords, otherRecords);
    for (int weather = 0; weather < CycleComparison::Weathers; ++weather) {
        for (int time = 1; time <= CycleComparison::Times; ++time) {
            // Passes over records that could not be compared as well as equal ones, so unlike
            // TakeWeatherStep a gap in either file doesn't stop the rest.
            if (comparison.At(weather, time).Kind != RecordComparison::State::Differs)
                continue;
            std::optional<LineReplacement> line =
                TakeInto(mineRecords, otherRecords, otherName, weather, time, std::nullopt);
            if (!line)
                continue;
            // The step takes the address of the first record it really changes; with no change at
            // all it stays at 0, 0.
            if (step.Lines.empty()) {
                step.Weather = weather;
                step.Time = time;
            }
            step.Lines.push_back(std::move(*line));
        }
    }
    return step;
}
