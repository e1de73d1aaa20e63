// The newer layer's executor and task runner through the real link library, against simulated
// base units on pseudo-terminals.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Executor844.h"
#include "ExecutorTestCommands.h"
#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TextHelpers.h"
#include "app/AppStuff.h"
#include "app/ExecResultText.h"
#include "nq/pump.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"

namespace {

using namespace std::chrono_literals;
using newcmdtest::DoneCmd;
using newcmdtest::PollingCmd;
using norvaq::com::ExecResult;
using norvaq::com::ExecResultText;
using norvaq::com::Icmd;
using norvaq::com::KVX844::Executor844;
using nqsim::BaseUnit;

// The simulated units and the scan use the same product id; with different ids the scan would not
// count the units.
constexpr std::uint16_t kCollector = NQKVX844_PID_COLLECTOR;

// A reply with STATUS as its sole parameter, enough for commands whose other answer fields are not
// read.
nqsim::Reply StatusReply(const char* status) {
    return {.params = {{"STATUS", nqsim::Text(status)}}};
}

// Owns the simulated units. A test adds its units, calls Scan with the number it expects, and only
// then opens a link.
class Executor844Usb : public ::testing::Test {
  protected:
    // The units live behind unique_ptr, so the returned reference stays valid when the vector
    // grows.
    BaseUnit& Add(std::uint32_t serial) {
        units_.push_back(std::make_unique<BaseUnit>(
            nqsim::BaseUnitOptions{.serial = serial, .productId = kCollector}));
        return *units_.back();
    }
    // The link library opens only what its last scan listed; the scan's own queries are
    // forgotten, so that the unit's record holds what the executor sent.
    void Scan(std::size_t want) {
        // A failed assertion here leaves Scan only, not the calling test, which then goes on with
        // whatever was listed.
        std::vector<std::uint32_t> serials;
        ASSERT_EQ(GetConnectedSerials(kCollector, serials), static_cast<int>(want));
        for (auto& unit : units_) unit->clearRequests();
    }

