#pragma once

#include "ondemand.h"

#include <QFileDialog>
#include <QObject>
#include <QString>

#include <functional>

class EditorSession;
class QStatusBar;
class QWidget;
class TCompareWindow;
class TDayView;
class TEditorActions;

// The windows that open beside the editor: the day view, the comparison with
// another file and About, with their buttons at the right end of the status
// bar (Compare, Day, ?). Each follows the session on its own; the editor only
// hands them the commands that open them.
class TCompanions : public QObject {
    Q_OBJECT

public:
    // `chooseTime` chooses a time (1..8) in the editor, as its time list does.
    TCompanions(EditorSession &session, QWidget *editor, QStatusBar *bar, TEditorActions &actions,
                std::function<void(int time)> chooseTime);

    // Shows the day view of the weather on show, opening it the first time.
    void OpenDayView();
    // Asks for another file and compares the document with it. Throws
    // QuorvaneError with nothing loaded, FileOpenError for a file it cannot
    // read.
    void OpenComparison();
    void ShowAbout();

    [[nodiscard]] TDayView *DayView() const { return Day; }
    [[nodiscard]] TCompareWindow *Comparison() const { return Compare; }

    TOnDemand<QFileDialog> CompareDialog;

private:
    EditorSession &Session;
    QWidget *Editor;
    std::function<void(int time)> ChooseTime;
    TDayView *Day = nullptr;
    TCompareWindow *Compare = nullptr;
    QString CompareName;
};
