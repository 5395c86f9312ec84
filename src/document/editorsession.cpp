#include "editorsession.h"

#include "errors.h"
#include "recordedits.h"

#include <algorithm>
#include <utility>

namespace {

bool ValidAddress(int weather, int time)
{
    return weather >= 0 && weather < static_cast<int>(WeatherTable.size()) && time >= 1
           && time <= static_cast<int>(TimeTable.size());
}

// A control's text holds a character no record line can hold.
FieldValueError UnfitError(int slot)
{
    return FieldValueError(std::string(SlotTable.at(static_cast<std::size_t>(slot)).Caption)
                               + " holds a character that does not fit in one byte",
                           slot);
}

} // namespace

EditorSession::EditorSession(QObject *parent) : QObject(parent) {}

void EditorSession::Reset()
{
    Doc = CycleDocument();
    Steps.Clear();
    Shown = RecordOnShow();
    Controls = SlotValues();
    UnfitSlot = -1;
    Modified.SetShownValues(std::nullopt);
    emit documentChanged(-1);
    emit fileChanged();
    emit shownChanged();
    emit undoStateChanged();
    UpdateModified();
}

void EditorSession::Load(const std::string &path)
{
    CycleDocument loaded;
    loaded.LoadLines(path);
    // The name only once the lines are in: a file that could not be read is
    // never the one a later Save writes to.
    loaded.CycleFileName = path;
    Doc = std::move(loaded);
    Steps.Clear();
    Shown.Chosen = RecordAddress{0, 1};
    ShowChosen();
    emit documentChanged(-1);
    emit fileChanged();
    emit shownChanged();
    emit undoStateChanged();
    UpdateModified();
}

bool EditorSession::Save(const std::function<bool(DiskChange)> &proceed)
{
    WriteBack();
    // With nothing loaded the name is empty, and the save fails on it as on
    // any file it cannot create.
    const DiskChange change = HasFile() ? Doc.ChangeOnDisk() : DiskChange::Unchanged;
    if (!proceed(change))
        return false;
    Doc.SaveLines(Doc.CycleFileName);
    Steps.MarkSaved();
    emit fileChanged();
    UpdateModified();
    return true;
}

bool EditorSession::SaveAs(const std::string &path, const std::function<bool(DiskChange)> &proceed)
{
    // An empty document written over a real file would lose it whole.
    if (!HasFile())
        throw QuorvaneError("No file is loaded: nothing to save");
    WriteBack();
    // The copy does not become the document's file: Save still writes to the
    // file that was loaded, which stays as modified as it was, unless the copy
    // replaces that very file, which another program may have changed.
    const bool ownFile = SameFile(path, Doc.CycleFileName);
    if (ownFile && !proceed(Doc.ChangeOnDisk()))
        return false;
    Doc.SaveLines(path);
    if (!ownFile)
        return false;
    Steps.MarkSaved();
    emit fileChanged();
    UpdateModified();
    return true;
}

DiskChange EditorSession::CheckDisk()
{
    return HasFile() ? Doc.ChangeOnDisk() : DiskChange::Unchanged;
}

void EditorSession::Choose(int weather, int time)
{
    WriteBack();
    if (ValidAddress(weather, time))
        Shown.Chosen = RecordAddress{weather, time};
    else
        Shown.Chosen.reset();
    ShowChosen();
    emit shownChanged();
    emit undoStateChanged();
    UpdateModified();
}

void EditorSession::WriteBack()
{
    std::optional<EditStep> step = PendingStep();
    if (!step)
        return;
    ApplyStep(std::move(*step));
    // The controls now hold what the record holds.
    Modified.SetShownValues(Controls);
    emit undoStateChanged();
    UpdateModified();
}

void EditorSession::SetControlValues(const SlotValues &values, int unfit)
{
    Controls = values;
    UnfitSlot = unfit;
    emit controlsChanged();
    emit undoStateChanged();
    UpdateModified();
}

bool EditorSession::HasPendingEdit() const
{
    if (!Shown.InFull() || !Modified.ShownValues())
        return false;
    return UnfitSlot >= 0 || !SameRecord(Controls, *Modified.ShownValues());
}

bool EditorSession::CanCopyRecord() const
{
    return Shown.Chosen.has_value();
}

bool EditorSession::CanPasteRecord() const
{
    return Shown.InFull();
}

bool EditorSession::CanCopyWeather() const
{
    return Shown.Chosen.has_value();
}

bool EditorSession::CanPasteWeather() const
{
    return Shown.Chosen.has_value();
}

bool EditorSession::CanApplyToDay() const
{
    return Shown.InFull();
}

std::string EditorSession::CopyRecord()
{
    if (!CanCopyRecord())
        return {};
    WriteBack();
    return RecordText(Doc, Shown.Chosen->Weather, Shown.Chosen->Time);
}

SlotValues EditorSession::PasteRecord(const std::string &text)
{
    if (!CanPasteRecord())
        return Controls;
    SlotValues values = ParseRecordText(Doc, Shown.Chosen->Weather, Shown.Chosen->Time, text);
    // As if typed: the record counts as edited, and goes into the document at
    // its next write-back.
    SetControlValues(values);
    return values;
}

std::string EditorSession::CopyWeather()
{
    if (!CanCopyWeather())
        return {};
    WriteBack();
    return WeatherText(Doc, Shown.Chosen->Weather);
}

