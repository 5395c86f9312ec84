/*
 * Makes the editor window's commands as actions, offers them in context menus and carries the edit
 * commands to the session. State flows in through two session signals, which refresh what is
 * enabled and how it is worded; commands flow out from a triggered action through the caller's
 * `run` to the session, with results going to the clipboard or the slot controls. AttachMenus and
 * BindEdits add connections each time they run, so each is to be called once. The slot a context
 * menu was opened on travels in the data of ApplyToDayAction. The event filter decides, key by
 * key, whether undo and redo belong to an edit box or to the document.
 */
#include "editoractions.h"

#include "bytetext.h"
#include "editorsession.h"
#include "errors.h"
#include "slotcontrols.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace {

// These three serve both as the shortcuts of the actions and as what eventFilter compares a key
// press with, so the two cannot drift apart.
const QKeySequence UndoKeys(Qt::CTRL | Qt::Key_Z);
const QKeySequence RedoKeys(Qt::CTRL | Qt::Key_Y);
const QKeySequence OtherRedoKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);

// With "&Undo" and a step called "paste of RAINY_SF" this gives "&Undo paste of RAINY_SF"; an
// empty step name gives the bare verb, with no trailing space.
QString Named(const QString &verb, const std::string &step)
{
    if (step.empty())
        return verb;
    return verb + QLatin1Char(' ') + TextOfBytes(step);
}

// What the clipboard holds, as the bytes a record line is made of.
std::string ClipboardBytes()
{
    const QString text = QGuiApplication::clipboard()->text();
    // Refused before the conversion, so no altered text reaches the session. The exception leaves
    // through the `run` given to BindEdits.
    if (!FitsInBytes(text))
        throw EditError("Clipboard: holds a character that does not fit in one byte");
    return BytesOfText(text);
}

void ShowMenu(QMenu &menu, QWidget *owner, const QPoint &pos)
{
    // Some platforms hide shortcuts in context menus unless each action asks for them.
    for (QAction *action : menu.actions())
        action->setShortcutVisibleInContextMenu(true);
    // `pos` is relative to the owner. exec() returns only once the menu has closed, which lets
    // ShowSlotMenu pass a menu that it deletes afterwards.
    menu.exec(owner->mapToGlobal(pos));
}

} // namespace

// The window is this object's parent and this object is the parent of the actions, so nothing here
// is deleted by hand. ApplyToDayAction starts without a text because UpdateEdits writes it before
// the constructor ends.
TEditorActions::TEditorActions(EditorSession &session, QWidget *window)
    : QObject(window), Session(session), LoadAction(Make(QStringLiteral("&Load"), window)),
      SaveAction(Make(QStringLiteral("&Save"), window)),
      SaveAsAction(Make(QStringLiteral("Save &As"), window)),
      CopyRecordAction(Make(QStringLiteral("&Copy record"), window)),
      PasteRecordAction(Make(QStringLiteral("&Paste record"), window)),
      CopyWeatherAction(Make(QStringLiteral("&Copy weather"), window)),
      PasteWeatherAction(Make(QStringLiteral("&Paste weather"), window)),
      ApplyToDayAction(Make(QString(), window)), UndoAction(Make(QStringLiteral("&Undo"), window)),
      RedoAction(Make(QStringLiteral("&Redo"), window)), DayViewAction(Make(QStringLiteral("&Day"), window)),
      CompareAction(Make(QStringLiteral("&Compare"), window)),
      AboutAction(Make(QStringLiteral("About Quorvane"), window))
{
    CopyRecordAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    PasteRecordAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    CopyWeatherAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    PasteWeatherAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    UndoAction->setShortcut(UndoKeys);
    // The first key is the one menus show; the second works just the same.
    RedoAction->setShortcuts({RedoKeys, OtherRedoKeys});
    DayViewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    CompareAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    AboutAction->setShortcut(QKeySequence::HelpContents);

    connect(&Session, &EditorSession::shownChanged, this, &TEditorActions::UpdateEdits);
    connect(&Session, &EditorSession::undoStateChanged, this, &TEditorActions::UpdateUndo);
    // The signals report later changes only, so the first state is read here.
    UpdateEdits();
    UpdateUndo();
}

