// The screen draws a curve from runs of whole pixels per column, mapped once per change of the
// view, where paper still gets every line as it is mapped. A person must not tell the two
// apart: drawn alone, each curve's pixel columns span the same rows both ways, for smooth,
// noisy, broken and lone samples, at full view and zoomed.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/MainFrame_ui.h"
#include "graph/GraphInteraction.h"
#include "graph/GraphWnd_ui.h"
#include "graph/RawValue.h"
#include "nq/testing.h"
#include "tests/Kv3Fixture.h"
#include "tests/ViewDriving.h"
#include "view/CurvexView_ui.h"
#include "view/ViewCommands.h"

namespace {

// The wx application of this test program is ViewTest.cpp's.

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
            s[i] = static_cast<std::uint16_t>(smooth +
                                              std::uniform_int_distribution(-150, 150)(random));
        // Gaps of every length, and samples standing alone between them.
        if (kind == "broken")
            s[i] = (i / 37) % 3 == 1 || (i % 211 < 40 && i % 7 != 0)
                       ? kNoData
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
                                      << screen[x].first << ".." << screen[x].second << " against "
                                      << lines[x].first << ".." << lines[x].second;
                }
            }
            EXPECT_EQ(differ, 0) << kind << " zoom " << zoom;
            EXPECT_GT(drawn, kPlot.width() / 3) << kind << " zoom " << zoom;
            EXPECT_EQ(again, screen) << kind << " zoom " << zoom;
        }
    }
}

// The view keeps its picture of the curves while a cursor is dragged over them, and draws it
// anew when what it shows changes.
struct PictureAnswers : curvex::testing::JoinEveryFile {
    bool EditColours(wxWindow*, ViewColours& colours, PenWidths&) override {
        colours.channels[0] = 0x00FF00;  // COLORREF green
        return true;
    }
};

using curvex::testing::Mouse;

int CountColour(const wxImage& image, const Rect& g, const wxColour& c) {
    int n = 0;
    for (int x = g.left; x <= g.right; ++x)
        for (int y = g.top; y <= g.bottom; ++y)
            n += image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() &&
                 image.GetBlue(x, y) == c.Blue();
    return n;
}

TEST(CurvexViewPicture, ACursorDragDrawsOverTheKeptCurvesAndAChangedViewIsDrawnAnew) {
    nq::testing::ScopedTempDir dir("curvexpicture");
    nq::testing::ScopedStore store;
    nq::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    std::vector<std::string> paths;
    for (int f = 0; f < 4; ++f) {
        curvex::testing::Kv3Spec k;
        k.model = 8305;
        k.interval = 60;
        k.last = 1700000000 + 5999 * 60;
        k.name1 = "t" + std::to_string(f);
        k.name2 = "h" + std::to_string(f);
        for (int i = 0; i < 6000; ++i) {
            k.ch1.push_back(static_cast<std::uint16_t>(1200 + 300 * std::sin(i / 300.0 + f)));
            k.ch2.push_back(static_cast<std::uint16_t>(1500 + 300 * std::cos(i / 400.0 + f)));
        }
        paths.push_back(dir.file("f" + std::to_string(f) + ".kv3"));
        curvex::testing::writeFile(paths.back(), curvex::testing::kv3Bytes(k));
    }
    auto* frame = new CMainFrame;
    frame->SetSize(900, 700);
    frame->Show();
    CCurvexView* view = frame->View();
    view->SetPrompter(std::make_unique<PictureAnswers>());
    for (const auto& p : paths) ASSERT_TRUE(view->OpenFile(p));
    // The first paint sets the scales.
    curvex::testing::WaitFor([&] { return view->Graph().LeftRange().secondsPerPixel != 0; });
    const Rect g = view->GraphRect();
    ASSERT_GT(g.width(), 400);
    const wxImage before = view->RenderClient().ConvertToImage();
    const wxColour first = ColourOf(kDefaultChannelColours[0]);
    ASSERT_GT(CountColour(before, g, first), 100);

    // Cursor A from the left end to the middle: its line there over the curves, which are
    // as they were everywhere else.
    const Rect handle = view->HandleRect(false);
    const int from = handle.left + 5, to = g.left + g.width() / 2;
    Mouse(view, wxEVT_LEFT_DOWN, from, handle.top + 5);
    Mouse(view, wxEVT_MOTION, to, handle.top + 5);
    const wxImage during = view->RenderClient().ConvertToImage();
    const wxColour cursor = ColourOf(view->Settings().colours.cursor);
    int changed = 0;
    for (int x = g.left; x <= g.right; ++x)
        for (int y = g.top; y <= g.bottom; ++y) {
            const bool same = during.GetRed(x, y) == before.GetRed(x, y) &&
                              during.GetGreen(x, y) == before.GetGreen(x, y) &&
                              during.GetBlue(x, y) == before.GetBlue(x, y);
            if (x == to) {
                if (y == g.top || y == g.bottom) continue;  // the line's smoothed ends
                EXPECT_EQ(wxColour(during.GetRed(x, y), during.GetGreen(x, y), during.GetBlue(x, y))
                              .GetRGB(),
                          cursor.GetRGB())
                    << x << "," << y;
            } else if (std::abs(x - from) > 1 && std::abs(x - g.left) > 1 && !same) {
                ++changed;
            }
        }
    EXPECT_EQ(changed, 0);
    Mouse(view, wxEVT_LEFT_UP, to, handle.top + 5);

    // A new colour for channel 1: drawn in it, and nowhere in the old one.
    view->DoCommand(cmd::kColours);
    const wxImage recoloured = view->RenderClient().ConvertToImage();
    EXPECT_EQ(CountColour(recoloured, g, first), 0);
    EXPECT_GT(CountColour(recoloured, g, wxColour(0, 255, 0)), 100);

    // A zoom box: the curves drawn for the new range.
    Mouse(view, wxEVT_LEFT_DOWN, g.left + g.width() / 4, g.top + 10);
    Mouse(view, wxEVT_MOTION, g.left + g.width() / 2, g.bottom - 10);
    Mouse(view, wxEVT_LEFT_UP, g.left + g.width() / 2, g.bottom - 10);
    ASSERT_TRUE(view->Graph().LeftRange().Zoomed());
    const wxImage zoomed = view->RenderClient().ConvertToImage();
    int redrawn = 0;
    for (int x = g.left; x <= g.right; ++x)
        for (int y = g.top; y <= g.bottom; ++y) {
            const wxColour a(zoomed.GetRed(x, y), zoomed.GetGreen(x, y), zoomed.GetBlue(x, y));
            const wxColour b(recoloured.GetRed(x, y), recoloured.GetGreen(x, y),
                             recoloured.GetBlue(x, y));
            redrawn += a != b && a != cursor && b != cursor;
        }
    EXPECT_GT(redrawn, 1000);  // not the old picture with the cursors moved over it
    frame->Destroy();
    wxTheApp->Yield();
}

}  // namespace
