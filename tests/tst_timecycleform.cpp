// The editor window driven as a user drives it: real clicks and keys on the
// real form, real file, colour and message dialogs (Qt's own, also where the
// window would use the platform's) answered from inside their own event loops,
// fixture files in a temporary folder.

#include "colourswatch.h"
#include "cycledocument.h"
#include "dropdowncombo.h"
#include "errorbox.h"
#include "errors.h"
#include "fileaccess.h"
#include "recordcodec.h"
#include "timecycleform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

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
    Modals()
    {
        connect(&Poll, &QTimer::timeout, this, &Modals::Check);
        Poll.start(10);
    }

    void Expect(Answer answer) { Pending.push_back(std::move(answer)); }

    // Waits for the expected dialogs; true when all of them came and nothing
    // else did. Either way the slate is clean afterwards.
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
        // An answer that failed half-way must not leave the dialog open.
        if (dialog != nullptr && dialog->isVisible())
            dialog->reject();
    }

    QTimer Poll;
    std::deque<Answer> Pending;
    QStringList Unexpected;
};

// A file dialog's answer: confirms `path` as a user would type it, after
// noting what the dialog offered.
Answer ConfirmFile(const QString &path, QString *offered = nullptr, bool *formVisible = nullptr,
                   QWidget *form = nullptr)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("*.dat")});
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        if (offered != nullptr)
            *offered = dialog->directory().absoluteFilePath(edit->text());
        if (formVisible != nullptr)
            *formVisible = form->isVisible();
        dialog->selectFile(path);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    };
}

Answer Cancel(QString *offered = nullptr)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        QVERIFY(dialog != nullptr);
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
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), text);
        box->button(QMessageBox::Ok)->click();
    };
}

Answer PickColour(const QColor &colour, QColor *offered)
{
    return [=](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        QVERIFY(dialog != nullptr);
        *offered = dialog->currentColor();
        dialog->setCurrentColor(colour);
        dialog->accept();
    };
}

enum FileAccess { Load, Save };

// The error box's text for a load or save of `path` that fails: what the
// document reports, in the system's own words and path form (the words and
// forms themselves are the file tests' matter), with the box's full stop.
// `path` must be one that cannot be read or written, as nothing is cleaned up.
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
        if (message.startsWith(quoted) && message.size() > quoted.size())
            return message + u'.';
        return QStringLiteral("unexpected message: ") + message;
    }
    return QStringLiteral("no error for ") + path;
}

// The 52 values of the fixture record on data line d: plain numbers, distinct
// from record to record, every colour component within 0..255.
std::vector<std::string> RecordFields(int d)
{
    std::vector<std::string> fields;
    for (int n = 1; n <= 52; ++n)
        fields.push_back(std::to_string((d * 5 + n) % 200));
    return fields;
}

std::string Join(const std::vector<std::string> &fields, const std::string &separator)
{
    std::string line;
    for (const std::string &field : fields)
        line += (line.empty() ? "" : separator) + field;
    return line;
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

// Field n, counted from 1 as the record layout counts.
template <typename Fields> auto &Field(Fields &fields, int n)
{
    return fields.at(static_cast<std::size_t>(n) - 1);
}

QColor Rgb(const std::vector<std::string> &fields, int firstField)
{
    auto component = [&](int n) { return std::stoi(Field(fields, n)) % 256; };
    return {component(firstField), component(firstField + 1), component(firstField + 2)};
}

} // namespace

class TestTimeCycleForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slotLayout_data();
    void slotLayout();
    void otherControls_data();
    void otherControls();
    void windowBeforeStartUp();
    void tabOrderAndAccessKeys();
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

    void fileDialogLeavesNoPopup_data();
    void fileDialogLeavesNoPopup();
    void typedPathInDialogFolder_data();
    void typedPathInDialogFolder();
    void typedPathKeyByKey_data();
    void typedPathKeyByKey();
    void listsReadable_data();
    void listsReadable();
    void captionsClearOfControls();
    void fileDialogColumnsReadable_data();
    void fileDialogColumnsReadable();

private:
    // The fixture: a header, then `weathers` weathers of 8 records, each
    // weather under a comment line. Record 0 is indented, spaced with tabs and
    // runs of blanks and has a colour component out of range; record 1 holds a
    // byte above 127; record 8 has a colour component that is not a number.
    QByteArray FixtureBytes(int weathers = 3) const;
    std::vector<std::string> FixtureLines(int weathers = 3) const;
    // Line index of data line d in the fixture.
    static int LineOf(int d) { return 2 + d + d / 8; }
    bool Start(const Answer &answer);
    bool Settle();
    template <typename T> T *Control(const char *name) const
    {
        T *control = Form->findChild<T *>(QString::fromLatin1(name));
        if (control == nullptr)
            qFatal("no control %s", name);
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
};

std::vector<std::string> TestTimeCycleForm::FixtureLines(int weathers) const
{
    std::vector<std::string> lines{"// fixture", "//////// EXTRASUNNY_LA"};
    for (int d = 0; d < weathers * 8; ++d) {
        if (d > 0 && d % 8 == 0)
            lines.emplace_back("//////// next weather");
        std::vector<std::string> fields = RecordFields(d);
        if (d == 0) {
            fields[1] = "256"; // Amb's green: shows, and is written back, as 0
            lines.push_back("\t  " + Join(fields, " \t ") + "  ");
            continue;
        }
        if (d == 1)
            fields[21] = "1\xE9"; // Sun Size: a byte above 127
        if (d == 8)
            fields[9] = "abc"; // Sky Top's red: not a number
        lines.push_back(Join(fields, " "));
    }
    return lines;
}

