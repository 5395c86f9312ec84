// What a save may never do: replace a file without asking, write an empty
// document over one, or write over what another program wrote; and the file
// dialogs that open where the file is. The bytes on disk are the oracle.

#include "colourswatch.h"
#include "support/formfixture.h"

#include <QColorDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// A file dialog's answer: notes the file it offered (its folder and the name
// in its name box), then confirms `path` with Enter, or cancels when `path`
// is empty. `nested` answers what the dialog asks on the way.
Answer File(const QString &path, QString *offered = nullptr, Modals *nested = nullptr)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        if (offered != nullptr)
            *offered = QDir(dialog->directory().absolutePath()).absoluteFilePath(edit->text());
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
        QString why;
        if (nested != nullptr)
            QVERIFY2(nested->Settle(&why), qPrintable(why));
        // Told not to replace the file, the user leaves the dialog.
        if (dialog->isVisible())
            dialog->reject();
    };
}

Answer Box(const QString &text, QMessageBox::StandardButton button)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), text);
        box->button(button)->click();
    };
}

// Writes the file and gives it the modification time `time`.
bool WriteStamped(const QString &path, const QByteArray &bytes, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    return file.setFileTime(time, QFileDevice::FileModificationTime);
}

// One weather of 8 records of 52 plain numbers, every colour within 0..255.
std::string RecordLine(int d, const std::string &farClip = {})
{
    std::string line;
    for (int n = 1; n <= 52; ++n) {
        const std::string value = n == 28 && !farClip.empty() ? farClip : std::to_string((d * 5 + n) % 200);
        line += (n > 1 ? " " : "") + value;
    }
    return line;
}

QByteArray FileBytes(const std::string &farClip0 = {})
{
    QByteArray bytes = "// time cycle\r\n";
    for (int d = 0; d < 8; ++d)
        bytes += QByteArray::fromStdString(RecordLine(d, d == 0 ? farClip0 : std::string())) + "\r\n";
    return bytes;
}

// What another program writes: as long as the file, other bytes.
QByteArray OtherProgramBytes()
{
    QByteArray bytes = FileBytes();
    bytes.replace(0, 15, "// other  prog\r\n");
    bytes.chop(1);
    return bytes;
}

const QDateTime LongAgo = QDateTime::currentDateTimeUtc().addSecs(-7200);

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

class TestSaveSafety : public FormTest {
    Q_OBJECT

private slots:
    void init();

    void saveAsAsksBeforeReplacing_data();
    void saveAsAsksBeforeReplacing();
    void nothingLoadedNothingWritten_data();
    void nothingLoadedNothingWritten();
    void dialogsOpenWhereTheFileIs();
    void startUpInProgramFolder();
    void changedOnDisk_data();
    void changedOnDisk();
    void touchedOrDeletedSavesWithoutQuestion_data();
    void touchedOrDeletedSavesWithoutQuestion();
    void untouchedSavesAsBefore();
    void noStaleSavedMessage();
    void saveAsOverTheChangedFileAsks();
    void askBeforeSettingChangesAside_data();
    void askBeforeSettingChangesAside();
    void untouchedColourDialogChangesNothing();

private:
    // Shows a form made in `folder`, answering its start-up dialog.
    bool Start(const QString &folder, const Answer &answer);
    void Click(const char *button) { QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton); }
    QString Status() { return Control<QLabel>("StatusText")->text(); }
    QString DiskStatus()
    {
        const auto *label = Control<QLabel>("DiskText");
        return label->isVisible() ? label->text() : QString();
    }
    // Another program's window takes the front, then the form again.
    bool Reactivate();

    QString Path;
};

void TestSaveSafety::init()
{
    FormTest::init();
    // The file as another program last wrote it, well before any save here.
    Path = Fixture;
    QVERIFY(WriteStamped(Path, FileBytes(), LongAgo));
}

bool TestSaveSafety::Start(const QString &folder, const Answer &answer)
{
    Form = FormIn(folder);
    return Form != nullptr && FormTest::Start(answer);
}

bool TestSaveSafety::Reactivate()
{
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other, DialogTimeout))
        return false;
    other.hide();
    Form->activateWindow();
    return QTest::qWaitForWindowActive(Form.get(), DialogTimeout);
}

