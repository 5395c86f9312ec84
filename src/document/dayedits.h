#pragma once

#include "colourcodec.h"
#include "daymodel.h"
#include "edithistory.h"

#include <string>
#include <string_view>

class CycleDocument;

// Edits of single values where the day view shows them: one value at one time
// of a weather, or one line of a plot moved as a whole. Each is an EditStep
// built through the record codec's rules, as the edits of recordedits.h are:
// only the record's changed values change, its values after the 52nd stay, a
// changed value must be a number. Refusals throw EditError or FieldValueError
// with the form's messages ("Far Clip: needs a number", "No record …"); a
// value set to what the record already holds makes a step without lines.
//
// Times are 1..8, as everywhere in the document; a series is one of
// DayModel::NumberSeries().

// The series as the steps and the view name it: "Far Clip", "Cloud Alpha 2".
std::string SeriesName(const DayModel::Series &series);

// Colour slot `slot` of the record set to the colour ("Sky Top at 6AM of
// SUNNY_LA").
EditStep SetColourStep(const CycleDocument &doc, int weather, int time, int slot, ColourValue colour);

// The series' value in the record set to the text, as the user wrote it
// ("Far Clip at 6AM of SUNNY_LA"). A Cloud Alpha value can only be set where
// the record holds one.
EditStep SetNumberStep(const CycleDocument &doc, int weather, int time, const DayModel::Series &series,
                       const std::string &text);

// The series' value in the record moved by `units` of its last written
// decimal place: "0.5" by 1 is "0.6", "100" by -10 is "90".
EditStep NudgeStep(const CycleDocument &doc, int weather, int time, const DayModel::Series &series,
                   int units);

// Every value of the series in the weather's 8 records moved by `delta`
// ("Far Clip moved at every time of SUNNY_LA"), each written with its own
// decimal places or `places`, whichever are more, so that all move alike.
// Values that are not numbers (and Cloud Alpha values a record lacks) stay.
EditStep ShiftSeriesStep(const CycleDocument &doc, int weather, const DayModel::Series &series, double delta,
                         int places);

// The decimal places the value is written with ("0.5": 1, "100": 0, "5.":
// 0, "2.5E-2": 3); 0 for anything that is not a number.
int DecimalPlaces(std::string_view value);

// The value with that many decimal places, a point whatever the locale, and
// no "-0".
std::string FormatValue(double value, int places);

// The value moved by `units` of its last written decimal place, written with
// the same places. Empty when the value is not a number.
std::string NudgedValue(std::string_view value, int units);

// A colour pasted as text: three whole numbers separated by blanks, as the
// file writes them. Throws EditError naming the slot.
ColourValue ColourFromText(const std::string &text, int slot);
