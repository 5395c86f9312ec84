// Copy, paste, apply to every time, undo and redo, driven as a user drives
// them: shortcuts and context menus on the real form, the clipboard as plain
// text, the saved file's bytes as the oracle.

#include "support/formfixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

QList<QByteArray> Lines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

// Indexes of the lines that differ between two files of as many lines.
QList<int> ChangedLines(const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> a = Lines(before);
    const QList<QByteArray> b = Lines(after);
    QList<int> changed;
    for (qsizetype n = 0; n < std::min(a.size(), b.size()); ++n) {
        if (a[n] != b[n])
            changed.push_back(static_cast<int>(n));
    }
    if (a.size() != b.size())
        changed.push_back(-1);
    return changed;
}

// Values of a line, however it is spaced.
QList<QByteArray> Values(const QByteArray &line)
{
    QList<QByteArray> values = line.simplified().split(' ');
    values.removeAll(QByteArray());
    return values;
}

constexpr int Midnight = 1;
constexpr int Midday = 5;
constexpr int SevenPM = 6;

} // namespace

class TestEditing : public FormTest {
    Q_OBJECT

private slots:
    void copyRecordPasteAtAnotherTime();
    void copyWeatherOntoAnother();
    void applyToDay_data();
    void applyToDay();
    void refusedPaste_data();
    void refusedPaste();
    void undoAndRedo();
    void undoInEditBoxIsTheTyping();

private:
    // Data line of a record in the fixture.
    static int Data(int weather, int time) { return weather * 8 + time - 1; }
    static int LineOf(int weather, int time) { return FormTest::LineOf(Data(weather, time)); }
    // The fixture record's Far Clip.
    static QString FarClipOf(int weather, int time)
    {
        return QString::fromStdString(RecordFields(Data(weather, time)).at(27));
    }
    // The record's line as copied: the fixture's own line, single-spaced.
    static QByteArray Copied(int weather, int time)
    {
        return Values(
                   QByteArray::fromStdString(FixtureLines()[static_cast<std::size_t>(LineOf(weather, time))]))
            .join(' ');
    }
    bool StartOnFixture();
    bool Save();
    void Choose(int weather, int time);
    bool Modified() { return !Control<QLabel>("ModifiedText")->isHidden(); }

    QByteArray Loaded;
};

bool TestEditing::StartOnFixture()
{
    Loaded = FixtureBytes();
    return Start(ConfirmFile(Fixture));
}

bool TestEditing::Save()
{
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    return Settle();
}

// As the user chooses from a list: the record on show is written back first.
// Both lists move before the choice counts, so no record between the two is
// shown on the way.
void TestEditing::Choose(int weather, int time)
{
    auto *weathers = Control<QComboBox>("WComboBox");
    auto *times = Control<QComboBox>("TimeComboBox");
    weathers->setCurrentIndex(weather);
    times->setCurrentIndex(time - 1);
    emit times->activated(time - 1);
    QVERIFY(Settle());
}

// Midday of the first weather, copied from its menu, goes to 7PM of the
// second by the shortcut and into the file as the same values.
void TestEditing::copyRecordPasteAtAnotherTime()
{
    QVERIFY(StartOnFixture());
    auto *times = Control<QComboBox>("TimeComboBox");
    Choose(0, Midday);
    QStringList offered;
    QVERIFY(PickFromMenu(times, QStringLiteral("Copy record"), &offered));
    QCOMPARE(offered, QStringList({QStringLiteral("Copy record"), QStringLiteral("Paste record"),
                                   QStringLiteral("[Undo]"), QStringLiteral("[Redo]")}));
    const QByteArray midday = Copied(0, Midday);
    QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(), midday);

    // The indented, tab-spaced record copies as the document holds its
    // values (Amb's green 256 too), single-spaced.
    Choose(0, Midnight);
    times->setFocus();
    QTest::keyClick(times, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(), Copied(0, Midnight));
    QVERIFY(Copied(0, Midnight).startsWith(QByteArray::fromStdString(RecordFields(0).front()) + " 256 "));

    QGuiApplication::clipboard()->setText(QString::fromLatin1(midday));
    Choose(1, SevenPM);
    QVERIFY(!Modified());
    QTest::keyClick(times, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Settle());
    QVERIFY(Modified());
    QCOMPARE(Control<QLineEdit>("Edit7")->text(), FarClipOf(0, Midday));
    QVERIFY(Save());
    const QByteArray saved = ReadFile(Fixture);
    QCOMPARE(ChangedLines(Loaded, saved), QList<int>{LineOf(1, SevenPM)});
    QCOMPARE(Lines(saved)[LineOf(1, SevenPM)], midday);
    QVERIFY(!Modified());
}

