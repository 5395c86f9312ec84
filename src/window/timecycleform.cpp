#include "timecycleform.h"

#include "colourswatch.h"
#include "dropdowncombo.h"
#include "elidedlabel.h"
#include "errors.h"
#include "fileaccess.h"
#include "formfont.h"
#include "platformdialogs.h"
#include "ui_timecycleform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPalette>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr Qt::WindowFlags WindowButtons = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                          | Qt::WindowCloseButtonHint;

// Text crosses between the file and the edit boxes byte for byte: each byte is
// the character with the same number.
QString FromBytes(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString &text)
{
    return text.toLatin1().toStdString();
}

// A message quoting bytes of the file shows them as the edit boxes do, except
// control bytes, which would show as nothing or break the line: a tab as \t,
// the others as \x and two hex digits. (Latin-1 has control characters at
// 0x80 to 0x9F too.)
QString VisibleBytes(const std::string &bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '\t')
            text += QStringLiteral("\\t");
        else if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            text += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else
            text += QChar(static_cast<char16_t>(code));
    }
    return text;
}

// A message box is as wide as its text, and a short one (a lone quote) leaves
// its title bar too narrow for the title, which the window system then cuts to
// "...". The box keeps room for the title beside the window icon and the
// title bar's buttons.
void KeepTitleVisible(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid == nullptr)
        return;
    const QFontMetrics titleFont(QApplication::font("QMdiSubWindowTitleBar"));
    const int titleBarButtons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int width = titleFont.horizontalAdvance(box.windowTitle()) + titleBarButtons;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

// The whole message: what() of the document's errors ends at a NUL the
// message may quote.
std::string MessageOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const QuorvaneError *>(&error))
        return own->Message();
    return error.what();
}

QColor ToQColor(ColourValue colour)
{
    return {static_cast<int>(colour & 0xFFU), static_cast<int>((colour >> 8) & 0xFFU),
            static_cast<int>((colour >> 16) & 0xFFU)};
}

ColourValue ToColourValue(const QColor &colour)
{
    return static_cast<ColourValue>(colour.red()) | (static_cast<ColourValue>(colour.green()) << 8)
           | (static_cast<ColourValue>(colour.blue()) << 16);
}

// The swatch shows the colour and, for reading without a colour picker, the
// three numbers the file will hold for it.
void SetSwatchColour(TColourSwatch *swatch, ColourValue colour)
{
    swatch->setColour(ToQColor(colour));
    swatch->setToolTip(FromBytes(ColorToRgbText(colour)));
}

// Qt's file dialog tells a name typed into its name box from one it wrote there
// itself by whether the box holds the application's focus. Keys can reach the
// box while it does not: sent to the dialog's window without the application
// being told it is active (by xdotool, or a window system that hands over the
// keyboard without activating the window). Each step of a typed path then
// counts as a choice of its own: the offered "timecyc.dat" stays chosen, the
// box is rewritten under the user's fingers, and the folder itself, met on the
// way to "/that/folder/same.dat", disables Open and turns Enter into a visit of
// that folder. A key for the box makes it the focus first, so what is typed
// there is always taken as typed.
class TTypedNameFocus : public QObject {
public:
    explicit TTypedNameFocus(QLineEdit *edit) : QObject(edit), Edit(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == Edit && !Edit->hasFocus()
            && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
            QWidget *dialog = Edit->window();
            if (QApplication::activeWindow() != dialog)
                QApplication::setActiveWindow(dialog);
            Edit->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    QLineEdit *Edit;
};

void TakeTypedNames(QFileDialog *dialog)
{
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        new TTypedNameFocus(edit);
}

} // namespace

