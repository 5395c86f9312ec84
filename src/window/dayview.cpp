/*
 * Shows one weather's day in a chart, turns the chart's gestures into edits of the session's
 * document, and exports the chart as a picture. Data runs in a circle: Rebuild makes a day model
 * from the session and hands it to the chart, a chart signal or menu command passes a step to
 * Session.Apply through Guard, and the session's change signals lead back to Rebuild. Chart cells
 * count times from 0, the document and timeChosen from 1, so times shift by one at that border.
 * Rebuild does nothing while the view is hidden, and showEvent makes up for it.
 */
#include "dayview.h"

#include "applicationtitle.h"
#include "bytetext.h"
#include "cycledocument.h"
#include "dayedits.h"
#include "dayplacement.h"
#include "dialogfocus.h"
#include "editorsession.h"
#include "errorbox.h"
#include "errors.h"
#include "fileaccess.h"
#include "platformdialogs.h"
#include "recordedits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The colour as the file writes it.
ColourValue ToColourValue(const QColor &colour)
{
    // Red sits in the lowest byte, then green, then blue: 255, 128, 0 becomes 255 + 128 * 256 =
    // 33023, or 0x0080FF.
    return static_cast<ColourValue>(colour.red()) | (static_cast<ColourValue>(colour.green()) << 8)
           | (static_cast<ColourValue>(colour.blue()) << 16);
}

// The slot a cell shows: a colour's, or the one a line belongs to (all of
// Cloud Alpha for any of its four).
int SlotOfCell(TDayChart::Cell cell)
{
    // ColourOfRow is negative for a row that holds no colour; such a row is then looked up as a
    // number series.
    const int colour = TDayChart::ColourOfRow(cell.Row);
    if (colour >= 0)
        return DayModel::ColourSlots().at(static_cast<std::size_t>(colour));
    return DayModel::NumberSeries().at(static_cast<std::size_t>(TDayChart::SeriesOfRow(cell.Row))).Slot;
}

} // namespace

