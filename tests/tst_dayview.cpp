// The day view beside the real form: opened as a user opens it, following
// what is typed and picked before any write-back, leading back to the form by
// a click on a time, and copied as a picture.

#include "support/formfixture.h"

#include "colourswatch.h"
#include "dayview.h"
#include "recordcodec.h"

#include <QClipboard>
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

namespace {

// Rows of SlotTable the cases edit, and their places among the day's colours
// and numeric lines.
constexpr int SkyTopSlot = 3;
constexpr int SkyTopColour = 3;
constexpr int SunSizeSlot = 7;
constexpr int SunSizeSeries = 0;
constexpr int FarClipSlot = 13;
constexpr int FogStSlot = 14;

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

private:
    // Opens the view by Ctrl+D on the form.
    TDayView *OpenView();
    TDayView *View() const { return Form->findChild<TDayView *>(); }
    void ClickTime(TDayView *view, int time);
};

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
    TDayChart *chart = view->chart();
    const QRect track = chart->trackRect(5);
    const auto x = static_cast<int>(chart->hourX(TimeHours.at(static_cast<std::size_t>(time)) + 0.3));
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
    QCOMPARE(view->chart()->shownTime(), 0);

    // It follows the weather chosen in the form.
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get(), DialogTimeout));
    auto *weathers = Control<QComboBox>("WComboBox");
    // SUNNY_LA's Midnight (record 8) cannot be shown.
    Dialogs->Expect(ErrorBox(QStringLiteral("Sky Top of SUNNY_LA / Midnight: 'abc' is not a valid integer value.")));
    weathers->setFocus();
    QTest::keyClick(weathers, Qt::Key_Down);
    QVERIFY(Settle());
    QCOMPARE(weathers->currentIndex(), 1);
    QCOMPARE(view->windowTitle(), QStringLiteral("Day: SUNNY_LA - Quorvane"));
    QCOMPARE(view->chart()->day().Weather(), 1);
    QCOMPARE(view->chart()->day().Time(1).Colours.at(SkyTopColour).R, FixtureColour(9, SkyTopColour).red());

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
    const std::optional<double> typed = view->chart()->day().Time(0).Numbers.at(SunSizeSeries);
    QVERIFY(typed);
    QCOMPARE(*typed, 7.25);
    QVERIFY(view->chart()->day().SeriesRange(SunSizeSeries)->Highest >= 7.25);
    // Half-typed, it is no number yet: the point is left out.
    QTest::keyClick(sunSize, Qt::Key_E);
    QVERIFY(!view->chart()->day().Time(0).Numbers.at(SunSizeSeries));
    QTest::keyClick(sunSize, Qt::Key_Backspace);

    const QColor picked(12, 200, 34);
    QColor offered;
    Dialogs->Expect(PickColour(picked, &offered));
    QTest::mouseClick(Control<TColourSwatch>(ControlName(SkyTopSlot).toLatin1().constData()), Qt::LeftButton);
    QVERIFY(Settle());
    const DayColour shown = view->chart()->day().Time(0).Colours.at(SkyTopColour);
    QCOMPARE(QColor(int(shown.R), int(shown.G), int(shown.B)), picked);
    // And on screen, in its box and at the Midnight end of the sky.
    const QImage picture = view->picture();
    QCOMPARE(PixelAt(picture, view->chart()->timeBox(SkyTopColour, 0).center()), picked);
    const QRect sky = view->chart()->skyRect();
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
    const std::optional<double> before = view->chart()->day().Time(7).Numbers.at(farClipSeries);

    auto *farClipEdit = Control<QLineEdit>(ControlName(FarClipSlot).toLatin1().constData());
    farClipEdit->setText(QStringLiteral("4321"));
    QVERIFY(PickFromMenu(farClipEdit, QStringLiteral("Apply to every time of EXTRASUNNY_LA")));
    for (int time = 0; time < 8; ++time) {
        const std::optional<double> value = view->chart()->day().Time(time).Numbers.at(farClipSeries);
        QVERIFY2(value && *value == 4321.0, qPrintable(QString::number(time)));
    }

    // Back in the form, as a user clicks there to undo.
    QApplication::setActiveWindow(Form.get());
    QTRY_VERIFY(Form->isActiveWindow());
    QWidget *times = Control<QComboBox>("TimeComboBox");
    times->setFocus();
    QTest::keyClick(times, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Settle());
    QCOMPARE(view->chart()->day().Time(7).Numbers.at(farClipSeries), before);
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
    QCOMPARE(view->chart()->shownTime(), time);
    // The record left was written back first, with the typed value.
    std::vector<std::string> written = ShownRecord0();
    written.at(21) = "9.5";
    std::string line;
    for (const std::string &field : written)
        line += (line.empty() ? "" : " ") + field;
    QCOMPARE(QString::fromStdString(LineOfRecord(0)), QString::fromStdString(line));
    QCOMPARE(*view->chart()->day().Time(0).Numbers.at(SunSizeSeries), 9.5);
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
    QCOMPARE(view->chart()->shownTime(), 0);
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
    picture.setDevicePixelRatio(view->chart()->devicePixelRatioF());
    QCOMPARE(picture.size(), view->chart()->size() * view->chart()->devicePixelRatioF());

    const TDayChart *chart = view->chart();
    for (int colour = 0; colour < static_cast<int>(DayModel::ColourSlots().size()); ++colour) {
        for (int time = 0; time < 8; ++time) {
            QColor expected = FixtureColour(time, colour);
            if (colour == 0 && time == 0)
                expected.setGreen(0); // record 0's Amb green is 256
            const QColor found = PixelAt(picture, chart->timeBox(colour, time).center());
            QVERIFY2(found == expected, qPrintable(QStringLiteral("colour %1 at %2: %3 instead of %4")
                                                       .arg(colour)
                                                       .arg(time)
                                                       .arg(found.name(), expected.name())));
        }
    }
    // Half-way between 7AM and Midday the track holds the mean.
    const QRect track = chart->trackRect(SkyTopColour);
    const QColor mean = PixelAt(picture, QPointF(chart->hourX(9.5), track.center().y()));
    const QColor sevenAm = FixtureColour(3, SkyTopColour);
    const QColor midday = FixtureColour(4, SkyTopColour);
    QVERIFY(std::abs(mean.red() - (sevenAm.red() + midday.red()) / 2.0) <= 2.5);
    QVERIFY(std::abs(mean.blue() - (sevenAm.blue() + midday.blue()) / 2.0) <= 2.5);
}

