/*
 * Works out how zooming, scrolling and cursor moves change the shown time and value ranges. Pixels
 * become seconds and values through an axis's secondsPerPixel and valuePerPixel, and the result is
 * limited and stored in the AxisRange, from which scroll bars, cursor and marker positions are
 * computed back. ApplyFullRanges sets up the full ranges that zooming out and shifting stay
 * within. The two axes keep separate ranges, and the slots decide which of them a zoom touches.
 * All state belongs to the caller.
 */
#include "graph/GraphInteraction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace curvex {
namespace {

// Cuts toward zero, so -2.9 gives -2. The limits come before the cast because converting a double
// that 64 bits cannot hold is undefined.
std::int64_t Trunc(double v) {
    // Pixel counts times seconds per pixel may be anything; keep far inside 64 bits.
    if (v > 9e15) return 9'000'000'000'000'000;
    if (v < -9e15) return -9'000'000'000'000'000;
    return static_cast<std::int64_t>(v);
}

// The time arrives signed, so one before 1970 becomes lo instead of wrapping to a huge unsigned
// value. As for std::clamp, lo must not exceed hi.
std::uint32_t ClampTime(std::int64_t t, std::uint32_t lo, std::uint32_t hi) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(t, lo, hi));
}

// One axis of a zoom box. The box's y ends are this axis's own copies: a flat box grows for
// one axis without changing what the other sees.
bool ZoomAxis(AxisRange& r, const Rect& plot, Point press, Point release, double minExtent,
              CursorTimes& cursors) {
    const int height = plot.bottom - plot.top;
    if (height <= 0) return false;
    const double v = std::fabs(r.shownTop - r.shownBottom) / height;
    // Half the side of the square around the press in which a release counts as a click: 20
    // pixels, or more if minExtent covers more. With minExtent 0.5 and 1/64 per pixel it is 32.
    const int half = v > 0 ? static_cast<int>(std::max<double>(20, Trunc(minExtent / v))) : 20;
    const bool inSquare =
        std::abs(release.x - press.x) <= half && std::abs(release.y - press.y) <= half;
    const bool inPlot = release.x >= plot.left && release.x <= plot.right &&
                        release.y >= plot.top && release.y <= plot.bottom;
    if (inSquare || !inPlot) return false;
    // Each pass moves both ends one pixel apart, within the plot, until the box is high enough: at
    // 0.125 per pixel and minExtent 0.5, a box 1 pixel high grows to 3 and then 5 pixels (0.625).
    // The bound on n ends the loop when v is 0 or the plot is too low to reach minExtent.
    for (int n = 0; std::abs(release.y - press.y) * v < minExtent && n < height; ++n) {
        if (release.y >= press.y) {
            release.y = std::min(release.y + 1, plot.bottom);
            press.y = std::max(press.y - 1, plot.top);
        } else {
            release.y = std::max(release.y - 1, plot.top);
            press.y = std::min(press.y + 1, plot.bottom);
        }
    }
    // Sorting the ends lets the box be dragged in any direction.
    const int zl = std::min(press.x, release.x), zr = std::max(press.x, release.x);
    const int zt = std::min(press.y, release.y), zb = std::max(press.y, release.y);
    std::int64_t start = r.shownStart + Trunc((zl - plot.left) * r.secondsPerPixel);
    std::int64_t end = r.shownStart + Trunc((zr - plot.left) * r.secondsPerPixel);
    // A narrow box can fall within a single second. The ends then move apart by a second each, but
    // not beyond the data: 500 to 500 becomes 499 to 501. If neither can move, the loop must stop.
    while (start == end) {
        bool moved = false;
        if (end < r.dataEnd) ++end, moved = true;
        if (start > r.dataStart) --start, moved = true;
        if (!moved) break;
    }
    // Pixel rows count downward while values rise upward, so the top is taken down from shownTop
    // and the bottom up from shownBottom. With 0 to 100 shown over 200 rows, a box top 40 rows
    // down gives 80.
    const double top = r.shownTop - (zt - plot.top) * r.valuePerPixel;
    const double bottom = r.shownBottom + (plot.bottom - zb) * r.valuePerPixel;
    r.SetShownRange(ClampTime(start, 0, UINT32_MAX), ClampTime(end, 0, UINT32_MAX), top, bottom);
    cursors.a = r.shownStart;
    cursors.b = r.shownEnd;
    return true;
}

// A proposed range, signed and not yet clamped, so that Acceptable can judge it before the axis is
// changed.
struct Zoomed {
    std::int64_t start, end;
    double top, bottom;
};

