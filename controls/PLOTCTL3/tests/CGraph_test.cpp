// The graph engine's arithmetic without a display: value scales, limit rounding, time-grid
// steps and their first lines, the curve and the zoom checks.
#include "CGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plotctl {
namespace {

TEST(NiceScale, RoundsLimitsAndChoosesTheStep) {
    struct Case {
        double u, l;
        double wantU, wantL, wantSpan, wantStep;
        int wantDivisions;
    };
    const Case cases[] = {
        {23.4, 12.6, 20, 10, 10, 2, 5},
        {0.95, 0.12, 0.95, 0.0, 0.95, 0.2, 4},
        {100, 0, 100, 0, 100, 20, 5},
        {-12.6, -23.4, -10, -20, 10, 2, 5},
        // A lower limit whose resolution units pass 2^31: snapped in 64 bits, not wrapped.
        {3000.0004, 3000.0, 3000.0004, 3000.0, 0.0004, 0.0001, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << " " << c.l);
        NiceScaleResult r = NiceScale(c.u, c.l);
        EXPECT_NEAR(r.upper, c.wantU, 1e-9);
        EXPECT_NEAR(r.lower, c.wantL, 1e-9);
        EXPECT_NEAR(r.span, c.wantSpan, 1e-9);
        EXPECT_NEAR(r.step, c.wantStep, 1e-12);
        EXPECT_EQ(r.divisions, c.wantDivisions);
        EXPECT_NEAR(r.shift, c.wantL - c.l, 1e-9);
    }
}

TEST(NiceScale, DegenerateSpansGiveDefinedResults) {
    NiceScaleResult zero = NiceScale(0, 0);
    EXPECT_EQ(zero.upper, 1);
    EXPECT_EQ(zero.lower, -1);
    EXPECT_TRUE(zero.keepsPrevious);

    NiceScaleResult flat = NiceScale(5, 5);
    EXPECT_LT(flat.lower, 5);
    EXPECT_GT(flat.upper, 5);
    EXPECT_GT(flat.step, 0);

    // A fifth of the span outside the table: the limits stay, in five divisions.
    for (auto [u, l] : {std::pair{1e6, 0.0}, std::pair{0.00002, 0.0}}) {
        NiceScaleResult r = NiceScale(u, l);
        EXPECT_EQ(r.upper, u);
        EXPECT_EQ(r.lower, l);
        EXPECT_DOUBLE_EQ(r.step, (u - l) / 5);
        EXPECT_EQ(r.divisions, 5);
    }
    EXPECT_EQ(NiceScale(kNotSet, 0).step, 0);  // a limit not set: no step, no grid
}

TEST(RoundAxisLimit, RoundsByTheDigitBelowTheUnit) {
    struct Case {
        double x;
        int n;
        double want;
    };
    const Case cases[] = {
        {23.4, -1, 20},   {25, -1, 25},   {28, -1, 30},
        {-23.4, -1, -20}, {20.2, -1, 20},  // digit 0 keeps the value on its unit
        {0.95, 1, 0.95},  {0.3, 1, 0.3},  {0.12, 1, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(RoundAxisLimit(c.x, c.n), c.want, 1e-12);
    }
}

TEST(TimeGrid, StepsForTheViewLength) {
    struct Case {
        double length, interval, want;
    };
    const Case cases[] = {
        {60, 1, 10},          // raw 12 s: a 10-second grid
        {172800, 60, 21600},  // two days: 6 hours
        {3600, 1, 600},       // raw 720
        {600, 1, 120},        // raw 120 in (60, 600]: g 2 of a minute
        {0.002, 0.5, 0.5},    // under 5 ms: the recording interval
        {0.002, 0, 0},        // ... which may be 0: no grid
        {0.025, 1, 0.01},     // raw 0.005: one unit, never a zero step
        {3.0e10, 1, 5 * 315360000.0},
        {1.0e170, 1, 5 * 315360000.0},  // more units than a long long counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_DOUBLE_EQ(TimeGridStep(1000, 1000 + c.length, c.interval), c.want);
    }
}

TEST(TimeGrid, FirstLineAlignsToTheStepsClassFrom1970) {
    const double start = 1273360027.25;
    EXPECT_EQ(AlignGridStart(start, 0.005, 0), start);
    EXPECT_EQ(AlignGridStart(start, 0.5, 0), 1273360027);
    EXPECT_EQ(AlignGridStart(start, 10, 0), 1273360020);
    EXPECT_EQ(AlignGridStart(start, 21600, 0), std::floor(start / 86400) * 86400);
    EXPECT_EQ(AlignGridStart(start, 4e9, 77), 77);
}

// A reference channel recording from t0 at 1 s, a view of 60 s on a 600-pixel graph.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng.graph = Rect{0, 20, 600, 400};
        eng.viewStart = eng.fullStart = kT0;
        eng.viewEnd = eng.fullEnd = kT0 + 60;
        eng.viewLen = eng.fullLen = 60;
        eng.timeScale = 100;  // ms per pixel
        auto& g = chs[0];
        g.exists = 1;
        g.displayFlag = 1;
        g.recStart = static_cast<std::int32_t>(kT0) - 3;
        g.recIntvl = 1;
        g.intervalMs = 1000;
        g.upper = g.upperBase = 100;
        g.lower = g.lowerBase = 0;
        g.span = g.spanBase = 100;
        g.plotRect = Rect{0, 20, 600, 400};
        fill(0, 61);
    }
    void fill(int c, int n) {
        auto& g = chs[c];
        g.values.assign(n, 50);
        g.times.resize(n);
        g.raw.assign(n, 0);
        for (int i = 0; i < n; ++i) g.times[i] = kT0 + i;
        g.dataCount = n;
    }
    static constexpr double kT0 = 1273360020;
    CGraph eng;
    Channels chs{};
};

