#include "filedialogs.h"

#include "dialogfocus.h"
#include "platformdialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QStandardPaths>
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

// As a name is typed, Qt's file dialog chooses in its file list the entry the
// name box names, then unchooses the entries chosen before, which it learns
// from the list's selectedRows(); Open and Enter take the chosen entries over
// the box's text. The unchoosing is left as the selection model's pending
// toggle, and while that is pending selectedRows() leaves out every chosen
// row whose number the toggle covers, in whatever folder it is. The model
// lists the folders on the way to the one on show in the order it met them,
// so each is the first row of its parent. Typing "/that/x/a/same.dat", the key
// that makes "x/a" chooses folder a and unchooses x at once (a folder with a
// longer name is no entry yet at its first letter, which unchooses x a key
// earlier), both first rows: a goes unreported, stays chosen through the keys
// that follow, and is reported again once "same.dat" is chosen. The dialog
// then holds the folder on show first: Open is greyed and Enter only shows
// that folder again. Settling the toggle after each typed change keeps the
// list's answer true for the next key.
void SettleTypedChoice(QFileDialog &dialog, QLineEdit *edit)
{
    const auto *files = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (files == nullptr)
        return;
    QObject::connect(edit, &QLineEdit::textChanged, &dialog, [files, edit] {
        QItemSelectionModel *choice = files->selectionModel();
        if (choice != nullptr && edit->hasFocus())
            choice->select(QItemSelection(), QItemSelectionModel::Select);
    });
}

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
    if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        new TTypedNameFocus(edit);
        SettleTypedChoice(dialog, edit);
    }
    // Room for the detail columns (RunFileDialog fits them to their entries),
    // and a list of places as wide as its names.
    dialog.resize(760, 440);
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    if (splitter != nullptr && places != nullptr)
        splitter->setSizes({places->sizeHint().width(), dialog.width() - places->sizeHint().width()});
    // Saving keeps Qt's question before a file is replaced, which the
    // platform's save dialog asks as well. Only a change of mode is set: each
    // setting makes the dialog's buttons anew, with icons looked up in the
    // icon theme, which start-up would wait on for the open dialog.
    if (dialog.acceptMode() != mode)
        dialog.setAcceptMode(mode);
}

// Started from a shortcut, a menu or an installer, a program runs in its own
// folder, which holds the program and its libraries but never a user's file.
QString StartFolder()
{
    QString current = QDir::currentPath();
    if (QFileInfo(current) != QFileInfo(QCoreApplication::applicationDirPath()))
        return current;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

std::optional<QString> RunFileDialog(QFileDialog &dialog, QString &folder, QString &name)
{
    // Once the dialog and anything of it are gone.
    const TDialogFocusReturn focusReturn(dialog.parentWidget());
    // The folder is set on its own: the platform's dialog takes only the name
    // from a selected path.
    dialog.setDirectory(folder);
    dialog.selectFile(name);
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
    const QString chosen = dialog.selectedFiles().constFirst();
    const QFileInfo info(chosen);
    // A path typed into a folder that does not exist fails to load or save;
    // the dialog still reopens where there is something to show.
    if (QFileInfo(info.absolutePath()).isDir())
        folder = info.absolutePath();
    name = info.fileName();
    return chosen;
}
