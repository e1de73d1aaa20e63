// The runner and the unit listing through the real link library, against simulated base units
// on pseudo-terminals (USB) and on 127.0.0.1 (the network). What both transports must do alike
// runs once per transport; what only one of them has (a port held by another program, the login)
// stays with its own fixture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "CmdLink.h"
#include "CmdRunner.h"
#include "FakeLink.h"
#include "Nq844UsbSerialEx/Nq844UsbSerialEx.h"
#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TestCommands.h"
#include "TextHelpers.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/NetBaseUnit.h"

namespace {

using namespace std::chrono_literals;
using cmdtest::Notice;
using cmdtest::QuickCmd;
using nqsim::BaseUnit;
using nqsim::NetBaseUnit;

constexpr std::uint16_t kCollector = NQKVX844_PID_COLLECTOR;
// A one-second answer wait keeps the test with a silent answer short, against the five seconds
// RadioOptions has by default.
constexpr cmdtest::RadioOptions kRadio{.pollMs = 20, .timeoutSec = 1};
constexpr const char* kPassword = "unit-secret";

// The library's link, with a hook after each open (on the worker thread).
class HookedLink : public CmdLink {
  public:
    // Called on the worker thread with the number of opens so far, counted from 1, and the result
    // of the latest. Set it before the run starts, as nothing guards it.
    std::function<void(int openCount, int result)> afterOpen;
    // Atomic because the worker thread counts while the test thread reads.
    std::atomic<int> opens{0};

    // Failed opens count as well, and the hook runs only after the library call has returned, so
    // what it changes takes effect from the next open.
    int OpenUSB(int serial) override {
        const int r = NqKVX844CmdLink().OpenUSB(serial);
        const int n = ++opens;
        if (afterOpen) afterOpen(n, r);
        return r;
    }
    // Passed on without counting or calling the hook, which belong to USB opens only.
    int OpenLAN(const std::string& host, std::uint16_t port, const std::string& password,
                int& handle) override {
        return NqKVX844CmdLink().OpenLAN(host, port, password, handle);
    }
    int Close(int h) override { return NqKVX844CmdLink().Close(h); }
    int ClearBuf(int h, int which) override { return NqKVX844CmdLink().ClearBuf(h, which); }
    int Send(int h, const std::uint8_t* b, int n) override {
        return NqKVX844CmdLink().Send(h, b, n);
    }
    int Recv(int h, std::uint8_t* b, int cap, int t) override {
        return NqKVX844CmdLink().Recv(h, b, cap, t);
    }
};

nqsim::Reply StatusReply(const char* status) {
    return {.params = {{"STATUS", nqsim::Text(status)}}};
}

std::string ActOf(const nqsim::Request& r) {
    return cmdtest::ActOf(r.params);
}

class CmdRunnerUsb : public ::testing::Test {
  protected:
    BaseUnit& Add(std::uint32_t serial) {
        // The units are held by pointer, so a reference returned earlier stays valid when a later
        // Add() makes the vector grow.
        units_.push_back(std::make_unique<BaseUnit>(
            nqsim::BaseUnitOptions{.serial = serial, .productId = kCollector}));
        return *units_.back();
    }
    // The link library opens only what its last scan listed. The scan's own queries are
    // forgotten, so that the units' records hold what the runner sent.
    void Scan(std::size_t want) {
        std::vector<std::uint32_t> serials;
        ASSERT_EQ(GetConnectedSerials(kCollector, serials), static_cast<int>(want));
        for (auto& unit : units_) unit->clearRequests();
    }
    void RunAll(CmdThreadParam& run) {
        ASSERT_TRUE(run.Start());
        window_.RunToEnd(run);
    }

