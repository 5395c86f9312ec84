#pragma once

#include "cycledocument.h"
#include "edithistory.h"
#include "modifiedstate.h"
#include "recordcodec.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

// A record's place in the file: weather 0..22, time 1..8.
struct RecordAddress {
    int Weather = -1;
    int Time = 0;

    friend bool operator==(const RecordAddress &, const RecordAddress &) = default;
};

// The record the lists have chosen and what of it could be shown. Values holds
// the first Delivered slots (all 25 when the record is on show in full); when
// the record could not be shown, Problem says which value of which record and
// why ("No record CLOUDY_SF / Midnight: the file has 34 records", "Sky Top of
// CLOUDY_LA / Midday: '5x4' is not a valid integer value").
struct RecordOnShow {
    std::optional<RecordAddress> Chosen;
    SlotValues Values;
    int Delivered = 0;
    std::string Problem;

    [[nodiscard]] bool InFull() const
    {
        return Chosen.has_value() && Delivered == static_cast<int>(SlotTable.size());
    }
};

// The editing state of one window, kept apart from the widgets: the document,
// its edit history, the record on show with the values its line holds, the
// values the controls hold (an edit not yet written back), and whether Save
// would write anything.
//
// Every command checks all it needs before it changes anything, and throws
// (QuorvaneError and its kinds, with the message the user sees) when it
// refuses; a refused command leaves document, history and record on show as
// they were. What changed is told by the signals, which the window and the
// other views follow.
class EditorSession : public QObject {
    Q_OBJECT

public:
    explicit EditorSession(QObject *parent = nullptr);

    [[nodiscard]] const CycleDocument &Document() const { return Doc; }
    [[nodiscard]] const EditHistory &History() const { return Steps; }
    [[nodiscard]] bool HasFile() const { return !Doc.CycleFileName.empty(); }

    // --- The file

    // Starts again with an empty document and nothing chosen, as before the
    // first load.
    void Reset();
    // Reads the file; only once it has been read whole does it replace the
    // document, empty the history and choose the first record. Throws
    // FileOpenError, changing nothing.
    void Load(const std::string &path);

    // Writes back the edit in the controls, then writes the document to its
    // file. `proceed` is told what became of the file since it was loaded or
    // saved, and decides whether to write (a file another program changed
    // wants the user's word). Returns whether it wrote.
    bool Save(const std::function<bool(DiskChange)> &proceed);
    // Writes back the edit in the controls, then writes the document to
    // `path`; the document's own file stays the one Save writes to, unless
    // `path` is that file. Writing to that file, `proceed` decides as for
    // Save. Returns whether the document's own file was written.
    bool SaveAs(const std::string &path, const std::function<bool(DiskChange)> &proceed);
    // What has become of the document's file since it was loaded or saved.
    [[nodiscard]] DiskChange CheckDisk();

    // --- The record on show

    [[nodiscard]] const RecordOnShow &OnShow() const { return Shown; }
    // Writes back the edit in the controls, then chooses and shows the record.
    // A record that cannot be shown is still chosen (OnShow() tells why).
    // Throws when the write-back is refused; nothing changes then.
    void Choose(int weather, int time);
    // The edit in the controls goes into the document, as a step of its own.
    // Throws FieldValueError, changing nothing, for a value the record cannot
    // take.
    void WriteBack();

    // The values the controls hold now; `unfit` is the first slot whose text
    // holds a character that does not fit in one byte, or -1. Called as the
    // user edits.
    void SetControlValues(const SlotValues &values, int unfit = -1);
    [[nodiscard]] const SlotValues &ControlValues() const { return Controls; }
    // The controls hold something the record on show does not.
    [[nodiscard]] bool HasPendingEdit() const;
    // Save would write something other than what the file holds.
    [[nodiscard]] bool IsModified() const { return Modified.IsModified(); }

    // --- Commands

    [[nodiscard]] bool CanCopyRecord() const;
    [[nodiscard]] bool CanPasteRecord() const;
    [[nodiscard]] bool CanCopyWeather() const;
    [[nodiscard]] bool CanPasteWeather() const;
    [[nodiscard]] bool CanApplyToDay() const;

    // The chosen record as text, its edit written back first.
    [[nodiscard]] std::string CopyRecord();
    // Reads a record from text for the record on show and puts its values in
    // the controls, as if typed: the returned values, written back as usual.
    SlotValues PasteRecord(const std::string &text);
    // The chosen weather's 8 records as text, the edit written back first.
    [[nodiscard]] std::string CopyWeather();
    // Replaces the chosen weather's 8 records by those of the text.
    void PasteWeather(const std::string &text);
    // Sets the slot's value in the controls in every record of the weather on
    // show.
    void ApplyToDay(int slot);

    // Applies a change built from the document as it stands (a step of a
    // feature of its own: a value edited in the day view, a record taken from
    // another file). The edit in the controls is written back first, as its
    // own step; `build` runs before anything changes, so when it or the
    // write-back refuses, nothing does. A step without lines changes nothing.
    // The step's record goes on show; a step with Weather -1 (one spanning
    // weathers) leaves the record on show as it is.
    void Apply(const std::function<EditStep(const CycleDocument &)> &build);

    [[nodiscard]] bool CanUndo() const;
    [[nodiscard]] bool CanRedo() const;
    // What Undo or Redo would take back or do again ("paste of RAINY_SF"),
    // empty when nothing.
    [[nodiscard]] std::string UndoName() const;
    [[nodiscard]] std::string RedoName() const;
    // Writes back the edit in the controls first, which is then the step
    // undone.
    void Undo();
    void Redo();

signals:
    // Lines of the weather changed (-1: the whole document, as after a load).
    void documentChanged(int weather);
    // Another record was chosen, or the one chosen was shown anew: the
    // controls take OnShow()'s values.
    void shownChanged();
    // The controls' values changed (typing, a paste into them).
    void controlsChanged();
    void modifiedChanged(bool modified);
    // What undo and redo would do changed.
    void undoStateChanged();
    // The document's file was loaded, saved or replaced.
    void fileChanged();

private:
    // Decodes the chosen record into Shown; the controls take its values.
    void ShowChosen();
    // The step a write-back of the controls would make; nothing when there is
    // none. Throws as WriteBack().
    [[nodiscard]] std::optional<EditStep> PendingStep() const;
    void ApplyStep(EditStep step);
    // After a step was done or undone: its record goes on show.
    void ShowStep(const EditStep &step);
    void UpdateModified();

    CycleDocument Doc;
    EditHistory Steps;
    RecordOnShow Shown;
    SlotValues Controls;
    int UnfitSlot = -1;
    TModifiedState Modified;
};
