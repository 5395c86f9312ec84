/*
 * Answers the editor window's dialogs and menus from timers, which still fire while a dialog's
 * exec() blocks the code that opened it. The answer factories return functions that check one
 * dialog and close it; a test queues them before the step that opens the dialog, and Modals hands
 * them out in that order. Settle then waits for the queue to empty and reports what was missing or
 * unexpected. FormTest gives each test its own folder, fixture file, Modals and form. The free
 * functions below the answers compute the values and messages that tests compare with, and prepare
 * the application.
 */
#include "formfixture.h"

#include "colourswatch.h"
#include "cycledocument.h"
#include "errors.h"
#include "fileaccess.h"
#include "recordcodec.h"

#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

Modals::Modals()
{
    connect(&Poll, &QTimer::timeout, this, &Modals::Check);
    Poll.start(10);
}

bool Modals::Settle(QString *why)
{
    // With nothing queued the condition holds at once, so this does not wait and reports only what
    // Check has already recorded.
    const bool came = QTest::qWaitFor([this] { return Pending.empty(); }, DialogTimeout);
    QStringList problems = Unexpected;
    if (!came)
        problems << QStringLiteral("%1 expected dialog(s) never appeared").arg(Pending.size());
    // A leftover answer would otherwise be given to the first dialog of the next step.
    Unexpected.clear();
    Pending.clear();
    *why = problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

// Deals with at most one modal per tick.
void Modals::Check()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
        return;
    // Null for a modal that is not a QDialog. The pointer still holds after the answer has closed
    // the dialog, because the exec() that runs this slot cannot return before the slot does.
    auto *dialog = qobject_cast<QDialog *>(modal);
    if (Pending.empty()) {
        const auto *box = qobject_cast<QMessageBox *>(modal);
        Unexpected << QStringLiteral("unexpected %1 \"%2\"")
                          .arg(QString::fromLatin1(modal->metaObject()->className()),
                               box != nullptr ? box->text() : modal->windowTitle());
    } else {
        // Taken off the queue before it runs, so an answer that returns early on a failed check is
        // used up and does not meet the next dialog as well.
        const Answer answer = std::move(Pending.front());
        Pending.pop_front();
        answer(modal);
    }
    // An answer that failed half-way must not leave the dialog open.
    if (dialog != nullptr && dialog->isVisible())
        dialog->reject();
}

// The lambda copies path but writes through the pointers when the dialog appears, so their targets
// must live until then. Passing formVisible requires form too.
Answer ConfirmFile(const QString &path, QString *offered, bool *formVisible, QWidget *form)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("*.dat")});
        // The object name Qt's own file dialog gives its name field. A native dialog has no such
        // child, which is why PrepareFormTest turns native dialogs off.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        // Read before selectFile and setText below overwrite the offer.
        if (offered != nullptr)
            *offered = dialog->directory().absoluteFilePath(edit->text());
        if (formVisible != nullptr)
            *formVisible = form->isVisible();
        dialog->selectFile(path);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
        // The key click returns after the dialog has handled it, including any question about
        // replacing a file, so a dialog still visible here did not accept the path.
        QVERIFY(!dialog->isVisible());
    };
}

ReplaceAnswer::ReplaceAnswer(QMessageBox::StandardButton reply)
{
    connect(&Poll, &QTimer::timeout, this, [this, reply] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Only a message box whose parent is a file dialog is answered; the form's own boxes are
        // left to Modals.
        if (box == nullptr || !box->isVisible()
            || qobject_cast<QFileDialog *>(box->parentWidget()) == nullptr)
            return;
        ++Asked;
        box->button(reply)->click();
    });
    Poll.start(10);
}

Answer Cancel(QString *offered)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        QVERIFY(dialog != nullptr);
        // For dialogs other than file dialogs, offered stays untouched.
        if (auto *files = qobject_cast<QFileDialog *>(modal); files != nullptr && offered != nullptr) {
            auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            *offered = files->directory().absoluteFilePath(edit->text());
        }
        dialog->reject();
    };
}

Answer ErrorBox(const QString &text)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Quorvane"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // Plain text keeps a path or message that contains markup characters from being rendered
        // as rich text.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), text);
        box->button(QMessageBox::Ok)->click();
    };
}

Answer SaveChanges(const QString &path, QMessageBox::StandardButton reply)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("Quorvane"));
        QCOMPARE(box->text(), QStringLiteral("Save changes to \"%1\"?").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(box->standardButtons(), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Save));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
        // The reply must be Save, Discard or Cancel, as the box has no other button to click.
        box->button(reply)->click();
    };
}