    // Declared first, so it is in place before the units are created and is removed only after
    // they are gone.
    nq::testing::ScopedStore store_;
    std::vector<std::unique_ptr<BaseUnit>> units_;
    cmdtest::PumpedWindow window_;
};

TEST_F(CmdRunnerUsb, RunCmdsRunsSeveralCommandsOverOneLinkPerUnit) {
    BaseUnit& a = Add(0x2A000001);
    BaseUnit& b = Add(0x2A000002);
    a.setReply("RDTIM", {.params = {{"STATUS", nqsim::Text("0002/0000")},
                                    {"DTIME", nqsim::Text("2026/12/21 10:00:00")}}});
    Scan(2);
    // A USB command starts with the unit's serial as its handle, which is how the runner knows
    // which unit to open.
    auto info = std::make_shared<CmdBase>("RUINF", static_cast<int>(a.serial()), 0);
    auto time = std::make_shared<CmdBase>("RDTIM", static_cast<int>(a.serial()), 0);
    auto other = std::make_shared<CmdBase>("RUINF", static_cast<int>(b.serial()), 0);

    // The two commands for the first unit stand next to each other and share its link; the third
    // makes the runner change to the other unit.
    RunCmds3(info, time, other);

    EXPECT_EQ(info->phase, kCmdPhaseDone);
    EXPECT_EQ(time->phase, kCmdPhaseDone);
    EXPECT_EQ(other->phase, kCmdPhaseDone);
    unsigned serial = 0;
    EXPECT_EQ(GetParamSerial(*info, serial), 0);
    EXPECT_EQ(serial, a.serial());
    EXPECT_EQ(GetParamSerial(*other, serial), 0);
    EXPECT_EQ(serial, b.serial());
    std::wstring when;
    EXPECT_EQ(GetParamCString(*time, "DTIME", when), 0);
    EXPECT_EQ(when, L"2026/12/21 10:00:00");
    // The status "0002/0000" set above is judged as 2 * 10000 + 0 = 20000.
    EXPECT_EQ(CmdJudgement(*time), 20000);
    ASSERT_EQ(a.requests().size(), 2u);
    EXPECT_EQ(b.requests().size(), 1u);

    // Every link was closed at the end: the units can be opened again at once.
    EXPECT_EQ(NqKVX844_OpenUSBComm(a.serial()), NQKVX844_OK);
    EXPECT_EQ(NqKVX844_CloseComm(a.serial()), NQKVX844_OK);
}

TEST_F(CmdRunnerUsb, ABusyPortIsRetriedAndTheRetrySucceeds) {
    BaseUnit& unit = Add(0x2A000001);
    Scan(1);
    // Another program holds the port until the runner's first attempt has given up.
    Nq844PortHandle held = NQ844USB_INVALID_HANDLE;
    // Opened by port number through the lower serial library, so the runner's own open meets a
    // port that is already in use.
    ASSERT_EQ(Nq844UsbSerialEx_OpenComm(unit.comNumber(), 16384, 16384, 38400, &held), NQ844USB_OK);
    HookedLink link;
    link.afterOpen = [&](int count, int) {
        // The third failed open is the last of the first attempt. Releasing the port here, on the
        // worker thread, makes the outcome independent of timing.
        if (count == 3) Nq844UsbSerialEx_CloseComm(held);
    };
    CmdThreadParam run;
    run.link = &link;
    run.notifyWindow = &window_;
    // The last argument allows one retry, and the fourth open belongs to it; with 0 the command
    // would fail while the port is held.
    auto cmd = std::make_shared<CmdBase>("RUINF", static_cast<int>(unit.serial()), 1);
    run.AddCommand(cmd);
    RunAll(run);

    EXPECT_EQ(link.opens, 4);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(window_.received(),
              (std::vector<Notice>{{CmdDoneMessage, &run, 0}, {CmdRunEndMessage, &run, 0}}));
}

TEST_F(CmdRunnerUsb, ASilentPollingAnswerReopensTheLinkAndPollingGoesOn) {
    BaseUnit& unit = Add(0x2A000001);
    Scan(1);
    // The three entries answer ACT 0, leave the first poll unanswered, and end the polling with
    // 40000 on the next one.
    unit.queueFault({.reply = StatusReply("0004/0000")});
    unit.queueFault({.silent = true});
    unit.queueFault({.reply = StatusReply("0004/0000")});
    // RadioCmd passes 0 retries to CmdBase, so the poll after the silence comes from the polling
    // itself and not from the retry count.
    auto radio = std::make_shared<cmdtest::RadioCmd>(static_cast<int>(unit.serial()), kRadio);
    CmdThreadParam run;
    run.timings.pollReopenPause = 10ms;
    run.AddCommand(radio);
    RunAll(run);
    EXPECT_EQ(radio->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*radio), 40000);
    // The silent poll was received and counts too: ACT 0, the poll without an answer and the
    // repeated poll.
    EXPECT_EQ(unit.requests().size(), 3u);
}