TEST_F(EngineTest, TimeGridLinesLieOnTheStepAndTheFirstOneIsRecorded) {
    Drawing d;
    eng.timeStep = TimeGridStep(eng.viewStart, eng.viewEnd, 1);
    eng.DrawTimeGrid(chs, d);
    // Lines at 10 s steps: x = 100, 200, ... 500 (0 and 600 lie on the edges).
    ASSERT_EQ(d.size(), 5u);
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i].x1, 100 * int(i + 1));
    EXPECT_EQ(chs[0].firstGridX, 0);
    EXPECT_EQ(chs[0].gridStepPx, 100);
    EXPECT_EQ(chs[0].firstGridTime, kT0);

    // A recording long before the view at a fine step: the lines before the view are skipped,
    // not walked; a zero step draws nothing.
    chs[0].recStart = 0;
    d.clear();
    eng.DrawTimeGrid(chs, d);
    EXPECT_EQ(d.size(), 5u);
    eng.timeStep = 0;
    d.clear();
    eng.DrawTimeGrid(chs, d);
    EXPECT_TRUE(d.empty());
}

TEST_F(EngineTest, AScaleFinerThanAnyPixelCountHoldsTheGridStepAtTheIntsEnd) {
    Drawing d;
    eng.timeStep = TimeGridStep(eng.viewStart, eng.viewEnd, 1);
    eng.timeScale = 1e-300;  // the next line lies beyond any integer
    eng.DrawTimeGrid(chs, d);
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(chs[0].firstGridX, 0);
    EXPECT_EQ(chs[0].gridStepPx, 2147483647);
}

TEST_F(EngineTest, AViewMoreStepsAfterTheRecordingThanALongLongCountsDrawsNoTimeLine) {
    Drawing d;
    eng.timeStep = 10;
    eng.viewStart = 1e300;
    eng.viewEnd = 1e300 + 60;
    eng.DrawTimeGrid(chs, d);
    EXPECT_TRUE(d.empty());
}

