#include "recoverykeeper.h"

#include "applicationtitle.h"
#include "editorsession.h"
#include "errorbox.h"
#include "errors.h"
#include "fileaccess.h"
#include "recordedits.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

TRecoveryKeeper::TRecoveryKeeper(EditorSession &session, QObject *parent, RecoveryStore store)
    : QObject(parent), Session(session), Files(std::move(store))
{
    // From the first change on, not the last: typing on and on still leaves
    // at most Delay unkept.
    Timer.setSingleShot(true);
    Timer.setInterval(Delay);
    connect(&Timer, &QTimer::timeout, this, &TRecoveryKeeper::Keep);
    connect(&Session, &EditorSession::documentChanged, this, &TRecoveryKeeper::Changed);
    connect(&Session, &EditorSession::controlsChanged, this, &TRecoveryKeeper::Changed);
    connect(&Session, &EditorSession::modifiedChanged, this, &TRecoveryKeeper::Changed);
    connect(&Session, &EditorSession::fileChanged, this, &TRecoveryKeeper::FileChanged);
}

TRecoveryKeeper::~TRecoveryKeeper()
{
    Forget();
}

void TRecoveryKeeper::WriteAfter(QAction *action)
{
    connect(action, &QAction::triggered, this, &TRecoveryKeeper::Keep);
}

void TRecoveryKeeper::Changed()
{
    if (!Session.IsModified()) {
        // Saved, or undone back to what the file holds.
        Timer.stop();
        Forget();
    } else if (Session.HasFile() && !Timer.isActive()) {
        Timer.start();
    }
}

void TRecoveryKeeper::FileChanged()
{
    // Another file loaded over unsaved work lets that work go.
    if (!KeptFor.empty() && KeptFor != fileaccess::AbsolutePath(Session.Document().CycleFileName))
        Forget();
    Changed();
}

void TRecoveryKeeper::Forget()
{
    if (KeptFor.empty())
        return;
    Files.Remove(KeptFor);
    KeptFor.clear();
}

void TRecoveryKeeper::Discard()
{
    Timer.stop();
    Forget();
}

void TRecoveryKeeper::Keep()
{
    Timer.stop();
    if (!Session.IsModified() || !Session.HasFile()) {
        Forget();
        return;
    }
    const CycleDocument &doc = Session.Document();
    // The edit still in the controls is part of the work, as far as it could
    // be written back; a value the record cannot take yet stays out.
    std::optional<EditStep> pending;
    const RecordOnShow &shown = Session.OnShow();
    if (Session.HasPendingEdit() && shown.InFull()) {
        try {
            pending = WriteBackStep(doc, shown.Chosen->Weather, shown.Chosen->Time, Session.ControlValues());
        } catch (const QuorvaneError &) {
            pending.reset();
        }
    }
    const Recovery recovery = RecoveryOf(doc, pending, QDateTime::currentMSecsSinceEpoch());
    try {
        Files.Write(recovery);
        KeptFor = recovery.Path;
        Failure.clear();
    } catch (const QuorvaneError &error) {
        // Editing goes on: a box every few seconds would only be in the way.
        if (error.Message() != Failure)
            emit message(QStringLiteral("Unsaved changes are not kept for a crash: ")
                         + fileaccess::PathText(error.Message()));
        Failure = error.Message();
    }
}

QString TRecoveryKeeper::Question(const Recovery &recovery, DiskChange since)
{
    const QDateTime written = QDateTime::fromMSecsSinceEpoch(recovery.WrittenTime).toLocalTime();
    QString text = QStringLiteral("Quorvane closed with unsaved changes to \"%1\" (%2).")
                       .arg(fileaccess::PathText(recovery.Path),
                            QLocale::system().toString(written, QLocale::ShortFormat));
    if (since == DiskChange::Changed)
        text += QStringLiteral(" The file has been changed since.");
    return text + QStringLiteral(" Restore them?");
}

void TRecoveryKeeper::Offer(QWidget *parent)
{
    if (!Session.HasFile())
        return;
    const std::string path = Session.Document().CycleFileName;
    const std::optional<Recovery> recovery = Files.Find(path);
    if (!recovery)
        return;

    QMessageBox box(QMessageBox::Question, QString::fromLatin1(ApplicationTitle),
                    Question(*recovery, RecoveredFileChange(*recovery)), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton *restore = box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QMessageBox::Discard);
    box.setDefaultButton(restore);
    // Escape answers neither: the work stays kept until the user decides.
    box.setEscapeButton(static_cast<QAbstractButton *>(nullptr));
    box.exec();
    if (box.clickedButton() == discard) {
        Files.Remove(path);
        return;
    }
    if (box.clickedButton() != restore)
        return;

    int unplaced = 0;
    bool changed = false;
    Session.Apply([&recovery, &unplaced, &changed](const CycleDocument &doc) {
        EditStep step = RestoreStep(doc, recovery->Lines, &unplaced);
        changed = !step.Lines.empty();
        return step;
    });
    if (!changed) {
        // The file holds them already.
        Files.Remove(path);
        emit message(QStringLiteral("Nothing to restore: the file holds the kept lines already"));
        return;
    }
    // Kept again at once: the restored work is the window's now.
    Keep();
    QString done = QStringLiteral("Restored unsaved changes: Save writes them");
    if (unplaced > 0)
        done += unplaced == 1
                    ? QStringLiteral("; 1 record the file no longer has was left out")
                    : QStringLiteral("; %1 records the file no longer has were left out").arg(unplaced);
    emit message(done);
}