void EditorSession::PasteWeather(const std::string &text)
{
    if (!CanPasteWeather())
        return;
    const int weather = Shown.Chosen->Weather;
    Apply([&text, weather](const CycleDocument &doc) { return PasteWeatherStep(doc, weather, text); });
}

void EditorSession::ApplyToDay(int slot)
{
    if (!CanApplyToDay())
        return;
    if (slot == UnfitSlot)
        throw UnfitError(slot);
    const SlotValue value = Controls.at(static_cast<std::size_t>(slot));
    // The other controls keep what they hold: only this value goes into the
    // weather's records, the record on show among them.
    ApplyStep(ApplyToDayStep(Doc, Shown.Chosen->Weather, slot, value));
    SlotValues shown = *Modified.ShownValues();
    shown[static_cast<std::size_t>(slot)] = value;
    Modified.SetShownValues(std::move(shown));
    emit undoStateChanged();
    UpdateModified();
}

void EditorSession::Apply(const std::function<EditStep(const CycleDocument &)> &build)
{
    // The change is checked on the document before the edit in the controls
    // is, so a refused change is told in its own words, and nothing changes.
    EditStep step = build(Doc);
    std::optional<EditStep> pending = PendingStep();
    if (pending) {
        ApplyStep(std::move(*pending));
        Modified.SetShownValues(Controls);
        // Built again on the lines as the write-back left them; the write-back
        // changes values, never their number, so what passed passes again.
        step = build(Doc);
    }
    if (step.Lines.empty()) {
        if (pending) {
            emit undoStateChanged();
            UpdateModified();
        }
        return;
    }
    ApplyStep(std::move(step));
    ShowStep(Steps.NextUndo());
}

bool EditorSession::CanUndo() const
{
    // What the controls hold beyond the record is written back first, and is
    // then the step undone.
    return Steps.CanUndo() || HasPendingEdit();
}

bool EditorSession::CanRedo() const
{
    // An edit still in the controls is newer than any step undone before it.
    return Steps.CanRedo() && !HasPendingEdit();
}

std::string EditorSession::UndoName() const
{
    if (HasPendingEdit())
        return "edit of " + RecordName(Shown.Chosen->Weather, Shown.Chosen->Time);
    return Steps.CanUndo() ? Steps.NextUndo().Name : std::string();
}

std::string EditorSession::RedoName() const
{
    return CanRedo() ? Steps.NextRedo().Name : std::string();
}

void EditorSession::Undo()
{
    WriteBack();
    if (!Steps.CanUndo())
        return;
    const EditStep &step = Steps.Undo(Doc);
    emit documentChanged(step.Weather);
    ShowStep(step);
}

void EditorSession::Redo()
{
    if (!CanRedo())
        return;
    const EditStep &step = Steps.Redo(Doc);
    emit documentChanged(step.Weather);
    ShowStep(step);
}

void EditorSession::ShowChosen()
{
    Shown.Values = SlotValues();
    Shown.Delivered = 0;
    Shown.Problem.clear();
    Modified.SetShownValues(std::nullopt);
    UnfitSlot = -1;
    if (!Shown.Chosen) {
        Controls = SlotValues();
        return;
    }
    try {
        DecodeRecord(Doc.GetRecordLine(Shown.Chosen->Weather, Shown.Chosen->Time),
                     [this](int slot, const SlotValue &value) {
                         Shown.Values[static_cast<std::size_t>(slot)] = value;
                         Shown.Delivered = slot + 1;
                     });
    } catch (const QuorvaneError &error) {
        // What was delivered shows, but a record not on show in full takes no
        // edit: nothing typed into it could be stored.
        const int weather = Shown.Chosen->Weather;
        const int time = Shown.Chosen->Time;
        if (!Doc.FindRecordLine(weather, time)) {
            Shown.Problem = NoRecordText(Doc.RecordCount(), RecordName(weather, time));
        } else {
            Shown.Problem =
                SlotCaption(Shown.Delivered) + " of " + RecordName(weather, time) + ": " + error.Message();
        }
    }
    Controls = Shown.Values;
    if (Shown.InFull())
        Modified.SetShownValues(Shown.Values);
}

std::optional<EditStep> EditorSession::PendingStep() const
{
    if (!Shown.InFull())
        return std::nullopt;
    if (UnfitSlot >= 0)
        throw UnfitError(UnfitSlot);
    return WriteBackStep(Doc, Shown.Chosen->Weather, Shown.Chosen->Time, Controls);
}

void EditorSession::ApplyStep(EditStep step)
{
    const int weather = step.Weather;
    Steps.Apply(Doc, std::move(step));
    emit documentChanged(weather);
}

void EditorSession::ShowStep(const EditStep &step)
{
    // Nothing is written back: the controls' values belong to the lines
    // before the step. A step over a whole weather keeps the time on show.
    if (step.Weather >= 0) {
        const int time = step.Time > 0 ? step.Time : std::max(Shown.Chosen ? Shown.Chosen->Time : 1, 1);
        Shown.Chosen = RecordAddress{step.Weather, time};
    }
    ShowChosen();
    emit shownChanged();
    emit undoStateChanged();
    UpdateModified();
}

void EditorSession::UpdateModified()
{
    const bool was = Modified.IsModified();
    Modified.SetDocumentChanged(!Steps.MatchesFile(Doc));
    if (Modified.Update(Controls, UnfitSlot < 0) != was)
        emit modifiedChanged(Modified.IsModified());
}
