/*
 * Decodes the eight records of a weather into numbers and colours, and interpolates between them
 * for any hour of the day. The constructor fills one TimeValues per time, from the document's line
 * or from the override, and notes a record it cannot decode as a gap instead of throwing. The
 * lookups then use SpanAt to find the two neighbouring times and mix their values. Colours and
 * Numbers are filled in the order of ColourSlots and NumberSeries, so a position in those lists is
 * also the index the lookups take.
 */
#include "daymodel.h"

#include "cycledocument.h"
#include "cyclerules.h"
#include "errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string_view>

namespace {

// The order matters beyond this list: SkyTopColour and SkyBottomColour are positions in it, so
// adding or moving a colour row of SlotTable ahead of them shifts what they name.
std::vector<int> FindColourSlots()
{
    std::vector<int> rows;
    for (std::size_t row = 0; row < SlotTable.size(); ++row) {
        if (SlotTable[row].Kind == SlotKind::Colour)
            rows.push_back(static_cast<int>(row));
    }
    return rows;
}

std::vector<DayModel::Series> FindNumberSeries()
{
    std::vector<DayModel::Series> series;
    for (std::size_t row = 0; row < SlotTable.size(); ++row) {
        const RecordSlot &slot = SlotTable[row];
        if (slot.Kind == SlotKind::Colour)
            continue;
        // A group of 4 fields gives four series with the same Slot and Index 0 to 3; a slot of
        // another kind gives one with Index 0.
        const int count = slot.Kind == SlotKind::TextGroup ? slot.FieldCount : 1;
        for (int index = 0; index < count; ++index)
            series.push_back({static_cast<int>(row), index});
    }
    return series;
}

// Red is the lowest byte: 0x102030 gives R 48, G 32 and B 16.
DayColour FromColourValue(ColourValue colour)
{
    return {static_cast<double>(colour & 0xFFU), static_cast<double>((colour >> 8) & 0xFFU),
            static_cast<double>((colour >> 16) & 0xFFU)};
}

DayModel::TimeValues FromSlots(const SlotValues &slots)
{
    DayModel::TimeValues values;
    for (const int row : DayModel::ColourSlots())
        values.Colours.push_back(
            FromColourValue(std::get<ColourValue>(slots[static_cast<std::size_t>(row)])));
    for (const DayModel::Series &series : DayModel::NumberSeries()) {
        const std::vector<std::string_view> words =
            SplitValues(std::get<std::string>(slots[static_cast<std::size_t>(series.Slot)]));
        const auto index = static_cast<std::size_t>(series.Index);
        // Numbers and Texts get an entry even when the word is absent or no number, or the later
        // series would slip to a wrong index. A word such as "abc" leaves the number empty but
        // keeps its text.
        values.Numbers.push_back(index < words.size() ? ReadNumber(words[index]) : std::nullopt);
        values.Texts.emplace_back(index < words.size() ? words[index] : std::string_view());
    }
    return values;
}

DayModel::TimeValues Decode(const CycleDocument &doc, int weather, int time)
{
    DayModel::TimeValues values;
    if (!doc.FindRecordLine(weather, time)) {
        values.Gap = NoRecordText(doc.RecordCount());
        return values;
    }
    SlotValues slots;
    try {
        DecodeRecord(doc.GetRecordLine(weather, time), [&slots](int slot, const SlotValue &value) {
            slots[static_cast<std::size_t>(slot)] = value;
        });
    } catch (const std::exception &error) {
        // A failure part way leaves some slots filled, but they are dropped and the gap's text
        // alone is returned. The program's own errors give their Message(), others their what().
        const auto *own = dynamic_cast<const QuorvaneError *>(&error);
        values.Gap = "Could not be read: " + (own != nullptr ? own->Message() : std::string(error.what()));
        return values;
    }
    return FromSlots(slots);
}

} // namespace