// A weather copied by the shortcut replaces another's 8 records through its
// menu, in one step.
void TestEditing::copyWeatherOntoAnother()
{
    QVERIFY(StartOnFixture());
    Choose(2, Midday);
    QTest::keyClick(Control<QComboBox>("WComboBox"), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QByteArray weather;
    for (int time = 1; time <= 8; ++time)
        weather += Copied(2, time) + '\n';
    QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(), weather);

    Choose(0, SevenPM);
    QVERIFY(PickFromMenu(Control<QComboBox>("WComboBox"), QStringLiteral("Paste weather")));
    QVERIFY(Modified());
    // The record on show is the pasted one.
    QCOMPARE(Control<QLineEdit>("Edit7")->text(), FarClipOf(2, SevenPM));
    QStringList offered;
    QVERIFY(PickFromMenu(Control<QComboBox>("WComboBox"), QString(), &offered));
    QVERIFY2(offered.contains(QStringLiteral("Undo paste of EXTRASUNNY_LA")), qPrintable(offered.join(u',')));
    QVERIFY(Save());
    const QByteArray saved = ReadFile(Fixture);
    QList<int> expected;
    for (int time = 1; time <= 8; ++time)
        expected << LineOf(0, time);
    QCOMPARE(ChangedLines(Loaded, saved), expected);
    for (int time = 1; time <= 8; ++time)
        QCOMPARE(Lines(saved)[LineOf(0, time)], Copied(2, time));
}

void TestEditing::applyToDay_data()
{
    QTest::addColumn<int>("weather");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("firstField");
    QTest::addColumn<QList<QByteArray>>("values");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("Far Clip") << 2 << "Edit7" << 28 << QList<QByteArray>{"1234.5"} << QString();
    QTest::newRow("Sky Top") << 2 << "Panel4" << 10 << QList<QByteArray>{"1", "2", "3"} << QString();
    // Its Midnight has a colour that is not a number: it cannot be rewritten.
    QTest::newRow("a record that cannot be read")
        << 1 << "Edit7" << 28 << QList<QByteArray>{"900"}
        << "Record SUNNY_LA / Midnight could not be read in full: 'abc' is not a valid integer value.";
}

// The control's value goes into every record of the weather on show in one
// step; nothing else in the file changes.
void TestEditing::applyToDay()
{
    QFETCH(int, weather);
    QFETCH(QString, control);
    QFETCH(int, firstField);
    QFETCH(QList<QByteArray>, values);
    QFETCH(QString, refusal);

    QVERIFY(StartOnFixture());
    Choose(weather, SevenPM);
    auto *widget = Form->findChild<QWidget *>(control);
    QVERIFY(widget != nullptr);
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(values.front()));
    } else {
        QColor offered;
        Dialogs->Expect(
            PickColour(QColor(values[0].toInt(), values[1].toInt(), values[2].toInt()), &offered));
        QTest::mouseClick(widget, Qt::LeftButton);
        QVERIFY(Settle());
    }
    if (!refusal.isEmpty())
        Dialogs->Expect(ErrorBox(refusal));
    QVERIFY(
        PickFromMenu(widget, QStringLiteral("Apply to every time of ")
                                 + QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(weather)))));
    // The typed value stays in the record on show, to be written back there.
    QVERIFY(Save());
    const QByteArray saved = ReadFile(Fixture);
    QList<int> expected;
    for (int time = refusal.isEmpty() ? 1 : SevenPM; time <= (refusal.isEmpty() ? 8 : SevenPM); ++time)
        expected << LineOf(weather, time);
    QCOMPARE(ChangedLines(Loaded, saved), expected);
    for (const int line : expected) {
        const QList<QByteArray> before = Values(Lines(Loaded)[line]);
        QList<QByteArray> after = Values(Lines(saved)[line]);
        QCOMPARE(after.mid(firstField - 1, values.size()), values);
        for (qsizetype n = 0; n < values.size(); ++n)
            after.replace(firstField - 1 + n, before[firstField - 1 + n]);
        QCOMPARE(after, before);
    }
    QVERIFY(!Modified());
}

