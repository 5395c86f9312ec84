// The workflow as a user meets it: start-up, showing a record and writing it
// back, refused edits, Load, Save and Save As, the status bar and the error
// boxes, on fixture files shaped as real ones are, checked through the bytes
// on disk.

#include "support/formfixture.h"

#include "colourswatch.h"
#include "dropdowncombo.h"
#include "errorbox.h"
#include "errors.h"
#include "recordcodec.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolTip>
#include <QWheelEvent>

#include <stdexcept>

namespace {

// The kind of error the window's boundary catches.
enum class Thrown { Runtime, Conversion, Open };

// What runs the write-back of the record on show.
enum class Trigger { ListByF4, ListByMouse, KeyDown, Save, SaveAs };

} // namespace

class TestWorkflow : public FormTest {
    Q_OBJECT

private slots:
    void errorBoxText_data();
    void errorBoxText();
    void startUpShowsFirstRecord();
    void failedStartUpThenLoad_data();
    void failedStartUpThenLoad();
    void openedListWritesBackThenShows();
    void navigationKeepsEdits_data();
    void navigationKeepsEdits();
    void decodeFailure_data();
    void decodeFailure();
    void refusedWriteBack_data();
    void refusedWriteBack();
    void controlBytesInMessages();
    void textAndPathsAreBytes();
    void load();
    void saveAndSaveAs();
    void statusBarTellsFileAndChanges();
    void statusTooltipFollowsText();
    void realFileShapes();
};

void TestWorkflow::errorBoxText_data()
{
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << Thrown::Runtime << QByteArray() << QString();
    QTest::newRow("letter") << Thrown::Runtime << QByteArray("Stream write error")
                            << QStringLiteral("Stream write error.");
    QTest::newRow("full stop") << Thrown::Runtime << QByteArray("done.") << QStringLiteral("done.");
    QTest::newRow("before full stop") << Thrown::Runtime << QByteArray("(a)") << QStringLiteral("(a)");
    QTest::newRow("minus") << Thrown::Runtime << QByteArray("a-") << QStringLiteral("a-");
    QTest::newRow("slash") << Thrown::Runtime << QByteArray("a/") << QStringLiteral("a/.");
    QTest::newRow("high byte is Latin-1") << Thrown::Conversion << QByteArray("x\xE9")
                                          << QStringLiteral("'x\u00E9' is not a valid integer value.");
    QTest::newRow("control bytes shown, NUL kept")
        << Thrown::Conversion << QByteArray("a\0\x01\tb\x7F\x85", 7)
        << QStringLiteral("'a\\x00\\x01\\tb\\x7f\\x85' is not a valid integer value.");
    QTest::newRow("path is UTF-8")
        << Thrown::Open << QByteArray("Cannot open file \"/t/\xC3\xA9.dat\". No such file or directory")
        << QStringLiteral("Cannot open file \"/t/\u00E9.dat\". No such file or directory.");
}

void TestWorkflow::errorBoxText()
{
    QFETCH(Thrown, thrown);
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);

    const std::string text = message.toStdString();
    switch (thrown) {
    case Thrown::Runtime:
        QCOMPARE(ErrorBoxText(std::runtime_error(text)), shown);
        break;
    case Thrown::Conversion:
        QCOMPARE(ErrorBoxText(ConversionError(text)), shown);
        break;
    case Thrown::Open:
        QCOMPARE(ErrorBoxText(FileOpenError(text)), shown);
        break;
    default:
        QFAIL("no such error");
    }
}

// ---- Start-up ---------------------------------------------------------------

