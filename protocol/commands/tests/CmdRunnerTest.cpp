// The runner's logic against a scripted link: order of steps and notices, retries, link reuse,
// open tries, polling, cancel, and the bounds that end runs nobody can cancel.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "CmdLogger.h"
#include "CmdRunner.h"
#include "FakeLink.h"
#include "TestCommands.h"
#include "nq/log.h"
#include "nq/wait.h"

namespace {

using namespace std::chrono_literals;
using cmdtest::Code;
using cmdtest::Notice;
using cmdtest::Status;

// The runner's answer waits as the product has them, one polling round per millisecond.
class PollingCmd : public cmdtest::RadioCmd {
  public:
    // hasCancel decides whether a cancelled poll sends a closing cancel request to the unit.
    explicit PollingCmd(int handle, bool hasCancel = false)
        : RadioCmd(handle, {.hasCancel = hasCancel}) {}
};

constexpr int kSerialA = 0x2A0012AB;
constexpr int kSerialB = 0x2A0012AC;

// A command whose answer check throws, as a faulty subclass might.
class ThrowingCmd : public CmdBase {
  public:
    // Three retries are granted on purpose: a test below shows that a thrown fault uses none of
    // them.
    explicit ThrowingCmd(int handle) : CmdBase("RBAD_", handle, 3) {}
    int CheckResponse(int) override { throw std::runtime_error("broken check"); }
};

std::shared_ptr<CmdBase> Cmd(const char* name, int handle = kSerialA, int retries = 0) {
    return std::make_shared<CmdBase>(name, handle, retries);
}

std::shared_ptr<CmdBase> LanCmd(const char* name, const char* host, int port) {
    // The handle starts at 0, since a LAN command only learns its handle when the runner opens the
    // link.
    auto cmd = Cmd(name, 0);
    cmd->lanHost = host;
    cmd->lanPort = port;
    cmd->lanPassword = "from-the-settings";
    return cmd;
}

// ACT of a sent request, or "" when it has none.
std::string ActOf(const TFrameBytes& frame) {
    // The parser's result is ignored, because a request has no status and so never parses as a
    // full answer.
    TFrameAnswer parsed;
    ParseTFrameResponse(frame, parsed);
    return cmdtest::ActOf(parsed.params);
}

// One run with a link and a window of its own; tables of cases make one per case.
struct Rig {
    // The run keeps pointers to the link and window beside it, so a Rig has to stay where it was
    // built. The two pauses are cut to one millisecond to keep the retry tests short.
    Rig() {
        run.link = &link;
        run.notifyWindow = &window;
        run.timings.lanOpenPause = 1ms;
        run.timings.pollReopenPause = 1ms;
    }

    void RunAll() {
        // A failed ASSERT leaves only RunAll, not the calling test; it keeps RunToEnd from waiting
        // for a run that never began.
        ASSERT_TRUE(run.Start());
        window.RunToEnd(run);
    }

    // A done notice carries the command's index in the list, an end notice the number of failures.
    // Both carry the run's address, so notices of two runs cannot be confused.
    Notice Done(std::intptr_t index) { return {CmdDoneMessage, &run, index}; }
    Notice End(std::intptr_t failures) { return {CmdRunEndMessage, &run, failures}; }

