// The day view beside the real form: opened as a user opens it, following
// what is typed and picked before any write-back, leading back to the form by
// a click on a time, and copied as a picture.

#include "support/formfixture.h"

#include "colourswatch.h"
#include "dayview.h"
#include "recordcodec.h"
#include "support/testsupport.h"

#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <vector>

enum class Opening { CtrlD, Button, AltD };
Q_DECLARE_METATYPE(Opening)

// The ways the view edits a value, each ending in one step.
enum class Edit { Drag, ShiftDrag, Typed, Plus, ShiftPlus, Colour };
Q_DECLARE_METATYPE(Edit)

// What a case expects a record's line to hold: field (counted from 1) and
// value.
using Changes = QList<QPair<int, QString>>;
using RecordChanges = QMap<int, Changes>;
Q_DECLARE_METATYPE(RecordChanges)

namespace {

// Rows of SlotTable the cases edit, and their places among the day's colours
// and numeric lines.
constexpr int SkyTopSlot = 3;
constexpr int SkyTopColour = 3;
constexpr int SunSizeSlot = 7;
constexpr int SunSizeSeries = 0;
constexpr int FarClipSlot = 13;
constexpr int FogStSlot = 14;
// Series of the day's numeric lines, and their rows in the chart.
constexpr int FarClipSeries = 6;
constexpr int FogStSeries = 7;
constexpr int FarClipField = 28;
constexpr int FogStField = 29;
constexpr int SkyTopField = 10;

int RowOf(int series)
{
    return TDayChart::RowOfSeries(series);
}

QPoint PointOf(const TDayChart *chart, int series, int time)
{
    const std::optional<QPointF> point = chart->PointAt(series, time);
    return point ? point->toPoint() : QPoint(-1, -1);
}

QString ControlName(int slot)
{
    return QString::fromLatin1(SlotTable.at(static_cast<std::size_t>(slot)).Control);
}

// The colour of a fixture record's colour slot as the swatches show it (a
// component keeps its low byte).
QColor FixtureColour(int d, int colour)
{
    const int slot = DayModel::ColourSlots().at(static_cast<std::size_t>(colour));
    return Rgb(RecordFields(d), SlotTable.at(static_cast<std::size_t>(slot)).FirstField);
}

QColor PixelAt(const QImage &picture, QPointF logical)
{
    const QPointF device = logical * picture.devicePixelRatio();
    return picture.pixelColor(static_cast<int>(device.x()), static_cast<int>(device.y()));
}

} // namespace

class TestDayView : public FormTest {
    Q_OBJECT

private slots:
    void opensByShortcutAndButton_data();
    void opensByShortcutAndButton();
    void followsTypedValueAndPickedColour();
    void followsWholeDayEditsAndUndo();
    void clickSelectsTimeAfterWriteBack_data();
    void clickSelectsTimeAfterWriteBack();
    void refusedWriteBackKeepsTime();
    void pictureHoldsEachTimesColour();
    void gapSaysWhy();
    void savesPictureAsPng();
    void editsEndInSavedBytes_data();
    void editsEndInSavedBytes();
    void escapeDuringDragPutsItBack();
    void refusals_data();
    void refusals();
    void keysMoveTheCurrentCellAndClose();
    void opensBesideTheEditor();
    void plotsShareTheHeight();
    void contextMenuAppliesCopiesAndPastes();

private:
    // Opens the view by Ctrl+D on the form.
    TDayView *OpenView();
    TDayView *View() const { return Form->findChild<TDayView *>(); }
    void ClickTime(TDayView *view, int time);
    // Saves in the editor and gives the file's bytes.
    QByteArray Saved();
    // The fixture's bytes with the records' fields changed; a changed record
    // is written with single spaces.
    QByteArray FixtureWith(const RecordChanges &changes) const;
    bool ActivateView(TDayView *view);
};

QByteArray TestDayView::Saved()
{
    QTest::mouseClick(Control<QPushButton>("Button2"), Qt::LeftButton);
    if (!Settle())
        return {};
    return ReadFile(Fixture);
}

