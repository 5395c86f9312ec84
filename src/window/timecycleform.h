#pragma once

#include "applicationtitle.h"
#include "editorsession.h"
#include "ondemand.h"
#include "recentfiles.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TTimeCycleForm;
}

class TCompanions;
class TEditorActions;
class TRecoveryKeeper;
class TSlotControls;
class TStatusTexts;

// The editor's one window: a weather and a time list choose the record on show,
// its 25 values sit in swatches and edit boxes, and the buttons load and save.
// The editing state is the session's; the window puts its values into the
// controls, hands the user's edits and commands to it, and shows its errors and
// questions.
//
// The handlers keep their workflow names. They throw what the session throws;
// the window's bindings run each of them through Guard(), which shows the
// error and lets the program carry on.
class TTimeCycleForm : public QWidget {
    Q_OBJECT

public:
    explicit TTimeCycleForm(QWidget *parent = nullptr);
    ~TTimeCycleForm() override;

    void setVisible(bool visible) override;
    // Start-up loads this file instead of asking for one (the command line's
    // FILE). Before the window is first shown.
    void StartWith(const QString &file) { StartFile = file; }

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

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

    [[nodiscard]] EditorSession &Session() { return Editing; }
    [[nodiscard]] const CycleDocument &Document() const { return Editing.Document(); }
    // Whether Save would write something other than the file holds.
    [[nodiscard]] bool IsModified() const { return Editing.IsModified(); }
    // The parts below exist once the window has first been shown.
    //
    // The 25 slots' controls, for features that read or set the values on
    // show; they tell when the user edits one.
    [[nodiscard]] TSlotControls &Slots() { return *SlotControls; }
    [[nodiscard]] TEditorActions &Actions() { return *Commands; }

    // The windows beside the editor: the day view, the comparison, About.
    [[nodiscard]] TCompanions &Companion() { return *Companions; }
    void OpenDayView();
    [[nodiscard]] TRecoveryKeeper &Recovery() { return *Keeper; }

    // Loads another file as Load does once a file is chosen, asking first
    // about changes Save would write. Returns whether it loaded.
    bool OpenFile(const QString &path);
    // Whether the document's changes may be set aside (closing the window,
    // loading another file): nothing would be saved, or the user saved or
    // discarded them.
    bool MaySetAside();

    QFileDialog OpenDialog1;
    TOnDemand<QFileDialog> SaveDialog1;
    TOnDemand<QColorDialog> ColorDlg;

private:
    // Runs a handler; a failure ends it and shows in the error box. Returns
    // whether the handler ran to its end.
    bool Guard(const std::function<void()> &handler);
    // Runs a command of the session through Guard; a record it put on show
    // that could not be shown in full is told in the error box.
    bool Run(const std::function<void()> &command);

    // Makes the controls and binds them, once, as the window is first shown.
    void Build();
    void BindEvents();
    void BindActions();
    void PickColour(int swatch);
    // Whether a save may write over the file, after what became of it on disk:
    // another program's changes want the user's word.
    bool MayOverwrite(DiskChange change);
    // The lists, the controls and the status bar take the session's record on
    // show.
    void ShowChosen();
    // A time chosen in the day view is chosen as in the time list.
    void ChooseTime(int time);
    // Loads the file, wherever its name came from: the Open dialog, the
    // command line, a drop, the recent files.
    void LoadFile(const QString &path);
    // A file saved or loaded is the newest of the recent files.
    void Remember(const std::string &path);

    std::unique_ptr<Ui::TTimeCycleForm> ui;
    EditorSession Editing;
    TSlotControls *SlotControls = nullptr;
    TEditorActions *Commands = nullptr;
    std::unique_ptr<TStatusTexts> Status;
    TCompanions *Companions = nullptr;
    TRecoveryKeeper *Keeper = nullptr;
    TRecentFilesMenu *RecentFiles = nullptr;
    QString StartFile;
    bool FormShown = false;
    // Counts the records put on show, so that a command can tell whether it
    // put one there.
    int ShowCount = 0;

    // Where each file dialog opens and the name it offers: the file last
    // confirmed in it; the save dialog's folder is the loaded file's until a
    // copy was saved.
    QString OpenFolder;
    QString OpenName = QStringLiteral("timecyc.dat");
    QString SaveAsFolder;
    QString SaveAsName = QStringLiteral("timecyc.dat");
};