    cmdtest::FakeLink link;
    cmdtest::PumpedWindow window;
    CmdThreadParam run;  // last: destroyed (and joined) before the link and the window
};

// Tests with a single run use the inherited link, window and run directly. Tests that loop over
// cases build a local Rig for each, so no queued answer or recorded call leaks into the next case.
class CmdRunnerTest : public ::testing::Test, public Rig {};

TEST_F(CmdRunnerTest, EveryCommandGetsItsNoticeInOrderThenTheRunEnds) {
    auto ok1 = Cmd("RUINF");
    auto refused = Cmd("RSETF");
    auto ok2 = Cmd("EBSTS");
    run.AddCommand(ok1);
    // An empty entry keeps its place: it takes index 1 and gets a notice, sends nothing and is not
    // counted as a failure.
    run.AddCommand(nullptr);
    run.AddCommand(refused);
    run.AddCommand(ok2);
    // Only the first two requests have scripted answers. The third is answered by the link itself
    // with an accepting status, as its judgement of 20000 shows.
    link.QueueReceipts({Status("RUINF", "0002/0000"), Status("RSETF", "0002/0007")});

    RunAll();

    EXPECT_EQ(window.received(), (std::vector<Notice>{Done(0), Done(1), Done(2), Done(3), End(1)}));
    EXPECT_TRUE(window.deliveredOnOwnerThread());
    EXPECT_EQ(ok1->phase, kCmdPhaseDone);
    EXPECT_EQ(refused->phase, 6);
    EXPECT_EQ(refused->statusMinor, 7);
    EXPECT_EQ(ok2->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*ok2), 20000);
    EXPECT_FALSE(run.busy);
}

TEST_F(CmdRunnerTest, TheWindowKeepsGettingItsEventsWhileACommandRuns) {
    // The worker stays inside the receive until the test thread has pumped twice.
    link.OnRecv([this](int) { nq::waitUntil([this] { return window.pumps() >= 2; }, 10s, 1ms); });
    run.AddCommand(Cmd("RUINF"));
    RunAll();
    EXPECT_GE(window.pumps(), 2);
    EXPECT_EQ(window.received(), (std::vector<Notice>{Done(0), End(0)}));
}

TEST_F(CmdRunnerTest, AFailingCheckIsRetriedThenCountedAndStopOnFailureEndsTheRun) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopOnFailure" : "continue");
        Rig rig;
        auto failing = Cmd("WSETF", kSerialA, 2);
        failing->stopOnFailure = stop;
        auto next = Cmd("RSETF");
        rig.run.AddCommand(failing);
        rig.run.AddCommand(next);
        rig.link.QueueReceipts({Status("WSETF", "0002/0001"), Status("WSETF", "0002/0001"),
                                Status("WSETF", "0002/0001")});
        rig.RunAll();

        // Two retries make three sends for the failing command. The fourth is the next command's,
        // which is sent only when the failure may be passed over.
        EXPECT_EQ(rig.link.callsStartingWith("send").size(), stop ? 3u : 4u);
        EXPECT_EQ(rig.link.callsStartingWith("openUSB").size(), 1u) << "retries keep the link";
        EXPECT_EQ(failing->phase, 6);
        EXPECT_EQ(failing->statusMinor, 1);
        // Phase 0 means the command was never begun.
        EXPECT_EQ(next->phase, stop ? 0 : kCmdPhaseDone);
        const std::vector<Notice> want =
            stop ? std::vector<Notice>{rig.Done(0), rig.End(1)}
                 : std::vector<Notice>{rig.Done(0), rig.Done(1), rig.End(1)};
        EXPECT_EQ(rig.window.received(), want);
    }
}

TEST_F(CmdRunnerTest, AReceiveTimeOutEndsTheRunWithoutRetryOrNotice) {
    // Five retries are available and none is used. A silent unit ends the whole list at once: the
    // second command is not begun, and the first does not even get its own notice.
    auto first = Cmd("RUINF", kSerialA, 5);
    auto second = Cmd("RDTIM");
    run.AddCommand(first);
    run.AddCommand(second);
    link.QueueReceipts({Code(-28)});

    RunAll();

    EXPECT_EQ(first->phase, 4);
    // The link's code is recorded as 1000 minus the code: 1000 - (-28) = 1028.
    EXPECT_EQ(first->statusMinor, 1028);
    EXPECT_EQ(second->phase, 0);
    EXPECT_EQ(link.callsStartingWith("send").size(), 1u);
    EXPECT_EQ(link.calls().back(), "close " + std::to_string(kSerialA));
    EXPECT_EQ(window.received(), (std::vector<Notice>{End(1)}));
}