void TestSaveSafety::saveAsAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("loadedFile"); // else another existing file
    QTest::addColumn<bool>("replace");
    QTest::newRow("other file, No") << false << false;
    QTest::newRow("other file, Yes") << false << true;
    QTest::newRow("loaded file, No") << true << false;
    QTest::newRow("loaded file, Yes") << true << true;
}

void TestSaveSafety::saveAsAsksBeforeReplacing()
{
    QFETCH(bool, loadedFile);
    QFETCH(bool, replace);
    const QString other = Dir->filePath(QStringLiteral("other.dat"));
    const QByteArray otherBytes = "someone else's file\r\n";
    QVERIFY(WriteFile(other, otherBytes));
    QVERIFY(Start(Dir->path(), File(Path)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("4321"));

    const QString target = loadedFile ? Path : other;
    Modals question;
    question.Expect([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        QVERIFY2(box->text().contains(QFileInfo(target).fileName()), qPrintable(box->text()));
        box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    Dialogs->Expect(File(target, nullptr, &question));
    Click("Button3");
    QVERIFY(Settle());

    const QByteArray edited = FileBytes("4321");
    QCOMPARE(ReadFile(other), !loadedFile && replace ? edited : otherBytes);
    QCOMPARE(ReadFile(Path), loadedFile && replace ? edited : FileBytes());
    // Saved over its own file, the document is what the file holds: nothing
    // to ask at the next Save.
    QCOMPARE(Form->IsModified(), !(loadedFile && replace));
    if (loadedFile && replace) {
        QCOMPARE(Status(), QStringLiteral("Saved ") + Native(Path));
        Click("Button2");
        QVERIFY(Settle());
        QCOMPARE(ReadFile(Path), edited);
    }
}

void TestSaveSafety::nothingLoadedNothingWritten_data()
{
    QTest::addColumn<bool>("cancelled"); // else the start-up load failed
    QTest::newRow("start-up cancelled") << true;
    QTest::newRow("start-up load failed") << false;
}

// Story: the start-up dialog cancelled (or its file unreadable), then Save As
// and Enter on the offered "timecyc.dat", which was a real file.
void TestSaveSafety::nothingLoadedNothingWritten()
{
    QFETCH(bool, cancelled);
    const QString missing = Dir->filePath(QStringLiteral("missing.dat"));
    Dialogs->Expect(File(cancelled ? QString() : missing));
    QVERIFY(Start(Dir->path(), Box(FileError(Load, cancelled ? QString() : missing), QMessageBox::Ok)));

    // No dialog comes: the box says why at once.
    Dialogs->Expect(Box(QStringLiteral("No file is loaded: nothing to save."), QMessageBox::Ok));
    Click("Button3");
    QVERIFY(Settle());
    // Save keeps its message for the name it does not have.
    Dialogs->Expect(Box(FileError(Save, QString()), QMessageBox::Ok));
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Path), FileBytes());
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(QDir(Dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("timecyc.dat")});

    // Once a file is loaded, Save As works as ever, an empty file included
    // (which has no record to show).
    const QString empty = Dir->filePath(QStringLiteral("empty.dat"));
    QVERIFY(WriteFile(empty, QByteArray()));
    Dialogs->Expect(File(empty));
    Dialogs->Expect(
        Box(QStringLiteral("No record EXTRASUNNY_LA / Midnight: the file has 0 records."), QMessageBox::Ok));
    Click("Button1");
    QVERIFY(Settle());
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));
    Dialogs->Expect(File(copy));
    Click("Button3");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(copy), QByteArray(""));
}

