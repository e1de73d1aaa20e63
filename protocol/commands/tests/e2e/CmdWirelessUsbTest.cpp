// The radio commands run by the command runner through the real link library, against a
// simulated base unit whose radio operations run on for a number of polls.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "CmdRunner.h"
#include "CmdWireless.h"
#include "FakeLink.h"
#include "SimBaseUnitTest.h"
#include "TestCommands.h"
#include "TextHelpers.h"
#include "nqsim/WirelessRadio.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using cmdtest::Notice;

class CmdWirelessUsb : public SimBaseUnitTest {
  protected:
    // Collects the ACT of each recorded request in order of arrival, whichever command sent it, so
    // the last entry shows how the run ended.
    std::vector<std::string> Acts() const {
        std::vector<std::string> acts;
        for (const auto& r : unit_.requests()) acts.push_back(cmdtest::ActOf(r.params));
        return acts;
    }

    // Built after the inherited unit_ and destroyed before it, so the reference it holds stays
    // valid throughout.
    nqsim::WirelessRadio radio_{unit_};
};

TEST_F(CmdWirelessUsb, SettingsBlockGoesOutAndIsPolledUntilTheUnitTookIt) {
    // Two polls answer "still running" and a third brings the result, so the acts below are one
    // start (0) and three polls (1).
    radio_.setPlan("EWSTW", {.runningPolls = 2});
    auto cmd = std::make_shared<CmdEWSTW>(Handle());
    cmd->id = {'G', 'R', 'O', 'U', 'P', '#', '#', '#'};
    cmd->num = 1;
    cmd->ch = 2;
    cmd->block = Bytes(64, 0);
    cmd->block[16] = 1;
    RunCmds1(cmd);

    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), kCmdWirelessDone);
    EXPECT_EQ(Acts(), (std::vector<std::string>{"0", "1", "1", "1"}));
    const auto ops = radio_.operations();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_TRUE(ops[0].finished);
    EXPECT_EQ(ops[0].start.at("DATA"), cmd->block);
    EXPECT_EQ(ops[0].start.at("ID"), cmd->id);
    // With no relay set, RELAY still goes out as a single zero byte, while BAND is left out
    // altogether.
    EXPECT_EQ(ops[0].start.at("RELAY"), Bytes{0});
    EXPECT_EQ(ops[0].start.count("BAND"), 0u);
}

TEST_F(CmdWirelessUsb, LinkTestReadsTheLevelsOfTheOutcome) {
    const Bytes levels = {0x00, 0x41, 0x3C, 0x01, 0x2F, 0x33};
    radio_.setPlan("EWLRU", {.runningPolls = 1, .result = {{"LEVEL", levels}}});
    auto cmd = std::make_shared<CmdEWLRU>(Handle());
    ASSERT_EQ(cmd->SetRelay({0x01, 0x05}), 0);
    RunCmds1(cmd);

    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    Bytes level;
    ASSERT_EQ(cmd->GetParam("LEVEL", level), 0);
    EXPECT_EQ(level, levels);
    EXPECT_EQ(radio_.operations().at(0).start.at("RELAY"), (Bytes{0x01, 0x05}));
}

TEST_F(CmdWirelessUsb, UnitThatDoesNotAnswerFailsThePollingCheckAndTheListGoesOn) {
    // The first poll already carries the failure: "0004/0002" gives 4 * 10000 + 2 = 40002 as the
    // judgement, and phase 10 marks the check of a polling answer rather than of the first one.
    radio_.setPlan("EWLRU", {.runningPolls = 0, .doneStatus = "0004/0002"});
    auto cmd = std::make_shared<CmdEWLRU>(Handle());
    auto next = std::make_shared<CmdBase>("RUINF", Handle(), 0);
    RunCmds2(cmd, next);
    EXPECT_EQ(cmd->phase, 10);
    EXPECT_EQ(CmdJudgement(*cmd), 40002);
    EXPECT_EQ(next->phase, kCmdPhaseDone);
}

TEST_F(CmdWirelessUsb, CancelStopsTheExchangeTestInTheBaseUnit) {
    // Far more polls than the test waits for, so the operation cannot finish by itself before the
    // cancel.
    radio_.setPlan("EWLEX", {.runningPolls = 1000});
    auto cmd = std::make_shared<CmdEWLEX>(Handle());
    auto after = std::make_shared<CmdBase>("RUINF", Handle(), 0);
    // Declared before the run that points to it, so it is destroyed after that run.
    cmdtest::PumpedWindow window;
    CmdThreadParam run;
    run.notifyWindow = &window;
    run.AddCommand(cmd);
    run.AddCommand(after);
    ASSERT_TRUE(run.Start());
    // Without this wait the cancel could come before the start request, and there would be no
    // operation to stop.
    ASSERT_TRUE(unit_.waitForRepliesDone(2, 10s));  // started and polled once
    run.cancelRequested = true;
    window.RunToEnd(run);

    EXPECT_EQ(cmd->phase, 7);
    // Phase 0 means the second command was never begun: a cancel ends the whole list, unlike the
    // failure in the test above.
    EXPECT_EQ(after->phase, 0);
    const auto ops = radio_.operations();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_TRUE(ops[0].cancelled);
    // ACT 2 is the request that ends the operation inside the unit; without it the unit would go
    // on running.
    EXPECT_EQ(Acts().back(), "2");
    // One done notice for the cancelled command, none for the command that never ran, then the end
    // of the run.
    EXPECT_EQ(window.received(),
              (std::vector<Notice>{{CmdDoneMessage, &run, 0}, {CmdRunEndMessage, &run, 0}}));
}

}  // namespace
