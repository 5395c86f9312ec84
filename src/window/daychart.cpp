/*
 * Draws one day's records as a sky picture, colour tracks and number plots over 24 hours, and lets
 * mouse and keys choose a cell, drag a point or ask for an edit. The document is not touched here:
 * a drag changes only the copy in DayData, the outcome leaves as a signal, and SetDay brings in
 * the day to show next. Sizes come from the font through UpdateMetrics, and painting, hit testing
 * and tooltips share the rectangles built from them, so a change of layout belongs in those
 * rectangle methods. Rows run through the colour tracks first and the number series after them.
 */
#include "daychart.h"

#include "bytetext.h"
#include "cycledocument.h"
#include "dayedits.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Times count from 0 throughout this widget, and `at` throws for an index outside the table.
QString TimeName(int time)
{
    return QString::fromLatin1(TimeTable.at(static_cast<std::size_t>(time)));
}

// The sky is drawn from the sky's two colours, the form's Panel4 and Panel5.
const int SkyTop = DayModel::SkyTopColour;
// Like SkyTop, an index among the day's colours, as ColourAt takes it, and not a slot number.
const int SkyBottom = DayModel::SkyBottomColour;

// A numeric slot and the lines it plots (Cloud Alpha has four).
struct Plot {
    int Slot;
    // Indexes into DayModel::NumberSeries(), the topmost lane first.
    std::vector<int> Series;
};

// Gathers neighbouring series of one slot into a plot, so it relies on a slot's series standing
// next to each other. Series with the slots 3, 7, 7, 7, 7 would give two plots, with the lines {0}
// and {1, 2, 3, 4}. The list is built at the first call and kept for the life of the program.
const std::vector<Plot> &Plots()
{
    static const std::vector<Plot> plots = [] {
        std::vector<Plot> list;
        const auto &series = DayModel::NumberSeries();
        for (std::size_t n = 0; n < series.size(); ++n) {
            if (list.empty() || list.back().Slot != series[n].Slot)
                list.push_back({series[n].Slot, {}});
            list.back().Series.push_back(static_cast<int>(n));
        }
        return list;
    }();
    return plots;
}

int CountPlots()
{
    return static_cast<int>(Plots().size());
}

int TrackCount()
{
    return static_cast<int>(DayModel::ColourSlots().size());
}

// The hour of each mark, the next Midnight included.
double MarkHour(int mark)
{
    return mark == static_cast<int>(TimeHours.size()) ? 24.0 : TimeHours.at(static_cast<std::size_t>(mark));
}

// Blended components are fractions: 254.6 becomes 255, and anything outside 0 to 255 is cut to the
// nearer end.
int Round(double component)
{
    return std::clamp(static_cast<int>(std::lround(component)), 0, 255);
}

QRgb ToRgb(const DayColour &colour)
{
    return qRgb(Round(colour.R), Round(colour.G), Round(colour.B));
}

QColor ToQColor(const DayColour &colour)
{
    return {Round(colour.R), Round(colour.G), Round(colour.B)};
}

QString RgbText(const DayColour &colour)
{
    return QStringLiteral("%1 %2 %3").arg(Round(colour.R)).arg(Round(colour.G)).arg(Round(colour.B));
}

// Rounds to the nearest minute and wraps at the day's end: 5.5 is 330 minutes, shown as "05:30",
// while 24 and 23.995 both give "00:00". A caller that wants "24:00" has to write it itself.
QString HourText(double hour)
{
    const auto minutes = static_cast<int>(std::lround(hour * 60)) % (24 * 60);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Six significant digits without trailing zeros: 0.50 shows as "0.5". This is for reading only; a
// dragged value is written by FormatValue with its own count of decimal places.
QString NumberText(double value)
{
    return QString::number(value, 'g', 6);
}

// The lines of Cloud Alpha, told apart by colour; a single value is drawn in
// the text colour.
QColor SeriesColour(int index, int count, const QPalette &palette)
{
    static const QColor colours[] = {QColor(0xC6, 0x28, 0x28), QColor(0x2E, 0x7D, 0x32),
                                     QColor(0x15, 0x65, 0xC0), QColor(0xEF, 0x8F, 0x00)};
    return count == 1 ? palette.color(QPalette::WindowText) : colours[index % 4];
}

// The plot of a series, and its place among the plot's lines.
int PlotOfSeries(int series)
{
    for (int plot = 0; plot < CountPlots(); ++plot) {
        const std::vector<int> &lines = Plots().at(static_cast<std::size_t>(plot)).Series;
        if (std::find(lines.begin(), lines.end(), series) != lines.end())
            return plot;
    }
    // No plot holds the series. LineInPlot and LaneRect use the result as an index without testing
    // it, so they need a valid series.
    return -1;
}

int LineInPlot(int series)
{
    const std::vector<int> &lines = Plots().at(static_cast<std::size_t>(PlotOfSeries(series))).Series;
    return static_cast<int>(std::find(lines.begin(), lines.end(), series) - lines.begin());
}

// How much of the height the plots share a plot takes: Cloud Alpha, with a
// lane for each of its lines, twice a single line's.
int PlotWeight(int plot)
{
    return Plots().at(static_cast<std::size_t>(plot)).Series.size() > 1 ? 2 : 1;
}

int TotalWeight()
{
    int total = 0;
    for (int plot = 0; plot < CountPlots(); ++plot)
        total += PlotWeight(plot);
    return total;
}

constexpr int TimeCount = static_cast<int>(TimeHours.size());

} // namespace

TDayChart::TDayChart(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is down, and the cursor could not
    // change over a point that can be dragged.
    setMouseTracking(true);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // The rectangles and size hints read M, so it must be filled before a layout or a paint asks
    // for them.
    UpdateMetrics();
}

int TDayChart::RowCount()
{
    return TrackCount() + static_cast<int>(DayModel::NumberSeries().size());
}

// Together with SeriesOfRow this splits the rows: with 3 tracks, rows 0 to 2 are colours and row 3
// is series 0. Each of the two answers -1 for the other's rows and for rows out of range.
int TDayChart::ColourOfRow(int row)
{
    return row >= 0 && row < TrackCount() ? row : -1;
}

int TDayChart::SeriesOfRow(int row)
{
    return row >= TrackCount() && row < RowCount() ? row - TrackCount() : -1;
}

int TDayChart::RowOfSeries(int series)
{
    return TrackCount() + series;
}

int TDayChart::PlotCount()
{
    return CountPlots();
}

