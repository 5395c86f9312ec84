// The editing session without any widget: the values a window would put in
// its controls go in through SetControlValues, as typing does.

#include "cycledocument.h"
#include "editorsession.h"
#include "errors.h"
#include "recordedits.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Far Clip: its row of SlotTable, and its place among a record's values.
constexpr int FarClip = 13;
constexpr int FarClipValue = 27;

// A record of 52 values told apart by `seed`: whole-number colours, the other
// values with a decimal point.
std::vector<std::string> RecordValues(int seed)
{
    std::vector<std::string> values;
    for (int n = 1; n <= 52; ++n) {
        const bool colour = n <= 21 || (n >= 31 && n <= 39) || (n >= 42 && n <= 44) || (n >= 46 && n <= 48);
        values.push_back(colour ? std::to_string((seed * 7 + n) % 256)
                                : std::to_string(seed) + "." + std::to_string(n));
    }
    return values;
}

// A header and a blank line, weather 0 with its first record indented and
// tab-separated, weather 1 under a comment, and weather 2 with three records,
// the second holding a colour that is not a number.
std::vector<std::string> FixtureLines()
{
    std::vector<std::string> lines = {"// Quorvane test cycle", ""};
    for (int time = 1; time <= 8; ++time)
        lines.push_back(time == 1 ? "\t  " + Join(RecordValues(time), "\t") + " "
                                  : Join(RecordValues(time), " "));
    lines.emplace_back("// weather 1");
    for (int time = 1; time <= 8; ++time)
        lines.push_back(Join(RecordValues(10 + time), "  "));
    lines.emplace_back("// weather 2");
    for (int time = 1; time <= 3; ++time) {
        std::vector<std::string> values = RecordValues(20 + time);
        if (time == 2)
            values[6] = "5x4";
        lines.push_back(Join(values, " "));
    }
    return lines;
}

// Index in FixtureLines() of the record's line.
int LineOf(int weather, int time)
{
    return weather == 0 ? 1 + time : weather == 1 ? 10 + time : 19 + time;
}

std::vector<std::string> LinesOf(const std::string &path)
{
    CycleDocument doc;
    doc.LoadLines(path);
    return doc.CycleLines;
}

// The lines at which two documents differ.
QList<int> Changed(const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    QList<int> changed;
    for (std::size_t n = 0; n < before.size() && n < after.size(); ++n) {
        if (before[n] != after[n])
            changed.push_back(static_cast<int>(n));
    }
    return changed;
}

std::string WeatherOf(int seed)
{
    std::string text;
    for (int time = 1; time <= 8; ++time)
        text += Join(RecordValues(seed + time), " ") + "\n";
    return text;
}

} // namespace

class TestEditorSession : public QObject {
    Q_OBJECT

private slots:
    void init();

    void loadChoosesTheFirstRecord();
    void loadFailureChangesNothing();
    void recordThatCannotBeShown();
    void typingIsPendingUntilWrittenBack();
    void saveWritesTheEditedLineOnly();
    void undoAndRedoAcrossAWriteBack();
    void refusedCommandsChangeNothing_data();
    void refusedCommandsChangeNothing();
    void weatherPasteWritesThePendingEditFirst();
    void pasteRecordFillsTheControls();
    void applyToDayKeepsOtherPendingValues();
    void applyBuildsOnTheWrittenBackLines();
    void commandsAreOfferedOnlyWhenTheyCanRun();

private:
    // The session's controls as the user left them after changing one value.
    void Type(int slot, const std::string &text);
    [[nodiscard]] std::vector<std::string> Lines() const { return Session->Document().CycleLines; }

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<EditorSession> Session;
    std::string Path;
};

void TestEditorSession::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Path = PathBytesOf(FsPath(Dir->filePath(QStringLiteral("timecyc.dat"))));
    const std::string bytes = Join(FixtureLines(), "\n") + "\n";
    QVERIFY(WriteFile(Path, bytes));
    Session = std::make_unique<EditorSession>();
    Session->Load(Path);
}