    nq::testing::ScopedStore store_;
    std::vector<std::unique_ptr<BaseUnit>> units_;
};

// Two different commands share one executor and one open link, and the unit's own record shows
// that both frames arrived in order and unchanged.
TEST_F(Executor844Usb, CommandsRunOneAfterTheOtherOverOneLink) {
    BaseUnit& unit = Add(0x2A000011);
    unit.setReply("RDTIM", {.params = {{"STATUS", nqsim::Text("0002/0000")},
                                       {"DTIME", nqsim::Text("2026/12/21 10:00:00")}}});
    unit.setReply("EISCL", StatusReply("0005/0000"));
    Scan(1);
    {
        // The inner scope ends the executor's life before the unit is opened again below. Without
        // it the link would still be held at that point.
        Executor844 executor;
        ASSERT_TRUE(executor.openUsb(unit.serial()).isSuccess());
        DoneCmd time("RDTIM");
        EXPECT_TRUE(executor.execute(time).isSuccess());
        EXPECT_TRUE(time.isOk());
        EXPECT_EQ(*time.answer.getString("DTIME"), "2026/12/21 10:00:00");

        DoneCmd relay("EISCL");
        // Built with a length, since a literal of zero characters would end at the first one.
        relay.setPrm("DATA", std::string(64, '\0'));
        relay.setPrm("ACT", "0");
        EXPECT_TRUE(executor.execute(relay).isSuccess());
        // STATUS 0005/0000 gives 5 * 10000 + 0.
        EXPECT_EQ(relay.judgement(), 50000);

        const auto requests = unit.requests();
        ASSERT_EQ(requests.size(), 2u);
        // The unit got exactly the frames the commands built.
        EXPECT_EQ(requests[0].frame, time.buildRequest(Icmd::StateFirst));
        EXPECT_EQ(requests[1].frame, relay.buildRequest(Icmd::StateFirst));
        EXPECT_EQ(requests[1].params.at("ACT"), nqsim::Text("0"));
        EXPECT_EQ(requests[1].params.at("DATA"), TFrameBytes(64, 0));
    }
    // The executor closed its link when it went: the unit opens again at once.
    EXPECT_EQ(NqKVX844_OpenUSBComm(unit.serial()), NQKVX844_OK);
    // Closes the link opened directly through the library, as no executor owns this one.
    EXPECT_EQ(NqKVX844_CloseComm(unit.serial()), NQKVX844_OK);
}

// The serial one above the listed unit was not found by the scan, so the library refuses it with
// -22, which appears as 1022 in the codes and in the text. The executor stays closed.
TEST_F(Executor844Usb, AnUnlistedUnitCannotBeOpened) {
    BaseUnit& unit = Add(0x2A000012);
    Scan(1);
    Executor844 executor;
    const ExecResult r = executor.openUsb(unit.serial() + 1);
    EXPECT_EQ(r.kind(), 5);
    EXPECT_EQ(r.codes(), (std::vector<int>{1022, 101}));
    EXPECT_EQ(r.message(), "NqKVX844_OpenUSBComm : COMOPEN_ERR(-22)");
    EXPECT_EQ(ExecResultText(r), L"USBオープンエラー(1022)");
    EXPECT_FALSE(executor.isOpen());
}

// Each fault is met by a new command on the same executor, so the loop also shows that a bad reply
// leaves nothing behind that upsets the next one.
TEST_F(Executor844Usb, ReplyFaultsEndTheCommandAndTheLinkServesTheNextOne) {
    BaseUnit& unit = Add(0x2A000013);
    Scan(1);
    Executor844 executor;
    ASSERT_TRUE(executor.openUsb(unit.serial()).isSuccess());
    struct Case {
        const char* what;
        nqsim::Fault fault;
        std::vector<int> codes;
    };
    // A reply under another command's name gives 3. A missing STATUS and one with a digit too few,
    // 0002/000, both give 4. A bad checksum gives 1, and silence is reported as the link's
    // timeout, 1028.
    const Case cases[] = {
        {"bad checksum", {.badChecksum = true}, {1}},
        {"other name",
         {.reply = nqsim::Reply{.name = "EISET", .params = StatusReply("0005/0000").params}},
         {3}},
        {"no STATUS", {.reply = nqsim::Reply{}}, {4}},
        {"short STATUS", {.reply = StatusReply("0002/000")}, {4}},
        {"silent", {.silent = true}, {1028, 103}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A queued fault serves a single request, so it has to be queued again before each
        // command.
        unit.queueFault(c.fault);
        // 1 s for the answer keeps the silent case short.
        PollingCmd cmd("EISCL", 1, 1000);
        const ExecResult r = executor.execute(cmd);
        EXPECT_EQ(r.kind(), 5);
        EXPECT_EQ(r.codes(), c.codes);
        EXPECT_FALSE(cmd.isOk());
        // The completion step must not run for a command whose reply was unusable.
        EXPECT_EQ(cmd.finished, 0);
    }
    // Sent without reopening the link, and with no fault queued the unit answers normally.
    PollingCmd after("RDTIM");
    EXPECT_TRUE(executor.execute(after).isSuccess());
    EXPECT_TRUE(after.isOk());
}

// Covers the frame length at which an extra byte is sent after the frame. That byte must neither
// reach the command the unit records nor run into the following one.
TEST_F(Executor844Usb, ARequestFillingWholePacketsLeavesPaddedAndIsAnswered) {
    BaseUnit& unit = Add(0x2A000014);
    Scan(1);
    Executor844 executor;
    ASSERT_TRUE(executor.openUsb(unit.serial()).isSuccess());
    DoneCmd cmd("WSETF");
    // The filler is sized for this command name so that the whole frame, not the data alone, comes
    // to 128 bytes.
    cmd.setPrm("DATA", newcmdtest::FillerFor("WSETF", 128));
    const TFrameBytes frame = cmd.buildRequest(Icmd::StateFirst);
    // Stops here if the frame has another size, since the rest would then pass without testing the
    // padded case.
    ASSERT_EQ(frame.size(), 128u);
    EXPECT_TRUE(executor.execute(cmd).isSuccess());
    EXPECT_TRUE(cmd.isOk());
    // The unit took the frame and dropped the byte after it; the next command is not disturbed.
    DoneCmd next("RDTIM");
    EXPECT_TRUE(executor.execute(next).isSuccess());
    // Two records, the first equal to the frame as built, show that the extra byte was taken
    // neither as data nor as a request.
    const auto requests = unit.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].frame, frame);
    EXPECT_EQ(requests[1].name, "RDTIM");
}

