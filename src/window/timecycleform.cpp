#include "timecycleform.h"

#include "bytetext.h"
#include "colourswatch.h"
#include "companions.h"
#include "dialogfocus.h"
#include "dropdowncombo.h"
#include "editoractions.h"
#include "errorbox.h"
#include "errors.h"
#include "fileaccess.h"
#include "filedialogs.h"
#include "filedrop.h"
#include "formfont.h"
#include "formlook.h"
#include "platformdialogs.h"
#include "recoverykeeper.h"
#include "slotcontrols.h"
#include "statustexts.h"
#include "ui_timecycleform.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>

#include <array>
#include <string>

namespace {

// A single fixed border with minimise and close but no maximise. The form's
// equal minimum and maximum sizes keep a window manager from resizing it;
// Windows needs the fixed-size dialog border besides, or its border still
// drags (other platforms ignore that hint).
constexpr Qt::WindowFlags WindowButtons = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The window's place on screen and size, as its Designer description gives
// them.
constexpr QRect FormPlace(184, 100, 587, 504);

} // namespace

TTimeCycleForm::TTimeCycleForm(QWidget *parent)
    : QWidget(parent, WindowButtons), OpenDialog1(this),
      SaveDialog1(this, [](QFileDialog &dialog) { SetUpFileDialog(dialog, QFileDialog::AcceptSave); }),
      ColorDlg(this,
               [](QColorDialog &dialog) {
                   dialog.setOption(QColorDialog::DontUseNativeDialog, !UsePlatformDialogs());
               }),
      ui(std::make_unique<Ui::TTimeCycleForm>()), Editing(this)
{
    // Until it is first shown the window is only what the start-up dialog
    // needs: its place, which the dialog centres on, and the dialog itself.
    // The controls follow in Build(). Placed by its frame, as a window is
    // moved.
    move(FormPlace.topLeft());
    resize(FormPlace.size());
    SetUpFileDialog(OpenDialog1, QFileDialog::AcceptOpen);
    OpenFolder = StartFolder();
}

// The controls cost start-up two and a half milliseconds, most of it loading
// the form's own font, which every edit box lays its text out in as it is
// made. None of them shows before the start-up dialog has closed, so they
// wait until then instead of keeping the dialog off the screen.
void TTimeCycleForm::Build()
{
    if (Status)
        return;
    ProvideFormFont();
    ui->setupUi(this);
    DressForm(*ui);

    Status = std::make_unique<TStatusTexts>(ui->StatusBar);
    Status->Show(TStatusTexts::FileStatus(Document()));
    SlotControls = new TSlotControls(this);
    SlotControls->SetEnabled(false);
    Commands = new TEditorActions(Editing, this);
    Commands->AttachMenus(ui->WComboBox, ui->TimeComboBox, *SlotControls);
    // The day view, the comparison and About open from the right end of the
    // status bar.
    Companions =
        new TCompanions(Editing, this, ui->StatusBar, *Commands, [this](int time) { ChooseTime(time); });

    BindEvents();
    BindActions();

    Keeper = new TRecoveryKeeper(Editing, this);
    // Connected after the commands' own bindings, so it runs once the step
    // is done.
    Keeper->WriteAfter(Commands->Undo());
    Keeper->WriteAfter(Commands->Redo());
    connect(Keeper, &TRecoveryKeeper::message, this, [this](const QString &text) { Status->Show(text); });

    // The files last loaded or saved, from the Load button's context menu.
    RecentFiles = new TRecentFilesMenu(ui->Button1);
    connect(RecentFiles, &TRecentFilesMenu::chosen, this, &TTimeCycleForm::OpenFile);

    // A file dropped anywhere on the window loads as Load would load it.
    connect(new TFileDrop(this), &TFileDrop::fileDropped, this,
            [this](const QString &path) { OpenFile(path); });
}

TTimeCycleForm::~TTimeCycleForm() = default;

