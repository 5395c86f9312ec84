// Copy, paste, apply to every time, undo and redo, driven as a user drives
// them: shortcuts and context menus on the real form, the clipboard as plain
// text, the saved file's bytes as the oracle.

#include "colourswatch.h"
#include "cycledocument.h"
#include "recordcodec.h"
#include "timecycleform.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int DialogTimeout = 60000;

using Answer = std::function<void(QWidget *)>;

// Answers the modal dialogs that appear, in order, each from inside the event
// loop of its own exec(); one nobody expected is recorded and cancelled.
class Modals : public QObject {
public:
    Modals()
    {
        connect(&Poll, &QTimer::timeout, this, &Modals::Check);
        Poll.start(10);
    }

    void Expect(Answer answer) { Pending.push_back(std::move(answer)); }

    bool Settle(QString *why)
    {
        const bool came = QTest::qWaitFor([this] { return Pending.empty(); }, DialogTimeout);
        QStringList problems = Unexpected;
        if (!came)
            problems << QStringLiteral("%1 expected dialog(s) never appeared").arg(Pending.size());
        Unexpected.clear();
        Pending.clear();
        *why = problems.join(QStringLiteral("; "));
        return problems.isEmpty();
    }

private:
    void Check()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (Pending.empty()) {
            const auto *box = qobject_cast<QMessageBox *>(modal);
            Unexpected << QStringLiteral("unexpected %1 \"%2\"")
                              .arg(QString::fromLatin1(modal->metaObject()->className()),
                                   box != nullptr ? box->text() : modal->windowTitle());
        } else {
            const Answer answer = std::move(Pending.front());
            Pending.pop_front();
            answer(modal);
        }
        if (dialog != nullptr && dialog->isVisible())
            dialog->reject();
    }

    QTimer Poll;
    std::deque<Answer> Pending;
    QStringList Unexpected;
};

Answer ConfirmFile(const QString &path)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        dialog->selectFile(path);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    };
}

Answer ErrorBox(const QString &text)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text(), text);
        box->button(QMessageBox::Ok)->click();
    };
}

Answer PickColour(const QColor &colour)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY(dialog != nullptr);
        dialog->setCurrentColor(colour);
        dialog->accept();
    };
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The 52 values of the fixture record on data line d, distinct from record to
// record, every colour component within 0..255.
std::vector<std::string> RecordFields(int d)
{
    std::vector<std::string> fields;
    for (int n = 1; n <= 52; ++n)
        fields.push_back(std::to_string((d * 7 + n) % 250));
    return fields;
}

std::string Join(const std::vector<std::string> &fields, const std::string &separator)
{
    std::string line;
    for (const std::string &field : fields)
        line += (line.empty() ? "" : separator) + field;
    return line;
}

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

QString Plain(QString text)
{
    return text.remove(u'&');
}

constexpr int Midnight = 1;
constexpr int Midday = 5;
constexpr int SevenPM = 6;

} // namespace

class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyRecordPasteAtAnotherTime();
    void copyWeatherOntoAnother();
    void applyToDay_data();
    void applyToDay();
    void refusedPaste_data();
    void refusedPaste();
    void undoAndRedo();
    void undoInEditBoxIsTheTyping();

private:
    // A header, then 3 weathers of 8 records under comment lines; the first
    // record is indented and spaced with tabs and runs of blanks.
    static QByteArray FixtureBytes();
    // Line index of the record in the fixture file.
    static int LineOf(int weather, int time) { return 1 + weather * 9 + time; }
    bool Start();
    bool Settle();
    bool Save();
    void Choose(int weather, int time);
    // Opens the control's context menu as a right click does and picks the
    // entry, noting what the menu offered (entries without their access
    // letters, disabled ones in brackets); with no entry, only looks.
    bool PickFromMenu(QWidget *control, const QString &entry, QStringList *offered = nullptr);
    template <typename T> T *Control(const char *name) const
    {
        return Form->findChild<T *>(QString::fromLatin1(name));
    }
    bool Modified() const { return !Control<QLabel>("ModifiedText")->isHidden(); }

    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<Modals> Dialogs;
    std::unique_ptr<TTimeCycleForm> Form;
    QString Fixture;
    QByteArray Loaded;
};

QByteArray TestEditing::FixtureBytes()
{
    QByteArray bytes = "// fixture\r\n";
    for (int d = 0; d < 24; ++d) {
        if (d % 8 == 0)
            bytes += "//////// weather " + QByteArray::number(d / 8) + "\r\n";
        const std::vector<std::string> fields = RecordFields(d);
        bytes += QByteArray::fromStdString(d == 0 ? "\t  " + Join(fields, " \t ") + "  " : Join(fields, " "))
                 + "\r\n";
    }
    return bytes;
}