QByteArray TestTimeCycleForm::FixtureBytes(int weathers) const
{
    QByteArray bytes;
    for (const std::string &line : FixtureLines(weathers))
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return bytes;
}

void TestTimeCycleForm::init()
{
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Dialogs = std::make_unique<Modals>();
    Fixture = Dir->filePath(QStringLiteral("timecyc.dat"));
    QVERIFY(WriteFile(Fixture, FixtureBytes()));
    Record0 = RecordFields(0);
    Form = std::make_unique<TTimeCycleForm>();
}

void TestTimeCycleForm::cleanup()
{
    Form.reset();
    QString why;
    const bool settled = Dialogs->Settle(&why);
    Dialogs.reset();
    Dir.reset();
    QVERIFY2(settled, qPrintable(why));
}

// Shows the form, answering the start-up dialog with `answer`.
bool TestTimeCycleForm::Start(const Answer &answer)
{
    Dialogs->Expect(answer);
    Form->show();
    if (!QTest::qWaitForWindowExposed(Form.get(), DialogTimeout))
        return false;
    Form->activateWindow();
    return QTest::qWaitForWindowActive(Form.get(), DialogTimeout) && Settle();
}

bool TestTimeCycleForm::Settle()
{
    QString why;
    if (Dialogs->Settle(&why))
        return true;
    qWarning("%s", qPrintable(why));
    return false;
}

void TestTimeCycleForm::CheckShowsRecord(int weather, int time, const std::vector<std::string> &fields)
{
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), weather);
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), time - 1);
    for (const RecordSlot &slot : SlotTable) {
        const QString name = QString::fromLatin1(slot.Control);
        if (slot.Kind == SlotKind::Colour) {
            const auto *swatch = Control<TColourSwatch>(slot.Control);
            const QColor colour = Rgb(fields, slot.FirstField);
            QCOMPARE(swatch->colour(), colour);
            QCOMPARE(swatch->toolTip(),
                     QStringLiteral("%1 %2 %3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
            continue;
        }
        std::string text = Field(fields, slot.FirstField);
        for (int n = 1; n < slot.FieldCount; ++n)
            text += ' ' + Field(fields, slot.FirstField + n);
        QVERIFY2(Control<QLineEdit>(slot.Control)->text() == QString::fromLatin1(text), qPrintable(name));
    }
}

// ---- The window as laid out --------------------------------------------

void TestTimeCycleForm::slotLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("swatch");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("labelAt");

    auto row = [](const char *control, bool swatch, QPoint at, const char *label, const char *caption,
                  QPoint labelAt) {
        QTest::newRow(control) << QString::fromLatin1(control) << swatch << at << QString::fromLatin1(label)
                               << QString::fromLatin1(caption) << labelAt;
    };
    row("Panel1", true, {16, 88}, "Label1", "Amb:", {16, 72});
    row("Panel2", true, {16, 152}, "Label2", "Amb_Obj:", {16, 136});
    row("Panel3", true, {16, 216}, "Label4", "Dir:", {16, 200});
    row("Panel4", true, {16, 280}, "Label5", "Sky Top:", {16, 264});
    row("Panel5", true, {16, 344}, "Label6", "Sky Bottom:", {16, 328});
    row("Panel6", true, {16, 408}, "Label7", "Sun Core:", {16, 392});
    row("Panel7", true, {160, 88}, "Label9", "Sun Corona:", {160, 72});
    row("Edit1", false, {160, 160}, "Label11", "Sun Size:", {160, 136});
    row("Edit2", false, {160, 224}, "Label12", "Sprite Size:", {160, 200});
    row("Edit3", false, {160, 288}, "Label26", "Sprite Bright:", {160, 264});
    row("Edit4", false, {160, 352}, "Label13", "Shadow:", {160, 328});
    row("Edit5", false, {160, 416}, "Label14", "Light Shadow:", {160, 392});
    row("Edit6", false, {304, 96}, "Label15", "Pole Shadow:", {304, 72});
    row("Edit7", false, {304, 160}, "Label10", "Far Clip:", {304, 136});
    row("Edit8", false, {304, 224}, "Label16", "Fog St:", {304, 200});
    row("Edit9", false, {304, 288}, "Label17", "Light On Ground:", {304, 264});
    row("Panel8", true, {296, 344}, "Label18", "Low Clouds RGB:", {304, 328});
    row("Panel9", true, {296, 408}, "Label19", "Bottom Cloud RGB:", {304, 392});
    row("Panel10", true, {440, 88}, "Label20", "Water RGB Alpha:", {440, 72});
    row("Edit10", false, {440, 160}, "Label27", "Water Alpha:", {440, 136});
    row("Edit11", false, {440, 224}, "Label21", "Alpha1:", {440, 200});
    row("Panel11", true, {440, 280}, "Label22", "RGB1:", {440, 264});
    row("Edit12", false, {440, 352}, "Label24", "Alpha2:", {440, 328});
    row("Panel12", true, {440, 408}, "Label23", "RGB2:", {440, 392});
    row("Edit13", false, {448, 456}, "Label25", "Cloud Alpha:", {368, 456});
}