// Replaces the day on show. During a drag the new day also becomes the one the drag starts from
// and returns to, and the dragged value is laid over it again.
void TDayChart::SetDay(const DayModel &day)
{
    DayData = day;
    if (Drag) {
        // The document changed under a drag (the time it chose was shown):
        // the point stays where the mouse holds it.
        Drag->Before = day;
        const double value = Drag->Value;
        // ShowDragValue does nothing when the value equals the one it already shows. Putting the
        // start value back first makes it apply the drag to the new day; if the drag stood at its
        // start value, the new day is already right as it is.
        Drag->Value = Drag->StartValue;
        if (Drag->Moved)
            ShowDragValue(value);
    }
    update();
}

// A negative time means that none is on show, and Paint then leaves out the frame.
void TDayChart::SetShownTime(int time)
{
    if (time == ShownAt)
        return;
    ShownAt = time;
    update();
}

void TDayChart::SetCurrentCell(Cell cell)
{
    // Moving past an edge stops there. Painting and the keys use Current as an index without
    // further tests, so it has to stay inside the rows and times.
    cell.Row = std::clamp(cell.Row, 0, RowCount() - 1);
    cell.Time = std::clamp(cell.Time, 0, TimeCount - 1);
    if (cell == Current)
        return;
    Current = cell;
    update();
}

// Everything scales with the height of a text line. At 16 pixels the margin is 10, a track 20, the
// header 26, the sky 48, a plot at least 36 and a lane at least 22.
void TDayChart::UpdateMetrics()
{
    const QFontMetrics fm(font());
    const int line = fm.height();
    M.Margin = std::max(6, line / 2 + 2);
    int caption = 0;
    for (int row = 0; row < static_cast<int>(SlotTable.size()); ++row)
        caption = std::max(caption, fm.horizontalAdvance(TextOfBytes(SlotCaption(row))));
    // Room for a plot's lowest and highest value beside its caption.
    const int value = fm.horizontalAdvance(QStringLiteral("-0000.00"));
    M.TrackHeight = line + 4;
    // The boxes and the frame of the time on show reach half a track to the
    // left of Midnight; the values keep clear of them.
    M.LabelWidth = caption + M.Margin + value + M.TrackHeight / 2 + 4;
    M.HeaderHeight = line + 10;
    M.SkyHeight = 3 * line;
    M.PlotHeight = 2 * line + 4;
    // A lane holds its number and its highest and lowest value apart.
    M.LaneHeight = line + 6;
    M.Gap = std::max(2, line / 5);
    M.AxisHeight = line + 6;
    // The last hour's name is centred on the next Midnight.
    M.RightOverhang = std::max(M.TrackHeight / 2, fm.horizontalAdvance(QStringLiteral("24:00")) / 2 + 1);
    // 5AM, 6AM and 7AM are an hour apart, and each name fits its hour.
    M.MinHourWidth =
        std::max({fm.horizontalAdvance(QStringLiteral("7AM")), fm.horizontalAdvance(QStringLiteral("7PM")),
                  fm.horizontalAdvance(QStringLiteral("8PM"))})
        + 6;
}

void TDayChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        UpdateMetrics();
        // The size hints depend on M, so the layout has to ask for them again.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

int TDayChart::ChartLeft() const
{
    return M.Margin + M.LabelWidth;
}

int TDayChart::ChartRight() const
{
    // Room past the next Midnight for half a box, or half its hour.
    return width() - M.Margin - M.RightOverhang;
}

// With the chart from x = 100 to x = 580, an hour is 20 pixels wide and 6 o'clock lies at 220.
double TDayChart::HourX(double hour) const
{
    return ChartLeft() + hour * (ChartRight() - ChartLeft()) / 24.0;
}

// The inverse of HourX. It is not limited to the day: a point left of the chart gives a negative
// hour, so callers clamp it or test the position. The lower bound of 1 avoids dividing by zero in
// a very narrow window.
double TDayChart::HourAtX(double x) const
{
    return (x - ChartLeft()) * 24.0 / std::max(1, ChartRight() - ChartLeft());
}

QRect TDayChart::SkyRect() const
{
    return {ChartLeft(), M.HeaderHeight, ChartRight() - ChartLeft(), M.SkyHeight};
}

QRect TDayChart::TrackRect(int colour) const
{
    const int top = M.HeaderHeight + M.SkyHeight + 2 * M.Gap + colour * (M.TrackHeight + M.Gap);
    return {ChartLeft(), top, ChartRight() - ChartLeft(), M.TrackHeight};
}

int TDayChart::PlotsTop() const
{
    // QRect::bottom() is the last row inside the rectangle, hence the 1 before the gaps.
    return TrackRect(TrackCount() - 1).bottom() + 1 + 3 * M.Gap;
}

// The colour tracks keep their height; what the window gives beyond the
// least the plots need is shared among them by weight.
double TDayChart::PlotUnit() const
{
    const int shared = height() - PlotsTop() - CountPlots() * M.Gap - M.AxisHeight - M.Margin;
    // In a window lower than the plots need, nothing is left to share and PlotHeight falls back on
    // each plot's least height.
    return std::max(0, shared) / static_cast<double>(TotalWeight());
}

// The larger of the least height and the plot's share. Four lanes of 22 pixels need 88; at weight
// 2 and a unit of 60 the plot gets 120, and at a unit of 30 it stays at 88.
int TDayChart::PlotHeight(int plot) const
{
    const std::size_t lines = Plots().at(static_cast<std::size_t>(plot)).Series.size();
    const int least = lines > 1 ? static_cast<int>(lines) * M.LaneHeight : M.PlotHeight;
    return std::max(least, static_cast<int>(PlotWeight(plot) * PlotUnit()));
}

// Also accepts the number of plots as its argument, and then gives the row below the last plot and
// its gap, where the axis begins.
int TDayChart::PlotTop(int plot) const
{
    int top = PlotsTop();
    for (int before = 0; before < plot; ++before)
        top += PlotHeight(before) + M.Gap;
    return top;
}

QRect TDayChart::PlotRect(int plot) const
{
    return {ChartLeft(), PlotTop(plot), ChartRight() - ChartLeft(), PlotHeight(plot)};
}

QRect TDayChart::LaneRect(int series) const
{
    const int plot = PlotOfSeries(series);
    const QRect rect = PlotRect(plot);
    const int lines = static_cast<int>(Plots().at(static_cast<std::size_t>(plot)).Series.size());
    if (lines == 1)
        return rect;
    const int line = LineInPlot(series);
    // Both edges come from the full height, so rounding neither loses a row nor leaves a gap
    // between lanes: 90 rows in four lanes split at 22, 45 and 67, giving heights of 22, 23, 22
    // and 23.
    const int top = rect.top() + rect.height() * line / lines;
    const int bottom = rect.top() + rect.height() * (line + 1) / lines;
    return {rect.left(), top, rect.width(), bottom - top};
}