void TestEditing::refusedPaste_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QString record = QString::fromStdString(Join(RecordFields(3), " "));
    QTest::newRow("record: 3 values") << "record"
                                      << "1 2 3"
                                      << "Clipboard: needs 48 to 52 values, not 3.";
    QTest::newRow("record: letters") << "record"
                                     << "Far Clip is high"
                                     << "Clipboard: needs one line of 48 to 52 numbers.";
    QString letters = record;
    letters.replace(letters.lastIndexOf(u' '), 10, QStringLiteral(" 0,5"));
    QTest::newRow("record: letters in a value")
        << "record" << letters << "Clipboard's Cloud Alpha: needs numbers.";
    QString colour = record;
    colour.replace(0, colour.indexOf(u' '), QStringLiteral("red"));
    QTest::newRow("record: letters in a colour")
        << "record" << colour << "Clipboard's Amb: needs whole numbers.";
    QTest::newRow("record: a weather")
        << "record" << record + u'\n' + record << "Clipboard: needs one line, not 2.";
    QTest::newRow("record: beyond bytes") << "record" << record + QStringLiteral(" \u2600")
                                          << "Clipboard: holds a character that does not fit in one byte.";
    QTest::newRow("weather: one record") << "weather" << record << "Clipboard: needs 8 lines, not 1.";
    QTest::newRow("weather: letters")
        << "weather" << QStringLiteral("a\nb\nc") << "Clipboard: needs 8 lines of 48 to 52 numbers.";
    // The fixture's 5AM has a Sun Size that is not a number; the record it
    // would replace holds another value there.
    QString weather;
    const std::vector<std::string> lines = FixtureLines();
    for (int time = 1; time <= 8; ++time)
        weather += QString::fromLatin1(lines[static_cast<std::size_t>(FormTest::LineOf(time - 1))]) + u'\n';
    QTest::newRow("weather: a value that is not a number")
        << "weather" << weather << QStringLiteral("Clipboard's 5AM Sun Size: needs a number.");
}

// Text the paste cannot take changes nothing: the controls, Modified and the
// saved file stay as they were, and the error box says why.
void TestEditing::refusedPaste()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, message);

    QVERIFY(StartOnFixture());
    Choose(2, Midday);
    const QString farClip = Control<QLineEdit>("Edit7")->text();
    QGuiApplication::clipboard()->setText(text);
    Dialogs->Expect(ErrorBox(message));
    auto *times = Control<QComboBox>("TimeComboBox");
    times->setFocus();
    QTest::keyClick(times, Qt::Key_V,
                    Qt::ControlModifier
                        | (keys == QLatin1String("record") ? Qt::ShiftModifier : Qt::AltModifier));
    QVERIFY(Settle());
    QCOMPARE(Control<QLineEdit>("Edit7")->text(), farClip);
    QVERIFY(!Modified());
    QVERIFY(Save());
    QCOMPARE(ReadFile(Fixture), Loaded);
}

