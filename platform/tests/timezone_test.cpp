/*
 * Checks how the zone named by the TZ variable is turned into Windows-style rules: biases in
 * minutes, two change dates, names and the period in force at an instant. Most cases pin TZ first
 * and then call tz::at, which returns the period and fills one Information that later calls
 * overwrite. The built-in zone table is compared with what tz::at finds for its zones, and the
 * last case checks the binary form without using TZ. TZ belongs to the whole process, so the
 * fixture puts it back after each case.
 */
#include "nq/timezone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace tz = nq::timezone;

namespace {

// Instants of 2024 (seconds since 1970, UTC).
constexpr std::int64_t kJan15 = 1705320000;  // 2024-01-15 12:00 UTC
// Half a year from kJan15, so a zone with summer time is in it at one of the two instants,
// whichever its hemisphere.
constexpr std::int64_t kJul15 = 1721044800;  // 2024-07-15 12:00 UTC

class TimeZone : public ::testing::Test {
  protected:
    // Copies the value, since a later setenv may invalidate getenv's pointer. saved_ stays empty
    // only when TZ was not set at all, which TearDown restores with unsetenv.
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) saved_ = old;
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library drop the zone of the last pin.
        tzset();
    }
    // Sets the variable without calling tzset, so the timezone calls have to notice the change
    // themselves.
    static void pin(const char* zone) { setenv("TZ", zone, 1); }

  private:
    std::optional<std::string> saved_;
};

TEST_F(TimeZone, JapanHasNoDaylightTime) {
    pin("Asia/Tokyo");
    tz::Information info;
    // Unknown is the period of a zone without daylight time, not an error; that is Invalid.
    EXPECT_EQ(tz::at(kJul15, info), tz::Period::Unknown);
    // Bias is what is added to local time to get UTC, so zones east of Greenwich are negative:
    // UTC+9 gives -9 * 60 = -540.
    EXPECT_EQ(info.rules.bias, -540);
    EXPECT_EQ(info.rules.standardBias, 0);
    EXPECT_EQ(info.rules.daylightBias, 0);
    // Month 0 marks a change date that does not exist.
    EXPECT_EQ(info.rules.standardDate.month, 0);
    EXPECT_EQ(info.rules.daylightDate.month, 0);
    EXPECT_EQ(info.standardName, L"Tokyo Standard Time");
    EXPECT_EQ(info.zoneId, "Asia/Tokyo");
    // currentBias depends on the present time; Tokyo has no summer time, so the expected value
    // holds whenever the test runs.
    EXPECT_EQ(tz::currentBias(), -540);
}

TEST_F(TimeZone, BerlinRulesAndPeriods) {
    pin(":Europe/Berlin");
    tz::Information info;
    EXPECT_EQ(tz::at(kJan15, info), tz::Period::Standard);
    EXPECT_EQ(info.rules.bias, -60);
    // Added to bias while summer time runs: -60 + -60 = -120, which is UTC+2.
    EXPECT_EQ(info.rules.daylightBias, -60);
    // Last Sunday of March at 02:00 standard time; last Sunday of October at 03:00 summer time.
    EXPECT_EQ(info.rules.daylightDate, (tz::SystemTime{0, 3, 0, 5, 2, 0, 0, 0}));
    // The fields are year, month, weekday, day, then the time. With year 0 the day is a week
    // count: weekday 0 and day 5 mean the last Sunday of the month.
    EXPECT_EQ(info.rules.standardDate, (tz::SystemTime{0, 10, 0, 5, 3, 0, 0, 0}));
    EXPECT_EQ(info.standardName, L"W. Europe Standard Time");
    EXPECT_EQ(info.daylightName, L"W. Europe Daylight Time");

    EXPECT_EQ(tz::at(kJul15, info), tz::Period::Daylight);
    EXPECT_EQ(info.rules.bias, -60);  // the bias stays the standard one in summer
    // One second before and at the change of 2024-03-31 01:00 UTC.
    EXPECT_EQ(tz::at(1711846799, info), tz::Period::Standard);
    EXPECT_EQ(tz::at(1711846800, info), tz::Period::Daylight);
}

