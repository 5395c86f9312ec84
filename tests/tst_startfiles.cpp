// The window's ways to a file besides the Open dialog, and its unsaved work
// kept for a crash: the command line's FILE, a dropped file, the recent files,
// the recovery offered at the next start (after a real SIGKILL), and About.

#include "support/formfixture.h"

#include "aboutbox.h"
#include "editorsession.h"
#include "fileaccess.h"
#include "recovery.h"
#include "recoverykeeper.h"
#include "slotcontrols.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include <cstdio>

namespace {

constexpr const char *ChildEdit = "--child-edit";
const QString EditedValue = QStringLiteral("777");

// The first slot shown in an edit box that holds one value.
const RecordSlot &EditedSlot()
{
    for (const RecordSlot &slot : SlotTable) {
        if (slot.Kind == SlotKind::Text)
            return slot;
    }
    return SlotTable[0];
}

// Answers the restore question with the button of that text, checking the
// question names the file.
Answer Recovered(const QString &button, const QString &file, QString *question = nullptr)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        if (question != nullptr)
            *question = box->text();
        QVERIFY2(box->text().startsWith(QStringLiteral("Quorvane closed with unsaved changes to \"%1\" (")
                                            .arg(QDir::toNativeSeparators(file))),
                 qPrintable(box->text()));
        QVERIFY2(box->text().endsWith(QStringLiteral("). Restore them?"))
                     || box->text().endsWith(QStringLiteral(" Restore them?")),
                 qPrintable(box->text()));
        QCOMPARE(box->defaultButton()->text().remove(u'&'), QStringLiteral("Restore"));
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text().remove(u'&') == button) {
                candidate->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button ") + button));
    };
}

// The child: the window on the file, one value typed and not saved, kept for
// a crash; then it waits to be killed.
int RunChild(int argc, char *argv[])
{
    // The display, the settings and the data folder are the parent's, in the
    // environment it passed on.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    const QString file = QApplication::arguments().at(2);
    TTimeCycleForm form;
    form.StartWith(file);
    form.show();
    auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(EditedSlot().Control));
    if (edit == nullptr || !edit->isEnabled())
        return 3;
    edit->selectAll();
    QTest::keyClicks(edit, EditedValue);
    const RecoveryStore store;
    const std::string path = fileaccess::PathBytes(file);
    if (!QTest::qWaitFor([&] { return store.Find(path).has_value(); }, DialogTimeout))
        return 4;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        QTest::qWait(1000);
}

} // namespace

class TestStartFiles : public FormTest {
    Q_OBJECT

private slots:
    void commandLineFileWithoutDialog();
    void commandLineFileMissing();
    void droppedFileLoads();
    void recentFilesFromLoadsMenu();
    void aboutFromF1AndButton();
    void recoveryKeptWhileModified();
    void recoveryAfterKill_data();
    void recoveryAfterKill();

private:
    // Shows the form started on `file`, answering what it asks.
    bool StartOn(const QString &file, const std::vector<Answer> &answers = {});
    void Click(const char *button) { QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton); }
    // Types into the edited slot's box, as the user does.
    void Type(const QString &text);
    // The fixture with record 0's edited value as a save writes it.
    QByteArray EditedFixture() const;
};

bool TestStartFiles::StartOn(const QString &file, const std::vector<Answer> &answers)
{
    for (const Answer &answer : answers)
        Dialogs->Expect(answer);
    Form->StartWith(file);
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get(), DialogTimeout))
        return false;
    Form->activateWindow();
    return QTest::qWaitForWindowActive(Form.get(), DialogTimeout) && Settle();
}

void TestStartFiles::Type(const QString &text)
{
    auto *edit = Control<QLineEdit>(EditedSlot().Control);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QByteArray TestStartFiles::EditedFixture() const
{
    std::vector<std::string> lines = FixtureLines();
    std::vector<std::string> record = ShownRecord0();
    Field(record, EditedSlot().FirstField) = EditedValue.toStdString();
    lines.at(static_cast<std::size_t>(LineOf(0))) = Join(record, " ");
    return QByteArray::fromStdString(Join(lines, "\r\n") + "\r\n");
}

void TestStartFiles::commandLineFileWithoutDialog()
{
    QVERIFY(StartOn(Fixture));
    CheckShowsRecord(0, 1, ShownRecord0());
    QCOMPARE(Form->Document().CycleFileName, fileaccess::PathBytes(Fixture));
    Type(EditedValue);
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Fixture), EditedFixture());

    // Load's dialog opens where the file is, offering it.
    QString offered;
    Dialogs->Expect(Cancel(&offered));
    Click("Button1");
    QVERIFY(Settle());
    QCOMPARE(offered, Fixture);
}