std::optional<double> ReadNumber(std::string_view value)
{
    if (!IsNumber(value))
        return std::nullopt;
    // std::from_chars takes no leading plus, so "+5" would otherwise be refused.
    if (value.front() == '+')
        value.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole text must be used up and the result be finite; a number beyond a double's range,
    // such as "1e999", gives an empty result.
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

TimeSpan SpanAt(double hour)
{
    double h = std::fmod(hour, 24.0);
    if (h < 0)
        h += 24.0;
    // Searching back from the last time ends at index 0 at the latest. For hour 9.5 it stops at 7,
    // the next time is 12, and the weight is 2.5 / 5 = 0.5.
    int from = static_cast<int>(TimeHours.size()) - 1;
    while (from > 0 && TimeHours[static_cast<std::size_t>(from)] > h)
        --from;
    const int to = (from + 1) % static_cast<int>(TimeHours.size());
    const double start = TimeHours[static_cast<std::size_t>(from)];
    // Midnight after 10PM counts as 24, not 0, or the span's length would be negative. Hour -1
    // wraps to 23 and lies halfway, (23 - 22) / (24 - 22) = 0.5.
    const double end = to == 0 ? 24.0 : TimeHours[static_cast<std::size_t>(to)];
    return {from, to, (h - start) / (end - start)};
}

DayColour Blend(const DayColour &a, const DayColour &b, double weight)
{
    const auto mix = [weight](double x, double y) { return x + (y - x) * weight; };
    return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

DayModel::DayModel(const CycleDocument &doc, int weather, const std::optional<Override> &record)
    : WeatherIndex(weather)
{
    for (int time = 1; time <= static_cast<int>(Times.size()); ++time) {
        auto &values = Times[static_cast<std::size_t>(time - 1)];
        // An override stands in for the line entirely: the document is not asked for that time, so
        // even a record that cannot be decoded shows the given values.
        values = record && record->Time == time ? FromSlots(record->Values) : Decode(doc, weather, time);
    }
}

const std::vector<int> &DayModel::ColourSlots()
{
    // The table is searched once, at the first call, and the returned reference stays valid until
    // the program ends.
    static const std::vector<int> rows = FindColourSlots();
    return rows;
}

const std::vector<DayModel::Series> &DayModel::NumberSeries()
{
    static const std::vector<Series> series = FindNumberSeries();
    return series;
}

std::optional<DayColour> DayModel::ColourAt(int colour, double hour) const
{
    const TimeSpan span = SpanAt(hour);
    const TimeValues &from = Time(span.From);
    const TimeValues &to = Time(span.To);
    const auto index = static_cast<std::size_t>(colour);
    // The gap is tested before the colours are read, because a gap's list is empty and at() would
    // throw.
    if (!from.Gap.empty())
        return std::nullopt;
    // Answered before the later time is looked at: at hour 6 a gap at 7AM does not matter, while
    // at 6.5 it leaves the result empty.
    if (span.Weight == 0)
        return from.Colours.at(index);
    if (!to.Gap.empty())
        return std::nullopt;
    return Blend(from.Colours.at(index), to.Colours.at(index), span.Weight);
}

std::optional<double> DayModel::NumberAt(int series, double hour) const
{
    const TimeSpan span = SpanAt(hour);
    const TimeValues &from = Time(span.From);
    const TimeValues &to = Time(span.To);
    const auto index = static_cast<std::size_t>(series);
    // The at() here also checks the index for the unchecked reads further down, as both lists have
    // one entry per series.
    if (!from.Gap.empty() || !from.Numbers.at(index))
        return std::nullopt;
    const double a = *from.Numbers[index];
    if (span.Weight == 0)
        return a;
    if (!to.Gap.empty() || !to.Numbers.at(index))
        return std::nullopt;
    return a + (*to.Numbers[index] - a) * span.Weight;
}

std::optional<DayModel::Range> DayModel::SeriesRange(int series) const
{
    std::optional<Range> range;
    for (const TimeValues &time : Times) {
        if (!time.Gap.empty())
            continue;
        const std::optional<double> value = time.Numbers.at(static_cast<std::size_t>(series));
        if (!value)
            continue;
        // The first number found sets both ends, so the range does not reach down to a zero that
        // no time holds. A single number gives equal ends, and none at all an empty result.
        if (!range)
            range = Range{*value, *value};
        range->Lowest = std::min(range->Lowest, *value);
        range->Highest = std::max(range->Highest, *value);
    }
    return range;
}

// Times count from 0 here, unlike in Override. The number alone changes: Texts keeps the value as
// the record wrote it, and the document is not touched.
void DayModel::SetNumber(int time, int series, double value)
{
    std::optional<double> &number =
        Times.at(static_cast<std::size_t>(time)).Numbers.at(static_cast<std::size_t>(series));
    if (number)
        number = value;
}