// The height the chart would have if each unit of weight got `unit` pixels. It must add up the
// same parts as PlotHeight, PlotTop and PaintAxis, or the size hints would cut off the axis. A
// unit of 0 gives the least height.
int TDayChart::ContentHeight(double unit) const
{
    int height = PlotsTop();
    for (int plot = 0; plot < CountPlots(); ++plot) {
        const std::size_t lines = Plots().at(static_cast<std::size_t>(plot)).Series.size();
        const int least = lines > 1 ? static_cast<int>(lines) * M.LaneHeight : M.PlotHeight;
        height += std::max(least, static_cast<int>(PlotWeight(plot) * unit)) + M.Gap;
    }
    return height + M.AxisHeight + M.Margin;
}

// While a series is dragged its lane keeps the scale from the start. Taken from the changed
// values, the scale would grow as the highest point rises, and the point would stay at the top
// edge instead of following the mouse.
std::optional<DayModel::Range> TDayChart::LaneRange(int series) const
{
    if (Drag && SeriesOfRow(Drag->At.Row) == series)
        return Drag->Scale;
    return DayData.SeriesRange(series);
}

// Where a value is drawn, or nothing when the record has a gap, the series has no range or the
// text is not a number. Painting, hit testing and dragging all rely on this one answer.
std::optional<QPointF> TDayChart::PointAt(int series, int time) const
{
    const DayModel::TimeValues &values = DayData.Time(time);
    const std::optional<DayModel::Range> range = LaneRange(series);
    if (!values.Gap.empty() || !range)
        return std::nullopt;
    const std::optional<double> value = values.Numbers.at(static_cast<std::size_t>(series));
    if (!value)
        return std::nullopt;
    const QRect lane = LaneRect(series);
    // Keeps the dots off the lane's edges: 4 pixels in a lane of 22, and less in one below 20.
    const double pad = std::min(4, lane.height() / 5);
    const double top = lane.top() + pad;
    const double height = lane.height() - 2 * pad;
    const double x = HourX(TimeHours.at(static_cast<std::size_t>(time)));
    // A series with one value throughout has no extent to divide by, so it runs through the middle
    // of the lane.
    if (range->Highest == range->Lowest)
        return QPointF(x, top + height / 2);
    // The highest value is at the top, since y grows downwards. In a range of 0 to 10, the value
    // 7.5 lies a quarter of the height down.
    return QPointF(x, top + height * (range->Highest - *value) / (range->Highest - range->Lowest));
}

// The inverse of PointAt's height. The result is not cut to the range, so a mouse outside the lane
// gives values beyond the highest or lowest. A flat range gives its one value, and no range gives
// 0.
double TDayChart::ValueAtY(int series, double y) const
{
    const std::optional<DayModel::Range> range = LaneRange(series);
    if (!range || range->Highest == range->Lowest)
        return range ? range->Highest : 0.0;
    const QRect lane = LaneRect(series);
    // The padding must be the same as in PointAt, or a dragged point would drift away from the
    // mouse.
    const double pad = std::min(4, lane.height() / 5);
    const double height = std::max(1.0, lane.height() - 2 * pad);
    return range->Highest - (y - lane.top() - pad) * (range->Highest - range->Lowest) / height;
}

QRect TDayChart::TimeBox(int colour, int time) const
{
    const QRect track = TrackRect(colour);
    const int side = M.TrackHeight - 4;
    const int x =
        static_cast<int>(std::lround(HourX(TimeHours.at(static_cast<std::size_t>(time))))) - side / 2;
    return {x, track.top() + 2, side, side};
}

// The time whose mark is nearest, for clicks that miss every cell. Half a track beyond either end
// still counts, as the boxes reach that far; above the chart, below the axis or further out there
// is none.
std::optional<int> TDayChart::TimeAt(QPoint point) const
{
    const int reach = M.TrackHeight / 2;
    if (point.x() < ChartLeft() - reach || point.x() > ChartRight() + reach || point.y() < 0
        || point.y() >= PlotTop(CountPlots()) + M.AxisHeight)
        return std::nullopt;
    const double hour = HourAtX(point.x());
    int nearest = 0;
    for (int mark = 1; mark <= TimeCount; ++mark) {
        // The strict comparison keeps the earlier mark when a point lies exactly between two.
        if (std::abs(MarkHour(mark) - hour) < std::abs(MarkHour(nearest) - hour))
            nearest = mark;
    }
    // The mark at 24:00 is the next Midnight, which shows this record's own Midnight, so it folds
    // back to time 0.
    return nearest % TimeCount;
}

// Unlike TimeAt, this needs a time's own mark close by and a track or lane at that height. The
// mark at 24:00 has no cell, so the repeated Midnight can be clicked for its time but not dragged
// or edited.
std::optional<TDayChart::Cell> TDayChart::CellAt(QPoint point) const
{
    // Within reach of a time's mark: its box, its point, or where its point
    // would be.
    const int reach = std::max(M.TrackHeight / 2 + 2, 8);
    std::optional<int> time;
    for (int t = 0; t < TimeCount; ++t) {
        if (std::abs(HourX(TimeHours.at(static_cast<std::size_t>(t))) - point.x()) <= reach)
            time = t;
    }
    if (!time)
        return std::nullopt;
    for (int colour = 0; colour < TrackCount(); ++colour) {
        const QRect track = TrackRect(colour);
        if (point.y() >= track.top() && point.y() <= track.bottom())
            return Cell{colour, *time};
    }
    // The gaps between plots belong to no lane, so a point there falls through to the empty
    // result.
    const auto &series = DayModel::NumberSeries();
    for (int line = 0; line < static_cast<int>(series.size()); ++line) {
        const QRect lane = LaneRect(line);
        if (point.y() >= lane.top() && point.y() <= lane.bottom())
            return Cell{RowOfSeries(line), *time};
    }
    return std::nullopt;
}