void TestWorkflow::startUpShowsFirstRecord()
{
    // The dialog offers "timecyc.dat" in the current folder.
    Form = FormIn(Dir->path());
    QVERIFY(Form != nullptr);

    QString offered;
    bool visibleDuringDialog = true;
    QVERIFY(Start(ConfirmFile(Fixture, &offered, &visibleDuringDialog, Form.get())));
    QCOMPARE(offered, Fixture);
    QVERIFY(!visibleDuringDialog);
    QVERIFY(Form->isVisible());
    QCOMPARE(Control<QComboBox>("WComboBox")->currentText(), QStringLiteral("EXTRASUNNY_LA"));
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentText(), QStringLiteral("Midnight"));
    CheckShowsRecord(0, 1, ShownRecord0());
    QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(Fixture).toStdString());
    QCOMPARE(Form->Document().CycleLines, FixtureLines());

    // Start-up runs once: showing the window again asks for nothing.
    Form->hide();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get(), DialogTimeout));
    QVERIFY(Settle());
}

void TestWorkflow::failedStartUpThenLoad_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("dialog cancelled") << true;
    QTest::newRow("file missing") << false;
}

void TestWorkflow::failedStartUpThenLoad()
{
    QFETCH(bool, cancel);
    const QString missing = Dir->filePath(QStringLiteral("missing.dat"));
    if (cancel) {
        Dialogs->Expect(Cancel());
        QVERIFY(Start(ErrorBox(FileError(Load, QString()))));
    } else {
        Dialogs->Expect(ConfirmFile(missing));
        QVERIFY(Start(ErrorBox(FileError(Load, missing))));
    }
    QVERIFY(Form->isVisible());
    QVERIFY(Form->Document().CycleLines.empty());
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), -1);
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), -1);
    QVERIFY(!Control<TColourSwatch>("Panel1")->Colour().isValid());
    QVERIFY(Control<QLineEdit>("Edit13")->text().isEmpty());

    // No file was loaded, so Save has nowhere to write; in particular it does
    // not put an empty file where the unreadable one was named.
    Dialogs->Expect(ErrorBox(FileError(Save, QString())));
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    QVERIFY(!QFile::exists(missing));

    Dialogs->Expect(ConfirmFile(Fixture));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    CheckShowsRecord(0, 1, ShownRecord0());
}

// ---- Showing and writing back ------------------------------------------------

