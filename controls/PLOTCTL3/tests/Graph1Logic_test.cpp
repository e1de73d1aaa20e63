// The graph control by DISPID over its logic, without a window: the dispatch interface's edge
// cases, and the mouse and timer rules fed as the window feeds them.
#include "Graph1Logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Graph1Dispatch.h"
#include "HostFill.h"
#include "norvaq/com/Graph1.h"

namespace plotctl {
namespace {

using nq::com::DispId;
using nq::com::Variant;
namespace g1 = norvaq::graph1;

// Stands in for the control's window: each call the logic makes outward is counted or kept here,
// and nothing is painted, timed or posted for real. A test must therefore play the window's part
// itself, calling timerTick for each tick and feeding a posted key-down back through pretranslate.
struct Recorder : GraphEvents {
    int invalidations = 0;
    bool captured = false;
    bool timer = false;
    int keyDownsPosted = 0;
    std::vector<std::string> messages;
    std::vector<std::pair<DispId, std::vector<Variant>>> events;
    void invalidate() override { ++invalidations; }
    // The span only views the caller's arguments, so they are copied into a vector that can be
    // compared after the call has returned.
    void fire(DispId id, std::span<const Variant> a) override {
        events.push_back({id, std::vector<Variant>(a.begin(), a.end())});
    }
    void capture(bool on) override { captured = on; }
    // Counts as running only when started with kArrowMs; a start with another period leaves the
    // flag false and fails the test that expects it.
    void startTimer(int, int ms) override { timer = ms == kArrowMs; }
    void killTimer(int) override { timer = false; }
    void postKeyDown() override { ++keyDownsPosted; }
    void message(const std::string& t) override { messages.push_back(t); }
    int count(DispId id) const {
        int n = 0;
        for (const auto& e : events) n += e.first == id;
        return n;
    }
};

using testing::d;
using testing::i;
using testing::kT0;
using testing::s;

class Graph1Test : public ::testing::Test {
  protected:
    // Goes through the dispatch table as a host's call would. A result other than S_OK marks the
    // test as failed but does not stop it, and r is returned as it stands.
    Variant call(DispId id, std::vector<Variant> args = {}) {
        Variant r;
        EXPECT_EQ(graph1Table().invoke(l, id, nq::com::Invoke::Method, args, &r), nq::com::S_OK)
            << "dispid " << id;
        return r;
    }
    testing::Call caller() {
        return [this](DispId id, std::vector<Variant> args) { return call(id, std::move(args)); };
    }
    void setUpChannel(int c) {
        testing::fillChannel(caller(), c, [c](int) { return 50.0 + c; });
    }
    // The view on a 600 × 413 control, set after a first paint as a host sets it once the
    // control shows.
    void setUpView() {
        l.paint(Rect{0, 0, 600, 413});
        testing::fillView(caller());
        l.paint(Rect{0, 0, 600, 413});
    }
    // Feeds one press, one move and one release, each through pretranslate before its handler. The
    // left key is cleared before the release, so leftUp sees the button as already up. With from
    // equal to to, this is a plain click.
    void drag(Point from, Point to) {
        MouseKeys k;
        k.left = true;
        l.pretranslate(Message::LButtonDown, from);
        l.leftDown(from, k);
        l.pretranslate(Message::MouseMove, to);
        l.mouseMove(to, k);
        k.left = false;
        l.pretranslate(Message::LButtonUp, to);
        l.leftUp(to, k);
    }