enum class Transport { Usb, Lan };

// Used for the printed parameter and for the test name suffix, where Google Test accepts only
// letters, digits and underscores.
const char* NameOf(Transport t) {
    return t == Transport::Usb ? "Usb" : "Lan";
}
// For the test names, which carry the parameter.
void PrintTo(Transport t, std::ostream* os) {
    *os << NameOf(t);
}

// One simulated base unit on either transport, and commands addressed to it as the settings
// utility addresses them: by serial number over USB, by host, port and password over the network.
class OneUnit {
  protected:
    static constexpr std::uint32_t kSerial = 0x2A0012AB;

    // Creates exactly one of usb_ and lan_, and the other helpers tell the transport by which of
    // them is set. It must therefore run first, from the fixture's SetUp.
    void Start(Transport transport) {
        if (transport == Transport::Usb) {
            usb_ = std::make_unique<BaseUnit>(
                nqsim::BaseUnitOptions{.serial = kSerial, .productId = kCollector});
            // The link library opens only what its last scan listed; the scan's own queries
            // are forgotten, so that the unit's record holds what the runner sent.
            std::vector<std::uint32_t> serials;
            ASSERT_EQ(GetConnectedSerials(kCollector, serials), 1);
            usb_->clearRequests();
        } else {
            lan_ = std::make_unique<NetBaseUnit>(
                nqsim::NetBaseUnitOptions{.serial = kSerial, .password = kPassword});
        }
        run_.notifyWindow = &window_;
        run_.timings.lanOpenPause = 1ms;
    }

    nqsim::TFrameUnit& unit() {
        // The part both simulators have in common, so a test can queue faults and read requests
        // without knowing the transport.
        if (usb_) return *usb_;
        return *lan_;
    }
    // For network tests only: over USB lan_ is null.
    NetBaseUnit& lan() { return *lan_; }
    template <class C>
    std::shared_ptr<C> To(std::shared_ptr<C> cmd) {
        // Over USB the command passes through unchanged, since its handle already names the unit.
        if (lan_) {
            cmd->lanHost = NetBaseUnit::host();
            cmd->lanPort = lan_->port();
            cmd->lanPassword = kPassword;
        }
        return cmd;
    }
    // The handle a command starts with: the serial over USB; over the network the open gives it.
    int Handle() const { return usb_ ? static_cast<int>(kSerial) : 0; }
    std::shared_ptr<QuickCmd> At(const char* name) {
        return To(std::make_shared<QuickCmd>(name, Handle()));
    }
    Notice Done(std::intptr_t i) { return {CmdDoneMessage, &run_, i}; }
    // A cancelled run ends with 0 like a successful one; a failed or cut command makes it 1.
    Notice End(std::intptr_t n) { return {CmdRunEndMessage, &run_, n}; }
    void RunAll() {
        ASSERT_TRUE(run_.Start());
        window_.RunToEnd(run_);
    }

    nq::testing::ScopedStore store_;
    std::unique_ptr<BaseUnit> usb_;
    std::unique_ptr<NetBaseUnit> lan_;
    cmdtest::PumpedWindow window_;
    // Last on purpose: members are destroyed in reverse order, so the runner goes before the
    // window and the unit it uses.
    CmdThreadParam run_;
};

// Each TEST_P of this fixture runs once over USB and once over the network, with a new unit and a
// new runner every time.
class CmdRunnerLink : public ::testing::TestWithParam<Transport>, protected OneUnit {
  protected:
    void SetUp() override { Start(GetParam()); }
};

class CmdRunnerLan : public ::testing::Test, protected OneUnit {
  protected:
    void SetUp() override { Start(Transport::Lan); }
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
        // Each command starts with handle 0 and no open of its own is seen by the unit, so the
        // shared value must come from the first command's open.
        EXPECT_EQ(cmd->handle, info->handle) << cmd->name;
    }
    EXPECT_GE(info->handle, 1);
    unsigned serial = 0;
    EXPECT_EQ(GetParamSerial(*info, serial), 0);
    EXPECT_EQ(serial, kSerial);
    EXPECT_EQ(lan().connectionsAccepted(), 1u);
    EXPECT_EQ(lan().requests().size(), 3u);
    ASSERT_EQ(lan().loginAttempts().size(), 1u);
    EXPECT_TRUE(lan().loginAttempts()[0].accepted);
    // The run may end before the unit has seen the connection close, so the check waits up to five
    // seconds.
    EXPECT_TRUE(lan().waitForOpenConnections(0, 5s)) << "the link is closed at the end";
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), Done(1), Done(2), End(0)}));
}