QString ErrorBoxText(const std::exception &error)
{
    std::string message = MessageOf(error);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message += '.';
    // File messages carry a path in the file system's encoding; every other
    // message quotes the file's own bytes, shown as the edit boxes show them.
    if (dynamic_cast<const FileOpenError *>(&error) != nullptr
        || dynamic_cast<const FileCreateError *>(&error) != nullptr)
        return fileaccess::PathText(message);
    return VisibleBytes(message);
}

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
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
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

    for (std::size_t slot = 0; slot < SlotTable.size(); ++slot) {
        auto *control =
            findChild<QWidget *>(QString::fromLatin1(SlotTable[slot].Control), Qt::FindDirectChildrenOnly);
        SlotSwatch[slot] = qobject_cast<TColourSwatch *>(control);
        SlotEdit[slot] = qobject_cast<QLineEdit *>(control);
        Q_ASSERT((SlotSwatch[slot] != nullptr) != (SlotEdit[slot] != nullptr));
    }
    Swatches = {ui->Panel1, ui->Panel2, ui->Panel3, ui->Panel4,  ui->Panel5,  ui->Panel6,
                ui->Panel7, ui->Panel8, ui->Panel9, ui->Panel10, ui->Panel11, ui->Panel12};

    for (QFileDialog *dialog : {&OpenDialog1, &SaveDialog1}) {
        // The tweaks below find none of their parts in a platform dialog, and
        // leave it as the platform shows it.
        dialog->setOption(QFileDialog::DontUseNativeDialog, !UsePlatformDialogs());
        // A name that does not exist yet is accepted as typed, without a
        // suffix added.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilter(QStringLiteral("*.dat"));
        TakeTypedNames(dialog);
        // "timecyc.dat" at first means the one in the current folder, not in
        // whatever folder an earlier file dialog of the process visited.
        dialog->setDirectory(QDir::currentPath());
        // Room for the detail columns (RunFileDialog fits them to their
        // entries), and a list of places as wide as its names.
        dialog->resize(760, 440);
        auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
        auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
        if (splitter != nullptr && places != nullptr)
            splitter->setSizes({places->sizeHint().width(), dialog->width() - places->sizeHint().width()});
    }
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    SaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1.setOption(QFileDialog::DontConfirmOverwrite);
    ColorDlg.setOption(QColorDialog::DontUseNativeDialog, !UsePlatformDialogs());

    // The status bar tells which file Save writes to, whether the document
    // holds changes that file does not, and why a record cannot be edited.
    StatusText = new TElidedLabel(ui->StatusBar);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    ui->StatusBar->addWidget(StatusText, 1);
    ModifiedText = new QLabel(QStringLiteral("Modified"), ui->StatusBar);
    ModifiedText->setObjectName(QStringLiteral("ModifiedText"));
    ModifiedText->hide();
    ui->StatusBar->addPermanentWidget(ModifiedText);
    for (QLabel *label : {static_cast<QLabel *>(StatusText), ModifiedText})
        label->setContentsMargins(3, 0, 3, 0);
    ShowStatus(FileStatus());
    SetSlotsEnabled(false);

    BindEvents();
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
    for (std::size_t n = 0; n < Swatches.size(); ++n) {
        const Handler click = panelClicks[n];
        connect(Swatches[n], &TColourSwatch::clicked, this, [this, click] { Guard(click); });
    }

    // Modified shows with the first character typed, not only once the record
    // is written back.
    for (QLineEdit *edit : SlotEdit) {
        if (edit != nullptr)
            connect(edit, &QLineEdit::textChanged, this, [this] { UpdateModified(); });
    }

    connect(ui->Button1, &QPushButton::clicked, this, [this] { Guard(&TTimeCycleForm::Button1Click); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Guard(&TTimeCycleForm::Button2Click); });
    connect(ui->Button3, &QPushButton::clicked, this, [this] { Guard(&TTimeCycleForm::Button3Click); });
}

