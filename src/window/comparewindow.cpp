/*
 * Shows the session's document against a second one as a grid of weathers by times, with the
 * values of the selected record pair listed below, and copies differences from the second into the
 * first. Changes go out as steps through Session.Apply; the grid, summary and buttons are brought
 * up to date by the session's signals, not by the take commands themselves. Selection runs both
 * ways: picking a cell makes the session choose that record, and a record chosen elsewhere moves
 * the selection. The Choosing flag keeps these two from calling each other in a circle. Commands
 * that change the document run through Guard, which turns an exception into an error box.
 */
#include "comparewindow.h"

#include "dayplacement.h"

#include "applicationtitle.h"
#include "comparisonmodel.h"
#include "cyclecomparison.h"
#include "editorsession.h"
#include "errorbox.h"
#include "fileaccess.h"
#include "recordcodec.h"
#include "recordedits.h"
#include "slotcontrols.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

namespace {

using State = RecordComparison::State;

const QColor Marked(255, 196, 120);

QIcon Swatch(ColourValue colour)
{
    QPixmap swatch(20, 12);
    swatch.fill(ToQColor(colour));
    return {swatch};
}

// Sets the value column of a record pair's row.
void ShowValue(QTreeWidgetItem *item, int column, const SlotValue &value)
{
    if (const auto *colour = std::get_if<ColourValue>(&value)) {
        item->setIcon(column, Swatch(*colour));
        item->setText(column, TextOfBytes(ColorToRgbText(*colour)));
    } else {
        // simplified() turns line breaks and runs of spaces into single spaces, so a value stays
        // on one line; this affects the display alone. The icon is left as it is here, so ShowPair
        // has to clear it first, or a swatch from the last record would remain.
        item->setText(column, VisibleBytes(std::get<std::string>(value)).simplified());
    }
}

} // namespace

