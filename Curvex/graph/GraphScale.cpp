/*
 * Turns the axis ranges and a channel's samples into labels, time ticks and pixel lines for a
 * plot. The two Layout functions first normalise the AxisRange they are given, which widens a tiny
 * shown range and stores seconds or value per pixel in it. TimeToX, ValueToY and the curve
 * functions then read those scales, so a range has to be normalised before pixels mean anything.
 * CurveLines chains the mapping, clipping and thinning of samples, and ColumnStrokes can merge its
 * result further. SetFullRanges works the other way, deriving new axis ends from the samples or
 * the fixed settings, and thereby undoes a zoom.
 */
#include "graph/GraphScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "graph/RawValue.h"
#include "nq/strformat.h"

namespace curvex {

// Any zoom is lost here. The per-pixel scales keep their old values until NormaliseTimeRange and
// NormaliseValueRange run for the new range.
void AxisRange::SetFullRange(std::uint32_t start, std::uint32_t end, double top, double bottom) {
    dataStart = start;
    dataEnd = end;
    fullTop = top;
    fullBottom = bottom;
    ResetShownRange();
}

void AxisRange::SetShownRange(std::uint32_t start, std::uint32_t end, double top, double bottom) {
    shownStart = start;
    shownEnd = end;
    shownTop = top;
    shownBottom = bottom;
}

void AxisRange::ResetShownRange() {
    SetShownRange(dataStart, dataEnd, fullTop, fullBottom);
}

// One shown edge strictly inside its full edge is enough. A shown range equal to or wider than the
// full one does not count as zoomed.
bool AxisRange::Zoomed() const {
    return !(shownStart <= dataStart && shownEnd >= dataEnd && shownBottom <= fullBottom &&
             shownTop >= fullTop);
}

// Validity checks, conversion and range grouping go by this type, not by chType. The axis tests
// can use chType directly because both humidity types belong to the left axis.
int GraphType(const ChannelSlot& slot) {
    if (slot.chType == kTypeHumidity && (slot.modelCode == 1107 || slot.modelCode == 119))
        return kTypeHumidityWide;
    return slot.chType;
}

bool IsLeftAxisType(int type) {
    return type == kTypeCelsius || type == kTypeFahrenheit || type == kTypeHumidity ||
           type == kTypeHumidityWide;
}

bool UsesLeftAxis(const ChannelSlots& slots) {
    return std::any_of(slots.begin(), slots.end(),
                       [](const ChannelSlot& s) { return s.inUse && IsLeftAxisType(s.chType); });
}

bool UsesRightAxis(const ChannelSlots& slots) {
    return std::any_of(slots.begin(), slots.end(),
                       [](const ChannelSlot& s) { return s.inUse && s.chType == kTypePressure; });
}

int PrimaryAxis(const ChannelSlots& slots, int activeAxis) {
    const bool left = UsesLeftAxis(slots), right = UsesRightAxis(slots);
    if (left && right) return activeAxis == 2 ? 2 : 1;
    if (left) return 1;
    if (right) return 2;
    return 0;
}

// With no slot in use the left range is returned, so callers get a valid reference in every case.
const AxisRange& ReferenceAxis(const ChannelSlots& slots, const AxisRange& left,
                               const AxisRange& right) {
    return UsesLeftAxis(slots) || !UsesRightAxis(slots) ? left : right;
}

// For temperatures the fahrenheit flag alone picks the unit; whether the slot's type is Celsius or
// Fahrenheit makes no difference. The round flag affects kTypeHumidity and nothing else.
double ConvertRaw(std::uint16_t raw, int type, bool round, bool fahrenheit) {
    switch (type) {
        case kTypeCelsius:
        case kTypeFahrenheit:
            return fahrenheit ? RawToFahrenheit(raw) : RawToCelsius(raw);
        case kTypePressure:
            return RawToPressure(raw);
        case kTypeHumidity:
            return RawToHumidity(raw, round ? 1 : 0);
        case kTypeHumidityWide:
            return RawToHumidity(raw, 0);
        default:
            return 0;
    }
}

// ---- value scale ----

void NormaliseValueRange(AxisRange& r, int plotTop, int plotBottom) {
    double span = std::fabs(r.shownTop - r.shownBottom);
    // The 0.1 window is centred on the old one and pushed back inside when it would pass a full
    // end. With a full range of 0 to 50 and 49.98 to 50 shown, the centre 49.99 would reach 50.04,
    // so the window becomes 49.9 to 50.
    if (span < 0.1) {
        const double c = (r.shownTop + r.shownBottom) / 2;
        if (c - 0.05 >= r.fullBottom) {
            if (c + 0.05 > r.fullTop) {
                r.shownTop = r.fullTop;
                r.shownBottom = r.fullTop - 0.1;
            } else {
                r.shownTop = c + 0.05;
                r.shownBottom = c - 0.05;
            }
        } else {
            r.shownBottom = r.fullBottom;
            r.shownTop = r.fullBottom + 0.1;
        }
        span = 0.1;
    }
    // The plot's first and last rows both count, hence the + 1, which also keeps a plot of no
    // height from dividing by zero. A span of 40 over rows 0 to 399 gives 0.1 per pixel.
    r.valuePerPixel = span / (std::abs(plotBottom - plotTop) + 1);
}

// A span of 35 passes 10 and 20 and stops at 50, giving step 5 with one decimal. Decimals start at
// 4 for the smallest decade and drop by one per decade down to 1. A zero or negative span meets
// the first threshold and gets step 0.0001, which AutoRange relies on when its samples are all
// equal.
ValueStep ChooseValueStep(double span) {
    // Literal decades: repeated multiplication by ten would drift off the exact thresholds.
    static constexpr double kDecades[] = {0.001, 0.01, 0.1, 1, 10, 100, 1000};
    int decimals = 4;
    for (double decade : kDecades) {
        for (double factor : {1.0, 2.0, 5.0})
            if (span <= decade * factor) return {decade * factor / 10, decimals};
        decimals = std::max(1, decimals - 1);
    }
    return {1000, 1};
}

namespace {
// Truncates v * scale, steps down to a multiple of m and divides by scale.
double DownTo(double v, double scale, long long m) {
    // The remainder is zero at negative multiples too, so stepping down works below zero: -3.2
    // with scale 10 and m 10 goes from -32 to -40 and returns -4.
    long long n = static_cast<long long>(v * scale);
    while (n % m != 0) --n;
    return n / scale;
}
}  // namespace

// The grid width is m divided by the scale, so a step of 5 uses 50 tenths. Working in whole
// hundredths or tenths keeps label values on exact multiples. A step between two entries takes the
// next larger one: 0.5 starts on a whole number.
double RoundToLabelGrid(double v, double step) {
    if (step <= 0.01) return DownTo(v, 100, 1);
    if (step <= 0.02) return DownTo(v, 100, 2);
    if (step <= 0.05) return DownTo(v, 100, 5);
    if (step <= 0.1) return DownTo(v, 10, 1);
    if (step <= 0.2) return DownTo(v, 10, 2);
    static constexpr struct {
        double upTo;
        long long m;
    } kGrid[] = {{1, 10},   {2, 20},     {5, 50},     {10, 100},  {20, 200},
                 {50, 500}, {100, 1000}, {200, 2000}, {500, 5000}};
    for (const auto& g : kGrid)
        if (step <= g.upTo) return DownTo(v, 10, g.m);
    return DownTo(v, 10, 10000);
}

// For a bottom of zero or more, adding just under one step before rounding down finds the first
// multiple at or above it: with step 5, 12 becomes 16.999995 and then 15, while 15 stays 15
// because the factor is below 1. A negative bottom is simply rounded down, -12 to -15, and
// LayoutValueScale drops the label that falls below the plot.
double FirstLabelValue(double shownBottom, double step) {
    const double v = shownBottom >= 0 ? step * (shownBottom / step + 0.999999) : shownBottom;
    return RoundToLabelGrid(v, step);
}

namespace {
// Converting a double outside int's range is undefined in C++, so far-off points are held at the
// int limits. NaN is the one value unequal to itself and becomes 0.
int ClampToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

ValueScale LayoutValueScale(AxisRange& r, int plotTop, int plotBottom) {
    // This must come first: it may move the shown ends that the step and labels are taken from,
    // and it sets the valuePerPixel that ValueToY divides by.
    NormaliseValueRange(r, plotTop, plotBottom);
    ValueScale s;
    s.step = ChooseValueStep(std::fabs(r.shownTop - r.shownBottom));
    const double step = s.step.step;
    std::vector<double> values;
    for (double v = FirstLabelValue(r.shownBottom, step); v <= r.shownTop; v += step) {
        values.push_back(v);
        if (values.size() > 10000) break;  // a step far too small for the span
    }
    // The widest text has to be known before any label is formatted, hence a separate pass. It
    // also measures values that are dropped below for lying under the plot.
    for (double v : values)
        s.length = std::max(
            s.length, static_cast<int>(nq::text::printfText("%.*f", s.step.decimals, v).size()));
    char format[16];
    // The doubled percent sign leaves a literal one, so a length of 5 and one decimal build the
    // format "%5.1f".
    std::snprintf(format, sizeof format, "%%%d.%df", s.length, s.step.decimals);
    s.format = format;
    for (double v : values) {
        const int y = ValueToY(v, r, plotBottom);
        if (y > plotBottom) continue;
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        s.labels.push_back({v, y, text});
    }
    return s;
}

// ---- time grid ----

void NormaliseTimeRange(AxisRange& r, int plotLeft, int plotRight) {
    // The subtraction is done in 64 bits, so a shown end before the start gives a negative span
    // and is widened too, where unsigned arithmetic would wrap to a huge one.
    if (static_cast<std::int64_t>(r.shownEnd) - r.shownStart < 10) {
        const std::int64_t c = (std::int64_t(r.shownStart) + r.shownEnd) / 2;
        // The 10 s window is centred on the old one unless it would cross a data end, where it is
        // set against that end. With data from 100 to 1000 and 101 to 103 shown, the centre is 102
        // and 97 lies before the data, so 100 to 110 is shown.
        if (r.dataStart > c - 5) {
            r.shownStart = r.dataStart;
            r.shownEnd = r.dataStart + 10;
        } else if (r.dataEnd >= c + 5) {
            r.shownStart = static_cast<std::uint32_t>(c - 5);
            r.shownEnd = static_cast<std::uint32_t>(c + 5);
        } else {
            r.shownStart = r.dataEnd - 10;
            r.shownEnd = r.dataEnd;
        }
    }
    // The span is at least 10 s by now, so secondsPerPixel ends up above zero and LayoutTimeGrid
    // may divide by it without a test.
    r.secondsPerPixel =
        static_cast<double>(r.shownEnd - r.shownStart) / (std::abs(plotRight - plotLeft) + 1);
}

namespace {
enum class TickUnit { Second, Minute, Hour, Day, Month, Year };
// The unit tells FirstTick which calendar fields to clear for this interval.
struct TickEntry {
    std::uint32_t interval;
    TickUnit unit;
};
// Months count as 30 days and years as 365. Calendar alignment is therefore applied to the first
// tick, and later ticks follow at a fixed number of seconds.
constexpr std::uint32_t kMin = 60, kHour = 3600, kDay = 86400, kMonth = 30 * kDay,
                        kYear = 365 * kDay;
constexpr TickEntry kTicks[] = {
    {1, TickUnit::Second},         {2, TickUnit::Second},         {3, TickUnit::Second},
    {5, TickUnit::Second},         {10, TickUnit::Second},        {20, TickUnit::Second},
    {30, TickUnit::Second},        {1 * kMin, TickUnit::Minute},  {2 * kMin, TickUnit::Minute},
    {3 * kMin, TickUnit::Minute},  {5 * kMin, TickUnit::Minute},  {10 * kMin, TickUnit::Minute},
    {20 * kMin, TickUnit::Minute}, {30 * kMin, TickUnit::Minute}, {1 * kHour, TickUnit::Hour},
    {2 * kHour, TickUnit::Hour},   {3 * kHour, TickUnit::Hour},   {4 * kHour, TickUnit::Hour},
    {6 * kHour, TickUnit::Hour},   {8 * kHour, TickUnit::Hour},   {12 * kHour, TickUnit::Hour},
    {1 * kDay, TickUnit::Day},     {2 * kDay, TickUnit::Day},     {5 * kDay, TickUnit::Day},
    {10 * kDay, TickUnit::Day},    {15 * kDay, TickUnit::Day},    {1 * kMonth, TickUnit::Month},
    {2 * kMonth, TickUnit::Month}, {3 * kMonth, TickUnit::Month}, {4 * kMonth, TickUnit::Month},
    {6 * kMonth, TickUnit::Month}, {1 * kYear, TickUnit::Year},   {2 * kYear, TickUnit::Year},
    {5 * kYear, TickUnit::Year},   {10 * kYear, TickUnit::Year},
};
}  // namespace

// An hour gives 10 minutes: seven times 5 minutes is 2100 s, too little, while seven times 10
// minutes is 4200 s. A span of 0 gives 1, so the interval is not zero and the tick loop advances.
std::uint32_t TickInterval(std::uint32_t span) {
    for (const auto& e : kTicks)
        if (std::uint64_t(e.interval) * 7 > span) return e.interval;
    return span / 7;
}

std::time_t FirstTick(std::time_t shownStart, std::uint32_t interval) {
    const TickEntry* entry = nullptr;
    for (const auto& e : kTicks)
        if (e.interval == interval) entry = &e;
    // The interval is added before aligning down so that the result normally lies after the start.
    // A month or year can still fall back onto it: January 1 at midnight plus 30 days is January
    // 31, which aligns to January 1 again. LayoutTimeGrid skips such a tick.
    const std::time_t t = shownStart + interval;
    std::tm tm{};
    // An interval of span / 7 is not in the table and has no unit to align to, so the tick stays
    // unaligned.
    if (!entry || !localtime_r(&t, &tm)) return t;
    switch (entry->unit) {
        case TickUnit::Second:
            // Seconds go down to a multiple of the interval: 47 s with an interval of 10 becomes
            // 40. The larger units just clear the smaller fields and do not seek a multiple.
            tm.tm_sec -= tm.tm_sec % static_cast<int>(interval);
            break;
        case TickUnit::Minute:
            tm.tm_sec = 0;
            break;
        case TickUnit::Hour:
            tm.tm_min = tm.tm_sec = 0;
            break;
        case TickUnit::Day:
            tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
            break;
        case TickUnit::Month:
            tm.tm_mday = 1;
            tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
            break;
        case TickUnit::Year:
            tm.tm_mon = 0;
            tm.tm_mday = 1;
            tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
            break;
    }
    // Clearing fields may carry the time across a daylight saving change, so mktime is told to
    // work out again whether it applies.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TimeGrid LayoutTimeGrid(AxisRange& r, int plotLeft, int plotRight, bool onPaper) {
    NormaliseTimeRange(r, plotLeft, plotRight);
    TimeGrid g;
    g.interval = TickInterval(r.ShownSpan());
    g.firstTick = FirstTick(r.shownStart, g.interval);
    if (g.interval == 0) return g;
    for (std::time_t t = std::max<std::time_t>(g.firstTick, 0); t <= std::time_t(r.shownEnd);
         t += g.interval) {
        if (t <= std::time_t(r.shownStart)) continue;
        TimeTick tick;
        tick.time = t;
        tick.x = plotLeft + ClampToInt((t - double(r.shownStart)) / r.secondsPerPixel);
        std::tm tm{};
        // When the local time can't be had, the tick is still added with its position, but its
        // texts stay empty.
        if (localtime_r(&t, &tm)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%2d/%02d/%02d", (tm.tm_year + 1900) % 100,
                          tm.tm_mon + 1, tm.tm_mday);
            tick.date = buf;
            std::snprintf(buf, sizeof buf, onPaper ? "%2d:%02d'%02d" : " %2d:%02d'%02d", tm.tm_hour,
                          tm.tm_min, tm.tm_sec);
            tick.clock = buf;
        }
        g.ticks.push_back(std::move(tick));
    }
    return g;
}

// ---- pixel mapping ----

int TimeToX(double t, const AxisRange& r, int plotLeft) {
    // A zero scale means the range has not been normalised yet; everything then maps to the plot's
    // edge instead of being divided by zero.
    if (r.secondsPerPixel == 0) return plotLeft;
    return ClampToInt(plotLeft + (t - r.shownStart) / r.secondsPerPixel);
}

int ValueToY(double value, const AxisRange& r, int plotBottom) {
    if (r.valuePerPixel == 0) return plotBottom;
    // Pixel rows grow downwards, so larger values are subtracted from the bottom row. With bottom
    // row 400, shown bottom 10 and 0.1 per pixel, the value 20 lands on row 300.
    return ClampToInt(plotBottom - (value - r.shownBottom) / r.valuePerPixel);
}

// ---- curves ----

bool ClipSegment(const Rect& plot, Line& s, bool& secondMoved) {
    // Each pass works on the ends as the previous pass left them, and a point exactly on an edge
    // counts as inside. For a left edge at 4, the segment (0,0) to (10,20) has slope 2 and then
    // starts at (4,8).
    secondMoved = false;
    // Vertical edges: x = edge.
    for (int pass = 0; pass < 2; ++pass) {
        const int edge = pass == 0 ? plot.left : plot.right;
        auto outside = [&](int x) { return pass == 0 ? x < edge : x > edge; };
        const bool o1 = outside(s.x1), o2 = outside(s.x2);
        if (o1 && o2) return false;
        if (!o1 && !o2) continue;
        const double slope = s.x1 == s.x2 ? 0.0 : double(s.y2 - s.y1) / double(s.x2 - s.x1);
        const int y = static_cast<int>(s.y1 + (edge - s.x1) * slope);
        if (o1) {
            s.x1 = edge;
            s.y1 = y;
        } else {
            s.x2 = edge;
            s.y2 = y;
            secondMoved = true;
        }
    }
    // Horizontal edges: y = edge.
    for (int pass = 0; pass < 2; ++pass) {
        const int edge = pass == 0 ? plot.bottom : plot.top;
        auto outside = [&](int y) { return pass == 0 ? y > edge : y < edge; };
        const bool o1 = outside(s.y1), o2 = outside(s.y2);
        if (o1 && o2) return false;
        if (!o1 && !o2) continue;
        const double slope = s.x1 == s.x2 ? 0.0 : double(s.y2 - s.y1) / double(s.x2 - s.x1);
        // One end is outside and the other is not, so their rows differ and a zero slope can only
        // mean a vertical segment. It keeps its x, which also avoids dividing by zero.
        const int x = slope == 0 ? s.x1 : static_cast<int>(s.x1 + (edge - s.y1) / slope);
        if (o1) {
            s.x1 = x;
            s.y1 = edge;
        } else {
            s.x2 = x;
            s.y2 = edge;
            secondMoved = true;
        }
    }
    return true;
}

bool WantMarkers(const ChannelSlot& slot, const AxisRange& reference) {
    if (reference.secondsPerPixel == 0) return false;
    // The quotient is the distance between neighbouring samples in pixels: a 60 s interval at 15 s
    // per pixel gives 4, so markers show.
    return slot.interval / reference.secondsPerPixel > 3;
}

std::vector<Line> CurveLines(const ChannelSlot& slot, const AxisRange& r, const Rect& plot,
                             bool fahrenheit, bool markers, int h) {
    std::vector<Line> out;
    const int type = GraphType(slot);
    const bool round = type != kTypeHumidityWide;
    bool havePrev = false;
    int px = 0, py = 0;
    // One point of the curve: joined to the previous one, or a dot when it starts anew.
    auto emit = [&](int x, int y) {
        Line seg = havePrev ? Line{px, py, x, y} : Line{x, y, x, y};
        havePrev = true;
        // The unclipped point is stored before clipping. A curve that leaves the plot and comes
        // back thus keeps its true slope, even when a segment in between is dropped.
        px = x;
        py = y;
        bool moved = false;
        if (!ClipSegment(plot, seg, moved)) return;
        // This covers a lone sample as well as two joined samples that share a pixel.
        if (seg.x1 == seg.x2 && seg.y1 == seg.y2)
            out.push_back({seg.x1, seg.y1, seg.x1 + 1, seg.y1 + 1});
        else
            out.push_back(seg);
        // When the second end was moved onto an edge, no sample lies there, so it gets no cross.
        if (markers && !moved) {
            out.push_back({seg.x2 - h, seg.y2, seg.x2 + h + 1, seg.y2});
            out.push_back({seg.x2, seg.y2 - h, seg.x2, seg.y2 + h + 1});
        }
    };
    // At full view dozens of samples share a pixel column. Their segments all run up and down
    // that column, so without markers the column's run goes out as its first point, its lowest,
    // its highest and its last: the same span of the column, in four points instead of dozens.
    struct Column {
        bool open = false;
        int x = 0, first = 0, lo = 0, hi = 0, last = 0;
    } col;
    auto flush = [&] {
        if (!col.open) return;
        col.open = false;
        // Rows 5, 9, 2, 7 in one column go out as 5, 2, 9, 7. Ending on the last row joins the
        // next column at the right height, and skipping a repeated row lets a column with a single
        // sample emit just one point.
        int prevY = col.first;
        emit(col.x, col.first);
        for (int y : {col.lo, col.hi, col.last}) {
            if (y == prevY) continue;
            emit(col.x, y);
            prevY = y;
        }
    };
    // Only the samples of the shown time range and one either side of it can reach the plot:
    // a zoomed graph maps those alone.
    std::size_t first = 0, last = slot.samples.size();
    if (slot.interval > 0 && last > 0) {
        // These are the shown ends as fractional sample indexes. With a 60 s interval and a view
        // from 600 s to 1200 s after the first sample they are 10 and 20, so samples 9 to 21 are
        // mapped. The clamps leave an empty loop when the view lies wholly before or after the
        // samples. The neighbours outside the view are needed for lines that enter at the plot's
        // edge.
        const double lo = (double(r.shownStart) - double(slot.startTime)) / slot.interval;
        const double hi = (double(r.shownEnd) - double(slot.startTime)) / slot.interval;
        if (lo > 1) first = static_cast<std::size_t>(std::min<double>(std::floor(lo) - 1, last));
        if (hi + 2 < last) last = static_cast<std::size_t>(std::max<double>(std::ceil(hi) + 2, 0));
    }
    // A curve's samples take few distinct raw values: each value's row is worked out once.
    struct Row {
        // kNoData marks an unused entry. That works because samples with this value are sorted out
        // before the lookup.
        std::uint16_t raw = kNoData;
        int y = 0;
    };
    std::vector<Row> rows(1024);
    // The column of sample k; the columns rise with k, so one worked out holds for every
    // sample up to the next column's first, found from an estimate checked both ways.
    auto columnOf = [&](std::size_t k) {
        return TimeToX(double(slot.startTime) + double(k) * slot.interval, r, plot.left);
    };
    std::size_t columnEnd = first;  // samples before it (from columnStart) lie in columnX
    int columnX = 0;
    auto nextColumn = [&](std::size_t k, int x) {
        // This is the time at which the next pixel column begins. With the plot's left at 0, 10 s
        // per pixel and a view starting at 1000, column 5 ends at 1060; for samples every second
        // from 1000 the estimate is index 60. The two loops then correct rounding in either
        // direction, and the result is at least k + 1, so the scan moves on.
        const double begins = r.shownStart + (double(x) + 1 - plot.left) * r.secondsPerPixel;
        const double estimate = (begins - double(slot.startTime)) / slot.interval;
        std::size_t j = estimate > double(k + 1)
                            ? static_cast<std::size_t>(std::min<double>(std::ceil(estimate), last))
                            : k + 1;
        while (j > k + 1 && columnOf(j - 1) != x) --j;
        while (j < last && columnOf(j) == x) ++j;
        return j;
    };
    for (std::size_t i = first; i < last; ++i) {
        const std::uint16_t raw = slot.samples[i];
        if (raw == kNoData || !IsRawValueValid(raw, type)) {
            // The pending column must go out before the link is cut, since its points still join
            // the curve before the gap.
            flush();
            havePrev = false;
            continue;
        }
        // Invalid samples skip this step and may carry i past columnEnd, hence >= and not
        // equality.
        if (i >= columnEnd) {
            columnX = columnOf(i);
            // nextColumn divides by the interval, so with an interval of 0 each sample has its
            // column worked out separately.
            columnEnd = slot.interval > 0 ? nextColumn(i, columnX) : i + 1;
        }
        const int x = columnX;
        // Raw values 1024 apart, such as 300 and 1324, share an entry and replace each other, so
        // the stored raw value has to be compared before its row is used.
        Row& row = rows[raw % rows.size()];
        if (row.raw != raw)
            row = {raw, ValueToY(ConvertRaw(raw, type, round, fahrenheit), r, plot.bottom)};
        const int y = row.y;
        // Every valid sample goes to emit here, because merging a column would lose the crosses of
        // the samples in between.
        if (markers) {
            emit(x, y);
            continue;
        }
        if (col.open && col.x == x) {
            col.lo = std::min(col.lo, y);
            col.hi = std::max(col.hi, y);
            col.last = y;
            continue;
        }
        flush();
        col = {true, x, y, y, y, y};
    }
    // A column is otherwise sent when the next one begins or a gap follows, so the last one is
    // still waiting here.
    flush();
    return out;
}

std::vector<Line> ColumnStrokes(const std::vector<Line>& lines) {
    // Rows covered in a column, as (x, top, bottom); merged below where they overlap or touch.
    struct Run {
        int x, top, bottom;
    };
    std::vector<Run> runs;
    std::vector<Line> others;
    runs.reserve(lines.size());
    for (const Line& l : lines) {
        if (l.x1 == l.x2) {
            runs.push_back({l.x1, std::min(l.y1, l.y2), std::max(l.y1, l.y2)});
            continue;
        }
        if (std::abs(l.x2 - l.x1) > 1 || l.y2 != l.y1) {
            others.push_back(l);
            continue;
        }
        // A line to the pixel beside covers those two and no more.
        runs.push_back({l.x1, l.y1, l.y1});
        runs.push_back({l.x2, l.y2, l.y2});
    }
    // Sorting by column and then by top row brings everything that can merge next to each other,
    // so one pass is enough. In one column, rows 10 to 14 and 15 to 20 touch and become 10 to 20.
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.x != b.x ? a.x < b.x : a.top < b.top; });
    std::vector<Line> out;
    out.reserve(runs.size() / 2 + others.size());
    for (std::size_t i = 0; i < runs.size();) {
        Run run = runs[i++];
        while (i < runs.size() && runs[i].x == run.x && runs[i].top <= run.bottom + 1)
            run.bottom = std::max(run.bottom, runs[i++].bottom);
        out.push_back({run.x, run.top, run.x, run.bottom});
    }
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

