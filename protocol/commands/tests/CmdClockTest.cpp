// The clock commands and the display formats of instants.
#include <gtest/gtest.h>
#include <time.h>

#include <ctime>

#include "CmdDTIM.h"
#include "DateTimeFormat.h"
#include "ParamCmdRig.h"
#include "nq/testing.h"

namespace {

using paramtest::Answer;
using paramtest::Params;
using paramtest::Value;

constexpr int kSerial = 0x520012AB;

// The zone for one test; tzset makes the C library read it again.
class ScopedZone {
  public:
    // env_ is initialised before the constructor body runs, so TZ already has the new value when
    // tzset reads it.
    explicit ScopedZone(const char* zone) : env_("TZ", std::string(zone)) { tzset(); }
    ~ScopedZone() { tzset(); }

  private:
    nq::testing::ScopedEnv env_;
};

// Renders an instant as the 14 digits that DTIME uses, e.g. 1614603909 as 20210301130509. gmtime_r
// keeps TZ out of the result; a test that wants another zone adds its offset to t first.
std::string Utc14(std::int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    tm c{};
    gmtime_r(&tt, &c);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &c);
    return buf;
}

TEST(CmdDTIMTest, BusyAnswersArePolledUntilTheTimeComes) {
    ScopedZone zone("UTC");
    paramtest::Rig rig;
    // Read once ahead of the run. The command reads the clock later, hence the tolerance of 3 s
    // below.
    const std::int64_t now = std::time(nullptr);
    // The unit keeps Japan time, 100 s ahead of the PC.
    rig.link.QueueReceipts({Answer("RDTIM", {}, "0003/0090"), Answer("RDTIM", {}, "0003/0090"),
                            Answer("RDTIM", Params({{"DTIME", Utc14(now + 32400 + 100)},
                                                    {"BIAS", "540"},
                                                    {"DIFF", "+0900"},
                                                    {"ZONE", "Tokyo"}}))});
    auto cmd = std::make_shared<CmdRDTIM>(kSerial, 0);
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), 20000);
    // Two busy answers and the final one make three sends: a poll repeats the request instead of
    // just listening again.
    EXPECT_EQ(rig.link.sent().size(), 3u);
    // DTIME lies 32500 s past now; the zone's 540 minutes, 32400 s, come off, and 100 s remain as
    // the difference between the clocks.
    EXPECT_NEAR(cmd->clockOffset, 100, 3);
    EXPECT_EQ(Value(cmd->params, "ZONE"), "Tokyo");
}

TEST(CmdDTIMTest, NoDataAnswerIsAcceptedButKeepsParams) {
    paramtest::Rig rig;
    rig.link.QueueReceipts({Answer("RDTIM", {}, "0001/0003")});
    auto cmd = std::make_shared<CmdRDTIM>(kSerial, 0);
    cmd->params = Params({{"ZONE", "kept"}});
    // A recognisable old value: the answer has no DTIME to compute an offset from, so 7 has to
    // stay.
    cmd->clockOffset = 7;
    rig.Run(cmd);
    // The command accepts 0001/0003 although the base check would refuse a minor number other than
    // zero. Reaching the last phase is therefore no proof of fresh data; the judgement tells.
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), 10003);  // the caller's judgement (20000) fails it
    EXPECT_EQ(cmd->clockOffset, 7);
}

TEST(CmdDTIMTest, RefusedAnswerFailsTheCheck) {
    paramtest::Rig rig;
    rig.link.QueueReceipts({Answer("RDTIM", {}, "0002/0005")});
    auto cmd = std::make_shared<CmdRDTIM>(kSerial, 0);
    rig.Run(cmd);
    // The run stops in the phase that checks the answer and never gets to kCmdPhaseDone.
    EXPECT_EQ(cmd->phase, 6);
}

TEST(CmdDTIMTest, BusyIsNotPolledWhenPollingIsOff) {
    paramtest::Rig rig;
    rig.link.QueueReceipts({Answer("RDTIM", {}, "0003/0090")});
    auto cmd = std::make_shared<CmdRDTIM>(kSerial, 0);
    cmd->pollWhileBusy = false;
    rig.Run(cmd);
    // The first answer ends the exchange, and its busy status stays in the command as 3 * 10000 +
    // 90 for the caller to see.
    EXPECT_EQ(rig.link.sent().size(), 1u);
    EXPECT_EQ(CmdJudgement(*cmd), 30090);
}

TEST(CmdDTIMTest, WriteSendsThePcTimeShiftedByBothOffsets) {
    paramtest::Rig rig;
    auto cmd = std::make_shared<CmdWDTIM>(kSerial);
    // The empty entry asks for the time to be filled in during the run; the next test leaves the
    // key out and no DTIME is sent.
    cmd->params["DTIME"] = {};
    ASSERT_EQ(cmd->SetDiff(L"+0900"), 0);
    cmd->zoneOffset = 32400;
    cmd->clockOffset = -5;
    // The second may change while the command runs, so the clock is read on both sides and either
    // reading is accepted. The expected shift is 32400 - 5 = 32395 s.
    const std::int64_t before = std::time(nullptr);
    rig.Run(cmd);
    const std::int64_t after = std::time(nullptr);
    ASSERT_EQ(rig.link.sent().size(), 1u);
    const auto sent = paramtest::SentParams(rig.link)[0];
    const std::string dtime = Value(sent, "DTIME");
    EXPECT_TRUE(dtime == Utc14(before + 32395) || dtime == Utc14(after + 32395)) << dtime;
    EXPECT_EQ(Value(sent, "DIFF"), "+0900");
    // The two offsets go into the time that is sent but are not parameters themselves.
    EXPECT_EQ(sent.size(), 2u);
}