// The chart is created without a parent; the scroll area takes ownership of it in setWidget below.
// The session is held by reference and must outlive the view.
TDayView::TDayView(EditorSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window), Session(session), DayChart(new TDayChart), Scroller(new QScrollArea(this)),
      CopyAction(new QAction(QStringLiteral("Copy &Picture"), this)),
      SaveAction(new QAction(QStringLiteral("&Save Picture As..."), this)),
      UndoAction(new QAction(QStringLiteral("&Undo"), this)),
      RedoAction(new QAction(QStringLiteral("&Redo"), this)),
      CloseAction(new QAction(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("DayView"));
    DayChart->setObjectName(QStringLiteral("DayChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Scroller->setFrameShape(QFrame::NoFrame);
    // Lets the chart grow with the window; scroll bars come in only when the window is smaller
    // than the chart's minimum.
    Scroller->setWidgetResizable(true);
    // Together with the focus proxy below this keeps the keyboard on the chart: the scroll area
    // would otherwise take the focus and use the arrow keys for scrolling.
    Scroller->setFocusPolicy(Qt::NoFocus);
    Scroller->setWidget(DayChart);
    layout->addWidget(Scroller);
    setFocusProxy(DayChart);

    // The view's own keys, wherever its focus is; an edit box over a point
    // keeps Ctrl+Z for its own typing while it has any.
    CopyAction->setShortcut(QKeySequence::Copy);
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    CloseAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // A shortcut works only once its action belongs to a widget, so the actions are added to the
    // view itself and not just to the context menu.
    for (QAction *action : {CopyAction, SaveAction, UndoAction, RedoAction, CloseAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(CopyAction, &QAction::triggered, this, &TDayView::CopyPicture);
    connect(SaveAction, &QAction::triggered, this, &TDayView::SavePicture);
    // The action stays enabled outside the menu, so its shortcut also fires with nothing to undo;
    // the check makes that a silent no-op.
    connect(UndoAction, &QAction::triggered, this, [this] {
        if (Session.CanUndo())
            Guard([this] { Session.Undo(); });
    });
    connect(RedoAction, &QAction::triggered, this, [this] {
        if (Session.CanRedo())
            Guard([this] { Session.Redo(); });
    });
    connect(CloseAction, &QAction::triggered, this, &QWidget::close);

    // The chart's first column, time 0, is the editor's time 1.
    connect(DayChart, &TDayChart::timeClicked, this, [this](int time) { emit timeChosen(time + 1); });
    connect(DayChart, &TDayChart::closeRequested, this, &QWidget::close);
    connect(DayChart, &TDayChart::editRequested, this, &TDayView::Edit);
    connect(DayChart, &TDayChart::nudgeRequested, this, [this](TDayChart::Cell cell, int units) {
        const DayModel::Series series =
            DayModel::NumberSeries().at(static_cast<std::size_t>(TDayChart::SeriesOfRow(cell.Row)));
        // The weather comes from the day drawn, so the step goes to the record the user sees in
        // the chart.
        const int weather = Weather();
        Guard([&] {
            Session.Apply([&](const CycleDocument &doc) {
                return NudgeStep(doc, weather, cell.Time + 1, series, units);
            });
        });
    });
    // The dropped value is first written as text with the given number of decimals, then takes the
    // same path as a typed one.
    connect(DayChart, &TDayChart::pointDropped, this, [this](TDayChart::Cell cell, double value, int places) {
        const DayModel::Series series =
            DayModel::NumberSeries().at(static_cast<std::size_t>(TDayChart::SeriesOfRow(cell.Row)));
        const int weather = Weather();
        const std::string text = FormatValue(value, places);
        Guard([&] {
            Session.Apply([&](const CycleDocument &doc) {
                return SetNumberStep(doc, weather, cell.Time + 1, series, text);
            });
        });
    });
    // Here the chart gives the index of the series itself, not a cell, so no row is translated.
    // The whole line moves in a single Apply and is undone as one step.
    connect(DayChart, &TDayChart::seriesDropped, this, [this](int line, double delta, int places) {
        const DayModel::Series series = DayModel::NumberSeries().at(static_cast<std::size_t>(line));
        const int weather = Weather();
        Guard([&] {
            Session.Apply([&](const CycleDocument &doc) {
                return ShiftSeriesStep(doc, weather, series, delta, places);
            });
        });
    });
    connect(DayChart, &TDayChart::editorConfirmed, this, [this](TDayChart::Cell cell, const QString &text) {
        const DayModel::Series series =
            DayModel::NumberSeries().at(static_cast<std::size_t>(TDayChart::SeriesOfRow(cell.Row)));
        const int weather = Weather();
        const std::string value = BytesOfText(text);
        // The box closes only after the edit went through. On a refusal Guard has already rebuilt
        // the chart, so the box is asked for afresh and may be null.
        if (Guard([&] {
                Session.Apply([&](const CycleDocument &doc) {
                    return SetNumberStep(doc, weather, cell.Time + 1, series, value);
                });
            })) {
            DayChart->CloseEditor();
        } else if (QLineEdit *editor = DayChart->Editor()) {
            // Refused: the box stays, its text selected for the next try.
            editor->setFocus(Qt::OtherFocusReason);
            editor->selectAll();
        }
    });
    connect(DayChart, &TDayChart::contextMenuRequested, this, &TDayView::ShowMenu);

    for (const auto signal :
         {&EditorSession::shownChanged, &EditorSession::controlsChanged, &EditorSession::fileChanged})
        connect(&Session, signal, this, &TDayView::Rebuild);
    // A negative weather stands for a change not tied to one weather. With weather 3 drawn, a
    // change to 3 or to -1 redraws the day and a change to 5 is ignored.
    connect(&Session, &EditorSession::documentChanged, this, [this](int weather) {
        if (weather < 0 || weather == Weather())
            Rebuild();
    });

    Rebuild();
    PlaceBesideEditor();
}

// Read from the chart's model, not from the session's selection; negative when no weather is on
// show, so callers that index WeatherTable check it first.
int TDayView::Weather() const
{
    return DayChart->Day().Weather();
}

void TDayView::Rebuild()
{
    // A hidden view is brought up to date when it shows again.
    if (!isVisible())
        return;
    // Chosen is empty when no record is selected; the weather and the marked time then both become
    // -1. InFull must be true only while Chosen is set, since the override below reads Chosen
    // without a check of its own.
    const RecordOnShow &shown = Session.OnShow();
    const int weather = shown.Chosen ? shown.Chosen->Weather : -1;
    std::optional<DayModel::Override> record;
    // The record on show as the controls hold it, typed or picked and not
    // yet written back.
    if (shown.InFull())
        record = DayModel::Override{shown.Chosen->Time, Session.ControlValues()};
    // The override lays the controls' values over the chosen time only; the other times come from
    // the document.
    DayChart->SetDay(DayModel(Session.Document(), weather, record));
    DayChart->SetShownTime(shown.Chosen ? shown.Chosen->Time - 1 : -1);
    // A weather outside the table leaves the name empty, which gives the plain title without a
    // weather.
    const QString name = weather >= 0 && weather < static_cast<int>(WeatherTable.size())
                             ? QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(weather)))
                             : QString();
    setWindowTitle(name.isEmpty()
                       ? QStringLiteral("Day - %1").arg(QString::fromLatin1(ApplicationTitle))
                       : QStringLiteral("Day: %1 - %2").arg(name, QString::fromLatin1(ApplicationTitle)));
}

// Runs the edit before it returns, so callers may capture their locals by reference. Only
// exceptions derived from std::exception become a message; they are caught here because Qt does
// not support exceptions passing out of a slot.
bool TDayView::Guard(const std::function<void()> &edit)
{
    try {
        edit();
        return true;
    } catch (const std::exception &error) {
        ShowErrorBox(this, QString::fromLatin1(ApplicationTitle), error);
        // Whatever was dragged or typed goes back to what the document holds.
        Rebuild();
        return false;
    }
}

// A time whose record cannot be shown takes no edit: the refusal says why,
// in the words the document's own edits use.
bool TDayView::Editable(TDayChart::Cell cell)
{
    // An empty Gap means the record can be shown and edited.
    if (DayChart->Day().Time(cell.Time).Gap.empty())
        return true;
    const int weather = Weather();
    Guard([&] {
        // Called only for the exception it may throw, which explains the fault in the document's
        // wording; its result is dropped. If it returns normally, the throw below refuses with the
        // chart's own reason. Either way Guard shows the message and the answer is false.
        RecordSlots(Session.Document(), weather, cell.Time + 1);
        throw EditError(RecordName(weather, cell.Time + 1) + ": " + DayChart->Day().Time(cell.Time).Gap);
    });
    return false;
}

void TDayView::Edit(TDayChart::Cell cell)
{
    if (!Editable(cell))
        return;
    if (TDayChart::ColourOfRow(cell.Row) >= 0) {
        ChooseColour(cell);
        return;
    }
    const int series = TDayChart::SeriesOfRow(cell.Row);
    const std::string &text = DayChart->Day().Time(cell.Time).Texts.at(static_cast<std::size_t>(series));
    // Only opens the box; the text comes back later through editorConfirmed, where it becomes an
    // edit.
    DayChart->OpenEditor(cell, TextOfBytes(text));
}

void TDayView::ChooseColour(TDayChart::Cell cell)
{
    const int colour = TDayChart::ColourOfRow(cell.Row);
    const DayColour own = DayChart->Day().Time(cell.Time).Colours.at(static_cast<std::size_t>(colour));
    const QColor initial(static_cast<int>(own.R), static_cast<int>(own.G), static_cast<int>(own.B));
    QColor chosen;
    {
        // Ends with this block, on a cancel as well as on a choice, so the focus is back in the
        // view before the edit runs and can raise an error box.
        const TDialogFocusReturn focusReturn(this);
        if (UsePlatformDialogs()) {
            const std::optional<QColor> picked = ChoosePlatformColour(this, initial);
            if (!picked)
                return;
            chosen = *picked;
        } else {
            QColorDialog dialog(initial, this);
            dialog.setOption(QColorDialog::DontUseNativeDialog);
            if (dialog.exec() != QDialog::Accepted)
                return;
            chosen = dialog.selectedColor();
        }
    }
    const int slot = DayModel::ColourSlots().at(static_cast<std::size_t>(colour));
    const int weather = Weather();
    Guard([&] {
        Session.Apply([&](const CycleDocument &doc) {
            return SetColourStep(doc, weather, cell.Time + 1, slot, ToColourValue(chosen));
        });
    });
}

void TDayView::ShowMenu(std::optional<TDayChart::Cell> cell, QPoint globalPos)
{
    QMenu menu(this);
    const int weather = Weather();
    // Without a cell, or with no weather, the menu offers only the undo, redo and picture
    // commands. The check also keeps a negative index out of WeatherTable.
    if (cell && weather >= 0) {
        // The same test as in Editable, but without its message: the menu greys the command out
        // instead of explaining.
        const bool editable = DayChart->Day().Time(cell->Time).Gap.empty();
        QAction *apply =
            menu.addAction(QStringLiteral("Apply to every time of %1")
                               .arg(QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(weather)))),
                           this, [this, cell] { ApplyToDay(*cell); });
        apply->setEnabled(editable);
        menu.addAction(QStringLiteral("&Copy"), this, [this, cell] { CopyValue(*cell); })
            ->setEnabled(editable);
        // Paste depends on the clipboard alone, which may offer no data at all; a record that
        // takes no edit is refused with its reason in PasteValue.
        const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
        menu.addAction(QStringLiteral("&Paste"), this, [this, cell] { PasteValue(*cell); })
            ->setEnabled(clipboard != nullptr && clipboard->hasText());
        menu.addSeparator();
    }
    // An empty step name leaves the bare verb, otherwise the name follows after a space, so the
    // menu tells what would be undone.
    const auto named = [](const char *verb, const std::string &step) {
        return step.empty() ? QString::fromLatin1(verb)
                            : QString::fromLatin1(verb) + QLatin1Char(' ') + TextOfBytes(step);
    };
    UndoAction->setText(named("&Undo", Session.UndoName()));
    UndoAction->setEnabled(Session.CanUndo());
    RedoAction->setText(named("&Redo", Session.RedoName()));
    RedoAction->setEnabled(Session.CanRedo());
    menu.addAction(UndoAction);
    menu.addAction(RedoAction);
    menu.addSeparator();
    menu.addAction(CopyAction);
    menu.addAction(SaveAction);
    // Blocks until the menu closes; a chosen command has run by then.
    menu.exec(globalPos);
    // The menu shares these actions with the shortcuts, and a disabled action ignores its
    // shortcut. Left disabled here, Ctrl+Z would stay dead after later edits, until a menu was
    // opened again.
    UndoAction->setEnabled(true);
    RedoAction->setEnabled(true);
}