    // Must stay declared before l, which is built on it: members are constructed in order and
    // destroyed in reverse, so the recorder outlives the logic that reports to it.
    Recorder ev;
    Graph1Logic l{ev};
};

TEST_F(Graph1Test, ChannelSettersAndTheirEdgeCases) {
    // SetmsRect with -1 changes only what is given: the top, 20 below ypos1.
    call(g1::kSetmsRect, {s(2), i(5), i(6), i(700), i(413)});
    call(g1::kSetmsRect, {s(2), i(-1), i(40), i(-1), i(-1)});
    // Left 5 and right 700 are kept from the first call. The top is 40 + 20 = 60, and the bottom
    // stays 413 − 13 = 400.
    EXPECT_EQ(l.chs[2].plotRect, (Rect{5, 60, 700, 400}));

    // The mode decides the unit of the interval that follows: in mode 0 the 10 is seconds and is
    // stored as 10000 ms, in mode 1 it is stored as 10 ms. Hence the mode is set before the
    // interval.
    call(g1::kSetRecIntvlMode, {s(1), s(0)});
    call(g1::kSetRecIntvl, {s(1), i(10)});
    EXPECT_EQ(l.chs[1].intervalMs, 10000);
    call(g1::kSetRecIntvlMode, {s(1), s(1)});
    call(g1::kSetRecIntvl, {s(1), i(10)});
    EXPECT_EQ(l.chs[1].intervalMs, 10);

    setUpChannel(0);
    call(g1::kSetHlineDisplayFlag, {s(0), s(1)});
    call(g1::kSetHlineDisplayFlag, {s(3), s(1)});  // channel 3 does not exist
    // Naming a channel that does not exist still clears the others: channel 0 had its grid
    // switched on just before and has lost it here.
    for (const auto& g : l.chs) EXPECT_EQ(g.gridFlag, 0);

    // Hidden by a count of 0, arrays kept.
    call(g1::kSetDataCount, {s(0), i(0)});
    EXPECT_EQ(l.chs[0].exists, 0);
    EXPECT_EQ(l.chs[0].values.size(), 61u);

    // Numbers outside the channels and the arrays change nothing and read 0.
    const int before = ev.invalidations;
    for (int bad : {-1, 8, 32767}) {
        call(g1::kSetGraRangeU, {s(bad), d(5)});
        call(g1::kSetBaseData, {s(bad), i(0), d(5)});
        EXPECT_EQ(call(g1::kGetGraRangeU, {s(bad)}), d(0));
    }
    // The valid indexes are 0 to 60, so 61 is the first one past the end. The size check shows
    // that a write out there does not grow the array either.
    call(g1::kSetBaseData, {s(0), i(61), d(7)});
    call(g1::kSetBaseData, {s(0), i(-1), d(7)});
    call(g1::kSetrawData, {s(0), i(100000), s(7)});
    EXPECT_EQ(l.chs[0].values.size(), 61u);
    EXPECT_GE(ev.invalidations, before);
}

TEST_F(Graph1Test, DefGraRectEdgesFurtherApartThanAnIntSpans) {
    call(g1::kSetDefGraRect, {i(20), i(453), i(0), i(1010)});
    // The basis is the distance between the first two edges less 33: 453 − 20 − 33 = 400.
    EXPECT_EQ(l.eng.basis, 400);
    // The lowest and highest int are 4294967295 apart, which no int holds, so the difference has
    // to be taken in a wider type. The lowest is written as a subtraction because 2147483648 alone
    // does not fit an int.
    call(g1::kSetDefGraRect, {i(-2147483647 - 1), i(2147483647), i(0), i(0)});
    EXPECT_EQ(l.eng.basis, 4294967295.0 - 33);
}

TEST_F(Graph1Test, AViewStartWithLinesFarOutsideKeepsTheMarkersFarOutside) {
    setUpChannel(0);
    setUpView();
    // Neither NaN nor 1e300 can be converted to an int with a defined result, so the line
    // positions must be limited before the markers are placed. Setting the view start places them:
    // NaN ends at −1000000000 and 1e300 at 1000000000, with the marker's outer edge 5 further out.
    call(g1::kSetaLinex, {s(0), d(std::nan(""))});
    call(g1::kSetbLinex, {s(0), d(1e300)});
    call(g1::kSetGraSaveStTime, {s(0), d(kT0 + 6)});
    EXPECT_EQ(l.markerA.left, -1000000000 - 5);
    EXPECT_EQ(l.markerB.right, 1000000000 + 5);
}

TEST_F(Graph1Test, SwapdtsetCountsFromOneAndSwapsWholeRecords) {
    setUpChannel(0);
    call(g1::kSetGraRangeU, {s(1), d(7)});
    // Numbers 1 and 2 mean chs[0] and chs[1]. Channel 0 held 100 and the 61 samples, channel 1
    // only the 7, so both the limits and the arrays must have changed places.
    call(g1::kSetSwapdtset, {s(1), s(2)});
    EXPECT_EQ(call(g1::kGetGraRangeU, {s(0)}), d(7));
    EXPECT_EQ(call(g1::kGetGraRangeU, {s(1)}), d(100));
    EXPECT_EQ(l.chs[1].values.size(), 61u);
    EXPECT_TRUE(l.chs[0].values.empty());
    // Each pair has one number outside the range counted from one. The 7 staying in channel 0
    // shows that such a call swaps nothing.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 9}, std::pair{-3, 2}}) {
        call(g1::kSetSwapdtset, {s(a), s(b)});
        EXPECT_EQ(call(g1::kGetGraRangeU, {s(0)}), d(7));
    }
}

TEST_F(Graph1Test, ViewTimesPropertiesAndUnits) {
    setUpChannel(0);
    setUpView();
    call(g1::kSetGraSaveStTime, {s(0), d(kT0 - 100)});  // before the unzoomed start
    // Two readings of one setting: the first is held at the start of the recording, the second
    // gives back the time as it was set, as an I4. At kT0 + 6, inside the recording, the first
    // follows the set value.
    EXPECT_EQ(call(g1::kGetSaveStTimeAll, {s(0)}), d(kT0));
    EXPECT_EQ(call(g1::kGetSaveStTime, {s(0)}), i(static_cast<int>(kT0) - 100));
    call(g1::kSetGraSaveStTime, {s(0), d(kT0 + 6)});
    EXPECT_EQ(call(g1::kGetSaveStTimeAll, {s(0)}), d(kT0 + 6));

    const int before = ev.invalidations;
    Variant args[] = {d(3.5)};
    EXPECT_EQ(graph1Table().invoke(l, g1::kHRange, nq::com::Invoke::PropertyPut, args, nullptr),
              nq::com::S_OK);
    EXPECT_EQ(ev.invalidations, before);  // HRange does not repaint
    Variant got;
    graph1Table().invoke(l, g1::kHRange, nq::com::Invoke::PropertyGet, {}, &got);
    EXPECT_EQ(got, d(3.5));

    EXPECT_EQ(call(g1::kGetErrorFlag), s(1));
    // The plot runs from 20 to 400, so the full height is 380 pixels.
    EXPECT_EQ(call(g1::kGetSaveAllUnit), d(380));
    // Half the height from the top: the upper limit goes down by half the span.
    call(g1::kSetGraSaveUnit, {d(190), d(380), d(190)});
    // 190 of 380 pixels is half of the span of 100: the upper limit becomes 100 − 50 = 50, and the
    // remaining span is 50 as well.
    EXPECT_DOUBLE_EQ(call(g1::kGetGraRangeU, {s(0)}).r8(), 50);
    EXPECT_DOUBLE_EQ(call(g1::kGetGraRangeAll, {s(0)}).r8(), 50);
}

TEST_F(Graph1Test, ArrowdxMovesBothLinesAndBack) {
    setUpChannel(0);
    setUpView();
    call(g1::kSetaLinex, {s(0), d(200)});
    call(g1::kSetbLinex, {s(0), d(300)});
    call(g1::kSetArrowdx, {s(0)});
    EXPECT_EQ(l.chs[0].aLineX, 195);
    call(g1::kSetArrowdx, {s(1)});
    EXPECT_EQ(l.chs[0].aLineX, 200);
    EXPECT_EQ(l.chs[0].bLineX, 300);
}

TEST_F(Graph1Test, ADraggedRectangleZoomsTimeAndValues) {
    setUpChannel(0);
    setUpView();
    // The figures below rest on this plot, so the test stops if it differs. 600 pixels for 60 s
    // make 10 pixels a second: x from 100 to 400 is second 10 to second 40. In height, 120 lies
    // 100 below the top, 310 lies 90 above the bottom, and 190 are between.
    ASSERT_EQ(l.eng.graph, (Rect{0, 20, 600, 400}));
    drag({100, 120}, {400, 310});
    EXPECT_EQ(ev.count(nq::com::DISPID_MOUSEDOWN), 1);
    EXPECT_EQ(ev.count(nq::com::DISPID_MOUSEUP), 1);
    EXPECT_FALSE(ev.captured);
    EXPECT_EQ(call(g1::kGetSaveStTimeAll, {s(0)}), d(kT0 + 10));
    EXPECT_EQ(call(g1::kGetSaveEndTimeAll, {s(0)}), d(kT0 + 40));
    EXPECT_EQ(call(g1::kGetSaveAllTime, {s(0)}), d(30));
    EXPECT_EQ(call(g1::kGetSBXScrl, {s(0)}), d(100));
    EXPECT_EQ(call(g1::kGetSaveStUnit), d(100));
    EXPECT_EQ(call(g1::kGetSaveAllUnit), d(190));
    // The values of the rectangle's top and bottom: 100 − 100/380·100 and 0 + 90/380·100.
    EXPECT_NEAR(call(g1::kGetGraRangeU, {s(0)}).r8(), 100 - 100 * 100 / 380.0, 1e-9);
    EXPECT_NEAR(call(g1::kGetGraRangeL, {s(0)}).r8(), 90 * 100 / 380.0, 1e-9);
    EXPECT_EQ(call(g1::kGetErrorFlag), s(1));
}

TEST_F(Graph1Test, RefusedZoomsAndBlockedInput) {
    setUpChannel(0);
    setUpView();
    // A click without moving: 0 × 0, too small, the zoom flag back to 0.
    drag({200, 200}, {200, 200});
    EXPECT_EQ(call(g1::kGetErrorFlag), s(0));
    EXPECT_EQ(call(g1::kGetSaveAllTime, {s(0)}), d(60));
    // Too far apart in time for the interval: the message, no zoom.
    l.eng.fullLen = 214748365.0 * 1 + 1;
    // The full length now lies one past 214748365 times the channel's interval of 1 s. The same
    // drag that zooms in the test above then gives one message and leaves the view at 60 s.
    call(g1::kSetZoomDef);
    drag({100, 120}, {400, 310});
    ASSERT_EQ(ev.messages.size(), 1u);
    EXPECT_EQ(ev.messages[0], kTimeZoomRefused);
    EXPECT_EQ(call(g1::kGetSaveAllTime, {s(0)}), d(60));

    // With openMethod 1 the left button does nothing, not even the stock events.
    ev.events.clear();
    call(g1::kSetOpenMthd, {s(1)});
    drag({100, 120}, {400, 310});
    EXPECT_TRUE(ev.events.empty());
    // The right button is not blocked: openMethod is still 1, and the press and the release each
    // fire their event once.
    MouseKeys k;
    l.rightDown({5, 6}, k);
    l.rightUp({5, 6}, k);
    EXPECT_EQ(ev.count(g1::kEventRbtnDown), 1);
    EXPECT_EQ(ev.count(g1::kEventRbtnUp), 1);
}

TEST_F(Graph1Test, ARubberBandOnlyWhenThePointerMovedBothWays) {
    setUpChannel(0);
    setUpView();
    // Paints and counts the hollow rectangles drawn with a pen of width 1, which is how the band
    // appears among the steps.
    auto bands = [&] {
        int n = 0;
        for (const auto& st : l.paint(Rect{0, 0, 600, 413}))
            n += st.kind == Step::Kind::Rectangle && st.hollowBrush && st.penWidth == 1;
        return n;
    };
    MouseKeys k;
    k.left = true;
    l.leftDown({100, 100}, k);
    l.mouseMove({200, 100}, k);  // x only
    EXPECT_EQ(bands(), 0);
    // Now both x and y differ from the press at (100, 100), so the band spans from there to the
    // pointer. The button is not released, so no zoom follows.
    l.mouseMove({200, 250}, k);
    EXPECT_EQ(bands(), 1);
    EXPECT_EQ(l.rubber, (Rect{100, 100, 200, 250}));
}

TEST_F(Graph1Test, StripModeDrawsQuarterLabelsAndNoTimeGrid) {
    setUpChannel(0);
    setUpChannel(1);
    setUpView();
    call(g1::kSetOpenMthd, {s(2)});
    int texts = 0, verticals = 0;
    for (const auto& st : l.paint(Rect{0, 0, 600, 413})) {
        texts += st.kind == Step::Kind::Text;
        // Only lines over the full height of the plot, 20 to 400, are counted, which leaves
        // shorter vertical strokes out.
        verticals += st.kind == Step::Kind::Line && st.x1 == st.x2 && st.y1 == 20 && st.y2 == 400;
    }
    EXPECT_EQ(texts, 10);     // five quarter labels of channels 0 and 1
    EXPECT_EQ(verticals, 4);  // the strip's two thirds, per channel; no time-grid line
}

TEST_F(Graph1Test, AMarkerDraggedPastTheRightEdgeLeavesItsLineOnTheEdge) {
    setUpChannel(0);
    setUpView();
    call(g1::kSetAbtnPos, {s(50), s(60)});
    l.paint(Rect{0, 0, 600, 413});
    const Point on{55, 405};
    // Makes sure the press lands on the marker, which lies below the plot's bottom edge at 400;
    // otherwise the drag would test something else.
    ASSERT_TRUE(l.markerA.contains(on.x, on.y));
    drag(on, {900, 405});
    EXPECT_EQ(l.chs[0].aLineX, 600);
    // The marker stays inside as well: its right edge stops at 600 together with the line, though
    // the pointer went on to 900.
    EXPECT_EQ(l.markerA.right, 600);
    EXPECT_EQ(call(g1::kGetaBtnFlag), s(0));
}

TEST_F(Graph1Test, AHeldArrowFiresVscrollAtEachTickUntilReleasedOrLeft) {
    for (int c = 0; c < 3; ++c) setUpChannel(c);
    setUpView();
    const Rect up = l.upArrow[2];
    const Point on{up.left + 3, up.top + 3};
    MouseKeys k;
    k.left = true;
    l.pretranslate(Message::LButtonDown, on);
    l.leftDown(on, k);
    EXPECT_TRUE(ev.timer);
    for (int tick = 0; tick < 3; ++tick) {
        l.timerTick();
        // The recorder only counted the posted key-down, so it is handed in here. Three ticks with
        // their key-downs give three events in all, carrying the channel, 2, and 0 for the up
        // arrow.
        l.pretranslate(Message::KeyDown, l.lastPos);  // the posted key-down comes back
    }
    EXPECT_EQ(ev.keyDownsPosted, 3);
    ASSERT_EQ(ev.count(g1::kEventVscroll), 3);
    EXPECT_EQ(ev.events.back().second, (std::vector<Variant>{s(2), s(0)}));
    // Leaving the arrow ends it.
    l.pretranslate(Message::MouseMove, {up.left - 30, up.top + 3});
    EXPECT_FALSE(ev.timer);
    EXPECT_FALSE(l.upHeld[2]);

    // A press on a channel button shows that channel's grid and brings it to the front.
    const Rect b = l.buttons[1];
    l.leftDown({b.left + 2, b.top + 2}, k);
    EXPECT_EQ(l.chs[1].gridFlag, 1);
    EXPECT_EQ(l.chs[0].gridFlag, 0);
    // Place 0 in the order is the front. The channel's flag, read next, is 1 only while its button
    // is pressed.
    EXPECT_EQ(l.order[1], 0);
    EXPECT_EQ(call(g1::kGetChFlag, {s(1)}), s(1));
    l.leftUp({b.left + 2, b.top + 2}, k);
    EXPECT_EQ(call(g1::kGetChFlag, {s(1)}), s(0));
    l.leftDoubleClick({b.left + 2, b.top + 2});
    EXPECT_EQ(ev.count(g1::kEventDblClK), 1);
}

}  // namespace
}  // namespace plotctl