void TestTimeCycleForm::slotLayout()
{
    QFETCH(QString, control);
    QFETCH(bool, swatch);
    QFETCH(QPoint, at);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QPoint, labelAt);

    auto *widget = Form->findChild<QWidget *>(control, Qt::FindDirectChildrenOnly);
    QVERIFY(widget != nullptr);
    if (swatch) {
        QVERIFY(qobject_cast<TColourSwatch *>(widget) != nullptr);
        QCOMPARE(widget->geometry(), QRect(at, QSize(137, 41)));
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    } else {
        QVERIFY(qobject_cast<QLineEdit *>(widget) != nullptr);
        QCOMPARE(widget->geometry(), QRect(at, QSize(121, 21)));
    }
    QCOMPARE(widget->accessibleName(), caption);

    auto *text = Form->findChild<QLabel *>(label, Qt::FindDirectChildrenOnly);
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(), caption);
    QCOMPARE(text->geometry(), QRect(labelAt, text->sizeHint()));
    QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(text->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(text->font().pointSize(), 8);

    // The workflow binds slots to controls through the document's slot table.
    const auto slot = std::find_if(SlotTable.begin(), SlotTable.end(),
                                   [&](const RecordSlot &s) { return control == QLatin1String(s.Control); });
    QVERIFY(slot != SlotTable.end());
    QCOMPARE(QString::fromLatin1(slot->Caption), caption);
}

void TestTimeCycleForm::otherControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // an empty size: sized to the caption
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, const char *kind, const char *parent, QRect geometry, const char *text) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                            << QString::fromLatin1(parent) << geometry << QString::fromLatin1(text);
    };
    row("TimePopcycle", "QGroupBox", "TimeCycleForm", {8, 8, 569, 65}, "");
    row("Label3", "QLabel", "TimePopcycle", {8, 0, 0, 0}, "Weather:");
    row("Label8", "QLabel", "TimePopcycle", {136, 0, 0, 0}, "Time:");
    row("WComboBox", "TDropDownCombo", "TimePopcycle", {8, 24, 121, 21}, "");
    row("TimeComboBox", "TDropDownCombo", "TimePopcycle", {136, 24, 49, 21}, "");
    row("Button1", "QPushButton", "TimeCycleForm", {24, 456, 75, 25}, "&Load");
    row("Button2", "QPushButton", "TimeCycleForm", {104, 456, 75, 25}, "&Save");
    row("Button3", "QPushButton", "TimeCycleForm", {184, 456, 75, 25}, "&Save As");
    row("StatusBar", "QStatusBar", "TimeCycleForm", {0, 485, 587, 19}, "");
}

void TestTimeCycleForm::otherControls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto *widget = Form->findChild<QWidget *>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    if (geometry.isEmpty())
        geometry.setSize(widget->sizeHint());
    QCOMPARE(widget->geometry(), geometry);

    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->isDefault() && !button->autoDefault());
    } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(box->title(), text);
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    } else if (auto *status = qobject_cast<QStatusBar *>(widget)) {
        QVERIFY(!status->isSizeGripEnabled());
        QCOMPARE(status->currentMessage(), text);
    } else if (auto *list = qobject_cast<QComboBox *>(widget)) {
        QVERIFY(!list->isEditable());
        QCOMPARE(list->view()->sizeHintForRow(0), 13);
    }
}

void TestTimeCycleForm::windowBeforeStartUp()
{
    QCOMPARE(Form->objectName(), QStringLiteral("TimeCycleForm"));
    QCOMPARE(Form->windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(Form->pos(), QPoint(184, 100));
    QCOMPARE(Form->size(), QSize(587, 504));
    QCOMPARE(Form->minimumSize(), QSize(587, 504));
    QCOMPARE(Form->maximumSize(), QSize(587, 504));
    QVERIFY(Form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(Form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(Form->font().family(), QStringLiteral("MS Sans Serif"));

    // The window, and so the task bar, carries the program's icon, built into
    // it at every size the package installs it in, pixel for pixel.
    const QIcon icon = Form->windowIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        const QString file = QFINDTESTDATA(QStringLiteral("../packaging/icons/quorvane-%1.png").arg(size));
        QVERIFY(!file.isEmpty());
        const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(icon.pixmap(QSize(size, size), 1.0)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected);
    }
    QCOMPARE(Form->OpenDialog1.windowIcon().cacheKey(), icon.cacheKey());

    QStringList weathers;
    for (int row = 0; row < Control<QComboBox>("WComboBox")->count(); ++row)
        weathers << Control<QComboBox>("WComboBox")->itemText(row);
    const QStringList expectedWeathers =
        QStringLiteral(
            "EXTRASUNNY_LA SUNNY_LA EXTRASUNNY_SMOG_LA SUNNY_SMOG_LA CLOUDY_LA SUNNY_SF EXTRASUNNY_SF "
            "CLOUDY_SF "
            "RAINY_SF FOGGY_SF SUNNY_VEGAS EXTRASUNNY_VEGAS CLOUDY_VEGAS EXTRASUNNY_COUNTRYSIDE "
            "SUNNY_COUNTRYSIDE "
            "CLOUDY_COUNTRYSIDE RAINY_COUNTRYSIDE EXTRASUNNY_DESERT SUNNY_DESERT SANDSTORM_DESERT UNDERWATER "
            "EXTRACOLOURS_1 EXTRACOLOURS_2")
            .split(u' ');
    QCOMPARE(weathers, expectedWeathers);
    QStringList times;
    for (int row = 0; row < Control<QComboBox>("TimeComboBox")->count(); ++row)
        times << Control<QComboBox>("TimeComboBox")->itemText(row);
    QCOMPARE(times, QStringLiteral("Midnight 5AM 6AM 7AM Midday 7PM 8PM 10PM").split(u' '));

    // Nothing selected, face-coloured swatches, empty edit boxes that take
    // nothing until a record is on show.
    QCOMPARE(Control<QLabel>("StatusText")->text(), QStringLiteral("No file loaded"));
    QVERIFY(Control<QLabel>("ModifiedText")->isHidden());
    for (const RecordSlot &slot : SlotTable)
        QVERIFY2(!Control<QWidget>(slot.Control)->isEnabled(), slot.Control);
    QCOMPARE(Control<QComboBox>("WComboBox")->currentIndex(), -1);
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), -1);
    for (const RecordSlot &slot : SlotTable) {
        if (slot.Kind == SlotKind::Colour) {
            QVERIFY(!Control<TColourSwatch>(slot.Control)->colour().isValid());
            QVERIFY(Control<TColourSwatch>(slot.Control)->toolTip().isEmpty());
        } else {
            QVERIFY(Control<QLineEdit>(slot.Control)->text().isEmpty());
        }
    }

    // Nothing but the described controls.
    QStringList children;
    for (QWidget *child : Form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow())
            children << child->objectName();
    }
    QStringList expected = {QStringLiteral("TimePopcycle"), QStringLiteral("Button1"),
                            QStringLiteral("Button2"), QStringLiteral("Button3"),
                            QStringLiteral("StatusBar")};
    for (const RecordSlot &slot : SlotTable)
        expected << QString::fromLatin1(slot.Control);
    for (int n = 1; n <= 27; ++n) {
        if (n != 3 && n != 8)
            expected << QStringLiteral("Label%1").arg(n);
    }
    children.sort();
    expected.sort();
    QCOMPARE(children, expected);
    QStringList grouped;
    for (QWidget *child :
         Control<QGroupBox>("TimePopcycle")->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        grouped << child->objectName();
    grouped.sort();
    QCOMPARE(grouped, QStringList({QStringLiteral("Label3"), QStringLiteral("Label8"),
                                   QStringLiteral("TimeComboBox"), QStringLiteral("WComboBox")}));
}

