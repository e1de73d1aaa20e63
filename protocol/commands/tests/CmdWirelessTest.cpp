// The radio commands: their requests byte for byte, the judging of first and polling answers,
// and whole runs through the runner with "still running" and "done" answers and cancels.
#include <gtest/gtest.h>

#include <vector>

#include "CmdWireless.h"
#include "ParamCmdRig.h"
#include "TestCommands.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using cmdtest::ActOf;
using paramtest::Answer;
using paramtest::Params;
using paramtest::SentParams;
using paramtest::Value;

constexpr int kSerial = 0x2A0012AB;

// The frame is "T2", a two-byte payload length, the payload and a two-byte sum, both numbers low
// byte first. The length 0x29 is 41, the bytes from the first letter of the name to the value of
// RELAY, and the sum leaves as 95 06. Within the payload a parameter is its key, "=", a two-byte
// length and that many bytes of value.
TEST(CmdWirelessRequest, NewCommandSendsChannelZeroZeroIdOneByteRouteAndAct0) {
    CmdEWLRU cmd(kSerial);
    Bytes frame;
    ASSERT_EQ(cmd.BuildRequest(3, frame), 0);
    // "EWLRU:" ACT="0" CH="0" ID=8 x 00 RELAY=00; payload sum 0x0695.
    EXPECT_EQ(frame, (Bytes{0x54, 0x32, 0x29, 0x00, 0x45, 0x57, 0x4C, 0x52, 0x55, 0x3A, 0x41, 0x43,
                            0x54, 0x3D, 0x01, 0x00, 0x30, 0x43, 0x48, 0x3D, 0x01, 0x00, 0x30, 0x49,
                            0x44, 0x3D, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x52, 0x45, 0x4C, 0x41, 0x59, 0x3D, 0x01, 0x00, 0x00, 0x95, 0x06}));
}

// The keys go out sorted, ACT, BAND, CH, DATA, FORMAT, ID, MAX, NUM, RELAY, and not in the order
// the fields are set below. Numbers travel as decimal text, so max 10 becomes length 2 and the
// bytes 31 30, while ID, DATA and RELAY travel as raw bytes.
TEST(CmdWirelessRequest, SettingsBlockRequestCarriesEveryParameterInKeyOrder) {
    CmdEWSTW cmd(kSerial);
    cmd.ch = 5;
    cmd.id = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(cmd.SetRelay({0x02, 0x11}), 0);
    cmd.num = 3;
    cmd.max = 10;
    cmd.band = 2;
    cmd.format = 1;
    cmd.block = {0xA0, 0x00, 0xFF, 0x3D};  // "=" inside a value is taken by length
    Bytes frame;
    ASSERT_EQ(cmd.BuildRequest(3, frame), 0);
    EXPECT_EQ(frame, (Bytes{0x54, 0x32, 0x56, 0x00, 0x45, 0x57, 0x53, 0x54, 0x57, 0x3A, 0x41, 0x43,
                            0x54, 0x3D, 0x01, 0x00, 0x30, 0x42, 0x41, 0x4E, 0x44, 0x3D, 0x01, 0x00,
                            0x32, 0x43, 0x48, 0x3D, 0x01, 0x00, 0x35, 0x44, 0x41, 0x54, 0x41, 0x3D,
                            0x04, 0x00, 0xA0, 0x00, 0xFF, 0x3D, 0x46, 0x4F, 0x52, 0x4D, 0x41, 0x54,
                            0x3D, 0x01, 0x00, 0x31, 0x49, 0x44, 0x3D, 0x08, 0x00, 0x01, 0x02, 0x03,
                            0x04, 0x05, 0x06, 0x07, 0x08, 0x4D, 0x41, 0x58, 0x3D, 0x02, 0x00, 0x31,
                            0x30, 0x4E, 0x55, 0x4D, 0x3D, 0x01, 0x00, 0x33, 0x52, 0x45, 0x4C, 0x41,
                            0x59, 0x3D, 0x02, 0x00, 0x02, 0x11, 0xB8, 0x10}));
}