TEST_F(CmdRunnerTest, LinkFailuresRecordOneThousandMinusTheCode) {
    struct Case {
        const char* what;
        std::function<void(cmdtest::FakeLink&)> script;
        short phase;
        std::uint16_t minor;
        // Only a failed open is followed by another open. After a send, frame or parse fault the
        // retry works on the link that is already there, so the count stays 1. A parse fault has
        // no link code, so its minor number is 0.
        std::size_t opens;
    } cases[] = {
        // Three opens per attempt, two attempts.
        {"open",
         [](auto& l) {
             l.QueueUsbOpen({-22, -22, -22, -22, -22, -22});
         },
         1, 1022, 6},
        {"open on third try",
         [](auto& l) {
             l.QueueUsbOpen({-22, -22});
         },
         kCmdPhaseDone, 0, 3},
        {"send",
         [](auto& l) {
             l.QueueSend({-25, -25});
         },
         3, 1025, 1},
        {"frame",
         [](auto& l) {
             l.QueueReceipts({Code(-26), Code(-26)});
         },
         4, 1026, 1},
        {"parse",
         [](auto& l) {
             l.QueueReceipts({{{'X'}}, {{'X'}}});
         },
         5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.script(rig.link);
        // One retry makes two attempts, which is why the failing scripts hold two codes, or six
        // where each attempt opens three times.
        auto cmd = Cmd("RUINF", kSerialA, 1);
        rig.run.AddCommand(cmd);
        rig.RunAll();
        EXPECT_EQ(cmd->phase, c.phase);
        EXPECT_EQ(cmd->statusMinor, c.minor);
        EXPECT_EQ(rig.link.callsStartingWith("openUSB").size(), c.opens);
    }
}

TEST_F(CmdRunnerTest, ConsecutiveCommandsForOneUnitShareItsLink) {
    run.AddCommand(Cmd("RUINF", kSerialA));
    run.AddCommand(Cmd("RDTIM", kSerialA));
    run.AddCommand(Cmd("RUINF", kSerialB));
    RunAll();
    const std::string a = std::to_string(kSerialA), b = std::to_string(kSerialB);
    // The link is closed when the next command names another unit and once more at the end of the
    // list. Two neighbouring commands for A therefore cost one open and one close.
    EXPECT_EQ(link.calls(),
              (std::vector<std::string>{
                  "openUSB " + a, "send " + a + " RUINF", "recv " + a + " t=5",
                  "send " + a + " RDTIM", "recv " + a + " t=5", "close " + a, "openUSB " + b,
                  "send " + b + " RUINF", "recv " + b + " t=5", "close " + b}));
}

TEST_F(CmdRunnerTest, AFailedOpenIsTriedAgainOnTheNextAttemptNotSkipped) {
    auto first = Cmd("RUINF", kSerialA);
    auto second = Cmd("RUINF", kSerialB, 1);
    run.AddCommand(first);
    run.AddCommand(second);
    // One open for A, three failed tries for B and one that works on B's second attempt make the
    // five opens expected below. Had the runner taken B's link as open after the failure, the
    // second attempt would have sent on a link that does not exist.
    link.QueueUsbOpen({0, -22, -22, -22});  // A opens; B fails its first attempt's three tries
    RunAll();
    EXPECT_EQ(second->phase, kCmdPhaseDone);
    EXPECT_EQ(link.callsStartingWith("openUSB").size(), 5u);
    EXPECT_EQ(link.callsStartingWith("close").size(), 2u) << "A once, B at the end";
}

TEST_F(CmdRunnerTest, LanCommandsShareALinkByHostAndPortAndTakeItsHandle) {
    auto a = LanCmd("RUINF", "127.0.0.1", 7001);
    auto b = LanCmd("RDTIM", "127.0.0.1", 7001);
    auto c = LanCmd("RDTIM", "127.0.0.1", 7002);
    run.AddCommand(a);
    run.AddCommand(b);
    run.AddCommand(c);
    RunAll();
    // The first two share host and port and so get the same handle. The third differs only in its
    // port, which is enough for a link of its own.
    EXPECT_EQ(a->handle, 1);
    EXPECT_EQ(b->handle, 1);
    EXPECT_EQ(c->handle, 2);
    // The handle the command was created with is kept apart from the one the runner writes in.
    EXPECT_EQ(a->givenHandle, 0);
    EXPECT_EQ(link.callsStartingWith("openLAN"),
              (std::vector<std::string>{"openLAN 127.0.0.1:7001", "openLAN 127.0.0.1:7002"}));
    EXPECT_EQ(link.passwords(), (std::vector<std::string>(2, "from-the-settings")));
    EXPECT_EQ(link.callsStartingWith("close"), (std::vector<std::string>{"close 1", "close 2"}));
}

TEST_F(CmdRunnerTest, LanOpenTriesTwelveTimesThenFails) {
    struct Case {
        int code;
        bool lost;  // a connection failure ends the run without a notice
    } cases[] = {{-29, false}, {-30, false}, {-20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Rig rig;
        // The script covers exactly the twelve tries. The command has no retry, so these all
        // belong to a single attempt.
        rig.link.QueueLanOpen(std::vector<int>(12, c.code));
        auto cmd = LanCmd("RUINF", "127.0.0.1", 7001);
        auto after = Cmd("RUINF");
        rig.run.AddCommand(cmd);
        rig.run.AddCommand(after);
        rig.RunAll();
        EXPECT_EQ(rig.link.callsStartingWith("openLAN").size(), 12u);
        EXPECT_EQ(cmd->phase, 1);
        EXPECT_EQ(cmd->statusMinor, 1000 - c.code);
        EXPECT_EQ(cmd->handle, 0);
        // After -29 or -30 only this command fails and the USB command behind it still runs. After
        // -20 the list ends, and like a receive time-out it leaves just the end notice.
        EXPECT_EQ(after->phase, c.lost ? 0 : kCmdPhaseDone);
        const std::vector<Notice> want =
            c.lost ? std::vector<Notice>{rig.End(1)}
                   : std::vector<Notice>{rig.Done(0), rig.Done(1), rig.End(1)};
        EXPECT_EQ(rig.window.received(), want);
    }
}

TEST_F(CmdRunnerTest, LanOpenSucceedingOnTheLastTryIsUsed) {
    // Eleven failures, then success on the twelfth and last try; a limit one too low would fail
    // the command here.
    std::vector<int> results(11, -30);
    results.push_back(0);
    link.QueueLanOpen(results);
    auto cmd = LanCmd("RUINF", "127.0.0.1", 7001);
    run.AddCommand(cmd);
    RunAll();
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(cmd->handle, 1);
}

TEST_F(CmdRunnerTest, PollingRunsUntilTheUnitSaysDone) {
    auto cmd = std::make_shared<PollingCmd>(kSerialA);
    run.AddCommand(cmd);
    // The same status means two things. 0004/0000 as the first answer says the work was accepted
    // and polling starts; as a polling answer it says the work is finished. 0004/0001 means still
    // running. The start goes out with ACT 0, each poll with ACT 1.
    link.QueueReceipts({Status("EWLEX", "0004/0000"), Status("EWLEX", "0004/0001"),
                        Status("EWLEX", "0004/0001"), Status("EWLEX", "0004/0000")});
    RunAll();
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), 40000);
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(ActOf(sent[0]), "0");
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(ActOf(sent[i]), "1");
}

