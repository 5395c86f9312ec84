#pragma once

#include "cycledocument.h"
#include "edithistory.h"
#include "modifiedstate.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TTimeCycleForm;
}

class TDayView;
class TEditActions;
class TSlotControls;
class TStatusTexts;

// Caption of the window and of every error box.
inline constexpr const char *ApplicationTitle = "Quorvane";

// The editor's one window: a weather and a time list choose the record on show,
// its 25 values sit in swatches and edit boxes, and the buttons load and save.
//
// The handlers keep their workflow names. They throw what the document throws;
// the window's bindings run each of them through Guard(), which shows the
// error and lets the program carry on.
class TTimeCycleForm : public QWidget {
    Q_OBJECT

public:
    explicit TTimeCycleForm(QWidget *parent = nullptr);
    ~TTimeCycleForm() override;

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent *event) override;

public:
    void FormShow();
    void WComboBoxChange();
    void TimeComboBoxDropDown();
    void Panel1Click() { PickColour(0); }
    void Panel2Click() { PickColour(1); }
    void Panel3Click() { PickColour(2); }
    void Panel4Click() { PickColour(3); }
    void Panel5Click() { PickColour(4); }
    void Panel6Click() { PickColour(5); }
    void Panel7Click() { PickColour(6); }
    void Panel8Click() { PickColour(7); }
    void Panel9Click() { PickColour(8); }
    void Panel10Click() { PickColour(9); }
    void Panel11Click() { PickColour(10); }
    void Panel12Click() { PickColour(11); }
    void Button1Click();
    void Button2Click();
    void Button3Click();

    [[nodiscard]] const CycleDocument &Document() const { return Doc; }
    // Whether Save would write something other than the file holds: the
    // document's lines differ from those the file held when it was loaded or
    // last saved to its own name, or a control holds a value the record on
    // show does not.
    [[nodiscard]] bool IsModified() const { return Modified.IsModified(); }
    // The 25 slots' controls, for features that read or set the values on
    // show; they tell when the user edits one.
    [[nodiscard]] TSlotControls &Slots() { return *SlotControls; }

    // Shows the day view of the weather on show, opening it the first time.
    void OpenDayView();

    QFileDialog OpenDialog1;
    QFileDialog SaveDialog1;
    QColorDialog ColorDlg;

private:
    // Copy, paste, apply to every time, undo and redo work on the record on
    // show and the document as the handlers do.
    friend class TEditActions;

    struct RecordAddress {
        int Weather;
        int Time;
    };

    // Runs a handler; a failure ends it and shows in the error box. Returns
    // whether the handler ran to its end.
    bool Guard(void (TTimeCycleForm::*handler)());
    bool Guard(const std::function<void()> &handler);

    void BindEvents();
    void PickColour(int swatch);
    void LoadDocument(const QString &path);
    void SelectFirstRecord();
    void ShowRecord();
    void WriteBack();
    // The record on show, and the values its line holds; nothing while no
    // record is on show in full.
    void SetShown(std::optional<RecordAddress> address, std::optional<SlotValues> values);
    void UpdateModified();
    // The day view follows the document, and for the record on show the
    // controls as they stand.
    void UpdateDayView();
    // A time chosen in the day view is chosen as in the time list.
    void ChooseTime(int time);

    std::unique_ptr<Ui::TTimeCycleForm> ui;
    TSlotControls *SlotControls = nullptr;
    std::unique_ptr<TStatusTexts> Status;
    TDayView *DayView = nullptr;

    CycleDocument Doc;
    // Every change of Doc's lines since the load, to undo and redo; it also
    // tells whether they still match the file's.
    EditHistory History;
    // The record whose values the controls hold; empty until one has decoded
    // in full, and again after a decode failed part-way.
    std::optional<RecordAddress> Shown;
    TModifiedState Modified;
    bool FormShown = false;
    TEditActions *Edits = nullptr;

    // Where each file dialog opens and the name it offers: the file last
    // confirmed in it; the save dialog's folder is the loaded file's until a
    // copy was saved.
    QString OpenFolder;
    QString OpenName = QStringLiteral("timecyc.dat");
    QString SaveAsFolder;
    QString SaveAsName = QStringLiteral("timecyc.dat");
    QColor ConfirmedColour = Qt::black;
};
