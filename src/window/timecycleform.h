#pragma once

#include "cycledocument.h"
#include "recordcodec.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <array>
#include <exception>
#include <memory>
#include <optional>

namespace Ui {
class TTimeCycleForm;
}

class QLabel;
class QLineEdit;
class TColourSwatch;
class TElidedLabel;
class TDropDownCombo;

// Caption of the window and of every error box.
inline constexpr const char *ApplicationTitle = "Quorvane";

// The error box's text for a failure: the message, with a full stop added when
// it ends in a character that sorts after '.'.
QString ErrorBoxText(const std::exception &error);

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
    // Whether Save would write something other than the file holds: a
    // write-back has changed a line since the file was loaded or last saved
    // to its own name, or a control holds a value the record on show does not.
    [[nodiscard]] bool IsModified() const { return Modified; }

    QFileDialog OpenDialog1;
    QFileDialog SaveDialog1;
    QColorDialog ColorDlg;

private:
    struct RecordAddress {
        int Weather;
        int Time;
    };

    // Runs a handler; a failure ends it and shows in the error box. Returns
    // whether the handler ran to its end.
    bool Guard(void (TTimeCycleForm::*handler)());

    void BindEvents();
    void PickColour(int swatch);
    std::optional<QString> RunFileDialog(QFileDialog &dialog, QString &lastConfirmed);
    void LoadDocument(const QString &path);
    void SelectFirstRecord();
    void ShowRecord();
    void WriteBack();
    void SetSlotsEnabled(bool enabled);
    void UpdateModified();
    [[nodiscard]] bool ControlsDiffer() const;
    void ShowStatus(const QString &text);
    [[nodiscard]] QString FileStatus() const;
    [[nodiscard]] QString RecordProblem(const RecordAddress &address, const std::exception &error) const;
    // The values the controls hold, each text as bytes; `unfit` is the first
    // slot whose text holds a character that does not fit in one byte, or -1.
    [[nodiscard]] SlotValues ControlValues(int &unfit) const;
    // The same, refusing a text that does not fit in bytes.
    [[nodiscard]] SlotValues ReadSlots() const;
    void ShowSlot(int slot, const SlotValue &value);
    void ClearSlot(int slot);

    std::unique_ptr<Ui::TTimeCycleForm> ui;
    // The control of each row of SlotTable: exactly one of the two is set.
    std::array<TColourSwatch *, 25> SlotSwatch{};
    std::array<QLineEdit *, 25> SlotEdit{};
    std::array<TColourSwatch *, 12> Swatches{};

    CycleDocument Doc;
    // The record whose values the controls hold; empty until one has decoded
    // in full, and again after a decode failed part-way.
    std::optional<RecordAddress> Shown;
    // The values of the record on show, as its line holds them.
    SlotValues ShownValues;
    bool FormShown = false;
    // The document holds lines that differ from the file's.
    bool DocumentChanged = false;
    bool Modified = false;
    TElidedLabel *StatusText = nullptr;
    QLabel *ModifiedText = nullptr;

    QString OpenFileName = QStringLiteral("timecyc.dat");
    QString SaveFileName = QStringLiteral("timecyc.dat");
    QColor ConfirmedColour = Qt::black;
};