void TDayView::ApplyToDay(TDayChart::Cell cell)
{
    if (!Editable(cell))
        return;
    const int weather = Weather();
    const int slot = SlotOfCell(cell);
    Guard([&] {
        Session.Apply([&](const CycleDocument &doc) {
            // The value is read from the document that Apply hands over, so the source and its
            // copies come from the same state. A slot out of range makes at() throw, which Guard
            // reports.
            const SlotValues values = RecordSlots(doc, weather, cell.Time + 1);
            return ApplyToDayStep(doc, weather, slot, values.at(static_cast<std::size_t>(slot)));
        });
    });
}

void TDayView::CopyValue(TDayChart::Cell cell)
{
    const DayModel::TimeValues &values = DayChart->Day().Time(cell.Time);
    const int colour = TDayChart::ColourOfRow(cell.Row);
    if (colour >= 0) {
        const DayColour own = values.Colours.at(static_cast<std::size_t>(colour));
        // A colour is copied as three decimal numbers with spaces between, such as "255 128 0".
        QGuiApplication::clipboard()->setText(QStringLiteral("%1 %2 %3")
                                                  .arg(static_cast<int>(own.R))
                                                  .arg(static_cast<int>(own.G))
                                                  .arg(static_cast<int>(own.B)));
        return;
    }
    const std::string &text = values.Texts.at(static_cast<std::size_t>(TDayChart::SeriesOfRow(cell.Row)));
    QGuiApplication::clipboard()->setText(TextOfBytes(text));
}

