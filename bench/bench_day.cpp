// The day view's model built for one weather, from the loaded file and with
// the record on show taken from the controls, against showing one record;
// painting the whole view once; and one step of a point dragged in a view of
// 1920 x 1080: the value changed, the day updated, the view repainted.

#include "cycledocument.h"
#include "daychart.h"
#include "daymodel.h"
#include "recordcodec.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

namespace {

// The weather and time on show: a weather in the middle of the sample.
constexpr int Weather = 11;
constexpr int Time = 5;

const CycleDocument &Sample()
{
    static const CycleDocument doc = [] {
        CycleDocument loaded;
        loaded.LoadLines(QUORVANE_SAMPLE);
        return loaded;
    }();
    return doc;
}

SlotValues Decoded(const CycleDocument &doc)
{
    SlotValues values;
    DecodeRecord(doc.GetRecordLine(Weather, Time), [&values](int slot, const SlotValue &value) {
        values[static_cast<std::size_t>(slot)] = value;
    });
    return values;
}

// What the window does to show a record: find its line and decode it.
void BM_ShowRecord(benchmark::State &state)
{
    const CycleDocument &doc = Sample();
    for (auto _ : state) {
        int delivered = 0;
        DecodeRecord(doc.GetRecordLine(Weather, Time), [&delivered](int slot, const SlotValue &value) {
            benchmark::DoNotOptimize(value);
            delivered = slot;
        });
        benchmark::DoNotOptimize(delivered);
    }
}

void BM_DayFromFile(benchmark::State &state)
{
    const CycleDocument &doc = Sample();
    for (auto _ : state) {
        DayModel day(doc, Weather);
        benchmark::DoNotOptimize(day);
    }
}

// After a typed value: the controls' values stand in for the record on show.
void BM_DayFromControls(benchmark::State &state)
{
    const CycleDocument &doc = Sample();
    SlotValues controls = Decoded(doc);
    controls[7] = std::string("4.25");
    const DayModel::Override record{Time, controls};
    for (auto _ : state) {
        DayModel day(doc, Weather, record);
        benchmark::DoNotOptimize(day);
    }
}

// The whole view painted into an image at its natural size, at 1:1.
void BM_PaintDay(benchmark::State &state)
{
    TDayChart chart;
    chart.SetDay(DayModel(Sample(), Weather));
    chart.SetShownTime(Time - 1);
    chart.resize(chart.sizeHint());
    for (auto _ : state) {
        QImage picture = chart.Picture(1.0);
        benchmark::DoNotOptimize(picture);
    }
}

// Counts the paints that reach the chart, so a step is known to repaint.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

// A chart shown at the size of a full-HD screen, on the sample's weather.
struct ShownChart {
    ShownChart()
    {
        Chart.SetDay(DayModel(Sample(), Weather));
        Chart.SetShownTime(Time - 1);
        Chart.resize(1920, 1080);
        Chart.show();
        QCoreApplication::processEvents();
        Chart.installEventFilter(&Counter);
    }

    void Send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, Chart.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&Chart, &event);
    }

    TDayChart Chart;
    PaintCounter Counter;
};

// One move of a dragged Far Clip point, its repaint included: the update the
// move asks for is carried out at once, as the event loop would.
void BM_DragStep(benchmark::State &state)
{
    ShownChart shown;
    constexpr int FarClip = 6;
    const QPointF point = *shown.Chart.PointAt(FarClip, Time - 1);
    shown.Send(QEvent::MouseButtonPress, point, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Up and down by 40 pixels in turn, so the value always changes.
        shown.Send(QEvent::MouseMove, point - QPointF(0, (step++ % 2 == 0) ? 40 : 20), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(&shown.Chart, QEvent::UpdateRequest);
    }
    state.counters["paints per step"] =
        benchmark::Counter(shown.Counter.Paints, benchmark::Counter::kAvgIterations);
    shown.Send(QEvent::MouseButtonRelease, point, Qt::NoButton);
}

// The whole chart repainted on screen at 1920 x 1080.
void BM_RepaintWhole(benchmark::State &state)
{
    ShownChart shown;
    for (auto _ : state)
        shown.Chart.repaint();
    state.counters["paints per step"] =
        benchmark::Counter(shown.Counter.Paints, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_ShowRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayFromFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayFromControls)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PaintDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWhole)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Painting needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
