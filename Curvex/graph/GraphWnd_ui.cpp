/*
 * Draws the scales, the grid and the curves of the channel slots on a wxDC, for the screen or for
 * paper. The Paint and Print entry points set printing_, and the helpers they share choose pens,
 * fonts and offsets by it. Scales go through PaintScale to DrawGrid; screen curves take their
 * strokes from a cache per slot, while printed ones are mapped afresh. The left scale has to come
 * before the right one and both before the curves, because the left pass fills the plot with the
 * background. ScreenPictureDrawn and ScreenPictureCurrent let a caller skip the whole sequence
 * while nothing in their key has changed.
 */
#include "graph/GraphWnd_ui.h"

#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

#include "graph/RawValue.h"
#include "text/CurvexText.h"

using namespace curvex;

namespace {

// The comparison is exact, without tolerance: the smallest change of a range must count, or
// strokes mapped for the old range would be drawn again.
bool SameRange(const AxisRange& a, const AxisRange& b) {
    return a.dataStart == b.dataStart && a.dataEnd == b.dataEnd && a.shownStart == b.shownStart &&
           a.shownEnd == b.shownEnd && a.fullTop == b.fullTop && a.fullBottom == b.fullBottom &&
           a.shownTop == b.shownTop && a.shownBottom == b.shownBottom &&
           a.secondsPerPixel == b.secondsPerPixel && a.valuePerPixel == b.valuePerPixel;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Red sits in the lowest byte: 0x301800 gives red 0x00, green 0x18 and blue 0x30.
wxColour ColourOf(std::uint32_t c) {
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

CGraphWnd::CGraphWnd()
    : labelFont_(
          wxFontInfo(wxSize(0, 12)).Family(wxFONTFAMILY_ROMAN).FaceName("Noto Sans CJK JP")) {
    // The first font is asked for by a pixel height of 12, the fallback by a size of 9 points and
    // without a face name.
    if (!labelFont_.IsOk()) labelFont_ = wxFont(wxFontInfo(9).Family(wxFONTFAMILY_ROMAN));
}

// Changes the slots' types but neither samples nor ranges. SetFullRanges reads the flag, so the
// left range follows the new unit when that is called afterwards. A flag other than 0 or 1 is
// stored, leaves the slots alone and counts as Celsius in the tests for 1.
void CGraphWnd::SetUnitFahrenheit(int flag) {
    unitFlag_ = flag;
    for (auto& s : slots_) {
        if (flag == 1 && s.chType == kTypeCelsius) s.chType = kTypeFahrenheit;
        if (flag == 0 && s.chType == kTypeFahrenheit) s.chType = kTypeCelsius;
    }
}

// A curveScreen above 1 also sends the screen's curves through DrawCurves, without the stroke
// cache.
void CGraphWnd::SetPenWidths(unsigned curveScreen, unsigned gridScreen, unsigned curvePaper,
                             unsigned gridPaper) {
    curveScreen_ = curveScreen;
    gridScreen_ = gridScreen;
    curvePaper_ = curvePaper;
    gridPaper_ = gridPaper;
}

void CGraphWnd::SetFullRanges(const ScaleSettings& settings, int clientWidth, std::uint32_t start,
                              std::uint32_t end) {
    curvex::SetFullRanges(slots_, settings, unitFlag_ == 1, clientWidth, start, end, left_, right_);
}

void CGraphWnd::PaintLeftScale(wxDC& dc, const Rect& plot) {
    printing_ = false;
    markerHalf_ = 2;
    PaintScale(dc, plot, 1, true);
}

void CGraphWnd::PaintRightScale(wxDC& dc, const Rect& plot) {
    printing_ = false;
    if (!UsesRightAxis(slots_)) return;
    // The background is filled here just when no channel uses the left axis; otherwise the fill
    // would wipe out the left scale and grid drawn before.
    PaintScale(dc, plot, 2, !UsesLeftAxis(slots_));
}

void CGraphWnd::PrintLeftScale(wxDC& dc, const Rect& plot) {
    printing_ = true;
    PaintScale(dc, plot, 1, true);
}

void CGraphWnd::PrintRightScale(wxDC& dc, const Rect& plot) {
    printing_ = true;
    if (!UsesRightAxis(slots_)) return;
    PaintScale(dc, plot, 2, !UsesLeftAxis(slots_));
}

void CGraphWnd::PaintScale(wxDC& dc, const Rect& plot, int axis, bool fillBackground) {
    if (fillBackground) {
        dc.SetBrush(wxBrush(ColourOf(backgroundColour)));
        dc.DrawRectangle(plot.left, plot.top, plot.width(), plot.height());
    }
    AxisRange& r = axis == 1 ? left_ : right_;
    // With an invalid range the background stands alone, with no grid or labels.
    if (r.Valid()) DrawGrid(dc, plot, axis);
}

void CGraphWnd::DrawGrid(wxDC& dc, const Rect& plot, int axis) {
    AxisRange& r = axis == 1 ? left_ : right_;
    const wxFont oldFont = dc.GetFont();
    // The font has to be set before the character sizes are read below, since every label offset
    // is built from them.
    dc.SetFont(printing_ && printFont.IsOk() ? printFont : labelFont_);
    const int H = dc.GetCharHeight();
    const int W = dc.GetCharWidth();
    if (printing_) DrawUnitLabels(dc, plot, axis);
    const wxPen oldPen = dc.GetPen();
    dc.SetPen(wxPen(ColourOf(gridColour), printing_ ? gridPaper_ : gridScreen_));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    // Grid lines and time labels belong to the primary axis alone, so the passes for left and
    // right do not lay two different grids over each other.
    const bool primary = PrimaryAxis(slots_, activeAxis) == axis;

    const ValueScale scale = LayoutValueScale(r, plot.top, plot.bottom);
    const TimeGrid grid = LayoutTimeGrid(r, plot.left, plot.right, printing_);
    if (primary) {
        dc.SetTextForeground(text);
        for (const auto& tick : grid.ticks) {
            // wx leaves out a line's end point, so the extra pixel makes the line reach
            // plot.bottom.
            dc.DrawLine(tick.x, plot.top, tick.x, plot.bottom + 1);
            int tx = tick.x - 4 * W;
            // A label is taken as 8 characters wide and centred on its tick, unless it would pass
            // 10 pixels before the right edge. With W 6 and the edge at 500, a tick at 480 reaches
            // 504, beyond 490, so the text starts at 442 instead of 456.
            if (tick.x + 4 * W > plot.right - 10) tx = plot.right - (8 * W + 10);
            const int ty = plot.bottom + 14 + (printing_ ? printTextHeight + 2 : 0);
            dc.DrawText(wxString::FromAscii(tick.date.c_str()), tx, ty);
            dc.DrawText(wxString::FromAscii(tick.clock.c_str()), tx, ty + H);
        }
    }
    const bool hasChannel = axis == 1 ? UsesLeftAxis(slots_) : UsesRightAxis(slots_);
    dc.SetTextForeground(!primary && !printing_ ? grey : text);
    const int labelWidth = W * scale.length;
    for (const auto& label : scale.labels) {
        if (primary) dc.DrawLine(plot.left, label.y, plot.right + 1, label.y);
        // A primary axis without channels still draws its horizontal lines, but gets no numbers.
        if (!hasChannel) continue;
        // Centres the text on its line, then keeps it inside the plot. With H 12, a label at 100
        // starts at 94; if the plot ends at 105, 100 + 6 is past it and the text moves up to 93.
        // The clamp to plot.top comes last and so wins in a very low plot.
        int top = label.y - (H + 1) / 2;
        if (label.y + H / 2 > plot.bottom) top = plot.bottom - H;
        top = std::max(top, plot.top);
        const int x = axis == 1 ? plot.left - labelWidth - 3 - (printing_ ? 16 : 0)
                                : plot.right + scrollBarWidth + 4 - (printing_ ? 2 : 0);
        dc.DrawText(wxString::FromAscii(label.text.c_str()), x, top);
    }
    dc.SetTextForeground(text);
    dc.SetPen(oldPen);
    dc.SetFont(oldFont);
}

void CGraphWnd::DrawUnitLabels(wxDC& dc, const Rect& plot, int axis) {
    const int H = dc.GetCharHeight();
    const int W = dc.GetCharWidth();
    if (axis == 1 && UsesLeftAxis(slots_)) {
        const std::string label = unitFlag_ == 1 ? "[ﾟF,%]" : "[ﾟC,%]";
        // Counts the bytes of the Sjis form to get the width in characters. The UTF-8 string would
        // give 8 for these six characters, as the half-width mark takes three bytes there.
        const int len = static_cast<int>(Sjis(label).size());
        const wxString text = wxString::FromUTF8(label.c_str());
        // Layout 2 puts the unit inside the plot's upper corner, the others above the plot.
        if (printLayout == 2)
            dc.DrawText(text, plot.left + W, plot.top + H / 2);
        else
            dc.DrawText(text, plot.left - len * W - 2, plot.top - 2 * H);
    }
    if (axis == 2 && UsesRightAxis(slots_)) {
        const wxString text = "[hPa]";
        if (printLayout == 2)
            dc.DrawText(text, plot.right - 6 * W, plot.top + H / 2);
        else
            dc.DrawText(text, plot.right + W / 2, plot.top - 2 * H);
    }
}

void CGraphWnd::PaintCurves(wxDC& dc, const Rect& plot) {
    printing_ = false;
    DrawScreenCurves(dc, plot);
}

void CGraphWnd::PrintCurves(wxDC& dc, const Rect& plot) {
    printing_ = true;
    DrawCurves(dc, plot);
}

void CGraphWnd::DrawCurves(wxDC& dc, const Rect& plot) {
    const wxPen oldPen = dc.GetPen();
    // The same reference axis serves all slots when WantMarkers decides on their markers,
    // whichever axis a curve itself is mapped to.
    const AxisRange& reference = ReferenceAxis(slots_, left_, right_);
    // From the eighth to the first, so that the first channel lies on top.
    for (int i = kSlotCount - 1; i >= 0; --i) {
        const ChannelSlot& s = slots_[i];
        if (!s.shown) continue;
        dc.SetPen(wxPen(ColourOf(s.colour), printing_ ? curvePaper_ : curveScreen_));
        const AxisRange& r = GraphType(s) == kTypePressure ? right_ : left_;
        const auto lines =
            CurveLines(s, r, plot, unitFlag_ == 1, WantMarkers(s, reference), markerHalf_);
        // Chained segments go out as one polyline: one stroke instead of one per segment.
        std::vector<wxPoint> chain;
        // Draws the collected points and empties the chain; a single point makes no line and is
        // dropped.
        auto flush = [&] {
            if (chain.size() >= 2) dc.DrawLines(static_cast<int>(chain.size()), chain.data());
            chain.clear();
        };
        for (const auto& l : lines) {
            // A line that does not start where the last one ended opens a new chain. (0,0)-(5,5),
            // (5,5)-(9,2), (12,2)-(15,4) become one polyline of three points and one of two.
            if (chain.empty() || chain.back() != wxPoint(l.x1, l.y1)) {
                flush();
                chain.emplace_back(l.x1, l.y1);
            }
            chain.emplace_back(l.x2, l.y2);
        }
        flush();
    }
    dc.SetPen(oldPen);
}

// At full view dozens of samples share each pixel column; mapping them is most of a redraw, and
// smoothed strokes the rest. The screen maps each curve once for what it depends on, and draws
// the columns' runs (ColumnStrokes) as one stroke per channel of boxes of whole pixels, which
// smoothing leaves as they are and the graphics layer fills fast; the other lines go as before.
void CGraphWnd::DrawScreenCurves(wxDC& dc, const Rect& plot) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The column boxes need a graphics context and are built for a pen of one pixel, so anything
    // else takes the plain way.
    if (!gc || curveScreen_ > 1) return DrawCurves(dc, plot);
    const wxPen oldPen = dc.GetPen();
    const AxisRange& reference = ReferenceAxis(slots_, left_, right_);
    std::vector<wxPoint> chain;
    // From the eighth to the first, so that the first channel lies on top.
    for (int i = kSlotCount - 1; i >= 0; --i) {
        const ChannelSlot& s = slots_[i];
        if (!s.shown) continue;
        const CachedStrokes& mapped = ScreenStrokes(i, plot, WantMarkers(s, reference));
        const std::vector<Line>& strokes = mapped.strokes;
        const wxColour colour = ColourOf(s.colour);
        dc.SetPen(wxPen(colour, curveScreen_));
        // The two lists are members so that their memory is reused from channel to channel; they
        // must be emptied here, or the previous channel's runs would be stroked again in this
        // colour.
        strokeBegins_.clear();
        strokeEnds_.clear();
        auto flush = [&] {
            if (chain.size() >= 2) dc.DrawLines(static_cast<int>(chain.size()), chain.data());
            chain.clear();
        };
        for (const Line& l : strokes) {
            if (mapped.columns && l.x1 == l.x2) {
                // The pen's centre runs down the pixel column (the layer shifts a 1-pixel pen
                // by half a pixel), from the top edge of the first row to the bottom edge of
                // the last.
                strokeBegins_.emplace_back(l.x1, std::min(l.y1, l.y2) - 0.5);
                // Half a pixel at each end gives even a run of one row its height: from y 7 to 7
                // it goes from 6.5 to 7.5.
                strokeEnds_.emplace_back(l.x2, std::max(l.y1, l.y2) + 0.5);
                continue;
            }
            if (chain.empty() || chain.back() != wxPoint(l.x1, l.y1)) {
                flush();
                chain.emplace_back(l.x1, l.y1);
            }
            chain.emplace_back(l.x2, l.y2);
        }
        // Also leaves the chain empty for the next channel, which shares it.
        flush();
        if (strokeBegins_.empty()) continue;
        wxPen runs(colour, 1);
        // Butt caps end exactly at those row edges; round or projecting ones would lengthen each
        // run.
        runs.SetCap(wxCAP_BUTT);
        // The pen is set through the dc, whose graphics context then strokes the runs with it.
        dc.SetPen(runs);
        gc->StrokeLines(strokeBegins_.size(), strokeBegins_.data(), strokeEnds_.data());
    }
    dc.SetPen(oldPen);
}

// Returns the slot's own cache entry, mapped again if needed; the reference shows new strokes
// after a later call for the same slot.
const CGraphWnd::CachedStrokes& CGraphWnd::ScreenStrokes(int slot, const Rect& plot, bool markers) {
    const ChannelSlot& s = slots_[slot];
    const AxisRange& r = GraphType(s) == kTypePressure ? right_ : left_;
    const bool fahrenheit = unitFlag_ == 1;
    CachedStrokes& c = strokes_[slot];
    // Whatever CurveLines depends on has to be compared here and stored below, or old strokes stay
    // on the screen. The colour is left out because it is applied when drawing. The samples come
    // last, so that a difference elsewhere settles the matter without them.
    if (c.type == GraphType(s) && c.startTime == s.startTime && c.interval == s.interval &&
        c.fahrenheit == fahrenheit && c.markers == markers && c.markerHalf == markerHalf_ &&
        SameRange(c.range, r) && SameRect(c.plot, plot) && c.samples == s.samples)
        return c;
    c.samples = s.samples;
    c.startTime = s.startTime;
    c.interval = s.interval;
    c.type = GraphType(s);
    c.range = r;
    c.plot = plot;
    c.fahrenheit = fahrenheit;
    c.markers = markers;
    c.markerHalf = markerHalf_;
    c.strokes = CurveLines(s, r, plot, fahrenheit, markers, markerHalf_);
    // Where several samples share each column; a zoomed curve's lines are few and go as they
    // are, their joins smoothed as ever.
    c.columns = !markers && s.interval > 0 && r.secondsPerPixel >= 4.0 * s.interval;
    // With samples 60 seconds apart this begins at 240 seconds per pixel, four samples to a
    // column. An interval of 0 is excluded, as it would pass that test at any zoom.
    if (c.columns) c.strokes = ColumnStrokes(c.strokes);
    return c;
}

bool CGraphWnd::ScreenPictureCurrent(const Rect& plot) const {
    // Until the first ScreenPictureDrawn there is no picture to compare with.
    if (!picture_) return false;
    const PictureKey& k = *picture_;
    return k.background == backgroundColour && k.grid == gridColour && k.activeAxis == activeAxis &&
           k.curveScreen == curveScreen_ && k.gridScreen == gridScreen_ &&
           k.unitFlag == unitFlag_ && k.scrollBarWidth == scrollBarWidth &&
           SameRect(k.plot, plot) && SameRange(k.left, left_) && SameRange(k.right, right_) &&
           k.slots == slots_;
}

// Copies the present state as the key, so it must be called before anything changes after the
// drawing; a change in between would be taken as already shown. A field added to the key needs its
// line both here and in ScreenPictureCurrent.
void CGraphWnd::ScreenPictureDrawn(const Rect& plot) {
    if (!picture_) picture_.emplace();
    PictureKey& k = *picture_;
    k.slots = slots_;
    k.left = left_;
    k.right = right_;
    k.background = backgroundColour;
    k.grid = gridColour;
    k.activeAxis = activeAxis;
    k.curveScreen = curveScreen_;
    k.gridScreen = gridScreen_;
    k.unitFlag = unitFlag_;
    k.scrollBarWidth = scrollBarWidth;
    k.plot = plot;
}
