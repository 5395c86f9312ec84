#include "recordcodec.h"

#include "cyclerules.h"
#include "errors.h"
#include "strtools.h"

#include <optional>
#include <string_view>
#include <vector>

const std::array<RecordSlot, 25> SlotTable = {{
    {"Panel1", "Amb:", SlotKind::Colour, 1, 3},
    {"Panel2", "Amb_Obj:", SlotKind::Colour, 4, 3},
    {"Panel3", "Dir:", SlotKind::Colour, 7, 3},
    {"Panel4", "Sky Top:", SlotKind::Colour, 10, 3},
    {"Panel5", "Sky Bottom:", SlotKind::Colour, 13, 3},
    {"Panel6", "Sun Core:", SlotKind::Colour, 16, 3},
    {"Panel7", "Sun Corona:", SlotKind::Colour, 19, 3},
    {"Edit1", "Sun Size:", SlotKind::Text, 22, 1},
    {"Edit2", "Sprite Size:", SlotKind::Text, 23, 1},
    {"Edit3", "Sprite Bright:", SlotKind::Text, 24, 1},
    {"Edit4", "Shadow:", SlotKind::Text, 25, 1},
    {"Edit5", "Light Shadow:", SlotKind::Text, 26, 1},
    {"Edit6", "Pole Shadow:", SlotKind::Text, 27, 1},
    {"Edit7", "Far Clip:", SlotKind::Text, 28, 1},
    {"Edit8", "Fog St:", SlotKind::Text, 29, 1},
    {"Edit9", "Light On Ground:", SlotKind::Text, 30, 1},
    {"Panel8", "Low Clouds RGB:", SlotKind::Colour, 31, 3},
    {"Panel9", "Bottom Cloud RGB:", SlotKind::Colour, 34, 3},
    {"Panel10", "Water RGB Alpha:", SlotKind::Colour, 37, 3},
    {"Edit10", "Water Alpha:", SlotKind::Text, 40, 1},
    {"Edit11", "Alpha1:", SlotKind::Text, 41, 1},
    {"Panel11", "RGB1:", SlotKind::Colour, 42, 3},
    {"Edit12", "Alpha2:", SlotKind::Text, 45, 1},
    {"Panel12", "RGB2:", SlotKind::Colour, 46, 3},
    {"Edit13", "Cloud Alpha:", SlotKind::TextGroup, 49, 4},
}};

std::string SlotCaption(int slot)
{
    std::string caption = SlotTable.at(static_cast<std::size_t>(slot)).Caption;
    if (!caption.empty() && caption.back() == ':')
        caption.pop_back();
    return caption;
}

namespace {

// A value that would read back as something else: a blank splits it, a slash
// turns the whole line into a comment, a line break ends the line.
bool BreaksField(char c)
{
    return IsBlank(c) || c == '/' || c == '\r' || c == '\n';
}

bool IsSingleValue(std::string_view value)
{
    if (value.empty())
        return false;
    for (const char c : value) {
        if (BreaksField(c))
            return false;
    }
    return true;
}

std::string EncodeText(int row, const std::string &text)
{
    const RecordSlot &slot = SlotTable[static_cast<std::size_t>(row)];
    const std::vector<std::string_view> values = SplitValues(text);
    if (slot.Kind == SlotKind::Text) {
        if (values.size() != 1 || !IsSingleValue(values.front()))
            throw FieldValueError(std::string(slot.Caption) + " needs exactly one value", row);
        return std::string(values.front());
    }
    // Many files leave out the last cloud alphas (records of 51 or 48
    // values); the group keeps however many of them the record has.
    bool valid = values.size() <= static_cast<std::size_t>(slot.FieldCount);
    for (const std::string_view value : values)
        valid = valid && IsSingleValue(value);
    if (!valid)
        throw FieldValueError(std::string(slot.Caption) + " needs at most four values", row);
    std::string joined;
    for (const std::string_view value : values) {
        if (!joined.empty())
            joined += ' ';
        joined += value;
    }
    return joined;
}

// The values a text slot takes from a collapsed record line, as DecodeRecord
// would deliver them, without reading the colours (which may not decode).
std::vector<std::string> OwnValues(const TTextInfo &info, const RecordSlot &slot)
{
    std::vector<std::string> values;
    for (int n = slot.FirstField; n < slot.FirstField + slot.FieldCount && n <= info.Count; ++n) {
        if (std::string field = info.GetField(n); !field.empty())
            values.push_back(std::move(field));
    }
    return values;
}

// The number rule for the values the slots change: each text value that is
// not the one the line holds in its place must be a number.
void CheckChangedValues(const std::string &line, const SlotValues &slots)
{
    const TTextInfo info(line, " ", 1);
    for (std::size_t row = 0; row < SlotTable.size(); ++row) {
        const RecordSlot &slot = SlotTable[row];
        if (slot.Kind == SlotKind::Colour)
            continue;
        const std::vector<std::string> own = OwnValues(info, slot);
        const std::vector<std::string_view> values = SplitValues(std::get<std::string>(slots[row]));
        for (std::size_t n = 0; n < values.size(); ++n) {
            if ((n < own.size() && values[n] == own[n]) || IsNumber(values[n]))
                continue;
            if (slot.Kind == SlotKind::TextGroup)
                throw FieldValueError(std::string(slot.Caption) + " needs numbers", static_cast<int>(row));
            throw FieldValueError(std::string(slot.Caption) + " needs a number", static_cast<int>(row));
        }
    }
}

constexpr int RecordFieldCount = 52;

// What a collapsed record line holds after its last field the editor knows:
// values it does not show, but must not lose either.
std::string ExtraValues(const std::string &line)
{
    const TTextInfo info(line, " ", 1);
    if (info.Count <= RecordFieldCount)
        return {};
    return line.substr(static_cast<std::size_t>(info.GetBounds(RecordFieldCount + 1).Start - 1));
}

// The line's own values in the form EncodeRecord gives them, or nothing when
// they do not make a record the editor could have written.
std::optional<std::string> EncodedValuesOf(const std::string &line)
{
    SlotValues own;
    try {
        DecodeRecord(
            line, [&own](int slot, const SlotValue &value) { own[static_cast<std::size_t>(slot)] = value; });
        return EncodeRecord(own);
    } catch (const ConversionError &) {
        return std::nullopt;
    } catch (const FieldValueError &) {
        return std::nullopt;
    }
}

} // namespace

