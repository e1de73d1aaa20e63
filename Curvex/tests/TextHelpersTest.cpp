#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "nq/paths.h"
#include "text/CurvexText.h"
#include "text/TextHelpers.h"

namespace curvex {
namespace {

// 2024-03-05 06:07:08 in Japan time (the tests run with TZ=JST-9).
constexpr std::time_t kMorning = 1709586428;

TEST(CurvexDateTexts, YearFirstAndMonthFirst) {
    std::string out;
    FormatDateYmd(kMorning, '/', out);
    EXPECT_EQ(out, "2024/03/05  6:07'08");
    FormatDateYmd(kMorning + 12 * 3600, '-', out);
    EXPECT_EQ(out, "2024-03-05 18:07'08");
    FormatDateYmd(0, '/', out);  // the epoch is 09:00 in Japan
    EXPECT_EQ(out, "1970/01/01  9:00'00");

    FormatDateMdy(kMorning, 45, false, out);
    EXPECT_EQ(out, "03/05/2024 06:07'08");
    FormatDateMdy(kMorning, 45, true, out);
    EXPECT_EQ(out, "03/05/2024 06:07'08.045");
}

TEST(CurvexDateTexts, TimeWithoutLocalTimeIsAQuestionMark) {
    std::string out = "x";
    FormatDateYmd(std::numeric_limits<std::time_t>::max(), '/', out);
    EXPECT_EQ(out, "?");
    FormatDateMdy(std::numeric_limits<std::time_t>::max(), 0, true, out);
    EXPECT_EQ(out, "?");
}

TEST(CurvexElapsedTexts, ModesAndEdges) {
    struct Case {
        double seconds;
        int mode;
        const char* want;
    };
    const std::vector<Case> cases = {
        {90061.5, 1, "1 01:01'01.500"},
        {90061.5, 0, "1 01:01'01"},
        {90061.5, 2, "1day 01:01'01"},
        {12.3456, 1, "0 00:00'12.346"},  // milliseconds rounded from the fraction
        {0.0, 0, "0 00:00'00"},
        {3599.0, 0, "0 00:59'59"},
        {86400.0, 2, "1day 00:00'00"},
        {59.9996, 1, "0 00:00'59.000"},             // the rounding reaches the next second's digits
        {65536.0 * 3600 + 61, 0, "2730 16:01'01"},  // no wrap after 65535 hours
        {65535.0 * 3600, 0, "2730 15:00'00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::string out;
        FormatElapsed(c.seconds, out, c.mode);
        EXPECT_EQ(out, c.want);
    }
}

TEST(CurvexIntervalTexts, LabelsAndLimit) {
    struct Case {
        std::uint16_t seconds;
        bool japanese;
        std::string want;
    };
    const std::vector<Case> cases = {
        {90, false, "1min. 30sec."},
        {120, false, "2min."},
        {45, false, "45sec."},
        {0, false, "0sec."},
        {65535, false, "1092min. 15sec."},
        {90, true, Sjis("1分 30秒")},
        {3600, true, Sjis("60分")},
        {1, true, Sjis("1秒")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::string out;
        ASSERT_TRUE(FormatInterval(c.seconds, out, 16, c.japanese));
        EXPECT_EQ(out, c.want);
    }
    // The Japanese labels are these CP932 bytes.
    std::string out;
    ASSERT_TRUE(FormatInterval(90, out, 16, true));
    EXPECT_EQ(out, "1\x95\xaa 30\x95\x62");

    // Longer than the limit: false and the buffer untouched; exactly the limit fits.
    out = "kept";
    EXPECT_FALSE(FormatInterval(90, out, 11, false));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(FormatInterval(90, out, 12, false));
    EXPECT_EQ(out, "1min. 30sec.");
}

TEST(CurvexUnitTexts, ByChannelType) {
    struct Case {
        std::int16_t type;
        const char* want;
    };
    const std::vector<Case> cases = {
        {13,
         "\xDF"
         "C"},
        {14,
         "\xDF"
         "F"},
        {65, "hPa"},
        {208, "%RH"},
        {209, "%RH"},
        {0,
         "\xDF"
         "C"},
        {-1,
         "\xDF"
         "C"},
        {static_cast<std::int16_t>(14 + 65536 / 2),
         "\xDF"
         "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(UnitText(c.type), c.want);
    }
    // The degree sign is the half-width semi-voiced mark of CP932.
    EXPECT_EQ(UnitText(13), Sjis("ﾟC"));
}

TEST(CurvexCutToBytes, NeverSplitsADoubleByteCharacter) {
    // 23 ASCII bytes then one double-byte character: bytes 24 and 25 (1-based) form it.
    std::string name = std::string(23, 'a') + Sjis("温") + "b";
    ASSERT_EQ(name.size(), 26u);
    EXPECT_EQ(CutToBytes(name, 24), std::string(23, 'a'));
    EXPECT_EQ(CutToBytes(name, 25), std::string(23, 'a') + Sjis("温"));

    struct Case {
        std::string text;
        std::size_t n;
        std::string want;
    };
    std::string kana = Sjis("温度湿度");  // four double-byte characters
    const std::vector<Case> cases = {
        {"short", 32, "short"},
        {"exactly8", 8, "exactly8"},
        {"abcdefghij", 4, "abcd"},
        {kana, 4, kana.substr(0, 4)},
        {kana, 5, kana.substr(0, 4)},
        {kana, 3, kana.substr(0, 2)},
        // The trail byte of a double-byte character may lie in the lead range: 0x95 0x95
        // is one character, so after "x" + it the cut at 3 is clean.
        {"x\x95\x95\x95\x95", 3, "x\x95\x95"},
        // Half-width katakana are single bytes.
        {Sjis("ﾃﾞｰﾀ"), 2, Sjis("ﾃﾞ")},
        {std::string("ab\0cd", 5), 3, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.n));
        EXPECT_EQ(CutToBytes(c.text, c.n), c.want);
    }
}

std::tm date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

TEST(CurvexValidateDateTime, CodesInOrder) {
    struct Case {
        std::tm t;
        int want;
    };
    const std::vector<Case> cases = {
        {date(2000, 2, 29), 0},
        {date(2100, 2, 29), 3},
        {date(2024, 2, 29, 23, 59, 59), 0},
        {date(2023, 2, 29), 3},
        {date(1969, 12, 31), 1},
        {date(1969, 13, 40), 1},  // the year is tested first
        {date(2024, 0, 1), 2},
        {date(2024, 13, 1), 2},
        {date(2024, 4, 31), 3},
        {date(2024, 4, 0), 3},
        {date(2024, 4, 30, 24), 4},
        {date(2024, 4, 30, 1, 60), 5},
        {date(2024, 4, 30, 1, 1, 60), 6},
        {date(2024, 4, 30, -1), 4},
        {date(1970, 1, 1, 9, 0, 0), 11},  // the epoch itself in Japan time: not positive
        {date(1970, 1, 1, 9, 0, 1), 0},
        {date(1970, 1, 1, 0, 0, 0), 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t.tm_year + 1900 << "-" << c.t.tm_mon + 1 << "-"
                                        << c.t.tm_mday << " " << c.t.tm_hour);
        std::tm copy = c.t;
        EXPECT_EQ(ValidateDateTime(&copy), c.want);
        EXPECT_EQ(copy.tm_mday, c.t.tm_mday);  // not normalised
    }
    EXPECT_EQ(ValidateDateTime(nullptr), 99);
}

TEST(CurvexModuleFolder, IsTheProgramsFolder) {
    std::string folder = ModuleFolder();
    EXPECT_EQ(folder, nq::paths::programDir());
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_EQ(nq::paths::programPath().rfind(folder + "/", 0), 0u);
}

TEST(CurvexFitRect, KeepsAspect) {
    struct Case {
        Rect target;
        int w, h;
        bool force;
        FitResult want;
    };
    const std::vector<Case> cases = {
        // Stopped by the width at k = 67 (201 wide), one step back: 198 x 66 at the left,
        // centred vertically.
        {{0, 0, 200, 200}, 300, 100, false, {0, 67, 198, 66, 1}},
        // Fits and not forced: own size, centred.
        {{10, 20, 210, 120}, 50, 40, false, {85, 50, 50, 40, 0}},
        // Forced: grows until the height reaches the rectangle's (tested first).
        {{10, 20, 210, 120}, 50, 40, true, {10 + 100 - 62, 20, 125, 100, 2}},
        // Square into square, forced: the height stops it first.
        {{0, 0, 50, 50}, 100, 100, true, {0, 0, 50, 50, 2}},
        // A width that lands exactly on the edge is not beyond it.
        {{0, 0, 100, 100}, 200, 100, false, {0, 25, 100, 50, 1}},
        // Offset rectangle, tall box.
        {{100, 100, 400, 200}, 100, 1000, false, {100 + 150 - 5, 100, 10, 100, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " force " << c.force);
        FitResult r;
        ASSERT_TRUE(FitRectKeepingAspect(c.target, c.w, c.h, c.force, r));
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
        EXPECT_EQ(r.mode, c.want.mode);
    }
}

TEST(CurvexFitRect, NothingToPlace) {
    FitResult r;
    r.mode = 7;
    EXPECT_FALSE(FitRectKeepingAspect({0, 0, 100, 100}, 0, 10, false, r));
    EXPECT_EQ(r.mode, 0);
    EXPECT_FALSE(FitRectKeepingAspect({0, 0, 100, 100}, 10, 0, false, r));
    EXPECT_FALSE(FitRectKeepingAspect({0, 0, 0, 100}, 10, 10, false, r));
    EXPECT_FALSE(FitRectKeepingAspect({0, 50, 100, 50}, 10, 10, true, r));
}

}  // namespace
}  // namespace curvex
