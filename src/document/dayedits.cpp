/*
 * Turns a change to one value, or to one series across a whole weather, into an EditStep without
 * touching the document. Each builder decodes the record into slots, alters one slot, and has
 * RecordStep encode the slots and pair the new line with the old one; the caller then applies the
 * step. Number edits go through PutValue whether the text was typed, nudged or shifted. The
 * functions at the end do the arithmetic on written numbers, so that a value keeps its decimal
 * places.
 */
#include "dayedits.h"

#include "cycledocument.h"
#include "errors.h"
#include "recordcodec.h"
#include "recordedits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Text from the clipboard may end in a line break.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Runs of separators count as one and those at either end give no word, so blank text gives an
// empty list. The words are copies, which lets PutValue overwrite the string they came from.
std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        if (i > start)
            words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

std::string Joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

const RecordSlot &SlotOf(int slot)
{
    return SlotTable.at(static_cast<std::size_t>(slot));
}

std::string WeatherName(int weather)
{
    return WeatherTable.at(static_cast<std::size_t>(weather));
}

// "Far Clip at 6AM of SUNNY_LA".
std::string ValueName(const std::string &what, int weather, int time)
{
    // Times count from 1 but the table from 0. A time of 0 would turn into a huge index, which
    // at() refuses with std::out_of_range.
    return what + " at " + TimeTable.at(static_cast<std::size_t>(time - 1)) + " of " + WeatherName(weather);
}

bool IsGroup(const DayModel::Series &series)
{
    return SlotOf(series.Slot).Kind == SlotKind::TextGroup;
}

// The step that puts the slots in place of the record's line; no lines when
// they encode as the line's own values.
EditStep RecordStep(const CycleDocument &doc, int weather, int time, const SlotValues &slots,
                    std::string name)
{
    EditStep step{std::move(name), weather, time, {}};
    // The record has to exist, as the index is taken straight from the optional. It is also the
    // line's position in CycleLines, whose text becomes Before, the state the history expects to
    // find when it applies the step.
    const int index = *doc.FindRecordLine(weather, time);
    if (std::optional<std::string> line = RewriteRecordLine(doc.GetRecordLine(weather, time), slots))
        step.Lines.push_back({index, doc.CycleLines[static_cast<std::size_t>(index)], std::move(*line)});
    return step;
}

// The series' own value in the slots, or empty when the record lacks it.
std::optional<std::string> ValueOf(const SlotValues &slots, const DayModel::Series &series)
{
    const std::vector<std::string> words =
        Words(std::get<std::string>(slots.at(static_cast<std::size_t>(series.Slot))));
    const auto index = static_cast<std::size_t>(series.Index);
    // A group may hold fewer words than its slot has fields: with "255 128", index 1 gives "128"
    // and index 2 gives nothing.
    if (index >= words.size())
        return std::nullopt;
    return words[index];
}

// The slots with the series' value replaced by `text`. A single value takes
// the text as the form's box would, to be judged by the codec; one of a
// group must stay one value, or the values after it would move.
void PutValue(SlotValues &slots, const DayModel::Series &series, const std::string &text, int weather,
              int time)
{
    auto &slot = std::get<std::string>(slots.at(static_cast<std::size_t>(series.Slot)));
    if (!IsGroup(series)) {
        slot = text;
        return;
    }
    std::vector<std::string> words = Words(slot);
    const auto index = static_cast<std::size_t>(series.Index);
    // Tested before the new text is looked at, so a short group is refused rather than padded to
    // reach the index.
    if (index >= words.size())
        throw EditError("No " + SeriesName(series) + " in record " + RecordName(weather, time) + ": it holds "
                        + std::to_string(words.size()) + " " + SlotCaption(series.Slot) + " values");
    const std::vector<std::string> value = Words(text);
    if (value.size() != 1)
        throw FieldValueError(SeriesName(series) + ": needs exactly one value", series.Slot);
    // The other words keep their text, but the group is joined again with single blanks: "10 20 30
    // 40" with "25" at index 1 becomes "10 25 30 40".
    words[index] = value.front();
    slot = Joined(words);
}

} // namespace

std::string SeriesName(const DayModel::Series &series)
{
    std::string name = SlotCaption(series.Slot);
    if (IsGroup(series))
        name += ' ' + std::to_string(series.Index + 1);
    return name;
}

EditStep SetColourStep(const CycleDocument &doc, int weather, int time, int slot, ColourValue colour)
{
    SlotValues slots = RecordSlots(doc, weather, time);
    // The low 24 bits, three components of 8 bits, are kept: 0xFF102030 is stored as 0x102030. The
    // slot must be a colour row, since the assignment replaces whatever kind of value it held.
    slots.at(static_cast<std::size_t>(slot)) = colour & 0xFFFFFFU;
    return RecordStep(doc, weather, time, slots, ValueName(SlotCaption(slot), weather, time));
}