// The unit answers 0002/0001 to the first two requests and 0002/0000 to the third. The command
// therefore sends three requests within one execute call and finishes once.
TEST_F(Executor844Usb, APollingCommandAsksAgainUntilTheUnitIsDone) {
    BaseUnit& unit = Add(0x2A000015);
    int asked = 0;
    unit.setResponder("EWLRU", [&](const nqsim::Request&) {
        return StatusReply(++asked < 3 ? "0002/0001" : "0002/0000");
    });
    Scan(1);
    Executor844 executor;
    ASSERT_TRUE(executor.openUsb(unit.serial()).isSuccess());
    PollingCmd cmd("EWLRU", 20);
    EXPECT_TRUE(executor.execute(cmd).isSuccess());
    EXPECT_TRUE(cmd.isOk());
    EXPECT_EQ(unit.requests().size(), 3u);
    EXPECT_EQ(cmd.finished, 1);
}

// Runs three commands on another thread, the second of which the unit refuses. The result must
// name that command, the third must not be sent, and the caller must keep pumping its messages in
// the meantime.
TEST_F(Executor844Usb, ATaskOnItsOwnThreadReportsTheCommandThatFailed) {
    BaseUnit& unit = Add(0x2A000016);
    unit.setReply("EISET", StatusReply("0002/0001"));
    Scan(1);
    const std::thread::id caller = std::this_thread::get_id();
    int dispatched = 0;
    bool onCallerOnly = true;
    // The hook counts the messages dispatched and notes whether any ran on a thread other than the
    // caller's.
    nq::pump::setHook([&] {
        ++dispatched;
        if (std::this_thread::get_id() != caller) onCallerOnly = false;
    });
    const unsigned serial = unit.serial();
    // Shared pointers, so the list in the task refers to the same objects that are examined after
    // the run.
    auto clear = std::make_shared<DoneCmd>("EISCL");
    auto set = std::make_shared<DoneCmd>("EISET");
    auto never = std::make_shared<DoneCmd>("RDTIM");
    const ExecResult r = AppStuff::ExecuteInOtherThread([&] {
        Executor844 executor;
        if (auto opened = executor.openUsb(serial); !opened.isSuccess()) throw opened;
        for (const auto& cmd : {clear, set, never}) {
            // Two checks are needed: the first covers the running of the command, the second the
            // status the unit gave. The first throws an ExecResult, the second the command itself,
            // and the runner turns either into the result.
            if (auto ran = executor.execute(*cmd); !ran.isSuccess()) throw ran;
            if (!cmd->isOk()) throw *cmd;
        }
    });
    // The hook refers to locals of this test, so it has to be removed before they go out of scope.
    nq::pump::clearHook();
    EXPECT_EQ(r.kind(), 5);
    // The number is derived from the refused status: 0002/0001 gives 2 * 10000 + 1 = 20001.
    EXPECT_EQ(ExecResultText(r), L"通信エラー\n( EISET = 20001 )");
    EXPECT_TRUE(clear->isOk());
    EXPECT_EQ(unit.requests().size(), 2u);  // the task stopped at the failed command
    EXPECT_GE(dispatched, 1);
    EXPECT_TRUE(onCallerOnly);
}

// With no units, the scan leaves the library with an empty list, so units found by earlier tests
// cannot be opened. The opening fails inside the task, and its codes come out of the thread the
// same as from a direct call.
TEST_F(Executor844Usb, ATaskWhoseUnitIsGoneEndsWithTheOpenFailure) {
    Scan(0);
    const ExecResult r = AppStuff::ExecuteInOtherThread([] {
        Executor844 executor;
        if (auto opened = executor.openUsb(0x2A000017); !opened.isSuccess()) throw opened;
        DoneCmd cmd("RDTIM");
        if (auto ran = executor.execute(cmd); !ran.isSuccess()) throw ran;
    });
    EXPECT_EQ(r.codes(), (std::vector<int>{1022, 101}));
    EXPECT_EQ(ExecResultText(r), L"USBオープンエラー(1022)");
}

}  // namespace
