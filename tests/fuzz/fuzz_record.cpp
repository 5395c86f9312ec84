// Record codec, two properties picked by the first byte:
// - slots: any 25 slot values either encode, and then write back, read and
//   decode to themselves (colours to their low three bytes, texts trimmed,
//   the group's values joined by single spaces), or are refused with the
//   error naming the first slot that would not read back, leaving the
//   document untouched;
// - line: any line decodes to the values its fields give, or stops at a
//   colour slot with the conversion error after delivering the slots before.

#include "cycledocument.h"
#include "errors.h"
#include "fuzzcheck.h"
#include "recordcodec.h"
#include "strtools.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::vector<std::string> Words(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (IsBlank(c)) {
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

// What a text slot reads back as, or nothing when it cannot be written: each
// value must be free of the bytes that would end the field, the line or turn
// it into a comment.
std::optional<std::string> ReadBackText(const RecordSlot &slot, const std::string &text)
{
    const std::vector<std::string> words = Words(text);
    const std::size_t wanted = slot.Kind == SlotKind::TextGroup ? 4 : 1;
    if (words.size() != wanted)
        return std::nullopt;
    std::string joined;
    for (const std::string &word : words) {
        if (word.find_first_of("/\r\n") != std::string::npos)
            return std::nullopt;
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

std::string Blanks(FuzzedDataProvider &input)
{
    std::string blanks;
    const int length = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < length; ++i)
        blanks += input.ConsumeBool() ? ' ' : '\t';
    return blanks;
}

void CheckSlots(FuzzedDataProvider &input)
{
    SlotValues slots;
    std::array<std::optional<std::string>, 25> readBack;
    int firstBad = -1;
    for (std::size_t n = 0; n < SlotTable.size(); ++n) {
        const RecordSlot &slot = SlotTable[n];
        if (slot.Kind == SlotKind::Colour) {
            slots[n] = input.ConsumeIntegral<ColourValue>();
            continue;
        }
        std::string text = Blanks(input);
        const int pieces = slot.Kind == SlotKind::TextGroup ? 4 : 1;
        for (int piece = 0; piece < pieces; ++piece) {
            if (piece > 0)
                text += input.ConsumeBool() ? " " : " \t ";
            text += input.ConsumeRandomLengthString(12);
        }
        text += Blanks(input);
        readBack[n] = ReadBackText(slot, text);
        if (!readBack[n] && firstBad < 0)
            firstBad = static_cast<int>(n);
        slots[n] = text;
    }

    CycleDocument doc;
    doc.CycleLines = {"// weather, time", "previous record"};
    const std::vector<std::string> before = doc.CycleLines;

    if (firstBad >= 0) {
        const RecordSlot &bad = SlotTable[static_cast<std::size_t>(firstBad)];
        const std::string message =
            std::string(bad.Caption)
            + (bad.Kind == SlotKind::TextGroup ? " needs exactly four values" : " needs exactly one value");
        bool refused = false;
        try {
            WriteBackRecord(doc, 0, 1, slots);
        } catch (const FieldValueError &error) {
            refused = true;
            FUZZ_CHECK(error.what() == message);
        }
        FUZZ_CHECK(refused);
        FUZZ_CHECK(doc.CycleLines == before);
        return;
    }

    // An address without a data line changes nothing, before any encoding.
    FUZZ_CHECK(!WriteBackRecord(doc, 0, 2, slots));
    FUZZ_CHECK(doc.CycleLines == before);

    FUZZ_CHECK(WriteBackRecord(doc, 0, 1, slots));
    FUZZ_CHECK(doc.CycleLines.size() == 2 && doc.CycleLines[0] == before[0]);
    const std::string line = doc.GetRecordLine(0, 1);
    FUZZ_CHECK(line == doc.CycleLines[1]);

    int delivered = 0;
    SlotValues decoded;
    DecodeRecord(line, [&](int slot, const SlotValue &value) {
        FUZZ_CHECK(slot == delivered);
        const auto n = static_cast<std::size_t>(slot);
        if (SlotTable[n].Kind == SlotKind::Colour)
            FUZZ_CHECK(std::get<ColourValue>(value) == (std::get<ColourValue>(slots[n]) & 0xFFFFFFU));
        else
            FUZZ_CHECK(std::get<std::string>(value) == *readBack[n]);
        decoded[n] = value;
        ++delivered;
    });
    FUZZ_CHECK(delivered == 25);
    FUZZ_CHECK(EncodeRecord(decoded) == line);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        FuzzedDataProvider input(data + 1, size - 1);
        CheckSlots(input);
    } else {
        CheckLine(std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
    }
    return 0;
}