void TDayView::PasteValue(TDayChart::Cell cell)
{
    if (!Editable(cell))
        return;
    // Trimmed because text copied from elsewhere often brings a line end or spaces along.
    const std::string text = BytesOfText(QGuiApplication::clipboard()->text().trimmed());
    const int weather = Weather();
    const int colour = TDayChart::ColourOfRow(cell.Row);
    Guard([&] {
        if (colour >= 0) {
            const int slot = DayModel::ColourSlots().at(static_cast<std::size_t>(colour));
            // Parsed inside Guard but before Apply, so text that is no colour is reported without
            // a step being started.
            const ColourValue value = ColourFromText(text, slot);
            Session.Apply([&](const CycleDocument &doc) {
                return SetColourStep(doc, weather, cell.Time + 1, slot, value);
            });
            // Leaves only the lambda; Guard then counts the edit as done.
            return;
        }
        const DayModel::Series series =
            DayModel::NumberSeries().at(static_cast<std::size_t>(TDayChart::SeriesOfRow(cell.Row)));
        Session.Apply([&](const CycleDocument &doc) {
            return SetNumberStep(doc, weather, cell.Time + 1, series, text);
        });
    });
}

void TDayView::keyPressEvent(QKeyEvent *event)
{
    // Reached only when the focused child left the key unhandled, since Qt passes such keys up to
    // the parent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDayView::showEvent(QShowEvent *event)
{
    // Qt marks a widget visible before it sends this event, so Rebuild does not turn back at its
    // visibility check.
    Rebuild();
    QWidget::showEvent(event);
}

void TDayView::PlaceBesideEditor()
{
    // The scroll bar's width is added so that a vertical bar, when needed, does not cover part of
    // the chart's preferred width.
    const QSize wanted = DayChart->sizeHint() + QSize(Scroller->verticalScrollBar()->sizeHint().width(), 0);
    PlaceBesideParent(this, wanted, QSize(600, 500));
}

QImage TDayView::Picture() const
{
    // Under the chart a line names the weather and the file, so a picture
    // passed on says what it shows.
    const QImage chart = DayChart->Picture(DayChart->devicePixelRatioF());
    const qreal ratio = chart.devicePixelRatio();
    const QFontMetrics fm(DayChart->font());
    const int band = fm.height() + 8;
    // Sizes here are in logical pixels and the image is created in device pixels: a chart of 800 x
    // 600 with a band of 24 at ratio 1.5 gives 1200 x 936.
    const QSize size = DayChart->size() + QSize(0, band);
    QImage image(size * ratio, QImage::Format_RGB32);
    // Must be set before the painter starts, so that all drawing below can use logical
    // coordinates.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the chart does not cover the caption band.
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawImage(QPoint(0, 0), chart);
    painter.setFont(DayChart->font());
    painter.setPen(palette().color(QPalette::WindowText));
    QString caption =
        QStringLiteral("Day of %1")
            .arg(Weather() >= 0 ? QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(Weather())))
                                : QStringLiteral("no weather"));
    const std::string &file = Session.Document().CycleFileName;
    if (!file.empty())
        caption += QStringLiteral(" in ") + QFileInfo(fileaccess::PathText(file)).fileName();
    painter.drawText(QRect(fm.height() / 2 + 2, DayChart->height(), size.width(), band),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);
    return image;
}