QByteArray TestDayView::FixtureWith(const RecordChanges &changes) const
{
    std::vector<std::string> lines = FixtureLines();
    for (auto record = changes.cbegin(); record != changes.cend(); ++record) {
        // The record as the fixture holds it, its odd values included; the
        // form writes record 0's green 256 as 0.
        const std::string line =
            CollapseBlanks(lines.at(static_cast<std::size_t>(LineOf(record.key()))), " ");
        std::vector<std::string> fields;
        for (const QByteArray &field : QByteArray::fromStdString(line).trimmed().split(' '))
            fields.push_back(field.toStdString());
        if (record.key() == 0)
            fields = ShownRecord0();
        for (const auto &[field, value] : record.value())
            Field(fields, field) = value.toStdString();
        lines.at(static_cast<std::size_t>(LineOf(record.key()))) = Join(fields, " ");
    }
    QByteArray bytes;
    for (const std::string &line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return bytes;
}

// Brings the view to the front, as a click on it does: the offscreen
// platform activates a window only when asked.
bool TestDayView::ActivateView(TDayView *view)
{
    view->activateWindow();
    return QTest::qWaitForWindowActive(view, DialogTimeout);
}

TDayView *TestDayView::OpenView()
{
    // Ctrl+D is the form's: pressed where the user is, in the active form
    // (the window system may not have handed activation back yet from a box
    // that just closed).
    QApplication::setActiveWindow(Form.get());
    if (!QTest::qWaitForWindowActive(Form.get(), DialogTimeout))
        return nullptr;
    QTest::keyClick(Form.get(), Qt::Key_D, Qt::ControlModifier);
    TDayView *view = View();
    if (view == nullptr || !QTest::qWaitForWindowExposed(view, DialogTimeout))
        return nullptr;
    return view;
}

// A click in the time's column, half-way down the colour tracks, between the
// boxes: the column counts, not only the mark.
void TestDayView::ClickTime(TDayView *view, int time)
{
    TDayChart *chart = view->Chart();
    const QRect track = chart->TrackRect(5);
    const auto x = static_cast<int>(chart->HourX(TimeHours.at(static_cast<std::size_t>(time)) + 0.3));
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(x, track.center().y()));
}

void TestDayView::opensByShortcutAndButton_data()
{
    QTest::addColumn<Opening>("opening");
    QTest::newRow("Ctrl+D") << Opening::CtrlD;
    QTest::newRow("Day button") << Opening::Button;
    QTest::newRow("Alt+D") << Opening::AltD;
}

void TestDayView::opensByShortcutAndButton()
{
    QFETCH(Opening, opening);
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *status = Control<QStatusBar>("StatusBar");
    auto *button = Control<QPushButton>("DayButton");
    QCOMPARE(button->parentWidget(), status);
    QCOMPARE(button->text(), QStringLiteral("&Day"));
    // At the right end of the status bar, with only About's "?" after it,
    // outside the tab order.
    QVERIFY(button->isVisible());
    const auto *about = Control<QPushButton>("AboutButton");
    QVERIFY(about->isVisible());
    QVERIFY(status->width() - about->geometry().right() <= 12);
    QVERIFY(button->geometry().right() < about->geometry().left());
    QVERIFY(about->geometry().left() - button->geometry().right() <= 12);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(View() == nullptr || !View()->isVisible());

    switch (opening) {
    case Opening::CtrlD:
        QTest::keyClick(Form.get(), Qt::Key_D, Qt::ControlModifier);
        break;
    case Opening::Button:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Opening::AltD:
        QTest::keyClick(Form.get(), Qt::Key_D, Qt::AltModifier);
        break;
    default:
        QFAIL("unknown way of opening");
    }
    // A mnemonic clicks its button after a moment, as a click looks.
    QTRY_VERIFY_WITH_TIMEOUT(View() != nullptr, DialogTimeout);
    TDayView *view = View();
    QVERIFY(QTest::qWaitForWindowExposed(view, DialogTimeout));
    QVERIFY(view->isWindow());
    QCOMPARE(view->parentWidget(), Form.get());
    QVERIFY(!view->isModal());
    QCOMPARE(view->windowTitle(), QStringLiteral("Day: EXTRASUNNY_LA - Quorvane"));
    QCOMPARE(view->Chart()->ShownTime(), 0);

    // It follows the weather chosen in the form.
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get(), DialogTimeout));
    auto *weathers = Control<QComboBox>("WComboBox");
    // SUNNY_LA's Midnight (record 8) cannot be shown.
    Dialogs->Expect(
        ErrorBox(QStringLiteral("Sky Top of SUNNY_LA / Midnight: 'abc' is not a valid integer value.")));
    weathers->setFocus();
    QTest::keyClick(weathers, Qt::Key_Down);
    QVERIFY(Settle());
    QCOMPARE(weathers->currentIndex(), 1);
    QCOMPARE(view->windowTitle(), QStringLiteral("Day: SUNNY_LA - Quorvane"));
    QCOMPARE(view->Chart()->Day().Weather(), 1);
    QCOMPARE(view->Chart()->Day().Time(1).Colours.at(SkyTopColour).R, FixtureColour(9, SkyTopColour).red());

    // Opening it again shows the same window.
    view->close();
    QCOMPARE(OpenView(), view);
    QCOMPARE(Form->findChildren<TDayView *>().size(), 1);
}

