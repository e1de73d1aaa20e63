// The verifying settings commands through the real runner against a scripted link: what each
// state sends, when they read back and re-read, the 10-second limit and the failures.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CmdEISETValid.h"
#include "CmdEWSTWValid.h"
#include "CmdException.h"
#include "ParamCmdRig.h"
#include "TestCommands.h"
#include "VerifiedTestBlocks.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using cmdtest::ActOf;
using cmdtest::Receipt;
using paramtest::Answer;
using verifytest::ChangingBlock;
using verifytest::UnitBlock;

// Each run queues its receipts first, builds a command with Ewstw or Eiset, lets a new rig drive
// it, then checks the phase, the judgement and the frames sent. EWSTW takes a start and at least
// one poll with ACT 1, for the write and again for every read-back, while EISET takes one exchange
// for the write and one for each read. A stepped tick replaces the clock, so the ten-second limit
// is reached without waiting. The last tests call BuildRequest, the re-read rule and the limit
// check directly, with no link.
constexpr int kSerial = 0x2A0012AB;
// The letter is the upper half shifted right by one: 0x00C2 gives 0x61, 'a', and 0x00BC gives
// 0x5E, '^'. Bit 16 falls out in that shift, so tests can set it for the Bluetooth variant and
// keep the same letter.
constexpr std::uint32_t kSerialA = 0x00C20005;  // 'a', module letter of the KVX-848
constexpr std::uint32_t kSerialB = 0x00BC0102;  // '^'

Receipt WithData(const std::string& name, const Bytes& data, const char* status) {
    return Answer(name, {{"DATA", data}}, status);
}

// "NAME ACT" of each request sent.
std::vector<std::string> Sent(const cmdtest::FakeLink& link) {
    std::vector<std::string> out;
    for (const auto& frame : link.sent()) {
        TFrameAnswer parsed;
        // Requests are read with the response parser, which yields the name and parameters needed
        // here.
        ParseTFrameResponse(frame, parsed);
        out.push_back(parsed.name + " " + ActOf(parsed.params));
    }
    return out;
}

std::vector<TFrameParams> SentParams(const cmdtest::FakeLink& link) {
    return paramtest::SentParams(link);
}

// A tick that moves on by step at every reading, from 0.
CmdVerifyTimings SteppingTimings(std::uint32_t step) {
    // The counter is shared because copying the tick function must not fork the time: every copy
    // advances the same value. A step of 0 freezes the clock, so the limit can't pass.
    auto now = std::make_shared<std::uint32_t>(0);
    CmdVerifyTimings t;
    t.pollIntervalMs = 1;
    t.tick = [now, step] {
        // Returns the value before the step, so the first reading is 0 and step 3000 gives 0,
        // 3000, 6000 and so on.
        const std::uint32_t v = *now;
        *now += step;
        return v;
    };
    return t;
}

// Builds a radio write with a frozen clock. Tests that need time to pass replace timings before
// the run.
std::shared_ptr<CmdEWSTWValid> Ewstw(bool verify, Bytes block = ChangingBlock()) {
    auto cmd = std::make_shared<CmdEWSTWValid>(kSerial);
    cmd->id = {'G', 'R', 'O', 'U', 'P', '#', '#', '#'};
    cmd->num = 2;
    cmd->ch = 3;
    cmd->format = 1;
    cmd->block = std::move(block);
    cmd->verify = verify;
    cmd->timings = SteppingTimings(0);
    return cmd;
}

std::shared_ptr<CmdEISETValid> Eiset(Bytes block = ChangingBlock()) {
    auto cmd = std::make_shared<CmdEISETValid>(kSerial);
    // ACT 0 marks the write; the read-backs go out with ACT 1.
    cmd->SetAct(0);
    cmd->SetData(block);
    cmd->timings = SteppingTimings(0);
    return cmd;
}

TEST(CmdEWSTWValidTest, WithoutVerifyTheWriteIsPolledToItsEndAndNothingIsRead) {
    paramtest::Rig rig;
    // The first receipt accepts the start, 0004/0001 means the operation is still running and
    // leads to another poll, and the last 0004/0000 ends it.
    rig.link.QueueReceipts({Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0001"),
                            Answer("EWSTW", {}, "0004/0000")});
    auto cmd = Ewstw(false);
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), kCmdWirelessDone);
    EXPECT_EQ(Sent(rig.link), (std::vector<std::string>{"EWSTW 0", "EWSTW 1", "EWSTW 1"}));
    // Polls carry the full block and addressing as well, not just the start.
    for (const TFrameParams& p : SentParams(rig.link)) {
        EXPECT_EQ(p.at("DATA"), ChangingBlock());
        EXPECT_EQ(p.at("FORMAT"), (Bytes{'1'}));
        EXPECT_EQ(p.at("NUM"), (Bytes{'2'}));
    }
    EXPECT_EQ(cmd->state, CmdEWSTWValid::kWritten);
}

