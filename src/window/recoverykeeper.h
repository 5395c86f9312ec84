#pragma once

#include "recovery.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <string>

class EditorSession;
class QAction;
class QWidget;

// Keeps the session's unsaved work on disk while there is any, so that a
// crash or a power cut loses none of it, and offers it back when its file is
// loaded again.
//
// While Save would write something (Modified, an edit still in the controls
// included), the recovery of the session's file is written at most Delay
// after a change, and at once after an undo or redo. It goes when the work is
// saved, when the document is back to what the file holds, when another file
// is loaded over it, and when the window closes cleanly.
class TRecoveryKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr int Delay = 2000;

    TRecoveryKeeper(EditorSession &session, QObject *parent, RecoveryStore store = RecoveryStore());
    // A clean close: the work was saved or the user let it go.
    ~TRecoveryKeeper() override;
    TRecoveryKeeper(const TRecoveryKeeper &) = delete;
    TRecoveryKeeper &operator=(const TRecoveryKeeper &) = delete;
    TRecoveryKeeper(TRecoveryKeeper &&) = delete;
    TRecoveryKeeper &operator=(TRecoveryKeeper &&) = delete;

    [[nodiscard]] const RecoveryStore &Store() const { return Files; }

    // The recovery is written as soon as the action has run.
    void WriteAfter(QAction *action);
    // Writes the recovery now when there is unsaved work; takes it away when
    // there is none.
    void Keep();
    // The user let the unsaved work go: its recovery goes too, until the
    // next change.
    void Discard();

    // After the session loaded its file: when a recovery of that file is
    // there, asks whether to restore it, and restores it as one step to undo
    // or deletes it. Throws what the session throws.
    void Offer(QWidget *parent);

    // The question's text.
    [[nodiscard]] static QString Question(const Recovery &recovery, DiskChange since);

signals:
    // What the status bar should say: a recovery that could not be written,
    // or what a restore did.
    void message(const QString &text);

private:
    void Changed();
    void FileChanged();
    void Forget();

    EditorSession &Session;
    RecoveryStore Files;
    QTimer Timer;
    // The file whose recovery this window wrote, full path; empty when none.
    std::string KeptFor;
    // The last failure told, so that it is not told every few seconds.
    std::string Failure;
};