void TestTimeCycleForm::tabOrderAndAccessKeys()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    Control<QComboBox>("WComboBox")->setFocus();
    QStringList visited;
    for (int n = 0; n < 19; ++n) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList expected = {QStringLiteral("WComboBox"), QStringLiteral("TimeComboBox")};
    for (int n = 1; n <= 9; ++n)
        expected << QStringLiteral("Edit%1").arg(n);
    expected << QStringLiteral("Button1") << QStringLiteral("Button2");
    for (int n = 10; n <= 13; ++n)
        expected << QStringLiteral("Edit%1").arg(n);
    expected << QStringLiteral("Button3") << QStringLiteral("WComboBox");
    QCOMPARE(visited, expected);

    // Alt+S saves at once: it belongs to "&Save", not to "&Save As" as well.
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("4321"));
    QTest::keyClick(Form.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(Fixture).contains(" 4321 "), DialogTimeout);
    QVERIFY(Settle());

    // Alt+L loads.
    Dialogs->Expect(Cancel());
    QTest::keyClick(Form.get(), Qt::Key_L, Qt::AltModifier);
    QVERIFY(Settle());
}

// ---- Error boxes ----------------------------------------------------------

void TestTimeCycleForm::errorBoxText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << "runtime" << QByteArray() << QString();
    QTest::newRow("letter") << "runtime" << QByteArray("Stream write error")
                            << QStringLiteral("Stream write error.");
    QTest::newRow("full stop") << "runtime" << QByteArray("done.") << QStringLiteral("done.");
    QTest::newRow("before full stop") << "runtime" << QByteArray("(a)") << QStringLiteral("(a)");
    QTest::newRow("minus") << "runtime" << QByteArray("a-") << QStringLiteral("a-");
    QTest::newRow("slash") << "runtime" << QByteArray("a/") << QStringLiteral("a/.");
    QTest::newRow("high byte is Latin-1")
        << "conversion" << QByteArray("x\xE9") << QStringLiteral("'x\u00E9' is not a valid integer value.");
    QTest::newRow("control bytes shown, NUL kept")
        << "conversion" << QByteArray("a\0\x01\tb\x7F\x85", 7)
        << QStringLiteral("'a\\x00\\x01\\tb\\x7f\\x85' is not a valid integer value.");
    QTest::newRow("path is UTF-8")
        << "open" << QByteArray("Cannot open file \"/t/\xC3\xA9.dat\". No such file or directory")
        << QStringLiteral("Cannot open file \"/t/\u00E9.dat\". No such file or directory.");
}

void TestTimeCycleForm::errorBoxText()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, message);
    QFETCH(QString, shown);

    const std::string text = message.toStdString();
    if (kind == QLatin1String("conversion"))
        QCOMPARE(ErrorBoxText(ConversionError(text)), shown);
    else if (kind == QLatin1String("open"))
        QCOMPARE(ErrorBoxText(FileOpenError(text)), shown);
    else
        QCOMPARE(ErrorBoxText(std::runtime_error(text)), shown);
}

// ---- Start-up ---------------------------------------------------------------

