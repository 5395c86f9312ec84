#pragma once

#include "recordcodec.h"

#include <optional>
#include <utility>

// Whether Save would write something other than the file on disk holds: the
// document holds a rewritten line, or a control holds a value the record on
// show does not. Kept apart from the widgets, which only feed it: the
// document's own state, the values of the record on show as its line holds
// them, and the controls' values as they stand.
class TModifiedState {
public:
    // Whether the document's lines differ from those the file held when it
    // was loaded or last saved to its own name, as its edit history tells.
    void SetDocumentChanged(bool changed) { Changed = changed; }
    [[nodiscard]] bool DocumentChanged() const { return Changed; }

    // The values of the record on show, as its line holds them; nothing while
    // no record is on show in full (then the controls count for nothing).
    void SetShownValues(std::optional<SlotValues> values) { Shown = std::move(values); }
    [[nodiscard]] const std::optional<SlotValues> &ShownValues() const { return Shown; }

    // Decides from the controls' values as they stand; `controlsFitBytes` is
    // false when a text holds a character that does not fit in one byte,
    // which no record line can hold. Returns IsModified().
    bool Update(const SlotValues &controls, bool controlsFitBytes);
    [[nodiscard]] bool IsModified() const { return Modified; }

private:
    bool Changed = false;
    std::optional<SlotValues> Shown;
    bool Modified = false;
};