void TestDayView::followsTypedValueAndPickedColour()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    const std::string before = LineOfRecord(0);

    auto *sunSize = Control<QLineEdit>(ControlName(SunSizeSlot).toLatin1().constData());
    sunSize->selectAll();
    QTest::keyClicks(sunSize, QStringLiteral("7.25"));
    const std::optional<double> typed = view->Chart()->Day().Time(0).Numbers.at(SunSizeSeries);
    QVERIFY(typed);
    QCOMPARE(*typed, 7.25);
    QVERIFY(view->Chart()->Day().SeriesRange(SunSizeSeries)->Highest >= 7.25);
    // Half-typed, it is no number yet: the point is left out.
    QTest::keyClick(sunSize, Qt::Key_E);
    QVERIFY(!view->Chart()->Day().Time(0).Numbers.at(SunSizeSeries));
    QTest::keyClick(sunSize, Qt::Key_Backspace);

    const QColor picked(12, 200, 34);
    QColor offered;
    Dialogs->Expect(PickColour(picked, &offered));
    QTest::mouseClick(Control<TColourSwatch>(ControlName(SkyTopSlot).toLatin1().constData()), Qt::LeftButton);
    QVERIFY(Settle());
    const DayColour shown = view->Chart()->Day().Time(0).Colours.at(SkyTopColour);
    QCOMPARE(QColor(int(shown.R), int(shown.G), int(shown.B)), picked);
    // And on screen, in its box and at the Midnight end of the sky.
    const QImage picture = view->Picture();
    QCOMPARE(PixelAt(picture, view->Chart()->TimeBox(SkyTopColour, 0).center()), picked);
    const QRect sky = view->Chart()->SkyRect();
    // Just inside the border the sky has moved no more than three pixels'
    // worth towards Sky Bottom, whatever the pixel ratio.
    const QColor skyTop = PixelAt(picture, QPointF(sky.left() + 1.5, sky.top() + 1.5));
    const int bottom = FixtureColour(0, SkyTopColour + 1).green();
    QVERIFY2(std::abs(skyTop.green() - picked.green())
                 <= std::abs(bottom - picked.green()) * 3 / sky.height() + 2,
             qPrintable(skyTop.name()));

    // Nothing was written back.
    QCOMPARE(LineOfRecord(0), before);
}

// A value applied to every time changes the other seven records in the
// document, not only the controls on show; the view follows, and an undo
// takes it back.
void TestDayView::followsWholeDayEditsAndUndo()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    const std::vector<DayModel::Series> &series = DayModel::NumberSeries();
    const auto farClip = std::find_if(series.cbegin(), series.cend(),
                                      [](const DayModel::Series &line) { return line.Slot == FarClipSlot; });
    QVERIFY(farClip != series.cend());
    const auto farClipSeries = static_cast<std::size_t>(farClip - series.cbegin());
    const std::optional<double> before = view->Chart()->Day().Time(7).Numbers.at(farClipSeries);

    auto *farClipEdit = Control<QLineEdit>(ControlName(FarClipSlot).toLatin1().constData());
    farClipEdit->setText(QStringLiteral("4321"));
    QVERIFY(PickFromMenu(farClipEdit, QStringLiteral("Apply to every time of EXTRASUNNY_LA")));
    for (int time = 0; time < 8; ++time) {
        const std::optional<double> value = view->Chart()->Day().Time(time).Numbers.at(farClipSeries);
        QVERIFY2(value && *value == 4321.0, qPrintable(QString::number(time)));
    }

    // Back in the form, as a user clicks there to undo.
    QApplication::setActiveWindow(Form.get());
    QTRY_VERIFY(Form->isActiveWindow());
    QWidget *times = Control<QComboBox>("TimeComboBox");
    times->setFocus();
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(view->Chart()->Day().Time(7).Numbers.at(farClipSeries), before);
}

void TestDayView::clickSelectsTimeAfterWriteBack_data()
{
    QTest::addColumn<int>("time");
    QTest::newRow("7PM") << 5;
    QTest::newRow("10PM") << 7;
    QTest::newRow("6AM") << 2;
}

