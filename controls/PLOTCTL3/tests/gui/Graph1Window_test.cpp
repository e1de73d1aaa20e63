// The graph control in a host window under a real display: created by ProgID as a child window,
// filled through its dispatch interface, zoomed with a rectangle dragged by mouse, and scrolled
// with a held arrow button whose timer fires Vscroll.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "norvaq/com/Graph1.h"
#include "nq/testing.h"
#include "nq/ui/comhost.h"
#include "nq/ui/testing.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("PlotCtl3_gui_tests");

namespace g1 = norvaq::graph1;
using nq::com::DispId;
using nq::com::Variant;

constexpr double kT0 = 1273360020;

bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    }
    return done();
}

class Graph1Window : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = nq::testing::runProgram({NQREGSVR_PROGRAM, "/s", PLOTCTL3_LIBRARY});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(10, 10), wxSize(640, 460));
        // A panel between: a frame stretches its only child over its whole client area.
        auto* panel = new wxPanel(frame);
        nq::com::HRESULT hr = 0;
        host = nq::ui::ControlHost::create(panel, g1::kProgId, wxID_ANY, wxPoint(0, 0),
                                           wxSize(600, 413), &hr);
        ASSERT_TRUE(host) << nq::com::hresultText(hr);
        host->onEvent([this](DispId id, std::span<const Variant> a) {
            events.push_back({id, std::vector<Variant>(a.begin(), a.end())});
        });
        frame->Show();
        ASSERT_TRUE(pumpUntil([&] { return host->window()->IsShownOnScreen(); }));
    }
    void TearDown() override {
        host.reset();
        if (frame) frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    Variant call(DispId id, std::initializer_list<Variant> args = {}) {
        Variant r;
        EXPECT_EQ(host->call(id, args, &r), nq::com::S_OK) << id;
        return r;
    }
    static Variant s(int v) { return Variant(static_cast<std::int16_t>(v)); }
    static Variant i(int v) { return Variant(static_cast<std::int32_t>(v)); }
    static Variant d(double v) { return Variant(v); }

    // Two channels over 60 s a second apart, as an outside host fills them.
    void fill() {
        for (int c = 0; c < 2; ++c) {
            call(g1::kSetHeapBlk, {s(c), i(61)});
            for (int n = 0; n < 61; ++n) {
                call(g1::kSetBaseData, {s(c), i(n), d(c == 0 ? 20 + n : 80 - n / 2.0)});
                call(g1::kSetDataTimeAll, {s(c), d(kT0 + n), i(n)});
            }
            call(g1::kSetDataCount, {s(c), i(61)});
            call(g1::kSetChexist, {s(c), s(1)});
            call(g1::kSetRecIntvlMode, {s(c), s(0)});
            call(g1::kSetRecIntvl, {s(c), i(1)});
            call(g1::kSetRecStTime, {s(c), i(static_cast<int>(kT0))});
            call(g1::kSetGraRangeU, {s(c), d(100)});
            call(g1::kSetGraRangeUbk, {s(c), d(100)});
            call(g1::kSetGraRangeL, {s(c), d(0)});
            call(g1::kSetGraRangeLbk, {s(c), d(0)});
            call(g1::kSetGraRangeAll, {s(c), d(100)});
            call(g1::kSetGraRangeallbk, {s(c), d(100)});
            call(g1::kSetDisplayFlag, {s(c), s(1)});
            call(g1::kSetHsDisplayFlag, {s(c), s(1)});
            call(g1::kSetPenColor, {s(c), Variant::color(c == 0 ? 0x0000FF : 0x00FF00)});
            call(g1::kSetPenWidth, {s(c), i(2)});
            call(g1::kSetmPenStyle, {s(c), Variant::color(0x808080)});
            call(g1::kSetNumericColor, {s(c), Variant::color(0xFFFFFF)});
            call(g1::kSetNumericSize, {s(c), i(12)});
            call(g1::kSetmsRect, {s(c), i(0), i(0), i(600), i(413)});
        }
        call(g1::kSetBkColor, {Variant::color(0x000000)});
        call(g1::kSetabPenColor, {Variant::color(0x00FFFF)});
        call(g1::kSetHlineDisplayFlag, {s(0), s(1)});
        call(g1::kSetSaveAllTimebk, {d(kT0), d(kT0 + 60), d(60)});
        call(g1::kSetGraSaveAllTime, {s(0), d(60)});
        call(g1::kSetDefGraRect, {i(0), i(413), i(0), i(600)});
        call(g1::kSetZoomDef);
        call(g1::kSetGraMinSpanChnum, {s(0)});
        call(g1::kSetGraMaxSpanChnum, {s(0)});
        call(g1::kSetaLinex, {s(0), d(150)});
        call(g1::kSetbLinex, {s(0), d(450)});
        call(g1::kSetOpenFlag, {s(1)});
    }
    wxImage picture() {
        wxBitmap bmp(host->window()->GetClientSize());
        {
            wxMemoryDC dc(bmp);
            host->drawTo(dc);
        }
        return bmp.ConvertToImage();
    }
    void mouse(wxEventType type, wxPoint p, bool leftDown) {
        wxMouseEvent e(type);
        e.SetPosition(p);
        e.SetEventObject(host->window());
        e.m_leftDown = leftDown;
        host->window()->ProcessWindowEvent(e);
    }
    int count(DispId id) const {
        int n = 0;
        for (const auto& e : events) n += e.first == id;
        return n;
    }

    nq::testing::ScopedStore store_;
    wxFrame* frame = nullptr;
    std::unique_ptr<nq::ui::ControlHost> host;
    std::vector<std::pair<DispId, std::vector<Variant>>> events;
};

