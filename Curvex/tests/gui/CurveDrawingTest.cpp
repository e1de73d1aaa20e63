// The screen draws a curve from runs of whole pixels per column, mapped once per change of the
// view, where paper still gets every line as it is mapped. A person must not tell the two
// apart: drawn alone, each curve's pixel columns span the same rows both ways, for smooth,
// noisy, broken and lone samples, at full view and zoomed.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "GraphInteraction.h"
#include "GraphWnd_ui.h"
#include "RawValue.h"
#include "nq/ui/testing.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("Curvex_drawing");

using namespace curvex;

constexpr int kWidth = 1300, kHeight = 420;
const Rect kPlot{36, 18, kWidth - 18, kHeight - 40};

// Each column's topmost and bottommost row that the curve touches at all (white on black), -1
// where the column has none.
std::vector<std::pair<int, int>> ColumnSpans(const wxBitmap& bitmap) {
    const wxImage image = bitmap.ConvertToImage();
    std::vector<std::pair<int, int>> spans(kWidth, {-1, -1});
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            if (image.GetRed(x, y) > 0) {
                if (spans[x].first < 0) spans[x].first = y;
                spans[x].second = y;
            }
    return spans;
}

template <class Paint>
std::vector<std::pair<int, int>> Render(Paint paint) {
    wxBitmap bitmap(kWidth, kHeight);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        paint(dc);
    }
    return ColumnSpans(bitmap);
}

SampleList Samples(const std::string& kind, std::size_t n) {
    std::mt19937 random(7);
    SampleList s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double smooth = 1200 + 300 * std::sin(i / 400.0);
        if (kind == "smooth") s[i] = static_cast<std::uint16_t>(smooth);
        if (kind == "noisy")
            s[i] = static_cast<std::uint16_t>(smooth + std::uniform_int_distribution(-150, 150)(random));
        // Gaps of every length, and samples standing alone between them.
        if (kind == "broken")
            s[i] = (i / 37) % 3 == 1 || (i % 211 < 40 && i % 7 != 0) ? kNoData
                                                                     : static_cast<std::uint16_t>(smooth);
        // Steps far bigger than the neighbouring columns' spans.
        if (kind == "steps") s[i] = static_cast<std::uint16_t>((i / 61) % 2 ? 1900 : 600);
    }
    return s;
}

TEST(ScreenCurves, EachColumnSpansTheRowsOfTheLinesDrawnOneByOne) {
    const std::size_t n = 20000;
    for (const std::string kind : {"smooth", "noisy", "broken", "steps"}) {
        // 1: full view, about sixteen samples a column; 4: four; 13: one or two; 40: sparser
        // than the columns.
        for (double zoom : {1.0, 3.9, 13.0, 40.0}) {
            CGraphWnd graph;
            graph.SetPenWidths(1, 1, 1, 1);
            ChannelSlot& s = graph.Slots()[0];
            s.inUse = s.shown = 1;
            s.chType = kTypeCelsius;
            s.interval = 60;
            s.startTime = 1700000000;
            s.colour = 0xFFFFFF;
            s.samples = Samples(kind, n);
            ApplyFullRanges(graph.Slots(), {}, false, kPlot.width(), graph.LeftRange(),
                            graph.RightRange(), nullptr, nullptr);
            AxisRange& r = graph.LeftRange();
            const std::uint32_t span = static_cast<std::uint32_t>((r.dataEnd - r.dataStart) / zoom);
            const std::uint32_t mid = r.dataStart + (r.dataEnd - r.dataStart) / 3;
            if (zoom > 1) r.SetShownRange(mid, mid + span, r.fullTop, r.fullBottom);
            NormaliseTimeRange(r, kPlot.left, kPlot.right);
            NormaliseValueRange(r, kPlot.top, kPlot.bottom);

            const auto screen = Render([&](wxDC& dc) { graph.PaintCurves(dc, kPlot); });
            // Again from what was mapped before: the same picture.
            const auto again = Render([&](wxDC& dc) { graph.PaintCurves(dc, kPlot); });
            const auto lines = Render([&](wxDC& dc) { graph.PrintCurves(dc, kPlot); });
            int drawn = 0, differ = 0;
            for (int x = 0; x < kWidth; ++x) {
                if (lines[x].first >= 0) ++drawn;
                if (screen[x] != lines[x]) {
                    if (++differ <= 5)
                        ADD_FAILURE() << kind << " zoom " << zoom << " column " << x << ": rows "
                                      << screen[x].first << ".." << screen[x].second
                                      << " against " << lines[x].first << ".."
                                      << lines[x].second;
                }
            }
            EXPECT_EQ(differ, 0) << kind << " zoom " << zoom;
            EXPECT_GT(drawn, kPlot.width() / 3) << kind << " zoom " << zoom;
            EXPECT_EQ(again, screen) << kind << " zoom " << zoom;
        }
    }
}

}  // namespace