// Story: a file loaded from another folder than the one the program started
// in; Load and Save As open where it is, not in the start folder.
void TestSaveSafety::dialogsOpenWhereTheFileIs()
{
    QDir root(Dir->path());
    QVERIFY(root.mkpath(QStringLiteral("Game Data")));
    QVERIFY(root.mkpath(QStringLiteral("Mods/Desert")));
    QVERIFY(root.mkpath(QStringLiteral("Copies")));
    const QString start = root.filePath(QStringLiteral("Game Data"));
    const QString desert = root.filePath(QStringLiteral("Mods/Desert/desert.dat"));
    QVERIFY(WriteFile(desert, FileBytes()));
    QVERIFY(WriteFile(root.filePath(QStringLiteral("Game Data/timecyc.dat")), FileBytes()));

    QString offered;
    QVERIFY(Start(start, File(desert, &offered)));
    QCOMPARE(offered, QDir(start).filePath(QStringLiteral("timecyc.dat")));

    Dialogs->Expect(File({}, &offered));
    Click("Button1");
    QVERIFY(Settle());
    QCOMPARE(offered, desert);

    Dialogs->Expect(File({}, &offered));
    Click("Button3");
    QVERIFY(Settle());
    QCOMPARE(offered, root.filePath(QStringLiteral("Mods/Desert/timecyc.dat")));

    const QString copy = root.filePath(QStringLiteral("Copies/copy.dat"));
    Dialogs->Expect(File(copy, &offered));
    Click("Button3");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(copy), FileBytes());

    // Each dialog keeps to its own: Save As where the last copy went, Load
    // where the loaded file is.
    Dialogs->Expect(File({}, &offered));
    Click("Button3");
    QVERIFY(Settle());
    QCOMPARE(offered, copy);
    Dialogs->Expect(File({}, &offered));
    Click("Button1");
    QVERIFY(Settle());
    QCOMPARE(offered, desert);
}

// Story: started from a shortcut or the installer, in the program's own
// folder: the start-up dialog offers the user's documents instead.
void TestSaveSafety::startUpInProgramFolder()
{
#ifdef Q_OS_UNIX
    // The documents folder the desktop names, here one of the test's own.
    const QString documents = Dir->filePath(QStringLiteral("My Documents"));
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(WriteFile(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"),
                      "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(documents) + "\"\n"));
#else
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QDir().mkpath(documents));
#endif
    QString offered;
    Dialogs->Expect(File({}, &offered));
    QVERIFY(Start(QCoreApplication::applicationDirPath(), Box(FileError(Load, {}), QMessageBox::Ok)));
    QCOMPARE(QFileInfo(offered).absolutePath(), QFileInfo(documents).absoluteFilePath());
    QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("timecyc.dat"));
}

void TestSaveSafety::changedOnDisk_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("Cancel") << QStringLiteral("Cancel");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("Enter") << QStringLiteral("Enter");
    QTest::newRow("Save") << QStringLiteral("Save");
}