void TestWorkflow::openedListWritesBackThenShows()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("999"));

    // The colour dialog starts on the swatch's own colour.
    QColor offered;
    Dialogs->Expect(PickColour(QColor(1, 2, 3), &offered));
    QTest::mouseClick(Control<TColourSwatch>("Panel4"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, Rgb(ShownRecord0(), 10));
    QCOMPARE(Control<TColourSwatch>("Panel4")->Colour(), QColor(1, 2, 3));
    QCOMPARE(Control<TColourSwatch>("Panel4")->toolTip(), QStringLiteral("1 2 3"));
    QCOMPARE(LineOfRecord(0), FixtureLines()[LineOf(0)]); // not written back yet

    // Cancelled, the dialog changes nothing; the next one starts on its own
    // swatch's colour, not the one picked before.
    Dialogs->Expect(Cancel());
    QTest::mouseClick(Control<TColourSwatch>("Panel5"), Qt::LeftButton);
    Dialogs->Expect(PickColour(QColor(9, 9, 9), &offered));
    QTest::mouseClick(Control<TColourSwatch>("Panel12"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, Rgb(Record0, 46));
    QCOMPARE(Control<TColourSwatch>("Panel5")->Colour(), Rgb(Record0, 13));

    // Opening the list writes the record back: single spaces, colours as
    // their low byte, the new values in place.
    auto *weather = Control<TDropDownCombo>("WComboBox");
    QTest::mouseClick(weather, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(weather->view()->isVisible(), DialogTimeout);
    std::vector<std::string> written = ShownRecord0();
    Field(written, 10) = "1"; // Sky Top
    Field(written, 11) = "2";
    Field(written, 12) = "3";
    Field(written, 28) = "999";                                         // Far Clip
    Field(written, 46) = Field(written, 47) = Field(written, 48) = "9"; // RGB2
    QCOMPARE(LineOfRecord(0), Join(written, " "));

    // Choosing another weather shows its first record.
    weather->view()->setCurrentIndex(weather->model()->index(2, 0));
    QTest::keyClick(weather->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!weather->view()->isVisible(), DialogTimeout);
    CheckShowsRecord(2, 1, RecordFields(16));
    QCOMPARE(LineOfRecord(0), Join(written, " "));
    QCOMPARE(LineOfRecord(16), FixtureLines()[static_cast<std::size_t>(LineOf(16))]);
}

void TestWorkflow::navigationKeepsEdits_data()
{
    QTest::addColumn<bool>("wheel");
    QTest::newRow("key") << false;
    QTest::newRow("wheel") << true;
}

void TestWorkflow::navigationKeepsEdits()
{
    QFETCH(bool, wheel);
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *time = Control<QComboBox>("TimeComboBox");
    Control<QLineEdit>("Edit8")->setText(QStringLiteral("-77"));

    // Rows selected by the program are no user's choice: nothing is shown.
    time->setCurrentIndex(3);
    QCOMPARE(Control<QLineEdit>("Edit8")->text(), QStringLiteral("-77"));
    time->setCurrentIndex(0);

    // With the list closed, the next time of day comes up; the edit is stored
    // in the record it was made in.
    if (wheel) {
        QWheelEvent event(QPointF(10, 10), time->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(time, &event);
    } else {
        time->setFocus();
        QTest::keyClick(time, Qt::Key_Down);
    }
    QVERIFY(!time->view()->isVisible());
    std::vector<std::string> shown = RecordFields(1);
    Field(shown, 22) = "1\xE9"; // Sun Size
    CheckShowsRecord(0, 2, shown);
    std::vector<std::string> written = ShownRecord0();
    Field(written, 29) = "-77"; // Fog St
    QCOMPARE(LineOfRecord(0), Join(written, " "));
}

void TestWorkflow::decodeFailure_data()
{
    QTest::addColumn<int>("weathers"); // records in the fixture, 8 a weather
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<QString>("status");

    // The box names the value and the record, in the status bar's words.
    QTest::newRow("colour not a number")
        << 3 << QStringLiteral("Sky Top of SUNNY_LA / Midnight: 'abc' is not a valid integer value.") << 3
        << QStringLiteral("Sky Top of SUNNY_LA / Midnight: 'abc' is not a valid integer value");
    QTest::newRow("no such record")
        << 1 << QStringLiteral("No record SUNNY_LA / Midnight: the file has 8 records.") << 0
        << QStringLiteral("No record SUNNY_LA / Midnight: the file has 8 records");
}

void TestWorkflow::decodeFailure()
{
    QFETCH(int, weathers);
    QFETCH(QString, message);
    QFETCH(int, delivered);
    QFETCH(QString, status);
    QVERIFY(WriteFile(Fixture, FixtureBytes(weathers)));
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *weather = Control<QComboBox>("WComboBox");

    Dialogs->Expect(ErrorBox(message));
    weather->setFocus();
    QTest::keyClick(weather, Qt::Key_Down);
    QVERIFY(Settle());
    QCOMPARE(weather->currentIndex(), 1);

    // The slots read before the failure show the new record; the rest are
    // cleared rather than left holding the previous record's values.
    const std::vector<std::string> fields = RecordFields(8);
    for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot) {
        const RecordSlot &layout = SlotTable[static_cast<std::size_t>(slot)];
        if (layout.Kind == SlotKind::Colour) {
            const QColor colour = Control<TColourSwatch>(layout.Control)->Colour();
            QCOMPARE(colour, slot < delivered ? Rgb(fields, layout.FirstField) : QColor());
        } else {
            QVERIFY2(Control<QLineEdit>(layout.Control)->text().isEmpty(), layout.Control);
        }
    }

    // No record is on show, so nothing can be typed or picked that a save
    // would then drop; the status bar says why. The lists stay usable.
    QCOMPARE(Control<QLabel>("StatusText")->text(), status);
    for (const RecordSlot &slot : SlotTable)
        QVERIFY2(!Control<QWidget>(slot.Control)->isEnabled(), slot.Control);
    auto *sunSize = Control<QLineEdit>("Edit1");
    QTest::mouseClick(sunSize, Qt::LeftButton);
    QTest::keyClicks(sunSize, QStringLiteral("5"));
    QVERIFY(sunSize->text().isEmpty());
    QTest::mouseClick(Control<TColourSwatch>("Panel4"), Qt::LeftButton); // no colour dialog
    QVERIFY(Settle());
    QVERIFY(weather->isEnabled() && Control<QPushButton>("Button2")->isEnabled());

    // Back on a good record, everything is editable again. Neither record was
    // changed, so no line was rewritten.
    weather->setFocus();
    QTest::keyClick(weather, Qt::Key_Up);
    QVERIFY(Settle());
    CheckShowsRecord(0, 1, ShownRecord0());
    for (const RecordSlot &slot : SlotTable)
        QVERIFY2(Control<QWidget>(slot.Control)->isEnabled(), slot.Control);
    QCOMPARE(Control<QLabel>("StatusText")->text(), QDir::toNativeSeparators(Fixture));
    QCOMPARE(Form->Document().CycleLines, FixtureLines(weathers));
    QVERIFY(!Form->IsModified());
}

void TestWorkflow::refusedWriteBack_data()
{
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("list opened by F4") << Trigger::ListByF4 << "Edit7"
                                       << "1 2"
                                       << "Far Clip: needs exactly one value.";
    QTest::newRow("list opened by mouse") << Trigger::ListByMouse << "Edit7"
                                          << "12/"
                                          << "Far Clip: needs exactly one value.";
    QTest::newRow("keyboard change") << Trigger::KeyDown << "Edit7"
                                     << ""
                                     << "Far Clip: needs exactly one value.";
    QTest::newRow("letters") << Trigger::ListByF4 << "Edit8"
                             << "abc"
                             << "Fog St: needs a number.";
    QTest::newRow("decimal comma") << Trigger::KeyDown << "Edit12"
                                   << "1,5"
                                   << "Alpha2: needs a number.";
    QTest::newRow("cloud alpha not a number") << Trigger::Save << "Edit13"
                                              << "1 2 3 x"
                                              << "Cloud Alpha: needs numbers.";
    QTest::newRow("two-byte character") << Trigger::KeyDown << "Edit5"
                                        << "x\u20AC"
                                        << "Light Shadow: holds a character that does not fit in one byte.";
    QTest::newRow("Save") << Trigger::Save << "Edit13"
                          << "1 2 3 4 5"
                          << "Cloud Alpha: needs at most four values.";
    QTest::newRow("Save As") << Trigger::SaveAs << "Edit1"
                             << "\u0100"
                             << "Sun Size: holds a character that does not fit in one byte.";
}

void TestWorkflow::refusedWriteBack()
{
    QFETCH(Trigger, trigger);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *time = Control<QComboBox>("TimeComboBox");
    auto *edit = Control<QLineEdit>(control.toLatin1().constData());
    edit->setText(text);
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));

    if (trigger == Trigger::SaveAs)
        Dialogs->Expect(ConfirmFile(copy));
    Dialogs->Expect(ErrorBox(message));
    time->setFocus();
    switch (trigger) {
    case Trigger::ListByF4:
        QTest::keyClick(time, Qt::Key_F4);
        break;
    case Trigger::ListByMouse:
        QTest::mouseClick(time, Qt::LeftButton);
        break;
    case Trigger::KeyDown:
        QTest::keyClick(time, Qt::Key_Down);
        break;
    case Trigger::Save:
        QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
        break;
    case Trigger::SaveAs:
        QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
        break;
    default:
        QFAIL("no such trigger");
    }
    QVERIFY(Settle());

    // The user is still on the record, edits and all, in the refused box with
    // its value selected; nothing was written.
    QCOMPARE(Form->focusWidget(), edit);
    QCOMPARE(edit->selectedText(), text);
    QVERIFY(!time->view()->isVisible());
    QCOMPARE(time->currentIndex(), 0);
    QCOMPARE(edit->text(), text);
    QCOMPARE(Form->Document().CycleLines, FixtureLines());
    QCOMPARE(ReadFile(Fixture), FixtureBytes());
    QVERIFY(!QFile::exists(copy));

    // Once mended, the record is stored as usual on the next change.
    const auto slot = std::find_if(SlotTable.begin(), SlotTable.end(),
                                   [&](const RecordSlot &s) { return control == QLatin1String(s.Control); });
    QVERIFY(slot != SlotTable.end());
    std::vector<std::string> written = ShownRecord0();
    for (int n = 0; n < slot->FieldCount; ++n)
        Field(written, slot->FirstField + n) = "7";
    edit->setText(slot->FieldCount == 4 ? QStringLiteral("7 7 7 7") : QStringLiteral("7"));
    QTest::keyClick(time, Qt::Key_Down);
    QCOMPARE(time->currentIndex(), 1);
    QCOMPARE(LineOfRecord(0), Join(written, " "));
}