TEST(CmdEWSTWValidTest, VerifyReadsBackOnlyWhenTheBlockChangesTheLateSetting) {
    struct Case {
        bool verify;
        std::uint8_t flags;
        // 0x10 is the flag that matters and 0xEF is every other bit, so only the first case reads
        // back: two write frames, then a read start and two polls, 5 in all.
        std::size_t requests;
    } cases[] = {{true, 0x10, 5}, {true, 0xEF, 2}, {false, 0x10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.verify << " " << int(c.flags));
        paramtest::Rig rig;
        const Bytes unit = UnitBlock(kSerialB, 0, 1);
        // The same five receipts serve all cases; where nothing is read back, the last three stay
        // unused.
        rig.link.QueueReceipts({Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0000"),
                                Answer("EWSTR", {}, "0004/0000"), Answer("EWSTR", {}, "0004/0001"),
                                WithData("EWSTR", unit, "0004/0000")});
        Bytes block = ChangingBlock();
        block[30] = c.flags;
        auto cmd = Ewstw(c.verify, block);
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, kCmdPhaseDone);
        EXPECT_EQ(CmdJudgement(*cmd), kCmdWirelessDone);
        const auto sent = Sent(rig.link);
        // Must stop the test on a mismatch, since the read's parameters are taken by index below.
        ASSERT_EQ(sent.size(), c.requests);
        if (c.requests == 2) continue;
        EXPECT_EQ(sent, (std::vector<std::string>{"EWSTW 0", "EWSTW 1", "EWSTR 0", "EWSTR 1",
                                                  "EWSTR 1"}));
        // The read carries the radio addressing alone.
        const TFrameParams read = SentParams(rig.link)[2];
        EXPECT_EQ(read.count("DATA"), 0u);
        EXPECT_EQ(read.count("FORMAT"), 0u);
        EXPECT_EQ(read.at("ID"), cmd->id);
        EXPECT_EQ(read.at("NUM"), (Bytes{'2'}));
        EXPECT_EQ(cmd->readBlock, unit);
        EXPECT_EQ(cmd->state, CmdEWSTWValid::kReadBack);
    }
}

TEST(CmdEWSTWValidTest, LateUnitIsReReadUntilItShowsTheChange) {
    paramtest::Rig rig;
    const Bytes old = UnitBlock(kSerialA, 162, 0);
    const Bytes taken = UnitBlock(kSerialA, 162, 1);
    // After the write's pair come three reads of two receipts each: two still show the old value
    // and the third shows the change, which ends the command.
    rig.link.QueueReceipts({Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0000"),
                            Answer("EWSTR", {}, "0004/0000"), WithData("EWSTR", old, "0004/0000"),
                            Answer("EWSTR", {}, "0004/0000"), WithData("EWSTR", old, "0004/0000"),
                            Answer("EWSTR", {}, "0004/0000"),
                            WithData("EWSTR", taken, "0004/0000")});
    auto cmd = Ewstw(true);
    cmd->act = 4;  // every start of a radio operation carries the user's ACT
    cmd->timings = SteppingTimings(3000);
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(Sent(rig.link),
              (std::vector<std::string>{"EWSTW 4", "EWSTW 1", "EWSTR 4", "EWSTR 1", "EWSTR 4",
                                        "EWSTR 1", "EWSTR 4", "EWSTR 1"}));
    EXPECT_EQ(cmd->readBlock, taken);
}