void TDayView::CopyPicture()
{
    QGuiApplication::clipboard()->setImage(Picture());
}

void TDayView::SavePicture()
{
    // Taken before the dialog opens, so the file shows the day as it was when the command was
    // given.
    const QImage image = Picture();
    QFileDialog dialog(this, QStringLiteral("Save Picture As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, !UsePlatformDialogs());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PNG images (*.png)"));
    // Added to a name typed without an extension.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Again in the folder it last saved to; the first time, the file's own.
    QString folder = PictureFolder;
    if (folder.isEmpty() && !Session.Document().CycleFileName.empty())
        folder = QFileInfo(fileaccess::PathText(Session.Document().CycleFileName)).absolutePath();
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    QString name = QStringLiteral("Day");
    if (Weather() >= 0)
        name += QLatin1Char(' ') + QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(Weather())));
    dialog.selectFile(name + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The format is given outright, so the content is PNG even if the user typed another
    // extension.
    QImageWriter writer(path, "png");
    if (writer.write(image)) {
        // Remembered only after a successful write, so a folder that refused the file is not
        // offered next time.
        PictureFolder = QFileInfo(path).absolutePath();
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                    QStringLiteral("Cannot save the picture as \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), writer.errorString()),
                    QMessageBox::Ok, this);
    // The path and the system's message are shown literally; Qt would otherwise guess whether they
    // hold markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
