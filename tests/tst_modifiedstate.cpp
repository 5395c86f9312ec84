// The "Modified" decision without a window: what the document holds, the
// record on show and the controls' values in, whether Save would write
// something other than the file holds out.

#include "modifiedstate.h"
#include "recordcodec.h"

#include <QTest>

#include <cstddef>
#include <string>

namespace {

// A record as its line holds it: each colour a different value, each text a
// number, the cloud alphas as a group of four.
SlotValues Record()
{
    SlotValues values;
    for (std::size_t slot = 0; slot < SlotTable.size(); ++slot) {
        switch (SlotTable[slot].Kind) {
        case SlotKind::Colour:
            values[slot] = static_cast<ColourValue>(0x010203U * (slot + 1));
            break;
        case SlotKind::Text:
            values[slot] = std::to_string(slot);
            break;
        case SlotKind::TextGroup:
            values[slot] = std::string("1 2 3 4");
            break;
        }
    }
    return values;
}

constexpr std::size_t FirstColour = 0;
constexpr std::size_t FarClip = 13;
constexpr std::size_t CloudAlpha = 24;

enum class Controls {
    AsShown,       // the controls hold the record's values
    Respaced,      // the same values, spaced otherwise
    ColourChanged, // a picked colour
    TextChanged,   // a typed value
    Unfit,         // the record's values, but a text not held in bytes
};

} // namespace

Q_DECLARE_METATYPE(Controls)

class TestModifiedState : public QObject {
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
    void writeBackThenSave();
};

void TestModifiedState::decision_data()
{
    QTest::addColumn<bool>("documentChanged");
    QTest::addColumn<bool>("recordShown");
    QTest::addColumn<Controls>("controls");
    QTest::addColumn<bool>("modified");

    QTest::newRow("as loaded") << false << true << Controls::AsShown << false;
    QTest::newRow("spacing is no change") << false << true << Controls::Respaced << false;
    QTest::newRow("picked colour") << false << true << Controls::ColourChanged << true;
    QTest::newRow("typed value") << false << true << Controls::TextChanged << true;
    QTest::newRow("text not in bytes") << false << true << Controls::Unfit << true;
    QTest::newRow("rewritten line") << true << true << Controls::AsShown << true;
    // Without a record on show the controls hold nothing Save could write.
    QTest::newRow("no record, edited controls") << false << false << Controls::TextChanged << false;
    QTest::newRow("no record, text not in bytes") << false << false << Controls::Unfit << false;
    QTest::newRow("no record, rewritten line") << true << false << Controls::AsShown << true;
}

void TestModifiedState::decision()
{
    QFETCH(bool, documentChanged);
    QFETCH(bool, recordShown);
    QFETCH(Controls, controls);
    QFETCH(bool, modified);

    SlotValues values = Record();
    bool fitBytes = true;
    switch (controls) {
    case Controls::AsShown:
        break;
    case Controls::Respaced:
        values[FarClip] = " " + std::get<std::string>(values[FarClip]) + " ";
        values[CloudAlpha] = std::string("1  2\t3 4");
        break;
    case Controls::ColourChanged:
        values[FirstColour] = std::get<ColourValue>(values[FirstColour]) ^ 0x800000U;
        break;
    case Controls::TextChanged:
        values[FarClip] = std::string("4321");
        break;
    case Controls::Unfit:
        fitBytes = false;
        break;
    default:
        QFAIL("unknown kind of controls");
    }

    TModifiedState state;
    state.SetDocumentChanged(documentChanged);
    if (recordShown)
        state.SetShownValues(Record());
    QCOMPARE(state.Update(values, fitBytes), modified);
    QCOMPARE(state.IsModified(), modified);
}

// A typed value is Modified before its write-back and after it (now in the
// document); Save to the file clears it, and the record on show then holds
// what the controls do.
void TestModifiedState::writeBackThenSave()
{
    TModifiedState state;
    state.SetShownValues(Record());
    SlotValues typed = Record();
    typed[FarClip] = std::string("4321");
    QVERIFY(state.Update(typed, true));

    state.SetDocumentChanged(true);
    state.SetShownValues(typed);
    QVERIFY(state.Update(typed, true));

    state.SetDocumentChanged(false);
    QVERIFY(!state.Update(typed, true));
    // Back to the file's value, which the document no longer holds.
    QVERIFY(state.Update(Record(), true));

    // A new file loaded: nothing on show yet, nothing changed.
    state.SetShownValues(std::nullopt);
    QVERIFY(!state.Update(typed, true));
    QVERIFY(!state.DocumentChanged());
}

QTEST_APPLESS_MAIN(TestModifiedState)
#include "tst_modifiedstate.moc"
