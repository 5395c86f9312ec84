#include "recentfiles.h"

#include <QWidget>

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

const QString Key = QStringLiteral("RecentFiles");

QString FullPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool SameFile(const QString &one, const QString &other)
{
    if (one == other)
        return true;
    // Through links, or spelt in another case where the file system ignores
    // case; only files that exist can be told.
    const QFileInfo a(one);
    const QFileInfo b(other);
    return a.exists() && b.exists() && a == b;
}

} // namespace

// Named in full: for a program that names no organisation, Qt would file them
// under "Unknown Organization".
TRecentFiles::TRecentFiles()
    : Own(std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Quorvane"),
                                      QStringLiteral("Quorvane"))),
      Settings(*Own)
{
}

TRecentFiles::TRecentFiles(QSettings &settings) : Settings(settings) {}

QStringList TRecentFiles::Files() const
{
    // Settings another program or version wrote may hold anything.
    QStringList files;
    for (const QString &file : Settings.value(Key).toStringList()) {
        if (!file.isEmpty() && files.size() < Capacity && !files.contains(file))
            files << file;
    }
    return files;
}

void TRecentFiles::Add(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString full = FullPath(path);
    QStringList files = Files();
    files.removeIf([&full](const QString &file) { return SameFile(file, full); });
    files.prepend(full);
    while (files.size() > Capacity)
        files.removeLast();
    Store(files);
}

void TRecentFiles::Store(const QStringList &files)
{
    Settings.setValue(Key, files);
    Settings.sync();
}

void FillRecentFilesMenu(QMenu &menu, const QStringList &files,
                         const std::function<void(const QString &)> &choose)
{
    menu.clear();
    if (files.isEmpty()) {
        menu.addAction(QStringLiteral("No recent files"))->setEnabled(false);
        return;
    }
    for (const QString &file : files) {
        // A '&' in a name is a name's, not an access letter.
        QString text = QDir::toNativeSeparators(file);
        text.replace(u'&', QStringLiteral("&&"));
        QAction *action = menu.addAction(text);
        action->setEnabled(QFileInfo(file).isFile());
        QObject::connect(action, &QAction::triggered, &menu, [choose, file] { choose(file); });
    }
}

TRecentFilesMenu::TRecentFilesMenu(QWidget *loadButton) : QObject(loadButton), Button(loadButton)
{
    Button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Button, &QWidget::customContextMenuRequested, this, &TRecentFilesMenu::Show);
}

void TRecentFilesMenu::Show(const QPoint &pos)
{
    QString picked;
    FillRecentFilesMenu(Menu, Files.Files(), [&picked](const QString &path) { picked = path; });
    Menu.exec(Button->mapToGlobal(pos));
    if (!picked.isEmpty())
        emit chosen(picked);
}
