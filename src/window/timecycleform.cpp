#include "timecycleform.h"

#include "colourswatch.h"
#include "daymodel.h"
#include "dayview.h"
#include "dialogfocus.h"
#include "dropdowncombo.h"
#include "editactions.h"
#include "errorbox.h"
#include "errors.h"
#include "fileaccess.h"
#include "filedialogs.h"
#include "formfont.h"
#include "platformdialogs.h"
#include "recordedits.h"
#include "slotcontrols.h"
#include "statustexts.h"
#include "ui_timecycleform.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>

#include <array>
#include <string>
#include <utility>

namespace {

// A single fixed border with minimise and close but no maximise. The form's
// equal minimum and maximum sizes keep a window manager from resizing it;
// Windows needs the fixed-size dialog border besides, or its border still
// drags (other platforms ignore that hint).
constexpr Qt::WindowFlags WindowButtons = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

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
      ui(std::make_unique<Ui::TTimeCycleForm>())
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
    Status->Show(TStatusTexts::FileStatus(Doc));
    // The day view opens from the right end of the status bar, or by Ctrl+D.
    // The button keeps out of the tab order, which is the form's own.
    auto *dayButton = new QPushButton(QStringLiteral("&Day"), ui->StatusBar);
    dayButton->setObjectName(QStringLiteral("DayButton"));
    dayButton->setFocusPolicy(Qt::NoFocus);
    // As narrow as its caption: the status bar's text has the width.
    dayButton->setFixedWidth(dayButton->fontMetrics().horizontalAdvance(QStringLiteral("Day")) + 24);
    ui->StatusBar->addPermanentWidget(dayButton);
    connect(dayButton, &QPushButton::clicked, this, &TTimeCycleForm::OpenDayView);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this), &QShortcut::activated, this,
            &TTimeCycleForm::OpenDayView);
    SlotControls = new TSlotControls(this);
    SlotControls->SetEnabled(false);

    SetUpFileDialog(OpenDialog1, QFileDialog::AcceptOpen);
    OpenFolder = StartFolder();
    SetUpFileDialog(SaveDialog1, QFileDialog::AcceptSave);
    ColorDlg.setOption(QColorDialog::DontUseNativeDialog, !UsePlatformDialogs());

    BindEvents();
    Edits = new TEditActions(*this);
}

TTimeCycleForm::~TTimeCycleForm() = default;

