#pragma once

#include "daymodel.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QLineEdit;

// The painted day: 24 hours left to right, the eight times marked along the
// top, the sky, a track for each colour slot and a plot for each numeric one,
// the plots sharing the height the window gives them. All geometry is in
// logical pixels; painting follows the device pixel ratio, so a copy is as
// sharp as the screen.
//
// A cell is one row at one time: rows 0 to 11 are the colour tracks (a box
// each), then one row for each numeric line (a point each; Cloud Alpha gives
// four). The chart keeps the current cell, follows the mouse and the keys
// over it, and drags points; what it asks to change it hands on by signals,
// as it knows nothing of the document.
class TDayChart : public QWidget {
    Q_OBJECT

public:
    struct Cell {
        int Row = 0;
        int Time = 0; // 0-based

        friend bool operator==(const Cell &, const Cell &) = default;
    };

    explicit TDayChart(QWidget *parent = nullptr);

    void SetDay(const DayModel &day);
    [[nodiscard]] const DayModel &Day() const { return DayData; }
    // The time on show in the main window (0-based), or -1.
    void SetShownTime(int time);
    [[nodiscard]] int ShownTime() const { return ShownAt; }

    [[nodiscard]] static int RowCount();
    // The colour (index into DayModel::ColourSlots()) or the series (index
    // into DayModel::NumberSeries()) of a row; -1 when it is the other kind.
    [[nodiscard]] static int ColourOfRow(int row);
    [[nodiscard]] static int SeriesOfRow(int row);
    [[nodiscard]] static int RowOfSeries(int series);

    [[nodiscard]] Cell CurrentCell() const { return Current; }
    void SetCurrentCell(Cell cell);

    // Where things are drawn, for hit tests and for checking a picture.
    [[nodiscard]] double HourX(double hour) const;
    // The box holding colour slot `colour`'s own value at `time` (0-based).
    [[nodiscard]] QRect TimeBox(int colour, int time) const;
    // The strip of the sky, and the track of a colour slot.
    [[nodiscard]] QRect SkyRect() const;
    [[nodiscard]] QRect TrackRect(int colour) const;
    // The plot of a numeric slot (in table order), and the band of it a
    // series is drawn in: the whole plot, or a quarter of Cloud Alpha's.
    [[nodiscard]] static int PlotCount();
    [[nodiscard]] QRect PlotRect(int plot) const;
    [[nodiscard]] QRect LaneRect(int series) const;
    // Where the series' point at the time is drawn; empty when it is not.
    [[nodiscard]] std::optional<QPointF> PointAt(int series, int time) const;
    // The value a point of the series stands for at height y.
    [[nodiscard]] double ValueAtY(int series, double y) const;
    // The time (0-based) a click at the point selects: the one whose mark
    // is nearest, the next Midnight's column being Midnight's; empty outside
    // the hours.
    [[nodiscard]] std::optional<int> TimeAt(QPoint point) const;
    // The cell whose box or point is at the point, if any.
    [[nodiscard]] std::optional<Cell> CellAt(QPoint point) const;

    // A point being dragged, and the value it stands at (in its decimal
    // places); none while no drag is on.
    [[nodiscard]] bool Dragging() const { return Drag.has_value(); }
    // Puts a dragged point back where it was.
    void CancelDrag();

    // The edit box over a point: opened on the text, closed by the view once
    // the value was taken, or by Escape.
    void OpenEditor(Cell cell, const QString &text);
    void CloseEditor();
    [[nodiscard]] QLineEdit *Editor() const { return EditBox; }

    // The whole chart as an image, at the given device pixel ratio.
    [[nodiscard]] QImage Picture(qreal pixelRatio) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void timeClicked(int time);
    // The user asks to edit the cell: its colour dialog or its edit box.
    void editRequested(TDayChart::Cell cell);
    // `+` and `-`: by units of the value's last written decimal place.
    void nudgeRequested(TDayChart::Cell cell, int units);
    // A dragged point was let go at a new value, written in `places`.
    void pointDropped(TDayChart::Cell cell, double value, int places);
    // A Shift+drag moved the whole series by `delta`, written in `places`.
    void seriesDropped(int series, double delta, int places);
    // The edit box's text, confirmed by Enter.
    void editorConfirmed(TDayChart::Cell cell, const QString &text);
    void contextMenuRequested(std::optional<TDayChart::Cell> cell, QPoint globalPos);
    // Escape with nothing to cancel.
    void closeRequested();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Metrics {
        int Margin;
        int LabelWidth;
        int HeaderHeight;
        int SkyHeight;
        int TrackHeight;
        int PlotHeight; // the least a plot of one line is given
        int LaneHeight; // the least a line of Cloud Alpha is given
        int Gap;
        int AxisHeight;
        int MinHourWidth;
        int RightOverhang;
    };

    // A point held by the mouse: where it started, the scale it keeps while
    // dragged, and where it is now.
    struct DragState {
        Cell At;
        bool AllTimes;
        double StartY;
        double StartValue;
        double Value;
        int Places;
        DayModel::Range Scale;
        DayModel Before;
        bool Moved = false;
    };

    void UpdateMetrics();
    // Paints what lies in `dirty`.
    void Paint(QPainter &painter, qreal pixelRatio, const QRect &dirty) const;
    void PaintHeader(QPainter &painter) const;
    void PaintSky(QPainter &painter, qreal pixelRatio) const;
    void PaintTrack(QPainter &painter, int colour, qreal pixelRatio) const;
    void PaintPlot(QPainter &painter, int plot) const;
    void PaintAxis(QPainter &painter) const;
    void PaintGapHatch(QPainter &painter, const QRect &rect) const;
    [[nodiscard]] bool HasGap() const;
    void PaintCurrent(QPainter &painter) const;
    void PaintDragValue(QPainter &painter) const;
    [[nodiscard]] QString ToolTipAt(QPoint point) const;

    [[nodiscard]] int ChartLeft() const;
    [[nodiscard]] int ChartRight() const;
    [[nodiscard]] int PlotsTop() const;
    [[nodiscard]] int PlotTop(int plot) const;
    [[nodiscard]] int PlotHeight(int plot) const;
    // The height the plots share beyond their least.
    [[nodiscard]] double PlotUnit() const;
    [[nodiscard]] int ContentHeight(double unit) const;
    [[nodiscard]] double HourAtX(double x) const;
    // The range a series' lane spans: its values', or the drag's own.
    [[nodiscard]] std::optional<DayModel::Range> LaneRange(int series) const;
    // The rectangle the current cell's frame is drawn around.
    [[nodiscard]] QRect CellRect(Cell cell) const;
    // Moves the current cell; a new time is chosen in the editor.
    void MoveCurrent(int rows, int times);
    // The dragged point follows the mouse to height y.
    void DragTo(double y);
    // Shows the dragged point (or with Shift the whole line) at the value.
    void ShowDragValue(double value);

    DayModel DayData;
    int ShownAt = -1;
    Cell Current;
    std::optional<DragState> Drag;
    QLineEdit *EditBox = nullptr; // a child of the chart
    Cell EditorCell;
    Metrics M{};
};