TEST_F(EngineTest, AMissingSampleBreaksTheCurveAndACountBeyondTheArraysIsNotRead) {
    auto segments = [&] {
        Drawing d;
        eng.DrawCurve(chs, 0, d);
        int n = 0;
        for (const auto& s : d) n += s.penWidth == 1 && s.y1 == s.y2 && s.x2 - s.x1 > 7;
        return n;
    };
    EXPECT_EQ(segments(), 60);
    chs[0].values[30] = kNotSet;
    EXPECT_EQ(segments(), 58);
    chs[0].dataCount = 1000;  // more than allocated: the paint stays inside the arrays
    EXPECT_EQ(segments(), 58);
}

TEST_F(EngineTest, ZoomCheckResults) {
    struct Case {
        const char* what;
        Rect r;
        int plotWidth;
        int interval;
        double upper;
        int want;
    };
    const Case cases[] = {
        {"zoom", Rect{100, 100, 300, 300}, 600, 1, 100, 0},
        {"under 5 pixels", Rect{100, 100, 103, 300}, 600, 0, 100, 5},
        {"too small for the plot", Rect{100, 100, 103, 300}, 100, 1, 100, 2},
        {"too short in time", Rect{100, 100, 140, 300}, 600, 1, 100, 3},
        {"value zoom refused", Rect{100, 100, 300, 300}, 600, 1, 0.001, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chs[0].plotRect.right = c.plotWidth;
        chs[0].intervalMs = c.interval * 1000;
        chs[0].upper = c.upper;
        chs[0].span = c.upper;
        EXPECT_EQ(eng.ZoomCheck(chs, c.r), c.want);
    }
    // A graph of no width: defined, refused.
    eng.graph = Rect{0, 20, 0, 400};
    EXPECT_EQ(eng.ZoomCheck(chs, Rect{0, 100, 50, 200}), 2);
}

TEST_F(EngineTest, TimeZoomCheckAlignsAndRefusesTooLongSpans) {
    // 100..400 of 600 pixels of 60 s: 10 s to 40 s after the start, on whole seconds.
    CGraph::TimeZoom z = eng.TimeZoomCheck(chs, Rect{100, 50, 400, 300});
    EXPECT_TRUE(z.accepted);
    EXPECT_EQ(z.start, kT0 + 10);
    EXPECT_EQ(z.end, kT0 + 40);
    EXPECT_DOUBLE_EQ(z.hScroll, 100);
    // Shorter than 10 recording intervals.
    chs[0].recIntvl = 5;
    chs[0].intervalMs = 5000;
    EXPECT_FALSE(eng.TimeZoomCheck(chs, Rect{100, 50, 180, 300}).accepted);
    // An unzoomed view of more than 214748364 intervals: the message, no zoom.
    eng.fullLen = 5.0 * 214748365;
    z = eng.TimeZoomCheck(chs, Rect{100, 50, 400, 300});
    EXPECT_TRUE(z.spanTooLong);
    EXPECT_FALSE(z.accepted);
    // An interval of 0 divides nothing.
    chs[0].recIntvl = 0;
    chs[0].intervalMs = 0;
    z = eng.TimeZoomCheck(chs, Rect{100, 50, 400, 300});
    EXPECT_FALSE(z.spanTooLong);
    EXPECT_TRUE(z.accepted);
}

TEST_F(EngineTest, ValueGridOnlyForTheChosenChannelAndNeverWithAZeroStep) {
    Drawing d;
    eng.PrepareChannel(chs, 0, d);
    auto horizontal = [&] {
        int n = 0;
        for (const auto& s : d)
            n += s.kind == Step::Kind::Line && s.y1 == s.y2 && s.x1 == 0 && s.x2 == 600;
        return n;
    };
    const int without = horizontal();
    chs[0].gridFlag = 1;
    d.clear();
    eng.PrepareChannel(chs, 0, d);
    EXPECT_EQ(horizontal() - without, 6);  // 0, 20, ... 100
    eng.ch[0].gridStep = 0;
    d.clear();
    eng.DrawValueGrid(chs, 0, d);
    EXPECT_EQ(horizontal(), 0);
}

}  // namespace
}  // namespace plotctl
