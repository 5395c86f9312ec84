// Record codec, three properties picked by the first byte:
// - slots: any 25 slot values either encode, and then write back, read and
//   decode to themselves (colours to their low three bytes, texts trimmed,
//   Cloud Alpha's 0 to 4 values joined by single spaces and left out of the
//   line when there are none), or are refused with the error naming the first
//   slot that would not read back, or else the first that changes a value to
//   one that is not a number, leaving the document untouched;
// - line: any line decodes to the values its fields give, or stops at a
//   colour slot with the conversion error after delivering the slots before;
// - layout: a record line of 48 to 54 values in any blank layout, among
//   empty, blank and comment lines, is found as its record and reads as its
//   values; writing back slots that encode as its own values leaves it byte
//   for byte, other slots replace it with their single-spaced encoding
//   followed by its values after the 52nd, unless a value they change is not
//   a number (the line's own odd values pass unchecked).
//
// The expected encodings are built here from the file's layout, not by the
// codec: colours as three decimal low bytes, every value once, single spaces.

#include "cycledocument.h"
#include "edithistory.h"
#include "errors.h"
#include "fuzzcheck.h"
#include "recordcodec.h"
#include "recordedits.h"
#include "strtools.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int KnownFields = 52;

enum class WriteBackResult { NoRecord, Unchanged, Rewritten };