// Narrows around the middle, to 2 / 2.5 = 80% of the time and 2 / 2.2, about 91%, of the values:
// 1000 to 2000 becomes 1100 to 1900, and 0 to 110 becomes 5 to 105. The sum is taken in 64 bits
// because two 32-bit times can overflow.
Zoomed ZoomInValues(const AxisRange& r) {
    const std::int64_t c = (std::int64_t(r.shownStart) + r.shownEnd) / 2;
    const std::int64_t h = Trunc(r.ShownSpan() / 2.5);
    const double m = (r.shownTop + r.shownBottom) / 2, d = r.ShownValueSpan() / 2.2;
    return {c - h, c + h, m + d, m - d};
}

// Sets the limit for zooming in: at least 11 seconds and more than 2 units of value must remain.
bool Acceptable(const Zoomed& z) {
    return z.start < z.end && z.end - z.start >= 11 && z.top - z.bottom > 2;
}

void ZoomOutAxis(AxisRange& r) {
    // The data span is halved until it is at most twice the shown span, then laid on both sides of
    // the middle. With 100 of 1000 seconds shown, 1000 goes to 500, 250 and 125, so 250 seconds
    // are shown next, less whatever lies beyond the data.
    std::uint32_t e = r.dataEnd - r.dataStart;
    while (2ull * r.ShownSpan() < e) e /= 2;
    const std::uint32_t c =
        static_cast<std::uint32_t>((std::uint64_t(r.shownStart) + r.shownEnd) / 2);
    // The subtraction is unsigned and would wrap if e were larger than c.
    std::uint32_t start = e < c ? c - e : r.dataStart;
    start = std::max(start, r.dataStart);
    const std::uint32_t end =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(c) + e, r.dataEnd));
    // The same halving for the values; the 1e-9 floor ends it when the shown value span is 0.
    double t = r.fullTop - r.fullBottom;
    while (t > 2 * r.ShownValueSpan() && t > 1e-9) t /= 2;
    const double u = (r.shownTop + r.shownBottom) / 2;
    r.SetShownRange(start, end, std::min(u + t, r.fullTop), std::max(u - t, r.fullBottom));
}

}  // namespace

bool ZoomWithBox(const ChannelSlots& slots, const Rect& plot, Point press, Point release,
                 AxisRange& left, AxisRange& right, CursorTimes& cursors) {
    const bool useLeft = UsesLeftAxis(slots), useRight = UsesRightAxis(slots);
    const double minExtent = useLeft && useRight ? 0.1 : 0.5;
    const int height = plot.bottom - plot.top;
    if (height <= 0) return false;
    // Both axes are tested before either is changed, so a dropped box leaves both as they were. It
    // also means that the widening loop in ZoomAxis runs only when a single axis is in use.
    if (useLeft && useRight) {
        // A box flat for either axis, dragged well away from its start, is dropped whole.
        for (const AxisRange* r : {&left, &right}) {
            const double v = std::fabs(r->shownTop - r->shownBottom) / height;
            const int half =
                v > 0 ? static_cast<int>(std::max<double>(20, Trunc(minExtent / v))) : 20;
            const bool inSquare =
                std::abs(release.x - press.x) <= half && std::abs(release.y - press.y) <= half;
            const bool inPlot = release.x >= plot.left && release.x <= plot.right &&
                                release.y >= plot.top && release.y <= plot.bottom;
            if (!inSquare && inPlot && std::abs(release.y - press.y) * v < minExtent) return false;
        }
    }
    bool changed = false;
    if (useLeft) changed |= ZoomAxis(left, plot, press, release, minExtent, cursors);
    // Runs last, so when both axes zoom, the cursors end up at the right axis's limits.
    if (useRight) changed |= ZoomAxis(right, plot, press, release, minExtent, cursors);
    return changed;
}

bool ZoomIn(const ChannelSlots& slots, AxisRange& left, AxisRange& right) {
    const bool useLeft = UsesLeftAxis(slots), useRight = UsesRightAxis(slots);
    if (useLeft) {
        const Zoomed z = ZoomInValues(left);
        if (!Acceptable(z)) return false;
        left.SetShownRange(ClampTime(z.start, 0, UINT32_MAX), ClampTime(z.end, 0, UINT32_MAX),
                           z.top, z.bottom);
        // The left axis alone decides whether the zoom happens. The right one copies its time
        // range, read back after it was set, so both show the same period, and narrows only its
        // own values.
        if (useRight) {
            const Zoomed zr = ZoomInValues(right);
            right.SetShownRange(left.shownStart, left.shownEnd, zr.top, zr.bottom);
        }
        return true;
    }
    if (!useRight) return false;
    const Zoomed z = ZoomInValues(right);
    if (!Acceptable(z)) return false;
    right.SetShownRange(ClampTime(z.start, 0, UINT32_MAX), ClampTime(z.end, 0, UINT32_MAX), z.top,
                        z.bottom);
    return true;
}