// ---- full ranges ----

RawRange AutoRange(const ChannelSlots& slots, RangeGroup group) {
    // The starting limits are crossed, max below min, so that the first sample between them sets
    // both. With no valid sample they stay crossed and the returned top lies below the bottom.
    double max = 0, min = 0, minSpan = 0;
    switch (group) {
        case RangeGroup::TemperatureHumidity:
            max = -1730, min = 31000, minSpan = 30;
            break;
        case RangeGroup::Humidity:
            max = 10, min = 3000, minSpan = 30;
            break;
        case RangeGroup::Pressure:
            max = 0, min = 61152, minSpan = 50;
            break;
    }
    auto inGroup = [group](int type) {
        switch (group) {
            case RangeGroup::TemperatureHumidity:
                return IsLeftAxisType(type);
            case RangeGroup::Humidity:
                return type == kTypeHumidity || type == kTypeHumidityWide;
            case RangeGroup::Pressure:
                return type == kTypePressure;
        }
        return false;
    };
    for (const auto& slot : slots) {
        const int type = GraphType(slot);
        if (!slot.inUse || !inGroup(type)) continue;
        for (std::uint16_t raw : slot.samples) {
            if (raw == kNoData || !IsRawValueValid(raw, type)) continue;
            // Raw values are compared as signed 16-bit numbers, so 65436 counts as -100.
            const double v = static_cast<std::int16_t>(raw);
            max = std::max(max, v);
            min = std::min(min, v);
        }
    }
    const double step = ChooseValueStep(max - min).step;
    // The margin follows the label step: samples from 2000 to 2500 have step 50 and give 1950 to
    // 2550. If every sample is 2000, the margin is just 0.005, and the loop below adds 1 at each
    // end 15 times until the span exceeds 30.
    const double m = step < 1 ? 50 * step : step < 10 ? 3 * step : step < 100 ? step : step / 2;
    RawRange r{max + m, min - m};
    while (std::fabs(r.top - r.bottom) <= minSpan) {
        r.top += 1;
        r.bottom -= 1;
    }
    return r;
}