void TTimeCycleForm::BindEvents()
{
    for (TDropDownCombo *list : {ui->WComboBox, ui->TimeComboBox}) {
        // Only the user's own choice counts as a change; selecting rows from
        // here fires nothing.
        connect(list, &QComboBox::activated, this, [this] { Run([this] { WComboBoxChange(); }); });
        connect(list, &TDropDownCombo::dropDown, this, [this, list] {
            if (!Guard([this] { TimeComboBoxDropDown(); }))
                list->RefuseDropDown();
        });
    }

    using Handler = void (TTimeCycleForm::*)();
    const std::array<Handler, 12> panelClicks = {
        &TTimeCycleForm::Panel1Click,  &TTimeCycleForm::Panel2Click,  &TTimeCycleForm::Panel3Click,
        &TTimeCycleForm::Panel4Click,  &TTimeCycleForm::Panel5Click,  &TTimeCycleForm::Panel6Click,
        &TTimeCycleForm::Panel7Click,  &TTimeCycleForm::Panel8Click,  &TTimeCycleForm::Panel9Click,
        &TTimeCycleForm::Panel10Click, &TTimeCycleForm::Panel11Click, &TTimeCycleForm::Panel12Click,
    };
    for (std::size_t n = 0; n < panelClicks.size(); ++n) {
        const Handler click = panelClicks[n];
        connect(SlotControls->Swatch(TSlotControls::ColourSlot(static_cast<int>(n))), &TColourSwatch::clicked,
                this, [this, click] { Guard([this, click] { (this->*click)(); }); });
    }

    // Modified shows with the first character typed, not only once the record
    // is written back.
    connect(SlotControls, &TSlotControls::edited, this, [this] {
        int unfit = -1;
        const SlotValues values = SlotControls->Values(unfit);
        Editing.SetControlValues(values, unfit);
    });

    connect(&Editing, &EditorSession::shownChanged, this, &TTimeCycleForm::ShowChosen);
    connect(&Editing, &EditorSession::modifiedChanged, this,
            [this](bool modified) { Status->ShowModified(modified); });
    connect(&Editing, &EditorSession::fileChanged, this,
            [this] { Status->ShowDiskChange(DiskChange::Unchanged); });
    // An edit makes an earlier "Saved ..." untrue.
    const auto edited = [this] { Status->Show(TStatusTexts::FileStatus(Document())); };
    connect(&Editing, &EditorSession::controlsChanged, this, edited);
    connect(&Editing, &EditorSession::documentChanged, this, edited);

    connect(ui->Button1, &QPushButton::clicked, Commands->Load(), &QAction::trigger);
    connect(ui->Button2, &QPushButton::clicked, Commands->Save(), &QAction::trigger);
    connect(ui->Button3, &QPushButton::clicked, Commands->SaveAs(), &QAction::trigger);
}

void TTimeCycleForm::BindActions()
{
    const auto bind = [this](QAction *action, const std::function<void()> &command) {
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    };
    bind(Commands->Load(), [this] { Button1Click(); });
    bind(Commands->Save(), [this] { Button2Click(); });
    bind(Commands->SaveAs(), [this] { Button3Click(); });
    Commands->BindEdits(*SlotControls, [this](const std::function<void()> &command) { Run(command); });
    connect(Commands->DayView(), &QAction::triggered, Companions, &TCompanions::OpenDayView);
    bind(Commands->Compare(), [this] { Companions->OpenComparison(); });
    connect(Commands->About(), &QAction::triggered, Companions, &TCompanions::ShowAbout);
}

bool TTimeCycleForm::Guard(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        ShowErrorBox(this, QString::fromLatin1(ApplicationTitle), error);
        // The user mends a refused value next: its box takes the focus with
        // the value selected, so typing replaces it.
        if (const auto *refused = dynamic_cast<const FieldValueError *>(&error);
            refused != nullptr && refused->Slot() >= 0) {
            if (QLineEdit *edit = SlotControls->Edit(refused->Slot())) {
                // Without a window manager nothing hands the activation back
                // from the closed box.
                activateWindow();
                edit->setFocus(Qt::OtherFocusReason);
                edit->selectAll();
            }
        }
        return false;
    }
}

