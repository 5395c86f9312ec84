#pragma once

#include <QMenu>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// The files last loaded or saved, newest first, kept in the user's settings so
// that the next start offers them too. Each file is there once, however its
// path was spelt; the list holds at most Capacity of them.
class TRecentFiles {
public:
    static constexpr int Capacity = 8;

    // The user's own settings.
    TRecentFiles();
    // Settings of the caller's, for tests.
    explicit TRecentFiles(QSettings &settings);

    // Full paths, newest first, with '/' between folders.
    [[nodiscard]] QStringList Files() const;
    // The file becomes the newest; the oldest goes when there are too many.
    void Add(const QString &path);

private:
    void Store(const QStringList &files);

    std::unique_ptr<QSettings> Own;
    QSettings &Settings;
};

// Fills the menu with the files, newest first, as their full paths in the
// platform's form; a file that is gone is shown but cannot be chosen.
// Choosing one calls `choose` with its path.
void FillRecentFilesMenu(QMenu &menu, const QStringList &files,
                         const std::function<void(const QString &)> &choose);

// The recent files as the context menu of the button that loads files. The
// file chosen is loaded once the menu has closed, not from inside it.
class TRecentFilesMenu : public QObject {
    Q_OBJECT

public:
    explicit TRecentFilesMenu(QWidget *loadButton);

    // A file loaded or saved becomes the newest.
    void Add(const QString &path) { Files.Add(path); }

signals:
    void chosen(const QString &path);

private:
    void Show(const QPoint &pos);

    QWidget *Button;
    TRecentFiles Files;
    QMenu Menu;
};
