/*
 * Puts three buttons on the status bar and opens the windows they stand for. A button triggers its
 * action instead of calling the opening method here, so a click and the action take the same path.
 * The day view and the comparison are built on first use and then kept, so a later call brings the
 * same window back. About is built afresh for every call and runs modally.
 */
#include "companions.h"

#include "aboutbox.h"
#include "comparewindow.h"
#include "dayplacement.h"
#include "dayview.h"
#include "editoractions.h"
#include "editorsession.h"
#include "errors.h"
#include "fileaccess.h"
#include "filedialogs.h"
#include "formlook.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QStatusBar>

#include <utility>

TCompanions::TCompanions(EditorSession &session, QWidget *editor, QStatusBar *bar, TEditorActions &actions,
                         std::function<void(int time)> chooseTime)
    : QObject(editor), CompareDialog(editor,
                                     [](QFileDialog &dialog) {
                                         SetUpFileDialog(dialog, QFileDialog::AcceptOpen);
                                         dialog.setWindowTitle(QStringLiteral("Compare With"));
                                     }),
      Session(session), Editor(editor), ChooseTime(std::move(chooseTime))
{
    connect(AddStatusButton(bar, QStringLiteral("CompareButton"), QStringLiteral("Compare")),
            &QPushButton::clicked, actions.Compare(), &QAction::trigger);
    connect(AddStatusButton(bar, QStringLiteral("DayButton"), QStringLiteral("&Day")), &QPushButton::clicked,
            actions.DayView(), &QAction::trigger);
    QPushButton *aboutButton = AddStatusButton(bar, QStringLiteral("AboutButton"), QStringLiteral("?"));
    aboutButton->setToolTip(QStringLiteral("About Quorvane (F1)"));
    connect(aboutButton, &QPushButton::clicked, actions.About(), &QAction::trigger);
}

void TCompanions::OpenDayView()
{
    const bool first = Day == nullptr;
    if (first) {
        Day = new TDayView(Session, Editor);
        // Connected once, on creation; connecting at each opening would make one click choose the
        // time several times.
        connect(Day, &TDayView::timeChosen, this, [this](int time) { ChooseTime(time); });
    }
    Day->show();
    // Only where it was placed: where the user has put it since is theirs.
    if (first)
        KeepWithinScreen(Day);
    // A window that is already visible is not brought forward by show(), so it is raised and
    // activated as well.
    Day->raise();
    Day->activateWindow();
}

void TCompanions::OpenComparison()
{
    if (!Session.HasFile())
        throw QuorvaneError("No file is loaded: nothing to compare");
    // The folder is worked out from the loaded file at each call, while CompareName is a member
    // and lasts between calls.
    QString folder = QFileInfo(fileaccess::PathText(Session.Document().CycleFileName)).absolutePath();
    const std::optional<QString> path = RunFileDialog(*CompareDialog, folder, CompareName);
    if (!path)
        return;
    // Read whole before anything changes; the other file is never written.
    CycleDocument other;
    other.LoadLines(fileaccess::PathBytes(*path));
    const bool first = Compare == nullptr;
    if (first)
        Compare = new TCompareWindow(Session, Editor);
    // Filled before it is shown, so that the first call can set the title, contents and place
    // unseen. Had loading thrown, a comparison already open would have kept its earlier file.
    Compare->Compare(std::move(other), QFileInfo(*path).fileName());
    Compare->show();
    if (first)
        KeepWithinScreen(Compare);
    Compare->raise();
    Compare->activateWindow();
}

void TCompanions::ShowAbout()
{
    TAboutBox about(Editor);
    about.exec();
}
