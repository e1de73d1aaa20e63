// The simulated units' clock: what RDTIM reads on the wire, on a collector with and without its
// parameter set, and how a WDTIM moves it.
#include <gtest/gtest.h>
#include <time.h>

#include <ctime>

#include "TFrameHost.h"
#include "nq/testing.h"
#include "nqsim/CollectorDevice.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/UnitClock.h"

namespace {

using nqsim::testing::Get;
using nqsim::testing::Host;
using nqsim::testing::P;
using nqsim::testing::Status;

// A zone five hours behind UTC without daylight saving: the PC's local time is worked out here
// from that, not through the simulator's own helpers.
constexpr long kPcZone = -5 * 3600;

// Seconds between a DTIME text and the PC's local time now plus `skew`.
double Off(const std::string& dtime, std::int64_t skew) {
    tm c{};
    if (dtime.size() != 14 || !strptime(dtime.c_str(), "%Y%m%d%H%M%S", &c)) return 1e12;
    const double wall = static_cast<double>(timegm(&c));
    return wall - (static_cast<double>(std::time(nullptr)) + kPcZone + static_cast<double>(skew));
}

// The 14 digits of the PC's local time plus `skew`.
std::string LocalText(std::int64_t skew) {
    const time_t t = std::time(nullptr) + kPcZone + skew;
    tm c{};
    gmtime_r(&t, &c);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &c);
    return buf;
}

class UnitClockTest : public ::testing::Test {
  protected:
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv tz_{"TZ", std::string("EST5")};
};

TEST(DTimeText, ReadsOnlyRealTimes) {
    const struct {
        const char* text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"19700101000000", 0},
        {"20240229235959", 1709251199},
        {"20230229000000", std::nullopt},  // no 29 February that year
        {"20241301000000", std::nullopt},
        {"20240101246000", std::nullopt},
        {"2024010100000", std::nullopt},
        {"202401010000000", std::nullopt},
        {"2024-1-1 00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nqsim::DTimeSeconds(c.text), c.seconds);
        if (c.seconds) {
            EXPECT_EQ(nqsim::DTimeText(*c.seconds), c.text);
        }
    }
    for (const char* ok : {"+0900", "-0330", "+0000"}) EXPECT_TRUE(nqsim::IsDiffText(ok)) << ok;
    for (const char* bad : {"0900", "+09:00", "+090", "+0960", "*0900", ""})
        EXPECT_FALSE(nqsim::IsDiffText(bad)) << bad;
}

TEST_F(UnitClockTest, ACollectorAnswersItsClockInItsOwnStatusFormWithoutAParameterSet) {
    for (const std::int64_t skew : {std::int64_t{0}, std::int64_t{600}, std::int64_t{-86400}}) {
        SCOPED_TRACE(skew);
        nqsim::CollectorDevice collector({.clockSkew = skew, .zoneDiff = "-0330"});
        Host host(collector.devicePath());
        const TFrameAnswer a = host.Ask("RDTIM");
        EXPECT_EQ(Get(a, "STATUS"), "0002-0000");
        EXPECT_NEAR(Off(Get(a, "DTIME"), skew), 0, 2);
        EXPECT_EQ(Get(a, "DIFF"), "-0330");
    }
    nqsim::CollectorDevice collector;
    Host host(collector.devicePath());
    const TFrameAnswer a = host.Ask("RDTIM");
    EXPECT_NEAR(Off(Get(a, "DTIME"), 0), 0, 2);
    EXPECT_EQ(Get(a, "DIFF"), "+0900");
}

TEST_F(UnitClockTest, WdtimMovesTheClockAndALaterRdtimReadsTheNewTimeBack) {
    nqsim::CollectorDevice collector;
    Host host(collector.devicePath());
    // An hour ahead of the PC, as the settings utility writes it: the PC's local time plus the
    // chosen offset.
    const TFrameAnswer w = host.Ask("WDTIM", P({{"DTIME", LocalText(3600)}, {"DIFF", "+0800"}}));
    EXPECT_EQ(Get(w, "STATUS"), "0002-0000");
    EXPECT_NEAR(static_cast<double>(collector.clock()->skew()), 3600, 2);
    const TFrameAnswer r = host.Ask("RDTIM");
    EXPECT_NEAR(Off(Get(r, "DTIME"), 3600), 0, 2);
    EXPECT_EQ(Get(r, "DIFF"), "+0800");
    EXPECT_EQ(collector.clock()->diff(), "+0800");

    // Only the zone: the time runs on where it was set.
    host.Ask("WDTIM", P({{"DIFF", "+0900"}}));
    EXPECT_NEAR(Off(Get(host.Ask("RDTIM"), "DTIME"), 3600), 0, 2);

    // What is no time or no zone offset is refused and changes nothing.
    for (const TFrameParams& bad : {P({{"DTIME", "20241301000000"}}), P({{"DTIME", "2024"}}),
                                    P({{"DTIME", LocalText(0)}, {"DIFF", "0900"}})}) {
        EXPECT_EQ(Status(host.Ask("WDTIM", bad)), "2/1");
        const TFrameAnswer after = host.Ask("RDTIM");
        EXPECT_NEAR(Off(Get(after, "DTIME"), 3600), 0, 2);
        EXPECT_EQ(Get(after, "DIFF"), "+0900");
    }
}

TEST_F(UnitClockTest, TheParameterSetOnACollectorKeepsTheCollectorsClock) {
    nqsim::CollectorDevice collector({.clockSkew = 600});
    {
        nqsim::ParamUnit params(collector.baseUnit(), {.clock = collector.clock()});
        Host host(collector.devicePath());
        const TFrameAnswer a = host.Ask("RDTIM");
        EXPECT_EQ(Get(a, "STATUS"), "0002-0000");
        EXPECT_NEAR(Off(Get(a, "DTIME"), 600), 0, 2);
        EXPECT_EQ(Get(a, "DIFF"), "+0900");
        EXPECT_EQ(Get(a, "BIAS"), "540");
        // Busy answers stay the parameter set's; the write lands on the collector's clock.
        params.queueBusy(1);
        EXPECT_EQ(Status(host.Ask("WDTIM", P({{"DTIME", LocalText(-120)}}))), "3/90");
        host.Ask("WDTIM", P({{"DTIME", LocalText(-120)}}));
        EXPECT_EQ(params.writtenTime().size(), 14u);
        EXPECT_NEAR(static_cast<double>(collector.clock()->skew()), -120, 2);
    }
    // The clock outlives the parameter set.
    EXPECT_NEAR(Off(collector.clock()->dtime(), -120), 0, 2);
}

TEST_F(UnitClockTest, ABaseUnitsOwnClockRunsFromItsOffsetAndTakesAWrite) {
    nqsim::BaseUnit unit({.serial = 0x52001234});
    // The unit's time: UTC plus its bias and the offset, whatever zone the PC is in.
    nqsim::ParamUnit params(unit, {.clockOffset = 100, .biasMinutes = 540});
    Host host(unit.devicePath());
    const TFrameAnswer a = host.Ask("RDTIM");
    EXPECT_EQ(Get(a, "STATUS"), nqsim::kStatusDone);
    EXPECT_NEAR(Off(Get(a, "DTIME"), 540 * 60 + 100 - kPcZone), 0, 2);
    host.Ask("WDTIM", P({{"DTIME", LocalText(30)}}));
    EXPECT_NEAR(Off(Get(host.Ask("RDTIM"), "DTIME"), 30), 0, 2);
    EXPECT_NEAR(static_cast<double>(params.clock().skew()), 30, 2);
}

}  // namespace
