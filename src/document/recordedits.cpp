/*
 * Turns records and weathers into text, and pasted text or slot values into edit steps, without
 * changing the document, which is const throughout. Pasted text is cut into collapsed record
 * lines, counted, then decoded and rewritten against the record it is to replace; a line that
 * comes out different goes into a step beside the document's present one. Times run from 1, while
 * the tables and slots count from 0. A refusal thrown midway discards the half-built step, so the
 * caller never sees part of an edit.
 */
#include "recordedits.h"

#include "cycledocument.h"
#include "errors.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace {

// Used as a lower bound only. The messages spell the figure out themselves and do not follow a
// change made here.
constexpr int FewestValues = 48;

std::string Count(int n)
{
    return std::to_string(n);
}

// Some callers want only the throw and drop the index: it gives a missing record its own message
// before GetRecordLine is asked for the line.
int RecordLineIndex(const CycleDocument &doc, int weather, int time)
{
    const std::optional<int> index = doc.FindRecordLine(weather, time);
    if (!index)
        throw EditError(NoRecordText(doc.RecordCount(), RecordName(weather, time)));
    return *index;
}

// The pasted text's record lines, read as the file's lines are read and
// collapsed as GetRecordLine collapses them.
std::vector<std::string> RecordLines(const std::string &text)
{
    std::vector<std::string> lines;
    for (const std::string &line : SplitLines(text)) {
        if (HoldsRecord(line))
            lines.push_back(CollapsedRecord(line));
    }
    return lines;
}

// One number anywhere in the text is enough. This tells a paste that was never a record, such as a
// sentence, from one with the wrong number of lines, so that each gets the message that fits.
bool HoldsNumbers(const std::vector<std::string> &lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        const std::vector<std::string_view> values = SplitValues(line);
        return std::any_of(values.begin(), values.end(), IsNumber);
    });
}

std::string SlotName(int slot)
{
    return SlotTable.at(static_cast<std::size_t>(slot)).Caption;
}

// The slots of a collapsed record line; `slot` is left at the first one that
// did not decode when ConversionError is thrown.
SlotValues DecodeSlots(const std::string &line, int &slot)
{
    SlotValues slots;
    slot = 0;
    DecodeRecord(line, [&](int row, const SlotValue &value) {
        slots[static_cast<std::size_t>(row)] = value;
        // Moves on only once a row has decoded: after row 4 is stored slot is 5, so a failure on
        // the next row is reported under row 5. This relies on the rows arriving in ascending
        // order.
        slot = row + 1;
    });
    return slots;
}

// One pasted record line, read for the record whose collapsed line is
// `target`: its slots and the line that replaces the target, if any. Refusals
// name the paste as `where` ("Clipboard") and its values as `owner`
// ("Clipboard's ").
std::pair<SlotValues, std::optional<std::string>> PastedRecord(const std::string &line,
                                                               const std::string &target,
                                                               const std::string &where,
                                                               const std::string &owner)
{
    const std::vector<std::string_view> values = SplitValues(line);
    const int count = static_cast<int>(values.size());
    if (count < FewestValues)
        throw EditError(where + ": needs 48 to 52 values, not " + Count(count));
    // Declared outside the try so that the handler can still name the slot that failed.
    int slot = 0;
    try {
        // Values after the 52nd are not decoded: the target keeps its own.
        SlotValues slots = DecodeSlots(line, slot);
        // Has to run before the slots are moved into the result. It also runs for callers that
        // want the slots alone, so a value the rewrite refuses is refused for them too.
        std::optional<std::string> rewritten = RewriteRecordLine(target, slots);
        return {std::move(slots), std::move(rewritten)};
    } catch (const ConversionError &) {
        throw EditError(owner + SlotName(slot) + " needs whole numbers");
    } catch (const FieldValueError &error) {
        throw EditError(owner + error.Message());
    }
}

} // namespace

// RecordSlots builds the same sentence itself, so the wording has to be changed in both places.
std::string UnreadRecordText(int weather, int time, const std::string &why)
{
    return "Record " + RecordName(weather, time) + " could not be read in full: " + why;
}

std::string RecordText(const CycleDocument &doc, int weather, int time)
{
    RecordLineIndex(doc, weather, time);
    return doc.GetRecordLine(weather, time);
}

std::string WeatherText(const CycleDocument &doc, int weather)
{
    std::string text;
    // A weather that lacks one time throws here, and the text gathered so far is lost with it.
    for (int time = 1; time <= static_cast<int>(TimeTable.size()); ++time)
        text += RecordText(doc, weather, time) + '\n';
    return text;
}

