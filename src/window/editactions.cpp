#include "editactions.h"

#include "colourswatch.h"
#include "dropdowncombo.h"
#include "edithistory.h"
#include "errors.h"
#include "recordedits.h"
#include "slotcontrols.h"
#include "timecycleform.h"
#include "ui_timecycleform.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

const QKeySequence UndoKeys(Qt::CTRL | Qt::Key_Z);
const QKeySequence RedoKeys(Qt::CTRL | Qt::Key_Y);
const QKeySequence OtherRedoKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
const QKeySequence CopyRecordKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
const QKeySequence PasteRecordKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
const QKeySequence CopyWeatherKeys(Qt::CTRL | Qt::ALT | Qt::Key_C);
const QKeySequence PasteWeatherKeys(Qt::CTRL | Qt::ALT | Qt::Key_V);

// Records travel as the file's bytes, each the character with the same
// number, as in the edit boxes.
QString FromBytes(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ClipboardBytes()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        throw EditError("Clipboard: holds a character that does not fit in one byte");
    return text.toLatin1().toStdString();
}

QString Named(const char *verb, const std::string &step)
{
    return QString::fromLatin1(verb) + QLatin1Char(' ') + FromBytes(step);
}

} // namespace

TEditActions::TEditActions(TTimeCycleForm &form) : QObject(&form), Form(form)
{
    AddShortcut(CopyRecordKeys, &TEditActions::CopyRecord);
    AddShortcut(PasteRecordKeys, &TEditActions::PasteRecord);
    AddShortcut(CopyWeatherKeys, &TEditActions::CopyWeather);
    AddShortcut(PasteWeatherKeys, &TEditActions::PasteWeather);
    AddShortcut(UndoKeys, &TEditActions::Undo);
    AddShortcut(RedoKeys, &TEditActions::Redo);
    AddShortcut(OtherRedoKeys, &TEditActions::Redo);

    TDropDownCombo *times = Form.ui->TimeComboBox;
    times->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(times, &QWidget::customContextMenuRequested, this, &TEditActions::TimeMenu);
    TDropDownCombo *weathers = Form.ui->WComboBox;
    weathers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(weathers, &QWidget::customContextMenuRequested, this, &TEditActions::WeatherMenu);
    for (int slot = 0; slot < static_cast<int>(SlotTable.size()); ++slot) {
        QWidget *control = Form.SlotControls->Control(slot);
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this,
                [this, slot](const QPoint &pos) { SlotMenu(slot, pos); });
        if (QLineEdit *edit = Form.SlotControls->Edit(slot))
            edit->installEventFilter(this);
    }
}

void TEditActions::TimeMenu(const QPoint &pos)
{
    QMenu menu;
    menu.addAction(QStringLiteral("&Copy record"), CopyRecordKeys, this,
                   [this] { Run(&TEditActions::CopyRecord); })
        ->setEnabled(Form.ui->TimeComboBox->currentIndex() >= 0);
    menu.addAction(QStringLiteral("&Paste record"), PasteRecordKeys, this,
                   [this] { Run(&TEditActions::PasteRecord); })
        ->setEnabled(Form.Shown.has_value());
    ShowMenu(Form.ui->TimeComboBox, menu, pos);
}

void TEditActions::WeatherMenu(const QPoint &pos)
{
    QMenu menu;
    const bool chosen = ChosenWeather() >= 0;
    menu.addAction(QStringLiteral("&Copy weather"), CopyWeatherKeys, this,
                   [this] { Run(&TEditActions::CopyWeather); })
        ->setEnabled(chosen);
    menu.addAction(QStringLiteral("&Paste weather"), PasteWeatherKeys, this,
                   [this] { Run(&TEditActions::PasteWeather); })
        ->setEnabled(chosen);
    ShowMenu(Form.ui->WComboBox, menu, pos);
}

void TEditActions::SlotMenu(int slot, const QPoint &pos)
{
    // An edit box keeps its own entries for its text.
    QLineEdit *edit = Form.SlotControls->Edit(slot);
    std::unique_ptr<QMenu> menu(edit != nullptr ? edit->createStandardContextMenu() : new QMenu);
    if (edit != nullptr)
        menu->addSeparator();
    const QString weather =
        Form.Shown ? FromBytes(WeatherTable.at(static_cast<std::size_t>(Form.Shown->Weather))) : QString();
    menu->addAction(QStringLiteral("&Apply to every time of ") + weather, this,
                    [this, slot] { Form.Guard([this, slot] { ApplyToDay(slot); }); })
        ->setEnabled(Form.Shown.has_value());
    ShowMenu(Form.SlotControls->Control(slot), *menu, pos);
}

void TEditActions::AddShortcut(const QKeySequence &keys, void (TEditActions::*action)())
{
    auto *shortcut = new QAction(this);
    shortcut->setShortcut(keys);
    shortcut->setShortcutContext(Qt::WindowShortcut);
    connect(shortcut, &QAction::triggered, this, [this, action] { Run(action); });
    Form.addAction(shortcut);
}

void TEditActions::Run(void (TEditActions::*action)())
{
    Form.Guard([this, action] { (this->*action)(); });
}

