// The verifying settings commands run by the command runner through the real link library
// against a simulated base unit and remote unit: confirmed at once, confirmed after re-reads,
// never confirmed, and a read-back the base unit refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CmdEISETValid.h"
#include "CmdEWSTWValid.h"
#include "CmdRunner.h"
#include "SimBaseUnitTest.h"
#include "TestCommands.h"
#include "VerifiedTestBlocks.h"
#include "nqsim/VerifiedRemote.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using verifytest::ChangingBlock;
using verifytest::UnitBlock;

constexpr std::uint32_t kSerialTC = 0x00C20005;  // 'a', thermocouple module below
constexpr std::uint32_t kSerialB = 0x00BC0102;   // '^'

// Short rounds, and a clock that moves on by tickStep ms at every reading: with 4000 the first
// read and two re-reads fit into the 10 s, however slowly the machine runs.
CmdVerifyTimings Quick(std::uint32_t tickStep = 0) {
    auto now = std::make_shared<std::uint32_t>(0);
    CmdVerifyTimings t;
    t.pollIntervalMs = 10;
    t.tick = [now, tickStep] { return std::exchange(*now, *now + tickStep); };
    return t;
}

struct Outcome {
    short phase;
    int judgement;
};

class CmdVerifiedUsb : public SimBaseUnitTest {
  protected:
    // "NAME ACT" of each request the unit received.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const auto& r : unit_.requests())
            out.push_back(r.name + " " + cmdtest::ActOf(r.params));
        return out;
    }
    std::shared_ptr<CmdEWSTWValid> Ewstw(CmdVerifyTimings timings = Quick()) const {
        auto cmd = std::make_shared<CmdEWSTWValid>(Handle());
        cmd->id = {'G', 'R', 'O', 'U', 'P', '#', '#', '#'};
        cmd->num = 1;
        cmd->block = ChangingBlock();
        cmd->verify = true;
        cmd->timings = std::move(timings);
        return cmd;
    }
    std::shared_ptr<CmdEISETValid> Eiset(CmdVerifyTimings timings = Quick()) const {
        auto cmd = std::make_shared<CmdEISETValid>(Handle());
        cmd->SetAct(0);
        cmd->SetData(ChangingBlock());
        cmd->timings = std::move(timings);
        return cmd;
    }
};

TEST_F(CmdVerifiedUsb, RadioWriteConfirmedAtOnce) {
    nqsim::VerifiedRemote remote(unit_, {.block = UnitBlock(kSerialTC, 161), .runningPolls = 1});
    auto cmd = Ewstw();
    RunCmds1(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), kCmdWirelessDone);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"EWSTW 0", "EWSTW 1", "EWSTW 1", "EWSTR 0",
                                                    "EWSTR 1", "EWSTR 1"}));
    EXPECT_EQ(remote.writes(), 1);
    EXPECT_EQ(remote.reads(), 1);
    ASSERT_EQ(cmd->readBlock.size(), 64u);
    EXPECT_EQ(cmd->readBlock[16], 1);
    EXPECT_EQ(cmd->readBlock[52], 'T');  // the unit's own block, not ours
    EXPECT_EQ(remote.block()[0], 60);
}

TEST_F(CmdVerifiedUsb, RadioWriteConfirmedAfterReReads) {
    nqsim::VerifiedRemote remote(unit_, {.block = UnitBlock(kSerialTC, 162), .lateReads = 2});
    auto cmd = Ewstw();
    RunCmds1(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), kCmdWirelessDone);
    EXPECT_EQ(remote.reads(), 3);
    EXPECT_EQ(cmd->readBlock[16], 1);
    const auto requests = Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "EWSTR 0"), 3);
}

TEST_F(CmdVerifiedUsb, RadioWriteNeverConfirmedFails) {
    nqsim::VerifiedRemote remote(
        unit_,
        {.block = UnitBlock(kSerialTC, 161), .runningPolls = 0, .lateReads = nqsim::kNeverApplies});
    auto cmd = Ewstw(Quick(4000));
    auto next = std::make_shared<CmdBase>("RUINF", Handle(), 0);
    RunCmds2(cmd, next);
    EXPECT_EQ(cmd->phase, 7);
    EXPECT_EQ(cmd->statusMinor, kCmdVerifyNotConfirmed);
    EXPECT_EQ(CmdJudgement(*cmd), 2000);
    EXPECT_EQ(remote.reads(), 3);
    EXPECT_EQ(cmd->readBlock[16], 0);
    EXPECT_EQ(next->phase, kCmdPhaseDone);  // not stop-on-failure: the list goes on
}

TEST_F(CmdVerifiedUsb, RadioWriteOfAnotherModelIsReadOnce) {
    nqsim::VerifiedRemote remote(unit_, {.block = UnitBlock(kSerialB, 0), .lateReads = 5});
    auto cmd = Ewstw();
    RunCmds1(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(remote.reads(), 1);
    EXPECT_EQ(cmd->readBlock[16], 0);  // it shows the old value, and nobody waits for it
}

TEST_F(CmdVerifiedUsb, PlacedUnitWriteConfirmedAtOnceAfterReReadsOrNever) {
    struct Case {
        int lateReads;
        Outcome want;
        int reads;
    } cases[] = {{0, {kCmdPhaseDone, 50000}, 1},
                 {2, {kCmdPhaseDone, 50000}, 3},
                 {nqsim::kNeverApplies, {7, 2000}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateReads);
        nqsim::VerifiedRemote remote(
            unit_, {.block = UnitBlock(kSerialTC, 162), .lateReads = c.lateReads});
        unit_.clearRequests();
        auto cmd = Eiset(Quick(4000));
        RunCmds1(cmd);
        EXPECT_EQ(cmd->phase, c.want.phase);
        EXPECT_EQ(CmdJudgement(*cmd), c.want.judgement);
        EXPECT_EQ(remote.reads(), c.reads);
        EXPECT_EQ(remote.writes(), 1);
        EXPECT_EQ(Requests().front(), "EISET 0");
    }
}

TEST_F(CmdVerifiedUsb, RefusedReadBackFailsTheCommand) {
    nqsim::VerifiedRemote remote(unit_,
                                 {.block = UnitBlock(kSerialB, 0), .readStatus = "0005/0003"});
    auto cmd = Eiset();
    RunCmds1(cmd);
    EXPECT_EQ(cmd->phase, 10);
    EXPECT_EQ(CmdJudgement(*cmd), 50003);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"EISET 0", "EISET 1"}));
}

}  // namespace