namespace {
// A raw range end truncated to a whole raw value.
std::uint16_t WholeRaw(double v) {
    // Going through int and int16_t keeps the bit pattern of negative values, -100.7 becoming
    // 65436; converting a negative double straight to an unsigned type is undefined.
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<int>(v)));
}

bool AcceptedTime(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) return false;
    return ValidateDateTime(&tm) == 0;
}
}  // namespace

void SetFullRanges(const ChannelSlots& slots, const ScaleSettings& settings, bool fahrenheit,
                   int clientWidth, std::uint32_t start, std::uint32_t end, AxisRange& left,
                   AxisRange& right) {
    NormaliseTimeRange(left, 0, clientWidth);
    NormaliseTimeRange(right, 0, clientWidth);
    // The subtraction is done in double so that an end before the start does not wrap. One day
    // gives 1036 s of padding. Each end is tested on its own, so one may be padded while the other
    // stays as it is.
    const std::int64_t p = static_cast<std::int64_t>((double(end) - double(start)) * 0.012);
    if (AcceptedTime(std::int64_t(start) - p)) start = static_cast<std::uint32_t>(start - p);
    if (AcceptedTime(std::int64_t(end) + p) && std::int64_t(end) + p != 0xFFFFFFFF)
        end = static_cast<std::uint32_t>(end + p);

    double top = 0, bottom = 0;
    if (settings.fixedTemperature) {
        top = settings.temperatureUpper;
        bottom = settings.temperatureLower;
    } else {
        const RawRange t = AutoRange(slots, RangeGroup::TemperatureHumidity);
        top = ConvertRaw(WholeRaw(t.top), kTypeCelsius, true, fahrenheit);
        bottom = ConvertRaw(WholeRaw(t.bottom), kTypeCelsius, true, fahrenheit);
        const bool humidity = std::any_of(slots.begin(), slots.end(), [](const ChannelSlot& s) {
            return s.inUse && (GraphType(s) == kTypeHumidity || GraphType(s) == kTypeHumidityWide);
        });
        // Humidity shares the left axis but has its own raw conversion, so its range is worked out
        // separately and the axis is widened to hold both.
        if (humidity) {
            const RawRange h = AutoRange(slots, RangeGroup::Humidity);
            top = std::max(top, RawToHumidity(WholeRaw(h.top), 0));
            bottom = std::min(bottom, RawToHumidity(WholeRaw(h.bottom), 0));
        }
        // With no valid left-axis samples AutoRange returns its limits crossed, and the converted
        // ends can come out upside down. They are swapped here, the new top losing its fraction.
        if (top < bottom) {
            const double t2 = top;
            top = static_cast<int>(bottom);
            bottom = t2;
        }
    }
    left.SetFullRange(start, end, top, bottom);

    if (settings.fixedPressure) {
        top = settings.pressureUpper;
        bottom = settings.pressureLower;
    } else {
        const RawRange pr = AutoRange(slots, RangeGroup::Pressure);
        top = RawToPressure(WholeRaw(pr.top));
        bottom = RawToPressure(WholeRaw(pr.bottom));
    }
    right.SetFullRange(start, end, top, bottom);
}

}  // namespace curvex