bool ZoomOut(const ChannelSlots& slots, AxisRange& left, AxisRange& right) {
    bool changed = false;
    if (left.Valid() && UsesLeftAxis(slots)) {
        ZoomOutAxis(left);
        changed = true;
    }
    if (right.Valid() && UsesRightAxis(slots)) {
        ZoomOutAxis(right);
        changed = true;
    }
    return changed;
}

void UndoZoom(const ChannelSlots& slots, AxisRange& left, AxisRange& right, CursorTimes& cursors) {
    // Both resets come before the reference axis is read, or the cursors would land on the zoomed
    // limits.
    left.ResetShownRange();
    right.ResetShownRange();
    const AxisRange& ref = ReferenceAxis(slots, left, right);
    cursors.a = ref.shownStart;
    cursors.b = ref.shownEnd;
}

bool ShiftTime(AxisRange& r, double pixels) {
    if (pixels == 0) return false;
    double b = pixels * r.secondsPerPixel;
    // A small shift still moves by a whole second: 3 pixels at 0.2 seconds are 0.6, which Trunc
    // would cut to 0.
    if (std::fabs(b) < 1) b = pixels > 0 ? 1 : -1;
    const std::int64_t span = r.ShownSpan();
    std::int64_t start = std::int64_t(r.shownStart) + Trunc(b);
    // The end limit comes first and the start limit last, so a span longer than the data settles
    // at dataStart. With data from 1000 to 2000 and 200 seconds shown, a start of 1850 is pulled
    // back to 1800.
    start = std::min(start, std::int64_t(r.dataEnd) - span);
    start = std::max<std::int64_t>(start, r.dataStart);
    if (start < 0) start = 0;
    if (start == r.shownStart) return false;
    r.shownStart = static_cast<std::uint32_t>(start);
    r.shownEnd = static_cast<std::uint32_t>(std::min<std::int64_t>(start + span, UINT32_MAX));
    return true;
}

bool ShiftValue(AxisRange& r, double pixels) {
    if (pixels == 0) return false;
    const double span = r.ShownValueSpan();
    double bottom = r.shownBottom + pixels * r.valuePerPixel;
    // The limits follow the same order as in ShiftTime: fullBottom wins if the span does not fit.
    // The span itself is kept, so shifting never changes the zoom.
    bottom = std::min(bottom, r.fullTop - span);
    bottom = std::max(bottom, r.fullBottom);
    if (bottom == r.shownBottom) return false;
    r.shownBottom = bottom;
    r.shownTop = bottom + span;
    return true;
}

bool ShiftTimeZoomed(AxisRange& left, AxisRange& right, double pixels) {
    bool changed = false;
    if (left.Zoomed()) changed |= ShiftTime(left, pixels);
    // "|=" does not short-circuit, so the right axis is shifted even when the left one has already
    // moved.
    if (right.Zoomed()) changed |= ShiftTime(right, pixels);
    return changed;
}

bool ShiftValueZoomed(AxisRange& left, AxisRange& right, double pixels) {
    bool changed = false;
    if (left.Zoomed()) changed |= ShiftValue(left, pixels);
    if (right.Zoomed()) changed |= ShiftValue(right, pixels);
    return changed;
}

ScrollBarState ComputeScrollBars(const AxisRange& r, bool anyInUse, int hLength, int vLength) {
    ScrollBarState s;
    const double dataSpan = double(r.dataEnd) - double(r.dataStart);
    const double valueSpan = r.fullTop - r.fullBottom;
    const double a = dataSpan > 0 ? r.ShownSpan() / dataSpan : 0;
    const double b = valueSpan != 0 ? r.ShownValueSpan() / valueSpan : 0;
    if (!anyInUse || a == 0 || b == 0) {
        // A page larger than the range leaves a Windows scroll bar nothing to scroll.
        s.hMax = hLength;
        s.hPage = hLength + 1;
        s.vMax = vLength;
        s.vPage = vLength + 1;
        return s;
    }
    const double c = (double(r.shownStart) - r.dataStart) / dataSpan;
    // Measured from the top, because a vertical scroll bar counts downward.
    const double d = (r.fullTop - r.shownTop) / valueSpan;
    // At a deep zoom the page would round to 0, so the horizontal figures are all scaled up: a
    // length of 500 with 0.001 of the data shown gives 0.5, hence a page of 5000 in 5,000,000.
    // Positions read from the bar are in these scaled units.
    s.hScale = Trunc(hLength * a) == 0 ? 10000 : 1;
    s.hMax = hLength * s.hScale;
    s.hPage = static_cast<int>(Trunc(hLength * a * s.hScale));
    s.hPos = static_cast<int>(Trunc(hLength * c * s.hScale));
    s.vMax = vLength;
    s.vPage = static_cast<int>(Trunc(vLength * b));
    s.vPos = static_cast<int>(Trunc(vLength * d));
    return s;
}