void TestEditorSession::Type(int slot, const std::string &text)
{
    SlotValues values = Session->ControlValues();
    values.at(static_cast<std::size_t>(slot)) = text;
    Session->SetControlValues(values);
}

void TestEditorSession::loadChoosesTheFirstRecord()
{
    const RecordOnShow &shown = Session->OnShow();
    QVERIFY(shown.InFull());
    QCOMPARE(*shown.Chosen, (RecordAddress{0, 1}));
    QCOMPARE(std::get<std::string>(shown.Values[FarClip]), RecordValues(1)[FarClipValue]);
    QCOMPARE(Lines(), FixtureLines());
    QCOMPARE(Session->Document().CycleFileName, Path);
    QVERIFY(!Session->IsModified());
    QVERIFY(!Session->CanUndo());
    QVERIFY(!Session->CanRedo());
}

void TestEditorSession::loadFailureChangesNothing()
{
    Type(FarClip, "900");
    QSignalSpy changed(Session.get(), &EditorSession::documentChanged);
    QVERIFY_THROWS_EXCEPTION(FileOpenError, Session->Load(Path + ".missing"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(Session->Document().CycleFileName, Path);
    QVERIFY(Session->HasPendingEdit());
    QCOMPARE(std::get<std::string>(Session->ControlValues()[FarClip]), std::string("900"));
}

void TestEditorSession::recordThatCannotBeShown()
{
    for (const auto &[time, delivered] : {std::pair{2, 2}, std::pair{4, 0}}) {
        Session->Choose(2, time);
        const RecordOnShow &shown = Session->OnShow();
        QCOMPARE(*shown.Chosen, (RecordAddress{2, time}));
        QVERIFY(!shown.InFull());
        QCOMPARE(shown.Delivered, delivered);
        QVERIFY(!shown.Problem.empty());
        // Nothing typed into it could be stored, so nothing is an edit.
        Type(FarClip, "1");
        QVERIFY(!Session->HasPendingEdit());
        QVERIFY(!Session->IsModified());
        QVERIFY(!Session->CanPasteRecord());
        QVERIFY(!Session->CanApplyToDay());
    }
    QCOMPARE(Session->OnShow().Problem,
             std::string("No record EXTRASUNNY_SMOG_LA / 7AM: the file has 19 records"));
    // The value that stopped it is named, with its record.
    Session->Choose(2, 2);
    QCOMPARE(Session->OnShow().Problem,
             std::string("Dir of EXTRASUNNY_SMOG_LA / 5AM: '5x4' is not a valid integer value"));
}

void TestEditorSession::typingIsPendingUntilWrittenBack()
{
    QSignalSpy modified(Session.get(), &EditorSession::modifiedChanged);
    Type(FarClip, "900");
    QVERIFY(Session->HasPendingEdit());
    QVERIFY(Session->IsModified());
    QCOMPARE(modified.count(), 1);
    QCOMPARE(Session->UndoName(), std::string("edit of EXTRASUNNY_LA / Midnight"));
    QCOMPARE(Lines(), FixtureLines());

    // Typing the value back as it was, spelled otherwise, is no edit.
    Type(FarClip, " " + RecordValues(1)[FarClipValue]);
    QVERIFY(!Session->HasPendingEdit());
    QVERIFY(!Session->IsModified());

    Type(FarClip, "900");
    Session->Choose(1, 3);
    QCOMPARE(Changed(FixtureLines(), Lines()), QList<int>{LineOf(0, 1)});
    std::vector<std::string> expected = RecordValues(1);
    expected[FarClipValue] = "900";
    QCOMPARE(Lines()[LineOf(0, 1)], Join(expected, " "));
    QVERIFY(!Session->HasPendingEdit());
    QVERIFY(Session->IsModified());
}

void TestEditorSession::saveWritesTheEditedLineOnly()
{
    Session->Choose(1, 6);
    Type(FarClip, "1250.5");
    std::vector<DiskChange> seen;
    QVERIFY(Session->Save([&seen](DiskChange change) {
        seen.push_back(change);
        return true;
    }));
    QCOMPARE(seen, std::vector<DiskChange>{DiskChange::Unchanged});
    QVERIFY(!Session->IsModified());
    const std::vector<std::string> saved = LinesOf(Path);
    QCOMPARE(Changed(FixtureLines(), saved), QList<int>{LineOf(1, 6)});
    QCOMPARE(saved, Lines());

    // Another program writes the file: Save asks, and a refusal writes nothing.
    const std::string other = "// another program's file\n";
    QVERIFY(WriteFile(Path, other));
    Type(FarClip, "10");
    QVERIFY(!Session->Save([](DiskChange change) { return change != DiskChange::Changed; }));
    QCOMPARE(ReadFile(Path), QByteArray::fromStdString(other));
    QVERIFY(Session->IsModified());
}

void TestEditorSession::undoAndRedoAcrossAWriteBack()
{
    Type(FarClip, "900");
    Session->Choose(1, 2);
    Type(FarClip, "800");
    QVERIFY(Session->CanUndo());
    QVERIFY(!Session->CanRedo());

    // The edit still in the controls is written back, then is the step undone.
    Session->Undo();
    QCOMPARE(Changed(FixtureLines(), Lines()), QList<int>{LineOf(0, 1)});
    QCOMPARE(*Session->OnShow().Chosen, (RecordAddress{1, 2}));
    QCOMPARE(std::get<std::string>(Session->ControlValues()[FarClip]), RecordValues(12)[FarClipValue]);
    QCOMPARE(Session->RedoName(), std::string("edit of SUNNY_LA / 5AM"));

    // An undone step goes on show where it was made.
    Session->Choose(2, 1);
    Session->Undo();
    QCOMPARE(Lines(), FixtureLines());
    QCOMPARE(*Session->OnShow().Chosen, (RecordAddress{0, 1}));
    QVERIFY(!Session->IsModified());

    // A new edit in the controls is newer than anything undone.
    Type(FarClip, "1");
    QVERIFY(!Session->CanRedo());
    Session->Redo();
    QCOMPARE(Lines(), FixtureLines());
    Type(FarClip, RecordValues(1)[FarClipValue]);
    QVERIFY(Session->CanRedo());
    Session->Redo();
    Session->Redo();
    QCOMPARE(Changed(FixtureLines(), Lines()), (QList<int>{LineOf(0, 1), LineOf(1, 2)}));
    QVERIFY(!Session->CanRedo());
    QCOMPARE(*Session->OnShow().Chosen, (RecordAddress{1, 2}));
}

void TestEditorSession::refusedCommandsChangeNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");

    enum { Choose, WriteBack, PasteWeather, PasteRecord, Apply, ApplyToDay, Save };
    QTest::newRow("choose over a value that is no number")
        << "far" << int(Choose) << "Far Clip: needs a number";
    QTest::newRow("write-back of a value that is no number")
        << "far" << int(WriteBack) << "Far Clip: needs a number";
    QTest::newRow("save with a value that is no number") << "far" << int(Save) << "Far Clip: needs a number";
    // The clipboard is checked before the edit in the controls, so it is
    // refused in its own words and the edit stays where it was.
    QTest::newRow("weather paste of no weather, a good value typed")
        << "900" << int(PasteWeather) << "Clipboard: needs 8 lines of 48 to 52 numbers";
    QTest::newRow("weather paste of no weather, a bad value typed")
        << "far" << int(PasteWeather) << "Clipboard: needs 8 lines of 48 to 52 numbers";
    QTest::newRow("weather paste of a good weather, a bad value typed")
        << "far" << int(PasteWeather) << "Far Clip: needs a number";
    QTest::newRow("record paste of too few values")
        << "900" << int(PasteRecord) << "Clipboard: needs 48 to 52 values, not 3";
    QTest::newRow("a feature's step refused") << "900" << int(Apply) << "refused";
    QTest::newRow("apply of a value that is no number")
        << "far" << int(ApplyToDay) << "Far Clip: needs a number";
    QTest::newRow("apply of a value that does not fit in a byte")
        << QStringLiteral("\u20ac") << int(ApplyToDay)
        << "Far Clip: holds a character that does not fit in one byte";
}

void TestEditorSession::refusedCommandsChangeNothing()
{
    QFETCH(QString, typed);
    QFETCH(int, command);
    QFETCH(QString, message);

    // A character no byte holds reaches the session as '?', with its slot.
    SlotValues values = Session->ControlValues();
    values[FarClip] = typed.toLatin1().toStdString();
    const bool fits = std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    Session->SetControlValues(values, fits ? -1 : FarClip);
    const SlotValues controls = Session->ControlValues();
    QSignalSpy documentChanges(Session.get(), &EditorSession::documentChanged);
    QSignalSpy shownChanges(Session.get(), &EditorSession::shownChanged);

    const std::string goodWeather = WeatherOf(30);
    const std::vector<std::function<void()>> commands = {
        [this] { Session->Choose(1, 1); },
        [this] { Session->WriteBack(); },
        [this, &goodWeather, &message] {
            Session->PasteWeather(message.startsWith(u"Clipboard") ? "no weather here" : goodWeather);
        },
        [this] { Session->PasteRecord("1 2 3"); },
        [this] { Session->Apply([](const CycleDocument &) -> EditStep { throw EditError("refused"); }); },
        [this] { Session->ApplyToDay(FarClip); },
        [this] { Session->Save([](DiskChange) { return true; }); },
    };
    try {
        commands.at(static_cast<std::size_t>(command))();
        QFAIL("The command was not refused");
    } catch (const QuorvaneError &error) {
        QCOMPARE(QString::fromStdString(error.Message()).remove(u'\''), QString(message).remove(u'\''));
    }
    QCOMPARE(Lines(), FixtureLines());
    QCOMPARE(LinesOf(Path), FixtureLines());
    QVERIFY(!Session->History().CanUndo());
    QCOMPARE(*Session->OnShow().Chosen, (RecordAddress{0, 1}));
    QVERIFY(Session->ControlValues() == controls);
    QVERIFY(Session->HasPendingEdit());
    QCOMPARE(documentChanges.count(), 0);
    QCOMPARE(shownChanges.count(), 0);
}

void TestEditorSession::weatherPasteWritesThePendingEditFirst()
{
    Session->Choose(1, 4);
    Type(FarClip, "900");
    QSignalSpy shownChanges(Session.get(), &EditorSession::shownChanged);
    Session->PasteWeather(WeatherOf(40));
    // The edit was written back as a step of its own before the paste
    // replaced its record with the rest of the weather.
    QCOMPARE(shownChanges.count(), 1);
    QCOMPARE(Session->UndoName(), std::string("paste of SUNNY_LA"));
    for (int time = 1; time <= 8; ++time)
        QCOMPARE(Lines()[LineOf(1, time)], Join(RecordValues(40 + time), " "));
    QCOMPARE(*Session->OnShow().Chosen, (RecordAddress{1, 4}));
    Session->Undo();
    std::vector<std::string> edited = FixtureLines();
    std::vector<std::string> values = RecordValues(14);
    values[FarClipValue] = "900";
    edited[LineOf(1, 4)] = Join(values, " ");
    QCOMPARE(Lines(), edited);
    Session->Undo();
    QCOMPARE(Lines(), FixtureLines());
}

void TestEditorSession::pasteRecordFillsTheControls()
{
    Session->Choose(1, 1);
    QSignalSpy controlChanges(Session.get(), &EditorSession::controlsChanged);
    std::vector<std::string> pasted = RecordValues(50);
    pasted.emplace_back("extra");
    const SlotValues values = Session->PasteRecord("  " + Join(pasted, "\t") + "\r\n");
    // One change of the controls, as one paste is one edit.
    QCOMPARE(controlChanges.count(), 1);
    QVERIFY(Session->ControlValues() == values);
    QVERIFY(Session->HasPendingEdit());
    QCOMPARE(Lines(), FixtureLines());
    Session->WriteBack();
    QCOMPARE(Lines()[LineOf(1, 1)], Join(RecordValues(50), " "));
    QCOMPARE(Session->UndoName(), std::string("edit of SUNNY_LA / Midnight"));
}

void TestEditorSession::applyToDayKeepsOtherPendingValues()
{
    Session->Choose(1, 3);
    Type(FarClip, "700");
    Type(FarClip - 1, "9.5");
    Session->ApplyToDay(FarClip);
    QCOMPARE(Session->History().NextUndo().Name, std::string("Far Clip for every time of SUNNY_LA"));
    for (int time = 1; time <= 8; ++time) {
        std::vector<std::string> values = RecordValues(10 + time);
        values[FarClipValue] = "700";
        QCOMPARE(Lines()[LineOf(1, time)], Join(values, " "));
    }
    // The other value typed stays in the controls, still to be written back,
    // and is what Undo takes back first.
    QVERIFY(Session->HasPendingEdit());
    QCOMPARE(Session->UndoName(), std::string("edit of SUNNY_LA / 6AM"));
    Session->WriteBack();
    QCOMPARE(Session->History().NextUndo().Name, std::string("edit of SUNNY_LA / 6AM"));
    Session->Undo();
    Session->Undo();
    QCOMPARE(Lines(), FixtureLines());
}

void TestEditorSession::applyBuildsOnTheWrittenBackLines()
{
    Type(FarClip, "900");
    std::vector<std::string> seenLines;
    Session->Apply([&seenLines](const CycleDocument &doc) {
        seenLines.push_back(doc.CycleLines[LineOf(0, 1)]);
        return EditStep{"feature step", -1, 0, {{LineOf(1, 8), doc.CycleLines[LineOf(1, 8)], "0 0 0"}}};
    });
    // Checked on the lines as they were, then built again on the written-back
    // ones; a step spanning weathers leaves the record on show.
    QCOMPARE(seenLines.size(), std::size_t(2));
    QVERIFY(seenLines[0] != seenLines[1]);
    QCOMPARE(Changed(FixtureLines(), Lines()), (QList<int>{LineOf(0, 1), LineOf(1, 8)}));
    QCOMPARE(*Session->OnShow().Chosen, (RecordAddress{0, 1}));
    QCOMPARE(Session->UndoName(), std::string("feature step"));
}

void TestEditorSession::commandsAreOfferedOnlyWhenTheyCanRun()
{
    EditorSession empty;
    QVERIFY(!empty.CanCopyRecord());
    QVERIFY(!empty.CanPasteWeather());
    QVERIFY(empty.CopyRecord().empty());
    QVERIFY_THROWS_EXCEPTION(QuorvaneError, empty.SaveAs(Path + ".copy", [](DiskChange) { return true; }));
    QVERIFY(!QFile::exists(QString::fromStdString(Path + ".copy")));

    // A record the file lacks can still be copied from (and says why not),
    // but takes no paste.
    Session->Choose(2, 6);
    QVERIFY(Session->CanCopyRecord());
    QVERIFY(!Session->CanPasteRecord());
    QVERIFY_THROWS_EXCEPTION(EditError, (void)Session->CopyRecord());
    Session->Choose(0, 5);
    QCOMPARE(Session->CopyRecord(), Join(RecordValues(5), " "));
    QCOMPARE(Session->CopyWeather().substr(0, Join(RecordValues(1), " ").size()), Join(RecordValues(1), " "));
}

QTEST_GUILESS_MAIN(TestEditorSession)
#include "tst_editorsession.moc"