// Builds the window without any documents in it; Compare has to be called before there is
// something to show. The connections use this object as their context, so they end with the window
// even though the session lives on.
TCompareWindow::TCompareWindow(EditorSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window), Session(session), Grid(new TComparisonModel(this)),
      Summary(new QLabel(this)), Cells(new QTableView(this)), PairTitle(new QLabel(this)),
      Pair(new QTreeWidget(this)), TakeRecordAction(new QAction(QStringLiteral("Take &Record"), this)),
      TakeSlotAction(new QAction(QStringLiteral("Take &Value"), this)),
      TakeWeatherAction(new QAction(QStringLiteral("Take &Weather"), this)),
      TakeEveryAction(new QAction(QStringLiteral("Take &Every Difference"), this)),
      NextAction(new QAction(QStringLiteral("&Next Difference"), this)),
      PreviousAction(new QAction(QStringLiteral("&Previous Difference"), this)),
      UndoAction(new QAction(QStringLiteral("&Undo"), this)),
      RedoAction(new QAction(QStringLiteral("Re&do"), this))
{
    setObjectName(QStringLiteral("CompareWindow"));
    Summary->setObjectName(QStringLiteral("CompareSummary"));
    Cells->setObjectName(QStringLiteral("CompareGrid"));
    PairTitle->setObjectName(QStringLiteral("PairTitle"));
    Pair->setObjectName(QStringLiteral("RecordPair"));

    Cells->setModel(Grid);
    Cells->setSelectionMode(QAbstractItemView::SingleSelection);
    Cells->setSelectionBehavior(QAbstractItemView::SelectItems);
    Cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then moves on to the next widget instead of walking through the cells.
    Cells->setTabKeyNavigation(false);
    Cells->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The width of a long time name plus some margin. The window's starting width further down is
    // reckoned from this same minimum.
    Cells->horizontalHeader()->setMinimumSectionSize(
        Cells->fontMetrics().horizontalAdvance(QStringLiteral("Midnight")) + 16);
    Cells->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Cells->verticalHeader()->setDefaultSectionSize(Cells->fontMetrics().height() + 6);
    Cells->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    Cells->setContextMenuPolicy(Qt::CustomContextMenu);

    Pair->setColumnCount(3);
    Pair->setRootIsDecorated(false);
    Pair->setUniformRowHeights(true);
    Pair->setSelectionMode(QAbstractItemView::SingleSelection);
    Pair->setContextMenuPolicy(Qt::CustomContextMenu);
    // One row for each entry of SlotTable, in the table's order. ShowPair uses the row number as
    // the index into the values and the differing slots, so the rows must not be sorted or
    // filtered. TakeSlot reads the slot number back from the user data of column 0.
    for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot) {
        auto *item = new QTreeWidgetItem(Pair, {TextOfBytes(SlotCaption(slot))});
        item->setData(0, Qt::UserRole, slot);
    }

    auto *pairBox = new QWidget(this);
    auto *pairLayout = new QVBoxLayout(pairBox);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->addWidget(PairTitle);
    pairLayout->addWidget(Pair);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Cells);
    splitter->addWidget(pairBox);
    splitter->setChildrenCollapsible(false);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    // Has to come before the loop below, which copies the object names that BuildActions gives the
    // actions.
    BuildActions();
    auto *buttons = new QHBoxLayout;
    for (QAction *action : {TakeRecordAction, TakeSlotAction, TakeWeatherAction, TakeEveryAction}) {
        auto *button = new QPushButton(action->text(), this);
        button->setObjectName(action->objectName());
        // The grid keeps the keyboard: its keys are the window's.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // Copies the enabled state but not the text. GridMenu renames two of the actions while its
        // menu is open, and the buttons must keep their captions meanwhile.
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // The selection model is made by setModel, so this connection has to come after it; setting
    // another model later would leave it tied to the old selection.
    connect(Cells->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TCompareWindow::SelectionChanged);
    connect(Cells, &QAbstractItemView::activated, this, [this] { Guard([this] { TakeRecord(); }); });
    connect(Cells->verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int weather) { Guard([this, weather] { TakeWeather(weather); }); });
    connect(Cells->verticalHeader(), &QWidget::customContextMenuRequested, this,
            &TCompareWindow::WeatherMenu);
    connect(Cells, &QWidget::customContextMenuRequested, this, &TCompareWindow::GridMenu);
    connect(Pair, &QTreeWidget::currentItemChanged, this, &TCompareWindow::UpdateActions);
    connect(Pair, &QAbstractItemView::activated, this, [this] { Guard([this] { TakeSlot(); }); });
    connect(Pair, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(TakeSlotAction);
        menu.exec(Pair->viewport()->mapToGlobal(pos));
    });

    connect(&Session, &EditorSession::documentChanged, this, &TCompareWindow::DocumentChanged);
    connect(&Session, &EditorSession::shownChanged, this, &TCompareWindow::FollowShown);
    connect(&Session, &EditorSession::undoStateChanged, this, &TCompareWindow::UpdateActions);
    // A changed file needs SetFiles again, not just a refresh. The other document is copied first,
    // because the model that gives it out is also the one about to take it in. The -1 passed on
    // names no single weather.
    connect(&Session, &EditorSession::fileChanged, this, [this] {
        // Problems name this file; a load may have changed its name.
        Grid->SetFiles(Session.Document(), CycleDocument(Grid->Other()), MineName(), Grid->OtherName());
        DocumentChanged(-1);
    });

    // Wide enough for every time's name, tall enough for every weather and a
    // few values of the pair, within the screen.
    const int width = Cells->verticalHeader()->sizeHint().width()
                      + 8 * Cells->horizontalHeader()->minimumSectionSize() + 40;
    const int height =
        23 * Cells->verticalHeader()->defaultSectionSize() + 10 * (fontMetrics().height() + 8) + 120;
    // At most nine tenths of the free screen area: with 1920 by 1040 available, the window starts
    // no larger than 1728 by 936.
    QSize size(width, height);
    if (const QScreen *screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

void TCompareWindow::BuildActions()
{
    NextAction->setShortcut(QKeySequence(Qt::Key_F8));
    PreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    UndoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    TakeRecordAction->setObjectName(QStringLiteral("TakeRecordButton"));
    TakeSlotAction->setObjectName(QStringLiteral("TakeValueButton"));
    TakeWeatherAction->setObjectName(QStringLiteral("TakeWeatherButton"));
    TakeEveryAction->setObjectName(QStringLiteral("TakeEveryButton"));
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    RedoAction->setObjectName(QStringLiteral("RedoAction"));

    connect(TakeRecordAction, &QAction::triggered, this, [this] { Guard([this] { TakeRecord(); }); });
    connect(TakeSlotAction, &QAction::triggered, this, [this] { Guard([this] { TakeSlot(); }); });
    // With nothing selected this passes -1, which TakeWeather ignores.
    connect(TakeWeatherAction, &QAction::triggered, this,
            [this] { Guard([this] { TakeWeather(Selected().first); }); });
    connect(TakeEveryAction, &QAction::triggered, this, [this] { Guard([this] { TakeEveryDifference(); }); });
    // Stepping needs no Guard of its own: it just moves the selection, and SelectionChanged guards
    // the call to the session that follows from it.
    connect(NextAction, &QAction::triggered, this, [this] { NextDifference(true); });
    connect(PreviousAction, &QAction::triggered, this, [this] { NextDifference(false); });
    connect(UndoAction, &QAction::triggered, this, [this] { Guard([this] { Undo(); }); });
    connect(RedoAction, &QAction::triggered, this, [this] { Guard([this] { Redo(); }); });
    // Adding these to the window makes their shortcuts work without a menu being open, whichever
    // of its widgets has the focus.
    for (QAction *action : {NextAction, PreviousAction, UndoAction, RedoAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

// May be called again on an open window to put another file in place of the last; Placed then
// keeps the window where the user has it. `other` is moved into the model, so it must not be read
// after the first line.
void TCompareWindow::Compare(CycleDocument other, const QString &otherName)
{
    Grid->SetFiles(Session.Document(), std::move(other), MineName(), otherName);
    setWindowTitle(QStringLiteral("Compare: %1 - %2").arg(otherName, QString::fromLatin1(ApplicationTitle)));
    Pair->setHeaderLabels({QStringLiteral("Value"), MineName(), otherName});
    Summary->setText(Grid->Summary());
    if (!Placed) {
        Placed = true;
        // Beside the editor, never over it, so its lists and values stay in
        // sight.
        PlaceBesideParent(this, size(), QSize(480, 400));
    }
    // The search starts at weather -1, time 0, which is what Selected gives for no cell, so the
    // first record is included. Without a difference the session's record is selected, and failing
    // that the first cell, weather 0 at time 1.
    if (const std::optional<CycleComparison::Address> first = Grid->Comparison().NextDifference(-1, 0))
        Select(first->Weather, first->Time);
    else if (const std::optional<RecordAddress> chosen = Session.OnShow().Chosen)
        Select(chosen->Weather, chosen->Time);
    else
        Select(0, 1);
    // Called outright, because selecting a cell that is already current sends no signal, and the
    // pair would go on showing the values of the earlier file.
    ShowPair();
    UpdateActions();
}

// Runs a command and returns whether it finished. Exceptions have to stop here, since Qt does not
// support letting them pass out of a slot into its event loop.
bool TCompareWindow::Guard(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const std::exception &error) {
        ShowErrorBox(this, QString::fromLatin1(ApplicationTitle), error);
        return false;
    }
}

std::pair<int, int> TCompareWindow::Selected() const
{
    const QModelIndex current = Cells->currentIndex();
    if (!current.isValid())
        return {-1, 0};
    // Times count from 1 and columns from 0: column 0 is time 1 and column 7 is time 8. Select
    // makes the opposite step.
    return {current.row(), current.column() + 1};
}

// Moving the current cell calls SelectionChanged before this returns, so the session is asked to
// choose the record too unless Choosing is set.
void TCompareWindow::Select(int weather, int time)
{
    Cells->setCurrentIndex(Grid->index(weather, time - 1));
    Cells->scrollTo(Grid->index(weather, time - 1));
}

void TCompareWindow::SelectionChanged()
{
    // Done even while Choosing is set: the pair and the buttons have to match the new cell,
    // whichever side moved the selection.
    ShowPair();
    UpdateActions();
    if (Choosing)
        return;
    const std::pair<int, int> selected = Selected();
    const int weather = selected.first;
    const int time = selected.second;
    if (weather < 0)
        return;
    // Choosing a record can make the session announce what it shows, and FollowShown must not
    // answer that while the choice is still under way. Guard returns false instead of throwing, so
    // the flag is cleared after a refusal as well. FollowShown below needs it cleared, or it would
    // return at once.
    Choosing = true;
    const bool chosen = Guard([this, weather, time] { Session.Choose(weather, time); });
    Choosing = false;
    // Refused, the editor stays on its record, and so does the selection.
    if (!chosen)
        FollowShown();
}

// The way from the session to the grid. With no record chosen the selection stays where it is.
// Choosing is set around Select so that SelectionChanged does not hand the same record back to the
// session.
void TCompareWindow::FollowShown()
{
    if (Choosing)
        return;
    const std::optional<RecordAddress> chosen = Session.OnShow().Chosen;
    if (!chosen || Selected() == std::pair(chosen->Weather, chosen->Time))
        return;
    Choosing = true;
    Select(chosen->Weather, chosen->Time);
    Choosing = false;
}

void TCompareWindow::DocumentChanged(int weather)
{
    // Refreshed first, because the summary, the pair and the buttons are all read from the
    // comparison it updates.
    Grid->Refresh(Session.Document(), weather);
    Summary->setText(Grid->Summary());
    ShowPair();
    UpdateActions();
}

// Works in two passes: the first empties the rows, the second fills them from both documents. With
// no cell selected it stops after the first, leaving the list blank.
void TCompareWindow::ShowPair()
{
    const std::pair<int, int> selected = Selected();
    const int weather = selected.first;
    const int time = selected.second;
    const int current = Pair->currentItem() != nullptr ? Pair->indexOfTopLevelItem(Pair->currentItem()) : -1;
    for (int slot = 0; slot < Pair->topLevelItemCount(); ++slot) {
        QTreeWidgetItem *item = Pair->topLevelItem(slot);
        for (int column = 1; column <= 2; ++column) {
            item->setText(column, QString());
            item->setIcon(column, QIcon());
        }
        // Reset here so that with no selection there is no row still flagged as differing.
        item->setData(1, Qt::UserRole, false);
        for (int column = 0; column <= 2; ++column) {
            item->setBackground(column, QBrush());
            QFont font = item->font(column);
            font.setBold(false);
            item->setFont(column, font);
        }
    }
    if (weather < 0) {
        PairTitle->clear();
        return;
    }
    const RecordComparison &cell = Grid->Comparison().At(weather, time);
    PairTitle->setText(Grid->Describe(weather, time));
    const ComparedRecord mine = ReadComparedRecord(Session.Document(), weather, time);
    const ComparedRecord theirs = ReadComparedRecord(Grid->Other(), weather, time);
    for (int slot = 0; slot < Pair->topLevelItemCount(); ++slot) {
        QTreeWidgetItem *item = Pair->topLevelItem(slot);
        const auto row = static_cast<std::size_t>(slot);
        // A record that could not be read has a problem text instead of usable values, so its
        // column stays blank while the other side is still shown.
        if (mine.Problem.empty())
            ShowValue(item, 1, mine.Values[row]);
        if (theirs.Problem.empty())
            ShowValue(item, 2, theirs.Values[row]);
        // DifferingSlots is consulted just for a pair of kind Differs. A pair of some other kind
        // gets no marked rows, although UpdateActions may still let the whole record be taken.
        const bool differs = cell.Kind == State::Differs && cell.DifferingSlots[row];
        // Read by the tests and by assistive tools alike.
        item->setData(1, Qt::UserRole, differs);
        if (!differs)
            continue;
        for (int column = 0; column <= 2; ++column) {
            item->setBackground(column, Marked);
            item->setForeground(column, QBrush(Qt::black));
            QFont font = item->font(column);
            font.setBold(true);
            item->setFont(column, font);
        }
    }
    if (current >= 0)
        Pair->setCurrentItem(Pair->topLevelItem(current));
    // Left to the end, since the bold text of differing rows needs more width.
    for (int column = 0; column <= 2; ++column)
        Pair->resizeColumnToContents(column);
}

// Run this after ShowPair, not before: whether the current value can be taken is read from the
// flag ShowPair stores in the row.
void TCompareWindow::UpdateActions()
{
    const CycleComparison &comparison = Grid->Comparison();
    const std::pair<int, int> at = Selected();
    const int weather = at.first;
    const int time = at.second;
    const bool selected = weather >= 0;
    // Tests for anything but Same, so a pair that is neither equal nor comparable value by value
    // can still be taken as a whole.
    const bool differs = selected && comparison.At(weather, time).Kind != State::Same;
    bool weatherDiffers = false;
    // Testing `selected` in the loop condition keeps At from being called with weather -1.
    for (int t = 1; selected && t <= CycleComparison::Times; ++t)
        weatherDiffers = weatherDiffers || comparison.At(weather, t).Kind != State::Same;
    bool slotDiffers = false;
    if (const QTreeWidgetItem *item = Pair->currentItem(); item != nullptr && differs)
        slotDiffers = item->data(1, Qt::UserRole).toBool();
    TakeRecordAction->setEnabled(differs);
    TakeSlotAction->setEnabled(slotDiffers);
    TakeWeatherAction->setEnabled(weatherDiffers);
    const bool any = comparison.DifferingRecords() > 0;
    TakeEveryAction->setEnabled(any);
    NextAction->setEnabled(any);
    PreviousAction->setEnabled(any);
    UndoAction->setEnabled(Session.CanUndo());
    RedoAction->setEnabled(Session.CanRedo());
    UndoAction->setText(Session.CanUndo() ? QStringLiteral("&Undo ") + TextOfBytes(Session.UndoName())
                                          : QStringLiteral("&Undo"));
    RedoAction->setText(Session.CanRedo() ? QStringLiteral("Re&do ") + TextOfBytes(Session.RedoName())
                                          : QStringLiteral("Re&do"));
}

QString TCompareWindow::MineName() const
{
    return QFileInfo(fileaccess::PathText(Session.Document().CycleFileName)).fileName();
}

// Hands the session a function that makes the step from its document; the other document is only
// read. The function refers to local variables, so it must not be kept beyond this call. Errors
// pass to the caller, which is why the connections wrap this in Guard.
void TCompareWindow::TakeRecord()
{
    const std::pair<int, int> selected = Selected();
    const int weather = selected.first;
    const int time = selected.second;
    if (weather < 0)
        return;
    const std::string name = Grid->OtherName().toLatin1().toStdString();
    const CycleDocument &other = Grid->Other();
    Session.Apply([&](const CycleDocument &doc) { return TakeRecordStep(doc, other, name, weather, time); });
}

// Takes one value of the selected record. Activating a row calls this without going through the
// action, so a disabled button does not keep it from running, and the selection is checked here
// again.
void TCompareWindow::TakeSlot()
{
    const std::pair<int, int> selected = Selected();
    const int weather = selected.first;
    const int time = selected.second;
    const QTreeWidgetItem *item = Pair->currentItem();
    if (weather < 0 || item == nullptr)
        return;
    const int slot = item->data(0, Qt::UserRole).toInt();
    const std::string name = Grid->OtherName().toLatin1().toStdString();
    const CycleDocument &other = Grid->Other();
    Session.Apply(
        [&](const CycleDocument &doc) { return TakeSlotStep(doc, other, name, weather, time, slot); });
}

// The weather need not be the selected one, as the row header passes its own. With weather 3, time
// 5 selected and weather 7 taken, the session may move to a record of weather 7; the grid stays at
// 3, 5 and the session is sent back there afterwards.
void TCompareWindow::TakeWeather(int weather)
{
    if (weather < 0)
        return;
    const std::string name = Grid->OtherName().toLatin1().toStdString();
    const CycleDocument &other = Grid->Other();
    const auto selected = Selected();
    // The session shows the record a step names; the selection stays where
    // the user put it, and the editor with it.
    Choosing = true;
    // Caught just to clear the flag, then passed on to the caller's Guard. Left set, it would stop
    // the grid and the editor from following each other from then on.
    try {
        Session.Apply([&](const CycleDocument &doc) { return TakeWeatherStep(doc, other, name, weather); });
    } catch (...) {
        Choosing = false;
        throw;
    }
    Choosing = false;
    // Choosing is already clear, but no circle arises: when the session answers, FollowShown finds
    // the same record selected and returns.
    if (selected.first >= 0 && Session.OnShow().Chosen
        && std::pair(Session.OnShow().Chosen->Weather, Session.OnShow().Chosen->Time) != selected)
        Session.Choose(selected.first, selected.second);
}

// Makes a single step for the whole file instead of one for each record. The selection is held and
// restored as in TakeWeather, since the step may move the session to another record.
void TCompareWindow::TakeEveryDifference()
{
    const std::string name = Grid->OtherName().toLatin1().toStdString();
    const CycleDocument &other = Grid->Other();
    const auto selected = Selected();
    Choosing = true;
    try {
        Session.Apply([&](const CycleDocument &doc) { return TakeEveryDifferenceStep(doc, other, name); });
    } catch (...) {
        Choosing = false;
        throw;
    }
    Choosing = false;
    if (selected.first >= 0 && Session.OnShow().Chosen
        && std::pair(Session.OnShow().Chosen->Weather, Session.OnShow().Chosen->Time) != selected)
        Session.Choose(selected.first, selected.second);
}

// With nothing selected the search starts before the first record. Going through Select lets the
// editor follow to the difference found.
void TCompareWindow::NextDifference(bool forward)
{
    const std::pair<int, int> selected = Selected();
    const int weather = selected.first;
    const int time = selected.second;
    if (const std::optional<CycleComparison::Address> next =
            Grid->Comparison().NextDifference(weather, time, forward))
        Select(next->Weather, next->Time);
}

// The history belongs to the session, so this can also take back a step that was not made in this
// window.
void TCompareWindow::Undo()
{
    Session.Undo();
}

void TCompareWindow::Redo()
{
    Session.Redo();
}

void TCompareWindow::GridMenu(const QPoint &pos)
{
    // A right click selects the cell first, since the actions work on the selection. The session
    // may refuse that choice and the selection then goes back, so the record is read from Selected
    // below and not from this index.
    if (const QModelIndex index = Cells->indexAt(pos); index.isValid())
        Cells->setCurrentIndex(index);
    const std::pair<int, int> selected = Selected();
    const int weather = selected.first;
    const int time = selected.second;
    QMenu menu(this);
    if (weather >= 0) {
        TakeRecordAction->setText(QStringLiteral("Take ") + TextOfBytes(RecordName(weather, time)));
        TakeWeatherAction->setText(QStringLiteral("Take Weather ")
                                   + QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(weather))));
    }
    menu.addAction(TakeRecordAction);
    menu.addAction(TakeWeatherAction);
    menu.addAction(TakeEveryAction);
    menu.addSeparator();
    menu.addAction(NextAction);
    menu.addAction(PreviousAction);
    menu.addSeparator();
    menu.addAction(UndoAction);
    menu.addAction(RedoAction);
    menu.exec(Cells->viewport()->mapToGlobal(pos));
    // exec returns once the menu is closed, so the general names can be put back here.
    TakeRecordAction->setText(QStringLiteral("Take &Record"));
    TakeWeatherAction->setText(QStringLiteral("Take &Weather"));
}

// Works on the row under the pointer and leaves the selection alone. TakeWeatherAction and its
// enabled state belong to the selected row, so the menu gets an action of its own, which goes away
// with it.
void TCompareWindow::WeatherMenu(const QPoint &pos)
{
    const int weather = Cells->verticalHeader()->logicalIndexAt(pos);
    if (weather < 0)
        return;
    QMenu menu(this);
    QAction *take = menu.addAction(QStringLiteral("Take ")
                                   + QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(weather))));
    bool differs = false;
    // Looks through the times of this row, as taking the weather is worth offering when even one
    // of them differs.
    for (int time = 1; time <= CycleComparison::Times; ++time)
        differs = differs || Grid->Comparison().At(weather, time).Kind != State::Same;
    take->setEnabled(differs);
    connect(take, &QAction::triggered, this,
            [this, weather] { Guard([this, weather] { TakeWeather(weather); }); });
    menu.addAction(TakeEveryAction);
    menu.addSeparator();
    menu.addAction(UndoAction);
    menu.addAction(RedoAction);
    menu.exec(Cells->verticalHeader()->viewport()->mapToGlobal(pos));
}