void TestTimeCycleForm::startUpShowsFirstRecord()
{
    // The dialog offers "timecyc.dat" in the current folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Dir->path()));
    Form = std::make_unique<TTimeCycleForm>();
    QDir::setCurrent(before);

    QString offered;
    bool visibleDuringDialog = true;
    QVERIFY(Start(ConfirmFile(Fixture, &offered, &visibleDuringDialog, Form.get())));
    QCOMPARE(offered, Fixture);
    QVERIFY(!visibleDuringDialog);
    QVERIFY(Form->isVisible());
    QCOMPARE(Control<QComboBox>("WComboBox")->currentText(), QStringLiteral("EXTRASUNNY_LA"));
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentText(), QStringLiteral("Midnight"));
    std::vector<std::string> shown = Record0;
    shown[1] = "0"; // 256 shows as its low byte
    CheckShowsRecord(0, 1, shown);
    QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(Fixture).toStdString());
    QCOMPARE(Form->Document().CycleLines, FixtureLines());

    // Start-up runs once: showing the window again asks for nothing.
    Form->hide();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get(), DialogTimeout));
    QVERIFY(Settle());
}

void TestTimeCycleForm::failedStartUpThenLoad_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("dialog cancelled") << true;
    QTest::newRow("file missing") << false;
}

void TestTimeCycleForm::failedStartUpThenLoad()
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
    QVERIFY(!Control<TColourSwatch>("Panel1")->colour().isValid());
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
    std::vector<std::string> shown = Record0;
    shown[1] = "0";
    CheckShowsRecord(0, 1, shown);
}

// ---- Showing and writing back ------------------------------------------------

void TestTimeCycleForm::openedListWritesBackThenShows()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("999"));

    // The colour dialog offers black, not the swatch's colour.
    QColor offered;
    Dialogs->Expect(PickColour(QColor(1, 2, 3), &offered));
    QTest::mouseClick(Control<TColourSwatch>("Panel4"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, QColor(Qt::black));
    QCOMPARE(Control<TColourSwatch>("Panel4")->colour(), QColor(1, 2, 3));
    QCOMPARE(Control<TColourSwatch>("Panel4")->toolTip(), QStringLiteral("1 2 3"));
    QCOMPARE(LineOfRecord(0), FixtureLines()[2]); // not written back yet

    // Cancelled, the dialog changes nothing; it keeps offering the colour last
    // confirmed.
    Dialogs->Expect(Cancel());
    QTest::mouseClick(Control<TColourSwatch>("Panel5"), Qt::LeftButton);
    Dialogs->Expect(PickColour(QColor(9, 9, 9), &offered));
    QTest::mouseClick(Control<TColourSwatch>("Panel12"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, QColor(1, 2, 3));
    QCOMPARE(Control<TColourSwatch>("Panel5")->colour(), Rgb(Record0, 13));

    // Opening the list writes the record back: single spaces, colours as
    // their low byte, the new values in place.
    auto *weather = Control<TDropDownCombo>("WComboBox");
    QTest::mouseClick(weather, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(weather->view()->isVisible(), DialogTimeout);
    std::vector<std::string> written = Record0;
    written[1] = "0";
    written[9] = "1";
    written[10] = "2";
    written[11] = "3";
    written[27] = "999";
    written[45] = written[46] = written[47] = "9";
    QCOMPARE(LineOfRecord(0), Join(written, " "));

    // Choosing another weather shows its first record.
    weather->view()->setCurrentIndex(weather->model()->index(2, 0));
    QTest::keyClick(weather->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!weather->view()->isVisible(), DialogTimeout);
    CheckShowsRecord(2, 1, RecordFields(16));
    QCOMPARE(LineOfRecord(0), Join(written, " "));
    QCOMPARE(LineOfRecord(16), FixtureLines()[static_cast<std::size_t>(LineOf(16))]);
}

void TestTimeCycleForm::navigationKeepsEdits_data()
{
    QTest::addColumn<bool>("wheel");
    QTest::newRow("key") << false;
    QTest::newRow("wheel") << true;
}

void TestTimeCycleForm::navigationKeepsEdits()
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
    shown[21] = "1\xE9";
    CheckShowsRecord(0, 2, shown);
    std::vector<std::string> written = Record0;
    written[1] = "0";
    written[28] = "-77";
    QCOMPARE(LineOfRecord(0), Join(written, " "));
}

void TestTimeCycleForm::decodeFailure_data()
{
    QTest::addColumn<int>("weathers"); // records in the fixture, 8 a weather
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<QString>("status");

    QTest::newRow("colour not a number")
        << 3 << QStringLiteral("'abc' is not a valid integer value.") << 3
        << QStringLiteral(
               "Record SUNNY_LA / Midnight could not be read in full: 'abc' is not a valid integer value");
    QTest::newRow("no such record") << 1 << QStringLiteral("'' is not a valid integer value.") << 0
                                    << QStringLiteral(
                                           "No record SUNNY_LA / Midnight: the file has 8 records");
}

void TestTimeCycleForm::decodeFailure()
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
            const QColor colour = Control<TColourSwatch>(layout.Control)->colour();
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
    std::vector<std::string> first = Record0;
    first[1] = "0";
    CheckShowsRecord(0, 1, first);
    for (const RecordSlot &slot : SlotTable)
        QVERIFY2(Control<QWidget>(slot.Control)->isEnabled(), slot.Control);
    QCOMPARE(Control<QLabel>("StatusText")->text(), QDir::toNativeSeparators(Fixture));
    QCOMPARE(Form->Document().CycleLines, FixtureLines(weathers));
    QVERIFY(!Form->IsModified());
}

