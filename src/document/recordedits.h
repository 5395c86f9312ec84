#pragma once

#include "cyclerules.h"
#include "edithistory.h"
#include "recordcodec.h"

#include <optional>
#include <string>

class CycleDocument;

// Edits of whole records and weathers, and the plain text they travel in
// between windows, files, text editors and posts: a record is one line of its
// values separated by single spaces, as GetRecordLine gives it; a weather is
// its 8 records in time order, each line ended by a line feed.
//
// Each edit is built as an EditStep for EditHistory, through the record
// codec's rules: a changed line is rewritten as RewriteRecordLine gives it
// (its values after the 52nd kept, a changed text value a number), a line
// whose values stay the same keeps its bytes, and a refusal builds nothing.
//
// Pasted text is read by the file's own rules (cyclerules.h): lines end at CR
// LF, LF or CR; empty lines, lines of blanks and comment lines (any '/') hold
// no record; blanks (spaces, tabs, in runs, leading) separate values. A record needs 48 to 52 values, as
// records in files have; values after the 52nd are the target's own, so pasted
// ones there are not taken. Refusals throw EditError, FieldValueError or
// (from the codec) its errors, each with the message the user sees.

// Throw EditError when the file has no such record (or, for a weather, lacks
// one of its 8).
std::string RecordText(const CycleDocument &doc, int weather, int time);
std::string WeatherText(const CycleDocument &doc, int weather);

// The values of one pasted record, for the record at (weather, time): only
// what that record's write-back would take.
SlotValues ParseRecordText(const CycleDocument &doc, int weather, int time, const std::string &text);

// The write-back of the slots into the record as a step ("edit of RAINY_SF /
// 7PM"); nothing when the address has no record or its line stays as it is.
std::optional<EditStep> WriteBackStep(const CycleDocument &doc, int weather, int time,
                                      const SlotValues &slots);

// The weather's 8 records replaced by the 8 pasted ones ("paste of RAINY_SF").
EditStep PasteWeatherStep(const CycleDocument &doc, int weather, const std::string &text);

// The record's slots as its line holds them. Throws EditError when the file
// has no such record ("No record …") or a colour of it is not a number.
SlotValues RecordSlots(const CycleDocument &doc, int weather, int time);

// One slot set to the value in every record of the weather ("Far Clip for every
// time of RAINY_SF"); the slots it leaves alone keep their values.
EditStep ApplyToDayStep(const CycleDocument &doc, int weather, int slot, const SlotValue &value);

// RecordName, "RAINY_SF / 7PM", comes with the file's rules (cyclerules.h).

// Why a record cannot be edited as a whole: "Record RAINY_SF / 7PM could not
// be read in full: " and the decoder's message.
std::string UnreadRecordText(int weather, int time, const std::string &why);