void TestStartFiles::commandLineFileMissing()
{
    const QString missing = Dir->filePath(QStringLiteral("gone.dat"));
    QVERIFY(StartOn(missing, {ErrorBox(FileError(Load, missing))}));
    QVERIFY(Form->isVisible());
    QVERIFY(!Form->Session().HasFile());
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), -1);
    // Save has nothing to write to.
    Dialogs->Expect(ErrorBox(FileError(Save, QString())));
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(Entries(Dir->path()), (QByteArrayList{"timecyc.dat"}));
}

void TestStartFiles::droppedFileLoads()
{
    QVERIFY(StartOn(Fixture));
    const QString other = Dir->filePath(QStringLiteral("other.dat"));
    std::vector<std::string> lines = FixtureLines();
    lines.at(static_cast<std::size_t>(LineOf(0))) = Join(RecordFields(5), " ");
    QVERIFY(WriteFile(other, QByteArray::fromStdString(Join(lines, "\n"))));

    // Over an edit box, which would otherwise take the path as text.
    auto *edit = Control<QLineEdit>(EditedSlot().Control);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other)});
    const QPoint at = edit->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    QVERIFY(QTest::qWaitFor([&] { return Form->Document().CycleFileName == fileaccess::PathBytes(other); }));
    CheckShowsRecord(0, 1, RecordFields(5));
    QVERIFY(!Form->IsModified());
}

void TestStartFiles::recentFilesFromLoadsMenu()
{
    const QString second = Dir->filePath(QStringLiteral("second.dat"));
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));
    QVERIFY(WriteFile(second, FixtureBytes()));
    QVERIFY(StartOn(second));
    // Loaded, then a copy saved: both, newest first.
    Dialogs->Expect(ConfirmFile(Fixture));
    Click("Button1");
    QVERIFY(Settle());
    Dialogs->Expect(ConfirmFile(copy));
    Click("Button3");
    QVERIFY(Settle());
    QVERIFY(QFile::remove(second));

    QStringList offered;
    QVERIFY(PickFromMenu(Control<QPushButton>("Button1"), QString(), &offered));
    const QStringList newest = offered.mid(0, 3);
    QCOMPARE(newest, (QStringList{QDir::toNativeSeparators(copy), QDir::toNativeSeparators(Fixture),
                                  QLatin1Char('[') + QDir::toNativeSeparators(second) + QLatin1Char(']')}));
    QVERIFY(PickFromMenu(Control<QPushButton>("Button1"), QDir::toNativeSeparators(copy)));
    QCOMPARE(Form->Document().CycleFileName, fileaccess::PathBytes(copy));
    CheckShowsRecord(0, 1, ShownRecord0());
}

void TestStartFiles::aboutFromF1AndButton()
{
    QVERIFY(StartOn(Fixture));
    QString seen;
    const Answer about = [&seen](QWidget *modal) {
        auto *box = qobject_cast<TAboutBox *>(modal);
        QVERIFY(box != nullptr);
        seen = box->findChild<QLabel *>(QStringLiteral("AboutName"))->text();
        box->reject();
    };
    Dialogs->Expect(about);
    QTest::keyClick(Form.get(), Qt::Key_F1);
    QVERIFY(Settle());
    QVERIFY2(seen.startsWith(QStringLiteral("Quorvane ")), qPrintable(seen));
    seen.clear();
    auto *button = Control<QPushButton>("AboutButton");
    // At the right end of the status bar.
    const QStatusBar *bar = Control<QStatusBar>("StatusBar");
    for (const QPushButton *other : bar->findChildren<QPushButton *>())
        QVERIFY(other == button || other->geometry().right() < button->geometry().left());
    Dialogs->Expect(about);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(Settle());
    QVERIFY(!seen.isEmpty());
}

