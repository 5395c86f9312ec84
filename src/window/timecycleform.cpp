#include "timecycleform.h"

#include "bytetext.h"
#include "colourswatch.h"
#include "dayview.h"
#include "dialogfocus.h"
#include "dropdowncombo.h"
#include "editoractions.h"
#include "errorbox.h"
#include "errors.h"
#include "fileaccess.h"
#include "filedialogs.h"
#include "formfont.h"
#include "platformdialogs.h"
#include "slotcontrols.h"
#include "statustexts.h"
#include "ui_timecycleform.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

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

// What the clipboard holds, as the bytes a record line is made of.
std::string ClipboardBytes()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!FitsInBytes(text))
        throw EditError("Clipboard: holds a character that does not fit in one byte");
    return text.toLatin1().toStdString();
}

} // namespace

// The icon is built into the library that holds the window, and a static
// library's resources are registered by hand. Outside any namespace, as the
// registration function is.
static void InitIconResource()
{
    Q_INIT_RESOURCE(quorvane);
}

TTimeCycleForm::TTimeCycleForm(QWidget *parent)
    : QWidget(parent, WindowButtons), OpenDialog1(this), SaveDialog1(this), ColorDlg(this),
      ui(std::make_unique<Ui::TTimeCycleForm>()), Editing(this)
{
    ProvideFormFont();
    ui->setupUi(this);
    // The window's icon is the task bar's too, and the dialogs'.
    InitIconResource();
    QIcon icon;
    for (const int size : {16, 20, 24, 32, 40, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/quorvane-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    // uic gives a top-level form only its size; the place is set here.
    move(184, 100);

    // Every caption is red, in every state of the window, and fits its text
    // in whatever font stands in for the form's.
    for (QLabel *label :
         {ui->Label1,  ui->Label2,  ui->Label3,  ui->Label4,  ui->Label5,  ui->Label6,  ui->Label7,
          ui->Label8,  ui->Label9,  ui->Label10, ui->Label11, ui->Label12, ui->Label13, ui->Label14,
          ui->Label15, ui->Label16, ui->Label17, ui->Label18, ui->Label19, ui->Label20, ui->Label21,
          ui->Label22, ui->Label23, ui->Label24, ui->Label25, ui->Label26, ui->Label27}) {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(red);
        label->adjustSize();
    }

    // "&Save" and "&Save As" share their access letter; Alt+S belongs to Save
    // alone, so it saves at once instead of only moving the focus between the
    // two buttons.
    ui->Button3->setShortcut(QKeySequence());

    for (const char *weather : WeatherTable)
        ui->WComboBox->addItem(QString::fromLatin1(weather));
    for (const char *time : TimeTable)
        ui->TimeComboBox->addItem(QString::fromLatin1(time));
    // Filling a list selects its first entry; nothing is selected until a
    // file has loaded.
    ui->WComboBox->setCurrentIndex(-1);
    ui->TimeComboBox->setCurrentIndex(-1);

    Status = std::make_unique<TStatusTexts>(ui->StatusBar);
    Status->Show(TStatusTexts::FileStatus(Document()));
    SlotControls = new TSlotControls(this);
    SlotControls->SetEnabled(false);
    Commands = new TEditorActions(Editing, this);
    Commands->AttachMenus(ui->WComboBox, ui->TimeComboBox, *SlotControls);
    // The day view opens from the right end of the status bar, or by Ctrl+D.
    // The button keeps out of the tab order, which is the form's own.
    auto *dayButton = new QPushButton(QStringLiteral("&Day"), ui->StatusBar);
    dayButton->setObjectName(QStringLiteral("DayButton"));
    dayButton->setFocusPolicy(Qt::NoFocus);
    // As narrow as its caption: the status bar's text has the width.
    dayButton->setFixedWidth(dayButton->fontMetrics().horizontalAdvance(QStringLiteral("Day")) + 24);
    ui->StatusBar->addPermanentWidget(dayButton);
    connect(dayButton, &QPushButton::clicked, Commands->DayView(), &QAction::trigger);

    SetUpFileDialog(OpenDialog1, QFileDialog::AcceptOpen);
    OpenFolder = StartFolder();
    SetUpFileDialog(SaveDialog1, QFileDialog::AcceptSave);
    ColorDlg.setOption(QColorDialog::DontUseNativeDialog, !UsePlatformDialogs());

    BindEvents();
    BindActions();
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
                list->refuseDropDown();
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
    bind(Commands->CopyRecord(), [this] {
        if (const std::string text = Editing.CopyRecord(); !text.empty())
            QGuiApplication::clipboard()->setText(FromBytes(text));
    });
    bind(Commands->PasteRecord(), [this] {
        const SlotValues values = Editing.PasteRecord(ClipboardBytes());
        SlotControls->ShowValues(values, static_cast<int>(values.size()));
    });
    bind(Commands->CopyWeather(), [this] {
        if (const std::string text = Editing.CopyWeather(); !text.empty())
            QGuiApplication::clipboard()->setText(FromBytes(text));
    });
    bind(Commands->PasteWeather(), [this] { Editing.PasteWeather(ClipboardBytes()); });
    bind(Commands->ApplyToDay(), [this] { Editing.ApplyToDay(Commands->ApplyToDay()->data().toInt()); });
    bind(Commands->Undo(), [this] { Editing.Undo(); });
    bind(Commands->Redo(), [this] { Editing.Redo(); });
    connect(Commands->DayView(), &QAction::triggered, this, &TTimeCycleForm::OpenDayView);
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
        if (ShowCount != shows && !shown.Failure.empty())
            throw QuorvaneError(shown.Failure);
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
    }
    QWidget::setVisible(visible);
}

void TTimeCycleForm::FormShow()
{
    Editing.Reset();
    const std::optional<QString> path = RunFileDialog(OpenDialog1, OpenFolder, OpenName);
    // A cancelled dialog leaves no name; the load reports that as it reports
    // any file it cannot open.
    Editing.Load(fileaccess::PathBytes(path.value_or(QString())));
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
    const std::optional<QString> path = RunFileDialog(OpenDialog1, OpenFolder, OpenName);
    if (!path)
        return;
    Editing.Load(fileaccess::PathBytes(*path));
}

void TTimeCycleForm::Button2Click()
{
    // Whatever happens now, an earlier save's message no longer holds.
    Status->Show(TStatusTexts::FileStatus(Document()));
    DiskChange found = DiskChange::Unchanged;
    const bool saved = Editing.Save([this, &found](DiskChange change) {
        found = change;
        Status->ShowDiskChange(change);
        return change != DiskChange::Changed
               || AskSaveOverChanged(this, QString::fromLatin1(ApplicationTitle),
                                     TStatusTexts::FileStatus(Document()));
    });
    if (!saved)
        return;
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
    const std::optional<QString> path = RunFileDialog(SaveDialog1, folder, SaveAsName);
    if (!path)
        return;
    SaveAsFolder = folder;
    Status->Show(TStatusTexts::FileStatus(Document()));
    if (Editing.SaveAs(fileaccess::PathBytes(*path)))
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

void TTimeCycleForm::PickColour(int swatch)
{
    // The dialog offers the colour last confirmed in it, never the swatch's.
    const TDialogFocusReturn focusReturn(this);
    if (UsePlatformDialogs()) {
        const std::optional<QColor> chosen = ChoosePlatformColour(this, ConfirmedColour);
        if (!chosen)
            return;
        ConfirmedColour = *chosen;
    } else {
        ColorDlg.setCurrentColor(ConfirmedColour);
        if (ColorDlg.exec() != QDialog::Accepted)
            return;
        ConfirmedColour = ColorDlg.selectedColor();
    }
    SlotControls->SetValue(TSlotControls::ColourSlot(swatch), ToColourValue(ConfirmedColour));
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
    if (shown.InFull() || !shown.Chosen)
        Status->Show(TStatusTexts::FileStatus(Document()));
    else
        Status->Show(TStatusTexts::RecordProblem(Document(), shown.Chosen->Weather, shown.Chosen->Time,
                                                 QuorvaneError(shown.Failure)));
}

void TTimeCycleForm::OpenDayView()
{
    if (DayView == nullptr) {
        DayView = new TDayView(Editing, this);
        connect(DayView, &TDayView::timeChosen, this, &TTimeCycleForm::ChooseTime);
    }
    DayView->show();
    DayView->raise();
    DayView->activateWindow();
}

void TTimeCycleForm::ChooseTime(int time)
{
    ui->TimeComboBox->setCurrentIndex(time - 1);
    Run([this] { WComboBoxChange(); });
}
