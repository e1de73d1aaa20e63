// The runner through the real link library against a simulated network base unit on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "CmdRunner.h"
#include "FakeLink.h"
#include "TestCommands.h"
#include "nqsim/NetBaseUnit.h"

namespace {

using namespace std::chrono_literals;
using cmdtest::Notice;
using cmdtest::QuickCmd;
using nqsim::NetBaseUnit;

constexpr const char* kPassword = "unit-secret";

// The text holds two numbers that CmdJudgement joins into one: "0004/0001" is judged as 40001,
// which RadioCmd takes as still running.
nqsim::Reply StatusReply(const char* status) {
    return {.params = {{"STATUS", nqsim::Text(status)}}};
}

std::string ActOf(const nqsim::Request& r) {
    return cmdtest::ActOf(r.params);
}

// The members are destroyed in reverse order, so the runner goes first, ahead of the window it
// notifies and the unit it talks to. Keep run_ last.
class CmdRunnerLan : public ::testing::Test {
protected:
    // A command for the network unit; the LAN open gives it its handle.
    template <class C>
    std::shared_ptr<C> Lan(std::shared_ptr<C> cmd) {
        cmd->lanHost = NetBaseUnit::host();
        cmd->lanPort = unit_.port();
        // A test that needs a wrong password overwrites this one after At() returns and before the
        // run starts.
        cmd->lanPassword = kPassword;
        return cmd;
    }
    std::shared_ptr<QuickCmd> At(const char* name) {
        return Lan(std::make_shared<QuickCmd>(name, 0));
    }
    void SetUp() override {
        run_.notifyWindow = &window_;
        // Shortens the runner's LAN open pause so that a test with many login tries stays quick.
        run_.timings.lanOpenPause = 1ms;
    }
    Notice Done(std::intptr_t i) { return {CmdDoneMessage, &run_, i}; }
    // n is 0 when the commands succeed and also when the run is cancelled; the tests with one
    // failing command expect 1.
    Notice End(std::intptr_t n) { return {CmdRunEndMessage, &run_, n}; }
    void RunAll() {
        ASSERT_TRUE(run_.Start());
        window_.RunToEnd(run_);
    }

    NetBaseUnit unit_{{.serial = 0x2A0012AB, .password = kPassword}};
    cmdtest::PumpedWindow window_;
    CmdThreadParam run_;
};

TEST_F(CmdRunnerLan, SeveralCommandsShareOneLoggedInConnection) {
    auto info = At("RUINF");
    auto time = At("RDTIM");
    auto sets = At("RSETF");
    run_.AddCommand(info);
    run_.AddCommand(time);
    run_.AddCommand(sets);
    RunAll();

    for (const auto& cmd : {info, time, sets}) {
        EXPECT_EQ(cmd->phase, kCmdPhaseDone) << cmd->name;
        // The handles start at 0, so equal values of at least 1 show that the one open gave its
        // handle to the three commands.
        EXPECT_EQ(cmd->handle, info->handle) << cmd->name;
    }
    EXPECT_GE(info->handle, 1);
    unsigned serial = 0;
    EXPECT_EQ(GetParamSerial(*info, serial), 0);
    EXPECT_EQ(serial, 0x2A0012ABu);
    EXPECT_EQ(unit_.connectionsAccepted(), 1u);
    // The login is recorded apart from the requests: three commands give three requests and one
    // login attempt.
    EXPECT_EQ(unit_.requests().size(), 3u);
    ASSERT_EQ(unit_.loginAttempts().size(), 1u);
    EXPECT_TRUE(unit_.loginAttempts()[0].accepted);
    // The unit notices the closed connection in its own time, hence a wait instead of a direct
    // check.
    EXPECT_TRUE(unit_.waitForOpenConnections(0, 5s)) << "the link is closed at the end";
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), Done(1), Done(2), End(0)}));
}

TEST_F(CmdRunnerLan, ARefusedLoginFailsTheCommandAfterTwelveTriesAndTheRunGoesOn) {
    auto wrong = At("RUINF");
    wrong->lanPassword = "not-it";
    auto right = At("RUINF");
    run_.AddCommand(wrong);
    run_.AddCommand(right);
    RunAll();

    // The failed open leaves the command in phase 1, before any request is sent. It still gets its
    // Done notice, unlike a command whose line is cut.
    EXPECT_EQ(wrong->phase, 1);
    EXPECT_EQ(wrong->statusMinor, 1029);
    EXPECT_EQ(right->phase, kCmdPhaseDone);
    const auto attempts = unit_.loginAttempts();
    // Twelve refused tries for the first command and one accepted for the second make 13.
    ASSERT_EQ(attempts.size(), 13u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_FALSE(attempts[i].accepted);
    EXPECT_TRUE(attempts.back().accepted);
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), Done(1), End(1)}));
}

TEST_F(CmdRunnerLan, ALineCutDuringAReceiveEndsTheRunWithoutANoticeForIt) {
    auto first = At("RUINF");
    auto cut = At("RSETF");
    auto never = At("EBSTS");
    cut->retries = 2;
    // Faults are used up one per request, in order. The empty one lets the first command's answer
    // through, so the cut after six bytes hits the second.
    unit_.queueFault({});
    unit_.queueFault({.cutAfter = 6});
    run_.AddCommand(first);
    run_.AddCommand(cut);
    run_.AddCommand(never);
    RunAll();

    EXPECT_EQ(first->phase, kCmdPhaseDone);
    EXPECT_EQ(cut->phase, 4);
    EXPECT_EQ(cut->statusMinor, 1028);
    EXPECT_EQ(never->phase, 0);
    // One request for each of the first two commands: the two retries allowed above are not used
    // once the connection is lost.
    EXPECT_EQ(unit_.requests().size(), 2u);
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), End(1)}));
}

TEST_F(CmdRunnerLan, CancelInTheMiddleOfARunSendsTheCancelRequest) {
    // The queued reply answers the ACT 0 request with 40000; after it, the standing EWLEX reply
    // answers 40001, so polling would go on without end.
    unit_.queueFault({.reply = StatusReply("0004/0000")});
    unit_.setReply("EWLEX", StatusReply("0004/0001"));
    auto radio = Lan(std::make_shared<cmdtest::RadioCmd>(
        0, cmdtest::RadioOptions{.pollMs = 20, .timeoutSec = 1}));
    auto after = At("RUINF");
    run_.AddCommand(radio);
    run_.AddCommand(after);
    ASSERT_TRUE(run_.Start());
    // Three requests are ACT 0 and two polls, so the cancel surely arrives while the command is
    // polling.
    ASSERT_TRUE(unit_.waitForRequests(3, 10s));
    run_.cancelRequested = true;
    window_.RunToEnd(run_);

    EXPECT_EQ(radio->phase, 7);
    EXPECT_EQ(after->phase, 0);
    const auto requests = unit_.requests();
    // Further polls may go out before the runner sees the flag, so only a lower bound holds.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(ActOf(requests.front()), "0");
    // RadioCmd chooses ACT 2 for phase 15 alone, so the runner must build the cancel request with
    // that phase, though the command itself ends in phase 7.
    EXPECT_EQ(ActOf(requests.back()), "2");
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), End(0)}));
}

}  // namespace