bool TTimeCycleForm::Guard(void (TTimeCycleForm::*handler)())
{
    try {
        (this->*handler)();
        return true;
    } catch (const std::exception &error) {
        // Plain text: a quoted path or value must never be read as markup.
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle), ErrorBoxText(error),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        KeepTitleVisible(box);
        box.exec();
        // The user mends a refused value next: its box takes the focus with
        // the value selected, so typing replaces it.
        if (const auto *refused = dynamic_cast<const FieldValueError *>(&error);
            refused != nullptr && refused->Slot() >= 0) {
            if (QLineEdit *edit = SlotEdit.at(static_cast<std::size_t>(refused->Slot()))) {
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
    Shown.reset();
    const std::optional<QString> path = RunFileDialog(OpenDialog1, OpenFileName);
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
    const std::optional<QString> path = RunFileDialog(OpenDialog1, OpenFileName);
    if (!path)
        return;
    LoadDocument(*path);
    SelectFirstRecord();
    WComboBoxChange();
}

void TTimeCycleForm::Button2Click()
{
    TimeComboBoxDropDown();
    Doc.SaveLines(Doc.CycleFileName);
    DocumentChanged = false;
    UpdateModified();
    ShowStatus(QStringLiteral("Saved ") + FileStatus());
}

void TTimeCycleForm::Button3Click()
{
    const std::optional<QString> path = RunFileDialog(SaveDialog1, SaveFileName);
    if (!path)
        return;
    TimeComboBoxDropDown();
    // The copy does not become the document's file: Save still writes to the
    // file that was loaded, which stays as modified as it was.
    Doc.SaveLines(fileaccess::PathBytes(*path));
    ShowStatus(QStringLiteral("Saved a copy as ") + QDir::toNativeSeparators(*path));
}

void TTimeCycleForm::PickColour(int swatch)
{
    // The dialog offers the colour last confirmed in it, never the swatch's.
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
    SetSwatchColour(Swatches[static_cast<std::size_t>(swatch)], ToColourValue(ConfirmedColour));
    UpdateModified();
}

// Each file dialog reopens on the name last confirmed in it, not on wherever a
// cancelled visit left it.
std::optional<QString> TTimeCycleForm::RunFileDialog(QFileDialog &dialog, QString &lastConfirmed)
{
    dialog.selectFile(lastConfirmed);
    // Qt sizes the detail columns for sample texts, without the margins around
    // them, so sizes, types and dates come out cut. While the dialog is open
    // each column follows its widest entry instead; afterwards the widths are
    // plain widths again, as Qt keeps them in settings that other programs'
    // file dialogs read too.
    QHeaderView *columns = nullptr;
    if (const auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        columns = details->header();
    if (columns != nullptr)
        columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    const int result = dialog.exec();
    if (columns != nullptr)
        columns->setSectionResizeMode(QHeaderView::Interactive);
    // Enter reaches the dialog past an open completion list of its name box,
    // and the list outlives the dialog: left open over this window, it would
    // swallow the next click. However the dialog closed, none of it stays.
    for (const QCompleter *completer : dialog.findChildren<QCompleter *>())
        completer->popup()->hide();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    lastConfirmed = dialog.selectedFiles().constFirst();
    return lastConfirmed;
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
    Shown.reset();
    DocumentChanged = false;
    UpdateModified();
    ShowStatus(FileStatus());
}

void TTimeCycleForm::SelectFirstRecord()
{
    ui->WComboBox->setCurrentIndex(0);
    ui->TimeComboBox->setCurrentIndex(0);
}

void TTimeCycleForm::ShowRecord()
{
    const RecordAddress address{ui->WComboBox->currentIndex(), ui->TimeComboBox->currentIndex() + 1};
    Shown.reset();
    int undelivered = 0;
    try {
        DecodeRecord(Doc.GetRecordLine(address.Weather, address.Time),
                     [this, &undelivered](int slot, const SlotValue &value) {
                         ShowSlot(slot, value);
                         undelivered = slot + 1;
                     });
    } catch (const std::exception &error) {
        // What the previous record left in the remaining controls must neither
        // pass for this record's values nor be written back into it. Nothing
        // typed into a record that is not on show in full could be stored, so
        // nothing can be typed.
        for (int slot = undelivered; slot < static_cast<int>(SlotTable.size()); ++slot)
            ClearSlot(slot);
        SetSlotsEnabled(false);
        UpdateModified();
        ShowStatus(RecordProblem(address, error));
        throw;
    }
    Shown = address;
    ShownValues = ReadSlots();
    UpdateModified();
    SetSlotsEnabled(true);
    ShowStatus(FileStatus());
}

void TTimeCycleForm::WriteBack()
{
    if (!Shown)
        return;
    SlotValues values = ReadSlots();
    if (WriteBackRecord(Doc, Shown->Weather, Shown->Time, values) == WriteBackResult::Rewritten) {
        DocumentChanged = true;
        // The controls now hold what the record holds.
        ShownValues = std::move(values);
    }
    UpdateModified();
}

void TTimeCycleForm::SetSlotsEnabled(bool enabled)
{
    for (std::size_t slot = 0; slot < SlotTable.size(); ++slot) {
        if (SlotSwatch[slot] != nullptr)
            SlotSwatch[slot]->setEnabled(enabled);
        else
            SlotEdit[slot]->setEnabled(enabled);
    }
}

// What Save would write differs from the file on disk while the document holds
// a rewritten line or a control holds a value the record on show does not.
void TTimeCycleForm::UpdateModified()
{
    Modified = DocumentChanged || (Shown && ControlsDiffer());
    ModifiedText->setVisible(Modified);
}

bool TTimeCycleForm::ControlsDiffer() const
{
    int unfit = -1;
    const SlotValues values = ControlValues(unfit);
    // No record line holds a character that does not fit in a byte.
    return unfit >= 0 || !SameRecord(values, ShownValues);
}

void TTimeCycleForm::ShowStatus(const QString &text)
{
    StatusText->setText(text);
}

QString TTimeCycleForm::FileStatus() const
{
    if (Doc.CycleFileName.empty())
        return QStringLiteral("No file loaded");
    const QString name = fileaccess::PathText(Doc.CycleFileName);
    return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath());
}

QString TTimeCycleForm::RecordProblem(const RecordAddress &address, const std::exception &error) const
{
    if (Doc.CycleFileName.empty())
        return FileStatus();
    if (address.Weather < 0 || address.Time < 1)
        return QStringLiteral("No record: choose a weather and a time of day");
    const QString record = QStringLiteral("%1 / %2").arg(
        QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(address.Weather))),
        QString::fromLatin1(TimeTable.at(static_cast<std::size_t>(address.Time - 1))));
    if (!Doc.FindRecordLine(address.Weather, address.Time)) {
        const int count = Doc.RecordCount();
        return QStringLiteral("No record %1: the file has %2 %3")
            .arg(record)
            .arg(count)
            .arg(count == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    }
    return QStringLiteral("Record %1 could not be read in full: %2")
        .arg(record, VisibleBytes(MessageOf(error)));
}

SlotValues TTimeCycleForm::ControlValues(int &unfit) const
{
    SlotValues values;
    unfit = -1;
    for (std::size_t slot = 0; slot < SlotTable.size(); ++slot) {
        if (const TColourSwatch *swatch = SlotSwatch[slot]) {
            values[slot] = ToColourValue(swatch->colour());
            continue;
        }
        const QString text = SlotEdit[slot]->text();
        if (unfit < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
            unfit = static_cast<int>(slot);
        values[slot] = ToBytes(text);
    }
    return values;
}

SlotValues TTimeCycleForm::ReadSlots() const
{
    int unfit = -1;
    SlotValues values = ControlValues(unfit);
    if (unfit >= 0)
        throw FieldValueError(std::string(SlotTable[static_cast<std::size_t>(unfit)].Caption)
                                  + " holds a character that does not fit in one byte",
                              unfit);
    return values;
}

void TTimeCycleForm::ShowSlot(int slot, const SlotValue &value)
{
    const auto row = static_cast<std::size_t>(slot);
    if (TColourSwatch *swatch = SlotSwatch[row])
        SetSwatchColour(swatch, std::get<ColourValue>(value));
    else
        SlotEdit[row]->setText(FromBytes(std::get<std::string>(value)));
}

void TTimeCycleForm::ClearSlot(int slot)
{
    const auto row = static_cast<std::size_t>(slot);
    if (TColourSwatch *swatch = SlotSwatch[row]) {
        swatch->setColour(QColor());
        swatch->setToolTip(QString());
    } else {
        SlotEdit[row]->clear();
    }
}