bool TTimeCycleForm::Run(const std::function<void()> &command)
{
    return Guard([this, &command] {
        const int shows = ShowCount;
        command();
        const RecordOnShow &shown = Editing.OnShow();
        if (ShowCount != shows && !shown.Problem.empty())
            throw QuorvaneError(shown.Problem);
    });
}

// Start-up belongs before the window appears: the open dialog, and any error
// box, come first, and the window shows afterwards whatever happened. A
// showEvent() would come too late for that, as the window is already on its way
// to the screen then, and having main() run it would leave a form that is not
// whole until someone remembers the extra call.
void TTimeCycleForm::setVisible(bool visible)
{
    if (visible && !FormShown) {
        FormShown = true;
        Run([this] { FormShow(); });
        // Also when start-up failed before the controls were built.
        Build();
    }
    QWidget::setVisible(visible);
}

void TTimeCycleForm::FormShow()
{
    Editing.Reset();
    std::optional<QString> path = StartFile;
    if (!StartFile.isEmpty()) {
        // Load's dialog opens where the file is, offering it, as if it had
        // been chosen there.
        const QFileInfo named(StartFile);
        if (named.absoluteDir().exists())
            OpenFolder = named.absolutePath();
        OpenName = named.fileName();
    } else {
        path = RunFileDialog(OpenDialog1, OpenFolder, OpenName);
    }
    Build();
    // A cancelled dialog leaves no name; the load reports that as it reports
    // any file it cannot open.
    LoadFile(path.value_or(QString()));
}

void TTimeCycleForm::WComboBoxChange()
{
    // The record on show is stored before another replaces it, whichever way
    // the selection moved: by the opened list, the keyboard or the wheel.
    try {
        Editing.Choose(ui->WComboBox->currentIndex(), ui->TimeComboBox->currentIndex() + 1);
    } catch (...) {
        // The edits were refused; the user stays on their record to mend them.
        if (const std::optional<RecordAddress> &chosen = Editing.OnShow().Chosen) {
            ui->WComboBox->setCurrentIndex(chosen->Weather);
            ui->TimeComboBox->setCurrentIndex(chosen->Time - 1);
        }
        throw;
    }
}

void TTimeCycleForm::TimeComboBoxDropDown()
{
    Editing.WriteBack();
}

void TTimeCycleForm::Button1Click()
{
    if (!MaySetAside())
        return;
    const std::optional<QString> path = RunFileDialog(OpenDialog1, OpenFolder, OpenName);
    if (!path)
        return;
    LoadFile(*path);
}

void TTimeCycleForm::LoadFile(const QString &path)
{
    Editing.Load(fileaccess::PathBytes(path));
    Remember(Document().CycleFileName);
    Keeper->Offer(this);
}

void TTimeCycleForm::Remember(const std::string &path)
{
    RecentFiles->Add(fileaccess::PathText(path));
}

bool TTimeCycleForm::OpenFile(const QString &path)
{
    return MaySetAside() && Run([this, &path] { LoadFile(path); });
}

bool TTimeCycleForm::MaySetAside()
{
    if (!IsModified())
        return true;
    switch (
        AskSaveChanges(this, QString::fromLatin1(ApplicationTitle), TStatusTexts::FileStatus(Document()))) {
    case UnsavedAnswer::Discard:
        Keeper->Discard();
        return true;
    case UnsavedAnswer::Cancel:
        return false;
    case UnsavedAnswer::Save:
        break;
    }
    // The normal Save, with its questions and errors; what it did not write
    // is still there to lose.
    return Run([this] { Button2Click(); }) && !IsModified();
}

void TTimeCycleForm::closeEvent(QCloseEvent *event)
{
    if (MaySetAside())
        event->accept();
    else
        event->ignore();
}