TEST_F(CmdRunnerTest, APollingAnswerOutsideTheFamilyFailsInPhaseTen) {
    auto cmd = std::make_shared<PollingCmd>(kSerialA);
    run.AddCommand(cmd);
    // 0002/0000 would satisfy an ordinary command, but a poll accepts only its own family, major
    // number 4. Phase 10 sets this apart from a refusal of the first answer, which is phase 6.
    link.QueueReceipts({Status("EWLEX", "0004/0000"), Status("EWLEX", "0002/0000")});
    RunAll();
    EXPECT_EQ(cmd->phase, 10);
    EXPECT_EQ(window.received(), (std::vector<Notice>{Done(0), End(1)}));
}

TEST_F(CmdRunnerTest, APollingTimeOutReopensTheLinkAndPollsAgain) {
    auto cmd = std::make_shared<PollingCmd>(kSerialA);
    run.AddCommand(cmd);
    // The time-out comes where PollAgain would say "stop" (the last STATUS is reset to 0).
    link.QueueReceipts({Status("EWLEX", "0004/0000"), Code(-28), Status("EWLEX", "0004/0000")});
    RunAll();
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    const std::string a = std::to_string(kSerialA);
    // A time-out while polling does not end the run, unlike one on the first answer. The link is
    // closed, opened again and the poll repeated, since the unit may still be at work.
    EXPECT_EQ(link.calls(),
              (std::vector<std::string>{
                  "openUSB " + a, "send " + a + " EWLEX", "recv " + a + " t=5",
                  "send " + a + " EWLEX", "recv " + a + " t=5", "close " + a, "openUSB " + a,
                  "send " + a + " EWLEX", "recv " + a + " t=5", "close " + a}));
}

