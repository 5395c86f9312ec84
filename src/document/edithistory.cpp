/*
 * Keeps a linear undo list in which Done separates the steps present in the document from those
 * that can be redone. Apply, Undo and Redo all change lines through Put, which also remembers the
 * file's own text for each changed line, so MatchesFile need not compare the whole document.
 */
#include "edithistory.h"

#include "cycledocument.h"

#include <stdexcept>

void EditHistory::Apply(CycleDocument &doc, EditStep step)
{
    if (step.Lines.empty())
        return;
    // Put may throw, so it runs before the list is touched. With 3 steps and Done at 1, the two
    // undone steps are then dropped and the new one becomes the second.
    Put(doc, step, true);
    Steps.resize(Done);
    Steps.push_back(std::move(step));
    Done = Steps.size();
}

const EditStep &EditHistory::NextUndo() const
{
    return Steps.at(Done - 1);
}

const EditStep &EditHistory::NextRedo() const
{
    return Steps.at(Done);
}

const EditStep &EditHistory::Undo(CycleDocument &doc)
{
    const EditStep &step = NextUndo();
    Put(doc, step, false);
    --Done;
    // The step stays in the list for Redo; the reference holds until Apply or Clear alters the
    // list.
    return step;
}

const EditStep &EditHistory::Redo(CycleDocument &doc)
{
    const EditStep &step = NextRedo();
    Put(doc, step, true);
    ++Done;
    return step;
}

void EditHistory::Clear()
{
    Steps.clear();
    Done = 0;
    FileLines.clear();
}

void EditHistory::MarkSaved()
{
    FileLines.clear();
}

bool EditHistory::MatchesFile(const CycleDocument &doc) const
{
    // Lines without an entry were never replaced since the baseline, so they need no comparison.
    for (const auto &[index, line] : FileLines) {
        if (doc.CycleLines[static_cast<std::size_t>(index)] != line)
            return false;
    }
    return true;
}

void EditHistory::Put(CycleDocument &doc, const EditStep &step, bool forward)
{
    // All or nothing: every line is checked before the first is replaced.
    for (const LineReplacement &line : step.Lines) {
        const std::string &expected = forward ? line.Before : line.After;
        if (line.Index < 0 || static_cast<std::size_t>(line.Index) >= doc.CycleLines.size()
            || doc.CycleLines[static_cast<std::size_t>(line.Index)] != expected)
            throw std::logic_error("The document's lines changed outside its edit history");
    }
    for (const LineReplacement &line : step.Lines) {
        // The first change of a line since the load or the save finds the
        // file's own line there.
        FileLines.try_emplace(line.Index, forward ? line.Before : line.After);
        doc.ReplaceRecordLine(line.Index, forward ? line.After : line.Before);
    }
}