void TestDayView::gapSaysWhy()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    auto *weathers = Control<QComboBox>("WComboBox");
    Dialogs->Expect(ErrorBox(QStringLiteral("Sky Top of SUNNY_LA / Midnight: 'abc' is not a valid integer value.")));
    weathers->setFocus();
    QTest::keyClick(weathers, Qt::Key_Down);
    QVERIFY(Settle());
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->chart();
    QCOMPARE(QString::fromStdString(chart->day().Time(0).Gap),
             QStringLiteral("Could not be read: 'abc' is not a valid integer value"));
    const QPoint at = chart->timeBox(SkyTopColour, 0).center();
    QHelpEvent help(QEvent::ToolTip, at, chart->mapToGlobal(at));
    QApplication::sendEvent(chart, &help);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), DialogTimeout);
    QCOMPARE(QToolTip::text(),
             QStringLiteral("Midnight: Could not be read: 'abc' is not a valid integer value"));
    QToolTip::hideText();
    // The box holds no colour of its own, only the hatching; 5AM's holds its
    // colour alone.
    const QImage picture = view->picture();
    const auto coloursIn = [&picture](QRect box) {
        QSet<QRgb> colours;
        const QRect inside = box.adjusted(2, 2, -2, -2);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                colours.insert(PixelAt(picture, QPointF(x + 0.5, y + 0.5)).rgb());
        }
        return colours;
    };
    QVERIFY(coloursIn(chart->timeBox(SkyTopColour, 0)).size() > 1);
    QCOMPARE(coloursIn(chart->timeBox(SkyTopColour, 1)), QSet<QRgb>{FixtureColour(9, SkyTopColour).rgb()});
}

void TestDayView::savesPictureAsPng()
{
    QVERIFY(Start(ConfirmFile(Fixture)));
    TDayView *view = OpenView();
    QVERIFY(view != nullptr);
    TDayChart *chart = view->chart();
    QCOMPARE(chart->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList entries;
    QAction *save = nullptr;
    for (QAction *action : chart->actions()) {
        entries << action->text();
        if (action->text().startsWith(QStringLiteral("&Save")))
            save = action;
    }
    QCOMPARE(entries, QStringList({QStringLiteral("&Copy Picture"), QStringLiteral("&Save Picture As...")}));
    QVERIFY(save != nullptr);

    // A bare name gets the suffix.
    QString offered;
    Dialogs->Expect([&offered, this](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        offered = edit->text();
        dialog->setDirectory(Dir->path());
        edit->setText(QStringLiteral("my day"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    save->trigger();
    QVERIFY(Settle());
    QCOMPARE(offered, QStringLiteral("Day EXTRASUNNY_LA.png"));
    const QImage written(Dir->filePath(QStringLiteral("my day.png")));
    QVERIFY(!written.isNull());
    const QImage shown = view->picture();
    QCOMPARE(written.size(), shown.size());
    QCOMPARE(written.pixelColor(written.width() / 2, written.height() / 3),
             shown.pixelColor(shown.width() / 2, shown.height() / 3));
}

QUORVANE_FORM_TEST_MAIN(TestDayView)
#include "tst_dayview.moc"