TEST_F(CmdRunnerTest, CancelWhilePollingSendsTheCancelRequestAndEndsTheRun) {
    for (bool hasCancel : {true, false}) {
        SCOPED_TRACE(hasCancel ? "with cancel request" : "without");
        Rig rig;
        auto cmd = std::make_shared<PollingCmd>(kSerialA, hasCancel);
        auto next = Cmd("RUINF");
        rig.run.AddCommand(cmd);
        rig.run.AddCommand(next);
        // The polls say still running, so only the cancel can end the command.
        rig.link.QueueReceipts({Status("EWLEX", "0004/0000"), Status("EWLEX", "0004/0001"),
                                Status("EWLEX", "0004/0001")});
        // The user cancels while the second polling answer is on its way.
        rig.link.OnRecv([&rig](int count) {
            if (count == 3) rig.run.cancelRequested = true;
        });
        rig.RunAll();

        EXPECT_EQ(cmd->phase, 7);
        EXPECT_EQ(next->phase, 0);
        const auto sent = rig.link.sent();
        // Start and two polls make three requests. With a cancel request a fourth goes out with
        // ACT 2, and its answer is received too before the link is given up.
        ASSERT_EQ(sent.size(), hasCancel ? 4u : 3u);
        if (hasCancel) {
            EXPECT_EQ(ActOf(sent.back()), "2");
        }
        EXPECT_EQ(rig.link.callsStartingWith("recv").size(), hasCancel ? 4u : 3u);
        EXPECT_EQ(rig.window.received(), (std::vector<Notice>{rig.Done(0), rig.End(0)}))
            << "a cancelled command is not a failure";
    }
}

TEST_F(CmdRunnerTest, CancelBetweenCommandsStopsAtTheNextOne) {
    auto first = Cmd("RUINF");
    auto second = Cmd("RDTIM");
    auto third = Cmd("RSETF");
    run.AddCommand(first);
    run.AddCommand(second);
    run.AddCommand(third);
    link.OnRecv([this](int count) {
        // Set while the first command waits for its answer. That command still finishes; the flag
        // is looked at before the next one begins.
        if (count == 1) run.cancelRequested = true;
    });
    RunAll();
    EXPECT_EQ(first->phase, kCmdPhaseDone);
    EXPECT_EQ(second->phase, 0);
    EXPECT_EQ(third->phase, 0);
    EXPECT_EQ(link.callsStartingWith("send").size(), 1u);
    // The second command gets a notice although it was never begun, the third gets none, and the
    // cancel leaves the failure count at 0.
    EXPECT_EQ(window.received(), (std::vector<Notice>{Done(0), Done(1), End(0)}));
}

