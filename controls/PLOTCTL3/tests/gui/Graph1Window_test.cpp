// The graph control in a host window under a real display: created by ProgID as a child window,
// filled through its dispatch interface, zoomed with a rectangle dragged by mouse, and scrolled
// with a held arrow button whose timer fires Vscroll.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "../HostFill.h"
#include "norvaq/com/Graph1.h"
#include "nq/testing.h"
#include "nq/ui/comhost.h"
#include "nq/ui/testing.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("PlotCtl3_gui_tests");

namespace g1 = norvaq::graph1;
using nq::com::DispId;
using nq::com::Variant;

using plotctl::testing::d;
using plotctl::testing::i;
using plotctl::testing::kT0;
using plotctl::testing::s;

using nq::ui::testing::pumpUntil;

class Graph1Window : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(hosted.ok()) << hosted.error();
        host = &hosted.host();
        host->onEvent([this](DispId id, std::span<const Variant> a) {
            events.push_back({id, std::vector<Variant>(a.begin(), a.end())});
        });
    }
    Variant call(DispId id, std::initializer_list<Variant> args = {}) {
        Variant r;
        EXPECT_EQ(host->call(id, args, &r), nq::com::S_OK) << id;
        return r;
    }
    // Two channels over 60 s a second apart, as an outside host fills them.
    void fill() {
        using namespace plotctl::testing;
        Call c = [this](DispId id, std::vector<Variant> args) {
            Variant r;
            EXPECT_EQ(host->invoke(id, nq::com::Invoke::Method, args, &r), nq::com::S_OK) << id;
            return r;
        };
        fillChannel(c, 0, [](int n) { return 20.0 + n; });
        fillChannel(c, 1, [](int n) { return 80 - n / 2.0; });
        for (int ch = 0; ch < 2; ++ch) {
            c(g1::kSetPenColor, {s(ch), Variant::color(ch == 0 ? 0x0000FF : 0x00FF00)});
            c(g1::kSetPenWidth, {s(ch), i(2)});
            c(g1::kSetmPenStyle, {s(ch), Variant::color(0x808080)});
            c(g1::kSetNumericColor, {s(ch), Variant::color(0xFFFFFF)});
        }
        c(g1::kSetBkColor, {Variant::color(0x000000)});
        c(g1::kSetabPenColor, {Variant::color(0x00FFFF)});
        c(g1::kSetHlineDisplayFlag, {s(0), s(1)});
        c(g1::kSetaLinex, {s(0), d(150)});
        c(g1::kSetbLinex, {s(0), d(450)});
        fillView(c);
    }
    wxImage picture() { return hosted.picture(); }
    void mouse(wxEventType type, wxPoint p, bool leftDown) { hosted.mouse(type, p, leftDown); }
    int count(DispId id) const {
        int n = 0;
        for (const auto& e : events) n += e.first == id;
        return n;
    }

    // Before the hosted control, which reports into it until it is gone.
    std::vector<std::pair<DispId, std::vector<Variant>>> events;
    nq::testing::ScopedStore store_;
    nq::ui::testing::HostedControl hosted{NQREGSVR_PROGRAM, PLOTCTL3_LIBRARY, g1::kProgId,
                                          wxSize(600, 413)};
    nq::ui::ControlHost* host = nullptr;
};

// Whether a pixel near that colour lies in r (lines are drawn smoothed).
bool hasColour(const wxImage& img, const wxRect& r, int red, int green, int blue) {
    for (int y = r.y; y <= r.GetBottom(); ++y)
        for (int x = r.x; x <= r.GetRight(); ++x)
            if (std::abs(img.GetRed(x, y) - red) < 60 &&
                std::abs(img.GetGreen(x, y) - green) < 60 &&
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