// The window's write-back: the step WriteBackStep builds, applied as the
// window applies it. NoRecord and Unchanged both build no step; which one it
// was shows in whether the address has a line.
WriteBackResult ApplyWriteBack(CycleDocument &doc, int weather, int time, const SlotValues &slots)
{
    std::optional<EditStep> step = WriteBackStep(doc, weather, time, slots);
    if (!step)
        return doc.FindRecordLine(weather, time) ? WriteBackResult::Unchanged : WriteBackResult::NoRecord;
    EditHistory history;
    history.Apply(doc, std::move(*step));
    return WriteBackResult::Rewritten;
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

std::vector<std::string> Words(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (IsBlankByte(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::string Join(const std::vector<std::string> &words)
{
    std::string joined;
    for (const std::string &word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

std::string ColourText(ColourValue colour)
{
    return std::to_string(colour & 0xFFU) + " " + std::to_string((colour >> 8) & 0xFFU) + " "
           + std::to_string((colour >> 16) & 0xFFU);
}

// The line a record of these slot texts is written as; an empty slot (only
// Cloud Alpha may be empty) adds nothing, not even a blank.
std::string RecordText(const std::array<std::string, 25> &slotTexts)
{
    std::vector<std::string> present;
    for (const std::string &text : slotTexts) {
        if (!text.empty())
            present.push_back(text);
    }
    return Join(present);
}

// What a text slot writes, or nothing when it cannot be written: each value
// must be free of the bytes that would end the field, the line or turn it
// into a comment; a single slot holds one value, Cloud Alpha up to four.
std::optional<std::string> WrittenText(const RecordSlot &slot, const std::string &text)
{
    const std::vector<std::string> words = Words(text);
    for (const std::string &word : words) {
        if (word.find_first_of("/\r\n") != std::string::npos)
            return std::nullopt;
    }
    if (slot.Kind == SlotKind::TextGroup ? words.size() > 4 : words.size() != 1)
        return std::nullopt;
    return Join(words);
}

// The number rule, written as a pattern rather than as the codec's scanner.
bool ReadsAsNumber(const std::string &value)
{
    static const std::regex number(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
    return std::regex_match(value, number);
}

// The message for the first text slot whose values differ in some place from
// `own` (the line's values for it) by a value that is not a number.
std::optional<std::string> NumberRefusal(const SlotValues &slots,
                                         const std::array<std::vector<std::string>, 25> &own)
{
    for (std::size_t n = 0; n < SlotTable.size(); ++n) {
        if (SlotTable[n].Kind == SlotKind::Colour)
            continue;
        const std::vector<std::string> words = Words(std::get<std::string>(slots[n]));
        for (std::size_t w = 0; w < words.size(); ++w) {
            if ((w < own[n].size() && words[w] == own[n][w]) || ReadsAsNumber(words[w]))
                continue;
            return std::string(SlotTable[n].Caption)
                   + (SlotTable[n].Kind == SlotKind::TextGroup ? " needs numbers" : " needs a number");
        }
    }
    return std::nullopt;
}

// The write-back of record (0, 1) is refused with `message` and changes nothing.
void CheckRefused(CycleDocument &doc, const SlotValues &slots, const std::string &message)
{
    const std::vector<std::string> before = doc.CycleLines;
    bool refused = false;
    try {
        ApplyWriteBack(doc, 0, 1, slots);
    } catch (const FieldValueError &error) {
        refused = error.Message() == message;
    }
    FUZZ_CHECK(refused);
    FUZZ_CHECK(doc.CycleLines == before);
}

// A number in one of the spellings the rule allows.
std::string Number(FuzzedDataProvider &input)
{
    static const std::array<const char *, 6> forms = {"", ".5", ".", "e3", "E-2", ".25e+1"};
    std::string number = input.ConsumeBool() ? "-" : "";
    number += std::to_string(input.ConsumeIntegral<std::uint16_t>());
    return number + forms.at(input.ConsumeIntegralInRange<std::size_t>(0, forms.size() - 1));
}

std::string Blanks(FuzzedDataProvider &input, int least = 0)
{
    std::string blanks;
    const int length = input.ConsumeIntegralInRange(least, 3);
    for (int i = 0; i < length; ++i)
        blanks += input.ConsumeBool() ? ' ' : '\t';
    return blanks;
}

// A value as a file may hold it: no blank, slash or line break, never empty.
std::string Value(FuzzedDataProvider &input)
{
    std::string value;
    for (const char c : input.ConsumeRandomLengthString(8)) {
        if (!IsBlankByte(c) && c != '/' && c != '\r' && c != '\n')
            value += c;
    }
    return value.empty() ? "0" : value;
}

void CheckSlots(FuzzedDataProvider &input)
{
    SlotValues slots;
    std::array<std::string, 25> written;
    int firstBad = -1;
    for (std::size_t n = 0; n < SlotTable.size(); ++n) {
        const RecordSlot &slot = SlotTable[n];
        if (slot.Kind == SlotKind::Colour) {
            const auto colour = input.ConsumeIntegral<ColourValue>();
            slots[n] = colour;
            written[n] = ColourText(colour);
            continue;
        }
        std::string text = Blanks(input);
        // Up to six pieces, so that Cloud Alpha also gets too many.
        const int pieces = slot.Kind == SlotKind::TextGroup ? input.ConsumeIntegralInRange(0, 6) : 1;
        for (int piece = 0; piece < pieces; ++piece) {
            if (piece > 0)
                text += input.ConsumeBool() ? " " : " \t ";
            text += input.ConsumeBool() ? Number(input) : input.ConsumeRandomLengthString(12);
        }
        text += Blanks(input);
        slots[n] = text;
        if (const std::optional<std::string> out = WrittenText(slot, text))
            written[n] = *out;
        else if (firstBad < 0)
            firstBad = static_cast<int>(n);
    }

    CycleDocument doc;
    doc.CycleLines = {"// weather, time", "previous record"};
    const std::vector<std::string> before = doc.CycleLines;

    if (firstBad >= 0) {
        const RecordSlot &bad = SlotTable[static_cast<std::size_t>(firstBad)];
        const std::string caption = bad.Caption;
        bool refused = false;
        try {
            ApplyWriteBack(doc, 0, 1, slots);
        } catch (const FieldValueError &error) {
            refused = true;
            const std::string message = error.what();
            if (bad.Kind == SlotKind::Text)
                FUZZ_CHECK(message == caption + " needs exactly one value");
            else if (Words(std::get<std::string>(slots[static_cast<std::size_t>(firstBad)])).size() > 4)
                FUZZ_CHECK(message == caption + " needs at most four values");
            else
                FUZZ_CHECK(message.starts_with(caption + " "));
        }
        FUZZ_CHECK(refused);
        FUZZ_CHECK(doc.CycleLines == before);
        return;
    }

    // An address without a data line changes nothing.
    FUZZ_CHECK(ApplyWriteBack(doc, 0, 2, slots) == WriteBackResult::NoRecord);
    FUZZ_CHECK(doc.CycleLines == before);

    // "previous record" holds no text values, so every one the slots give is
    // a change and must be a number.
    if (const std::optional<std::string> refusal = NumberRefusal(slots, {})) {
        CheckRefused(doc, slots, *refusal);
        return;
    }

    // "previous record" is no record the slots could give, so it is replaced.
    FUZZ_CHECK(ApplyWriteBack(doc, 0, 1, slots) == WriteBackResult::Rewritten);
    FUZZ_CHECK(doc.CycleLines.size() == 2 && doc.CycleLines[0] == before[0]);
    const std::string line = doc.CycleLines[1];
    FUZZ_CHECK(line == RecordText(written));
    FUZZ_CHECK(doc.GetRecordLine(0, 1) == line);

    int delivered = 0;
    SlotValues decoded;
    DecodeRecord(line, [&](int slot, const SlotValue &value) {
        FUZZ_CHECK(slot == delivered);
        const auto n = static_cast<std::size_t>(slot);
        if (SlotTable[n].Kind == SlotKind::Colour) {
            FUZZ_CHECK(std::get<ColourValue>(value) == (std::get<ColourValue>(slots[n]) & 0xFFFFFFU));
        } else if (SlotTable[n].Kind == SlotKind::Text) {
            FUZZ_CHECK(std::get<std::string>(value) == written[n]);
        } else {
            // Cloud Alpha may come back padded to its four fields; its
            // values are what counts.
            FUZZ_CHECK(Join(Words(std::get<std::string>(value))) == written[n]);
        }
        decoded[n] = value;
        ++delivered;
    });
    FUZZ_CHECK(delivered == 25);
    FUZZ_CHECK(EncodeRecord(decoded) == line);

    // Now that the line is what they encode to, neither the slots nor what
    // they read back as rewrite it.
    FUZZ_CHECK(ApplyWriteBack(doc, 0, 1, decoded) == WriteBackResult::Unchanged && doc.CycleLines[1] == line);
    FUZZ_CHECK(ApplyWriteBack(doc, 0, 1, slots) == WriteBackResult::Unchanged && doc.CycleLines[1] == line);
}

void CheckLine(const std::string &line)
{
    // One field at a time through the plain tokenizer, as the layout
    // describes each slot.
    const auto field = [&line](int n) { return ExtractField(line, " ", n, 1); };
    int delivered = 0;
    try {
        DecodeRecord(line, [&](int slot, const SlotValue &value) {
            FUZZ_CHECK(slot == delivered);
            const RecordSlot &layout = SlotTable[static_cast<std::size_t>(slot)];
            const int k = layout.FirstField;
            if (layout.Kind == SlotKind::Colour) {
                FUZZ_CHECK(std::get<ColourValue>(value)
                           == RgbTextToColor(field(k), field(k + 1), field(k + 2)));
            } else if (layout.Kind == SlotKind::Text) {
                FUZZ_CHECK(std::get<std::string>(value) == field(k));
            } else {
                FUZZ_CHECK(std::get<std::string>(value)
                           == field(k) + " " + field(k + 1) + " " + field(k + 2) + " " + field(k + 3));
            }
            ++delivered;
        });
        FUZZ_CHECK(delivered == 25);
    } catch (const ConversionError &error) {
        FUZZ_CHECK(delivered < 25);
        const RecordSlot &layout = SlotTable[static_cast<std::size_t>(delivered)];
        FUZZ_CHECK(layout.Kind == SlotKind::Colour);
        const int k = layout.FirstField;
        bool sameError = false;
        try {
            RgbTextToColor(field(k), field(k + 1), field(k + 2));
        } catch (const ConversionError &direct) {
            sameError = std::string(direct.what()) == error.what();
        }
        FUZZ_CHECK(sameError);
    }
}

std::string Hex(std::uint32_t bits, bool upper)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[bits % 16]);
        bits /= 16;
    } while (bits != 0);
    return text;
}

// One colour component in one of the notations a file may use for it, with
// the low byte it stands for; or, now and then, a value no notation accepts.
struct Component {
    std::string Text;
    std::optional<unsigned> LowByte;
};

Component MakeComponent(FuzzedDataProvider &input)
{
    const auto number = input.ConsumeIntegral<std::int32_t>();
    const auto bits = static_cast<std::uint32_t>(number);
    const unsigned low = bits & 0xFFU;
    const std::string zeros(input.ConsumeIntegralInRange<std::size_t>(0, 2), '0');
    switch (input.ConsumeIntegralInRange(0, 31)) {
    case 31:
        return {Value(input) + "z", std::nullopt};
    case 30:
    case 29: {
        const std::array<const char *, 5> prefixes = {"$", "0x", "0X", "x", "X"};
        const char *prefix = prefixes[input.ConsumeIntegralInRange<std::size_t>(0, prefixes.size() - 1)];
        return {prefix + zeros + Hex(bits, input.ConsumeBool()), low};
    }
    case 28:
        if (number >= 0)
            return {"+" + zeros + std::to_string(number), low};
        [[fallthrough]];
    default:
        if (number >= 0)
            return {zeros + std::to_string(number), low};
        return {std::to_string(number), low};
    }
}

void CheckLayout(FuzzedDataProvider &input)
{
    const int count = input.ConsumeIntegralInRange(KnownFields - 4, KnownFields + 2);

    // The values in field order, and what each slot should read as.
    std::vector<std::string> values;
    SlotValues own;
    std::array<std::string, 25> ownText;
    bool decodes = true;
    for (std::size_t n = 0; n < SlotTable.size(); ++n) {
        const RecordSlot &slot = SlotTable[n];
        if (slot.Kind == SlotKind::Colour) {
            ColourValue colour = 0;
            for (int c = 0; c < 3; ++c) {
                const Component component = MakeComponent(input);
                values.push_back(component.Text);
                decodes = decodes && component.LowByte.has_value();
                colour |= component.LowByte.value_or(0) << (8 * c);
            }
            own[n] = colour;
            ownText[n] = ColourText(colour);
        } else {
            const int fields = slot.Kind == SlotKind::Text ? 1 : count - (slot.FirstField - 1);
            std::vector<std::string> words(static_cast<std::size_t>(std::min(fields, slot.FieldCount)));
            for (std::string &word : words)
                word = Value(input);
            values.insert(values.end(), words.begin(), words.end());
            ownText[n] = Join(words);
            own[n] = ownText[n];
        }
    }
    std::string extras;
    while (static_cast<int>(values.size()) < count) {
        values.push_back(Value(input));
        extras += " " + values.back();
    }

    std::string line = Blanks(input);
    for (std::size_t v = 0; v < values.size(); ++v)
        line += (v > 0 ? Blanks(input, 1) : "") + values[v];
    line += Blanks(input);

    // Lines that hold no record before it, then one more record.
    CycleDocument doc;
    const int layoutLines = input.ConsumeIntegralInRange(0, 4);
    for (int n = 0; n < layoutLines; ++n) {
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            doc.CycleLines.push_back(Blanks(input));
            break;
        case 1: {
            const std::string indent = Blanks(input);
            doc.CycleLines.push_back(indent + "// " + Value(input));
            break;
        }
        default: {
            std::string comment = Value(input) + "/";
            comment += Blanks(input);
            doc.CycleLines.push_back(comment + Value(input));
            break;
        }
        }
    }
    const int index = static_cast<int>(doc.CycleLines.size());
    doc.CycleLines.push_back(line);
    doc.CycleLines.push_back(Blanks(input));
    doc.CycleLines.emplace_back("next record");
    const std::vector<std::string> before = doc.CycleLines;

    FUZZ_CHECK(doc.FindRecordLine(0, 1) == index);
    FUZZ_CHECK(doc.FindRecordLine(0, 2) == index + 2);
    FUZZ_CHECK(!doc.FindRecordLine(0, 3));
    FUZZ_CHECK(doc.GetRecordLine(0, 1) == Join(values));

    SlotValues decoded;
    int delivered = 0;
    bool converted = true;
    try {
        DecodeRecord(doc.GetRecordLine(0, 1), [&](int slot, const SlotValue &value) {
            decoded[static_cast<std::size_t>(slot)] = value;
            ++delivered;
        });
    } catch (const ConversionError &) {
        converted = false;
    }
    FUZZ_CHECK(converted == decodes);
    if (decodes) {
        FUZZ_CHECK(delivered == 25);
        for (std::size_t n = 0; n < SlotTable.size(); ++n) {
            if (SlotTable[n].Kind == SlotKind::Colour)
                FUZZ_CHECK(std::get<ColourValue>(decoded[n]) == std::get<ColourValue>(own[n]));
            else if (SlotTable[n].Kind == SlotKind::Text)
                FUZZ_CHECK(std::get<std::string>(decoded[n]) == ownText[n]);
            else
                FUZZ_CHECK(Join(Words(std::get<std::string>(decoded[n]))) == ownText[n]);
        }
        FUZZ_CHECK(ApplyWriteBack(doc, 0, 1, decoded) == WriteBackResult::Unchanged);
        FUZZ_CHECK(doc.CycleLines == before);
    }

    // The record's own values dressed as an editor may hand them over
    // (a colour's unused top byte, blanks around texts), one slot perhaps
    // given a new value.
    SlotValues slots = own;
    std::array<std::string, 25> slotText = ownText;
    for (std::size_t n = 0; n < SlotTable.size(); ++n) {
        if (SlotTable[n].Kind == SlotKind::Colour) {
            slots[n] = std::get<ColourValue>(own[n])
                       | (static_cast<ColourValue>(input.ConsumeIntegral<std::uint8_t>()) << 24U);
        } else {
            std::string text = Blanks(input) + ownText[n];
            slots[n] = text + Blanks(input);
        }
    }
    const auto changed = input.ConsumeIntegralInRange<std::size_t>(0, SlotTable.size());
    if (changed < SlotTable.size()) {
        if (SlotTable[changed].Kind == SlotKind::Colour) {
            const auto colour = input.ConsumeIntegral<ColourValue>();
            slots[changed] = colour;
            slotText[changed] = ColourText(colour);
        } else {
            std::vector<std::string> words;
            const int length =
                SlotTable[changed].Kind == SlotKind::Text ? 1 : input.ConsumeIntegralInRange(0, 4);
            std::string text = Blanks(input);
            for (int w = 0; w < length; ++w) {
                words.push_back(input.ConsumeBool() ? Number(input) : Value(input));
                text += (w > 0 ? Blanks(input, 1) : "") + words.back();
            }
            slots[changed] = text + Blanks(input);
            slotText[changed] = Join(words);
        }
    }

    std::vector<std::string> expected = before;
    const bool rewritten = !decodes || RecordText(slotText) != RecordText(ownText);
    std::array<std::vector<std::string>, 25> ownWords;
    for (std::size_t n = 0; n < SlotTable.size(); ++n)
        ownWords[n] = Words(ownText[n]);
    if (const std::optional<std::string> refusal = NumberRefusal(slots, ownWords); rewritten && refusal) {
        CheckRefused(doc, slots, *refusal);
        return;
    }
    // The values after the 52nd need a full group in front of them, or they
    // would read back as cloud alphas.
    if (rewritten && !extras.empty() && Words(slotText.back()).size() != 4) {
        bool refused = false;
        try {
            ApplyWriteBack(doc, 0, 1, slots);
        } catch (const FieldValueError &error) {
            refused = std::string(error.what()).starts_with("Cloud Alpha: ");
        }
        FUZZ_CHECK(refused);
        FUZZ_CHECK(doc.CycleLines == before);
        return;
    }
    if (rewritten)
        expected[static_cast<std::size_t>(index)] = RecordText(slotText) + extras;
    FUZZ_CHECK(ApplyWriteBack(doc, 0, 1, slots)
               == (rewritten ? WriteBackResult::Rewritten : WriteBackResult::Unchanged));
    FUZZ_CHECK(doc.CycleLines == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    FuzzedDataProvider input(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        CheckSlots(input);
        break;
    case 1:
        CheckLine(std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
        break;
    default:
        CheckLayout(input);
        break;
    }
    return 0;
}