Answer PickColour(const QColor &colour, QColor *offered)
{
    // Unlike in the file answers, offered is required here: it is written without a null test.
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY(dialog != nullptr);
        *offered = dialog->currentColor();
        dialog->setCurrentColor(colour);
        dialog->accept();
    };
}

// Makes the same access fail on a document of its own and takes the message from the exception, so
// the system's wording need not be spelled out in the tests.
QString FileError(FileAccess access, const QString &path)
{
    CycleDocument doc;
    const std::string bytes = fileaccess::PathBytes(path);
    const char *start = access == Load ? "Cannot open file \"" : "Cannot create file \"";
    try {
        if (access == Load)
            doc.LoadLines(bytes);
        else
            doc.SaveLines(bytes);
    } catch (const QuorvaneError &error) {
        const QString message = fileaccess::PathText(error.Message());
        // The path in its platform form, quoted, and then the system's words.
        const QString quoted = QString::fromLatin1(start)
                               + fileaccess::PathText(fileaccess::AbsolutePath(bytes))
                               + QStringLiteral("\". ");
        // The size test insists that something follows the quoted path; a message that ends right
        // after it counts as unexpected.
        if (message.startsWith(quoted) && message.size() > quoted.size())
            return message + u'.';
        return QStringLiteral("unexpected message: ") + message;
    }
    return QStringLiteral("no error for ") + path;
}

// Record 0 holds 1 to 52 and record 1 holds 6 to 57. The sequence repeats after 40 records, since
// 40 * 5 = 200, so records stay distinct for up to five weathers of eight.
std::vector<std::string> RecordFields(int d)
{
    std::vector<std::string> fields;
    for (int n = 1; n <= 52; ++n)
        fields.push_back(std::to_string((d * 5 + n) % 200));
    return fields;
}

QColor Rgb(const std::vector<std::string> &fields, int firstField)
{
    // Keeps the low byte, so 256 gives 0. stoi throws on a field such as record 8's "abc", so
    // callers must not pass that one in.
    auto component = [&](int n) { return std::stoi(Field(fields, n)) % 256; };
    return {component(firstField), component(firstField + 1), component(firstField + 2)};
}

std::unique_ptr<TTimeCycleForm> FormIn(const QString &folder)
{
    const CurrentDirGuard cwd(folder);
    if (!cwd.Entered()) {
        // qFail records the failure but does not leave the function, hence the explicit null that
        // callers have to test for.
        QTest::qFail(qPrintable(QStringLiteral("cannot change to ") + folder), __FILE__, __LINE__);
        return nullptr;
    }
    return std::make_unique<TTimeCycleForm>();
}

// Must run before the QApplication is constructed, which reads the platform variable. The settings
// folder has to outlive the application.
bool PrepareFormTest(const QTemporaryDir &settings)
{
    // Without a display the tests still run, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's file dialogs keep their state in the user's QtProject settings; the
    // tests must neither read nor change the tester's own. On platforms that
    // keep settings in files, they go to a folder of this run's own.
    if (!settings.isValid()) {
        qCritical("no folder for the settings");
        return false;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    // And what the window keeps in the user's data folder (unsaved work
    // kept for a crash).
    qputenv("XDG_DATA_HOME", QFile::encodeName(settings.path() + QStringLiteral("/data")));
    // The window uses the platform's own dialogs where it has them (Windows);
    // Qt's own can be driven from here.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return true;
}

void KeepFocusOnScreen(QApplication &app)
{
    // The offscreen platform activates a window as it shows, by a queued
    // event; on a loaded machine a menu or a dialog answered at once can be
    // gone before the application takes it, and the late activation then
    // makes the hidden window the active one, where no desktop would give the
    // focus to a window that is not on screen. The editor's shortcuts would
    // go unheard from then on. The window it came from gets it back.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, [](QWindow *focus) {
        if (focus == nullptr || focus->isVisible())
            return;
        // An active modal dialog comes first, since it blocks input to the other windows.
        QWidget *back = QApplication::activeModalWidget();
        if (back == nullptr) {
            // The first visible plain window is the fallback; the hidden window's transient parent
            // replaces it wherever it stands in the list.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window->windowType() == Qt::Window
                    && (back == nullptr || window->windowHandle() == focus->transientParent()))
                    back = window;
            }
        }
        if (back == nullptr)
            return;
        QApplication::setActiveWindow(back);
        // The focus change this causes names a visible window, so the handler returns at its first
        // test and does not loop.
        back->windowHandle()->requestActivate();
    });
}

// ---- FormTest ----------------------------------------------------------------

