#include "dayview.h"

#include "cycledocument.h"
#include "platformdialogs.h"
#include "applicationtitle.h"
#include "bytetext.h"
#include "editorsession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImageWriter>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString TimeName(int time)
{
    return QString::fromLatin1(TimeTable.at(static_cast<std::size_t>(time)));
}

// The caption without the colon the form's labels carry.
QString Caption(int row)
{
    QString caption = QString::fromLatin1(SlotTable.at(static_cast<std::size_t>(row)).Caption);
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}

int ColourIndexOf(const char *caption)
{
    const std::vector<int> &rows = DayModel::ColourSlots();
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (std::string_view(SlotTable.at(static_cast<std::size_t>(rows[n])).Caption) == caption)
            return static_cast<int>(n);
    }
    return -1;
}

const int SkyTop = ColourIndexOf("Sky Top:");
const int SkyBottom = ColourIndexOf("Sky Bottom:");

// A numeric slot and the lines it plots (Cloud Alpha has four).
struct Plot {
    int Slot;
    std::vector<int> Series;
};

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

int PlotCount()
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

int Round(double component)
{
    return std::clamp(static_cast<int>(std::lround(component)), 0, 255);
}

QColor ToQColor(const DayColour &colour)
{
    return {Round(colour.R), Round(colour.G), Round(colour.B)};
}

QString RgbText(const DayColour &colour)
{
    return QStringLiteral("%1 %2 %3").arg(Round(colour.R)).arg(Round(colour.G)).arg(Round(colour.B));
}

QString HourText(double hour)
{
    const auto minutes = static_cast<int>(std::lround(hour * 60)) % (24 * 60);
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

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

} // namespace

TDayChart::TDayChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
    UpdateMetrics();
}

void TDayChart::setDay(const DayModel &day)
{
    Day = day;
    update();
}

void TDayChart::setShownTime(int time)
{
    if (time == ShownTime)
        return;
    ShownTime = time;
    update();
}

