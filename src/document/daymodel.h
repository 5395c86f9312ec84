#pragma once

#include "recordcodec.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CycleDocument;

// The hour of day at which each time of the record order holds: Midnight,
// 5AM, 6AM, 7AM, Midday, 7PM, 8PM, 10PM. Between two neighbouring times the
// game moves every value linearly; 10PM runs on to the next Midnight at 24.
inline constexpr std::array<int, 8> TimeHours = {0, 5, 6, 7, 12, 19, 20, 22};

// A colour as three components of 0 to 255, fractional where blended.
struct DayColour {
    double R = 0;
    double G = 0;
    double B = 0;
};

// Where an hour falls between two times: `From` and `To` are 0-based times
// (To is From + 1, or 0 after 10PM), `Weight` how far along, 0 at From.
struct TimeSpan {
    int From;
    int To;
    double Weight;
};

// The hour wrapped into [0, 24) and placed between its two neighbouring times.
TimeSpan SpanAt(double hour);

// The value the colour or number holds at Weight between a and b: each
// component on its own line.
DayColour Blend(const DayColour &a, const DayColour &b, double weight);

// A value the write-back takes as a number, read without regard to the locale
// (the program's may use a decimal comma); empty for anything else.
std::optional<double> ReadNumber(std::string_view value);

// The day of one weather: the decoded values of its 8 times, for a view that
// blends them into a day. Built from the document's lines, with the values of
// one record optionally taken from elsewhere (the controls of the record on
// show, before they are written back). Standard library only; building never
// throws for what a file holds.
class DayModel {
public:
    // One line of a plot: a numeric slot, or one value of Cloud Alpha.
    struct Series {
        int Slot;  // row of SlotTable
        int Index; // 0 for a single value, 0-3 within Cloud Alpha
    };

    // A record's values from elsewhere than its line.
    struct Override {
        int Time; // 1..8
        SlotValues Values;
    };

    // One time of the weather. When Gap is not empty the record could not be
    // decoded and holds nothing else; the text says why.
    struct TimeValues {
        std::string Gap;
        std::vector<DayColour> Colours;             // one per colour slot
        std::vector<std::optional<double>> Numbers; // one per series; empty when not a number
        std::vector<std::string> Texts;             // one per series, as written; empty when absent
    };

    DayModel() = default;
    DayModel(const CycleDocument &doc, int weather, const std::optional<Override> &record = std::nullopt);

    // The rows of SlotTable that hold colours, in table order.
    static const std::vector<int> &ColourSlots();
    // The sky's top and bottom colours among them.
    static constexpr int SkyTopColour = 3;
    static constexpr int SkyBottomColour = 4;
    // Every numeric line, in table order; Cloud Alpha gives four.
    static const std::vector<Series> &NumberSeries();

    [[nodiscard]] int Weather() const { return WeatherIndex; }
    // time is 0-based (0 = Midnight).
    [[nodiscard]] const TimeValues &Time(int time) const { return Times.at(static_cast<std::size_t>(time)); }

    // The colour of colour slot `colour` (index into ColourSlots()) at the
    // hour, blended between the neighbouring times; empty when either of them
    // is a gap (on a time's own hour only that time counts).
    [[nodiscard]] std::optional<DayColour> ColourAt(int colour, double hour) const;
    // The same for series `series` (index into NumberSeries()); empty also
    // when either value is not a number.
    [[nodiscard]] std::optional<double> NumberAt(int series, double hour) const;

    // The lowest and highest value of a series over the times that hold one.
    struct Range {
        double Lowest;
        double Highest;
    };
    [[nodiscard]] std::optional<Range> SeriesRange(int series) const;

    // Shows a value the document does not hold yet (a point being dragged);
    // only where the time holds a number of the series.
    void SetNumber(int time, int series, double value);

private:
    int WeatherIndex = -1;
    std::array<TimeValues, 8> Times;
};