// The square that marks a cell, also used to place the edit box and to repaint on a change of
// focus. A colour cell surrounds its box; a number cell is centred on its point.
QRect TDayChart::CellRect(Cell cell) const
{
    const int colour = ColourOfRow(cell.Row);
    if (colour >= 0)
        return TimeBox(colour, cell.Time).adjusted(-4, -4, 3, 3);
    const int series = SeriesOfRow(cell.Row);
    const QRect lane = LaneRect(series);
    const std::optional<QPointF> point = PointAt(series, cell.Time);
    const int side = std::min(M.TrackHeight, lane.height());
    // A value that cannot be drawn still needs a place for the keyboard's frame, so the middle of
    // the lane at that hour stands in for the point.
    const QPoint centre =
        point
            ? point->toPoint()
            : QPoint(static_cast<int>(std::lround(HourX(TimeHours.at(static_cast<std::size_t>(cell.Time))))),
                     lane.center().y());
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

QSize TDayChart::sizeHint() const
{
    const int hour = M.MinHourWidth + 4;
    // Room for 24 hours, each a little wider than the least, with one and a half plot heights for
    // each unit of weight.
    return {M.LabelWidth + 2 * M.Margin + M.RightOverhang + 24 * hour, ContentHeight(1.5 * M.PlotHeight)};
}

QSize TDayChart::minimumSizeHint() const
{
    return {M.LabelWidth + 2 * M.Margin + M.RightOverhang + 24 * M.MinHourWidth, ContentHeight(0)};
}

QImage TDayChart::Picture(qreal pixelRatio) const
{
    // The image is measured in device pixels: 800 by 600 at a ratio of 2 gives 1600 by 1200. With
    // the ratio set before the painter starts, Paint still works in the widget's own coordinates.
    QImage image(size() * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    Paint(painter, pixelRatio, rect());
    return image;
}

void TDayChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only the dirty rectangle is handed on, which is what makes the small update areas of a drag
    // and of the focus frame worthwhile.
    Paint(painter, devicePixelRatioF(), event->rect());
}

void TDayChart::Paint(QPainter &painter, qreal pixelRatio, const QRect &dirty) const
{
    // A dragged point repaints one plot; the sky and the tracks, whose
    // images cost the most, are painted only where they are dirty.
    const auto rowDirty = [&dirty, this](int top, int height) {
        return dirty.intersects(QRect(0, top, width(), height));
    };
    painter.setFont(font());
    if (rowDirty(0, M.HeaderHeight))
        PaintHeader(painter);
    if (rowDirty(SkyRect().top(), SkyRect().height()))
        PaintSky(painter, pixelRatio);
    for (int colour = 0; colour < TrackCount(); ++colour) {
        if (rowDirty(TrackRect(colour).top(), TrackRect(colour).height()))
            PaintTrack(painter, colour, pixelRatio);
    }
    for (int plot = 0; plot < CountPlots(); ++plot) {
        if (rowDirty(PlotTop(plot), PlotHeight(plot)))
            PaintPlot(painter, plot);
    }
    // The order matters from here on: the frame of the shown time, the current cell and the
    // dragged value are laid over the finished rows.
    PaintAxis(painter);

    // The time on show is framed from its name to the last plot.
    if (ShownAt >= 0) {
        const int side = M.TrackHeight + 4;
        const int x =
            static_cast<int>(std::lround(HourX(TimeHours.at(static_cast<std::size_t>(ShownAt))))) - side / 2;
        const QRect frame(x, M.HeaderHeight - 3, side, PlotTop(CountPlots()) - M.HeaderHeight + 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    }
    PaintCurrent(painter);
    PaintDragValue(painter);
}

void TDayChart::PaintPlot(QPainter &painter, int plot) const
{
    const Plot &shape = Plots().at(static_cast<std::size_t>(plot));
    const QRect rect = PlotRect(plot);
    const QFontMetrics fm(font());
    const int count = static_cast<int>(shape.Series.size());

    // The caption; beside each lane its highest value at the top right and
    // its lowest at the bottom right, and with more than one line, the
    // line's number in its colour.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(M.Margin, rect.top() + 2 + fm.ascent(), TextOfBytes(SlotCaption(shape.Slot)));
    const int valueRight = M.LabelWidth - M.TrackHeight / 2 - 4;
    for (int n = 0; n < count; ++n) {
        const int series = shape.Series[static_cast<std::size_t>(n)];
        const QRect lane = LaneRect(series);
        const QRect valueColumn(M.Margin, lane.top() + 1, valueRight, lane.height() - 2);
        if (count > 1) {
            painter.setPen(SeriesColour(n, count, palette()));
            painter.drawText(valueColumn.adjusted(valueRight / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(n + 1));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        // Read from DayData and not from LaneRange, so the highest and lowest value printed here
        // follow a drag while the lane's scale stands still.
        if (const std::optional<DayModel::Range> range = DayData.SeriesRange(series)) {
            // Two lines of text fit only in a lane of twice the font's height. A lower lane gets
            // both numbers on one line, such as "0.2..0.8", and a flat series only ever one
            // number.
            const bool room = lane.height() >= 2 * fm.height();
            if (room || range->Highest == range->Lowest) {
                painter.drawText(valueColumn, Qt::AlignRight | Qt::AlignTop, NumberText(range->Highest));
                if (range->Highest != range->Lowest)
                    painter.drawText(valueColumn, Qt::AlignRight | Qt::AlignBottom,
                                     NumberText(range->Lowest));
            } else {
                painter.drawText(valueColumn, Qt::AlignRight | Qt::AlignVCenter,
                                 NumberText(range->Lowest) + QStringLiteral("..")
                                     + NumberText(range->Highest));
            }
        }
    }

    painter.fillRect(rect, palette().color(QPalette::Base));
    // The segments next to a record that cannot be shown.
    for (int time = 0; time < TimeCount; ++time) {
        // The last time's segment leads to the next Midnight, whose record is time 0, so a gap at
        // Midnight hatches both ends of the day.
        const int next = (time + 1) % TimeCount;
        if (!DayData.Time(time).Gap.empty() || !DayData.Time(next).Gap.empty()) {
            const int left = static_cast<int>(std::lround(HourX(MarkHour(time))));
            const int right = static_cast<int>(std::lround(HourX(MarkHour(time + 1))));
            PaintGapHatch(painter, QRect(left, rect.top(), right - left, rect.height()));
        }
    }
    painter.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DotLine));
    for (int mark = 0; mark <= TimeCount; ++mark) {
        const int x = static_cast<int>(std::lround(HourX(MarkHour(mark))));
        painter.drawLine(x, rect.top() + 1, x, rect.bottom() - 1);
    }
    // Cloud Alpha's lanes, each line in its own, so they never cross.
    for (int n = 1; n < count; ++n) {
        const int y = LaneRect(shape.Series[static_cast<std::size_t>(n)]).top();
        painter.drawLine(rect.left() + 1, y, rect.right() - 1, y);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    painter.save();
    // During a drag the scale is fixed, and a value beyond it lies outside the lane. The clip
    // keeps its dot and lines from running over the neighbouring plots and captions.
    painter.setClipRect(rect.adjusted(1, 1, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int n = 0; n < count; ++n) {
        const int series = shape.Series[static_cast<std::size_t>(n)];
        const QColor colour = SeriesColour(n, count, palette());
        // One place more than there are times, for the end of the line at 24:00. Missing values
        // stay empty.
        std::array<std::optional<QPointF>, TimeHours.size() + 1> points;
        for (int time = 0; time < TimeCount; ++time)
            points.at(static_cast<std::size_t>(time)) = PointAt(series, time);
        // The line runs on to the next Midnight, at Midnight's value.
        if (points[0])
            points.back() = QPointF(HourX(24.0), points[0]->y());
        painter.setPen(QPen(colour, 1.5));
        for (int mark = 0; mark < TimeCount; ++mark) {
            const auto &from = points.at(static_cast<std::size_t>(mark));
            const auto &to = points.at(static_cast<std::size_t>(mark) + 1);
            // A missing value interrupts the line. Joining its neighbours would show values that
            // no record holds.
            if (from && to)
                painter.drawLine(*from, *to);
        }
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        // The closing point at 24:00 gets no dot, in keeping with CellAt, which offers no cell
        // there.
        for (int time = 0; time < TimeCount; ++time) {
            if (const auto &point = points.at(static_cast<std::size_t>(time)))
                painter.drawEllipse(*point, 2.5, 2.5);
        }
        painter.setBrush(Qt::NoBrush);
    }
    painter.restore();
}

void TDayChart::PaintCurrent(QPainter &painter) const
{
    // Solid while the chart has the keyboard, dotted when it has not.
    const QRect frame = CellRect(Current);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (hasFocus())
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    else
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(frame);
}

// Shown only once the mouse has really moved, so a plain click on a point does not flash a label.
void TDayChart::PaintDragValue(QPainter &painter) const
{
    if (!Drag || !Drag->Moved)
        return;
    const std::optional<QPointF> point = PointAt(SeriesOfRow(Drag->At.Row), Drag->At.Time);
    if (!point)
        return;
    const QFontMetrics fm(font());
    // Uses the drag's decimal places, so the label has the precision that the drop signal passes
    // on.
    const QString text = QString::fromStdString(FormatValue(Drag->Value, Drag->Places));
    QRect box(0, 0, fm.horizontalAdvance(text) + 8, fm.height() + 4);
    box.moveTopLeft(
        QPoint(static_cast<int>(point->x()) + 8, static_cast<int>(point->y()) - box.height() / 2));
    // Left of the point where the right end leaves no room.
    if (box.right() > width() - 2)
        box.moveRight(static_cast<int>(point->x()) - 8);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(box, Qt::AlignCenter, text);
}

void TDayChart::PaintHeader(QPainter &painter) const
{
    const QFontMetrics fm(font());
    const int baseline = (M.HeaderHeight - 4 - fm.height()) / 2 + fm.ascent();
    // Each name is coloured by its state. The time on show comes first in the test, so it stays
    // highlighted even when its record has a gap.
    for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
        const double x = HourX(TimeHours.at(static_cast<std::size_t>(time)));
        const QString name = TimeName(time);
        const int width = fm.horizontalAdvance(name);
        // Midnight's name starts at its mark rather than running into the
        // labels.
        const int left =
            time == 0 ? static_cast<int>(std::lround(x)) - 2 : static_cast<int>(std::lround(x - width / 2.0));
        if (time == ShownAt) {
            const QRect back(left - 3, baseline - fm.ascent() - 1, width + 6, fm.height() + 2);
            painter.fillRect(back, palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else if (!DayData.Time(time).Gap.empty()) {
            painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
        }
        painter.drawText(left, baseline, name);
        painter.setPen(palette().color(QPalette::WindowText));
        const int tick = static_cast<int>(std::lround(x));
        painter.drawLine(tick, M.HeaderHeight - 4, tick, M.HeaderHeight - 1);
    }
}

bool TDayChart::HasGap() const
{
    for (int time = 0; time < TimeCount; ++time) {
        if (!DayData.Time(time).Gap.empty())
            return true;
    }
    return false;
}

void TDayChart::PaintGapHatch(QPainter &painter, const QRect &rect) const
{
    // The pattern brush paints only its lines, so the base colour goes first to cover what lay
    // beneath.
    painter.fillRect(rect, palette().color(QPalette::Base));
    painter.fillRect(rect, QBrush(palette().color(QPalette::Mid), Qt::BDiagPattern));
}

// The sky and the tracks are images of one device pixel per column, so each
// column holds the colour of its own hour, at any scale.
void TDayChart::PaintSky(QPainter &painter, qreal pixelRatio) const
{
    const QRect rect = SkyRect();
    const QFontMetrics fm(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(M.Margin, rect.top(), M.LabelWidth, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sky"));
    if (rect.width() <= 0)
        return;
    // The hatching shows through only where a time cannot be shown.
    if (HasGap())
        PaintGapHatch(painter, rect);
    // At a width of 480 and a ratio of 1.5 the image has 720 columns, so drawing it into the
    // rectangle does not stretch it noticeably.
    const int columns = static_cast<int>(std::lround(rect.width() * pixelRatio));
    const int rows = static_cast<int>(std::lround(rect.height() * pixelRatio));
    QImage sky(columns, rows, QImage::Format_ARGB32_Premultiplied);
    // Columns without a colour stay transparent and let the hatching show.
    sky.fill(Qt::transparent);
    // Each column's two ends first, then the image row by row, as it lies in
    // memory.
    std::vector<std::optional<std::pair<DayColour, DayColour>>> ends(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        // The half samples the middle of the column: in 480 columns the first stands for 0.025
        // hours and the last for 23.975, neither at the day's very edge.
        const double hour = (column + 0.5) / columns * 24.0;
        const std::optional<DayColour> top = DayData.ColourAt(SkyTop, hour);
        const std::optional<DayColour> bottom = DayData.ColourAt(SkyBottom, hour);
        if (top && bottom)
            ends[static_cast<std::size_t>(column)] = std::pair(*top, *bottom);
    }
    for (int row = 0; row < rows; ++row) {
        auto *line = reinterpret_cast<QRgb *>(sky.scanLine(row));
        const double weight = (row + 0.5) / rows;
        for (int column = 0; column < columns; ++column) {
            // ToRgb gives opaque colours, for which the premultiplied and the plain form are the
            // same, so they can be written to the image directly.
            if (const auto &pair = ends[static_cast<std::size_t>(column)])
                line[column] = ToRgb(Blend(pair->first, pair->second, weight));
        }
    }
    painter.drawImage(QRectF(rect), sky);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// The colour does not vary from top to bottom, so the image is a single row that drawImage
// stretches to the track's height.
void TDayChart::PaintTrack(QPainter &painter, int colour, qreal pixelRatio) const
{
    const QRect rect = TrackRect(colour);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(M.Margin, rect.top(), M.LabelWidth, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     TextOfBytes(SlotCaption(DayModel::ColourSlots()[static_cast<std::size_t>(colour)])));
    if (rect.width() <= 0)
        return;
    if (HasGap())
        PaintGapHatch(painter, rect);
    const int columns = static_cast<int>(std::lround(rect.width() * pixelRatio));
    QImage track(columns, 1, QImage::Format_ARGB32_Premultiplied);
    track.fill(Qt::transparent);
    auto *line = reinterpret_cast<QRgb *>(track.scanLine(0));
    for (int column = 0; column < columns; ++column) {
        // Here `colour` counts the tracks, which is also how ColourAt and the Colours array count;
        // the slot behind it is looked up only for the caption.
        if (const std::optional<DayColour> value = DayData.ColourAt(colour, (column + 0.5) / columns * 24.0))
            line[column] = ToRgb(*value);
    }
    painter.drawImage(QRectF(rect), track);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    // Each time's own colour, unblended, in a box on its mark.
    for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
        const QRect box = TimeBox(colour, time);
        const DayModel::TimeValues &values = DayData.Time(time);
        if (values.Gap.empty())
            painter.fillRect(box, ToQColor(values.Colours.at(static_cast<std::size_t>(colour))));
        else
            PaintGapHatch(painter, box);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
    }
}

// Ticks stand at the full hours and not at the record times, with a longer one and a label at
// every second hour.
void TDayChart::PaintAxis(QPainter &painter) const
{
    const QFontMetrics fm(font());
    const int top = PlotTop(CountPlots());
    painter.setPen(palette().color(QPalette::WindowText));
    for (int hour = 0; hour <= 24; ++hour) {
        const int x = static_cast<int>(std::lround(HourX(hour)));
        painter.drawLine(x, top, x, top + (hour % 2 == 0 ? 4 : 2));
        if (hour % 2 != 0)
            continue;
        // The day ends at 24:00, the next Midnight.
        const QString text = hour == 24 ? QStringLiteral("24:00") : HourText(hour);
        const int width = fm.horizontalAdvance(text);
        painter.drawText(x - width / 2, top + 5 + fm.ascent(), text);
    }
}

// Tests the areas from top to bottom, so the first one that holds the point decides. An empty
// result means no tooltip.
QString TDayChart::ToolTipAt(QPoint point) const
{
    // Explains why nothing can be shown at an hour by naming the record at the end of the span
    // that has the gap. It may be called only when one of the two ends has one; when both have,
    // the earlier is named.
    const auto gapAt = [this](double hour) -> QString {
        const TimeSpan span = SpanAt(hour);
        const int time = DayData.Time(span.From).Gap.empty() ? span.To : span.From;
        return TimeName(time) + QStringLiteral(": ") + TextOfBytes(DayData.Time(time).Gap);
    };
    // Points in the margins give hours outside the day, which are brought to its ends before a
    // span or colour is looked up.
    const double hour = std::clamp(HourAtX(point.x()), 0.0, 24.0);
    const bool inHours = point.x() >= ChartLeft() && point.x() < ChartRight();

    if (point.y() < M.HeaderHeight) {
        if (const std::optional<int> time = TimeAt(point)) {
            const DayModel::TimeValues &values = DayData.Time(*time);
            QString text = QStringLiteral("%1 (%2)").arg(
                TimeName(*time), HourText(TimeHours.at(static_cast<std::size_t>(*time))));
            if (!values.Gap.empty())
                text += QStringLiteral("\n") + TextOfBytes(values.Gap);
            return text;
        }
        return {};
    }
    if (SkyRect().contains(point)) {
        const std::optional<DayColour> top = DayData.ColourAt(SkyTop, hour);
        const std::optional<DayColour> bottom = DayData.ColourAt(SkyBottom, hour);
        if (!top || !bottom)
            return gapAt(hour);
        return QStringLiteral("Sky at %1\nTop: %2\nBottom: %3")
            .arg(HourText(hour), RgbText(*top), RgbText(*bottom));
    }
    for (int colour = 0; colour < TrackCount(); ++colour) {
        const QRect track = TrackRect(colour);
        if (point.y() < track.top() || point.y() > track.bottom())
            continue;
        const QString caption =
            TextOfBytes(SlotCaption(DayModel::ColourSlots()[static_cast<std::size_t>(colour)]));
        // The boxes are tested before the blended track, because they show the record's own
        // colour. They also come before the test of the hours, since half of Midnight's box lies
        // left of the chart.
        for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
            if (!TimeBox(colour, time).adjusted(-1, -1, 1, 1).contains(point))
                continue;
            const DayModel::TimeValues &values = DayData.Time(time);
            if (!values.Gap.empty())
                return TimeName(time) + QStringLiteral(": ") + TextOfBytes(values.Gap);
            return QStringLiteral("%1 at %2\n%3")
                .arg(caption, TimeName(time), RgbText(values.Colours.at(static_cast<std::size_t>(colour))));
        }
        if (!inHours)
            return {};
        const std::optional<DayColour> value = DayData.ColourAt(colour, hour);
        if (!value)
            return gapAt(hour);
        return QStringLiteral("%1 at %2\n%3 (blended)").arg(caption, HourText(hour), RgbText(*value));
    }
    for (int plot = 0; plot < CountPlots(); ++plot) {
        const QRect rect = PlotRect(plot);
        if (point.y() < rect.top() || point.y() > rect.bottom())
            continue;
        const Plot &shape = Plots().at(static_cast<std::size_t>(plot));
        QString caption = TextOfBytes(SlotCaption(shape.Slot));
        const std::optional<int> time = TimeAt(point);
        if (inHours && time) {
            const DayModel::TimeValues &values = DayData.Time(*time);
            // TimeAt answers with the nearest time however far it is, so the distance is checked
            // again. Near 24:00 it answers Midnight, whose mark is at the far left, and the test
            // fails as it should for a place without a dot.
            if (std::abs(HourX(TimeHours.at(static_cast<std::size_t>(*time))) - point.x())
                <= M.TrackHeight / 2.0) {
                if (!values.Gap.empty())
                    return TimeName(*time) + QStringLiteral(": ") + TextOfBytes(values.Gap);
                QStringList lines{QStringLiteral("%1 at %2").arg(caption, TimeName(*time))};
                for (std::size_t n = 0; n < shape.Series.size(); ++n) {
                    const std::optional<double> value =
                        values.Numbers.at(static_cast<std::size_t>(shape.Series[n]));
                    const QString number = value ? NumberText(*value) : QStringLiteral("not a number");
                    lines << (shape.Series.size() > 1 ? QStringLiteral("%1: %2").arg(n + 1).arg(number)
                                                      : number);
                }
                return lines.join(QLatin1Char('\n'));
            }
            const TimeSpan span = SpanAt(hour);
            if (!DayData.Time(span.From).Gap.empty() || !DayData.Time(span.To).Gap.empty())
                return gapAt(hour);
        }
        // Between the marks and beside the chart only the caption is shown; a number plot is not
        // read off along its lines.
        return caption;
    }
    return {};
}

bool TDayChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // No tooltip during a drag, where the label drawn at the point already gives the value.
        const QString text = Drag ? QString() : ToolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void TDayChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // A drag whose release went to a box shown meanwhile is over.
    CancelDrag();
    // The order from here on matters: choose the cell, announce its time, and only then measure
    // the point. Whoever receives timeClicked may call SetDay at once, and the drag has to start
    // from the values that are then on show.
    const QPoint at = event->position().toPoint();
    const std::optional<Cell> cell = CellAt(at);
    if (cell)
        SetCurrentCell(*cell);
    // A click that hits no cell, in the sky or on a blended stretch, still chooses the nearest
    // time.
    if (const std::optional<int> time = cell ? std::optional<int>(cell->Time) : TimeAt(at))
        emit timeClicked(*time);
    // The point itself takes the mouse: dragged up or down it changes the
    // value. (The editor may have refused the time, and shown why, in the
    // meantime; then the button is up again and the drag ends at once.)
    const int series = cell ? SeriesOfRow(cell->Row) : -1;
    if (series < 0)
        return;
    const std::optional<QPointF> point = PointAt(series, cell->Time);
    // The cell spans the whole lane, so the press must also be near the dot in height; elsewhere
    // in the lane it only chooses the cell.
    if (!point || std::abs(point->y() - event->position().y()) > std::max(6, M.TrackHeight / 2))
        return;
    // PointAt has just given a point for this cell, so both the number and the range exist.
    const double value = *DayData.Time(cell->Time).Numbers.at(static_cast<std::size_t>(series));
    DayModel::Range scale = *DayData.SeriesRange(series);
    if (scale.Highest == scale.Lowest) {
        // A flat line spans a range around its value, so the mouse has one
        // to move in.
        const double half = std::max(std::abs(value) / 2, 1.0);
        // A flat 10 gets the scale 5 to 15, and 0 gets -1 to 1. The value is the middle of either,
        // where the flat line was drawn, so the point does not jump when the drag begins.
        scale = {value - half, value + half};
    }
    // Shift at the moment of the press decides whether the whole series moves; pressing or
    // releasing it later changes nothing. The last member is the day as it was, from which every
    // step of the drag is worked out and to which a cancelled one returns.
    Drag = DragState{
        *cell,      (event->modifiers() & Qt::ShiftModifier) != 0,
        point->y(), value,
        value,      DecimalPlaces(DayData.Time(cell->Time).Texts.at(static_cast<std::size_t>(series))),
        scale,      DayData};
    setCursor(Qt::SizeVerCursor);
}

void TDayChart::mouseMoveEvent(QMouseEvent *event)
{
    if (Drag) {
        // The button can come up over another window, which then gets the release. The first move
        // without it ends the drag and drops the value.
        if ((event->buttons() & Qt::LeftButton) == 0) {
            CancelDrag();
        } else {
            DragTo(event->position().y());
            event->accept();
            return;
        }
    }
    const QPoint point = event->position().toPoint();
    const std::optional<Cell> cell = CellAt(point);
    const int series = cell ? SeriesOfRow(cell->Row) : -1;
    const std::optional<QPointF> dot = series >= 0 ? PointAt(series, cell->Time) : std::nullopt;
    // The same distance as in mousePressEvent, so the cursor promises a drag exactly where a press
    // would start one.
    if (dot && std::abs(dot->y() - point.y()) <= std::max(6, M.TrackHeight / 2))
        setCursor(Qt::SizeVerCursor);
    else if (TimeAt(point) && point.x() >= ChartLeft() - M.TrackHeight / 2)
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void TDayChart::DragTo(double y)
{
    // Small jitters in a click must not change a value. Once the drag has begun, the limit no
    // longer applies, so the point can be brought back to its start.
    if (!Drag->Moved && std::abs(y - Drag->StartY) < QApplication::startDragDistance())
        return;
    const int series = SeriesOfRow(Drag->At.Row);
    // The scale stays as it was when the drag began, so the point follows
    // the mouse; the value keeps the decimal places the file writes it in.
    const double value = Drag->StartValue + ValueAtY(series, y) - ValueAtY(series, Drag->StartY);
    // With two places the unit is 100, and 3.456 becomes 3.46.
    const double unit = std::pow(10.0, Drag->Places);
    ShowDragValue(std::round(value * unit) / unit);
}

// Lays a value over the day as it was before the drag. Needs a running drag, which both callers
// make sure of.
void TDayChart::ShowDragValue(double value)
{
    const int series = SeriesOfRow(Drag->At.Row);
    Drag->Moved = true;
    if (value == Drag->Value)
        return;
    Drag->Value = value;
    // Each step starts again from the untouched day, so the shifts of a whole series do not add up
    // from one mouse move to the next.
    DayData = Drag->Before;
    if (Drag->AllTimes) {
        for (int time = 0; time < TimeCount; ++time) {
            const std::optional<double> own =
                Drag->Before.Time(time).Numbers.at(static_cast<std::size_t>(series));
            // Dragging from 2 to 2.5 turns a 4 at another time into 4.5. Times with a gap or
            // without a number have nothing to shift and are left alone.
            if (Drag->Before.Time(time).Gap.empty() && own)
                DayData.SetNumber(time, series, *own + value - Drag->StartValue);
        }
    } else {
        DayData.SetNumber(Drag->At.Time, series, value);
    }
    // Only the plot and its captions change.
    const int plot = PlotOfSeries(series);
    update(QRect(0, PlotTop(plot) - M.Gap, width(), PlotHeight(plot) + 2 * M.Gap));
}

// Puts back the day from before the drag. It may be called at any time and does nothing when no
// drag is running.
void TDayChart::CancelDrag()
{
    if (!Drag)
        return;
    DayData = Drag->Before;
    Drag.reset();
    unsetCursor();
    update();
}

void TDayChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !Drag) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The drag is copied and ended before the signals go out. A receiver that calls SetDay would
    // otherwise find it still running and lay the dragged value over the document's new one.
    const DragState drag = *Drag;
    Drag.reset();
    unsetCursor();
    if (!drag.Moved || drag.Value == drag.StartValue) {
        DayData = drag.Before;
        update();
        return;
    }
    // The dragged values stay on show until the document holds them (or
    // refused them, when the view shows the document again).
    update();
    // A whole series is reported as the shift to add to each value, a single point as its new
    // value: from 2 to 2.5 these are 0.5 and 2.5.
    if (drag.AllTimes)
        emit seriesDropped(SeriesOfRow(drag.At.Row), drag.Value - drag.StartValue, drag.Places);
    else
        emit pointDropped(drag.At, drag.Value, drag.Places);
}

void TDayChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // The first press of the double click has already chosen the time, so only the edit is asked
    // for here.
    if (const std::optional<Cell> cell = CellAt(event->position().toPoint())) {
        SetCurrentCell(*cell);
        emit editRequested(*cell);
    }
}

// SetCurrentCell stops at the edges, so the times are compared afterwards: the left key at
// Midnight moves nothing and sends no signal, and neither does a move between rows.
void TDayChart::MoveCurrent(int rows, int times)
{
    const Cell before = Current;
    SetCurrentCell({Current.Row + rows, Current.Time + times});
    if (Current.Time != before.Time)
        emit timeClicked(Current.Time);
}

void TDayChart::keyPressEvent(QKeyEvent *event)
{
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    switch (event->key()) {
    case Qt::Key_Left:
        MoveCurrent(0, -1);
        break;
    case Qt::Key_Right:
        MoveCurrent(0, 1);
        break;
    case Qt::Key_Up:
        MoveCurrent(-1, 0);
        break;
    case Qt::Key_Down:
        MoveCurrent(1, 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        // An edit or a nudge during a drag would work on a value that the document does not hold
        // yet, so these keys are swallowed until the drag is over.
        if (!Drag)
            emit editRequested(Current);
        break;
    // `+` is Shift and `=` on many keyboards, `-` and Shift `_`: Shift
    // means ten units wherever it is pressed.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Only number rows have a unit to step by; on a colour track the key does nothing.
        if (!Drag && SeriesOfRow(Current.Row) >= 0)
            emit nudgeRequested(Current, shift ? 10 : 1);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        if (!Drag && SeriesOfRow(Current.Row) >= 0)
            emit nudgeRequested(Current, shift ? -10 : -1);
        break;
    case Qt::Key_Escape:
        // The first Escape gives up the drag, and only one pressed without a drag asks to close
        // the view.
        if (Drag)
            CancelDrag();
        else
            emit closeRequested();
        break;
    default:
        // Other keys go to the base class, and the return skips the accept below, so they can
        // still reach the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TDayChart::contextMenuEvent(QContextMenuEvent *event)
{
    if (Drag)
        return;
    const std::optional<Cell> cell = CellAt(event->pos());
    if (cell)
        SetCurrentCell(*cell);
    // The signal is sent without a cell too, and its receiver has to handle the empty one.
    emit contextMenuRequested(cell, event->globalPos());
}

void TDayChart::focusInEvent(QFocusEvent *event)
{
    // The frame is solid or dotted by focus, so both focus events repaint it. The extra 2 pixels
    // cover the width of its pen.
    update(CellRect(Current).adjusted(-2, -2, 2, 2));
    QWidget::focusInEvent(event);
}

void TDayChart::focusOutEvent(QFocusEvent *event)
{
    update(CellRect(Current).adjusted(-2, -2, 2, 2));
    QWidget::focusOutEvent(event);
}

// Shows the edit box beside a cell with the given text selected, so that typing replaces it. The
// box is made once, as a child that Qt deletes with the chart, and used again after that.
void TDayChart::OpenEditor(Cell cell, const QString &text)
{
    if (EditBox == nullptr) {
        EditBox = new QLineEdit(this);
        EditBox->setObjectName(QStringLiteral("DayValueEdit"));
        EditBox->installEventFilter(this);
    }
    // The cell is remembered on its own, because Current may change before the text is confirmed.
    EditorCell = cell;
    const QFontMetrics fm(font());
    const QRect frame = CellRect(cell);
    const int width =
        std::max(fm.horizontalAdvance(QStringLiteral("-00000.000")), fm.horizontalAdvance(text)) + 12;
    QRect box(frame.right() + 4, frame.center().y() - EditBox->sizeHint().height() / 2, width,
              EditBox->sizeHint().height());
    // Near the right end, the box goes to the left of the cell instead.
    if (box.right() > this->width() - 2)
        box.moveRight(frame.left() - 4);
    EditBox->setGeometry(box);
    EditBox->setText(text);
    EditBox->selectAll();
    EditBox->show();
    EditBox->setFocus(Qt::OtherFocusReason);
}

void TDayChart::CloseEditor()
{
    if (EditBox == nullptr || !EditBox->isVisible())
        return;
    // Asked before hiding, since a hidden widget loses the focus. The chart takes it back only if
    // the box had it, so focus given to another widget in the meantime stays there.
    const bool hadFocus = EditBox->hasFocus();
    EditBox->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

bool TDayChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditBox && EditBox != nullptr) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The box stays open here: the receiver closes it with CloseEditor, or leaves it
                // for the text to be corrected. Returning true keeps the key from the line edit
                // and its parents.
                emit editorConfirmed(EditorCell, EditBox->text());
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                CloseEditor();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Clicking elsewhere cancels, as Escape does; a box shown over the
            // view (a refusal) leaves it open.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // The call is queued so that the box is not hidden in the middle of its own focus
            // change. Hiding it in CloseEditor can bring another FocusOut here; the call queued
            // then finds the box hidden and returns.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QMetaObject::invokeMethod(this, &TDayChart::CloseEditor, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}