// Whether a pixel near that colour lies in r (lines are drawn smoothed).
bool hasColour(const wxImage& img, const wxRect& r, int red, int green, int blue) {
    for (int y = r.y; y <= r.GetBottom(); ++y)
        for (int x = r.x; x <= r.GetRight(); ++x)
            if (std::abs(img.GetRed(x, y) - red) < 60 && std::abs(img.GetGreen(x, y) - green) < 60 &&
                std::abs(img.GetBlue(x, y) - blue) < 60)
                return true;
    return false;
}

TEST_F(Graph1Window, DrawsTheChannelsAndZoomsToADraggedRectangle) {
    fill();
    wxImage img = picture();
    // Channel 0 climbs from 20 to 80 in red across the plot; the A line in XOR of yellow on black.
    EXPECT_TRUE(hasColour(img, wxRect(250, 150, 100, 200), 255, 0, 0));
    EXPECT_TRUE(hasColour(img, wxRect(150, 100, 1, 100), 255, 255, 0));
    EXPECT_TRUE(hasColour(img, wxRect(0, 100, 600, 200), 128, 128, 128));  // the value grid

    mouse(wxEVT_LEFT_DOWN, wxPoint(100, 120), true);
    mouse(wxEVT_MOTION, wxPoint(250, 200), true);
    EXPECT_EQ(call(g1::kGetGraDrgFlag), s(1));
    // The rubber band shows as white (the XOR of a white pen) over the black plot.
    EXPECT_TRUE(hasColour(picture(), wxRect(100, 121, 1, 70), 255, 255, 255));
    mouse(wxEVT_MOTION, wxPoint(400, 310), true);
    mouse(wxEVT_LEFT_UP, wxPoint(400, 310), false);
    EXPECT_EQ(call(g1::kGetGraDrgFlag), s(0));
    EXPECT_EQ(call(g1::kGetSaveStTimeAll, {s(0)}), d(kT0 + 10));
    EXPECT_EQ(call(g1::kGetSaveAllTime, {s(0)}), d(30));
    EXPECT_GE(count(nq::com::DISPID_MOUSEMOVE), 2);
    EXPECT_EQ(count(nq::com::DISPID_MOUSEUP), 1);
    EXPECT_FALSE(host->window()->HasCapture());
}

TEST_F(Graph1Window, AHeldArrowFiresVscrollAboutEvery50msUntilReleased) {
    fill();
    picture();  // a paint places the buttons and their arrows
    // Channel 1's button starts at 75 and is 30 wide: its up arrow lies right of it.
    const wxPoint up(75 + 30 + 4, 4);
    mouse(wxEVT_LEFT_DOWN, up, true);
    ASSERT_TRUE(pumpUntil([&] { return count(g1::kEventVscroll) >= 3; }));
    for (const auto& e : events) {
        if (e.first == g1::kEventVscroll) {
            EXPECT_EQ(e.second, (std::vector<Variant>{s(1), s(0)}));
        }
    }
    mouse(wxEVT_LEFT_UP, up, false);
    const int fired = count(g1::kEventVscroll);
    // The timer is gone: a further wait brings no more.
    pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(count(g1::kEventVscroll), fired);
}

}  // namespace