void TDayChart::UpdateMetrics()
{
    const QFontMetrics fm(font());
    const int line = fm.height();
    M.Margin = std::max(6, line / 2 + 2);
    int caption = 0;
    for (int row = 0; row < static_cast<int>(SlotTable.size()); ++row)
        caption = std::max(caption, fm.horizontalAdvance(Caption(row)));
    // Room for a plot's lowest and highest value beside its caption.
    const int value = fm.horizontalAdvance(QStringLiteral("-0000.00"));
    M.TrackHeight = line + 4;
    // The boxes and the frame of the time on show reach half a track to the
    // left of Midnight; the values keep clear of them.
    M.LabelWidth = caption + M.Margin + value + M.TrackHeight / 2 + 4;
    M.HeaderHeight = line + 10;
    M.SkyHeight = 3 * line;
    M.PlotHeight = 2 * line + 4;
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

double TDayChart::hourX(double hour) const
{
    return ChartLeft() + hour * (ChartRight() - ChartLeft()) / 24.0;
}

double TDayChart::HourAtX(double x) const
{
    return (x - ChartLeft()) * 24.0 / std::max(1, ChartRight() - ChartLeft());
}

QRect TDayChart::skyRect() const
{
    return {ChartLeft(), M.HeaderHeight, ChartRight() - ChartLeft(), M.SkyHeight};
}

QRect TDayChart::trackRect(int colour) const
{
    const int top = M.HeaderHeight + M.SkyHeight + 2 * M.Gap + colour * (M.TrackHeight + M.Gap);
    return {ChartLeft(), top, ChartRight() - ChartLeft(), M.TrackHeight};
}

int TDayChart::PlotTop(int plot) const
{
    const int tracksEnd = trackRect(TrackCount() - 1).bottom() + 1;
    return tracksEnd + 3 * M.Gap + plot * (M.PlotHeight + M.Gap);
}

QRect TDayChart::PlotRect(int plot) const
{
    return {ChartLeft(), PlotTop(plot), ChartRight() - ChartLeft(), M.PlotHeight};
}

int TDayChart::ContentHeight() const
{
    return PlotTop(PlotCount()) + M.AxisHeight + M.Margin;
}

QRect TDayChart::timeBox(int colour, int time) const
{
    const QRect track = trackRect(colour);
    const int side = M.TrackHeight - 4;
    const int x =
        static_cast<int>(std::lround(hourX(TimeHours.at(static_cast<std::size_t>(time))))) - side / 2;
    return {x, track.top() + 2, side, side};
}

std::optional<int> TDayChart::timeAt(QPoint point) const
{
    const int reach = M.TrackHeight / 2;
    if (point.x() < ChartLeft() - reach || point.x() > ChartRight() + reach || point.y() < 0
        || point.y() >= PlotTop(PlotCount()) + M.AxisHeight)
        return std::nullopt;
    const double hour = HourAtX(point.x());
    int nearest = 0;
    for (int mark = 1; mark <= static_cast<int>(TimeHours.size()); ++mark) {
        if (std::abs(MarkHour(mark) - hour) < std::abs(MarkHour(nearest) - hour))
            nearest = mark;
    }
    return nearest % static_cast<int>(TimeHours.size());
}

QSize TDayChart::sizeHint() const
{
    const int hour = M.MinHourWidth + 4;
    return {M.LabelWidth + 2 * M.Margin + M.RightOverhang + 24 * hour, ContentHeight()};
}

QSize TDayChart::minimumSizeHint() const
{
    return {M.LabelWidth + 2 * M.Margin + M.RightOverhang + 24 * M.MinHourWidth, ContentHeight()};
}

QImage TDayChart::picture(qreal pixelRatio) const
{
    QImage image(size() * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    Paint(painter, pixelRatio);
    return image;
}

void TDayChart::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    Paint(painter, devicePixelRatioF());
}

void TDayChart::Paint(QPainter &painter, qreal pixelRatio) const
{
    painter.setFont(font());
    PaintHeader(painter);
    PaintSky(painter, pixelRatio);
    for (int colour = 0; colour < TrackCount(); ++colour)
        PaintTrack(painter, colour, pixelRatio);
    for (int plot = 0; plot < PlotCount(); ++plot)
        PaintPlot(painter, plot);
    PaintAxis(painter);

    // The time on show is framed from its name to the last plot.
    if (ShownTime >= 0) {
        const int side = M.TrackHeight + 4;
        const int x = static_cast<int>(std::lround(hourX(TimeHours.at(static_cast<std::size_t>(ShownTime)))))
                      - side / 2;
        const QRect frame(x, M.HeaderHeight - 3, side, PlotTop(PlotCount()) - M.HeaderHeight + 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    }
}

void TDayChart::PaintHeader(QPainter &painter) const
{
    const QFontMetrics fm(font());
    const int baseline = (M.HeaderHeight - 4 - fm.height()) / 2 + fm.ascent();
    for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
        const double x = hourX(TimeHours.at(static_cast<std::size_t>(time)));
        const QString name = TimeName(time);
        const int width = fm.horizontalAdvance(name);
        // Midnight's name starts at its mark rather than running into the
        // labels.
        const int left =
            time == 0 ? static_cast<int>(std::lround(x)) - 2 : static_cast<int>(std::lround(x - width / 2.0));
        if (time == ShownTime) {
            const QRect back(left - 3, baseline - fm.ascent() - 1, width + 6, fm.height() + 2);
            painter.fillRect(back, palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else if (!Day.Time(time).Gap.empty()) {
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

void TDayChart::PaintGapHatch(QPainter &painter, const QRect &rect) const
{
    painter.fillRect(rect, palette().color(QPalette::Base));
    painter.fillRect(rect, QBrush(palette().color(QPalette::Mid), Qt::BDiagPattern));
}

// The sky and the tracks are images of one device pixel per column, so each
// column holds the colour of its own hour, at any scale.
void TDayChart::PaintSky(QPainter &painter, qreal pixelRatio) const
{
    const QRect rect = skyRect();
    const QFontMetrics fm(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(M.Margin, rect.top(), M.LabelWidth, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sky"));
    if (rect.width() <= 0)
        return;
    PaintGapHatch(painter, rect);
    const int columns = static_cast<int>(std::lround(rect.width() * pixelRatio));
    const int rows = static_cast<int>(std::lround(rect.height() * pixelRatio));
    QImage sky(columns, rows, QImage::Format_ARGB32_Premultiplied);
    sky.fill(Qt::transparent);
    for (int column = 0; column < columns; ++column) {
        const double hour = (column + 0.5) / columns * 24.0;
        const std::optional<DayColour> top = Day.ColourAt(SkyTop, hour);
        const std::optional<DayColour> bottom = Day.ColourAt(SkyBottom, hour);
        if (!top || !bottom)
            continue;
        for (int row = 0; row < rows; ++row) {
            const DayColour colour = Blend(*top, *bottom, (row + 0.5) / rows);
            reinterpret_cast<QRgb *>(sky.scanLine(row))[column] =
                qRgb(Round(colour.R), Round(colour.G), Round(colour.B));
        }
    }
    painter.drawImage(QRectF(rect), sky);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void TDayChart::PaintTrack(QPainter &painter, int colour, qreal pixelRatio) const
{
    const QRect rect = trackRect(colour);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(M.Margin, rect.top(), M.LabelWidth, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     Caption(DayModel::ColourSlots()[static_cast<std::size_t>(colour)]));
    if (rect.width() <= 0)
        return;
    PaintGapHatch(painter, rect);
    const int columns = static_cast<int>(std::lround(rect.width() * pixelRatio));
    QImage track(columns, 1, QImage::Format_ARGB32_Premultiplied);
    track.fill(Qt::transparent);
    for (int column = 0; column < columns; ++column) {
        if (const std::optional<DayColour> value = Day.ColourAt(colour, (column + 0.5) / columns * 24.0))
            track.setPixel(column, 0, ToQColor(*value).rgb());
    }
    painter.drawImage(QRectF(rect), track);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    // Each time's own colour, unblended, in a box on its mark.
    for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
        const QRect box = timeBox(colour, time);
        const DayModel::TimeValues &values = Day.Time(time);
        if (values.Gap.empty())
            painter.fillRect(box, ToQColor(values.Colours.at(static_cast<std::size_t>(colour))));
        else
            PaintGapHatch(painter, box);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(box.adjusted(-1, -1, 0, 0));
    }
}

void TDayChart::PaintPlot(QPainter &painter, int plot) const
{
    const Plot &shape = Plots().at(static_cast<std::size_t>(plot));
    const QRect rect = PlotRect(plot);
    const QFontMetrics fm(font());
    const int count = static_cast<int>(shape.Series.size());

    // The caption, and under it the lines' numbers in their colours when there
    // is more than one; the highest value at the top right, the lowest at the
    // bottom right.
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(M.Margin, rect.top() + 2 + fm.ascent(), Caption(shape.Slot));
    if (count > 1) {
        int x = M.Margin;
        for (int n = 0; n < count; ++n) {
            painter.setPen(SeriesColour(n, count, palette()));
            const QString number = QString::number(n + 1);
            painter.drawText(x, rect.bottom() - 2 - fm.descent(), number);
            x += fm.horizontalAdvance(number) + fm.horizontalAdvance(QLatin1Char(' '));
        }
    }
    std::optional<DayModel::Range> range;
    for (const int series : shape.Series) {
        if (const std::optional<DayModel::Range> own = Day.SeriesRange(series)) {
            if (!range)
                range = own;
            range->Lowest = std::min(range->Lowest, own->Lowest);
            range->Highest = std::max(range->Highest, own->Highest);
        }
    }
    const QRect valueColumn(M.Margin, rect.top() + 1, M.LabelWidth - M.TrackHeight / 2 - 4,
                            rect.height() - 2);
    painter.setPen(palette().color(QPalette::WindowText));
    if (range) {
        painter.drawText(valueColumn, Qt::AlignRight | Qt::AlignTop, NumberText(range->Highest));
        painter.drawText(valueColumn, Qt::AlignRight | Qt::AlignBottom, NumberText(range->Lowest));
    }

    painter.fillRect(rect, palette().color(QPalette::Base));
    // The segments next to a record that cannot be shown.
    for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
        const int next = (time + 1) % static_cast<int>(TimeHours.size());
        if (!Day.Time(time).Gap.empty() || !Day.Time(next).Gap.empty()) {
            const int left = static_cast<int>(std::lround(hourX(MarkHour(time))));
            const int right = static_cast<int>(std::lround(hourX(MarkHour(time + 1))));
            PaintGapHatch(painter, QRect(left, rect.top(), right - left, rect.height()));
        }
    }
    painter.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DotLine));
    for (int mark = 0; mark <= static_cast<int>(TimeHours.size()); ++mark) {
        const int x = static_cast<int>(std::lround(hourX(MarkHour(mark))));
        painter.drawLine(x, rect.top() + 1, x, rect.bottom() - 1);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (!range)
        return;

    const double pad = 4;
    const double top = rect.top() + pad;
    const double height = rect.height() - 2 * pad;
    const auto y = [&](double value) {
        if (range->Highest == range->Lowest)
            return top + height / 2;
        return top + height * (range->Highest - value) / (range->Highest - range->Lowest);
    };
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int n = 0; n < count; ++n) {
        const int series = shape.Series[static_cast<std::size_t>(n)];
        const QColor colour = SeriesColour(n, count, palette());
        painter.setPen(QPen(colour, 1.5));
        for (int mark = 0; mark < static_cast<int>(TimeHours.size()); ++mark) {
            const DayModel::TimeValues &from = Day.Time(mark);
            const DayModel::TimeValues &to = Day.Time((mark + 1) % static_cast<int>(TimeHours.size()));
            const auto index = static_cast<std::size_t>(series);
            if (!from.Gap.empty() || !to.Gap.empty() || !from.Numbers.at(index) || !to.Numbers.at(index))
                continue;
            painter.drawLine(QPointF(hourX(MarkHour(mark)), y(*from.Numbers[index])),
                             QPointF(hourX(MarkHour(mark + 1)), y(*to.Numbers[index])));
        }
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
            const DayModel::TimeValues &values = Day.Time(time);
            if (values.Gap.empty() && values.Numbers.at(static_cast<std::size_t>(series)))
                painter.drawEllipse(
                    QPointF(hourX(MarkHour(time)), y(*values.Numbers[static_cast<std::size_t>(series)])), 2.5,
                    2.5);
        }
        painter.setBrush(Qt::NoBrush);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TDayChart::PaintAxis(QPainter &painter) const
{
    const QFontMetrics fm(font());
    const int top = PlotTop(PlotCount());
    painter.setPen(palette().color(QPalette::WindowText));
    for (int hour = 0; hour <= 24; ++hour) {
        const int x = static_cast<int>(std::lround(hourX(hour)));
        painter.drawLine(x, top, x, top + (hour % 2 == 0 ? 4 : 2));
        if (hour % 2 != 0)
            continue;
        // The day ends at 24:00, the next Midnight.
        const QString text = hour == 24 ? QStringLiteral("24:00") : HourText(hour);
        const int width = fm.horizontalAdvance(text);
        painter.drawText(x - width / 2, top + 5 + fm.ascent(), text);
    }
}

QString TDayChart::ToolTipAt(QPoint point) const
{
    const auto gapAt = [this](double hour) -> QString {
        const TimeSpan span = SpanAt(hour);
        const int time = Day.Time(span.From).Gap.empty() ? span.To : span.From;
        return TimeName(time) + QStringLiteral(": ") + FromBytes(Day.Time(time).Gap);
    };
    const double hour = std::clamp(HourAtX(point.x()), 0.0, 24.0);
    const bool inHours = point.x() >= ChartLeft() && point.x() < ChartRight();

    if (point.y() < M.HeaderHeight) {
        if (const std::optional<int> time = timeAt(point)) {
            const DayModel::TimeValues &values = Day.Time(*time);
            QString text = QStringLiteral("%1 (%2)").arg(
                TimeName(*time), HourText(TimeHours.at(static_cast<std::size_t>(*time))));
            if (!values.Gap.empty())
                text += QStringLiteral("\n") + FromBytes(values.Gap);
            return text;
        }
        return {};
    }
    if (skyRect().contains(point)) {
        const std::optional<DayColour> top = Day.ColourAt(SkyTop, hour);
        const std::optional<DayColour> bottom = Day.ColourAt(SkyBottom, hour);
        if (!top || !bottom)
            return gapAt(hour);
        return QStringLiteral("Sky at %1\nTop: %2\nBottom: %3")
            .arg(HourText(hour), RgbText(*top), RgbText(*bottom));
    }
    for (int colour = 0; colour < TrackCount(); ++colour) {
        const QRect track = trackRect(colour);
        if (point.y() < track.top() || point.y() > track.bottom())
            continue;
        const QString caption = Caption(DayModel::ColourSlots()[static_cast<std::size_t>(colour)]);
        for (int time = 0; time < static_cast<int>(TimeHours.size()); ++time) {
            if (!timeBox(colour, time).adjusted(-1, -1, 1, 1).contains(point))
                continue;
            const DayModel::TimeValues &values = Day.Time(time);
            if (!values.Gap.empty())
                return TimeName(time) + QStringLiteral(": ") + FromBytes(values.Gap);
            return QStringLiteral("%1 at %2\n%3")
                .arg(caption, TimeName(time), RgbText(values.Colours.at(static_cast<std::size_t>(colour))));
        }
        if (!inHours)
            return {};
        const std::optional<DayColour> value = Day.ColourAt(colour, hour);
        if (!value)
            return gapAt(hour);
        return QStringLiteral("%1 at %2\n%3 (blended)").arg(caption, HourText(hour), RgbText(*value));
    }
    for (int plot = 0; plot < PlotCount(); ++plot) {
        const QRect rect = PlotRect(plot);
        if (point.y() < rect.top() || point.y() > rect.bottom())
            continue;
        const Plot &shape = Plots().at(static_cast<std::size_t>(plot));
        QString caption = Caption(shape.Slot);
        const std::optional<int> time = timeAt(point);
        if (inHours && time) {
            const DayModel::TimeValues &values = Day.Time(*time);
            if (std::abs(hourX(TimeHours.at(static_cast<std::size_t>(*time))) - point.x())
                <= M.TrackHeight / 2.0) {
                if (!values.Gap.empty())
                    return TimeName(*time) + QStringLiteral(": ") + FromBytes(values.Gap);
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
            if (!Day.Time(span.From).Gap.empty() || !Day.Time(span.To).Gap.empty())
                return gapAt(hour);
        }
        return caption;
    }
    return {};
}

bool TDayChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = ToolTipAt(help->pos());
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
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<int> time = timeAt(event->position().toPoint())) {
            event->accept();
            emit timeClicked(*time);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TDayChart::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    setCursor(timeAt(point) && point.x() >= ChartLeft() - M.TrackHeight / 2 ? Qt::PointingHandCursor
                                                                            : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

TDayView::TDayView(const EditorSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window), Session(session), Chart(new TDayChart), Scroller(new QScrollArea(this)),
      CopyAction(new QAction(QStringLiteral("&Copy Picture"), this)),
      SaveAction(new QAction(QStringLiteral("&Save Picture As..."), this))
{
    setObjectName(QStringLiteral("DayView"));
    Chart->setObjectName(QStringLiteral("DayChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Scroller->setFrameShape(QFrame::NoFrame);
    Scroller->setWidgetResizable(true);
    Scroller->setWidget(Chart);
    layout->addWidget(Scroller);

    CopyAction->setShortcut(QKeySequence::Copy);
    CopyAction->setShortcutContext(Qt::WindowShortcut);
    connect(CopyAction, &QAction::triggered, this, &TDayView::copyPicture);
    connect(SaveAction, &QAction::triggered, this, &TDayView::savePicture);
    Chart->addAction(CopyAction);
    Chart->addAction(SaveAction);
    Chart->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Chart, &TDayChart::timeClicked, this, [this](int time) { emit timeChosen(time + 1); });
    for (auto change : {&EditorSession::shownChanged, &EditorSession::controlsChanged})
        connect(&Session, change, this, &TDayView::Refresh);
    connect(&Session, &EditorSession::documentChanged, this, [this](int weather) {
        const std::optional<RecordAddress> &chosen = Session.OnShow().Chosen;
        if (weather < 0 || (chosen && chosen->Weather == weather))
            Refresh();
    });

    setDay(DayModel());
    // As large as the whole day wants, within the screen.
    QSize size = Chart->sizeHint() + QSize(Scroller->verticalScrollBar()->sizeHint().width(), 0);
    const QScreen *screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(size);
        return;
    }
    const QRect room = screen->availableGeometry();
    size = size.boundedTo(room.size() * 9 / 10);
    resize(size);
    // Beside the main window where the screen has room for it, otherwise as
    // far to the right as it fits, so the lists stay in sight.
    if (parent != nullptr) {
        const QRect owner = parent->frameGeometry();
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        move(std::clamp(owner.right() + 1, room.left(),
                        std::max(room.left(), room.right() + 1 - size.width())),
             std::clamp(owner.top(), room.top(),
                        std::max(room.top(), room.bottom() + 1 - size.height() - titleBar)));
    }
}

void TDayView::setDay(const DayModel &day)
{
    const int weather = day.Weather();
    const QString name = weather >= 0 && weather < static_cast<int>(WeatherTable.size())
                             ? QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(weather)))
                             : QString();
    setWindowTitle(name.isEmpty()
                       ? QStringLiteral("Day - %1").arg(QString::fromLatin1(ApplicationTitle))
                       : QStringLiteral("Day: %1 - %2").arg(name, QString::fromLatin1(ApplicationTitle)));
    Chart->setDay(day);
}

void TDayView::showEvent(QShowEvent *event)
{
    Refresh();
    QWidget::showEvent(event);
}

void TDayView::Refresh()
{
    if (!isVisible())
        return;
    const RecordOnShow &shown = Session.OnShow();
    if (!shown.Chosen) {
        setDay(DayModel());
        setShownTime(-1);
        return;
    }
    std::optional<DayModel::Override> record;
    if (shown.InFull())
        record = DayModel::Override{shown.Chosen->Time, Session.ControlValues()};
    setDay(DayModel(Session.Document(), shown.Chosen->Weather, record));
    setShownTime(shown.Chosen->Time - 1);
}

void TDayView::setShownTime(int time)
{
    Chart->setShownTime(time);
}

QImage TDayView::picture() const
{
    return Chart->picture(Chart->devicePixelRatioF());
}

void TDayView::copyPicture()
{
    QGuiApplication::clipboard()->setImage(picture());
}

void TDayView::savePicture()
{
    const QImage image = picture();
    QFileDialog dialog(this, QStringLiteral("Save Picture As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, !UsePlatformDialogs());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PNG images (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    QString name = QStringLiteral("Day");
    if (Chart->day().Weather() >= 0)
        name += QLatin1Char(' ')
                + QString::fromLatin1(WeatherTable.at(static_cast<std::size_t>(Chart->day().Weather())));
    dialog.selectFile(name + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    QImageWriter writer(path, "png");
    if (writer.write(image))
        return;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                    QStringLiteral("Cannot save the picture as \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), writer.errorString()),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