void TestTimeCycleForm::refusedWriteBack_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("list opened by F4") << "F4"
                                       << "Edit7"
                                       << "1 2"
                                       << "Far Clip: needs exactly one value.";
    QTest::newRow("list opened by mouse") << "mouse"
                                          << "Edit7"
                                          << "12/"
                                          << "Far Clip: needs exactly one value.";
    QTest::newRow("keyboard change") << "key"
                                     << "Edit7"
                                     << ""
                                     << "Far Clip: needs exactly one value.";
    QTest::newRow("letters") << "F4"
                             << "Edit8"
                             << "abc"
                             << "Fog St: needs a number.";
    QTest::newRow("decimal comma") << "key"
                                   << "Edit12"
                                   << "1,5"
                                   << "Alpha2: needs a number.";
    QTest::newRow("cloud alpha not a number") << "save"
                                              << "Edit13"
                                              << "1 2 3 x"
                                              << "Cloud Alpha: needs numbers.";
    QTest::newRow("two-byte character") << "key"
                                        << "Edit5"
                                        << "x\u20AC"
                                        << "Light Shadow: holds a character that does not fit in one byte.";
    QTest::newRow("Save") << "save"
                          << "Edit13"
                          << "1 2 3 4 5"
                          << "Cloud Alpha: needs at most four values.";
    QTest::newRow("Save As") << "save as"
                             << "Edit1"
                             << "\u0100"
                             << "Sun Size: holds a character that does not fit in one byte.";
}

void TestTimeCycleForm::refusedWriteBack()
{
    QFETCH(QString, trigger);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *time = Control<QComboBox>("TimeComboBox");
    auto *edit = Control<QLineEdit>(control.toLatin1().constData());
    edit->setText(text);
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));

    if (trigger == QLatin1String("save as"))
        Dialogs->Expect(ConfirmFile(copy));
    Dialogs->Expect(ErrorBox(message));
    time->setFocus();
    if (trigger == QLatin1String("F4"))
        QTest::keyClick(time, Qt::Key_F4);
    else if (trigger == QLatin1String("mouse"))
        QTest::mouseClick(time, Qt::LeftButton);
    else if (trigger == QLatin1String("key"))
        QTest::keyClick(time, Qt::Key_Down);
    else if (trigger == QLatin1String("save"))
        QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    else
        QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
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
    std::vector<std::string> written = Record0;
    written[1] = "0";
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
void TestTimeCycleForm::controlBytesInMessages()
{
    QByteArray bytes = FixtureBytes();
    std::vector<std::string> fields = RecordFields(8);
    fields[9] = "abc";
    const QByteArray before = QByteArray::fromStdString(Join(fields, " "));
    fields[9] = std::string("\0\x01\x02", 3);
    const QByteArray after = QByteArray::fromStdString(Join(fields, " "));
    QCOMPARE(bytes.count(before), 1);
    bytes.replace(before, after);
    QVERIFY(WriteFile(Fixture, bytes));
    QVERIFY(Start(ConfirmFile(Fixture)));

    const QString message = QStringLiteral("'\\x00\\x01\\x02' is not a valid integer value.");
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
    QCOMPARE(Control<QLabel>("StatusText")->text(),
             QStringLiteral("Record SUNNY_LA / Midnight could not be read in full: ") + message.chopped(1));
}

void TestTimeCycleForm::textAndPathsAreBytes()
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
    written[21] = "1\xE9";
    written[22] = "9";
    QVERIFY(ReadFile(name).contains(QByteArray::fromStdString("\r\n" + Join(written, " ") + "\r\n")));
}

// ---- Load, Save, Save As -----------------------------------------------------

void TestTimeCycleForm::load()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    const std::string fileName = Form->Document().CycleFileName;
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setText(QStringLiteral("4321"));

    // Cancelled: nothing happens.
    QString offered;
    Dialogs->Expect(Cancel(&offered));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(offered, Fixture);
    QCOMPARE(farClip->text(), QStringLiteral("4321"));

    // A file that cannot be opened changes nothing, not even the file name,
    // so Save still writes where the lines came from.
    const QString missing = Dir->filePath(QStringLiteral("missing.dat"));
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

    // Loading drops unsaved edits: none of them reaches either file or the
    // new document. The dialog reopens on the name last confirmed.
    const QString other = Dir->filePath(QStringLiteral("other.dat"));
    QByteArray otherBytes;
    for (int d = 40; d < 48; ++d)
        otherBytes += QByteArray::fromStdString(Join(RecordFields(d), "  ")) + "\n";
    QVERIFY(WriteFile(other, otherBytes));
    const QByteArray savedBytes = ReadFile(Fixture);
    farClip->setText(QStringLiteral("8888"));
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

void TestTimeCycleForm::saveAndSaveAs()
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
    QVERIFY(Form->Document().CycleLines[2].find(" 4321 ") != std::string::npos);

    // An existing file is replaced without a question.
    Dialogs->Expect(ConfirmFile(copy));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(Settle());
    QVERIFY(ReadFile(copy).contains(" 55 "));

    // A file that cannot be created.
    const QString nowhere = Dir->filePath(QStringLiteral("no folder/x.dat"));
    Dialogs->Expect(ConfirmFile(nowhere));
    Dialogs->Expect(ErrorBox(FileError(Save, nowhere)));
    QTest::mouseClick(Control<QPushButton>("Button3"), Qt::LeftButton);
    QVERIFY(Settle());

    // Save goes to the loaded file, with CR LF line ends throughout.
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    QVERIFY(Settle());
    const QByteArray saved = ReadFile(Fixture);
    QVERIFY(saved.contains(" 55 "));
    QCOMPARE(saved.count("\r\n"), static_cast<qsizetype>(FixtureLines().size()));
    QCOMPARE(saved.count('\n'), static_cast<qsizetype>(FixtureLines().size()));

    // Closing asks nothing and saves nothing.
    farClip->setText(QStringLiteral("66"));
    QVERIFY(Form->close());
    QCOMPARE(ReadFile(Fixture), saved);
}