// Phase 3 sends the command's own act, phase 7 sends "1" and phase 15 sends "2", whatever act
// holds. A phase without a request returns 1, which is how a caller tells "nothing to send" from a
// built frame.
TEST(CmdWirelessRequest, ActFollowsThePhaseAndOtherPhasesBuildNothing) {
    struct Case {
        int phase;
        const char* act;  // nullptr: no request
    } cases[] = {{3, "7"}, {7, "1"}, {15, "2"}, {4, nullptr}, {10, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        CmdEWLEX cmd(kSerial);
        cmd.act = 7;
        // The byte put in beforehand proves that a phase without a request empties the frame, so
        // an old request cannot be sent again by mistake.
        Bytes frame{0x01};
        const int r = cmd.BuildRequest(c.phase, frame);
        if (!c.act) {
            EXPECT_EQ(r, 1);
            EXPECT_TRUE(frame.empty());
            continue;
        }
        ASSERT_EQ(r, 0);
        TFrameAnswer sent;
        // A request has no STATUS, so the answer parser ends with this code; it has filled in the
        // name and parameters by then, which lets the tests read requests back with it.
        ASSERT_EQ(ParseTFrameResponse(frame, sent), TFRAME_NO_STATUS);
        EXPECT_EQ(sent.name, "EWLEX");
        EXPECT_EQ(ActOf(sent.params), c.act);
    }
}

// The three fields do not share one "unset" value. NUM and MAX are left out when negative and sent
// when 0, whereas BAND is left out when 0 and sent when -1.
TEST(CmdWirelessRequest, OptionalNumbersAreSentOnlyWhenSet) {
    struct Case {
        int num, max, band;
        const char *wantNum, *wantMax, *wantBand;
    } cases[] = {
        {-1, -1, 0, "<absent>", "<absent>", "<absent>"},
        {0, 0, 1, "0", "0", "1"},
        {250, -2, -1, "250", "<absent>", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        CmdWireless cmd("EWLRU", kSerial);
        cmd.num = c.num;
        cmd.max = c.max;
        cmd.band = c.band;
        Bytes frame;
        ASSERT_EQ(cmd.BuildRequest(3, frame), 0);
        TFrameAnswer sent;
        ParseTFrameResponse(frame, sent);
        EXPECT_EQ(Value(sent.params, "NUM"), c.wantNum);
        EXPECT_EQ(Value(sent.params, "MAX"), c.wantMax);
        EXPECT_EQ(Value(sent.params, "BAND"), c.wantBand);
    }
}

// params holds the request while it is built and the answer afterwards, so building has to empty
// it first; otherwise values of an earlier answer would go out with the next poll.
TEST(CmdWirelessRequest, RequestIsBuiltFromTheFieldsAloneWhateverParamsHeld) {
    CmdEWLRU cmd(kSerial);
    cmd.params = Params({{"NAME", "stale"}, {"LEVEL", "old answer"}});
    Bytes frame;
    ASSERT_EQ(cmd.BuildRequest(7, frame), 0);
    EXPECT_EQ(cmd.params.count("NAME"), 0u);
    EXPECT_EQ(cmd.params.count("LEVEL"), 0u);
    EXPECT_EQ(cmd.params.size(), 4u);  // ACT, CH, ID, RELAY
}

TEST(CmdWirelessRequest, RelayRoute) {
    CmdWireless cmd("EWLRU", kSerial);
    EXPECT_EQ(cmd.SetRelay({3, 0x10, 0x11, 0x12}), 0);
    EXPECT_EQ(cmd.relay, (Bytes{3, 0x10, 0x11, 0x12}));
    EXPECT_EQ(cmd.SetRelay({}), 0);
    EXPECT_EQ(cmd.relay, Bytes{0});
    // A route no parameter can carry is refused and the last one kept.
    EXPECT_EQ(cmd.SetRelay(Bytes(0x10000, 1)), 1);
    // 0x10000 bytes is one more than a two-byte length can express (65535). The route that stays
    // is the single 0 left by the empty route before it.
    EXPECT_EQ(cmd.relay, Bytes{0});
}

// Returning 0 with an empty frame means that there is no cancel request, which is not an error.
// The exchange test sends ACT 2 here although its own act is 5.
TEST(CmdWirelessRequest, OnlyTheExchangeTestHasACancelRequest) {
    Bytes frame{0x01};
    CmdEWLRU ewlru(kSerial);
    EXPECT_EQ(ewlru.BuildCancelRequest(15, frame), 0);
    EXPECT_TRUE(frame.empty());
    CmdEWSTW ewstw(kSerial);
    EXPECT_EQ(ewstw.BuildCancelRequest(15, frame), 0);
    EXPECT_TRUE(frame.empty());
    CmdEWLEX ewlex(kSerial);
    ewlex.act = 5;
    ASSERT_EQ(ewlex.BuildCancelRequest(15, frame), 0);
    TFrameAnswer sent;
    ParseTFrameResponse(frame, sent);
    EXPECT_EQ(ActOf(sent.params), "2");
}

// Phase 6 judges the first answer and phase 10 a polling answer, and the same status can mean
// different things: "0002/0000" passes as a first answer but fails as a polling answer with 4.
// PollAgain tells just that the status was "0004/0001", even where the answer is refused in phase
// 6, so the result of CheckResponse has to be looked at first.
TEST(CmdWirelessCheck, FirstAnswersNeedMinorZeroPollingAnswersDoneOrRunning) {
    struct Case {
        int phase;
        const char* status;
        int want;
        bool pollAgain;
    } cases[] = {
        {6, "0004/0000", 0, false},  {6, "0002/0000", 0, false},  {6, "0004/0001", 4, true},
        {10, "0004/0001", 0, true},  {10, "0004/0000", 0, false}, {10, "0002/0000", 4, false},
        {10, "0004/0002", 4, false}, {10, "0005/0000", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.phase) + " " + c.status);
        CmdEWLRU cmd(kSerial);
        cmd.params = Params({{"KEPT", "1"}});
        ASSERT_EQ(cmd.ParseResponse(4, Answer("EWLRU", Params({{"LEVEL", "abc"}}), c.status).frame),
                  0);
        EXPECT_EQ(cmd.CheckResponse(c.phase), c.want);
        EXPECT_EQ(cmd.PollAgain(), c.pollAgain);
        // The parsed values reach params only when the answer is accepted; a refused one leaves no
        // LEVEL behind.
        EXPECT_EQ(Value(cmd.params, "LEVEL"), c.want == 0 ? "abc" : "<absent>");
        EXPECT_EQ(cmd.PollIntervalMs(), 500);
    }
}

// Radio commands as the runner runs them, against a scripted link.
class CmdWirelessRun : public ::testing::Test {
  protected:
    // ACT of the sent requests in sending order, which shows the course of a run at a glance: "0"
    // starts, "1" polls, "2" cancels.
    std::vector<std::string> Acts() const {
        std::vector<std::string> acts;
        for (const auto& p : SentParams(rig_.link)) acts.push_back(ActOf(p));
        return acts;
    }
    paramtest::Rig rig_;
};

// The three answers are taken in turn: the start is accepted, the first poll finds the command
// running, the second finds it done. LEVEL comes from the last answer and may hold control bytes
// such as 0x01.
TEST_F(CmdWirelessRun, PollsEveryHalfSecondWhileRunningAndEndsWhenDone) {
    rig_.link.QueueReceipts({Answer("EWLRU", {}, "0004/0000"), Answer("EWLRU", {}, "0004/0001"),
                             Answer("EWLRU", Params({{"LEVEL", "\x01\x20\x21"}}), "0004/0000")});
    auto cmd = std::make_shared<CmdEWLRU>(kSerial);
    cmd->ch = 3;
    const auto start = std::chrono::steady_clock::now();
    rig_.Run(cmd);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), kCmdWirelessDone);
    EXPECT_EQ(Value(cmd->params, "LEVEL"), "\x01\x20\x21");
    EXPECT_EQ(Acts(), (std::vector<std::string>{"0", "1", "1"}));
    for (const auto& sent : SentParams(rig_.link)) EXPECT_EQ(Value(sent, "CH"), "3");
    // There is a pause before the first poll as well, hence two for three requests. Only the lower
    // bound is checked, so a slow machine cannot fail the test.
    EXPECT_GE(took, std::chrono::milliseconds(1000)) << "two pauses of 500 ms";
}