TEST(CmdDTIMTest, WriteWithoutDTimeSendsNone) {
    paramtest::Rig rig;
    auto cmd = std::make_shared<CmdWDTIM>(kSerial);
    ASSERT_EQ(cmd->SetDiff(L"-0530"), 0);
    rig.Run(cmd);
    const auto sent = paramtest::SentParams(rig.link)[0];
    EXPECT_EQ(Value(sent, "DTIME"), "<absent>");
    EXPECT_EQ(Value(sent, "DIFF"), "-0530");
}

TEST(CmdDTIMTest, TextSettersTakeOnlyTheirExactLength) {
    struct Case {
        const wchar_t* text;
        bool dtime;
        int want;
    } cases[] = {
        {L"20210301130509", true, 0}, {L"2021030113050", true, 1}, {L"202103011305090", true, 1},
        {L"+0900", false, 0},         {L"+09:00", false, 1},       {L"", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)));
        CmdWDTIM cmd(kSerial);
        const int r = c.dtime ? cmd.SetDTime(c.text) : cmd.SetDiff(c.text);
        EXPECT_EQ(r, c.want);
        // Refused text leaves no key behind, not even an empty one, which for DTIME would ask for
        // the PC time.
        EXPECT_EQ(cmd.params.count(c.dtime ? "DTIME" : "DIFF"), c.want == 0 ? 1u : 0u);
    }
}

TEST(CmdDTIMTest, ClonesKeepClassAndFields) {
    CmdRDTIM read(kSerial, 2);
    read.clockOffset = 11;
    read.zoneOffset = 22;
    read.pollWhileBusy = false;
    auto copy = read.Clone();
    // The cast works because CmdRDTIM has its own Clone; the base one would give a plain CmdBase
    // and drop the three fields set above.
    auto* r = dynamic_cast<CmdRDTIM*>(copy.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->clockOffset, 11);
    EXPECT_EQ(r->zoneOffset, 22);
    EXPECT_FALSE(r->pollWhileBusy);
    EXPECT_NE(dynamic_cast<CmdWDTIM*>(CmdWDTIM(kSerial).Clone().get()), nullptr);
    EXPECT_EQ(CmdWDTIM(kSerial).retries, 0);
}

TEST(DateTimeFormatTest, KindsAndPatterns) {
    ScopedZone zone("UTC");
    // 1 March 2021 13:05:09 UTC, a Monday.
    constexpr std::int64_t kMar1 = 1614603909;
    // One character over the limit. It is a named variable because the table holds just a pointer
    // to its text.
    const std::wstring tooLong(64, L'x');
    struct Case {
        int kind;
        const wchar_t* pattern;
        bool english;
        bool millis;
        std::int64_t t;
        const wchar_t* want;
    } cases[] = {
        {4, L"%b-%d-%Y %H:%M:%S", true, false, kMar1, L"Mar-01-2021 13:05:09"},
        {0, L"%Y-%m-%d %H:%M:%S", false, false, kMar1, L"2021-03-01 13:05:09"},
        {7, L"%Y%m%d%H%M%S", false, false, kMar1, L"20210301130509"},
        {7, L"%A %B %a %p %I", true, false, kMar1, L"Monday March Mon PM 01"},
        {7, L"%a %B %p", false, false, kMar1, L"月 3月 午後"},
        {7, L"%j %y %#d %%", true, false, kMar1, L"060 21 1 %"},
        {7, L"%Q", true, false, kMar1, L""},            // no such conversion
        {7, L"%", true, false, kMar1, L""},             // broken off
        {7, tooLong.c_str(), true, false, kMar1, L""},  // beyond 63 characters
        {7, L"%Y", true, true, kMar1, L"2021.000"},
        {8, L"", false, false, 90061, L"1day 01:01:01"},
        {8, L"", false, false, 59, L"0day 00:00:59"},
        {6, L"", false, false, 0, L"25569.0000000000"},
        {6, L"", false, false, 86400 + 43200, L"25570.5000000000"},
        {9, L"%Y", false, true, kMar1, L".000"},
        {9, L"%Y", false, false, kMar1, L""},
    };
    // In these cases kinds 0, 4 and 7 apply the pattern, 6 gives a day number, 8 a duration and 9
    // no text of its own. For kind 8, 90061 = 86400 + 3600 + 60 + 1 gives 1day 01:01:01; for kind
    // 6, 129600 s are 1.5 days on top of 25569. Instants are whole seconds, so the milliseconds
    // read .000.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " t " << c.t);
        const DateTimeFormat f(c.kind, c.pattern, c.english, c.millis, 42);
        const DateTimeText out = f.Format(c.t);
        EXPECT_EQ(out.text, c.want);
        EXPECT_EQ(out.id, 42);
    }
}

TEST(DateTimeFormatTest, SerialDayCountsFromLocalMidnight) {
    {
        ScopedZone zone("Asia/Tokyo");
        // -32400 is 15:00 UTC on 31 December 1969, which is already midnight on 1 January in
        // Tokyo, so the fraction is zero.
        EXPECT_EQ(DateTimeFormat(6, L"").Format(-32400).text, L"25569.0000000000");
    }
    {
        // Daylight time: 12:00 local on 1 July 2021 in New York is 16:00 UTC.
        ScopedZone zone("America/New_York");
        // The offset must be the one in force on that date: 4 hours behind UTC gives noon and .5,
        // whereas the winter offset of 5 hours would give 11:00.
        EXPECT_EQ(DateTimeFormat(6, L"").Format(1625155200).text, L"44378.5000000000");
    }
}

}  // namespace