void TestDayView::clickSelectsTimeAfterWriteBack()
{
    QFETCH(int, time);
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    auto *sunSize = Control<QLineEdit>(ControlName(SunSizeSlot).toLatin1().constData());
    sunSize->selectAll();
    QTest::keyClicks(sunSize, QStringLiteral("9.5"));

    ClickTime(view, time);
    QVERIFY(Settle());
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), time);
    CheckShowsRecord(0, time + 1, RecordFields(time));
    QCOMPARE(view->Chart()->ShownTime(), time);
    // The record left was written back first, with the typed value.
    std::vector<std::string> written = ShownRecord0();
    written.at(21) = "9.5";
    std::string line;
    for (const std::string &field : written)
        line += (line.empty() ? "" : " ") + field;
    QCOMPARE(QString::fromStdString(LineOfRecord(0)), QString::fromStdString(line));
    QCOMPARE(*view->Chart()->Day().Time(0).Numbers.at(SunSizeSeries), 9.5);
}

void TestDayView::refusedWriteBackKeepsTime()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    const std::string before = LineOfRecord(0);
    auto *fogSt = Control<QLineEdit>(ControlName(FogStSlot).toLatin1().constData());
    fogSt->selectAll();
    QTest::keyClicks(fogSt, QStringLiteral("abc"));

    Dialogs->Expect(ErrorBox(QStringLiteral("Fog St: needs a number.")));
    ClickTime(view, 4);
    QVERIFY(Settle());
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), 0);
    QCOMPARE(view->Chart()->ShownTime(), 0);
    QCOMPARE(LineOfRecord(0), before);
    QCOMPARE(fogSt->text(), QStringLiteral("abc"));
    // The user mends the value in the form, whose refused box has the focus.
    QCOMPARE(Form->focusWidget(), fogSt);
    QTRY_VERIFY_WITH_TIMEOUT(Form->isActiveWindow(), DialogTimeout);
}

void TestDayView::pictureHoldsEachTimesColour()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view, DialogTimeout));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QImage picture;
    QTRY_VERIFY_WITH_TIMEOUT(!(picture = QGuiApplication::clipboard()->image()).isNull(), DialogTimeout);
    // The clipboard keeps pixels, not the ratio they were painted at.
    picture.setDevicePixelRatio(view->Chart()->devicePixelRatioF());
    // The chart, and under it a caption line naming the weather and the file.
    const QSize chartSize = view->Chart()->size() * view->Chart()->devicePixelRatioF();
    QCOMPARE(picture.width(), chartSize.width());
    QVERIFY(picture.height() > chartSize.height());
    const QColor background = view->palette().color(QPalette::Window);
    int written = 0;
    for (int y = chartSize.height(); y < picture.height(); ++y) {
        for (int x = 0; x < picture.width() / 2; ++x)
            written += picture.pixelColor(x, y) != background ? 1 : 0;
    }
    QVERIFY(written > 50);

    const TDayChart *chart = view->Chart();
    for (int colour = 0; colour < static_cast<int>(DayModel::ColourSlots().size()); ++colour) {
        for (int time = 0; time < 8; ++time) {
            QColor expected = FixtureColour(time, colour);
            if (colour == 0 && time == 0)
                expected.setGreen(0); // record 0's Amb green is 256
            const QColor found = PixelAt(picture, chart->TimeBox(colour, time).center());
            QVERIFY2(found == expected, qPrintable(QStringLiteral("colour %1 at %2: %3 instead of %4")
                                                       .arg(colour)
                                                       .arg(time)
                                                       .arg(found.name(), expected.name())));
        }
    }
    // Half-way between 7AM and Midday the track holds the mean.
    const QRect track = chart->TrackRect(SkyTopColour);
    const QColor mean = PixelAt(picture, QPointF(chart->HourX(9.5), track.center().y()));
    const QColor sevenAm = FixtureColour(3, SkyTopColour);
    const QColor midday = FixtureColour(4, SkyTopColour);
    QVERIFY(std::abs(mean.red() - (sevenAm.red() + midday.red()) / 2.0) <= 2.5);
    QVERIFY(std::abs(mean.blue() - (sevenAm.blue() + midday.blue()) / 2.0) <= 2.5);
}