TEST_F(CmdRunnerLan, ARefusedLoginFailsTheCommandAfterTwelveTriesAndTheRunGoesOn) {
    auto wrong = At("RUINF");
    // Overwrites the right password that At() filled in; the second command keeps it and shows
    // that the refusals do not spoil later logins.
    wrong->lanPassword = "not-it";
    auto right = At("RUINF");
    run_.AddCommand(wrong);
    run_.AddCommand(right);
    RunAll();

    EXPECT_EQ(wrong->phase, 1);
    // The minor status tells a refused login, 1029, from a lost line, 1028 in the test below.
    EXPECT_EQ(wrong->statusMinor, 1029);
    EXPECT_EQ(right->phase, kCmdPhaseDone);
    const auto attempts = lan().loginAttempts();
    ASSERT_EQ(attempts.size(), 13u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_FALSE(attempts[i].accepted);
    EXPECT_TRUE(attempts.back().accepted);
    // A refused login is reported like a finished command, with its own Done, and counts as the
    // one failure in End(1).
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), Done(1), End(1)}));
}

TEST_P(CmdRunnerLink, ALineCutDuringAReceiveEndsTheRunWithoutANoticeForIt) {
    auto first = At("RUINF");
    auto cut = At("RSETF");
    auto never = At("EBSTS");
    // Retries are allowed on purpose, so that the request count below proves they are not used
    // after a cut.
    cut->retries = 3;
    // Each request takes one queued fault. The empty entry is spent on the first command, and
    // without it the cut would hit that one instead.
    unit().queueFault({});
    unit().queueFault({.cutAfter = 6});
    run_.AddCommand(first);
    run_.AddCommand(cut);
    run_.AddCommand(never);
    RunAll();

    EXPECT_EQ(first->phase, kCmdPhaseDone);
    EXPECT_EQ(cut->phase, 4);
    EXPECT_EQ(cut->statusMinor, 1028);
    EXPECT_EQ(never->phase, 0);
    EXPECT_EQ(unit().requests().size(), 2u) << "no retry after a lost connection";
    // Done(1) is absent because the cut ends the run at once, and the third command stays in phase
    // 0 without a notice.
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), End(1)}));
}

TEST_P(CmdRunnerLink, CancelWhileACommandPollsSendsItsCancelRequestAndStopsTheList) {
    // Answers ACT 0 alone; the standing reply on the next line takes over once the queue is empty.
    unit().queueFault({.reply = StatusReply("0004/0000")});
    unit().setReply("EWLEX", StatusReply("0004/0001"));  // every polling answer: still running
    auto radio = To(std::make_shared<cmdtest::RadioCmd>(Handle(), kRadio));
    auto after = At("RUINF");
    run_.AddCommand(radio);
    run_.AddCommand(after);
    ASSERT_TRUE(run_.Start());
    // Waits for ACT 0 and two polls, so the flag below is set in the middle of polling on either
    // transport.
    ASSERT_TRUE(unit().waitForRequests(3, 10s));
    run_.cancelRequested = true;
    window_.RunToEnd(run_);

    EXPECT_EQ(radio->phase, 7);
    EXPECT_EQ(after->phase, 0);
    const auto requests = unit().requests();
    // At least the three requests waited for and the cancel; polls sent before the runner sees the
    // flag add to them.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(ActOf(requests.front()), "0");
    // The request just before the cancel is still a poll, so the cancel request goes out once and
    // nothing follows it.
    EXPECT_EQ(ActOf(requests[requests.size() - 2]), "1");
    EXPECT_EQ(ActOf(requests.back()), "2");
    EXPECT_EQ(window_.received(), (std::vector<Notice>{Done(0), End(0)}));
}

// The last argument names the instances, so their names end in /Usb and /Lan instead of an index.
INSTANTIATE_TEST_SUITE_P(BothTransports, CmdRunnerLink,
                         ::testing::Values(Transport::Usb, Transport::Lan),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