TEST(CmdEWSTWValidTest, UnitThatNeverShowsTheChangeFailsAfterTenSeconds) {
    paramtest::Rig rig;
    const Bytes old = UnitBlock(kSerialA | 0x10000, 161, 0);  // Bluetooth variant, TC module
    rig.link.QueueReceipts({Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0000")});
    // Ten reads are queued although only four are used, so it is the time limit that ends the run
    // and not an empty queue.
    for (int i = 0; i < 10; ++i)
        rig.link.QueueReceipts(
            {Answer("EWSTR", {}, "0004/0000"), WithData("EWSTR", old, "0004/0000")});
    auto cmd = Ewstw(true);
    // Ticks 0 (first read), then 3000, 6000, 9000 (re-reads), 12000: past the limit.
    cmd->timings = SteppingTimings(3000);
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, 7);
    // Major 0 sets this failure apart from a unit's own status: the judgement is then the bare
    // 2000, whereas 0005/0003 from a unit gives 50003.
    EXPECT_EQ(cmd->statusMajor, 0);
    EXPECT_EQ(cmd->statusMinor, kCmdVerifyNotConfirmed);
    EXPECT_EQ(CmdJudgement(*cmd), 2000);
    EXPECT_EQ(Sent(rig.link).size(), 2u + 2u * 4u);
}

TEST(CmdEWSTWValidTest, RefusedAnswersFailWhereTheyCame) {
    // The same 0004/0001 that means "still running" on a poll is a refusal on a start. Only a
    // refused write start ends in phase 6; later refusals, including that of the read's start, end
    // in phase 10.
    struct Case {
        const char* what;
        std::vector<Receipt> receipts;
        short phase;
    } cases[] = {
        {"write not accepted", {Answer("EWSTW", {}, "0004/0001")}, 6},
        {"write failed", {Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0002/0000")}, 10},
        {"read not started",
         {Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0000"),
          Answer("EWSTR", {}, "0004/0003")},
         10},
        {"read failed",
         {Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0000"),
          Answer("EWSTR", {}, "0004/0000"), Answer("EWSTR", {}, "0004/0002")},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paramtest::Rig rig;
        rig.link.QueueReceipts(c.receipts);
        auto cmd = Ewstw(true);
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, c.phase);
        // As many requests as receipts proves that nothing more is sent after the refusal.
        EXPECT_EQ(Sent(rig.link).size(), c.receipts.size());
    }
}

TEST(CmdEWSTWValidTest, ReadWhoseFirstAnswerIsLostIsStartedAgain) {
    paramtest::Rig rig;
    const Bytes unit = UnitBlock(kSerialB, 0, 1);
    // The timeout takes the place of the read's first answer. The command can't know whether the
    // read began, so it repeats ACT 0 before polling with ACT 1.
    rig.link.QueueReceipts({Answer("EWSTW", {}, "0004/0000"), Answer("EWSTW", {}, "0004/0000"),
                            cmdtest::Code(kCmdLinkTimeout), Answer("EWSTR", {}, "0004/0000"),
                            WithData("EWSTR", unit, "0004/0000")});
    auto cmd = Ewstw(true);
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(Sent(rig.link),
              (std::vector<std::string>{"EWSTW 0", "EWSTW 1", "EWSTR 0", "EWSTR 0", "EWSTR 1"}));
    EXPECT_EQ(cmd->readBlock, unit);
}

TEST(CmdEISETValidTest, EveryWriteIsReadBackOnceWhateverVerifySays) {
    // Unlike EWSTW, this command ignores verify: both values must give the same two frames.
    for (bool verify : {false, true}) {
        SCOPED_TRACE(verify);
        paramtest::Rig rig;
        const Bytes unit = UnitBlock(kSerialB, 0, 1);
        rig.link.QueueReceipts(
            {WithData("EISET", unit, "0005/0000"), WithData("EISET", unit, "0005/0000")});
        auto cmd = Eiset();
        cmd->verify = verify;
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, kCmdPhaseDone);
        EXPECT_EQ(CmdJudgement(*cmd), 50000);
        EXPECT_EQ(Sent(rig.link), (std::vector<std::string>{"EISET 0", "EISET 1"}));
        const auto sent = SentParams(rig.link);
        EXPECT_EQ(sent[0].at("DATA"), ChangingBlock());
        // The read-back goes out with what the write's answer left, less its STATUS.
        EXPECT_EQ(sent[1].count("STATUS"), 0u);
        EXPECT_EQ(sent[1].at("DATA"), unit);
        // The write's answer replaces DATA in the parameters, so the block that was written
        // survives only in sentBlock, for comparison with what is read.
        EXPECT_EQ(cmd->sentBlock, ChangingBlock());
        EXPECT_EQ(cmd->readBlock, unit);
    }
}

TEST(CmdEISETValidTest, LateUnitIsReReadAndOneThatNeverShowsTheChangeFails) {
    const Bytes old = UnitBlock(kSerialA, 161, 0);
    const Bytes taken = UnitBlock(kSerialA, 161, 1);
    {
        paramtest::Rig rig;
        // The write's answer, the first read and one re-read show the old value; the second
        // re-read shows the change. That makes four frames, with the tick at 0, 3000 and 6000,
        // inside the limit.
        rig.link.QueueReceipts(
            {WithData("EISET", old, "0005/0000"), WithData("EISET", old, "0005/0000"),
             WithData("EISET", old, "0005/0000"), WithData("EISET", taken, "0005/0000")});
        auto cmd = Eiset();
        cmd->timings = SteppingTimings(3000);
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, kCmdPhaseDone);
        EXPECT_EQ(Sent(rig.link),
                  (std::vector<std::string>{"EISET 0", "EISET 1", "EISET 1", "EISET 1"}));
        EXPECT_EQ(cmd->readBlock, taken);
    }
    {
        paramtest::Rig rig;
        for (int i = 0; i < 10; ++i) rig.link.QueueReceipts({WithData("EISET", old, "0005/0000")});
        auto cmd = Eiset();
        cmd->timings = SteppingTimings(3000);
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, 7);
        EXPECT_EQ(CmdJudgement(*cmd), 2000);
        EXPECT_EQ(Sent(rig.link).size(), 5u);  // the write and four reads
    }
}