EditStep SetNumberStep(const CycleDocument &doc, int weather, int time, const DayModel::Series &series,
                       const std::string &text)
{
    SlotValues slots = RecordSlots(doc, weather, time);
    PutValue(slots, series, text, weather, time);
    return RecordStep(doc, weather, time, slots, ValueName(SeriesName(series), weather, time));
}

EditStep NudgeStep(const CycleDocument &doc, int weather, int time, const DayModel::Series &series, int units)
{
    SlotValues slots = RecordSlots(doc, weather, time);
    const std::optional<std::string> own = ValueOf(slots, series);
    // A value the record lacks and one that is no number both end as empty text and meet the same
    // refusal; the message quotes the value only when there is one.
    const std::string moved = own ? NudgedValue(*own, units) : std::string();
    if (moved.empty())
        throw EditError(ValueName(SeriesName(series), weather, time) + " is not a number"
                        + (own ? ": " + *own : std::string()));
    PutValue(slots, series, moved, weather, time);
    return RecordStep(doc, weather, time, slots, ValueName(SeriesName(series), weather, time));
}

EditStep ShiftSeriesStep(const CycleDocument &doc, int weather, const DayModel::Series &series, double delta,
                         int places)
{
    EditStep step{SeriesName(series) + " moved at every time of " + WeatherName(weather), weather, 0, {}};
    for (int time = 1; time <= static_cast<int>(TimeTable.size()); ++time) {
        SlotValues slots = RecordSlots(doc, weather, time);
        const std::optional<std::string> own = ValueOf(slots, series);
        const std::optional<double> value = own ? ReadNumber(*own) : std::nullopt;
        if (!value)
            continue;
        // Taking the larger count keeps the move from being rounded away: "0.5" moved by 0.23 with
        // 2 places becomes "0.73", where its own single place would give "0.7". A value with 3
        // places keeps all 3.
        PutValue(slots, series, FormatValue(*value + delta, std::max(places, DecimalPlaces(*own))), weather,
                 time);
        // The inner step needs no name, as just its lines are taken over. Each time has its own
        // record, so no line index comes up twice.
        EditStep record = RecordStep(doc, weather, time, slots, {});
        step.Lines.insert(step.Lines.end(), record.Lines.begin(), record.Lines.end());
    }
    return step;
}

int DecimalPlaces(std::string_view value)
{
    if (!IsNumber(value))
        return 0;
    const std::size_t exponent = value.find_first_of("eE");
    const std::string_view mantissa = value.substr(0, exponent);
    const std::size_t point = mantissa.find('.');
    int places = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    if (exponent != std::string_view::npos) {
        std::string_view power = value.substr(exponent + 1);
        // std::from_chars accepts a leading minus but no plus, so "1e+2" would fail without this.
        if (!power.empty() && power.front() == '+')
            power.remove_prefix(1);
        int shift = 0;
        const auto [end, error] = std::from_chars(power.data(), power.data() + power.size(), shift);
        // An exponent past an int's range is no spelling a file uses.
        if (error != std::errc() || end != power.data() + power.size())
            return 0;
        // A negative exponent adds places and a positive one takes them away: "1.25e1" is 12.5, so
        // 2 - 1 = 1, while "5e3" gives -3, raised to 0.
        places = std::clamp(places - shift, 0, 15);
    }
    return places;
}

std::string FormatValue(double value, int places)
{
    std::array<char, 64> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, places);
    if (error != std::errc())
        return std::to_string(value);
    std::string text(buffer.data(), end);
    // A small negative value can round to zero and keep its sign: -0.004 with 2 places is written
    // "-0.00" and becomes "0.00". Another digit, as in "-0.01", keeps the minus.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string NudgedValue(std::string_view value, int units)
{
    const std::optional<double> number = ReadNumber(value);
    if (!number)
        return {};
    const int places = DecimalPlaces(value);
    // The unit is 10 to the power of -places, and rounding to those places drops the binary
    // residue of the sum. An exponent is not kept: "2.5E-2" has 3 places, so one unit up gives
    // "0.026".
    return FormatValue(*number + units * std::pow(10.0, -places), places);
}

ColourValue ColourFromText(const std::string &text, int slot)
{
    const std::vector<std::string> words = Words(text);
    const std::string where = "Clipboard's " + SlotCaption(slot);
    if (words.size() != 3)
        throw EditError(where + ": needs three whole numbers, not " + std::to_string(words.size())
                        + " values");
    // The codec's error is replaced by one that names the slot, so a wrong count and a wrong
    // number reach the caller as the same type.
    try {
        return RgbTextToColor(words[0], words[1], words[2]);
    } catch (const ConversionError &) {
        throw EditError(where + ": needs whole numbers");
    }
}