// A binary file loaded by mistake: a record whose colour holds a NUL and other
// control bytes. The error box and the status bar quote it whole, control bytes
// spelt out, and the box is wide enough for its title.
void TestWorkflow::controlBytesInMessages()
{
    QByteArray bytes = FixtureBytes();
    std::vector<std::string> fields = RecordFields(8);
    Field(fields, 10) = "abc"; // Sky Top's red
    const QByteArray before = QByteArray::fromStdString(Join(fields, " "));
    Field(fields, 10) = std::string("\0\x01\x02", 3);
    const QByteArray after = QByteArray::fromStdString(Join(fields, " "));
    QCOMPARE(bytes.count(before), 1);
    bytes.replace(before, after);
    QVERIFY(WriteFile(Fixture, bytes));
    QVERIFY(Start(ConfirmFile(Fixture)));

    const QString message =
        QStringLiteral("Sky Top of SUNNY_LA / Midnight: '\\x00\\x01\\x02' is not a valid integer value.");
    int boxWidth = 0;
    int titleWidth = 0;
    Dialogs->Expect([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), message);
        boxWidth = box->width();
        // The title, beside a window icon and three title bar buttons.
        titleWidth =
            QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle())
            + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        box->button(QMessageBox::Ok)->click();
    });
    auto *weather = Control<QComboBox>("WComboBox");
    weather->setFocus();
    QTest::keyClick(weather, Qt::Key_Down);
    QVERIFY(Settle());
    QVERIFY2(boxWidth >= titleWidth, qPrintable(QStringLiteral("%1 < %2").arg(boxWidth).arg(titleWidth)));
    QCOMPARE(Control<QLabel>("StatusText")->text(), message.chopped(1));
}

