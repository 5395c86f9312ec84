#pragma once

#include "daychart.h"

#include <QWidget>

#include <functional>
#include <optional>

class EditorSession;
class QAction;
class QScrollArea;

// The day view: a window of its own beside the main window, showing the day of
// the weather on show and editing it where it is seen. It follows the editing
// session and changes the document only through it, each change one step to
// undo.
class TDayView : public QWidget {
    Q_OBJECT

public:
    // `parent` is the editor's window: the view opens beside it.
    explicit TDayView(EditorSession &session, QWidget *parent = nullptr);

    [[nodiscard]] TDayChart *Chart() const { return DayChart; }
    // The picture Copy puts on the clipboard and Save writes: the chart, with
    // a caption line naming the weather and the file.
    [[nodiscard]] QImage Picture() const;

    void CopyPicture();
    void SavePicture();

signals:
    // A time (1..8) was clicked, or reached by Left or Right: the editor
    // chooses it.
    void timeChosen(int time);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The day as the session holds it, the values in the controls included.
    void Rebuild();
    // Runs an edit, showing a refusal in the error box; true when it went
    // through.
    bool Guard(const std::function<void()> &edit);
    // Whether the cell's record can take an edit; says why not when not.
    bool Editable(TDayChart::Cell cell);
    void Edit(TDayChart::Cell cell);
    void ChooseColour(TDayChart::Cell cell);
    void ShowMenu(std::optional<TDayChart::Cell> cell, QPoint globalPos);
    void CopyValue(TDayChart::Cell cell);
    void PasteValue(TDayChart::Cell cell);
    void ApplyToDay(TDayChart::Cell cell);
    // The weather on show.
    [[nodiscard]] int Weather() const;
    void PlaceBesideEditor();

    EditorSession &Session;
    TDayChart *DayChart;
    QScrollArea *Scroller;
    QAction *CopyAction;
    QAction *SaveAction;
    QAction *UndoAction;
    QAction *RedoAction;
    QAction *CloseAction;
    QString PictureFolder;
    bool Placed = false;
};