void TestDayView::gapSaysWhy()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *weathers = Control<QComboBox>("WComboBox");
    Dialogs->Expect(
        ErrorBox(QStringLiteral("Sky Top of SUNNY_LA / Midnight: 'abc' is not a valid integer value.")));
    weathers->setFocus();
    QTest::keyClick(weathers, Qt::Key_Down);
    QVERIFY(Settle());
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();
    QCOMPARE(QString::fromStdString(chart->Day().Time(0).Gap),
             QStringLiteral("Could not be read: 'abc' is not a valid integer value"));
    const QPoint at = chart->TimeBox(SkyTopColour, 0).center();
    QHelpEvent help(QEvent::ToolTip, at, chart->mapToGlobal(at));
    QApplication::sendEvent(chart, &help);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), DialogTimeout);
    QCOMPARE(QToolTip::text(),
             QStringLiteral("Midnight: Could not be read: 'abc' is not a valid integer value"));
    QToolTip::hideText();
    // The box holds no colour of its own, only the hatching; 5AM's holds its
    // colour alone.
    const QImage picture = view->Picture();
    const auto coloursIn = [&picture](QRect box) {
        QSet<QRgb> colours;
        const QRect inside = box.adjusted(2, 2, -2, -2);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                colours.insert(PixelAt(picture, QPointF(x + 0.5, y + 0.5)).rgb());
        }
        return colours;
    };
    QVERIFY(coloursIn(chart->TimeBox(SkyTopColour, 0)).size() > 1);
    QCOMPARE(coloursIn(chart->TimeBox(SkyTopColour, 1)), QSet<QRgb>{FixtureColour(9, SkyTopColour).rgb()});
}