void TestWorkflow::textAndPathsAreBytes()
{
    // A file whose name is not ASCII, and a record holding a byte above 127.
    const QString name = Dir->filePath(QStringLiteral("t\u00EFme.dat"));
    QVERIFY(QFile::rename(Fixture, name));
    QVERIFY(Start(ConfirmFile(name)));
    auto *time = Control<QComboBox>("TimeComboBox");
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Down);
    QCOMPARE(Control<QLineEdit>("Edit1")->text(), QStringLiteral("1\u00E9"));

    // A value typed with such a byte is no number: refused, and its box
    // takes the focus with the value selected, so typing replaces it.
    auto *spriteSize = Control<QLineEdit>("Edit2");
    spriteSize->setText(QStringLiteral("\u00FF9"));
    Dialogs->Expect(ErrorBox(QStringLiteral("Sprite Size: needs a number.")));
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(Form->focusWidget(), spriteSize);
    QCOMPARE(spriteSize->selectedText(), QStringLiteral("\u00FF9"));
    QTest::keyClicks(spriteSize, QStringLiteral("9"));
    QCOMPARE(spriteSize->text(), QStringLiteral("9"));

    // The file's own byte above 127 is left alone, and saved as it was.
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    std::vector<std::string> written = RecordFields(1);
    Field(written, 22) = "1\xE9"; // Sun Size
    Field(written, 23) = "9";     // Sprite Size
    QVERIFY(ReadFile(name).contains(QByteArray::fromStdString("\r\n" + Join(written, " ") + "\r\n")));
}