TEST(CmdEISETValidTest, RefusedReadBackFailsTheCommandInItsPollingCheck) {
    paramtest::Rig rig;
    // The write is accepted and the read-back refused, so the judgement comes from the second
    // status: 0005/0003 gives 50003.
    rig.link.QueueReceipts({Answer("EISET", {}, "0005/0000"), Answer("EISET", {}, "0005/0003")});
    auto cmd = Eiset();
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, 10);
    EXPECT_EQ(CmdJudgement(*cmd), 50003);
}

TEST(CmdVerifiedStateTest, StatesWithoutARequestBuildNothing) {
    for (int state : {1, 4, 6, -1}) {
        SCOPED_TRACE(state);
        CmdEISETValid cmd(kSerial);
        cmd.state = state;
        // The frame starts non-empty so that the check below proves BuildRequest clears it when it
        // fails.
        Bytes frame{1};
        EXPECT_NE(cmd.BuildRequest(7, frame), 0);
        EXPECT_TRUE(frame.empty());
    }
    for (int state : {6, -1}) {
        SCOPED_TRACE(state);
        CmdEWSTWValid cmd(kSerial);
        cmd.state = state;
        Bytes frame{1};
        EXPECT_NE(cmd.BuildRequest(7, frame), 0);
        EXPECT_TRUE(frame.empty());
    }
}

TEST(CmdVerifyTest, ReReadOnlyForLateModulesThatDoNotShowTheChange) {
    // A re-read needs all of these together: the flag 0x10 in the written block, the letter 'a' in
    // the serial, input 161 or 162, and a shown value that is still old. The last four rows each
    // break one condition.
    struct Case {
        const char* what;
        std::uint32_t serial;
        std::uint8_t input, shown, flags;
        bool reRead;
    } cases[] = {
        {"TC module, old value", kSerialA, 161, 0, 0x10, true},
        {"Pt module, Bluetooth", kSerialA | 0x10000, 162, 0, 0x10, true},
        {"shows the change", kSerialA, 162, 1, 0x10, false},
        {"voltage module", kSerialA, 164, 0, 0x10, false},
        {"no change flag", kSerialA, 161, 0, 0xEF, false},
        {"other model", kSerialB, 161, 0, 0x10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes written = ChangingBlock();
        written[30] = c.flags;
        EXPECT_EQ(SettingsBlockNeedsReRead(written, UnitBlock(c.serial, c.input, c.shown)),
                  c.reRead);
    }
    const Bytes old = UnitBlock(kSerialA, 161, 0);
    // A unit block one byte short is not judged, so it asks for no re-read.
    EXPECT_FALSE(SettingsBlockNeedsReRead(ChangingBlock(), Bytes(old.begin(), old.end() - 1)));
    // 31 bytes reach just as far as the flag at index 30, which is set here, yet such a short
    // written block must give false too.
    EXPECT_FALSE(SettingsBlockNeedsReRead(Bytes(31, 0x10), old));
}

TEST(CmdVerifyTest, LimitIsMoreThanTenSecondsAcrossTheTickWrap) {
    // The limit is strict: 10000 ms is still inside, 10001 is past. The difference is taken in
    // unsigned 32 bits, so a wrap does no harm: from 0xFFFFF000 to 0x1000 is 0x2000, 8192 ms, and
    // to 0x2711 is 0x3711, 14097 ms.
    struct Case {
        std::uint32_t start, now;
        bool passed;
    } cases[] = {{0, 10000, false},
                 {0, 10001, true},
                 {0xFFFFF000u, 0x00001000u, false},
                 {0xFFFFF000u, 0x00002711u, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        CmdVerifyTimings t;
        t.tick = [&] { return c.now; };
        EXPECT_EQ(CmdVerifyLimitPassed(t, c.start), c.passed);
    }
}

}  // namespace
