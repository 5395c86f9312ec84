#pragma once

#include "daymodel.h"

#include <QImage>
#include <QWidget>

#include <optional>

class EditorSession;
class QAction;
class QScrollArea;

// The painted day: 24 hours left to right, the eight times marked along the
// top, the sky, a track for each colour slot and a small plot for each
// numeric one. All geometry is in logical pixels; painting follows the
// device pixel ratio, so a copy is as sharp as the screen.
class TDayChart : public QWidget {
    Q_OBJECT

public:
    explicit TDayChart(QWidget *parent = nullptr);

    void setDay(const DayModel &day);
    [[nodiscard]] const DayModel &day() const { return Day; }
    // The time on show in the main window (0-based), or -1.
    void setShownTime(int time);
    [[nodiscard]] int shownTime() const { return ShownTime; }

    // Where things are drawn, for hit tests and for checking a picture.
    [[nodiscard]] double hourX(double hour) const;
    // The box holding colour slot `colour`'s own value at `time` (0-based).
    [[nodiscard]] QRect timeBox(int colour, int time) const;
    // The strip of the sky, and the track of a colour slot.
    [[nodiscard]] QRect skyRect() const;
    [[nodiscard]] QRect trackRect(int colour) const;
    // The time (0-based) a click at the point selects: the one whose mark
    // is nearest, the next Midnight's column being Midnight's; empty outside
    // the hours.
    [[nodiscard]] std::optional<int> timeAt(QPoint point) const;

    // The whole chart as an image, at the given device pixel ratio.
    [[nodiscard]] QImage picture(qreal pixelRatio) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void timeClicked(int time);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Metrics {
        int Margin;
        int LabelWidth;
        int HeaderHeight;
        int SkyHeight;
        int TrackHeight;
        int PlotHeight;
        int Gap;
        int AxisHeight;
        int MinHourWidth;
        int RightOverhang;
    };

    void UpdateMetrics();
    void Paint(QPainter &painter, qreal pixelRatio) const;
    void PaintHeader(QPainter &painter) const;
    void PaintSky(QPainter &painter, qreal pixelRatio) const;
    void PaintTrack(QPainter &painter, int colour, qreal pixelRatio) const;
    void PaintPlot(QPainter &painter, int plot) const;
    void PaintAxis(QPainter &painter) const;
    void PaintGapHatch(QPainter &painter, const QRect &rect) const;
    [[nodiscard]] QString ToolTipAt(QPoint point) const;

    [[nodiscard]] int ChartLeft() const;
    [[nodiscard]] int ChartRight() const;
    [[nodiscard]] int PlotTop(int plot) const;
    [[nodiscard]] QRect PlotRect(int plot) const;
    [[nodiscard]] int ContentHeight() const;
    [[nodiscard]] double HourAtX(double x) const;

    DayModel Day;
    int ShownTime = -1;
    Metrics M{};
};

// The day view: a window of its own beside the main window, showing the day
// of the weather chosen in the session, with the record on show as its
// controls hold it. It follows the session and never writes anything.
class TDayView : public QWidget {
    Q_OBJECT

public:
    TDayView(const EditorSession &session, QWidget *parent = nullptr);

    // Shows the day; the title names its weather.
    void setDay(const DayModel &day);
    void setShownTime(int time);

    [[nodiscard]] TDayChart *chart() const { return Chart; }
    // The picture Copy puts on the clipboard and Save writes.
    [[nodiscard]] QImage picture() const;

    void copyPicture();
    void savePicture();

signals:
    // A time (1..8) was clicked.
    void timeChosen(int time);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The day from the session as it stands; a hidden view is brought up to
    // date when it shows again.
    void Refresh();

    const EditorSession &Session;
    TDayChart *Chart;
    QScrollArea *Scroller;
    QAction *CopyAction;
    QAction *SaveAction;
};
