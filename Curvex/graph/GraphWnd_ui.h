#pragma once
// The graph: the eight channel slots, the two value axes and the drawing of scales and curves
// on the view's device context, on the screen and on paper. The arithmetic is GraphScale's;
// this class only turns its lines and labels into pens and texts. The view gives the plot
// rectangle in its own coordinates, so that labels left of, right of and below the plot land on
// the view around it.
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/geometry.h>

#include <array>
#include <optional>
#include <vector>

#include "graph/ChannelSlot.h"
#include "graph/GraphScale.h"

class CGraphWnd {
  public:
    CGraphWnd();

    curvex::ChannelSlots& Slots() { return slots_; }
    const curvex::ChannelSlots& Slots() const { return slots_; }
    curvex::AxisRange& LeftRange() { return left_; }
    curvex::AxisRange& RightRange() { return right_; }
    const curvex::AxisRange& LeftRange() const { return left_; }
    const curvex::AxisRange& RightRange() const { return right_; }
    int UnitFlag() const { return unitFlag_; }

    void PaintLeftScale(wxDC& dc, const curvex::Rect& plot);
    void PaintRightScale(wxDC& dc, const curvex::Rect& plot);
    void PaintCurves(wxDC& dc, const curvex::Rect& plot);
    void PrintLeftScale(wxDC& dc, const curvex::Rect& plot);
    void PrintRightScale(wxDC& dc, const curvex::Rect& plot);
    void PrintCurves(wxDC& dc, const curvex::Rect& plot);

    // 1 turns every type 13 slot into 14, 0 every 14 into 13.
    void SetUnitFahrenheit(int flag);
    void SetPenWidths(unsigned curveScreen, unsigned gridScreen, unsigned curvePaper,
                      unsigned gridPaper);
    void SetFullRanges(const curvex::ScaleSettings& settings, int clientWidth, std::uint32_t start,
                       std::uint32_t end);

    std::uint32_t backgroundColour = 0x301800;
    std::uint32_t gridColour = 0x808080;
    std::uint32_t zoomColour = 0xFFFFFF;
    std::uint8_t activeAxis = 1;
    std::uint8_t printLayout = 0;
    int printTextHeight = 0;  // the page's text height, set by the print code
    wxFont printFont;         // the scales' labels on paper, set by the print code
    int scrollBarWidth = 0;   // the view's vertical scroll bar right of the plot

    // The view keeps its picture of scales and curves until anything that they show changes:
    // whether the picture drawn last for this plot still stands, and the note that it was drawn.
    bool ScreenPictureCurrent(const curvex::Rect& plot) const;
    void ScreenPictureDrawn(const curvex::Rect& plot);

  private:
    void PaintScale(wxDC& dc, const curvex::Rect& plot, int axis, bool fillBackground);
    void DrawGrid(wxDC& dc, const curvex::Rect& plot, int axis);
    void DrawUnitLabels(wxDC& dc, const curvex::Rect& plot, int axis);
    void DrawCurves(wxDC& dc, const curvex::Rect& plot);
    // The screen's curves: strokes mapped once for each change of what they depend on.
    void DrawScreenCurves(wxDC& dc, const curvex::Rect& plot);

    // What one slot's screen strokes were mapped from, and the strokes.
    struct CachedStrokes {
        curvex::SampleList samples;
        std::int64_t startTime = 0;
        std::uint32_t interval = 0;
        int type = -1;
        curvex::AxisRange range;
        curvex::Rect plot;
        bool fahrenheit = false, markers = false;
        int markerHalf = 0;
        std::vector<curvex::Line> strokes;
        bool columns = false;  // the strokes are ColumnStrokes
    };
    const CachedStrokes& ScreenStrokes(int slot, const curvex::Rect& plot, bool markers);
    std::array<CachedStrokes, curvex::kSlotCount> strokes_;
    std::vector<wxPoint2DDouble> strokeBegins_, strokeEnds_;
    // What the last screen picture showed.
    struct PictureKey {
        curvex::ChannelSlots slots;
        curvex::AxisRange left, right;
        std::uint32_t background = 0, grid = 0;
        std::uint8_t activeAxis = 0;
        unsigned curveScreen = 0, gridScreen = 0;
        int unitFlag = 0, scrollBarWidth = 0;
        curvex::Rect plot;
    };
    std::optional<PictureKey> picture_;

    curvex::ChannelSlots slots_;
    curvex::AxisRange left_, right_;
    unsigned curveScreen_ = 1, gridScreen_ = 1, curvePaper_ = 3, gridPaper_ = 3;
    int unitFlag_ = 0;
    bool printing_ = false;
    int markerHalf_ = 2;
    wxFont labelFont_;
};

// A COLORREF (0x00BBGGRR) as a wx colour.
wxColour ColourOf(std::uint32_t colorref);