void TestDayView::savesPictureAsPng()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();
    QStringList entries;
    QVERIFY(PickFromMenu(chart, QString(), &entries));
    QCOMPARE(entries, QStringList({QStringLiteral("[Undo]"), QStringLiteral("[Redo]"),
                                   QStringLiteral("Copy Picture"), QStringLiteral("Save Picture As...")}));

    // A bare name gets the suffix.
    QString offered;
    Dialogs->Expect([&offered, this](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        offered = edit->text();
        dialog->setDirectory(Dir->filePath(QStringLiteral("pictures")));
        edit->setText(QStringLiteral("my day"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QVERIFY(QDir(Dir->path()).mkdir(QStringLiteral("pictures")));
    QVERIFY(PickFromMenu(chart, QStringLiteral("Save Picture As...")));
    QCOMPARE(offered, QStringLiteral("Day EXTRASUNNY_LA.png"));
    const QImage written(Dir->filePath(QStringLiteral("pictures/my day.png")));
    QVERIFY(!written.isNull());
    const QImage shown = view->Picture();
    QCOMPARE(written.size(), shown.size());
    QCOMPARE(written.pixelColor(written.width() / 2, written.height() / 3),
             shown.pixelColor(shown.width() / 2, shown.height() / 3));

    // The next save opens in the folder of the last.
    QString folder;
    Dialogs->Expect([&folder](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    view->SavePicture();
    QVERIFY(Settle());
    QCOMPARE(folder, QDir(Dir->filePath(QStringLiteral("pictures"))).absolutePath());
}

void TestDayView::editsEndInSavedBytes_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<RecordChanges>("changes");
    QTest::addColumn<QString>("step");

    // Far Clip runs 28, 33, ... 63 from Midnight to 10PM: a point dragged to
    // the height of 10PM's stands at 63.
    QTest::newRow("drag Far Clip at 7AM")
        << Edit::Drag << RecordChanges{{3, {{FarClipField, "63"}}}} << "Far Clip at 7AM of EXTRASUNNY_LA";
    RecordChanges shifted;
    for (int d = 0; d < 8; ++d)
        shifted[d] = {{FarClipField, QString::number(5 * d + 28 + 20)}};
    QTest::newRow("Shift+drag Far Clip")
        << Edit::ShiftDrag << shifted << "Far Clip moved at every time of EXTRASUNNY_LA";
    QTest::newRow("typed Far Clip at 6AM") << Edit::Typed << RecordChanges{{2, {{FarClipField, "1234.5"}}}}
                                           << "Far Clip at 6AM of EXTRASUNNY_LA";
    QTest::newRow("+ on Fog St at Midday")
        << Edit::Plus << RecordChanges{{4, {{FogStField, "50"}}}} << "Fog St at Midday of EXTRASUNNY_LA";
    QTest::newRow("Shift++ on Fog St at Midday")
        << Edit::ShiftPlus << RecordChanges{{4, {{FogStField, "59"}}}} << "Fog St at Midday of EXTRASUNNY_LA";
    QTest::newRow("colour of Sky Top at 7PM")
        << Edit::Colour
        << RecordChanges{{5, {{SkyTopField, "12"}, {SkyTopField + 1, "200"}, {SkyTopField + 2, "34"}}}}
        << "Sky Top at 7PM of EXTRASUNNY_LA";
}

// Each edit in the view is one step named for its value, ends in exactly that
// line and value of the saved file, and Ctrl+Z in the view takes it back.
void TestDayView::editsEndInSavedBytes()
{
    QFETCH(Edit, edit);
    QFETCH(RecordChanges, changes);
    QFETCH(QString, step);
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();

    switch (edit) {
    case Edit::Drag:
    case Edit::ShiftDrag: {
        const Qt::KeyboardModifiers shift = edit == Edit::ShiftDrag ? Qt::ShiftModifier : Qt::NoModifier;
        const QPoint from = PointOf(chart, FarClipSeries, 3);
        const QPoint to(from.x(), PointOf(chart, FarClipSeries, 7).y());
        QTest::mousePress(chart, Qt::LeftButton, shift, from);
        QVERIFY(chart->Dragging());
        QTest::mouseMove(chart, QPoint(from.x(), (from.y() + to.y()) / 2));
        QTest::mouseMove(chart, to);
        // The point follows the mouse before anything is written.
        QCOMPARE(*chart->Day().Time(3).Numbers.at(FarClipSeries), 63.0);
        QCOMPARE(*chart->Day().Time(0).Numbers.at(FarClipSeries), edit == Edit::ShiftDrag ? 48.0 : 28.0);
        QCOMPARE(LineOfRecord(3), FixtureLines().at(static_cast<std::size_t>(LineOf(3))));
        QTest::mouseRelease(chart, Qt::LeftButton, shift, to);
        QVERIFY(!chart->Dragging());
        break;
    }
    case Edit::Typed: {
        QTest::mouseClick(chart, Qt::LeftButton, {}, PointOf(chart, FarClipSeries, 2));
        QCOMPARE(chart->CurrentCell(), (TDayChart::Cell{RowOf(FarClipSeries), 2}));
        QTest::keyClick(chart, Qt::Key_Return);
        QLineEdit *editor = chart->Editor();
        QVERIFY(editor != nullptr && editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("38"));
        QCOMPARE(editor->selectedText(), QStringLiteral("38"));
        QTest::keyClicks(editor, QStringLiteral("1234.5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        // 6AM is on show: its box in the editor shows the value at once.
        QCOMPARE(Control<QLineEdit>(ControlName(FarClipSlot).toLatin1().constData())->text(),
                 QStringLiteral("1234.5"));
        break;
    }
    case Edit::Plus:
    case Edit::ShiftPlus:
        QTest::mouseClick(chart, Qt::LeftButton, {}, PointOf(chart, FogStSeries, 4));
        QCOMPARE(chart->CurrentCell(), (TDayChart::Cell{RowOf(FogStSeries), 4}));
        QTest::keyClick(chart, Qt::Key_Plus, edit == Edit::ShiftPlus ? Qt::ShiftModifier : Qt::NoModifier);
        break;
    case Edit::Colour: {
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->TimeBox(SkyTopColour, 5).center());
        QCOMPARE(chart->CurrentCell(), (TDayChart::Cell{SkyTopColour, 5}));
        QColor offered;
        Dialogs->Expect(PickColour(QColor(12, 200, 34), &offered));
        QTest::keyClick(chart, Qt::Key_Return);
        QVERIFY(Settle());
        QCOMPARE(offered, FixtureColour(5, SkyTopColour));
        break;
    }
    }
    QVERIFY(Settle());

    // The step, named in the view's menu, and in the file.
    QStringList offered;
    QVERIFY(PickFromMenu(chart, QString(), &offered));
    QVERIFY2(offered.contains(QStringLiteral("Undo ") + step), qPrintable(offered.join(QLatin1Char('|'))));
    QCOMPARE(Saved(), FixtureWith(changes));

    QVERIFY(ActivateView(view));
    QTest::keyClick(chart, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(Saved(), FixtureBytes());
}

void TestDayView::escapeDuringDragPutsItBack()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();
    const QPoint from = PointOf(chart, FarClipSeries, 3);
    const QPoint to(from.x(), PointOf(chart, FarClipSeries, 7).y());
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(chart, to);
    QCOMPARE(*chart->Day().Time(3).Numbers.at(FarClipSeries), 63.0);
    QTest::keyClick(chart, Qt::Key_Escape);
    QVERIFY(!chart->Dragging());
    QCOMPARE(*chart->Day().Time(3).Numbers.at(FarClipSeries), 43.0);
    QCOMPARE(PointOf(chart, FarClipSeries, 3), from);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    QVERIFY(Settle());
    // The Escape was the drag's: the view stays, and nothing was written.
    QVERIFY(view->isVisible());
    QCOMPARE(Saved(), FixtureBytes());
}

enum class Refusal { Typed, NoRecord, NoRecordNudge, Unreadable };
Q_DECLARE_METATYPE(Refusal)

void TestDayView::refusals_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("message");
    QTest::newRow("typed value") << Refusal::Typed << "Far Clip: needs a number.";
    // The file ends after EXTRASUNNY_SMOG_LA's 7AM.
    QTest::newRow("Enter on a time without a record")
        << Refusal::NoRecord << "No record EXTRASUNNY_SMOG_LA / 7PM: the file has 20 records.";
    QTest::newRow("- on a time without a record")
        << Refusal::NoRecordNudge << "No record EXTRASUNNY_SMOG_LA / 7PM: the file has 20 records.";
    QTest::newRow("a colour of a record that cannot be read")
        << Refusal::Unreadable
        << "Record SUNNY_LA / Midnight could not be read in full: 'abc' is not a valid integer value.";
}

void TestDayView::refusals()
{
    QFETCH(Refusal, refusal);
    QFETCH(QString, message);
    std::vector<std::string> lines = FixtureLines();
    lines.resize(static_cast<std::size_t>(LineOf(19)) + 1);
    QByteArray bytes;
    for (const std::string &line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    QVERIFY(WriteFile(Fixture, bytes));
    QVERIFY(Start(ConfirmFile(Fixture)));
    if (refusal != Refusal::Typed) {
        auto *weathers = Control<QComboBox>("WComboBox");
        Dialogs->Expect(
            ErrorBox(QStringLiteral("Sky Top of SUNNY_LA / Midnight: 'abc' is not a valid integer value.")));
        weathers->setFocus();
        QTest::keyClick(weathers, Qt::Key_Down);
        QVERIFY(Settle());
        if (refusal != Refusal::Unreadable)
            QTest::keyClick(weathers, Qt::Key_Down);
        QVERIFY(Settle());
    }
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();

    Dialogs->Expect(ErrorBox(message));
    switch (refusal) {
    case Refusal::Typed:
        QTest::mouseClick(chart, Qt::LeftButton, {}, PointOf(chart, FarClipSeries, 2));
        QTest::keyClick(chart, Qt::Key_F2);
        QVERIFY(chart->Editor() != nullptr);
        QTest::keyClicks(chart->Editor(), QStringLiteral("abc"));
        QTest::keyClick(chart->Editor(), Qt::Key_Return);
        QVERIFY(Settle());
        // The box stays with what was typed, ready to be typed over.
        QVERIFY(chart->Editor()->isVisible());
        QCOMPARE(chart->Editor()->selectedText(), QStringLiteral("abc"));
        QTest::keyClick(chart->Editor(), Qt::Key_Escape);
        QVERIFY(!chart->Editor()->isVisible());
        break;
    case Refusal::NoRecord:
    case Refusal::NoRecordNudge:
        // Hatched and without a point, the time still takes the keyboard.
        QVERIFY(!chart->PointAt(FarClipSeries, 5));
        chart->SetCurrentCell({RowOf(FarClipSeries), 5});
        QTest::keyClick(chart, refusal == Refusal::NoRecord ? Qt::Key_Return : Qt::Key_Minus);
        break;
    case Refusal::Unreadable:
        chart->SetCurrentCell({SkyTopColour, 0});
        QTest::keyClick(chart, Qt::Key_Return);
        break;
    }
    QVERIFY(Settle());
    QCOMPARE(Saved(), bytes);
}

void TestDayView::keysMoveTheCurrentCellAndClose()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();
    QVERIFY(ActivateView(view));
    // The view takes the keyboard.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), chart, DialogTimeout);
    QCOMPARE(chart->CurrentCell(), (TDayChart::Cell{0, 0}));

    // Right and Left move between times, choosing each in the editor.
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    QVERIFY(Settle());
    QCOMPARE(chart->CurrentCell(), (TDayChart::Cell{0, 2}));
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), 2);
    QCOMPARE(chart->ShownTime(), 2);
    QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(Control<QComboBox>("TimeComboBox")->currentIndex(), 1);
    // Up and Down go through the rows, colours first, and stop at the ends.
    QTest::keyClick(chart, Qt::Key_Up);
    QCOMPARE(chart->CurrentCell(), (TDayChart::Cell{0, 1}));
    for (int n = 0; n < TDayChart::RowCount() + 2; ++n)
        QTest::keyClick(chart, Qt::Key_Down);
    QCOMPARE(chart->CurrentCell(), (TDayChart::Cell{TDayChart::RowCount() - 1, 1}));
    QCOMPARE(TDayChart::SeriesOfRow(chart->CurrentCell().Row),
             static_cast<int>(DayModel::NumberSeries().size()) - 1);

    QTest::keyClick(chart, Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(OpenView(), view);
    QVERIFY(ActivateView(view));
    QTest::keyClick(chart, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!view->isVisible());
}

void TestDayView::opensBesideTheEditor()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    const QRect editor = Form->frameGeometry();
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    QCOMPARE(Form->frameGeometry(), editor);
    const QRect screen = Form->screen()->availableGeometry();
    const QRect place = view->frameGeometry();
    QVERIFY(screen.contains(place) || place.size().boundedTo(screen.size()) == screen.size());
    const bool room = screen.right() - editor.right() >= 600 || editor.left() - screen.left() >= 600
                      || screen.bottom() - editor.bottom() >= 500;
    if (room)
        QVERIFY2(!place.intersects(editor), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(place.x())
                                                           .arg(place.y())
                                                           .arg(place.width())
                                                           .arg(place.height())));
}

void TestDayView::plotsShareTheHeight()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();
    const int cloudAlpha = TDayChart::PlotCount() - 1;
    const auto checkLanes = [chart] {
        // Cloud Alpha's four lines, each in a lane of its own.
        for (int series = 12; series < 15; ++series) {
            QVERIFY(chart->LaneRect(series).bottom() < chart->LaneRect(series + 1).top());
            for (int time = 0; time < 8; ++time) {
                const std::optional<QPointF> point = chart->PointAt(series, time);
                QVERIFY(point && chart->LaneRect(series).contains(point->toPoint()));
            }
        }
    };

    view->resize(1000, 600);
    QTRY_COMPARE(view->height(), 600);
    checkLanes();
    const int track = chart->TrackRect(0).height();
    const int plot = chart->PlotRect(0).height();
    const int clouds = chart->PlotRect(cloudAlpha).height();

    view->resize(1000, 1000);
    QTRY_COMPARE(view->height(), 1000);
    QCOMPARE(chart->TrackRect(0).height(), track);
    QVERIFY2(chart->PlotRect(0).height() > plot, qPrintable(QString::number(chart->PlotRect(0).height())));
    QVERIFY(chart->PlotRect(cloudAlpha).height() > clouds);
    checkLanes();
    // The whole chart fills the window: no room left under the hours, no
    // scrolling.
    QCOMPARE(chart->height(), view->height());
    QVERIFY(chart->PlotRect(cloudAlpha).bottom() > view->height() - 60);
}