SlotValues ParseRecordText(const CycleDocument &doc, int weather, int time, const std::string &text)
{
    RecordLineIndex(doc, weather, time);
    const std::vector<std::string> lines = RecordLines(text);
    // Tested before the line count: two lines of plain words are told that numbers are needed,
    // while two lines with numbers in them are told "not 2".
    if (lines.empty() || !HoldsNumbers(lines))
        throw EditError("Clipboard: needs one line of 48 to 52 numbers");
    if (lines.size() != 1)
        throw EditError("Clipboard: needs one line, not " + Count(static_cast<int>(lines.size())));
    return PastedRecord(lines.front(), doc.GetRecordLine(weather, time), "Clipboard", "Clipboard's ").first;
}

// Unlike the paste functions, a missing record is no error here: it gives no step, just as an
// unchanged line does.
std::optional<EditStep> WriteBackStep(const CycleDocument &doc, int weather, int time,
                                      const SlotValues &slots)
{
    const std::optional<int> index = doc.FindRecordLine(weather, time);
    if (!index)
        return std::nullopt;
    std::optional<std::string> line = RewriteRecordLine(doc.GetRecordLine(weather, time), slots);
    if (!line)
        return std::nullopt;
    // The old text is taken from CycleLines, not from the collapsed line used for the rewrite, so
    // the step keeps the original spacing.
    return EditStep{"edit of " + RecordName(weather, time),
                    weather,
                    time,
                    {{*index, doc.CycleLines[static_cast<std::size_t>(*index)], std::move(*line)}}};
}

EditStep PasteWeatherStep(const CycleDocument &doc, int weather, const std::string &text)
{
    const std::vector<std::string> lines = RecordLines(text);
    const int times = static_cast<int>(TimeTable.size());
    if (lines.empty() || !HoldsNumbers(lines))
        throw EditError("Clipboard: needs 8 lines of 48 to 52 numbers");
    if (static_cast<int>(lines.size()) != times)
        throw EditError("Clipboard: needs 8 lines, not " + Count(static_cast<int>(lines.size())));
    // Time 0 marks a step for the whole weather, as real times start at 1.
    EditStep step{
        std::string("paste of ") + WeatherTable.at(static_cast<std::size_t>(weather)), weather, 0, {}};
    for (int time = 1; time <= times; ++time) {
        const int index = RecordLineIndex(doc, weather, time);
        // Serves both kinds of refusal: followed by a colon for a wrong count of values, or by a
        // space and the slot's name for a bad value.
        const std::string where =
            std::string("Clipboard's ") + TimeTable.at(static_cast<std::size_t>(time - 1));
        std::optional<std::string> line = PastedRecord(lines[static_cast<std::size_t>(time - 1)],
                                                       doc.GetRecordLine(weather, time), where, where + ' ')
                                              .second;
        // Pasting a weather over itself adds no line, so the step can come back with its Lines
        // empty.
        if (line)
            step.Lines.push_back({index, doc.CycleLines[static_cast<std::size_t>(index)], std::move(*line)});
    }
    return step;
}

SlotValues RecordSlots(const CycleDocument &doc, int weather, int time)
{
    RecordLineIndex(doc, weather, time);
    // A record that cannot be decoded cannot be encoded either; it is refused
    // in the words the status bar uses for it.
    try {
        // Needed only to call DecodeSlots; the refusal below uses the decoder's own message
        // instead of the slot's name.
        int undecoded = 0;
        return DecodeSlots(doc.GetRecordLine(weather, time), undecoded);
    } catch (const ConversionError &error) {
        throw EditError("Record " + RecordName(weather, time)
                        + " could not be read in full: " + error.Message());
    }
}

EditStep ApplyToDayStep(const CycleDocument &doc, int weather, int slot, const SlotValue &value)
{
    const std::string caption = SlotCaption(slot);
    EditStep step{
        caption + " for every time of " + WeatherTable.at(static_cast<std::size_t>(weather)), weather, 0, {}};
    for (int time = 1; time <= static_cast<int>(TimeTable.size()); ++time) {
        const int index = RecordLineIndex(doc, weather, time);
        const std::string current = doc.GetRecordLine(weather, time);
        // Decodes the whole record although one slot changes, so an undecodable value in any
        // decoded slot of any of the weather's records refuses the edit for all of them.
        SlotValues slots = RecordSlots(doc, weather, time);
        slots[static_cast<std::size_t>(slot)] = value;
        // A record that already holds the value gives no line and is left out of the step.
        if (std::optional<std::string> line = RewriteRecordLine(current, slots))
            step.Lines.push_back({index, doc.CycleLines[static_cast<std::size_t>(index)], std::move(*line)});
    }
    return step;
}
