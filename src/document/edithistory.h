#pragma once

#include <map>
#include <string>
#include <vector>

class CycleDocument;

// One line of the document replaced by another. Index counts from 0 in
// CycleLines; Before is the line as it stood, After what replaces it.
struct LineReplacement {
    int Index = 0;
    std::string Before;
    std::string After;
};

// What the user undoes or redoes at once (each line index at most once): a written-back record, a pasted
// weather, a value applied to every time of a weather. Name says what it did
// ("paste of RAINY_SF"); Weather and Time are the record to show after undoing
// or redoing it (Time 1..8, or 0 when the step covers the whole weather;
// Weather -1 when it spans weathers, which leaves the record on show).
struct EditStep {
    std::string Name;
    int Weather = 0;
    int Time = 0;
    std::vector<LineReplacement> Lines;
};

// The steps that changed the document since it was loaded, to undo and redo.
// Every change of CycleLines after a load goes through Apply, so each step
// finds the lines it replaced as it left them.
//
// Lines are only ever replaced, never added or removed, so an index names the
// same line for as long as the document is loaded.
class EditHistory {
public:
    // Replaces the step's lines in the document and makes it the step to undo
    // next; the steps that were undone before it can no longer be redone. A
    // step without lines is not kept.
    void Apply(CycleDocument &doc, EditStep step);

    [[nodiscard]] bool CanUndo() const { return Done > 0; }
    [[nodiscard]] bool CanRedo() const { return Done < Steps.size(); }
    // The step Undo or Redo would take back or do again. Only while there is one.
    [[nodiscard]] const EditStep &NextUndo() const;
    [[nodiscard]] const EditStep &NextRedo() const;

    // Put the lines back as the step found them, or as it left them. Only
    // while CanUndo() or CanRedo(). Returns the step.
    const EditStep &Undo(CycleDocument &doc);
    const EditStep &Redo(CycleDocument &doc);

    // The document was loaded: it holds what its file holds, and nothing
    // before can be undone.
    void Clear();
    // The document was saved to its file, which now holds it as it stands.
    // The steps stay: undoing one makes the document differ from the file.
    void MarkSaved();
    // Whether the document holds exactly what its file held when it was
    // loaded or last saved. Undoing back there counts, and so does a step
    // that wrote a line back as the file has it.
    [[nodiscard]] bool MatchesFile(const CycleDocument &doc) const;

private:
    // Puts the step's After lines in place (forward) or its Before lines.
    // Throws std::logic_error, changing nothing, when a line is not what the
    // step expects.
    void Put(CycleDocument &doc, const EditStep &step, bool forward);

    std::vector<EditStep> Steps;
    // Steps[0 .. Done - 1] are in the document.
    std::size_t Done = 0;
    // The file's own line at every index changed since the load or the last
    // save.
    std::map<int, std::string> FileLines;
};