// ---- Load, Save, Save As -----------------------------------------------------

void TestWorkflow::load()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    const std::string fileName = Form->Document().CycleFileName;
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setText(QStringLiteral("4321"));

    // The edit is asked about first; Cancel there, or in the dialog after
    // Discard, and nothing happens.
    QString offered;
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Cancel));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    Dialogs->Expect(Cancel(&offered));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, Fixture);
    QCOMPARE(farClip->text(), QStringLiteral("4321"));

    // A file that cannot be opened changes nothing, not even the file name,
    // so Save still writes where the lines came from.
    const QString missing = Dir->filePath(QStringLiteral("missing.dat"));
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    Dialogs->Expect(ConfirmFile(missing));
    Dialogs->Expect(ErrorBox(FileError(Load, missing)));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(Form->Document().CycleFileName, fileName);
    QCOMPARE(Form->Document().CycleLines, FixtureLines());
    QCOMPARE(farClip->text(), QStringLiteral("4321"));
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    QVERIFY(!QFile::exists(missing));
    QVERIFY(ReadFile(Fixture).contains(" 4321 "));

    // Loading after Discard drops unsaved edits: none of them reaches either
    // file or the new document. The dialog reopens on the name last confirmed.
    const QString other = Dir->filePath(QStringLiteral("other.dat"));
    QByteArray otherBytes;
    for (int d = 40; d < 48; ++d)
        otherBytes += QByteArray::fromStdString(Join(RecordFields(d), "  ")) + "\n";
    QVERIFY(WriteFile(other, otherBytes));
    const QByteArray savedBytes = ReadFile(Fixture);
    farClip->setText(QStringLiteral("8888"));
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    Dialogs->Expect(ConfirmFile(other, &offered));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, missing);
    QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(other).toStdString());
    QCOMPARE(Form->Document().CycleLines.front(), Join(RecordFields(40), "  "));
    CheckShowsRecord(0, 1, RecordFields(40));
    QCOMPARE(ReadFile(Fixture), savedBytes);
    QCOMPARE(ReadFile(other), otherBytes);
}

void TestWorkflow::saveAndSaveAs()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setText(QStringLiteral("4321"));

    // Save As writes a copy under the name exactly as typed (no suffix is
    // added) and leaves the document's own file name alone.
    const QString copy = Dir->filePath(QStringLiteral("copy"));
    QString offered;
    Dialogs->Expect(ConfirmFile(copy, &offered));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("timecyc.dat"));
    QVERIFY(ReadFile(copy).contains(" 4321 "));
    QCOMPARE(ReadFile(Fixture), FixtureBytes());
    QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(Fixture).toStdString());

    // Cancelled, Save As does not even write back.
    farClip->setText(QStringLiteral("55"));
    Dialogs->Expect(Cancel(&offered));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, copy);
    QVERIFY(LineOfRecord(0).find(" 4321 ") != std::string::npos);

    // An existing file is replaced once the user agrees.
    ReplaceAnswer replace(QMessageBox::Yes);
    Dialogs->Expect(ConfirmFile(copy));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(replace.Asked, 1);
    QVERIFY(ReadFile(copy).contains(" 55 "));

    // A file that cannot be created.
    const QString nowhere = Dir->filePath(QStringLiteral("no folder/x.dat"));
    Dialogs->Expect(ConfirmFile(nowhere));
    Dialogs->Expect(ErrorBox(FileError(Save, nowhere)));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(Settle());

    // Save goes to the loaded file, with its own CR LF line ends throughout.
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    const QByteArray saved = ReadFile(Fixture);
    QVERIFY(saved.contains(" 55 "));
    QCOMPARE(saved.count("\r\n"), static_cast<qsizetype>(FixtureLines().size()));
    QCOMPARE(saved.count('\n'), static_cast<qsizetype>(FixtureLines().size()));

    // Closing with an edit asks: Cancel keeps the window and the edit,
    // Discard closes and saves nothing.
    farClip->setText(QStringLiteral("66"));
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Cancel));
    QVERIFY(!Form->close());
    QVERIFY(Settle());
    QVERIFY(Form->isVisible());
    QCOMPARE(farClip->text(), QStringLiteral("66"));
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    QVERIFY(Form->close());
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Fixture), saved);
}