// Runs from the member initialisers, so it may use its arguments and the QObject base, but no
// action member that is set after the one being made.
QAction *TEditorActions::Make(const QString &text, QWidget *window)
{
    auto *action = new QAction(text, this);
    // Shortcuts reach the window whichever of its controls has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only while its action is on a widget. Adding it does not hand over
    // ownership.
    window->addAction(action);
    return action;
}

void TEditorActions::UpdateEdits()
{
    CopyRecordAction->setEnabled(Session.CanCopyRecord());
    PasteRecordAction->setEnabled(Session.CanPasteRecord());
    CopyWeatherAction->setEnabled(Session.CanCopyWeather());
    PasteWeatherAction->setEnabled(Session.CanPasteWeather());
    ApplyToDayAction->setEnabled(Session.CanApplyToDay());
    const std::optional<RecordAddress> &chosen = Session.OnShow().Chosen;
    // With no record chosen the text stops after "of ".
    ApplyToDayAction->setText(
        QStringLiteral("&Apply to every time of ")
        + (chosen ? QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(chosen->Weather)))
                  : QString()));
}

void TEditorActions::UpdateUndo()
{
    UndoAction->setEnabled(Session.CanUndo());
    UndoAction->setText(Named(QStringLiteral("&Undo"), Session.UndoName()));
    RedoAction->setEnabled(Session.CanRedo());
    RedoAction->setText(Named(QStringLiteral("&Redo"), Session.RedoName()));
}

void TEditorActions::AttachMenus(QComboBox *weathers, QComboBox *times, TSlotControls &controls)
{
    TimeMenu = new QMenu(times);
    TimeMenu->addActions({CopyRecordAction, PasteRecordAction});
    WeatherMenu = new QMenu(weathers);
    WeatherMenu->addActions({CopyWeatherAction, PasteWeatherAction});
    for (QMenu *menu : {TimeMenu, WeatherMenu}) {
        menu->addSeparator();
        menu->addActions({UndoAction, RedoAction});
    }
    // One menu serves all slots without an edit box, so it belongs to the window and not to any
    // one control.
    SwatchMenu = new QMenu(times->window());
    SwatchMenu->addActions({ApplyToDayAction});
    SwatchMenu->addSeparator();
    SwatchMenu->addActions({UndoAction, RedoAction});

    times->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(times, &QWidget::customContextMenuRequested, this,
            [this, times](const QPoint &pos) { ShowMenu(*TimeMenu, times, pos); });
    weathers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(weathers, &QWidget::customContextMenuRequested, this,
            [this, weathers](const QPoint &pos) { ShowMenu(*WeatherMenu, weathers, pos); });
    for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot) {
        QWidget *control = controls.Control(slot);
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, &controls, slot](const QPoint &pos) { ShowSlotMenu(controls, slot, pos); });
        // Slots without an edit box have no typing of their own to undo, so they need no filter.
        if (QLineEdit *edit = controls.Edit(slot))
            edit->installEventFilter(this);
    }
}