void TestTimeCycleForm::statusBarTellsFileAndChanges()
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
    const QColor own = Control<TColourSwatch>("Panel3")->colour();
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

    // Loading starts afresh.
    Dialogs->Expect(ConfirmFile(copy));
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
    QVERIFY(Settle());
    QCOMPARE(status->text(), QDir::toNativeSeparators(copy));
    QVERIFY(modified->isHidden());
}

// The status text's tooltip is the whole text, however the text was set: the
// window sets it through a QLabel, as any caller may.
void TestTimeCycleForm::statusTooltipFollowsText()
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
// values. Browsing it and saving changes the line ends alone; an edit changes
// its own line alone.
void TestTimeCycleForm::realFileShapes()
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
    QByteArray crlf = bytes;
    crlf.replace("\n", "\r\n");
    crlf += "\r\n";
    QCOMPARE(ReadFile(Fixture), crlf);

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
    const QByteArray before = QByteArray::fromStdString(columns(records[0])) + "\r\n";
    QCOMPARE(crlf.count(before), 1);
    crlf.replace(before, QByteArray::fromStdString(Join(written, " ")) + "\r\n");
    QCOMPARE(ReadFile(Fixture), crlf);
}

// ---- File dialogs and lists as the user sees them ------------------------------

namespace {

// A click as the window system delivers it: to the window, where an open popup
// takes it first, as it takes a user's.
void RealClick(QWidget *widget)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(widget->window(), widget->rect().center()));
}

// A form whose file dialogs start out in `folder`.
std::unique_ptr<TTimeCycleForm> FormIn(const QString &folder)
{
    const QString before = QDir::currentPath();
    if (!QDir::setCurrent(folder))
        qFatal("cannot change to %s", qPrintable(folder));
    auto form = std::make_unique<TTimeCycleForm>();
    QDir::setCurrent(before);
    return form;
}

// A file dialog's answer: types `path` key by key into the name box, so that
// its completion list opens as it does for a user, then closes the dialog by
// Enter (on the dialog's window, as the keyboard sends it), by its accept
// button or by Cancel.
Answer TypeFile(const QString &path, const QString &close)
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
        if (close == QLatin1String("Enter")) {
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        } else {
            const QDialogButtonBox::ButtonRole role = close == QLatin1String("Cancel")
                                                          ? QDialogButtonBox::RejectRole
                                                          : QDialogButtonBox::AcceptRole;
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

void TestTimeCycleForm::fileDialogLeavesNoPopup_data()
{
    QTest::addColumn<bool>("load"); // Load, else Save As
    QTest::addColumn<QString>("close");
    for (const bool load : {true, false}) {
        for (const char *close : {"Enter", "button", "Cancel"})
            QTest::addRow("%s, %s", load ? "Load" : "Save As", close) << load << QString::fromLatin1(close);
    }
}

void TestTimeCycleForm::fileDialogLeavesNoPopup()
{
    QFETCH(bool, load);
    QFETCH(QString, close);
    // The path typed is that of an existing file in the folder on show.
    const QString copy = Dir->filePath(QStringLiteral("copy.dat"));
    QVERIFY(WriteFile(copy, "x"));
    Form = FormIn(Dir->path());
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *farClip = Control<QLineEdit>("Edit7");
    farClip->setText(QStringLiteral("8888"));

    Dialogs->Expect(TypeFile(load ? Fixture : copy, close));
    RealClick(Control<QPushButton>(load ? "Button1" : "Button3"));
    QVERIFY(Settle());
    const QWidget *popup = QApplication::activePopupWidget();
    QVERIFY2(popup == nullptr, popup != nullptr ? popup->metaObject()->className() : "");
    // The dialog did its work: a load dropped the edit, a copy holds it.
    const bool accepted = close != QLatin1String("Cancel");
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

void TestTimeCycleForm::typedPathInDialogFolder_data()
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
void TestTimeCycleForm::typedPathInDialogFolder()
{
    QFETCH(bool, load);
    QFETCH(bool, focused);
    const QString same = Dir->filePath(QStringLiteral("same.dat"));
    const QByteArray sameBytes = FixtureBytes(2);
    QVERIFY(WriteFile(same, sameBytes));
    Form = FormIn(Dir->path());
    QVERIFY(Start(ConfirmFile(Fixture)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("8888"));

    bool acceptEnabled = false;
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
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(box != nullptr);
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                acceptEnabled = button->isEnabled();
        }
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    RealClick(Control<QPushButton>(load ? "Button1" : "Button3"));
    QVERIFY(Settle());
    QVERIFY(acceptEnabled);

    if (load) {
        QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(same).toStdString());
        QCOMPARE(Form->Document().CycleLines, FixtureLines(2));
    } else {
        std::vector<std::string> written = Record0;
        written[1] = "0";
        Field(written, 28) = "8888";
        std::vector<std::string> lines = FixtureLines();
        lines.at(static_cast<std::size_t>(LineOf(0))) = Join(written, " ");
        QCOMPARE(ReadFile(same), QByteArray::fromStdString(Join(lines, "\r\n") + "\r\n"));
    }
    QCOMPARE(ReadFile(Fixture), FixtureBytes());
}

void TestTimeCycleForm::typedPathKeyByKey_data()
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
void TestTimeCycleForm::typedPathKeyByKey()
{
    QFETCH(bool, load);
    const QString folder = Dir->filePath(QStringLiteral("x/a"));
    QVERIFY(QDir().mkpath(folder));
    const QString loaded = folder + QStringLiteral("/timecyc.dat");
    const QString chosen = folder + QStringLiteral("/same.dat");
    QVERIFY(WriteFile(loaded, FixtureBytes()));
    QVERIFY(WriteFile(chosen, FixtureBytes(2)));
    Form = FormIn(folder);
    QVERIFY(Start(ConfirmFile(loaded)));
    Control<QLineEdit>("Edit7")->setText(QStringLiteral("8888"));

    const QString typed = QDir::toNativeSeparators(chosen);
    bool acceptEnabled = false;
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
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(box != nullptr);
        const QPushButton *accept = box->button(load ? QDialogButtonBox::Open : QDialogButtonBox::Save);
        QVERIFY(accept != nullptr);
        acceptEnabled = accept->isEnabled();
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    RealClick(Control<QPushButton>(load ? "Button1" : "Button3"));
    QVERIFY(Settle());
    QVERIFY(acceptEnabled);

    if (load) {
        QCOMPARE(Form->Document().CycleFileName, QFile::encodeName(chosen).toStdString());
        QCOMPARE(Form->Document().CycleLines, FixtureLines(2));
    } else {
        QVERIFY(ReadFile(chosen).contains(" 8888 "));
    }
    QCOMPARE(ReadFile(loaded), FixtureBytes());
}

void TestTimeCycleForm::listsReadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("weather") << QStringLiteral("WComboBox");
    QTest::newRow("time") << QStringLiteral("TimeComboBox");
}