void TestWorkflow::statusBarTellsFileAndChanges()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *status = Control<QLabel>("StatusText");
    auto *modified = Control<QLabel>("ModifiedText");
    auto *time = Control<QComboBox>("TimeComboBox");
    const QString path = QDir::toNativeSeparators(Fixture);
    QCOMPARE(status->text(), path);
    QVERIFY(modified->isHidden());

    // Looking through records changes nothing.
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Down);
    QTest::keyClick(time, Qt::Key_F4);
    QTRY_VERIFY_WITH_TIMEOUT(time->view()->isVisible(), DialogTimeout);
    QTest::keyClick(time->view(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!time->view()->isVisible(), DialogTimeout);
    QTest::keyClick(time, Qt::Key_Up);
    QVERIFY(Settle());
    QVERIFY(modified->isHidden());
    QCOMPARE(Form->Document().CycleLines, FixtureLines());

    // One typed character makes the record differ from the file; typing the
    // old value back makes it the same again, and so does blank space around
    // a value, which the file cannot hold.
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setFocus();
    farClip->end(false);
    QTest::keyClicks(farClip, QStringLiteral("1"));
    QVERIFY(!modified->isHidden());
    QVERIFY(Form->IsModified());
    QTest::keyClick(farClip, Qt::Key_Backspace);
    QVERIFY(modified->isHidden());
    QTest::keyClicks(farClip, QStringLiteral(" "));
    QVERIFY(modified->isHidden());
    QTest::keyClick(farClip, Qt::Key_Backspace);

    // So does a picked colour, until the record's own colour is picked again.
    const QColor own = Control<TColourSwatch>("Panel3")->Colour();
    QColor offered;
    Dialogs->Expect(PickColour(QColor(1, 2, 3), &offered));
    QTest::mouseClick(Control<TColourSwatch>("Panel3"), Qt::LeftButton);
    QVERIFY(Settle());
    QVERIFY(!modified->isHidden());
    Dialogs->Expect(PickColour(own, &offered));
    QTest::mouseClick(Control<TColourSwatch>("Panel3"), Qt::LeftButton);
    QVERIFY(Settle());
    QVERIFY(modified->isHidden());

    // A change written back into the document stays a change on every record.
    QTest::keyClicks(farClip, QStringLiteral("1"));
    QTest::keyClick(time, Qt::Key_Down);
    QVERIFY(!modified->isHidden());
    QVERIFY(Form->IsModified());
    QCOMPARE(status->text(), path);

    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(status->text(), QStringLiteral("Saved ") + path);
    QVERIFY(modified->isHidden());

    // A copy leaves the loaded file behind the document, so it stays modified.
    farClip->setText(QStringLiteral("12"));
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));
    Dialogs->Expect(ConfirmFile(copy));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(status->text(), QStringLiteral("Saved a copy as ") + QDir::toNativeSeparators(copy));
    QVERIFY(!modified->isHidden());

    // Loading starts afresh, once the edit is let go.
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    Dialogs->Expect(ConfirmFile(copy));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(status->text(), QDir::toNativeSeparators(copy));
    QVERIFY(modified->isHidden());
}