void TEditorActions::BindEdits(TSlotControls &controls,
                               const std::function<void(const std::function<void()> &)> &run)
{
    // Copies `run` and the command into the connection, since both parameters are gone by the time
    // the action fires. `controls` is captured by reference below and has to outlive these
    // connections.
    const auto bind = [this, run](QAction *action, const std::function<void()> &command) {
        connect(action, &QAction::triggered, this, [run, command] { run(command); });
    };
    bind(CopyRecordAction, [this] {
        // An empty result leaves the clipboard as it was.
        if (const std::string text = Session.CopyRecord(); !text.empty())
            QGuiApplication::clipboard()->setText(TextOfBytes(text));
    });
    bind(PasteRecordAction, [this, &controls] {
        // Into the controls, as if typed.
        const SlotValues values = Session.PasteRecord(ClipboardBytes());
        // Not reached if reading the clipboard throws, so the controls then keep their values.
        controls.ShowValues(values, static_cast<int>(values.size()));
    });
    bind(CopyWeatherAction, [this] {
        if (const std::string text = Session.CopyWeather(); !text.empty())
            QGuiApplication::clipboard()->setText(TextOfBytes(text));
    });
    bind(PasteWeatherAction, [this] { Session.PasteWeather(ClipboardBytes()); });
    // The slot is read when the action fires. Unset data would read as 0, a real slot, so
    // ShowSlotMenu must have set it first.
    bind(ApplyToDayAction, [this] { Session.ApplyToDay(ApplyToDayAction->data().toInt()); });
    bind(UndoAction, [this] { Session.Undo(); });
    bind(RedoAction, [this] { Session.Redo(); });
}

void TEditorActions::ShowSlotMenu(TSlotControls &controls, int slot, const QPoint &pos)
{
    // Set before either menu opens, because all slots share this action: a menu opened on slot 5
    // leaves 5 here for the command to read.
    ApplyToDayAction->setData(slot);
    QLineEdit *edit = controls.Edit(slot);
    if (edit == nullptr) {
        ShowMenu(*SwatchMenu, controls.Control(slot), pos);
        return;
    }
    // An edit box keeps its own entries for its text. Its Undo and Redo are
    // its own while it has typing to take back or do again, and the
    // document's after that: one of each, as the keys do.
    const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    // actions() returns a copy of the list, so the menu can be changed inside the loop. Entries
    // are known by object name, as their visible text is translated. A box with typing to take
    // back but none to do again keeps its own Undo and gets the document's Redo.
    for (QAction *own : menu->actions()) {
        const QString name = own->objectName();
        if (name == QLatin1String("edit-undo") && !edit->isUndoAvailable()) {
            // Inserted before the old entry is removed, since that entry marks the place. The menu
            // does not own the shared action, which outlives it.
            menu->insertAction(own, UndoAction);
            menu->removeAction(own);
        } else if (name == QLatin1String("edit-redo") && !edit->isRedoAvailable()) {
            menu->insertAction(own, RedoAction);
            menu->removeAction(own);
        }
    }
    menu->addSeparator();
    menu->addAction(ApplyToDayAction);
    ShowMenu(*menu, edit, pos);
}

// Typing in an edit box is the box's to undo as long as it has any; after
// that, and everywhere else, the keys undo and redo the document's steps. A
// line edit would otherwise claim them even with nothing of its own to undo.
bool TEditorActions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Both event types let through above are key events, which makes this cast valid.
    const auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(key->keyCombination());
    const bool undo = pressed == UndoKeys;
    const bool redo = pressed == RedoKeys || pressed == OtherRedoKeys;
    if (edit == nullptr || (!undo && !redo))
        return false;
    const bool own = undo ? edit->isUndoAvailable() : edit->isRedoAvailable();
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt sends this event before it looks for a shortcut. Accepted, the key comes back as a
        // KeyPress for the box; ignored and stopped here, it goes on to the window's action.
        // Ctrl+Z in a box with nothing typed takes the second way.
        event->setAccepted(own);
        return !own;
    }
    // The platform may not count these keys as the box's own undo or redo
    // (Ctrl+Y outside Windows); they are, while it has something to redo.
    if (own && !key->matches(undo ? QKeySequence::Undo : QKeySequence::Redo)) {
        if (undo)
            edit->undo();
        else
            edit->redo();
        // Stops the box from handling the same key again.
        return true;
    }
    // The box handles the key itself when the platform already counts it as undo or redo.
    return false;
}
