// The Load and Save As dialogs as a user works them: names typed key by key
// with the completion list open, full paths typed into the folder on show,
// every popup gone once the dialog closes, columns that show what they hold.

#include "support/formfixture.h"

#include "recordcodec.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace {

// A click as the window system delivers it: to the window, where an open popup
// takes it first, as it takes a user's.
void RealClick(QWidget *widget)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(widget->window(), widget->rect().center()));
}

// Whether the dialog's Open or Save button would take what its name box holds.
bool AcceptEnabled(const QFileDialog *dialog)
{
    const auto *box = dialog->findChild<QDialogButtonBox *>();
    if (box == nullptr)
        return false;
    const QList<QAbstractButton *> buttons = box->buttons();
    return std::any_of(buttons.cbegin(), buttons.cend(), [box](QAbstractButton *button) {
        return box->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isEnabled();
    });
}

// A file dialog's answer: types `path` key by key into the name box, so that
// its completion list opens as it does for a user, then closes the dialog by
// Enter (on the dialog's window, as the keyboard sends it), by its accept
// button or by Cancel.
enum class Close { Enter, AcceptButton, Cancel };

Answer TypeFile(const QString &path, Close close)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr && edit->completer() != nullptr);
        // Typed into the focused box, a name replaces the dialog's selection
        // in its file list rather than joining it.
        dialog->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), dialog->windowHandle(), DialogTimeout);
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, path);
        QTRY_VERIFY_WITH_TIMEOUT(edit->completer()->popup()->isVisible(), DialogTimeout);
        switch (close) {
        case Close::Enter:
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
            break;
        case Close::AcceptButton:
        case Close::Cancel: {
            const QDialogButtonBox::ButtonRole role =
                close == Close::Cancel ? QDialogButtonBox::RejectRole : QDialogButtonBox::AcceptRole;
            auto *box = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(box != nullptr);
            const QList<QAbstractButton *> buttons = box->buttons();
            const auto button = std::find_if(buttons.begin(), buttons.end(),
                                             [&](QAbstractButton *b) { return box->buttonRole(b) == role; });
            QVERIFY(button != buttons.end());
            // The first click may only close the completion list, as it does
            // for a user.
            for (int n = 0; n < 2 && dialog->isVisible(); ++n)
                RealClick(*button);
            break;
        }
        default:
            QFAIL("no such way to close the dialog");
        }
        QVERIFY(!dialog->isVisible());
    };
}

// A file dialog's answer: once the `entries` entries of its folder have shown,
// checks that each column of the details view is as wide as its header and as
// each entry in it, with nothing scrolled out of sight; then cancels.
Answer CheckColumns(int entries)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        QTreeView *details = nullptr;
        for (QTreeView *view : dialog->findChildren<QTreeView *>()) {
            if (view->isVisible())
                details = view;
        }
        QVERIFY(details != nullptr);
        const QAbstractItemModel *model = details->model();
        const QModelIndex folder = details->rootIndex();
        const QHeaderView *header = details->header();
        QVERIFY(header->count() >= 4); // name, size, type, date
        // Entries, and then their details, arrive from a worker thread.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(folder), entries, DialogTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int row = 0; row < entries; ++row) {
                    for (int column = 0; column < header->count(); ++column) {
                        if (model->index(row, column, folder).data().toString().isEmpty())
                            return false;
                    }
                }
                return true;
            }(),
            DialogTimeout);
        // The view lays itself out again once the data has come.
        QCoreApplication::processEvents();

        for (int column = 0; column < header->count(); ++column) {
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(!header->isSectionHidden(column), qPrintable(title));
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(title));
            for (int row = 0; row < entries; ++row) {
                const QModelIndex index = model->index(row, column, folder);
                QVERIFY2(details->visualRect(index).width() >= details->sizeHintForIndex(index).width(),
                         qPrintable(title + QStringLiteral(": ") + index.data().toString()));
            }
        }
        QVERIFY(!details->horizontalScrollBar()->isVisible());
        dialog->reject();
    };
}

} // namespace

class TestFileDialogs : public FormTest {
    Q_OBJECT

private slots:
    void fileDialogLeavesNoPopup_data();
    void fileDialogLeavesNoPopup();
    void typedPathInDialogFolder_data();
    void typedPathInDialogFolder();
    void typedPathKeyByKey_data();
    void typedPathKeyByKey();
    void fileDialogColumnsReadable_data();
    void fileDialogColumnsReadable();

private:
    // Clicks Load, or Save As over an existing file, answering Yes to the
    // question before it is replaced.
    void ClickConfirmingReplace(bool load);
};