void TTimeCycleForm::Button2Click()
{
    // Whatever happens now, an earlier save's message no longer holds.
    Status->Show(TStatusTexts::FileStatus(Document()));
    DiskChange found = DiskChange::Unchanged;
    const bool saved = Editing.Save([this, &found](DiskChange change) {
        found = change;
        return MayOverwrite(change);
    });
    if (!saved)
        return;
    Remember(Document().CycleFileName);
    const QString path = TStatusTexts::FileStatus(Document());
    Status->Show(found == DiskChange::Deleted
                     ? QStringLiteral("Recreated and saved %1: it had been deleted").arg(path)
                     : QStringLiteral("Saved ") + path);
}

void TTimeCycleForm::Button3Click()
{
    // An empty document written over a real file would lose it whole.
    if (!Editing.HasFile())
        throw QuorvaneError("No file is loaded: nothing to save");
    // The folder of the last copy, else the loaded file's.
    QString folder = SaveAsFolder.isEmpty()
                         ? QFileInfo(fileaccess::PathText(Document().CycleFileName)).absolutePath()
                         : SaveAsFolder;
    const std::optional<QString> path = RunFileDialog(*SaveDialog1, folder, SaveAsName);
    if (!path)
        return;
    SaveAsFolder = folder;
    Status->Show(TStatusTexts::FileStatus(Document()));
    const bool own = Editing.SaveAs(fileaccess::PathBytes(*path),
                                    [this](DiskChange change) { return MayOverwrite(change); });
    Remember(fileaccess::PathBytes(*path));
    if (own)
        Status->Show(QStringLiteral("Saved ") + TStatusTexts::FileStatus(Document()));
    else
        Status->Show(QStringLiteral("Saved a copy as ") + QDir::toNativeSeparators(*path));
}

// The user comes back from another program, which may have written the file:
// the status bar tells at once, before any save would.
void TTimeCycleForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && Editing.HasFile())
        Status->ShowDiskChange(Editing.CheckDisk());
}

bool TTimeCycleForm::MayOverwrite(DiskChange change)
{
    Status->ShowDiskChange(change);
    return change != DiskChange::Changed
           || AskSaveOverChanged(this, QString::fromLatin1(ApplicationTitle),
                                 TStatusTexts::FileStatus(Document()));
}

void TTimeCycleForm::PickColour(int swatch)
{
    // The dialog starts on the swatch's own colour, so OK alone changes
    // nothing.
    const int slot = TSlotControls::ColourSlot(swatch);
    const QColor current = SlotControls->Swatch(slot)->Colour();
    const TDialogFocusReturn focusReturn(this);
    QColor chosen;
    if (UsePlatformDialogs()) {
        const std::optional<QColor> picked = ChoosePlatformColour(this, current);
        if (!picked)
            return;
        chosen = *picked;
    } else {
        ColorDlg->setCurrentColor(current);
        if (ColorDlg->exec() != QDialog::Accepted)
            return;
        chosen = ColorDlg->selectedColor();
    }
    if (chosen.rgb() != current.rgb())
        SlotControls->SetValue(slot, ToColourValue(chosen));
}

void TTimeCycleForm::ShowChosen()
{
    ++ShowCount;
    const RecordOnShow &shown = Editing.OnShow();
    ui->WComboBox->setCurrentIndex(shown.Chosen ? shown.Chosen->Weather : -1);
    ui->TimeComboBox->setCurrentIndex(shown.Chosen ? shown.Chosen->Time - 1 : -1);
    // What a record not on show in full left in the other controls must
    // neither pass for its values nor be written back into it, so nothing can
    // be typed there.
    SlotControls->ShowValues(shown.Values, shown.Delivered);
    SlotControls->SetEnabled(shown.InFull());
    if (!Editing.HasFile() || shown.Problem.empty())
        Status->Show(TStatusTexts::FileStatus(Document()));
    else
        Status->Show(VisibleBytes(shown.Problem));
}

void TTimeCycleForm::OpenDayView()
{
    Companions->OpenDayView();
}

void TTimeCycleForm::ChooseTime(int time)
{
    ui->TimeComboBox->setCurrentIndex(time - 1);
    Run([this] { WComboBoxChange(); });
}
