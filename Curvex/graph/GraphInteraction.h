#pragma once
// What the user does to the graph, as arithmetic on the axis ranges and cursor times: the zoom
// box, zoom in and out and back to the full range, scrolling in time and value (scroll bars,
// keys, Home and End), the scroll bars' state, the A/B cursors (their pixels, snapping to
// samples at release, the step buttons) and the data-list markers. The view turns mouse and key
// events into these calls and repaints; nothing here draws.
#include <cstdint>
#include <string>

#include "graph/ChannelSlot.h"
#include "graph/GraphScale.h"
#include "text/TextHelpers.h"

namespace curvex {

struct Point {
    int x = 0, y = 0;
};

// Times of the two cursors and which was grabbed last (drawn on top, tested first).
struct CursorTimes {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    bool bOnTop = false;
};

// ---- zoom ----
// A zoom box dragged from press to release over plot. Each axis whose channels are in use
// takes the box's time and value range, unless the release lies within a few pixels of the
// press; a box too flat for the value extent grows until it is not (with both axes in use, a
// flat box outside that square is dropped whole). Cursor A and B go to the new shown ends.
// True when an axis changed.
bool ZoomWithBox(const ChannelSlots& slots, const Rect& plot, Point press, Point release,
                 AxisRange& left, AxisRange& right, CursorTimes& cursors);
// Zoom in around the centre; refused once the time span would drop under 11 s or the value
// span to 2 or less. True when applied.
bool ZoomIn(const ChannelSlots& slots, AxisRange& left, AxisRange& right);
// Roughly doubles what is shown, held inside the full range. True when an axis changed.
bool ZoomOut(const ChannelSlots& slots, AxisRange& left, AxisRange& right);
// Both axes back to the full range; the cursors to the reference range's ends.
void UndoZoom(const ChannelSlots& slots, AxisRange& left, AxisRange& right, CursorTimes& cursors);

// ---- scrolling ----
// Moves the shown time range by pixels (at least 1 s when it is less), keeping its span inside
// the data range. Any pixel count, ±0x7FFFFFFF for Home and End included. True when it moved.
bool ShiftTime(AxisRange& r, double pixels);
// Moves the shown value range by pixels (positive: up), keeping its span inside the full range.
bool ShiftValue(AxisRange& r, double pixels);
// The same on every zoomed axis (scroll bars, Shift+arrows, Home and End act only when zoomed).
bool ShiftTimeZoomed(AxisRange& left, AxisRange& right, double pixels);
bool ShiftValueZoomed(AxisRange& left, AxisRange& right, double pixels);
inline constexpr double kHomeEndPixels = 0x7FFFFFFF;

struct ScrollBarState {
    int hScale = 1;  // 10000 when the thumb would be narrower than a unit
    int hMax = 0, hPage = 0, hPos = 0;
    int vMax = 0, vPage = 0, vPos = 0;
};
// From the reference range for bars hLength and vLength pixels long. With no data span or no
// value span (no slot in use) both bars are reset: maximum the length, page length + 1.
ScrollBarState ComputeScrollBars(const AxisRange& reference, bool anyInUse, int hLength,
                                 int vLength);

// ---- cursors ----
// Pulls both times into the shown range (A to its start, B to its end).
void PullCursorsIntoShown(const AxisRange& reference, CursorTimes& cursors);
// The view pixel of a time, held to [graphLeft, graphRight].
int CursorX(std::uint32_t t, const AxisRange& reference, int graphLeft, int graphRight);
// The time of a cursor released at mouseX: the pixel's time, snapped to the first sample at or
// after it of any channel that runs past it, or the pixel's time + one pixel's seconds when that
// comes first.
std::uint32_t SnapCursorTime(const ChannelSlots& slots, const AxisRange& reference, int graphLeft,
                             int graphRight, int mouseX);
// The step buttons: both cursors move by the smallest recording interval in use (at most an
// hour), inside the shown range; when one of them stops at an end, the other keeps its distance.
// False when nothing is in use.
bool StepCursors(const ChannelSlots& slots, const AxisRange& reference, bool toRight,
                 CursorTimes& cursors);

// The data-list window's two times as marker pixels: 0 for a time outside the shown range.
int MarkerX(std::time_t t, const AxisRange& reference, const Rect& plot);

// The two lines under the graph: cursor times, their distance and the calculation range
// ("\r\n" between the lines, as the edit control takes them).
std::string CursorText(bool anyInUse, const CursorTimes& cursors, std::uint32_t calcStart,
                       std::uint32_t calcEnd);

// ---- after a load ----
// The earliest start and latest last-sample time of the slots in use; false when none is in use.
bool DataTimeSpan(const ChannelSlots& slots, std::int64_t& start, std::int64_t& end);
struct CalcRange {
    std::uint32_t start = 0, end = 0;
};
// The full ranges after a load or a change of data: from the data (when it spans time) and then
// the overall range (5 s each side) that is drawn; the calculation range takes that range when
// one of its ends is 0, else widens to it; the cursors go to the shown ends.
void ApplyFullRanges(const ChannelSlots& slots, const ScaleSettings& settings, bool fahrenheit,
                     int clientWidth, AxisRange& left, AxisRange& right, CalcRange* calc,
                     CursorTimes* cursors);

}  // namespace curvex
