#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QKeySequence;
class QLineEdit;
class QMenu;
class QPoint;
class QWidget;
class TTimeCycleForm;
struct EditStep;

// Copy and paste of records and weathers, one value for every time of a
// weather, and undo and redo of every change to the document, for the form:
// the shortcuts and the context menus of the lists and the slot controls. The
// document layer builds each change as a step of the form's EditHistory; this
// class asks for them and shows what they did. Every action runs through the
// form's Guard, so a refusal shows in its error box.
class TEditActions : public QObject {
    Q_OBJECT

public:
    explicit TEditActions(TTimeCycleForm &form);

    void CopyRecord();
    void PasteRecord();
    void CopyWeather();
    void PasteWeather();
    void ApplyToDay(int slot);
    void Undo();
    void Redo();

    // What the menus call the step Undo or Redo would take ("Undo paste of
    // RAINY_SF"), or the bare word when there is none.
    [[nodiscard]] QString UndoText() const;
    [[nodiscard]] QString RedoText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddShortcut(const QKeySequence &keys, void (TEditActions::*action)());
    void TimeMenu(const QPoint &pos);
    void WeatherMenu(const QPoint &pos);
    void SlotMenu(int slot, const QPoint &pos);
    void Run(void (TEditActions::*action)());
    void ShowMenu(QWidget *owner, QMenu &menu, const QPoint &pos);
    void AddUndoRedo(QMenu &menu, const QLineEdit *edit);
    void ShowStep(const EditStep &step);
    // The weather the lists have chosen, or -1.
    [[nodiscard]] int ChosenWeather() const;
    [[nodiscard]] bool CanUndo() const;
    // The controls hold values the record on show does not: an edit not yet
    // written back.
    [[nodiscard]] bool PendingEdit() const;

    TTimeCycleForm &Form;
};