// Story: the file open in Quorvane and in a text editor; the editor saves,
// then the user saves in Quorvane.
void TestSaveSafety::changedOnDisk()
{
    QFETCH(QString, answer);
    QVERIFY(Start(Dir->path(), File(Path)));
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setText(QStringLiteral("4321"));

    QVERIFY(WriteStamped(Path, OtherProgramBytes(), LongAgo.addSecs(60)));
    QVERIFY(Reactivate());
    QCOMPARE(DiskStatus(), QStringLiteral("Changed on disk"));

    QString question;
    Dialogs->Expect([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        question = box->text();
        QCOMPARE(box->windowTitle(), QStringLiteral("Quorvane"));
        QCOMPARE(box->text(),
                 Native(Path)
                     + QStringLiteral(" was changed by another program since it was loaded or last "
                                      "saved. Save over it?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Save | QMessageBox::Cancel);
        QCOMPARE(box->button(QMessageBox::Save)->text(), QStringLiteral("&Save"));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
        if (answer == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer == QLatin1String("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(answer == QLatin1String("Save") ? QMessageBox::Save : QMessageBox::Cancel)->click();
    });
    Click("Button2");
    QVERIFY(Settle());
    QVERIFY(!question.isEmpty());

    if (answer == QLatin1String("Save")) {
        QCOMPARE(ReadFile(Path), FileBytes("4321"));
        QCOMPARE(DiskStatus(), QString());
        QCOMPARE(Status(), QStringLiteral("Saved ") + Native(Path));
        QVERIFY(!Form->IsModified());
        return;
    }
    // The other program's bytes stay, and so does every edit.
    QCOMPARE(ReadFile(Path), OtherProgramBytes());
    QCOMPARE(farClip->text(), QStringLiteral("4321"));
    QVERIFY(Form->IsModified());
    QCOMPARE(DiskStatus(), QStringLiteral("Changed on disk"));
    QVERIFY(!Status().startsWith(QStringLiteral("Saved")));
    // It asks again at the next Save.
    Dialogs->Expect(Box(question, QMessageBox::Save));
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Path), FileBytes("4321"));
}

void TestSaveSafety::touchedOrDeletedSavesWithoutQuestion_data()
{
    QTest::addColumn<bool>("deleted"); // else the same bytes written again
    QTest::newRow("touched") << false;
    QTest::newRow("deleted") << true;
}

void TestSaveSafety::touchedOrDeletedSavesWithoutQuestion()
{
    QFETCH(bool, deleted);
    QVERIFY(Start(Dir->path(), File(Path)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("4321"));
    if (deleted)
        QVERIFY(QFile::remove(Path));
    else
        QVERIFY(WriteStamped(Path, FileBytes(), LongAgo.addSecs(60)));
    QVERIFY(Reactivate());
    QCOMPARE(DiskStatus(), deleted ? QStringLiteral("Deleted on disk") : QString());

    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Path), FileBytes("4321"));
    QCOMPARE(DiskStatus(), QString());
    QCOMPARE(Status(), deleted
                           ? QStringLiteral("Recreated and saved %1: it had been deleted").arg(Native(Path))
                           : QStringLiteral("Saved ") + Native(Path));
}

// Nothing else touched the file: Save writes at once, twice in a row too
// (the second time just after the first, within the file system's clock tick).
void TestSaveSafety::untouchedSavesAsBefore()
{
    QVERIFY(Start(Dir->path(), File(Path)));
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setText(QStringLiteral("4321"));
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Path), FileBytes("4321"));
    farClip->setText(QStringLiteral("99"));
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Path), FileBytes("99"));
    QCOMPARE(Status(), QStringLiteral("Saved ") + Native(Path));
    QCOMPARE(DiskStatus(), QString());
}

void TestSaveSafety::noStaleSavedMessage()
{
    QVERIFY(Start(Dir->path(), File(Path)));
    auto *farClip = Control<QLineEdit>("Edit7");
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(Status(), QStringLiteral("Saved ") + Native(Path));

    // A new edit makes the message untrue.
    farClip->setText(QStringLiteral("abc"));
    QCOMPARE(Status(), Native(Path));

    // Refused: the value is no number.
    Dialogs->Expect(Box(QStringLiteral("Far Clip: needs a number."), QMessageBox::Ok));
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(Status(), Native(Path));

    // Failed: a copy where no folder is.
    farClip->setText(QStringLiteral("5"));
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));
    Dialogs->Expect(File(copy));
    Click("Button3");
    QVERIFY(Settle());
    QCOMPARE(Status(), QStringLiteral("Saved a copy as ") + Native(copy));
    const QString nowhere = Dir->filePath(QStringLiteral("no folder/x.dat"));
    Dialogs->Expect(File(nowhere));
    Dialogs->Expect(Box(FileError(Save, nowhere), QMessageBox::Ok));
    Click("Button3");
    QVERIFY(Settle());
    QCOMPARE(Status(), Native(Path));
}

// Replacing the loaded file through Save As is a save of it: another
// program's changes are asked about there too.
void TestSaveSafety::saveAsOverTheChangedFileAsks()
{
    QVERIFY(Start(Dir->path(), File(Path)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("4321"));
    QVERIFY(WriteStamped(Path, OtherProgramBytes(), LongAgo.addSecs(60)));
    const QString question =
        Native(Path)
        + QStringLiteral(" was changed by another program since it was loaded or last saved. Save over it?");
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Save}) {
        const ReplaceAnswer replace(QMessageBox::Yes);
        Dialogs->Expect(File(Path));
        Dialogs->Expect(Box(question, answer));
        Click("Button3");
        QVERIFY(Settle());
        QCOMPARE(replace.Asked, 1);
        QCOMPARE(ReadFile(Path), answer == QMessageBox::Save ? FileBytes("4321") : OtherProgramBytes());
        QCOMPARE(Form->IsModified(), answer != QMessageBox::Save);
    }
}

