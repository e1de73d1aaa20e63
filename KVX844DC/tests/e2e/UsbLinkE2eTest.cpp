// The worker's USB link functions through the real link library, against simulated collectors
// on pseudo-terminals: the connection count, the port lookup and the clock read.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

#include "collector/CollectorLibrary.h"
#include "collector/StComm.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "tests/FakeCollector.h"

namespace {

using nqsim::BaseUnit;

// Members are built from the top down and destroyed in reverse, so the store and the time zone are
// in place before the link and the simulated units, and the units go first at the end.
class UsbLinkE2e : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    kvxtest::FakeCollector collector_;
    NqKVX844Link link_;
    CommLog log_;
    StComm comm_{collector_, link_, log_};
    std::vector<std::unique_ptr<BaseUnit>> units_;

    void SetUp() override {
        // Makes the C library take up the TZ value that the member above has just set.
        tzset();
        // The clock test reads the last log line, so logging has to be on before the first call.
        log_.SetOn(true);
    }
    void TearDown() override { tzset(); }

    // The units are held by pointer, so the returned reference stays good when a later Add makes
    // the vector grow.
    BaseUnit& Add(std::uint32_t serial) {
        units_.push_back(std::make_unique<BaseUnit>(nqsim::BaseUnitOptions{.serial = serial}));
        return *units_.back();
    }
    // BIAS stays at -540 whatever DIFF says, so a test that changes DIFF alone shows which of the
    // two the minutes come from.
    static nqsim::Reply Clock(const char* status, const char* dtime, const char* diff) {
        return {.params = {{"STATUS", nqsim::Text(status)},
                           {"DTIME", nqsim::Text(dtime)},
                           {"DIFF", nqsim::Text(diff)},
                           {"BIAS", nqsim::Text("-540")}}};
    }
};

TEST_F(UsbLinkE2e, NoCollector) {
    EXPECT_EQ(comm_.St_IsConnect(), 0);
    EXPECT_EQ(comm_.St_GetConnectPortNum(), -1);
    std::uint32_t serial = 0;
    int minutes = 0;
    EXPECT_EQ(comm_.St_Get_DataCollector_BaseInfo(serial, minutes), -1);
}

TEST_F(UsbLinkE2e, TwoCollectorsAreRefusedByThePortLookup) {
    Add(0x2A000001);
    Add(0x2A000002);
    EXPECT_EQ(comm_.St_IsConnect(), 2);
    // Distinct from the -1 for no collector, so a caller can tell too many from none.
    EXPECT_EQ(comm_.St_GetConnectPortNum(), -2);
}

TEST_F(UsbLinkE2e, TheCollectorsPortAndClock) {
    BaseUnit& unit = Add(0x2A0012AB);
    unit.setReply("RDTIM", Clock("0002-0000", "20240102030405", "+0900"));
    EXPECT_EQ(comm_.St_IsConnect(), 1);
    EXPECT_EQ(comm_.St_GetConnectPortNum(), unit.comNumber());

    // Drops what the count and the port lookup sent, leaving the requests of the clock read alone.
    unit.clearRequests();
    std::uint32_t serial = 0;
    int minutes = 0;
    // 2024-01-02 03:04:05 taken as Tokyo time, nine hours ahead of UTC: 1704164645 - 32400 =
    // 1704132245.
    EXPECT_EQ(comm_.St_Get_DataCollector_BaseInfo(serial, minutes), 1704132245);
    EXPECT_EQ(serial, 0x2A0012ABu);
    EXPECT_EQ(minutes, 540);
    // The scan's query, then the clock request as the collector manager builds it.
    const auto requests = unit.requests();
    ASSERT_FALSE(requests.empty());
    const std::vector<std::uint8_t> want = {0x54, 0x32, 0x06, 0x00, 0x52, 0x44,
                                            0x54, 0x49, 0x4D, 0x3A, 0xBA, 0x01};
    EXPECT_EQ(requests.back().frame, want);
    const std::wstring line = log_.Lines().back();
    const std::wstring head = L"St_Get_DataCollector_BaseInfo() NqKVX844_SendComm=0 rSize=";
    ASSERT_EQ(line.substr(0, head.size()), head);
    // Only a positive size is asked for, so the reply's exact length may change without breaking
    // the test.
    EXPECT_GT(std::stoi(line.substr(head.size())), 0);

    // The link is closed again: the next read opens it anew.
    unit.setReply("RDTIM", Clock("0002-0000", "20240102030405", "-0330"));
    // The same seconds as with +0900: DIFF does not shift the time, it only sets the minutes, here
    // -(3 * 60 + 30) = -210.
    EXPECT_EQ(comm_.St_Get_DataCollector_BaseInfo(serial, minutes), 1704132245);
    EXPECT_EQ(minutes, -210);
}

TEST_F(UsbLinkE2e, ClockRepliesThatCannotBeUsed) {
    BaseUnit& unit = Add(0x2A0012AB);
    std::uint32_t serial = 0;
    // A value no reply here would give, so that the check below shows the refused replies left it
    // alone.
    int minutes = 77;
    // The base units' own status form is not the collector's success.
    unit.setReply("RDTIM", Clock("0002/0000", "20240102030405", "+0900"));
    EXPECT_EQ(comm_.St_Get_DataCollector_BaseInfo(serial, minutes), -2);
    unit.setReply("RDTIM", Clock("0002-0000", "2024010203040", "+0900"));
    // The time has 13 digits in place of 14, with the status and DIFF in order, so the code points
    // to the time.
    EXPECT_EQ(comm_.St_Get_DataCollector_BaseInfo(serial, minutes), -4);
    unit.setReply("RDTIM", Clock("0002-0000", "20240102030405", "0900"));
    // Here only the sign of DIFF is missing.
    EXPECT_EQ(comm_.St_Get_DataCollector_BaseInfo(serial, minutes), -6);
    EXPECT_EQ(minutes, 77);
    // A silent collector: nothing received within the link's time-out.
    unit.queueFault({.silent = true});
    // The same code as with no collector connected.
    EXPECT_EQ(comm_.St_Get_DataCollector_BaseInfo(serial, minutes), -1);
}

}  // namespace