void TestFileDialogs::ClickConfirmingReplace(bool load)
{
    ReplaceAnswer replace(QMessageBox::Yes);
    RealClick(Control<QPushButton>(load ? "Button1" : "Button3"));
    QVERIFY(Settle());
    QCOMPARE(replace.Asked, load ? 0 : 1);
}

void TestFileDialogs::fileDialogLeavesNoPopup_data()
{
    QTest::addColumn<bool>("load"); // Load, else Save As
    QTest::addColumn<Close>("close");
    const std::pair<Close, const char *> closes[] = {
        {Close::Enter, "Enter"}, {Close::AcceptButton, "button"}, {Close::Cancel, "Cancel"}};
    for (const bool load : {true, false}) {
        for (const auto &[close, how] : closes)
            QTest::addRow("%s, %s", load ? "Load" : "Save As", how) << load << close;
    }
}

void TestFileDialogs::fileDialogLeavesNoPopup()
{
    QFETCH(bool, load);
    QFETCH(Close, close);
    // The path typed is that of an existing file in the folder on show.
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));
    QVERIFY(WriteFile(copy, "x"));
    Form = FormIn(Dir->path());
    QVERIFY(Form != nullptr);
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setText(QStringLiteral("8888"));

    // Saved over, the existing file is replaced once the user agrees.
    ReplaceAnswer replace(QMessageBox::Yes);
    if (load)
        Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    Dialogs->Expect(TypeFile(load ? Fixture : copy, close));
    RealClick(Control<QPushButton>(load ? "Button1" : "Button3"));
    QVERIFY(Settle());
    QCOMPARE(replace.Asked, !load && close != Close::Cancel ? 1 : 0);
    const QWidget *popup = QApplication::activePopupWidget();
    QVERIFY2(popup == nullptr, popup != nullptr ? popup->metaObject()->className() : "");
    // The dialog did its work: a load dropped the edit, a copy holds it.
    const bool accepted = close != Close::Cancel;
    if (load)
        QCOMPARE(farClip->text(),
                 accepted ? QString::fromStdString(Field(Record0, 28)) : QStringLiteral("8888"));
    else
        QCOMPARE(ReadFile(copy).contains(" 8888 "), accepted);

    // The very next click reaches the window: one click on Save saves.
    farClip->setText(QStringLiteral("4321"));
    RealClick(Control<QPushButton>("Button2"));
    QVERIFY(Settle());
    QVERIFY(ReadFile(Fixture).contains(" 4321 "));
}

void TestFileDialogs::typedPathInDialogFolder_data()
{
    QTest::addColumn<bool>("load"); // Load, else Save As
    QTest::addColumn<bool>("focused");
    for (const bool load : {true, false}) {
        for (const bool focused : {true, false})
            QTest::addRow("%s, name box %s", load ? "Load" : "Save As", focused ? "focused" : "not focused")
                << load << focused;
    }
}

// The full path of another file in the folder the dialog shows, typed key by
// key and confirmed with Enter, is the file chosen, whether or not the name box
// holds the application's focus while the keys arrive (as when a tool or a
// focus-follows-mouse desktop sends them to the dialog's window).
void TestFileDialogs::typedPathInDialogFolder()
{
    QFETCH(bool, load);
    QFETCH(bool, focused);
    const QString same = Dir->filePath(QStringLiteral("same.dat"));
    const QByteArray sameBytes = FixtureBytes(2);
    QVERIFY(WriteFile(same, sameBytes));
    Form = FormIn(Dir->path());
    QVERIFY(Form != nullptr);
    QVERIFY(Start(ConfirmFile(Fixture)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("8888"));

    bool acceptEnabled = false;
    if (load)
        Dialogs->Expect(SaveChanges(Fixture, QMessageBox::Discard));
    Dialogs->Expect([this, same, focused, &acceptEnabled](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->directory().absolutePath(), QDir(Dir->path()).absolutePath());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        if (focused) {
            dialog->activateWindow();
            QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), dialog->windowHandle(), DialogTimeout);
            edit->setFocus();
            QVERIFY(edit->hasFocus());
        } else {
            edit->clearFocus();
            QVERIFY(!edit->hasFocus());
        }
        edit->selectAll();
        QTest::keyClicks(edit, same);
        acceptEnabled = AcceptEnabled(dialog);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    ClickConfirmingReplace(load);
    QVERIFY(acceptEnabled);

    if (load) {
        QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(same).toStdString());
        QCOMPARE(Form->Document().CycleLines, FixtureLines(2));
    } else {
        std::vector<std::string> written = ShownRecord0();
        Field(written, 28) = "8888";
        std::vector<std::string> lines = FixtureLines();
        lines.at(static_cast<std::size_t>(LineOf(0))) = Join(written, " ");
        QCOMPARE(ReadFile(same), QByteArray::fromStdString(Join(lines, "\r\n") + "\r\n"));
    }
    QCOMPARE(ReadFile(Fixture), FixtureBytes());
}