std::vector<std::string> FormTest::FixtureLines(int weathers)
{
    std::vector<std::string> lines{"// fixture", "//////// EXTRASUNNY_LA"};
    for (int d = 0; d < weathers * 8; ++d) {
        if (d > 0 && d % 8 == 0)
            lines.emplace_back("//////// next weather");
        std::vector<std::string> fields = RecordFields(d);
        if (d == 0) {
            Field(fields, 2) = "256"; // Amb's green: shows, and is written back, as 0
            lines.push_back("\t  " + Join(fields, " \t ") + "  ");
            continue;
        }
        if (d == 1)
            Field(fields, 22) = "1\xE9"; // Sun Size: a byte above 127
        // Present only with two or more weathers.
        if (d == 8)
            Field(fields, 10) = "abc"; // Sky Top's red: not a number
        lines.push_back(Join(fields, " "));
    }
    return lines;
}

QByteArray FormTest::FixtureBytes(int weathers)
{
    QByteArray bytes;
    for (const std::string &line : FixtureLines(weathers))
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return bytes;
}

std::vector<std::string> FormTest::ShownRecord0() const
{
    // Record0 comes from RecordFields and has 2 in this field; the 256 exists only in the file's
    // line.
    std::vector<std::string> shown = Record0;
    Field(shown, 2) = "0"; // 256 shows as its low byte
    return shown;
}

void FormTest::MissingControl(const char *kind, const char *name)
{
    QTest::qFail(qPrintable(QStringLiteral("no %1 named %2 on the form")
                                .arg(QString::fromLatin1(kind), QString::fromLatin1(name))),
                 __FILE__, __LINE__);
}

void FormTest::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Dialogs = std::make_unique<Modals>();
    Fixture = Dir->filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(Fixture, FixtureBytes()));
    Record0 = RecordFields(0);
    Form = std::make_unique<TTimeCycleForm>();
}

void FormTest::cleanup()
{
    // The form goes first, while its folder and the dialog poll still exist. The verdict comes
    // last because QVERIFY2 returns on failure, which would skip any clean-up after it.
    Form.reset();
    StandIns.clear();
    QString why;
    const bool settled = Dialogs->Settle(&why);
    Dialogs.reset();
    Dir.reset();
    QVERIFY2(settled, qPrintable(why));
}

bool FormTest::Start(const Answer &answer)
{
    // Queued before show(), so the answer is ready whenever the start-up dialog appears.
    Dialogs->Expect(answer);
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get(), DialogTimeout))
        return false;
    Form->activateWindow();
    return QTest::qWaitForWindowActive(Form.get(), DialogTimeout) && Settle();
}

bool FormTest::Settle()
{
    QString why;
    if (Dialogs->Settle(&why))
        return true;
    // Only warns; the test fails when the caller checks the returned value.
    qWarning("%s", qPrintable(why));
    return false;
}

// A failed check returns from this function only, so the calling test runs on unless it asks
// whether it has failed. The weather counts from 0, the time from 1.
void FormTest::CheckShowsRecord(int weather, int time, const std::vector<std::string> &fields)
{
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), weather);
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), time - 1);
    for (const RecordSlot &slot : SlotTable) {
        const QString name = QString::fromLatin1(slot.Control);
        if (slot.Kind == SlotKind::Colour) {
            const auto *swatch = Control<TColourSwatch>(slot.Control);
            const QColor colour = Rgb(fields, slot.FirstField);
            QCOMPARE(swatch->Colour(), colour);
            QCOMPARE(swatch->toolTip(),
                     QStringLiteral("%1 %2 %3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
            continue;
        }
        // Controls that cover several fields show them joined by single blanks, whatever separated
        // them in the file.
        std::string text = Field(fields, slot.FirstField);
        for (int n = 1; n < slot.FieldCount; ++n)
            text += ' ' + Field(fields, slot.FirstField + n);
        QVERIFY2(Control<QLineEdit>(slot.Control)->text() == QString::fromLatin1(text), qPrintable(name));
    }
}

bool FormTest::PickFromMenu(QWidget *control, const QString &entry, QStringList *offered, QPoint at)
{
    bool picked = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        // Stopped before the entry is triggered, as a dialog opened by it would run an event loop
        // in which this timer could fire again.
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString text = action->text().remove(u'&');
            if (offered != nullptr)
                *offered << (action->isEnabled() ? text : QLatin1Char('[') + text + QLatin1Char(']'));
            // A disabled entry is listed but not chosen, so asking for one gives false.
            if (text == entry && action->isEnabled())
                chosen = action;
        }
        if (chosen == nullptr) {
            // Only looked at.
            picked = entry.isEmpty();
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
        picked = true;
    });
    // Started before the event is sent, because the control is expected to run its menu inside the
    // event handler; picked can only be set during that time.
    poll.start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
    // Settle is skipped when nothing was picked. An answer for a dialog the entry opens must be
    // queued before this call.
    return picked && Settle();
}