// Each cursor is judged alone: with 100 to 200 shown, A at 150 stays and B at 250 goes to 200.
void PullCursorsIntoShown(const AxisRange& r, CursorTimes& c) {
    if (c.a < r.shownStart || c.a > r.shownEnd) c.a = r.shownStart;
    if (c.b < r.shownStart || c.b > r.shownEnd) c.b = r.shownEnd;
}

int CursorX(std::uint32_t t, const AxisRange& r, int graphLeft, int graphRight) {
    if (r.secondsPerPixel == 0) return graphLeft;
    // Subtracting as doubles lets a time before shownStart go negative and clamp to the left edge,
    // where unsigned numbers would wrap. Clamping before the cast keeps the value within int.
    const double x = graphLeft + (double(t) - r.shownStart) / r.secondsPerPixel;
    return static_cast<int>(std::clamp<double>(x, graphLeft, graphRight));
}

std::uint32_t SnapCursorTime(const ChannelSlots& slots, const AxisRange& r, int graphLeft,
                             int graphRight, int mouseX) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    const int dx = std::clamp(mouseX - graphLeft, 0, std::max(0, graphRight - graphLeft));
    const std::int64_t t = r.shownStart + Trunc(dx * r.secondsPerPixel + 0.99);
    const std::int64_t pixel = Trunc(r.secondsPerPixel);
    // One pixel further on is the fallback; a sample wins only if it comes earlier.
    std::int64_t best = t + pixel;
    for (const auto& s : slots) {
        if (!s.inUse || s.startTime > t) continue;
        if (s.startTime + std::int64_t(s.count()) * s.interval < t + pixel) continue;
        std::int64_t sample = s.startTime;
        if (s.interval > 0) {
            // Finds the channel's first sample at or after t: with start 100, interval 10 and t =
            // 123, k = 32 / 10 = 3, the sample at 130. If a pixel is 5 seconds the fallback 128 is
            // earlier and stays; at 20 seconds 130 is taken.
            const std::int64_t k = (t - s.startTime + s.interval - 1) / s.interval;
            sample = s.startTime + k * s.interval;
        } else if (s.startTime < t) {
            continue;
        }
        best = std::min(best, sample);
    }
    return ClampTime(best, 0, UINT32_MAX);
}

bool StepCursors(const ChannelSlots& slots, const AxisRange& r, bool toRight, CursorTimes& c) {
    std::uint32_t step = 0;
    // The shortest interval among the channels in use sets the step, so that no channel's samples
    // are skipped; it is capped at an hour below.
    for (const auto& s : slots)
        if (s.inUse && s.interval > 0 && (step == 0 || s.interval < step)) step = s.interval;
    if (step == 0) return false;
    step = std::min<std::uint32_t>(step, 3600);
    const std::uint32_t end = toRight ? r.shownEnd : r.shownStart;
    auto move = [&](std::uint32_t t) -> std::uint32_t {
        if (toRight)
            return static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t(t) + step, r.shownEnd));
        // Tested first because t - step is unsigned and would wrap below zero.
        if (t <= step) return r.shownStart;
        return std::max(t - step, r.shownStart);
    };
    const std::uint32_t oldA = c.a, oldB = c.b;
    std::uint32_t a = move(oldA), b = move(oldB);
    const bool aEnd = a == end, bEnd = b == end;
    // When just one cursor reaches the end, the other is set again to keep their distance.
    // Stepping right by 10 with 100 as the end, A at 95 and B at 50 first give 100 and 60; B then
    // becomes 100 - 45 = 55. If both arrive in the same step, both stop there.
    if (aEnd != bEnd) {
        // The one at the end stays; the other keeps the old distance from it.
        if (aEnd)
            b = ClampTime(std::int64_t(a) + (std::int64_t(oldB) - oldA), r.shownStart, r.shownEnd);
        else
            a = ClampTime(std::int64_t(b) + (std::int64_t(oldA) - oldB), r.shownStart, r.shownEnd);
    }
    c.a = a;
    c.b = b;
    return true;
}