TEST_F(CmdRunnerTest, CancelDuringThePollingReopenLoopStopsAtTheNextRound) {
    auto cmd = std::make_shared<PollingCmd>(kSerialA);
    run.AddCommand(cmd);
    link.QueueReceipts({Status("EWLEX", "0004/0000"), Code(-28), Code(-28), Code(-28)});
    link.OnRecv([this](int count) {
        // Receive 1 is the start's answer, 2 and 3 are silent polls. The loop that reopens the
        // link has to look at the flag as well, or a unit that stays silent could not be
        // cancelled; the fourth scripted time-out is never used.
        if (count == 3) run.cancelRequested = true;
    });
    RunAll();
    EXPECT_EQ(cmd->phase, 7);
    EXPECT_EQ(link.callsStartingWith("recv").size(), 3u);
    EXPECT_EQ(window.received(), (std::vector<Notice>{Done(0), End(0)}));
}

TEST_F(CmdRunnerTest, AUnitThatNeverFinishesEndsTheRunAfterTheBound) {
    struct Case {
        const char* what;
        cmdtest::Receipt answer;
    } cases[] = {{"still running", Status("EWLEX", "0004/0001")}, {"silent", Code(-28)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // The bound must hold for a unit that keeps answering and for one that is silent, as the
        // two take different paths through the polling.
        rig.run.timings.pollLimit = 50ms;
        rig.link.QueueReceipts({Status("EWLEX", "0004/0000")});
        // Far more answers than 50 ms of polling can use up, so the bound ends the run and not the
        // end of the script.
        rig.link.QueueReceipts(std::vector<cmdtest::Receipt>(100000, c.answer));
        auto cmd = std::make_shared<PollingCmd>(kSerialA);
        auto next = Cmd("RUINF");
        rig.run.AddCommand(cmd);
        rig.run.AddCommand(next);
        rig.RunAll();
        EXPECT_EQ(cmd->phase, 7);
        EXPECT_EQ(cmd->statusMinor, 1028);
        EXPECT_EQ(next->phase, 0);
        // The phase is 7 as after a cancel, but this end counts as a failure and is recorded as a
        // time-out, 1028. The rest of the list is dropped.
        EXPECT_EQ(rig.window.received(), (std::vector<Notice>{rig.Done(0), rig.End(1)}));
    }
}

TEST_F(CmdRunnerTest, ACommandThatThrowsFailsAloneAndTheRunGoesOn) {
    auto bad = std::make_shared<ThrowingCmd>(kSerialA);
    auto next = Cmd("RUINF", kSerialA);
    run.AddCommand(bad);
    run.AddCommand(next);
    RunAll();
    EXPECT_EQ(bad->phase, 6);
    EXPECT_EQ(link.callsStartingWith("send").size(), 2u) << "no retry of a thrown fault";
    // Both commands name the same unit and would normally share a link. After an exception the
    // state of that link is unknown, so it is replaced.
    EXPECT_EQ(link.callsStartingWith("openUSB").size(), 2u) << "its link is not handed on";
    EXPECT_EQ(next->phase, kCmdPhaseDone);
    EXPECT_EQ(window.received(), (std::vector<Notice>{Done(0), Done(1), End(1)}));
    EXPECT_FALSE(run.busy);
}

TEST_F(CmdRunnerTest, WithoutANotifyWindowTheRunIsTheSame) {
    // The window then gets nothing, and RunAll still returns, so the end of a run can be awaited
    // without its notices.
    run.notifyWindow = nullptr;
    auto cmd = Cmd("RUINF");
    run.AddCommand(cmd);
    RunAll();
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_TRUE(window.received().empty());
}

TEST_F(CmdRunnerTest, ARunRecordCanBeStartedAgainOnceIdle) {
    auto cmd = Cmd("RUINF");
    run.AddCommand(cmd);
    RunAll();
    // A stale cancel would otherwise stop the second run before its first command, and the send
    // count below would stay at 1.
    run.cancelRequested = true;  // left over: the next run clears it
    RunAll();
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(link.callsStartingWith("send").size(), 2u);
    EXPECT_EQ(window.received(), (std::vector<Notice>{Done(0), End(0), Done(0), End(0)}));
    EXPECT_EQ(run.runTimeoutSec, 5);
}

TEST_F(CmdRunnerTest, DestroyingARunningRecordCancelsAndWaits) {
    auto cmd = std::make_shared<PollingCmd>(kSerialA);
    link.QueueReceipts({Status("EWLEX", "0004/0000")});
    link.QueueReceipts(std::vector<cmdtest::Receipt>(100000, Status("EWLEX", "0004/0001")));
    // Written on the worker's thread and read on this one, hence atomic. Waiting for the third
    // receive makes sure that the record is destroyed in the middle of polling.
    std::atomic<bool> polling{false};
    link.OnRecv([&](int count) {
        if (count == 3) polling = true;
    });
    {
        CmdThreadParam r;
        r.link = &link;
        r.AddCommand(cmd);
        ASSERT_TRUE(r.Start());
        EXPECT_FALSE(r.Start()) << "one run at a time";
        while (!polling) std::this_thread::sleep_for(1ms);
    }
    // Reading the phase needs no lock here, because the destructor has already waited for the
    // worker.
    EXPECT_EQ(cmd->phase, 7);
}

TEST_F(CmdRunnerTest, DestroyingARecordRightAfterItsStartCancelsTooWhenTheWorkerStartsLate) {
    // Destroyed before its worker has begun, the run must still take the cancel: the worker
    // clears the flag as it begins, and a cancel lost there would keep the destructor waiting
    // for the whole list.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto first = std::make_shared<PollingCmd>(kSerialA);
        auto second = Cmd("RUINF");
        // Declared outside the inner block so that it outlives the record whose worker uses it.
        cmdtest::FakeLink slow;
        slow.QueueReceipts({Status("EWLEX", "0004/0000")});
        // The script is finite on purpose. If the cancel were lost, the polling would end after
        // these answers, both commands would complete and the checks below would fail instead of
        // the test hanging.
        slow.QueueReceipts(std::vector<cmdtest::Receipt>(300, Status("EWLEX", "0004/0001")));
        slow.QueueReceipts({Status("EWLEX", "0004/0000"), Status("RUINF", "0000/0000")});
        {
            CmdThreadParam r;
            r.link = &slow;
            r.AddCommand(first);
            r.AddCommand(second);
            ASSERT_TRUE(r.Start());
        }
        // How far the worker got depends on timing, so only completion is ruled out and no exact
        // phase is demanded.
        EXPECT_NE(first->phase, kCmdPhaseDone);
        EXPECT_NE(second->phase, kCmdPhaseDone);
    }
}