void TestTimeCycleForm::listsReadable()
{
    QFETCH(QString, name);
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *list = Control<TDropDownCombo>(name.toLatin1().constData());

    // Closed, at the form's size, each entry shows as no other does, within
    // the room the style leaves the text; the tooltip names it in full.
    QStyleOptionComboBox option;
    option.initFrom(list);
    const int room = list->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                         .width();
    QStringList shown;
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->displayedText(row);
        QVERIFY2(!text.isEmpty() && list->fontMetrics().horizontalAdvance(text) <= room, qPrintable(text));
        QVERIFY2(!shown.contains(text), qPrintable(list->itemText(row) + QStringLiteral(" shows as ") + text
                                                   + QStringLiteral(", as an earlier entry does")));
        shown << text;
        list->setCurrentIndex(row);
        QCOMPARE(list->toolTip(), list->itemText(row));
    }
    list->setCurrentIndex(0);

    // Open, the list shows every entry whole.
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView *view = list->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), DialogTimeout);
    for (int row = 0; row < list->count(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const int needed = view->sizeHintForIndex(index).width();
        QVERIFY(needed > view->fontMetrics().horizontalAdvance(list->itemText(row)));
        QVERIFY2(view->viewport()->width() >= needed, qPrintable(list->itemText(row)));
    }
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), DialogTimeout);
}

void TestTimeCycleForm::captionsClearOfControls()
{
    // Whatever font stands in for the form's, its lines fit the lists' rows
    // and every caption shows whole, inside its box and clear of the controls.
    QVERIFY(QFontMetrics(Form->font()).height() <= Control<TDropDownCombo>("WComboBox")->itemHeight());
    const QRegularExpression caption(QStringLiteral("^Label\\d+$"));
    for (const QLabel *label : Form->findChildren<QLabel *>(caption)) {
        const QWidget *box = label->parentWidget();
        QVERIFY2(box->rect().contains(label->geometry()), qPrintable(label->text()));
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text()));
        for (const QWidget *other : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != label && !other->isWindow() && qobject_cast<const QGroupBox *>(other) == nullptr)
                QVERIFY2(!label->geometry().intersects(other->geometry()),
                         qPrintable(label->text() + QStringLiteral(" overlaps ") + other->objectName()));
        }
    }
}

void TestTimeCycleForm::fileDialogColumnsReadable_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Load") << QStringLiteral("Button1");
    QTest::newRow("Save As") << QStringLiteral("Button3");
}

void TestTimeCycleForm::fileDialogColumnsReadable()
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
    QVERIFY(Start(ConfirmFile(Fixture)));
    Dialogs->Expect(
        CheckColumns(static_cast<int>(QDir(Dir->path()).entryList({QStringLiteral("*.dat")}).size())));
    QTest::mouseClick(Control<QPushButton>(button.toLatin1().constData()), Qt::LeftButton);
    QVERIFY(Settle());
}

int main(int argc, char *argv[])
{
    // Without a display the tests still run, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's file dialogs keep their state in the user's QtProject settings; the
    // tests must neither read nor change the tester's own. On platforms that
    // keep settings in files, they go to a folder of this run's own.
    const QTemporaryDir settings;
    if (!settings.isValid())
        qFatal("no folder for the settings");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    // The window uses the platform's own dialogs where it has them (Windows);
    // Qt's own can be driven from here.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    TestTimeCycleForm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_timecycleform.moc"
