#pragma once

#include "cycledocument.h"
#include "edithistory.h"
#include "recordcodec.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Two time-cycle files side by side, record by record: this file (the
// document being edited) and another one, read only, to take records and
// values from.
//
// Values compare as the game reads them, not as they are spelled: numbers as
// numbers ("1.0" and "1" are alike), colours as the swatch shows them, each
// component wrapped to a byte ("256" and "0" are alike). A value that is not a
// number is alike only to the same bytes. Values after the 52nd are each
// file's own and never compared or taken.

// A record as the comparison reads it. Problem is empty when Values holds the
// whole record; otherwise it says why not, in the words the status bar uses
// ("No record …", "Record … could not be read in full: …").
struct ComparedRecord {
    SlotValues Values;
    std::string Problem;
};

// Where a document's addressable records are, found in one pass over its
// lines: the comparison looks up every record of two files at once, and a
// lookup of each from the file's start would read a file of megabytes of
// comments 184 times over.
class RecordLocator {
public:
    explicit RecordLocator(const CycleDocument &doc);

    [[nodiscard]] const CycleDocument &Document() const { return Doc; }
    // The record's index into CycleLines, if the file has it (time 1..8).
    [[nodiscard]] std::optional<int> Find(int weather, int time) const;
    // The record's line collapsed as GetRecordLine collapses it, so that it
    // reads as the record lookups of the editor read it; empty when there is
    // none.
    [[nodiscard]] std::string Line(int weather, int time) const;
    // Why there is no such record: "No record SUNNY_LA / 7PM: the file has
    // 176 records".
    [[nodiscard]] std::string Missing(int weather, int time) const;

private:
    const CycleDocument &Doc;
    std::vector<int> Lines;
};

// Never throws for what a file holds.
ComparedRecord ReadComparedRecord(const RecordLocator &records, int weather, int time);
ComparedRecord ReadComparedRecord(const CycleDocument &doc, int weather, int time);

// Whether two values (of one field) read as the same number, or are the same
// bytes.
bool SameValue(std::string_view a, std::string_view b);

// How the records at one address compare.
struct RecordComparison {
    enum class State {
        Same,    // the same numbers
        Differs, // DifferingValues of the 52 values differ
        Missing, // either file has no such record or cannot read it: see Problem
    };
    State Kind = State::Missing;
    // Values count one by one: a colour slot holds three, Cloud Alpha four
    // (one a record has and the other lacks differs).
    int DifferingValues = 0;
    std::array<bool, 25> DifferingSlots{};
    // Why the cell is Missing, each file's problem after its name.
    std::string Problem;
};

// The two records compared; both must hold their whole records.
RecordComparison CompareRecords(const SlotValues &mine, const SlotValues &other);

// Every address of the two files compared, kept up to date a weather at a
// time as this file is edited.
class CycleComparison {
public:
    static constexpr int Weathers = static_cast<int>(WeatherTable.size());
    static constexpr int Times = static_cast<int>(TimeTable.size());

    // The names (file names, as bytes) say which file a problem belongs to.
    CycleComparison(std::string mineName, std::string otherName);

    void CompareAll(const CycleDocument &mine, const CycleDocument &other);
    // The same, on records already located.
    void CompareAll(const RecordLocator &mine, const RecordLocator &other);
    void CompareWeather(const CycleDocument &mine, const CycleDocument &other, int weather);

    // time 1..8.
    [[nodiscard]] const RecordComparison &At(int weather, int time) const;
    // How many addresses hold two records that differ.
    [[nodiscard]] int DifferingRecords() const { return Differing; }

    // The address of the next (or previous) differing record after (weather,
    // time) in file order, Midnight to 10PM weather by weather, wrapping
    // round; weather -1 starts before the first. Nothing when no record
    // differs.
    struct Address {
        int Weather;
        int Time;
    };
    [[nodiscard]] std::optional<Address> NextDifference(int weather, int time, bool forward = true) const;

    [[nodiscard]] const std::string &MineName() const { return Mine; }
    [[nodiscard]] const std::string &OtherName() const { return Other; }

private:
    RecordComparison CompareAt(const RecordLocator &mine, const RecordLocator &other, int weather,
                               int time) const;
    void Count();

    std::string Mine;
    std::string Other;
    std::array<RecordComparison, WeatherTable.size() * TimeTable.size()> Cells;
    int Differing = 0;
};

// Steps that take records or values from the other file into this one, built
// through the record codec's rules as a paste is: the other record needs 48 to
// 52 values, only what differs is taken (values alike in number keep this
// file's spelling), this record keeps its values after the 52nd, a changed
// value must be a number, a line left with its values keeps its bytes.
// A record either file cannot give refuses the step with EditError, as does a
// value this record cannot take; nothing has changed then. `otherName` names
// the other file in the step and in refusals.

// "take of SUNNY_LA / 7PM from other.dat". A record this file cannot read is
// replaced whole.
EditStep TakeRecordStep(const CycleDocument &mine, const CycleDocument &other, const std::string &otherName,
                        int weather, int time);
// One slot (row of SlotTable): "take of SUNNY_LA / 7PM Sky Top from other.dat".
EditStep TakeSlotStep(const CycleDocument &mine, const CycleDocument &other, const std::string &otherName,
                      int weather, int time, int slot);
// The weather's 8 records: "take of SUNNY_LA from other.dat".
EditStep TakeWeatherStep(const CycleDocument &mine, const CycleDocument &other, const std::string &otherName,
                         int weather);
// Every record where both files hold readable records that differ; records
// either file cannot give are left out. "take of every difference from
// other.dat"; shows the first record taken.
EditStep TakeEveryDifferenceStep(const CycleDocument &mine, const CycleDocument &other,
                                 const std::string &otherName);