// "0004/0000" ends the command as a polling answer but not as a first answer, where it just says
// that the start was accepted.
TEST_F(CmdWirelessRun, EveryFirstAnswerIsFollowedByAtLeastOnePoll) {
    rig_.link.QueueReceipts({Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0000")});
    auto cmd = std::make_shared<CmdEWSTW>(kSerial);
    cmd->block = Bytes(64, 0x5A);
    rig_.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(Acts(), (std::vector<std::string>{"0", "1"}));
    // The polling request carries the block as well.
    const auto sent = SentParams(rig_.link);
    // 0x5A is the letter Z, so the 64 raw bytes of the block compare equal to this text.
    EXPECT_EQ(Value(sent[1], "DATA"), std::string(64, 'Z'));
    EXPECT_EQ(Value(sent[1], "FORMAT"), "0");
}

// The judgement is the first half of the status times 10000 plus the second half: "0004/0002"
// gives 40002. The phase left in the command tells which answer was refused, 6 for the first and
// 10 for a polling answer.
TEST_F(CmdWirelessRun, RefusedAnswersFailInTheirPhase) {
    struct Case {
        const char* first;
        const char* poll;  // nullptr: not polled
        short phase;
        int judgement;
    } cases[] = {
        {"0004/0001", nullptr, 6, 40001},
        {"0004/0000", "0002/0000", 10, 20000},
        {"0004/0000", "0004/0002", 10, 40002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // A rig of its own for each case keeps the sent requests and queued answers of one case
        // out of the next.
        paramtest::Rig rig;
        rig.link.QueueReceipts({Answer("EWLRU", {}, c.first)});
        if (c.poll) rig.link.QueueReceipts({Answer("EWLRU", {}, c.poll)});
        auto cmd = std::make_shared<CmdEWLRU>(kSerial);
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, c.phase);
        EXPECT_EQ(CmdJudgement(*cmd), c.judgement);
        EXPECT_EQ(rig.link.sent().size(), c.poll ? 2u : 1u) << "no retries: retries is 0";
    }
}

TEST_F(CmdWirelessRun, CancelWhileTheExchangeTestPollsSendsAct2) {
    rig_.link.QueueReceipts({Answer("EWLEX", {}, "0004/0000"), Answer("EWLEX", {}, "0004/0001"),
                             Answer("EWLEX", {}, "0004/0000")});
    // The cancel comes while the first polling answer is on its way.
    rig_.link.OnRecv([this](int receives) {
        // Receive 1 brings the first answer and receive 2 the first polling answer. That answer
        // says "running", so without the flag another ACT 1 would follow.
        if (receives == 2) rig_.run.cancelRequested = true;
    });
    auto cmd = std::make_shared<CmdEWLEX>(kSerial);
    cmd->num = 4;
    rig_.Run(cmd);
    // A cancelled run stays in phase 7, the one that builds polling requests, and does not reach
    // kCmdPhaseDone even though the cancel was answered.
    EXPECT_EQ(cmd->phase, 7);
    EXPECT_EQ(Acts(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Value(SentParams(rig_.link)[2], "NUM"), "4");
}

// Same cancel as above, but this command builds an empty cancel frame, so the run ends without a
// third request.
TEST_F(CmdWirelessRun, CancelWhileTheUnitTestPollsSendsNothingMore) {
    rig_.link.QueueReceipts({Answer("EWLRU", {}, "0004/0000"), Answer("EWLRU", {}, "0004/0001")});
    rig_.link.OnRecv([this](int receives) {
        if (receives == 2) rig_.run.cancelRequested = true;
    });
    auto cmd = std::make_shared<CmdEWLRU>(kSerial);
    rig_.Run(cmd);
    EXPECT_EQ(cmd->phase, 7);
    EXPECT_EQ(Acts(), (std::vector<std::string>{"0", "1"}));
}

}  // namespace
