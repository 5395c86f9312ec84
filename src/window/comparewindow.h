#pragma once

#include "cycledocument.h"

#include <QString>
#include <QWidget>

#include <functional>

class EditorSession;
class QAction;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;
class QTreeWidget;
class TComparisonModel;

// The comparison window: every record where another file differs from the
// document being edited, and commands to take records and values from it. A
// window of its own beside the editor. The other file is only read; every
// change goes into the document through the editing session, one undo step a
// take, so the editor, the day view and this window follow it alike.
//
// The grid's selection is the record the editor shows: choosing a cell
// chooses it in the session, and a record chosen elsewhere is selected here.
class TCompareWindow : public QWidget {
    Q_OBJECT

public:
    TCompareWindow(EditorSession &session, QWidget *parent);

    // Compares the document with `other` (read from a file named
    // `otherName`) and selects the first difference.
    void Compare(CycleDocument other, const QString &otherName);

    [[nodiscard]] const TComparisonModel &Model() const { return *Grid; }

    // The commands, as the keys, buttons and menus run them.
    void TakeRecord();
    void TakeSlot();
    void TakeWeather(int weather);
    void TakeEveryDifference();
    void NextDifference(bool forward);
    void Undo();
    void Redo();

private:
    void BuildActions();
    // Runs a command; a refusal shows in the error box.
    bool Guard(const std::function<void()> &command);
    // The selected cell's record, or weather -1.
    [[nodiscard]] std::pair<int, int> Selected() const;
    void Select(int weather, int time);
    void SelectionChanged();
    void DocumentChanged(int weather);
    void FollowShown();
    void ShowPair();
    void UpdateActions();
    void GridMenu(const QPoint &pos);
    void WeatherMenu(const QPoint &pos);
    [[nodiscard]] QString MineName() const;

    EditorSession &Session;
    TComparisonModel *Grid;
    QLabel *Summary;
    QTableView *Cells;
    QLabel *PairTitle;
    QTreeWidget *Pair;
    QAction *TakeRecordAction;
    QAction *TakeSlotAction;
    QAction *TakeWeatherAction;
    QAction *TakeEveryAction;
    QAction *NextAction;
    QAction *PreviousAction;
    QAction *UndoAction;
    QAction *RedoAction;
    // Set while this window chooses a record, so the session's answer does
    // not move the selection back.
    bool Choosing = false;
    bool Placed = false;
};
