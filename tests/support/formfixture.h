// The editor window driven as a user drives it: real clicks and keys on the
// real form, real file, colour and message dialogs (Qt's own, also where the
// window would use the platform's) answered from inside their own event loops,
// fixture files in a temporary folder. What the window's suites share.

#pragma once

#include "programicon.h"
#include "testsupport.h"
#include "timecycleform.h"

#include <QApplication>
#include <QColor>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How long a test waits for a window, a dialog, its folder listing or a popup
// to come (in milliseconds): ample for AddressSanitizer or Wine on a busy
// 2-core machine. Waits end as soon as what they wait for is there, so only a
// failing test waits this long.
constexpr int DialogTimeout = 60000;

using Answer = std::function<void(QWidget *)>;

// Answers the modal dialogs that appear, in order, each from inside the event
// loop of its own exec(). A modal nobody expected is recorded and cancelled,
// so a wrong dialog fails the test instead of hanging it.
class Modals : public QObject {
public:
    Modals();

    void Expect(Answer answer) { Pending.push_back(std::move(answer)); }

    // Waits for the expected dialogs; true when all of them came and nothing
    // else did. Either way the slate is clean afterwards.
    bool Settle(QString *why);

private:
    void Check();

    QTimer Poll;
    std::deque<Answer> Pending;
    QStringList Unexpected;
};

// A file dialog's answer: confirms `path` as a user would type it, after
// noting what the dialog offered.
Answer ConfirmFile(const QString &path, QString *offered = nullptr, bool *formVisible = nullptr,
                   QWidget *form = nullptr);
// Answers the question a save dialog asks before it replaces a file with
// `reply`, counting the questions. The dialog asks from within its own answer,
// while the Modals' timer is busy, so this one keeps a timer of its own.
class ReplaceAnswer : public QObject {
public:
    explicit ReplaceAnswer(QMessageBox::StandardButton reply);

    int Asked = 0;

private:
    QTimer Poll;
};

// Cancels a dialog, noting the file a file dialog offered.
Answer Cancel(QString *offered = nullptr);
// Checks the error box says `text`, in the window's own style, and closes it.
Answer ErrorBox(const QString &text);
// Answers the question about unsaved changes to `path` with `reply`, after
// checking its text, buttons and default as the user meets them.
Answer SaveChanges(const QString &path, QMessageBox::StandardButton reply);
// Notes the colour the colour dialog offered and picks `colour`.
Answer PickColour(const QColor &colour, QColor *offered);

enum FileAccess { Load, Save };

// The error box's text for a load or save of `path` that fails: what the
// document reports, in the system's own words and path form (the words and
// forms themselves are the file tests' matter), with the box's full stop.
// `path` must be one that cannot be read or written, as nothing is cleaned up.
QString FileError(FileAccess access, const QString &path);

// The 52 values of the fixture record on data line d: plain numbers, distinct
// from record to record, every colour component within 0..255.
std::vector<std::string> RecordFields(int d);

// The colour of fields firstField..firstField + 2 (counted from 1).
QColor Rgb(const std::vector<std::string> &fields, int firstField);

// A form whose file dialogs start out in `folder`; none when the folder
// cannot be entered (the test has then failed).
std::unique_ptr<TTimeCycleForm> FormIn(const QString &folder);

// Sets up what every window test needs and runs the suite: a display or the
// offscreen platform, settings of the run's own, Qt's own dialogs.
#define QUORVANE_FORM_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        const QTemporaryDir settings;                                                                        \
        if (!PrepareFormTest(settings))                                                                      \
            return 1;                                                                                        \
        QApplication app(argc, argv);                                                                        \
        TProgramIcon().Apply();                                                                              \
        KeepFocusOnScreen(app);                                                                              \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

bool PrepareFormTest(const QTemporaryDir &settings);
// Where the window system hands the focus to a window already hidden again,
// gives it back to the window on screen, as a desktop would.
void KeepFocusOnScreen(QApplication &app);

// A started form on a fixture file, with every dialog answered by the test.
class FormTest : public QObject {
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    // The fixture: a header, then `weathers` weathers of 8 records, each
    // weather under a comment line. Record 0 is indented, spaced with tabs and
    // runs of blanks and has a colour component out of range; record 1 holds a
    // byte above 127; record 8 has a colour component that is not a number.
    static QByteArray FixtureBytes(int weathers = 3);
    static std::vector<std::string> FixtureLines(int weathers = 3);
    // Line index of data line d in the fixture.
    static int LineOf(int d) { return 2 + d + d / 8; }
    // Record 0 as the form shows it and writes it back: Amb's green 256 as 0.
    std::vector<std::string> ShownRecord0() const;

    // Shows the form, answering the start-up dialog with `answer`.
    bool Start(const Answer &answer);
    bool Settle();
    // Opens the control's context menu as a right click does and picks the
    // entry, noting what the menu offered (entries without their access
    // letters, disabled ones in brackets); with no entry, only looks. The
    // click is at `at` in the control.
    bool PickFromMenu(QWidget *control, const QString &entry, QStringList *offered = nullptr,
                      QPoint at = QPoint(4, 4));

    // The form's control of that name. A missing one fails the test, naming
    // it, and a detached stand-in lets the test end without a crash.
    template <typename T> T *Control(const char *name)
    {
        if (T *control = Form != nullptr ? Form->findChild<T *>(QString::fromLatin1(name)) : nullptr)
            return control;
        MissingControl(T::staticMetaObject.className(), name);
        auto standIn = std::make_unique<T>();
        T *control = standIn.get();
        StandIns.push_back(std::move(standIn));
        return control;
    }

    void CheckShowsRecord(int weather, int time, const std::vector<std::string> &fields);
    std::string LineOfRecord(int d) const
    {
        return Form->Document().CycleLines.at(static_cast<std::size_t>(LineOf(d)));
    }

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<Modals> Dialogs;
    std::unique_ptr<TTimeCycleForm> Form;
    QString Fixture;
    std::vector<std::string> Record0;

private:
    static void MissingControl(const char *kind, const char *name);

    std::vector<std::unique_ptr<QObject>> StandIns;
};