void DecodeRecord(const std::string &line,
                  const std::function<void(int slot, const SlotValue &value)> &deliver)
{
    // One split serves all 52 lookups; fields past the end read as empty.
    const TTextInfo info(line, " ", 1);
    auto field = [&info](int n) { return n <= info.Count ? info.GetField(n) : std::string(); };

    for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot) {
        const RecordSlot &layout = SlotTable[static_cast<std::size_t>(slot)];
        const int k = layout.FirstField;
        switch (layout.Kind) {
        case SlotKind::Colour:
            deliver(slot, SlotValue(RgbTextToColor(field(k), field(k + 1), field(k + 2))));
            break;
        case SlotKind::Text:
            deliver(slot, SlotValue(field(k)));
            break;
        case SlotKind::TextGroup: {
            std::string group = field(k);
            for (int n = k + 1; n < k + layout.FieldCount; ++n)
                group += ' ' + field(n);
            deliver(slot, SlotValue(std::move(group)));
            break;
        }
        }
    }
}

std::string EncodeRecord(const SlotValues &slots)
{
    std::string line;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const RecordSlot &layout = SlotTable[slot];
        const std::string text = layout.Kind == SlotKind::Colour
                                     ? ColorToRgbText(std::get<ColourValue>(slots[slot]))
                                     : EncodeText(static_cast<int>(slot), std::get<std::string>(slots[slot]));
        // Only an empty cloud-alpha group contributes nothing; it must not
        // leave a trailing blank behind.
        if (slot > 0 && !text.empty())
            line += ' ';
        line += text;
    }
    return line;
}

bool IsNumber(std::string_view value)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < value.size() && isDigit(value[i]))
            ++i;
        return i - start;
    };
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < value.size() && value[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
        ++i;
        if (i < value.size() && (value[i] == '+' || value[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == value.size();
}

bool SameRecord(const SlotValues &a, const SlotValues &b)
{
    for (std::size_t row = 0; row < SlotTable.size(); ++row) {
        if (SlotTable[row].Kind == SlotKind::Colour) {
            if (a[row] != b[row])
                return false;
        } else if (SplitValues(std::get<std::string>(a[row])) != SplitValues(std::get<std::string>(b[row]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> RewriteRecordLine(const std::string &line, const SlotValues &slots)
{
    std::string encoded = EncodeRecord(slots);
    // A record that was only looked at keeps its layout (indent, tabs,
    // columns) and its spelling of each value ("256", "$1F", "+5").
    if (EncodedValuesOf(line) == encoded)
        return std::nullopt;
    CheckChangedValues(line, slots);
    if (std::string extra = ExtraValues(line); !extra.empty()) {
        // Behind a short group the values after the 52nd would move into it
        // and be dropped by the next write-back.
        const RecordSlot &group = SlotTable.back();
        if (SplitValues(std::get<std::string>(slots.back())).size()
            != static_cast<std::size_t>(group.FieldCount))
            throw FieldValueError(std::string(group.Caption)
                                      + " needs exactly four values in a record of more than 52 values",
                                  static_cast<int>(SlotTable.size() - 1));
        encoded += ' ' + extra;
    }
    return encoded;
}