void TestEditing::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Dialogs = std::make_unique<Modals>();
    Fixture = Dir->filePath(QStringLiteral("timecyc.dat"));
    Loaded = FixtureBytes();
    QVERIFY(WriteFile(Fixture, Loaded));
    Form = std::make_unique<TTimeCycleForm>();
    QVERIFY(Start());
}

void TestEditing::cleanup()
{
    Form.reset();
    QString why;
    const bool settled = Dialogs->Settle(&why);
    Dialogs.reset();
    Dir.reset();
    QVERIFY2(settled, qPrintable(why));
}

bool TestEditing::Start()
{
    Dialogs->Expect(ConfirmFile(Fixture));
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get(), DialogTimeout))
        return false;
    Form->activateWindow();
    return QTest::qWaitForWindowActive(Form.get(), DialogTimeout) && Settle();
}

bool TestEditing::Settle()
{
    QString why;
    if (Dialogs->Settle(&why))
        return true;
    qWarning("%s", qPrintable(why));
    return false;
}

bool TestEditing::Save()
{
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    return Settle();
}

// As the user chooses from a list: the record on show is written back first.
void TestEditing::Choose(int weather, int time)
{
    for (auto [list, row] : {std::pair{Control<QComboBox>("WComboBox"), weather},
                             std::pair{Control<QComboBox>("TimeComboBox"), time - 1}}) {
        if (list->currentIndex() == row)
            continue;
        list->setCurrentIndex(row);
        emit list->activated(row);
    }
    QVERIFY(Settle());
}

bool TestEditing::PickFromMenu(QWidget *control, const QString &entry, QStringList *offered)
{
    bool picked = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString text = Plain(action->text());
            if (offered != nullptr)
                *offered << (action->isEnabled() ? text : QLatin1Char('[') + text + QLatin1Char(']'));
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
    poll.start(10);
    const QPoint at(4, 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
    return picked && Settle();
}

// Midday of the first weather, copied from its menu, goes to 7PM of the
// second by the shortcut and into the file as the same values.
void TestEditing::copyRecordPasteAtAnotherTime()
{
    auto *times = Control<QComboBox>("TimeComboBox");
    Choose(0, Midday);
    QStringList offered;
    QVERIFY(PickFromMenu(times, QStringLiteral("Copy record"), &offered));
    QCOMPARE(offered, QStringList({QStringLiteral("Copy record"), QStringLiteral("Paste record"),
                                   QStringLiteral("[Undo]"), QStringLiteral("[Redo]")}));
    const QByteArray midday = QByteArray::fromStdString(Join(RecordFields(4), " "));
    QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(), midday);

    // The indented, tab-spaced record copies as its values, single-spaced.
    Choose(0, Midnight);
    times->setFocus();
    QTest::keyClick(times, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(),
             QByteArray::fromStdString(Join(RecordFields(0), " ")));

    QGuiApplication::clipboard()->setText(QString::fromLatin1(midday));
    Choose(1, SevenPM);
    QVERIFY(!Modified());
    QTest::keyClick(times, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Settle());
    QVERIFY(Modified());
    QCOMPARE(Control<QLineEdit>("Edit7")->text(), QString::fromStdString(RecordFields(4)[27]));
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
    Choose(2, Midday);
    QTest::keyClick(Control<QComboBox>("WComboBox"), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QByteArray weather;
    for (int time = 1; time <= 8; ++time)
        weather += QByteArray::fromStdString(Join(RecordFields(16 + time - 1), " ")) + '\n';
    QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(), weather);

    Choose(0, SevenPM);
    QVERIFY(PickFromMenu(Control<QComboBox>("WComboBox"), QStringLiteral("Paste weather")));
    QVERIFY(Modified());
    // The record on show is the pasted one.
    QCOMPARE(Control<QLineEdit>("Edit7")->text(), QString::fromStdString(RecordFields(16 + SevenPM - 1)[27]));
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
        QCOMPARE(Lines(saved)[LineOf(0, time)], Lines(weather)[time - 1]);
}

void TestEditing::applyToDay_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("firstField");
    QTest::addColumn<QList<QByteArray>>("values");

    QTest::newRow("Far Clip") << "Edit7" << 28 << QList<QByteArray>{"1234.5"};
    QTest::newRow("Sky Top") << "Panel4" << 10 << QList<QByteArray>{"1", "2", "3"};
}