void TestDayView::contextMenuAppliesCopiesAndPastes()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->Chart();

    // Far Clip's 38 at 6AM to every time.
    QVERIFY(PickFromMenu(chart, QStringLiteral("Apply to every time of EXTRASUNNY_LA"), nullptr,
                         PointOf(chart, FarClipSeries, 2)));
    RecordChanges changes;
    for (int d = 0; d < 8; ++d)
        changes[d] = {{FarClipField, QStringLiteral("38")}};

    // Fog St's 49 at Midday copied to 5AM, Sky Top's colour at 7PM to 10PM.
    QGuiApplication::clipboard()->clear();
    QVERIFY(PickFromMenu(chart, QStringLiteral("Copy"), nullptr, PointOf(chart, FogStSeries, 4)));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("49"));
    QVERIFY(PickFromMenu(chart, QStringLiteral("Paste"), nullptr, PointOf(chart, FogStSeries, 1)));
    changes[1].append({FogStField, QStringLiteral("49")});
    QVERIFY(PickFromMenu(chart, QStringLiteral("Copy"), nullptr, chart->TimeBox(SkyTopColour, 5).center()));
    const QColor sevenPm = FixtureColour(5, SkyTopColour);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("%1 %2 %3").arg(sevenPm.red()).arg(sevenPm.green()).arg(sevenPm.blue()));
    QVERIFY(PickFromMenu(chart, QStringLiteral("Paste"), nullptr, chart->TimeBox(SkyTopColour, 7).center()));
    changes[7].append({{SkyTopField, QString::number(sevenPm.red())},
                       {SkyTopField + 1, QString::number(sevenPm.green())},
                       {SkyTopField + 2, QString::number(sevenPm.blue())}});
    QCOMPARE(Saved(), FixtureWith(changes));

    // A paste that is no colour changes nothing and says why.
    QGuiApplication::clipboard()->setText(QStringLiteral("12 x 4"));
    Dialogs->Expect(ErrorBox(QStringLiteral("Clipboard's Sky Top: needs whole numbers.")));
    QVERIFY(PickFromMenu(chart, QStringLiteral("Paste"), nullptr, chart->TimeBox(SkyTopColour, 3).center()));
    QCOMPARE(Saved(), FixtureWith(changes));
}

QUORVANE_FORM_TEST_MAIN(TestDayView)
#include "tst_dayview.moc"
