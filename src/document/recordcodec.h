#pragma once

#include "colourcodec.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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

// A slot's caption as a name ("Far Clip"), without the colon its label carries.
std::string SlotCaption(int slot);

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
// the last colour. Throws FieldValueError, naming the slot, for a text that
// would not read back as its own field(s).
std::string EncodeRecord(const SlotValues &slots);

// Whether a value reads as a number: an optional sign, digits with at most one
// decimal point and at least one digit, and an optional exponent ("5", "-3",
// ".5", "5.", "2.5E-2"). Nothing else, not even surrounding blanks.
bool IsNumber(std::string_view value);

// Whether two sets of slot values would write the same record: colours alike,
// texts alike value for value, however they are spaced.
bool SameRecord(const SlotValues &a, const SlotValues &b);

// The line that replaces a record's line (collapsed, as GetRecordLine gives
// it) when the slots are written back; nothing when the line's own values
// encode exactly as the slots do, so that its bytes stay as they are. The
// values the line held after its 52nd follow the encoded slots; such a line
// keeps four cloud alphas in front of them, or FieldValueError is thrown.
//
// Every value of a record is a number, but files carry odd spellings the game
// reads ("1.0f"); only what the slots change is held to that: a text value
// that differs from the one the line holds in its place must be a number, or
// FieldValueError is thrown.
std::optional<std::string> RewriteRecordLine(const std::string &line, const SlotValues &slots);
