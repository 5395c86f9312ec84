#pragma once

#include <QObject>

#include <functional>

class EditorSession;
class QAction;
class QComboBox;
class QEvent;
class QMenu;
class QPoint;
class QWidget;
class TSlotControls;

// One action per command of the editor window, made once and shared by every
// shortcut, button and context menu that runs it. Enabled states and texts
// follow the session, so a command that cannot run is greyed wherever it shows
// and its shortcut does nothing. What a command does is the window's to bind
// to triggered().
class TEditorActions : public QObject {
    Q_OBJECT

public:
    TEditorActions(EditorSession &session, QWidget *window);

    [[nodiscard]] QAction *Load() const { return LoadAction; }
    [[nodiscard]] QAction *Save() const { return SaveAction; }
    [[nodiscard]] QAction *SaveAs() const { return SaveAsAction; }
    [[nodiscard]] QAction *CopyRecord() const { return CopyRecordAction; }
    [[nodiscard]] QAction *PasteRecord() const { return PasteRecordAction; }
    [[nodiscard]] QAction *CopyWeather() const { return CopyWeatherAction; }
    [[nodiscard]] QAction *PasteWeather() const { return PasteWeatherAction; }
    // Its data() is the slot whose value it applies, set as its menu opens.
    [[nodiscard]] QAction *ApplyToDay() const { return ApplyToDayAction; }
    [[nodiscard]] QAction *Undo() const { return UndoAction; }
    [[nodiscard]] QAction *Redo() const { return RedoAction; }
    [[nodiscard]] QAction *DayView() const { return DayViewAction; }
    [[nodiscard]] QAction *Compare() const { return CompareAction; }
    [[nodiscard]] QAction *About() const { return AboutAction; }

    // The context menus of the two lists and of every slot's control.
    void AttachMenus(QComboBox *weathers, QComboBox *times, TSlotControls &controls);
    // Binds the edit commands (copy and paste through the clipboard, apply to
    // every time, undo, redo) to the session; `run` runs each, showing what it
    // refuses.
    void BindEdits(TSlotControls &controls, const std::function<void(const std::function<void()> &)> &run);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *Make(const QString &text, QWidget *window);
    void UpdateEdits();
    void UpdateUndo();
    void ShowSlotMenu(TSlotControls &controls, int slot, const QPoint &pos);

    EditorSession &Session;
    QAction *LoadAction;
    QAction *SaveAction;
    QAction *SaveAsAction;
    QAction *CopyRecordAction;
    QAction *PasteRecordAction;
    QAction *CopyWeatherAction;
    QAction *PasteWeatherAction;
    QAction *ApplyToDayAction;
    QAction *UndoAction;
    QAction *RedoAction;
    QAction *DayViewAction;
    QAction *CompareAction;
    QAction *AboutAction;
    QMenu *TimeMenu = nullptr;
    QMenu *WeatherMenu = nullptr;
    QMenu *SwatchMenu = nullptr;
};
