#include "filedialogs.h"

#include "dialogfocus.h"
#include "platformdialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QTreeView>

namespace {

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

} // namespace

void SetUpFileDialog(QFileDialog &dialog, QFileDialog::AcceptMode mode)
{
    // The tweaks below find none of their parts in a platform dialog, and
    // leave it as the platform shows it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, !UsePlatformDialogs());
    // A name that does not exist yet is accepted as typed, without a suffix
    // added.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("*.dat"));
    if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        new TTypedNameFocus(edit);
    // "timecyc.dat" at first means the one in the current folder, not in
    // whatever folder an earlier file dialog of the process visited.
    dialog.setDirectory(QDir::currentPath());
    // Room for the detail columns (RunFileDialog fits them to their entries),
    // and a list of places as wide as its names.
    dialog.resize(760, 440);
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    if (splitter != nullptr && places != nullptr)
        splitter->setSizes({places->sizeHint().width(), dialog.width() - places->sizeHint().width()});
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
}

std::optional<QString> RunFileDialog(QFileDialog &dialog, QString &lastConfirmed)
{
    // Once the dialog and anything of it are gone.
    const TDialogFocusReturn focusReturn(dialog.parentWidget());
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