void TestStartFiles::recoveryKeptWhileModified()
{
    QVERIFY(StartOn(Fixture));
    // A copy: the store is still asked once the window is gone.
    const RecoveryStore store = Form->Recovery().Store();
    const std::string path = fileaccess::PathBytes(Fixture);
    QVERIFY(!store.Find(path));
    // Typed, not written back: kept within a few seconds, the edit with it.
    Type(EditedValue);
    QVERIFY(!store.Find(path));
    QVERIFY(QTest::qWaitFor([&] { return store.Find(path).has_value(); }, TRecoveryKeeper::Delay + 3000));
    std::vector<std::string> expected = FixtureLines();
    std::vector<std::string> record = ShownRecord0();
    Field(record, EditedSlot().FirstField) = EditedValue.toStdString();
    expected.at(static_cast<std::size_t>(LineOf(0))) = Join(record, " ");
    QCOMPARE(ToLines(store.Find(path)->Lines), ToLines(expected));
    QCOMPARE(ReadFile(Fixture), FixtureBytes());

    // Saved: gone at once.
    Click("Button2");
    QVERIFY(Settle());
    QVERIFY(!store.Find(path));

    // An undo makes the document differ from the file again: kept at once.
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Form->IsModified());
    const std::optional<Recovery> undone = store.Find(path);
    QVERIFY(undone);
    QCOMPARE(ToLines(undone->Lines), ToLines(FixtureLines()));
    // Redone, the document is the file: nothing to keep.
    QTest::keyClick(Form.get(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!Form->IsModified());
    QVERIFY(!store.Find(path));

    // Another file loaded over it lets it go.
    Type(QStringLiteral("779"));
    QVERIFY(QTest::qWaitFor([&] { return store.Find(path).has_value(); }, TRecoveryKeeper::Delay + 3000));
    const QString other = Dir->filePath(QStringLiteral("other.dat"));
    QVERIFY(WriteFile(other, FixtureBytes()));
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    Dialogs->Expect(ConfirmFile(other));
    Click("Button1");
    QVERIFY(Settle());
    QVERIFY(!store.Find(path));
    Dialogs->Expect(ConfirmFile(Fixture));
    Click("Button1");
    QVERIFY(Settle());

    // Closing, the work let go: its recovery goes with it.
    Type(QStringLiteral("778"));
    QVERIFY(QTest::qWaitFor([&] { return store.Find(path).has_value(); }, TRecoveryKeeper::Delay + 3000));
    Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    QVERIFY(Form->close());
    QVERIFY(Settle());
    QVERIFY(!store.Find(path));
    Form.reset();
    QVERIFY(!store.Find(path));
}

void TestStartFiles::recoveryAfterKill_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("changedSince");
    QTest::newRow("restore") << true << false;
    QTest::newRow("discard") << false << false;
    QTest::newRow("restore over a file changed since") << true << true;
}

// A window with an unsaved edit is killed outright; the next start on that
// file offers the edit back.
void TestStartFiles::recoveryAfterKill()
{
    QFETCH(bool, restore);
    QFETCH(bool, changedSince);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildEdit), Fixture});
    QVERIFY(child.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return child.canReadLine() || child.state() != QProcess::Running; },
                            DialogTimeout));
    QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(ReadFile(Fixture), FixtureBytes());
    // Another program's header since: the same lines, one of them other.
    if (changedSince)
        QVERIFY(WriteFile(Fixture, QByteArray(FixtureBytes()).replace("// fixture\r\n", "// fixture!\r\n")));

    const std::string path = fileaccess::PathBytes(Fixture);
    QString question;
    QVERIFY(StartOn(Fixture, {Recovered(restore ? QStringLiteral("Restore") : QStringLiteral("Discard"),
                                        Fixture, &question)}));
    QCOMPARE(question.contains(QStringLiteral("). The file has been changed since. Restore them?")),
             changedSince);
    QVERIFY2(changedSince || question.endsWith(QStringLiteral("). Restore them?")), qPrintable(question));
    const RecoveryStore &store = Form->Recovery().Store();
    if (!restore) {
        QVERIFY(!Form->IsModified());
        QVERIFY(!store.Find(path));
        CheckShowsRecord(0, 1, ShownRecord0());
        return;
    }
    // In the document, one step to undo; nothing written.
    QVERIFY(Form->IsModified());
    const QByteArray onDisk = ReadFile(Fixture);
    QCOMPARE(onDisk == FixtureBytes(), !changedSince);
    QCOMPARE(Form->Session().UndoName(), std::string("restore of unsaved changes"));
    Form->Session().Undo();
    QVERIFY(!Form->IsModified());
    QVERIFY(!Form->Session().CanUndo());
    QCOMPARE(ReadFile(Fixture), onDisk);
    Form->Session().Redo();
    QVERIFY(Form->IsModified());
    QCOMPARE(Control<QLineEdit>(EditedSlot().Control)->text(), EditedValue);
    // Restored is the document as the killed window had it: over a file
    // changed since, the other program's line too is as it was then.
    Click("Button2");
    QVERIFY(Settle());
    QCOMPARE(ReadFile(Fixture), EditedFixture());
    QVERIFY(!store.Find(path));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], ChildEdit) == 0)
        return RunChild(argc, argv);
    const QTemporaryDir settings;
    if (!PrepareFormTest(settings))
        return 1;
    QApplication app(argc, argv);
    TestStartFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startfiles.moc"