// The control's value goes into every record of the weather on show in one
// step; nothing else in the file changes.
void TestEditing::applyToDay()
{
    QFETCH(QString, control);
    QFETCH(int, firstField);
    QFETCH(QList<QByteArray>, values);

    Choose(1, SevenPM);
    auto *widget = Form->findChild<QWidget *>(control);
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(values.front()));
    } else {
        Dialogs->Expect(PickColour(QColor(values[0].toInt(), values[1].toInt(), values[2].toInt())));
        QTest::mouseClick(widget, Qt::LeftButton);
        QVERIFY(Settle());
    }
    QVERIFY(PickFromMenu(widget, QStringLiteral("Apply to every time of SUNNY_LA")));
    QVERIFY(Save());
    const QByteArray saved = ReadFile(Fixture);
    QList<int> expected;
    for (int time = 1; time <= 8; ++time)
        expected << LineOf(1, time);
    QCOMPARE(ChangedLines(Loaded, saved), expected);
    for (int time = 1; time <= 8; ++time) {
        const QList<QByteArray> before = Values(Lines(Loaded)[LineOf(1, time)]);
        QList<QByteArray> after = Values(Lines(saved)[LineOf(1, time)]);
        QCOMPARE(after.mid(firstField - 1, values.size()), values);
        after.replace(firstField - 1, before[firstField - 1]);
        for (qsizetype n = 1; n < values.size(); ++n)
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
    QTest::newRow("record: a weather")
        << "record" << record + u'\n' + record << "Clipboard: needs one line, not 2.";
    QTest::newRow("record: beyond bytes") << "record" << record + QStringLiteral(" \u2600")
                                          << "Clipboard: holds a character that does not fit in one byte.";
    QTest::newRow("weather: one record") << "weather" << record << "Clipboard: needs 8 lines, not 1.";
    QTest::newRow("weather: letters")
        << "weather" << QStringLiteral("a\nb\nc") << "Clipboard: needs 8 lines of 48 to 52 numbers.";
}

// Text the paste cannot take changes nothing: the controls, Modified and the
// saved file stay as they were, and the error box says why.
void TestEditing::refusedPaste()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, message);

    Choose(1, Midday);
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
    auto *times = Control<QComboBox>("TimeComboBox");
    auto *farClip = Control<QLineEdit>("Edit7");

    // A write-back.
    Choose(0, Midnight);
    farClip->selectAll();
    QTest::keyClicks(farClip, QStringLiteral("77"));
    Choose(0, Midday);
    // A weather paste.
    QGuiApplication::clipboard()->setText(QString());
    QTest::keyClick(times, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    Choose(2, Midday);
    QVERIFY(PickFromMenu(Control<QComboBox>("WComboBox"), QStringLiteral("Paste weather")));
    // An apply-to-day, of a value typed just before.
    Choose(1, SevenPM);
    farClip->selectAll();
    QTest::keyClicks(farClip, QStringLiteral("5e2"));
    QVERIFY(PickFromMenu(farClip, QStringLiteral("Apply to every time of SUNNY_LA")));
    QVERIFY(Modified());

    QStringList offered;
    QVERIFY(PickFromMenu(times, QString(), &offered));
    QVERIFY2(offered.contains(QStringLiteral("Undo Far Clip for every time of SUNNY_LA"))
                 && offered.contains(QStringLiteral("[Redo]")),
             qPrintable(offered.join(u',')));

    times->setFocus();
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QVERIFY(Modified());
    QCOMPARE(farClip->text(), QString::fromStdString(RecordFields(8 + SevenPM - 1)[27]));
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), 2);
    offered.clear();
    QVERIFY(PickFromMenu(times, QString(), &offered));
    QVERIFY2(offered.contains(QStringLiteral("Undo edit of EXTRASUNNY_LA / Midnight"))
                 && offered.contains(QStringLiteral("Redo paste of EXTRASUNNY_SMOG_LA")),
             qPrintable(offered.join(u',')));
    QVERIFY(PickFromMenu(times, QStringLiteral("Undo edit of EXTRASUNNY_LA / Midnight")));
    // The undone record is on show, and the document is the file again.
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), 0);
    QCOMPARE(times->currentIndex(), Midnight - 1);
    QCOMPARE(farClip->text(), QString::fromStdString(RecordFields(0)[27]));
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
    QList<int> expected{LineOf(0, Midnight)};
    for (int weather : {1, 2}) {
        for (int time = 1; time <= 8; ++time)
            expected << LineOf(weather, time);
    }
    QCOMPARE(ChangedLines(Loaded, edited), expected);
    QCOMPARE(Values(Lines(edited)[LineOf(0, Midnight)])[27], QByteArray("77"));
    QCOMPARE(Values(Lines(edited)[LineOf(1, Midnight)])[27], QByteArray("5e2"));
    QCOMPARE(Lines(edited)[LineOf(2, Midday)],
             QByteArray::fromStdString(Join(RecordFields(Midday - 1), " ")));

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
    Choose(1, Midday);
    auto *farClip = Control<QLineEdit>("Edit7");
    const QString own = farClip->text();
    farClip->selectAll();
    QTest::keyClicks(farClip, QStringLiteral("640"));
    QVERIFY(PickFromMenu(farClip, QStringLiteral("Apply to every time of SUNNY_LA")));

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

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir settings;
    if (!settings.isValid())
        qFatal("no folder for the settings");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestEditing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editing.moc"