// Each write-back, weather paste and apply-to-day is one step; undo and redo
// walk them, show the record they restore, and Modified follows the file.
void TestEditing::undoAndRedo()
{
    QVERIFY(StartOnFixture());
    auto *weathers = Control<QComboBox>("WComboBox");
    auto *times = Control<QComboBox>("TimeComboBox");
    auto *farClip = Control<QLineEdit>("Edit7");

    // A write-back.
    Choose(2, Midnight);
    farClip->selectAll();
    QTest::keyClicks(farClip, QStringLiteral("77"));
    Choose(2, Midday);
    // A weather paste, of the weather just edited.
    QTest::keyClick(times, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    Choose(0, Midday);
    QVERIFY(PickFromMenu(weathers, QStringLiteral("Paste weather")));
    // An apply-to-day, of a value typed just before.
    Choose(2, SevenPM);
    farClip->selectAll();
    QTest::keyClicks(farClip, QStringLiteral("5e2"));
    QVERIFY(PickFromMenu(farClip, QStringLiteral("Apply to every time of EXTRASUNNY_SMOG_LA")));
    QVERIFY(Modified());

    QStringList offered;
    QVERIFY(PickFromMenu(times, QString(), &offered));
    QVERIFY2(offered.contains(QStringLiteral("Undo Far Clip for every time of EXTRASUNNY_SMOG_LA"))
                 && offered.contains(QStringLiteral("[Redo]")),
             qPrintable(offered.join(u',')));

    times->setFocus();
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QVERIFY(Modified());
    QCOMPARE(farClip->text(), FarClipOf(2, SevenPM));
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(weathers->currentIndex(), 0);
    offered.clear();
    QVERIFY(PickFromMenu(times, QString(), &offered));
    QVERIFY2(offered.contains(QStringLiteral("Undo edit of EXTRASUNNY_SMOG_LA / Midnight"))
                 && offered.contains(QStringLiteral("Redo paste of EXTRASUNNY_LA")),
             qPrintable(offered.join(u',')));
    QVERIFY(PickFromMenu(times, QStringLiteral("Undo edit of EXTRASUNNY_SMOG_LA / Midnight")));
    // The undone record is on show, and the document is the file again.
    QCOMPARE(weathers->currentIndex(), 2);
    QCOMPARE(times->currentIndex(), Midnight - 1);
    QCOMPARE(farClip->text(), FarClipOf(2, Midnight));
    QVERIFY(!Modified());
    QVERIFY(Save());
    QCOMPARE(ReadFile(Fixture), Loaded);

    // Redone, by both redo keys, all three steps are in the file.
    times->setFocus();
    QTest::keyClick(times, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Modified());
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(times, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(farClip->text(), QStringLiteral("5e2"));
    QVERIFY(Save());
    const QByteArray edited = ReadFile(Fixture);
    QList<int> expected;
    for (int weather : {0, 2}) {
        for (int time = 1; time <= 8; ++time)
            expected << LineOf(weather, time);
    }
    QCOMPARE(ChangedLines(Loaded, edited), expected);
    QCOMPARE(Values(Lines(edited)[LineOf(0, Midnight)])[27], QByteArray("77"));
    QCOMPARE(Lines(edited)[LineOf(0, Midday)], Copied(2, Midday));
    QCOMPARE(Values(Lines(edited)[LineOf(2, Midnight)])[27], QByteArray("5e2"));

    // Undoing after a save makes the document differ from the file; redoing
    // makes it the same again.
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Modified());
    QTest::keyClick(times, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!Modified());
}

// In an edit box, Ctrl+Z takes back the typing; once the box has none left,
// it undoes the document's last step.
void TestEditing::undoInEditBoxIsTheTyping()
{
    QVERIFY(StartOnFixture());
    Choose(2, Midday);
    auto *farClip = Control<QLineEdit>("Edit7");
    const QString own = farClip->text();
    farClip->selectAll();
    QTest::keyClicks(farClip, QStringLiteral("640"));
    QVERIFY(PickFromMenu(farClip, QStringLiteral("Apply to every time of EXTRASUNNY_SMOG_LA")));

    auto *fogStart = Control<QLineEdit>("Edit8");
    const QString fog = fogStart->text();
    fogStart->setFocus();
    fogStart->end(false);
    QTest::keyClicks(fogStart, QStringLiteral("9"));
    QTest::keyClick(fogStart, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fogStart->text(), fog);
    QCOMPARE(farClip->text(), QStringLiteral("640"));
    QVERIFY(Modified());

    QTest::keyClick(fogStart, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(farClip->text(), own);
    QVERIFY(!Modified());
    QVERIFY(Save());
    QCOMPARE(ReadFile(Fixture), Loaded);
}

QUORVANE_FORM_TEST_MAIN(TestEditing)

#include "tst_editing.moc"
