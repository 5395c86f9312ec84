#pragma once

#include "colourcodec.h"

#include <array>
#include <functional>
#include <string>
#include <variant>

class CycleDocument;

enum class SlotKind { Colour, Text, TextGroup };

// One of the 25 values the editor shows for a record. FirstField counts from 1
// in the collapsed record line.
struct RecordSlot {
    const char *Control;
    const char *Caption;
    SlotKind Kind;
    int FirstField;
    int FieldCount;
};

extern const std::array<RecordSlot, 25> SlotTable;

// ColourValue for colour slots, the text for the others.
using SlotValue = std::variant<ColourValue, std::string>;
using SlotValues = std::array<SlotValue, 25>;

// Delivers the slots of a collapsed record line one by one, in slot order
// (slot = row of SlotTable). A colour component that is not an integer throws
// ConversionError; the slots before it have been delivered by then.
void DecodeRecord(const std::string &line,
                  const std::function<void(int slot, const SlotValue &value)> &deliver);

// The record line for the slots: colours as three decimal numbers, texts as
// they are (trimmed of surrounding blanks), single spaces between. The
// cloud-alpha group holds 0 to 4 values; when it is empty the line ends after
// the last colour. Throws FieldValueError for a text that would not read back
// as its own field(s).
std::string EncodeRecord(const SlotValues &slots);

// Replaces the record's data line with the encoded slots, followed by any
// values the line held after its 52nd; such a line keeps four cloud alphas in
// front of them, or FieldValueError is thrown. A line whose own values encode
// exactly as the slots do is left byte for byte as it is. Returns false, and
// changes nothing, when the address has no data line.
bool WriteBackRecord(CycleDocument &doc, int weather, int time, const SlotValues &slots);
