// The clock request and the checks of its reply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collector/ClockReply.h"
#include "nq/testing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ClockReply, TheRequestFrame) {
    const auto frame = RdtimRequest();
    const Bytes want = {0x54, 0x32, 0x06, 0x00, 0x52, 0x44, 0x54, 0x49, 0x4D, 0x3A, 0xBA, 0x01};
    // Compares the whole frame, so a changed length fails as well as a changed byte.
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), want);
}

// key, 16-bit little-endian length, value.
std::string Param(const std::string& key, const std::string& value, int length = -1) {
    // Without a length argument the field states the value's true size. An explicit one lets a
    // test lie about it, such as 13 for a value of 14 characters.
    const int n = length < 0 ? static_cast<int>(value.size()) : length;
    // The braces build the string from two chars, so a zero high byte is kept. A length of 14
    // becomes 0x0E, 0x00.
    return key + std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + value;
}

// Runs the parser with the local time zone set to Tokyo, which the expected time stamps depend on.
// tz_ is constructed before SetUp runs, so tzset there already sees the new zone.
class ClockReplyParse : public ::testing::Test {
  protected:
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }

    std::int64_t Parse(const std::string& payload, int& minutes) {
        // The bytes around the payload are filler. The results in these tests therefore rest on
        // the parameters alone.
        const std::string frame = "T2xx" + payload + "ss";
        const Bytes bytes(frame.begin(), frame.end());
        return ParseClockReply(bytes, minutes);
    }
};

// DTIME is read as local time and DIFF is only reported. Changing DIFF from +0900 to -0330 leaves
// the time stamp at 1704132245, while the minutes go from 9 * 60 = 540 to -(3 * 60 + 30) = -210.
// The second reply also swaps the two parameters, so their order must not matter.
TEST_F(ClockReplyParse, TheCollectorsTimeAndItsOffset) {
    const std::string ok = "RDTIM:" + Param("STATUS=", "0002-0000") +
                           Param("DTIME=", "20240102030405") + Param("DIFF=", "+0900");
    int minutes = 0;
    EXPECT_EQ(Parse(ok, minutes), 1704132245);  // 2024-01-02 03:04:05 in Tokyo
    EXPECT_EQ(minutes, 540);
    EXPECT_EQ(Parse("RDTIM:" + Param("STATUS=", "0002-0000") + Param("DIFF=", "-0330") +
                        Param("DTIME=", "20240102030405"),
                    minutes),
              1704132245);
    EXPECT_EQ(minutes, -210);
}

// The codes separate a missing parameter from a bad one: -3 and -4 for DTIME, -5 and -6 for DIFF,
// while -2 covers both for STATUS. Each payload has a single fault, so the code can come from
// nothing else.
TEST_F(ClockReplyParse, EachFaultHasItsCode) {
    const std::string status = Param("STATUS=", "0002-0000");
    const std::string dtime = Param("DTIME=", "20240102030405");
    const std::string diff = Param("DIFF=", "+0900");
    struct Case {
        const char* what;
        std::string payload;
        std::int64_t want;
    } cases[] = {
        {"base-unit status form", "RDTIM:" + Param("STATUS=", "0002/0000") + dtime + diff, -2},
        {"no status", "RDTIM:" + dtime + diff, -2},
        {"no DTIME", "RDTIM:" + status + diff, -3},
        {"DTIME length 13", "RDTIM:" + status + Param("DTIME=", "20240102030405", 13) + diff, -4},
        {"DTIME length 15", "RDTIM:" + status + Param("DTIME=", "20240102030405", 15) + diff, -4},
        {"DTIME not digits", "RDTIM:" + status + Param("DTIME=", "2024-1-2 03:04") + diff, -4},
        {"month 13", "RDTIM:" + status + Param("DTIME=", "20241302030405") + diff, -4},
        {"day 0", "RDTIM:" + status + Param("DTIME=", "20240100030405") + diff, -4},
        {"February 30", "RDTIM:" + status + Param("DTIME=", "20240230030405") + diff, -4},
        {"hour 24", "RDTIM:" + status + Param("DTIME=", "20240102240405") + diff, -4},
        {"second 60", "RDTIM:" + status + Param("DTIME=", "20240102030460") + diff, -4},
        {"year 1969", "RDTIM:" + status + Param("DTIME=", "19691231235959") + diff, -4},
        {"no DIFF", "RDTIM:" + status + dtime, -5},
        {"DIFF without sign", "RDTIM:" + status + dtime + Param("DIFF=", "09000"), -6},
        {"DIFF not digits", "RDTIM:" + status + dtime + Param("DIFF=", "+09:0"), -6},
        {"DIFF minutes 60", "RDTIM:" + status + dtime + Param("DIFF=", "+0960"), -6},
        {"DIFF length 4", "RDTIM:" + status + dtime + Param("DIFF=", "+0900", 4), -6},
    };
    for (const Case& c : cases) {
        // 77 is a marker: a failed parse must leave the caller's minutes untouched, even when DIFF
        // itself was valid.
        int minutes = 77;
        EXPECT_EQ(Parse(c.payload, minutes), c.want) << c.what;
        EXPECT_EQ(minutes, 77) << c.what;
    }
}

TEST_F(ClockReplyParse, AValueThatRunsPastTheReplyIsNotRead) {
    // The key is there, its value cut off by the end of what was received.
    const std::string head = "RDTIM:" + Param("STATUS=", "0002-0000") + Param("DIFF=", "+0900");
    std::string cut = head + Param("DTIME=", "20240102030405");
    // Leaves 11 of the 14 digits while the length field still says 14. The result is -4 and not
    // -3, because the key itself was found.
    cut.resize(cut.size() - 3);
    int minutes = 77;
    // Passed without the filler of Parse, so that the buffer really ends inside the value.
    Bytes bytes(cut.begin(), cut.end());
    EXPECT_EQ(ParseClockReply(bytes, minutes), -4);
    // A key cut in half does not match at all.
    std::string half = head + "DTI";
    bytes.assign(half.begin(), half.end());
    EXPECT_EQ(ParseClockReply(bytes, minutes), -3);
    // Eight characters of a status value without its key, shorter than any full reply, must still
    // give the status code.
    bytes = {'0', '0', '0', '2', '-', '0', '0', '0'};
    EXPECT_EQ(ParseClockReply(bytes, minutes), -2);
}

}  // namespace