void TTimeCycleForm::BindEvents()
{
    for (TDropDownCombo *list : {ui->WComboBox, ui->TimeComboBox}) {
        // Only the user's own choice counts as a change; selecting rows from
        // here fires nothing.
        connect(list, &QComboBox::activated, this, [this] { Guard(&TTimeCycleForm::WComboBoxChange); });
        connect(list, &TDropDownCombo::dropDown, this, [this, list] {
            if (!Guard(&TTimeCycleForm::TimeComboBoxDropDown))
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
                this, [this, click] { Guard(click); });
    }

    // Modified shows with the first character typed, not only once the record
    // is written back.
    connect(SlotControls, &TSlotControls::edited, this, [this] {
        UpdateModified();
        UpdateDayView();
    });

    connect(ui->Button1, &QPushButton::clicked, this, [this] { Guard(&TTimeCycleForm::Button1Click); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Guard(&TTimeCycleForm::Button2Click); });
    connect(ui->Button3, &QPushButton::clicked, this, [this] { Guard(&TTimeCycleForm::Button3Click); });
}

bool TTimeCycleForm::Guard(void (TTimeCycleForm::*handler)())
{
    return Guard([this, handler] { (this->*handler)(); });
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

// Start-up belongs before the window appears: the open dialog, and any error
// box, come first, and the window shows afterwards whatever happened. A
// showEvent() would come too late for that, as the window is already on its way
// to the screen then, and having main() run it would leave a form that is not
// whole until someone remembers the extra call.
void TTimeCycleForm::setVisible(bool visible)
{
    if (visible && !FormShown) {
        FormShown = true;
        Guard(&TTimeCycleForm::FormShow);
    }
    QWidget::setVisible(visible);
}

void TTimeCycleForm::FormShow()
{
    Doc = CycleDocument();
    History.Clear();
    SetShown(std::nullopt, std::nullopt);
    const std::optional<QString> path = RunFileDialog(OpenDialog1, OpenFolder, OpenName);
    // A cancelled dialog leaves no name; the load reports that as it reports
    // any file it cannot open.
    LoadDocument(path.value_or(QString()));
    SelectFirstRecord();
    WComboBoxChange();
}

void TTimeCycleForm::WComboBoxChange()
{
    // The record on show is stored before another replaces it, whichever way
    // the selection moved: by the opened list, the keyboard or the wheel.
    try {
        WriteBack();
    } catch (...) {
        // The edits were refused; the user stays on their record to mend them.
        if (Shown) {
            ui->WComboBox->setCurrentIndex(Shown->Weather);
            ui->TimeComboBox->setCurrentIndex(Shown->Time - 1);
        }
        throw;
    }
    ShowRecord();
}

void TTimeCycleForm::TimeComboBoxDropDown()
{
    WriteBack();
}

void TTimeCycleForm::Button1Click()
{
    const std::optional<QString> path = RunFileDialog(OpenDialog1, OpenFolder, OpenName);
    if (!path)
        return;
    LoadDocument(*path);
    SelectFirstRecord();
    WComboBoxChange();
}

void TTimeCycleForm::Button2Click()
{
    // Whatever happens now, an earlier save's message no longer holds.
    Status->Show(TStatusTexts::FileStatus(Doc));
    TimeComboBoxDropDown();
    // With nothing loaded the name is empty, and the save fails on it as on
    // any file it cannot create.
    const DiskChange change = Doc.CycleFileName.empty() ? DiskChange::Unchanged : Doc.ChangeOnDisk();
    Status->ShowDiskChange(change);
    if (change == DiskChange::Changed
        && !AskSaveOverChanged(this, QString::fromLatin1(ApplicationTitle), TStatusTexts::FileStatus(Doc)))
        return;
    Doc.SaveLines(Doc.CycleFileName);
    History.MarkSaved();
    UpdateModified();
    Status->ShowDiskChange(DiskChange::Unchanged);
    const QString path = TStatusTexts::FileStatus(Doc);
    Status->Show(change == DiskChange::Deleted
                     ? QStringLiteral("Recreated and saved %1: it had been deleted").arg(path)
                     : QStringLiteral("Saved ") + path);
}

void TTimeCycleForm::Button3Click()
{
    // An empty document written over a real file would lose it whole.
    if (Doc.CycleFileName.empty())
        throw QuorvaneError("No file is loaded: nothing to save");
    // The folder of the last copy, else the loaded file's.
    QString folder = SaveAsFolder.isEmpty()
                         ? QFileInfo(fileaccess::PathText(Doc.CycleFileName)).absolutePath()
                         : SaveAsFolder;
    const std::optional<QString> path = RunFileDialog(SaveDialog1, folder, SaveAsName);
    if (!path)
        return;
    SaveAsFolder = folder;
    Status->Show(TStatusTexts::FileStatus(Doc));
    TimeComboBoxDropDown();
    const std::string name = fileaccess::PathBytes(*path);
    Doc.SaveLines(name);
    // The copy does not become the document's file: Save still writes to the
    // file that was loaded, which stays as modified as it was, unless the
    // copy replaced that very file.
    if (SameFile(name, Doc.CycleFileName)) {
        History.MarkSaved();
        UpdateModified();
        Status->ShowDiskChange(DiskChange::Unchanged);
        Status->Show(QStringLiteral("Saved ") + TStatusTexts::FileStatus(Doc));
        return;
    }
    Status->Show(QStringLiteral("Saved a copy as ") + QDir::toNativeSeparators(*path));
}

// The user comes back from another program, which may have written the file:
// the status bar tells at once, before any save would.
void TTimeCycleForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !Doc.CycleFileName.empty())
        Status->ShowDiskChange(Doc.ChangeOnDisk());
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

// The document takes the name only once its lines have loaded, so a file that
// could not be read is never the one a later Save writes to.
void TTimeCycleForm::LoadDocument(const QString &path)
{
    const std::string name = fileaccess::PathBytes(path);
    Doc.LoadLines(name);
    Doc.CycleFileName = name;
    // Values on show belong to the old lines; they must not be written into
    // the new ones.
    SetShown(std::nullopt, std::nullopt);
    History.Clear();
    UpdateModified();
    Status->ShowDiskChange(DiskChange::Unchanged);
    Status->Show(TStatusTexts::FileStatus(Doc));
}

void TTimeCycleForm::SelectFirstRecord()
{
    ui->WComboBox->setCurrentIndex(0);
    ui->TimeComboBox->setCurrentIndex(0);
}

void TTimeCycleForm::ShowRecord()
{
    const RecordAddress address{ui->WComboBox->currentIndex(), ui->TimeComboBox->currentIndex() + 1};
    SetShown(std::nullopt, std::nullopt);
    int undelivered = 0;
    try {
        DecodeRecord(Doc.GetRecordLine(address.Weather, address.Time),
                     [this, &undelivered](int slot, const SlotValue &value) {
                         SlotControls->Show(slot, value);
                         undelivered = slot + 1;
                     });
    } catch (const std::exception &error) {
        // What the previous record left in the remaining controls must neither
        // pass for this record's values nor be written back into it. Nothing
        // typed into a record that is not on show in full could be stored, so
        // nothing can be typed.
        for (int slot = undelivered; slot < static_cast<int>(SlotTable.size()); ++slot)
            SlotControls->Clear(slot);
        SlotControls->SetEnabled(false);
        UpdateModified();
        Status->Show(TStatusTexts::RecordProblem(Doc, address.Weather, address.Time, error));
        throw;
    }
    SetShown(address, SlotControls->Values());
    UpdateModified();
    SlotControls->SetEnabled(true);
    Status->Show(TStatusTexts::FileStatus(Doc));
}

void TTimeCycleForm::WriteBack()
{
    if (!Shown)
        return;
    SlotValues values = SlotControls->Values();
    // Each write-back that changes the line is a step of its own to undo.
    if (std::optional<EditStep> step = WriteBackStep(Doc, Shown->Weather, Shown->Time, values)) {
        History.Apply(Doc, std::move(*step));
        // The controls now hold what the record holds.
        Modified.SetShownValues(std::move(values));
    }
    UpdateModified();
}

void TTimeCycleForm::SetShown(std::optional<RecordAddress> address, std::optional<SlotValues> values)
{
    Shown = address;
    Modified.SetShownValues(std::move(values));
    UpdateDayView();
}

void TTimeCycleForm::UpdateModified()
{
    int unfit = -1;
    const SlotValues controls = SlotControls->Values(unfit);
    Modified.SetDocumentChanged(!History.MatchesFile(Doc));
    Status->ShowModified(Modified.Update(controls, unfit < 0));
}

void TTimeCycleForm::OpenDayView()
{
    if (DayView == nullptr) {
        DayView = new TDayView(this);
        connect(DayView, &TDayView::timeChosen, this, &TTimeCycleForm::ChooseTime);
    }
    DayView->show();
    UpdateDayView();
    DayView->raise();
    DayView->activateWindow();
}

void TTimeCycleForm::UpdateDayView()
{
    // A closed view is brought up to date when it opens again.
    if (DayView == nullptr || !DayView->isVisible())
        return;
    std::optional<DayModel::Override> record;
    if (Shown) {
        // A character that does not fit in a byte reads as no number.
        int unfit = -1;
        record = DayModel::Override{Shown->Time, SlotControls->Values(unfit)};
    }
    DayView->setDay(DayModel(Doc, ui->WComboBox->currentIndex(), record));
    DayView->setShownTime(ui->TimeComboBox->currentIndex());
}

void TTimeCycleForm::ChooseTime(int time)
{
    ui->TimeComboBox->setCurrentIndex(time - 1);
    Guard(&TTimeCycleForm::WComboBoxChange);
}