// A result of 0 means there is no marker to draw. Others are held one pixel inside the plot's
// edges, and the inner max keeps the bounds in order for a very narrow plot.
int MarkerX(std::time_t t, const AxisRange& r, const Rect& plot) {
    if (t < std::time_t(r.shownStart) || t > std::time_t(r.shownEnd) || r.secondsPerPixel == 0)
        return 0;
    const int x = static_cast<int>(plot.left + (double(t) - r.shownStart) / r.secondsPerPixel);
    return std::clamp(x, plot.left + 1, std::max(plot.left + 1, plot.right - 1));
}

std::string CursorText(bool anyInUse, const CursorTimes& cursors, std::uint32_t calcStart,
                       std::uint32_t calcEnd) {
    char text[512];
    if (!anyInUse) {
        std::snprintf(text, sizeof text,
                      " Cursor A %20s         %20s    Calculation Range from %20s \r\n"
                      " Cursor B %20s  A<-->B %20s                        to %20s ",
                      "", "", "", "", "", "");
        return text;
    }
    std::string a, b, from, to, distance;
    FormatDateYmd(cursors.a, '/', a);
    FormatDateYmd(cursors.b, '/', b);
    FormatDateYmd(calcStart, '/', from);
    FormatDateYmd(calcEnd, '/', to);
    // B may lie before A, and an unsigned difference would wrap, so it is taken in doubles and
    // made positive.
    FormatElapsed(std::fabs(double(cursors.b) - double(cursors.a)), distance, 0);
    // The first line has no distance to show; blanks of the same length keep the range texts of
    // both lines in one column.
    const std::string blanks(distance.size(), ' ');
    std::snprintf(text, sizeof text,
                  " Cursor A %s         %s    Calculation Range from %s \r\n"
                  " Cursor B %s  A<-->B %s                        to %s ",
                  a.c_str(), blanks.c_str(), from.c_str(), b.c_str(), distance.c_str(), to.c_str());
    return text;
}

bool DataTimeSpan(const ChannelSlots& slots, std::int64_t& start, std::int64_t& end) {
    bool any = false;
    // The extremes let the first slot in use replace both. They remain in place when no slot is in
    // use, so callers must test the result before using the times.
    start = std::numeric_limits<std::int64_t>::max();
    end = std::numeric_limits<std::int64_t>::min();
    for (const auto& s : slots) {
        if (!s.inUse) continue;
        any = true;
        start = std::min(start, s.startTime);
        end = std::max(end, s.endTime());
    }
    return any;
}

void ApplyFullRanges(const ChannelSlots& slots, const ScaleSettings& settings, bool fahrenheit,
                     int clientWidth, AxisRange& left, AxisRange& right, CalcRange* calc,
                     CursorTimes* cursors) {
    std::int64_t start = 0, end = 0;
    if (!DataTimeSpan(slots, start, end)) {
        // With no channel both axes are emptied, but the calculation range and the cursors keep
        // their values.
        left = AxisRange{};
        right = AxisRange{};
        return;
    }
    // The ranges from the data's own span would be set here and at once replaced by the
    // overall range below, which sets both axes whole: only the overall range is computed.
    // It is a few seconds wider than the data, so a one-sample channel or a start before 1970
    // still gets a range to draw over.
    const std::uint32_t from = ClampTime(start - 5, 0, UINT32_MAX);
    // Data from 1000 to 1600 gives 995 to 1606. Clamping turns a start before 1970 into 0.
    const std::uint32_t to = ClampTime(end + 1 + 5, 0, UINT32_MAX);
    SetFullRanges(slots, settings, fahrenheit, clientWidth, from, to, left, right);
    if (calc) {
        // A zero at either end means the range is not set yet. One that is set only grows to take
        // in the new data and is never narrowed.
        if (calc->start == 0 || calc->end == 0) {
            calc->start = from;
            calc->end = to;
        } else {
            calc->start = std::min(calc->start, from);
            calc->end = std::max(calc->end, to);
        }
    }
    if (cursors) {
        // Must follow SetFullRanges, which gives the reference axis the limits the cursors take.
        const AxisRange& ref = ReferenceAxis(slots, left, right);
        cursors->a = ref.shownStart;
        cursors->b = ref.shownEnd;
    }
}

}  // namespace curvex
