// The runner and the unit listing through the real link library, against simulated base units
// on pseudo-terminals.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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

namespace {

using namespace std::chrono_literals;
using cmdtest::Notice;
using cmdtest::QuickCmd;
using nqsim::BaseUnit;

constexpr std::uint16_t kCollector = NQKVX844_PID_COLLECTOR;
constexpr cmdtest::RadioOptions kRadio{.pollMs = 20, .timeoutSec = 1};

// The library's link, with a hook after each open (on the worker thread).
class HookedLink : public CmdLink {
public:
    std::function<void(int openCount, int result)> afterOpen;
    std::atomic<int> opens{0};

    int OpenUSB(int serial) override {
        const int r = NqKVX844CmdLink().OpenUSB(serial);
        const int n = ++opens;
        if (afterOpen) afterOpen(n, r);
        return r;
    }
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
    auto info = std::make_shared<CmdBase>("RUINF", static_cast<int>(a.serial()), 0);
    auto time = std::make_shared<CmdBase>("RDTIM", static_cast<int>(a.serial()), 0);
    auto other = std::make_shared<CmdBase>("RUINF", static_cast<int>(b.serial()), 0);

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
    ASSERT_EQ(Nq844UsbSerialEx_OpenComm(unit.comNumber(), 16384, 16384, 38400, &held), NQ844USB_OK);
    HookedLink link;
    link.afterOpen = [&](int count, int) {
        if (count == 3) Nq844UsbSerialEx_CloseComm(held);
    };
    CmdThreadParam run;
    run.link = &link;
    run.notifyWindow = &window_;
    auto cmd = std::make_shared<CmdBase>("RUINF", static_cast<int>(unit.serial()), 1);
    run.AddCommand(cmd);
    RunAll(run);

    EXPECT_EQ(link.opens, 4);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(window_.received(),
              (std::vector<Notice>{{CmdDoneMessage, &run, 0}, {CmdRunEndMessage, &run, 0}}));
}

TEST_F(CmdRunnerUsb, ALineCutDuringAReceiveEndsTheRunWithoutANoticeForIt) {
    BaseUnit& unit = Add(0x2A000001);
    Scan(1);
    const int h = static_cast<int>(unit.serial());
    auto first = std::make_shared<QuickCmd>("RUINF", h);
    auto cut = std::make_shared<QuickCmd>("RSETF", h);
    auto never = std::make_shared<QuickCmd>("EBSTS", h);
    cut->retries = 3;
    unit.queueFault({});
    unit.queueFault({.cutAfter = 6});
    CmdThreadParam run;
    run.notifyWindow = &window_;
    run.AddCommand(first);
    run.AddCommand(cut);
    run.AddCommand(never);
    RunAll(run);

    EXPECT_EQ(first->phase, kCmdPhaseDone);
    EXPECT_EQ(cut->phase, 4);
    EXPECT_EQ(cut->statusMinor, 1028);
    EXPECT_EQ(never->phase, 0);
    EXPECT_EQ(unit.requests().size(), 2u) << "no retry after a lost connection";
    EXPECT_EQ(window_.received(),
              (std::vector<Notice>{{CmdDoneMessage, &run, 0}, {CmdRunEndMessage, &run, 1}}));
}

TEST_F(CmdRunnerUsb, CancelWhileACommandPollsSendsItsCancelRequestAndStopsTheList) {
    BaseUnit& unit = Add(0x2A000001);
    Scan(1);
    unit.queueFault({.reply = StatusReply("0004/0000")});
    unit.setReply("EWLEX", StatusReply("0004/0001"));  // every polling answer: still running
    const int h = static_cast<int>(unit.serial());
    auto radio = std::make_shared<cmdtest::RadioCmd>(h, kRadio);
    auto after = std::make_shared<CmdBase>("RUINF", h, 0);
    CmdThreadParam run;
    run.notifyWindow = &window_;
    run.AddCommand(radio);
    run.AddCommand(after);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(unit.waitForRequests(3, 10s));
    run.cancelRequested = true;
    window_.RunToEnd(run);

    EXPECT_EQ(radio->phase, 7);
    EXPECT_EQ(after->phase, 0);
    const auto requests = unit.requests();
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(ActOf(requests.front()), "0");
    EXPECT_EQ(ActOf(requests[requests.size() - 2]), "1");
    EXPECT_EQ(ActOf(requests.back()), "2");
    EXPECT_EQ(window_.received(),
              (std::vector<Notice>{{CmdDoneMessage, &run, 0}, {CmdRunEndMessage, &run, 0}}));
}

TEST_F(CmdRunnerUsb, ASilentPollingAnswerReopensTheLinkAndPollingGoesOn) {
    BaseUnit& unit = Add(0x2A000001);
    Scan(1);
    unit.queueFault({.reply = StatusReply("0004/0000")});
    unit.queueFault({.silent = true});
    unit.queueFault({.reply = StatusReply("0004/0000")});
    auto radio = std::make_shared<cmdtest::RadioCmd>(static_cast<int>(unit.serial()), kRadio);
    CmdThreadParam run;
    run.timings.pollReopenPause = 10ms;
    run.AddCommand(radio);
    RunAll(run);
    EXPECT_EQ(radio->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*radio), 40000);
    EXPECT_EQ(unit.requests().size(), 3u);
}

}  // namespace