void TestFileDialogs::typedPathKeyByKey_data()
{
    QTest::addColumn<bool>("load"); // Load, else Save As
    QTest::newRow("Load") << true;
    QTest::newRow("Save As") << false;
}

// The full path of another file in the dialog's folder, typed as a person
// types it: Ctrl+A, then one key at a time through the dialog's window, the
// event loop running between keys, so the completion list follows every key
// and the file system model loads each folder met on the way. The folders are
// named by one letter, each alone in its parent: a single key then completes
// the name of the next folder down while the one above is still chosen in the
// file list, and both are the first row of their folder. The last key names an
// existing file, which the file list then chooses too.
void TestFileDialogs::typedPathKeyByKey()
{
    QFETCH(bool, load);
    const QString folder = Dir->filePath(QStringLiteral("x/a"));
    QVERIFY(QDir().mkpath(folder));
    const QString loaded = folder + QStringLiteral("/timecyc.dat");
    const QString chosen = folder + QStringLiteral("/same.dat");
    QVERIFY(WriteFile(loaded, FixtureBytes()));
    QVERIFY(WriteFile(chosen, FixtureBytes(2)));
    Form = FormIn(folder);
    QVERIFY(Form != nullptr);
    QVERIFY(Start(ConfirmFile(loaded)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("8888"));

    const QString typed = QDir::toNativeSeparators(chosen);
    bool acceptEnabled = false;
    if (load)
        Dialogs->Expect(SaveChanges(loaded, QMessageBox::Discard));
    Dialogs->Expect([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->directory().absolutePath(), folder);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        QWindow *window = dialog->windowHandle();
        dialog->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), window, DialogTimeout);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar key : typed) {
            QTest::keyClick(window, key.toLatin1());
            QTest::qWait(25);
        }
        QCOMPARE(edit->text(), typed);
        acceptEnabled = AcceptEnabled(dialog);
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    ClickConfirmingReplace(load);
    QVERIFY(acceptEnabled);

    if (load) {
        QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(chosen).toStdString());
        QCOMPARE(Form->Document().CycleLines, FixtureLines(2));
    } else {
        QVERIFY(ReadFile(chosen).contains(" 8888 "));
    }
    QCOMPARE(ReadFile(loaded), FixtureBytes());
}

void TestFileDialogs::fileDialogColumnsReadable_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Load") << QStringLiteral("Button1");
    QTest::newRow("Save As") << QStringLiteral("Button3");
}

void TestFileDialogs::fileDialogColumnsReadable()
{
    QFETCH(QString, button);
    // Beside the fixture, a file of some size and one with a longer name.
    QVERIFY(WriteFile(Dir->filePath(QStringLiteral("big.dat")), QByteArray(42321, 'x')));
    QVERIFY(WriteFile(Dir->filePath(QStringLiteral("timecyc before the storms.dat")), "x"));
    // Qt's file dialogs start from what an earlier one left in the settings
    // they share; these start from Qt's own, where the settings are this
    // run's own to change (a file in its private folder).
    QSettings dialogSettings(QSettings::UserScope, QStringLiteral("QtProject"));
    if (dialogSettings.fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'))
        dialogSettings.remove(QStringLiteral("FileDialog"));
    Form = FormIn(Dir->path());
    QVERIFY(Form != nullptr);
    QVERIFY(Start(ConfirmFile(Fixture)));
    Dialogs->Expect(
        CheckColumns(static_cast<int>(QDir(Dir->path()).entryList({QStringLiteral("*.dat")}).size())));
    QTest::mouseClick(Control<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(Settle());
}

QUORVANE_FORM_TEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