TEST(CmdLogger, HexDumpLinesLineUp) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 18; ++i) bytes.push_back(static_cast<std::uint8_t>(0x1E + i));
    // Replaces 0x21 by a space and 0x22 by 0x7F. In the text column both appear as a dot, like the
    // control bytes before them, so a blank cannot be taken for missing text.
    bytes[3] = ' ';
    bytes[4] = 0x7F;
    const auto lines = FormatHexDump(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "1E 1F 20 20 7F 23 24 25   26 27 28 29 2A 2B 2C 2D   :  .....#$%  &'()*+,-\n");
    // A short last line is filled up so that its colon stands under the one above. Sixteen bytes
    // make a line, with a wider gap after the eighth.
    EXPECT_EQ(lines[1], "2E 2F" + std::string(45, ' ') + "  :  ./\n");
    EXPECT_TRUE(FormatHexDump({}).empty());
}

TEST(CmdLogger, FramesGoToTheLogOnlyAtDebugLevel) {
    std::vector<std::string> got;
    auto sink = [&](nq::log::Level, const char* module, const std::string& message) {
        got.push_back(std::string(module) + "|" + message);
    };
    nq::log::setSink(sink, nq::log::Level::Info);
    LogHexDump({0x54, 0x32});
    EXPECT_TRUE(got.empty());
    nq::log::setSink(sink, nq::log::Level::Debug);
    LogHexDump({0x54, 0x32});
    // The sink refers to a local vector, so it has to be removed before the test returns.
    nq::log::setSink(nullptr);
    // The logged message is the dump line without its closing newline.
    EXPECT_EQ(got,
              (std::vector<std::string>{"HubCfgCommand|54 32" + std::string(45, ' ') + "  :  T2"}));
}

}  // namespace