void TEditActions::AddUndoRedo(QMenu &menu, const QLineEdit *edit)
{
    menu.addSeparator();
    QAction *undo = menu.addAction(UndoText(), this, [this] { Run(&TEditActions::Undo); });
    undo->setEnabled(CanUndo());
    QAction *redo = menu.addAction(RedoText(), this, [this] { Run(&TEditActions::Redo); });
    redo->setEnabled(Form.History.CanRedo() && !PendingEdit());
    // In an edit box the keys go to its own typing first; they are shown
    // where they would reach the document.
    if (edit == nullptr || !edit->isUndoAvailable())
        undo->setShortcut(UndoKeys);
    if (edit == nullptr || !edit->isRedoAvailable())
        redo->setShortcut(RedoKeys);
}

void TEditActions::ShowMenu(QWidget *owner, QMenu &menu, const QPoint &pos)
{
    AddUndoRedo(menu, qobject_cast<QLineEdit *>(owner));
    for (QAction *action : menu.actions())
        action->setShortcutVisibleInContextMenu(true);
    menu.exec(owner->mapToGlobal(pos));
}

// Typing in an edit box is the box's to undo as long as it has any; after
// that, and everywhere else, the keys undo and redo the document's steps. A
// line edit would otherwise claim them even with nothing of its own to undo.
bool TEditActions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(key->keyCombination());
    const bool undo = pressed == UndoKeys;
    const bool redo = pressed == RedoKeys || pressed == OtherRedoKeys;
    if (edit == nullptr || (!undo && !redo))
        return false;
    const bool own = undo ? edit->isUndoAvailable() : edit->isRedoAvailable();
    if (event->type() == QEvent::ShortcutOverride) {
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
        return true;
    }
    return false;
}

bool TEditActions::PendingEdit() const
{
    if (!Form.Shown || !Form.Modified.ShownValues())
        return false;
    int unfit = -1;
    const SlotValues values = Form.SlotControls->Values(unfit);
    return unfit >= 0 || !SameRecord(values, *Form.Modified.ShownValues());
}

int TEditActions::ChosenWeather() const
{
    return Form.ui->WComboBox->currentIndex();
}

bool TEditActions::CanUndo() const
{
    // What the controls hold beyond the record is written back first, and is
    // then the step undone.
    return Form.History.CanUndo() || (PendingEdit());
}

QString TEditActions::UndoText() const
{
    if (PendingEdit())
        return Named("&Undo", "edit of " + RecordName(Form.Shown->Weather, Form.Shown->Time));
    if (Form.History.CanUndo())
        return Named("&Undo", Form.History.NextUndo().Name);
    return QStringLiteral("&Undo");
}

QString TEditActions::RedoText() const
{
    if (Form.History.CanRedo() && !PendingEdit())
        return Named("&Redo", Form.History.NextRedo().Name);
    return QStringLiteral("&Redo");
}

void TEditActions::CopyRecord()
{
    const int weather = ChosenWeather();
    const int time = Form.ui->TimeComboBox->currentIndex() + 1;
    if (weather < 0 || time < 1)
        return;
    Form.WriteBack();
    QGuiApplication::clipboard()->setText(FromBytes(RecordText(Form.Doc, weather, time)));
}

void TEditActions::PasteRecord()
{
    if (!Form.Shown)
        return;
    const SlotValues values =
        ParseRecordText(Form.Doc, Form.Shown->Weather, Form.Shown->Time, ClipboardBytes());
    // As if typed: the record counts as edited, and goes into the document at
    // its next write-back.
    Form.SlotControls->SetValues(values);
}

void TEditActions::CopyWeather()
{
    const int weather = ChosenWeather();
    if (weather < 0)
        return;
    Form.WriteBack();
    QGuiApplication::clipboard()->setText(FromBytes(WeatherText(Form.Doc, weather)));
}

void TEditActions::PasteWeather()
{
    const int weather = ChosenWeather();
    if (weather < 0)
        return;
    const std::string text = ClipboardBytes();
    Form.WriteBack();
    EditStep step = PasteWeatherStep(Form.Doc, weather, text);
    if (step.Lines.empty())
        return;
    Form.History.Apply(Form.Doc, std::move(step));
    ShowStep(Form.History.NextUndo());
}

void TEditActions::ApplyToDay(int slot)
{
    if (!Form.Shown)
        return;
    const SlotValue value = Form.SlotControls->Value(slot);
    Form.History.Apply(Form.Doc, ApplyToDayStep(Form.Doc, Form.Shown->Weather, slot, value));
    // The record on show holds the value now; what else its controls hold
    // stays theirs, to be written back as usual.
    SlotValues shown = *Form.Modified.ShownValues();
    shown[static_cast<std::size_t>(slot)] = value;
    Form.Modified.SetShownValues(shown);
    Form.UpdateModified();
    // The other seven times changed too.
    Form.UpdateDayView();
}

void TEditActions::Undo()
{
    Form.WriteBack();
    if (Form.History.CanUndo())
        ShowStep(Form.History.Undo(Form.Doc));
}

void TEditActions::Redo()
{
    // An edit still in the controls is newer than any step undone before it.
    if (!Form.History.CanRedo() || (PendingEdit()))
        return;
    ShowStep(Form.History.Redo(Form.Doc));
}

// The record the step changed goes on show, as if chosen in the lists; a step
// over a whole weather keeps the time on show. Nothing is written back: the
// controls' values belong to the lines before the step.
void TEditActions::ShowStep(const EditStep &step)
{
    TDropDownCombo *times = Form.ui->TimeComboBox;
    const int time = step.Time > 0 ? step.Time : std::max(times->currentIndex() + 1, 1);
    Form.SetShown(std::nullopt, std::nullopt);
    Form.ui->WComboBox->setCurrentIndex(step.Weather);
    times->setCurrentIndex(time - 1);
    Form.ShowRecord();
}