// The status text's tooltip is the whole text, however the text was set: the
// window sets it through a QLabel, as any caller may.
void TestWorkflow::statusTooltipFollowsText()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *status = Control<QLabel>("StatusText");
    const QString path = QDir::toNativeSeparators(Fixture);
    const QString longText = QStringLiteral("Saved ") + path + QString(200, u'x');
    for (const QString &text : {longText, path}) {
        status->setText(text);
        const QPoint at(2, status->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, status->mapToGlobal(at));
        QApplication::sendEvent(status, &help);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), DialogTimeout);
        QCOMPARE(QToolTip::text(), text);
        QToolTip::hideText();
    }
}

// A file shaped as modders keep them: LF line ends and none on the last line,
// an empty line after the header, blank lines between weathers, right-aligned
// columns with trailing blanks, a tab-separated weather, a first record of 51
// values. Browsing it and saving changes no byte; an edit changes its own
// line alone, which keeps its LF.
void TestWorkflow::realFileShapes()
{
    auto columns = [](const std::vector<std::string> &fields) {
        std::string line = "  ";
        for (const std::string &field : fields)
            line += std::string(6 - field.size(), ' ') + field;
        return line + "  ";
    };
    std::vector<std::vector<std::string>> records;
    QByteArray bytes = "// Quorvane fixture\n//   R     G     B\n\n";
    for (int d = 0; d < 16; ++d) {
        std::vector<std::string> fields = RecordFields(d);
        if (d == 0)
            fields.pop_back();
        if (d == 8)
            bytes += "\t\n  \n";
        bytes += QByteArray::fromStdString(d < 8 ? columns(fields) : "\t" + Join(fields, "\t\t"));
        if (d < 15)
            bytes += '\n';
        records.push_back(fields);
    }
    QVERIFY(WriteFile(Fixture, bytes));

    QVERIFY(Start(ConfirmFile(Fixture)));
    QCOMPARE(Control<QComboBox>("WComboBox")->currentText(), QStringLiteral("EXTRASUNNY_LA"));
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentText(), QStringLiteral("Midnight"));
    std::vector<std::string> first = records[0];
    first.emplace_back();
    CheckShowsRecord(0, 1, first);

    // Every record shows; moving on and opening the lists rewrites nothing.
    auto *weather = Control<QComboBox>("WComboBox");
    auto *time = Control<QComboBox>("TimeComboBox");
    for (int w = 0; w < 2; ++w) {
        weather->setFocus();
        QTest::keyClick(weather, Qt::Key_F4);
        QTRY_VERIFY_WITH_TIMEOUT(weather->view()->isVisible(), DialogTimeout);
        QTest::keyClick(weather->view(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!weather->view()->isVisible(), DialogTimeout);
        for (int t = 0; t < 8; ++t) {
            time->setFocus();
            QTest::keyClick(time, t == 0 ? Qt::Key_Home : Qt::Key_Down);
            const int d = w * 8 + t;
            CheckShowsRecord(w, t + 1, d == 0 ? first : records.at(static_cast<std::size_t>(d)));
        }
        if (w == 0)
            QTest::keyClick(weather, Qt::Key_Down);
    }
    QVERIFY(Settle());
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Fixture), bytes);

    // The 51-value record is edited and saved as 51 values.
    weather->setCurrentIndex(0);
    time->setCurrentIndex(7);
    QTest::keyClick(time, Qt::Key_Home);
    CheckShowsRecord(0, 1, first);
    Control<QLineEdit>("Edit1")->setText(QStringLiteral("3.5"));
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    std::vector<std::string> written = records[0];
    Field(written, 22) = "3.5";
    const QByteArray before = QByteArray::fromStdString(columns(records[0])) + "\n";
    QCOMPARE(bytes.count(before), 1);
    bytes.replace(before, QByteArray::fromStdString(Join(written, " ")) + "\n");
    QCOMPARE(ReadFile(Fixture), bytes);
}

QUORVANE_FORM_TEST_MAIN(TestWorkflow)
#include "tst_workflow.moc"
