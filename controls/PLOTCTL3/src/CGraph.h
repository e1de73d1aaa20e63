#pragma once
// CGraph: the graph control's drawing engine. For each channel it chooses a value scale with
// round limits and a grid step; for the reference channel a time-grid step and its first line;
// it maps times and values to pixels, and records while drawing which samples are in view and
// under the A and B lines. Its arithmetic is plain code; drawing appends steps to a Drawing that
// the window replays on its device context.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "GraphTypes.h"

namespace plotctl {

using Channels = std::array<GraphChannel, kChannels>;

struct NiceScaleResult {
    double upper = 0, lower = 0;
    double span = 0, step = 0;
    int divisions = 0;
    double shift = 0;            // new lower − old lower
    bool keepsPrevious = false;  // U = L = 0: span, step and divisions are not computed
};
// The round limits and grid step for a value axis from upper U to lower L.
NiceScaleResult NiceScale(double upper, double lower);
// x rounded on the unit 10^−n by the digit below the unit: 1–3 down, 4–6 to the half unit,
// 7–9 up, 0 kept on the unit; the sign kept.
double RoundAxisLimit(double x, int n);
// The time-grid step in seconds for a view from start to end; the reference interval (s) is the
// step for views under 5 ms.
double TimeGridStep(double start, double end, double refIntervalSeconds);
// The instant of the first grid line for a recording start (s) and step; `previous` for steps
// beyond the table.
double AlignGridStart(double recStartSeconds, double step, double previous);
// Seconds and milliseconds of an instant, 1000 ms carrying into the seconds.
struct SplitTime {
    std::int32_t sec = 0;
    std::int32_t ms = 0;
};
SplitTime Split(double t);
// The label text of a value for a grid step.
std::string FormatLabel(double value, double step);

class CGraph {
  public:
    struct PerChannel {
        double valueSpan = 1.0;
        double gridStep = 0;
        double labelBase = 0;
        double scaleShift = 0;
        double vOffset = 0;
        std::int32_t firstIndex = 0;
        std::int32_t visibleCount = 0;
        std::int32_t aIndex = 0;
        std::int32_t bIndex = 0;
        bool painted = false;
    };

    Rect graph{0, 20, 1010, 660};
    int refCh = 0, baseCh = 0, startCh = 0, maxSpanCh = 0;
    std::array<PerChannel, kChannels> ch{};
    double viewStart = 0, viewEnd = 0, viewLen = 0;
    double fullStart = 0, fullEnd = 0, fullLen = 0;
    double timeScale = 0;  // ms per pixel
    double timeStep = 0, stepIntervals = 0, firstGrid = 0;
    double stUnit = 0, endUnit = 0, allUnit = 0, basis = 0;
    int stripCount = 0;

    static bool valid(int c) { return c >= 0 && c < kChannels; }
    const GraphChannel& ref(const Channels& chs) const { return chs[valid(refCh) ? refCh : 0]; }

    double xOfTime(double seconds) const;
    double yOfValue(const GraphChannel& g, int c, double v) const;
    double valueOfY(const GraphChannel& g, int c, double y) const;

    // The preparation and drawing of one existing channel at a paint.
    void PrepareChannel(Channels& chs, int c, Drawing& d);
    void DrawValueGrid(const Channels& chs, int c, Drawing& d) const;
    void DrawValueLabels(const Channels& chs, int c, const Rect& button, Drawing& d) const;
    void DrawTimeGrid(Channels& chs, Drawing& d);
    void DrawCurve(Channels& chs, int c, Drawing& d);
    void DrawStrip(const Channels& chs, int c, Drawing& d) const;
    // A cursor line at x over `area`, in the reference channel's cursor colour.
    void CursorLine(const Channels& chs, double x, const Rect& area, Drawing& d) const;
    // The A (or B) instant of a line at x, and each channel's index −1 where its recording
    // does not hold it.
    SplitTime CursorInstant(double x) const;
    void ClearIndexesOutside(Channels& chs, double instant, bool a);

    // Zoom checks for a normalised rectangle in client coordinates: 0 zoom, 1 time only, 2 too
    // small for a channel's plot, 3 too short in time, 5 under 5 pixels.
    int ZoomCheck(const Channels& chs, const Rect& r) const;
    bool RefusesValueZoom(const Channels& chs, int c, const Rect& r) const;
    struct TimeZoom {
        bool accepted = false;
        bool spanTooLong = false;  // the message is due
        double start = 0, end = 0;
        double hScroll = 0;
    };
    TimeZoom TimeZoomCheck(const Channels& chs, const Rect& r) const;
    double hScroll = 0;  // stored by an accepted time zoom
    double vScroll = 0;  // stored by a zoom's vertical units

    // The values of the value grid from the label base, up until one would lie above
    // topLimit, then down until one would reach the bottom, with their y; f only for those in
    // [topLimit, bottom].
    void ForEachGridValue(const GraphChannel& g, int c, double topLimit,
                          const std::function<void(double v, double y)>& f) const;

    // SetGraSaveUnit's recomputation of every channel's limits from the vertical units.
    void ApplyUnits(Channels& chs) const;
};

}  // namespace plotctl