TEST_F(TimeZone, SouthernHemisphereAndUnlistedZones) {
    pin("Australia/Sydney");
    tz::Information info;
    EXPECT_EQ(tz::at(kJan15, info), tz::Period::Daylight);
    EXPECT_EQ(info.rules.bias, -600);
    // Day 1 is the first Sunday. Summer time spans the new year here, so the standard date falls
    // earlier in the year than the daylight one.
    EXPECT_EQ(info.rules.standardDate, (tz::SystemTime{0, 4, 0, 1, 3, 0, 0, 0}));
    EXPECT_EQ(info.rules.daylightDate, (tz::SystemTime{0, 10, 0, 1, 2, 0, 0, 0}));

    // Not in the table: numbers from the zone rules, names from the abbreviations.
    pin("America/St_Johns");
    EXPECT_EQ(tz::at(kJan15, info), tz::Period::Standard);
    // Half-hour offsets are kept: UTC-3:30 is 3 * 60 + 30 = 210.
    EXPECT_EQ(info.rules.bias, 210);
    EXPECT_EQ(info.standardName, L"NST");
    EXPECT_EQ(info.daylightName, L"NDT");

    // POSIX counts hours west of Greenwich, so -9 means UTC+9. The bias equals Tokyo's, yet the
    // name stays the abbreviation.
    pin("JST-9");  // a POSIX rule
    EXPECT_EQ(tz::at(kJan15, info), tz::Period::Unknown);
    EXPECT_EQ(info.rules.bias, -540);
    EXPECT_EQ(info.standardName, L"JST");
}

TEST_F(TimeZone, TableAgreesWithTheZoneRules) {
    auto zones = tz::zones();
    ASSERT_FALSE(zones.empty());
    for (size_t i = 0; i < zones.size(); ++i) {
        const auto& z = zones[i];
        SCOPED_TRACE(z.zoneId);
        pin(z.zoneId);
        tz::Information info;
        // Standard, Daylight and Unknown all pass, since the table mixes hemispheres and zones
        // without summer time.
        EXPECT_NE(tz::at(kJan15, info), tz::Period::Invalid);
        EXPECT_EQ(info.rules, z.rules);
        EXPECT_EQ(info.standardName, z.standardName);
        if (i > 0) {  // west to east, then by display name
            const auto& p = zones[i - 1];
            // A larger bias lies further west. The name comparison is strict, so two entries with
            // equal bias and display name fail.
            EXPECT_TRUE(p.rules.bias > z.rules.bias ||
                        (p.rules.bias == z.rules.bias &&
                         std::wstring_view(p.display) < std::wstring_view(z.display)));
        }
    }
}

TEST_F(TimeZone, TziBytesRoundTrip) {
    tz::Rules berlin{-60, 0, -60, {0, 10, 0, 5, 3, 0, 0, 0}, {0, 3, 0, 5, 2, 0, 0, 0}};
    // Three 32-bit biases and two dates of eight 16-bit fields make 12 + 2 * 16 = 44 bytes, low
    // byte first; -60 becomes C4 FF FF FF. The standard date comes before the daylight one.
    const std::uint8_t want[tz::kTziSize] = {0xC4, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xC4,
                                             0xFF, 0xFF, 0xFF,  // biases
                                             0,    0,    10,   0,    0,    0,    5,    0,    3,
                                             0,    0,    0,    0,    0,    0,    0,  // standard
                                             0,    0,    3,    0,    0,    0,    5,    0,    2,
                                             0,    0,    0,    0,    0,    0,    0};  // daylight
    auto bytes = tz::encodeTzi(berlin);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), want));
    EXPECT_EQ(tz::decodeTzi(want), berlin);
    // One byte short of the full 44 is refused, not read in part.
    EXPECT_FALSE(tz::decodeTzi(std::span(want, 43)).has_value());
}

}  // namespace
