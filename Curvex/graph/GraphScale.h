#pragma once
// The scale arithmetic of the graph window, without any drawing: the axis ranges, the value step
// and label grid of a value scale, the tick interval and first tick of the time grid, the pixel
// mapping, the clipping of curve segments to the plot, the choice of the primary axis and the
// full ranges that the view sets after every load or change of scale settings. The graph
// window's drawing turns what these give into lines and texts.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "graph/ChannelSlot.h"
#include "text/TextHelpers.h"

namespace curvex {

// One value axis with its shown and full ranges. Times are time_t seconds.
struct AxisRange {
    std::uint32_t dataStart = 0;
    std::uint32_t dataEnd = 0;
    std::uint32_t shownStart = 0;
    std::uint32_t shownEnd = 0;
    double fullTop = 0;
    double fullBottom = 0;
    double shownTop = 0;
    double shownBottom = 0;
    double secondsPerPixel = 0;
    double valuePerPixel = 0;

    // The full range, and the shown range reset to it.
    void SetFullRange(std::uint32_t start, std::uint32_t end, double top, double bottom);
    void SetShownRange(std::uint32_t start, std::uint32_t end, double top, double bottom);
    void ResetShownRange();
    bool Valid() const { return dataStart < dataEnd && shownStart < shownEnd; }
    bool Zoomed() const;
    std::uint32_t ShownSpan() const { return shownEnd - shownStart; }
    double ShownValueSpan() const { return shownTop - shownBottom; }
};

// The type the graph treats a slot as: a type 208 slot of the wide-range humidity models (model
// codes 1107 and 119) is a 209 slot.
int GraphType(const ChannelSlot& slot);
bool IsLeftAxisType(int type);  // 13, 14, 208, 209
bool UsesLeftAxis(const ChannelSlots& slots);
bool UsesRightAxis(const ChannelSlots& slots);  // type 65 in use

// 0 when no slot is in use; 1 or 2 when only that axis has channels; with both, 2 when the
// active axis is 2, else 1. Only the primary axis draws grid lines and time labels.
int PrimaryAxis(const ChannelSlots& slots, int activeAxis);
// The range that sets the curves' marker density: the left one unless only pressure is shown.
const AxisRange& ReferenceAxis(const ChannelSlots& slots, const AxisRange& left,
                               const AxisRange& right);

// A sample's plotted value: 13 and 14 in degF when fahrenheit else degC, 65 hPa, 208 rounded
// when round is set, 209 as is, 0 for other types.
double ConvertRaw(std::uint16_t raw, int type, bool round, bool fahrenheit);

// ---- value scale ----
struct ValueStep {
    double step = 0;
    int decimals = 0;
};
// Widens a shown value span under 0.1 to 0.1 inside the full range and sets the value per
// pixel for a plot from top to bottom.
void NormaliseValueRange(AxisRange& r, int plotTop, int plotBottom);
// The step for a span: decades from 0.001 with factors 1, 2 and 5, a tenth of the first that
// holds the span; 1000 above.
ValueStep ChooseValueStep(double span);
// Rounds a first label down onto the grid of its step.
double RoundToLabelGrid(double v, double step);
// The first label value for a shown bottom.
double FirstLabelValue(double shownBottom, double step);

struct ValueLabel {
    double value = 0;
    int y = 0;
    std::string text;  // formatted with the scale's common width
};
struct ValueScale {
    ValueStep step;
    std::string format;  // "%5.1f": every label of the scale has the same width
    int length = 0;      // characters of the longest label
    std::vector<ValueLabel> labels;
};
// Normalises r and lays out its labels for a plot from top to bottom (rows below the bottom are
// left out).
ValueScale LayoutValueScale(AxisRange& r, int plotTop, int plotBottom);

// ---- time grid ----
// Widens a shown span under 10 s to 10 s inside the data range and sets the seconds per pixel
// for a plot from left to right.
void NormaliseTimeRange(AxisRange& r, int plotLeft, int plotRight);
// The first interval whose seven ticks cover more than the span; span / 7 beyond 70 years.
std::uint32_t TickInterval(std::uint32_t span);
// The first tick after start: start + interval in local time aligned to the interval's unit.
std::time_t FirstTick(std::time_t shownStart, std::uint32_t interval);

struct TimeTick {
    std::time_t time = 0;
    int x = 0;
    std::string date;   // "%2d/%02d/%02d" of year % 100, month and day
    std::string clock;  // " %2d:%02d'%02d" (without the blank on paper)
};
struct TimeGrid {
    std::uint32_t interval = 0;
    std::time_t firstTick = 0;
    std::vector<TimeTick> ticks;  // those later than the shown start, up to the shown end
};
TimeGrid LayoutTimeGrid(AxisRange& r, int plotLeft, int plotRight, bool onPaper);

// ---- pixel mapping ----
int TimeToX(double t, const AxisRange& r, int plotLeft);
int ValueToY(double value, const AxisRange& r, int plotBottom);

// ---- curves ----
struct Line {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Line&) const = default;
};
// Clips a segment to the plot (left, right, bottom, top in that order). False when it lies
// wholly outside; secondMoved tells whether the second end was moved onto an edge.
bool ClipSegment(const Rect& plot, Line& seg, bool& secondMoved);
// The lines of one slot's curve: segments between consecutive valid samples (a lone sample is a
// one-pixel dot), clipped, and a cross of half-size h at each unclipped end when markers is set.
std::vector<Line> CurveLines(const ChannelSlot& slot, const AxisRange& r, const Rect& plot,
                             bool fahrenheit, bool markers, int h);
// The same lines for a 1-pixel pen on the screen, in far fewer strokes: each pixel column's
// vertical lines merged into the runs of rows they cover (a run from y1 to y2, a lone pixel as a
// line of no length), a line to the pixel beside dropped for the two pixels, the rest as they
// are. Runs drawn as boxes of whole pixels cover the same pixels as the lines.
std::vector<Line> ColumnStrokes(const std::vector<Line>& lines);
// Markers show when samples lie more than three pixels apart.
bool WantMarkers(const ChannelSlot& slot, const AxisRange& reference);

// ---- full ranges ----
// The view's vertical full-scale settings.
struct ScaleSettings {
    bool fixedTemperature = false;
    int temperatureUpper = 0, temperatureLower = 0;
    bool fixedPressure = false;
    int pressureUpper = 0, pressureLower = 0;
};
struct RawRange {
    double top = 0, bottom = 0;
};
enum class RangeGroup { TemperatureHumidity, Humidity, Pressure };
// The automatic raw range of a group over every valid sample of the slots in use.
RawRange AutoRange(const ChannelSlots& slots, RangeGroup group);
// Both axes' full (and shown) ranges for the time range start..end, padded by 1.2 % each side.
void SetFullRanges(const ChannelSlots& slots, const ScaleSettings& settings, bool fahrenheit,
                   int clientWidth, std::uint32_t start, std::uint32_t end, AxisRange& left,
                   AxisRange& right);

}  // namespace curvex