void TestSaveSafety::askBeforeSettingChangesAside_data()
{
    QTest::addColumn<bool>("load");          // else the window is closed
    QTest::addColumn<bool>("edited");        // else nothing is asked
    QTest::addColumn<bool>("changedOnDisk"); // and its question is cancelled
    QTest::addColumn<int>("reply");

    for (const bool load : {false, true}) {
        const char *how = load ? "Load" : "close";
        QTest::addRow("%s, unchanged", how) << load << false << false << int(QMessageBox::NoButton);
        QTest::addRow("%s, Save", how) << load << true << false << int(QMessageBox::Save);
        QTest::addRow("%s, Discard", how) << load << true << false << int(QMessageBox::Discard);
        QTest::addRow("%s, Cancel", how) << load << true << false << int(QMessageBox::Cancel);
        QTest::addRow("%s, Save refused", how) << load << true << true << int(QMessageBox::Save);
    }
}

// Story: an edit not yet saved, and the user closes the window or loads
// another file.
void TestSaveSafety::askBeforeSettingChangesAside()
{
    QFETCH(bool, load);
    QFETCH(bool, edited);
    QFETCH(bool, changedOnDisk);
    QFETCH(int, reply);
    const QString other = Dir->filePath(QStringLiteral("other.dat"));
    QVERIFY(WriteFile(other, FileBytes("77")));
    QVERIFY(Start(Dir->path(), File(Path)));
    auto *farClip = Control<QLineEdit>("Edit7");
    if (edited)
        farClip->setText(QStringLiteral("4321"));
    QByteArray before = FileBytes();
    if (changedOnDisk) {
        before = OtherProgramBytes();
        QVERIFY(WriteStamped(Path, before, LongAgo.addSecs(60)));
    }

    const auto answer = static_cast<QMessageBox::StandardButton>(reply);
    if (edited)
        Dialogs->Expect(SaveChanges(Path, answer));
    if (changedOnDisk)
        Dialogs->Expect([](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box != nullptr);
            box->button(QMessageBox::Cancel)->click();
        });
    // Only a save that wrote, or a discard, lets the window go on.
    const bool goesOn =
        !edited || answer == QMessageBox::Discard || (answer == QMessageBox::Save && !changedOnDisk);
    if (load && goesOn)
        Dialogs->Expect(File(other));
    bool closed = false;
    if (load)
        Click("Button1");
    else
        closed = Form->close();
    QVERIFY(Settle());

    const bool saved = answer == QMessageBox::Save && !changedOnDisk;
    QCOMPARE(ReadFile(Path), saved ? FileBytes("4321") : before);
    QCOMPARE(ReadFile(other), FileBytes("77"));
    if (load)
        QCOMPARE(Form->Document().CycleFileName == QFile::encodeName(other).toStdString(), goesOn);
    else
        QCOMPARE(closed, goesOn);
    if (!goesOn) {
        QVERIFY(Form->isVisible());
        QCOMPARE(farClip->text(), QStringLiteral("4321"));
        QVERIFY(Form->IsModified());
    }
}

// Story: RGB2 picked, then RGB1's dialog opened and confirmed untouched.
void TestSaveSafety::untouchedColourDialogChangesNothing()
{
    QVERIFY(Start(Dir->path(), File(Path)));
    auto *rgb1 = Control<TColourSwatch>("Panel11");
    auto *rgb2 = Control<TColourSwatch>("Panel12");
    const QColor rgb1Colour = rgb1->Colour();
    const QColor peach(255, 218, 185);
    QColor offered;
    Dialogs->Expect(PickColour(peach, &offered));
    QTest::mouseClick(rgb2, Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(rgb2->Colour(), peach);
    Click("Button2");
    QVERIFY(Settle());
    const QByteArray saved = ReadFile(Path);

    Dialogs->Expect([&offered](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY(dialog != nullptr);
        offered = dialog->currentColor();
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::mouseClick(rgb1, Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, rgb1Colour);
    QCOMPARE(rgb1->Colour(), rgb1Colour);
    QVERIFY(!Form->IsModified());
    QVERIFY(Control<QLabel>("ModifiedText")->isHidden());
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Path), saved);
}

QUORVANE_FORM_TEST_MAIN(TestSaveSafety)

#include "tst_savesafety.moc"
