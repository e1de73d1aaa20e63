// The newer layer's executor over a scripted link: exchanges, polling, deadline, cancel, link
// failures and how every fault becomes a result.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "CheckDllResult.h"
#include "ComLibException.h"
#include "Executor844.h"
#include "ExecutorTestCommands.h"
#include "FakeLink.h"

namespace {

using cmdtest::Code;
using cmdtest::FakeLink;
using cmdtest::Receipt;
using cmdtest::Status;
using newcmdtest::BadArgCmd;
using newcmdtest::DoneCmd;
using newcmdtest::FaultyCmd;
using newcmdtest::PollingCmd;
using norvaq::com::ByteVector;
using norvaq::com::CheckDllResult;
using norvaq::com::ComLibException;
using norvaq::com::ExecResult;
using norvaq::com::Icmd;
using norvaq::com::KVX844::Executor844;

constexpr unsigned kSerial = 0x2A000005;
// The scripted link logs handles in decimal, and the handle of an open link equals the serial
// number, so this text appears in the expected calls.
const std::string kH = std::to_string(static_cast<int>(kSerial));

// The executor takes its time from tick_, in milliseconds, so deadlines can be passed without
// waiting: a test moves tick_ on while an answer is being received.
class ExecutorTest : public ::testing::Test {
  protected:
    // An executor whose link is open over USB.
    Executor844& Opened() {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper has to
        // return the executor.
        EXPECT_TRUE(executor_.openUsb(kSerial).isSuccess());
        return executor_;
    }

    FakeLink link_;
    std::atomic<std::uint64_t> tick_{1000};
    // Declared last so that it is built after the link and the clock and destroyed before them;
    // its destructor still closes the open link.
    Executor844 executor_{link_, [this] { return tick_.load(); }};
};

// The full course of one command: the answer is cleared, the request sent, one answer received
// with the command's time-out of 5 s, parsed and finished. The log has no "close", since the link
// stays open after a command.
TEST_F(ExecutorTest, ACommandIsSentReceivedParsedAndFinished) {
    PollingCmd cmd("RDTIM");
    link_.QueueReceipts({Status("RDTIM", "0002/0000")});
    const ExecResult r = Opened().execute(cmd);
    EXPECT_TRUE(r.isSuccess());
    EXPECT_TRUE(r.codes().empty());
    EXPECT_TRUE(cmd.isOk());
    EXPECT_EQ(cmd.cleared, 1);
    EXPECT_EQ(cmd.finished, 1);
    EXPECT_EQ(link_.calls(), (std::vector<std::string>{"openUSB " + kH, "send " + kH + " RDTIM",
                                                       "recv " + kH + " t=5"}));
    // The request went out as the command built it, size code "2".
    EXPECT_EQ(link_.sent().at(0), cmd.buildRequest(Icmd::StateFirst));
}

// The result of execute tells whether the exchange worked, not whether the device agreed. Callers
// have to ask isOk() as well; here "0002/0001" gives the judgement 2 * 10000 + 1.
TEST_F(ExecutorTest, ARefusedAnswerIsStillASuccessfulRunAndTheCommandTellsIt) {
    DoneCmd cmd("EISCL");
    link_.QueueReceipts({Status("EISCL", "0002/0001")});
    EXPECT_TRUE(Opened().execute(cmd).isSuccess());
    EXPECT_FALSE(cmd.isOk());
    EXPECT_EQ(cmd.judgement(), 20001);
}

// The order decides which fault is told when both apply: bad arguments come before a link that is
// not open. With validateOnBegin off the arguments are not looked at by then, so NotOpen is what
// remains and validated stays at 1.
TEST_F(ExecutorTest, NeverOpenedGivesKindOneAfterTheArgumentsWereChecked) {
    PollingCmd cmd("RDTIM");
    const ExecResult r = executor_.execute(cmd);
    EXPECT_EQ(r.kind(), ExecResult::NotOpen);
    EXPECT_TRUE(r.codes().empty());
    EXPECT_EQ(r.message(), "");

    BadArgCmd bad;
    const ExecResult b = executor_.execute(bad);
    EXPECT_EQ(bad.validated, 1);
    EXPECT_EQ(b.kind(), ExecResult::Error);
    EXPECT_EQ(b.message(), "EISCL.DATA");
    EXPECT_TRUE(b.codes().empty());
    EXPECT_TRUE(link_.calls().empty());

    bad.validateOnBegin = false;
    EXPECT_EQ(executor_.execute(bad).kind(), ExecResult::NotOpen);
    EXPECT_EQ(bad.validated, 1);
}

// The stages are gone through in turn, 1 checksum, 2 name, 3 name matches the command, 4 STATUS,
// and each faulty frame has to pass those before its own. So the frame without a colon carries a
// correct sum: the letters EISCL add up to 0x0170, sent as 70 01.
TEST_F(ExecutorTest, AFaultyAnswerGivesItsStageAloneAndTheLinkStaysForTheNextCommand) {
    const TFrameBytes good = Status("EISCL", "0002/0000").frame;
    TFrameBytes badSum = good;
    // The last byte is the high half of the checksum, so the payload stays intact and just the sum
    // is wrong.
    badSum.back() ^= 0x01;
    struct Case {
        const char* what;
        TFrameBytes frame;
        int stage;
    };
    const Case cases[] = {
        {"wrong checksum", badSum, 1},
        {"no colon", {'T', '2', 5, 0, 'E', 'I', 'S', 'C', 'L', 0x70, 0x01}, 2},
        {"other name", Status("EISET", "0002/0000").frame, 3},
        {"no STATUS", cmdtest::AnswerFrame("EISCL", {}), 4},
    };
    Opened();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DoneCmd cmd("EISCL");
        link_.QueueReceipts({{c.frame, 0}});
        const ExecResult r = executor_.execute(cmd);
        EXPECT_EQ(r.kind(), ExecResult::Error);
        EXPECT_EQ(r.codes(), std::vector<int>{c.stage});
        EXPECT_FALSE(cmd.isOk());
        // A judgement of 0 stands for "no status was read", since the faulty answer left none.
        EXPECT_EQ(cmd.judgement(), 0);
    }
    // No answer is queued for this one; the scripted link then gives a good answer by itself.
    DoneCmd next("EISCL");
    EXPECT_TRUE(executor_.execute(next).isSuccess());
    EXPECT_TRUE(next.isOk());
    EXPECT_TRUE(link_.callsStartingWith("close").empty());
    EXPECT_TRUE(link_.callsStartingWith("openUSB").size() == 1);
}

// The first code is 1000 plus the size of the library's error, -28 giving 1028. The second is the
// step: 101 open, 102 send, 103 receive. The message names the library call and keeps the error as
// it came.
TEST_F(ExecutorTest, LinkFailuresNameTheCallTheErrorAndTheStep) {
    Opened();
    DoneCmd cmd("RDTIM");
    link_.QueueReceipts({Code(-28)});
    ExecResult r = executor_.execute(cmd);
    EXPECT_EQ(r.kind(), ExecResult::Error);
    EXPECT_EQ(r.codes(), (std::vector<int>{1028, 103}));
    EXPECT_EQ(r.message(), "NqKVX844_RecvComm : TIMEOUT_ERR(-28)");

    link_.QueueSend({-25});
    r = executor_.execute(cmd);
    EXPECT_EQ(r.codes(), (std::vector<int>{1025, 102}));
    EXPECT_EQ(r.message(), "NqKVX844_SendComm : SEND_ERR(-25)");
    // Neither failure closes the link; that is left to the caller.
    EXPECT_TRUE(executor_.isOpen());
}

// The inner block ends the executor's life before the calls are compared, so a "close" from its
// destructor would be seen in the log.
TEST_F(ExecutorTest, AFailedOpenIsReturnedAndLeavesNothingToClose) {
    link_.QueueUsbOpen({-22});
    {
        FakeLink& link = link_;
        Executor844 executor(link);
        const ExecResult r = executor.openUsb(kSerial);
        EXPECT_EQ(r.kind(), ExecResult::Error);
        EXPECT_EQ(r.codes(), (std::vector<int>{1022, 101}));
        EXPECT_EQ(r.message(), "NqKVX844_OpenUSBComm : COMOPEN_ERR(-22)");
        EXPECT_FALSE(executor.isOpen());
        EXPECT_FALSE(executor.usb);
    }
    EXPECT_EQ(link_.calls(), std::vector<std::string>{"openUSB " + kH});
}

// "close 5" has to come before "openUSB 6", because one executor holds one handle and would
// otherwise lose the first. The second close() finds nothing open and does not reach the link.
TEST_F(ExecutorTest, TheLinkIsClosedOnceByCloseOrTheDestructorAndASecondOpenClosesTheFirst) {
    {
        Executor844 executor(link_);
        EXPECT_TRUE(executor.openUsb(5).isSuccess());
        EXPECT_TRUE(executor.usb);
        EXPECT_EQ(executor.handle, 5);
        EXPECT_TRUE(executor.openUsb(6).isSuccess());
    }
    {
        Executor844 executor(link_);
        executor.openUsb(7);
        executor.close();
        executor.close();
    }
    EXPECT_EQ(link_.calls(), (std::vector<std::string>{"openUSB 5", "close 5", "openUSB 6",
                                                       "close 6", "openUSB 7", "close 7"}));
}

// Named errors get 1000 plus their size. Negative results without a name, also the gap at -21 and
// the smallest int, all become "ERROR" with 1099, and the number in the text is then the one way
// to tell them apart.
TEST(CheckDllResult, EveryLibraryCodeHasItsNameAndCode) {
    struct Case {
        int result;
        const char* name;
        int code;
    };
    const Case cases[] = {
        {-10, "MEMORY_ERR", 1010},    {-11, "MEMORY_CREATE_ERR", 1011},
        {-12, "SERIALNUM_ERR", 1012}, {-13, "SEARCH_ERR", 1013},
        {-14, "DIALOG_ERR", 1014},    {-15, "CREATE_THD_ERR", 1015},
        {-16, "ARGUMENT_ERR", 1016},  {-20, "CONNECT_ERR", 1020},
        {-22, "COMOPEN_ERR", 1022},   {-24, "COM_IN_PROGRESS", 1024},
        {-25, "SEND_ERR", 1025},      {-26, "RECVDATA_ERR", 1026},
        {-27, "RECVSIZE_ERR", 1027},  {-28, "TIMEOUT_ERR", 1028},
        {-29, "LOGIN_ERR", 1029},     {-30, "LOGIN_TR_ERR", 1030},
        {-31, "ERROR", 1099},         {-1, "ERROR", 1099},
        {-21, "ERROR", 1099},         {-2147483647 - 1, "ERROR", 1099},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        try {
            CheckDllResult(c.result, 103, L"F");
            ADD_FAILURE() << "no exception";
        } catch (const ExecResult& r) {
            EXPECT_EQ(r.kind(), ExecResult::Error);
            EXPECT_EQ(r.codes(), (std::vector<int>{c.code, 103}));
            EXPECT_EQ(r.message(),
                      "F : " + std::string(c.name) + "(" + std::to_string(c.result) + ")");
        }
    }
    // Only negative results are errors; zero and positive ones pass.
    EXPECT_NO_THROW(CheckDllResult(0, 101, L"F"));
    EXPECT_NO_THROW(CheckDllResult(12, 103, L"F"));
}

// Milliseconds are cut down, not rounded, to seconds: 1999 gives 1 and 300 gives 0. A time-out
// below one second therefore reaches the library as 0.
TEST_F(ExecutorTest, TheAnswerTimeOutGoesToTheLibraryInWholeSeconds) {
    Opened();
    for (int ms : {5000, 300, 1999, 0}) {
        PollingCmd cmd("RDTIM", 1, ms);
        executor_.execute(cmd);
    }
    EXPECT_EQ(link_.callsStartingWith("recv"),
              (std::vector<std::string>{"recv " + kH + " t=5", "recv " + kH + " t=0",
                                        "recv " + kH + " t=1", "recv " + kH + " t=0"}));
}

// A USB transfer ends with a packet that is not full, so a frame of a multiple of 64 bytes gets a
// zero byte to end it: 128 becomes 129. An empty frame stays empty, and without USB nothing is
// added. The checksum and the length field are already in the frame and do not count the extra
// byte.
TEST_F(ExecutorTest, USBFramesThatFillTheirLastPacketGetOneMoreByte) {
    struct Case {
        std::size_t size;
        bool usb;
        std::size_t want;
    };
    const Case cases[] = {{0, true, 0},     {63, true, 63},  {64, true, 65},   {65, true, 65},
                          {128, true, 129}, {64, false, 64}, {128, false, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Executor844 executor(link_);
        executor.usb = c.usb;
        ByteVector frame(c.size, 0x41);
        ByteVector& padded = executor.padFrame(frame);
        // The frame is changed in place and handed back by reference, so the caller's own buffer
        // grows.
        EXPECT_EQ(&padded, &frame);
        ASSERT_EQ(frame.size(), c.want);
        if (c.want > c.size) {
            EXPECT_EQ(frame.back(), 0);
        }
    }

    // Through a run: a 64-byte request leaves as 65 bytes, a 63-byte one unchanged.
    Opened();
    for (std::size_t size : {64u, 63u}) {
        DoneCmd cmd("WSETF");
        cmd.setPrm("DATA", newcmdtest::FillerFor("WSETF", size));
        // Makes sure that the filler really brings the request to the size under test, or the
        // checks further down would say nothing about padding.
        ASSERT_EQ(cmd.buildRequest(Icmd::StateFirst).size(), size);
        EXPECT_TRUE(executor_.execute(cmd).isSuccess());
    }
    const auto sent = link_.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 65u);
    EXPECT_EQ(sent[0].back(), 0);
    EXPECT_EQ(sent[1].size(), 63u);
}

// "0002/0001" makes this command ask for another poll and "0002/0000" ends it. The first request
// is built in the first state, the later ones as polls, and finishing happens once, after the last
// answer.
TEST_F(ExecutorTest, PollingGoesOnWhileTheCommandAsksAndStopsAtTheDeadline) {
    Opened();
    PollingCmd cmd("EWLRU");
    link_.QueueReceipts(
        {Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0000")});
    EXPECT_TRUE(executor_.execute(cmd).isSuccess());
    EXPECT_EQ(cmd.built, 3);
    EXPECT_EQ(cmd.parsed, 3);
    EXPECT_EQ(cmd.finished, 1);
    EXPECT_EQ(cmd.lastBuildState, Icmd::StatePoll);
    EXPECT_TRUE(cmd.isOk());

    // One deadline of 5 s for the whole command: each answer here takes 2 s.
    link_.OnRecv([this](int) { tick_ += 2000; });
    PollingCmd slow("EWLRU");
    link_.QueueReceipts({Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0001"),
                         Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0001")});
    const ExecResult r = executor_.execute(slow);
    EXPECT_EQ(r.kind(), ExecResult::Timeout);
    EXPECT_EQ(r.message(), "timeout");
    EXPECT_TRUE(r.codes().empty());
    // Received at 2 s and 4 s (within the deadline, polled again), at 6 s past it.
    EXPECT_EQ(slow.parsed, 3);
    // A command that ran out of time is not finished, and the fourth queued answer is not fetched.
    EXPECT_EQ(slow.finished, 0);
}

TEST_F(ExecutorTest, ADeadlineExactlyReachedIsNotYetPassed) {
    Opened();
    link_.OnRecv([this](int n) {
        // The first answer uses up exactly the 5000 ms allowed. The deadline counts as passed when
        // the time is beyond it, not equal to it, so one more poll goes out.
        if (n == 1) tick_ += 5000;
    });
    PollingCmd cmd("EWLRU");
    link_.QueueReceipts({Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0000")});
    EXPECT_TRUE(executor_.execute(cmd).isSuccess());
    EXPECT_EQ(cmd.parsed, 2);
}

TEST_F(ExecutorTest, ACancelDuringPollingSendsTheCancelExchangeAndEndsCancelled) {
    Opened();
    PollingCmd cmd("EWLRU");
    cmd.cancellable = true;
    link_.OnRecv([this](int n) {
        // The flag is set during the second receive, so it is noticed after an answer that would
        // have led to another poll.
        if (n == 2) executor_.cancelRequested = true;
    });
    // Two answers of the command, then the cancel's answer says "still running" once, then done.
    link_.QueueReceipts({Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0001"),
                         Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0000")});
    const ExecResult r = executor_.execute(cmd);
    EXPECT_EQ(r.kind(), ExecResult::Cancelled);
    EXPECT_EQ(r.message(), "cancel");
    EXPECT_TRUE(r.codes().empty());
    const auto sent = link_.sent();
    // Two requests of the command, the cancel request and one poll for it. ASSERT is needed
    // because the third and fourth are indexed below.
    ASSERT_EQ(sent.size(), 4u);
    TFrameAnswer cancel;
    ParseTFrameResponse(sent[2], cancel);
    EXPECT_EQ(cancel.params["ACT"], cmdtest::Text("0"));  // the cancel request
    TFrameAnswer poll;
    ParseTFrameResponse(sent[3], poll);
    EXPECT_EQ(poll.params["ACT"], cmdtest::Text("1"));  // its polling
    // The command itself is not finished, even though its cancel went through to "done".
    EXPECT_EQ(cmd.finished, 0);
}

// Without a cancel exchange the one request already sent is all. With it the cancel request goes
// out as the second, but stopCancelPolling keeps its "still running" answer from being polled.
TEST_F(ExecutorTest, ACancelWithoutCancelExchangeOrWithPollingStoppedSendsNoMore) {
    Opened();
    for (bool cancellable : {false, true}) {
        SCOPED_TRACE(cancellable);
        PollingCmd cmd("EWLRU");
        cmd.cancellable = cancellable;
        executor_.stopCancelPolling = true;
        link_.OnRecv([this](int) { executor_.cancelRequested = true; });
        // The link keeps its sent requests over both rounds, so each round counts from here.
        const std::size_t before = link_.sent().size();
        // The first round takes one of the two answers. The one left over reads the same as those
        // queued next, so it does not disturb the second round.
        link_.QueueReceipts({Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0001")});
        EXPECT_EQ(executor_.execute(cmd).kind(), ExecResult::Cancelled);
        EXPECT_EQ(link_.sent().size() - before, cancellable ? 2u : 1u);
        link_.OnRecv({});
    }
}

// Starting a command resets the flag, so a late cancel meant for the previous command cannot stop
// this one. A cancel must be asked for while the command runs.
TEST_F(ExecutorTest, ACancelAskedBeforeTheCommandBeganIsForgottenAndOnlyPollingNoticesOne) {
    Opened();
    executor_.cancelRequested = true;
    PollingCmd cmd("EWLRU");
    link_.QueueReceipts({Status("EWLRU", "0002/0001"), Status("EWLRU", "0002/0000")});
    EXPECT_TRUE(executor_.execute(cmd).isSuccess());
    EXPECT_FALSE(executor_.cancelRequested);

    // A command without polling runs to its end whatever the flag says.
    link_.OnRecv([this](int) { executor_.cancelRequested = true; });
    DoneCmd plain("RDTIM");
    EXPECT_TRUE(executor_.execute(plain).isSuccess());
}

// An ExecResult passes through as it is, while other faults become kind 5. From a ComLibException
// only a code other than 0 is kept, from an ArgException only the name, as the message. Whatever
// else is thrown gives 9999 and loses its text. ExecResult and ArgException are themselves
// ComLibExceptions, so they have to be caught before it.
TEST_F(ExecutorTest, EveryOtherFaultOfACommandBecomesAResult) {
    Opened();
    struct Case {
        const char* what;
        std::function<void()> fault;
        int kind;
        std::vector<int> codes;
        std::string message;
    };
    const Case cases[] = {
        {"ExecResult unchanged",
         [] { throw ExecResult(5, "Scmd::GetDataLength", 203, 0); },
         5,
         {203},
         "Scmd::GetDataLength"},
        {"ExecResult of kind 3", [] { throw ExecResult(3, "timeout", 0, 0); }, 3, {}, "timeout"},
        {"ComLibException", [] { throw ComLibException(2, 7); }, 5, {2}, ""},
        {"ComLibException code 0", [] { throw ComLibException(0, "x"); }, 5, {}, ""},
        {"ArgException",
         [] { throw norvaq::com::ArgException(2, "EISOH.TIME"); },
         5,
         {},
         "EISOH.TIME"},
        {"standard exception", [] { throw std::runtime_error("boom"); }, 5, {9999}, ""},
        {"anything else", [] { throw 42; }, 5, {9999}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyCmd cmd(c.fault);
        const ExecResult r = executor_.execute(cmd);
        EXPECT_EQ(cmd.validated, 1);
        EXPECT_EQ(r.kind(), c.kind);
        EXPECT_EQ(r.codes(), c.codes);
        EXPECT_EQ(r.message(), c.message);
    }
}

// The second run fails while receiving, so nothing new is parsed. Without the clearing at the
// start the command would still show DTIME and isOk() from the first run, and a failed run would
// look like a good one.
TEST_F(ExecutorTest, ACommandRunAgainStartsFromACleanAnswer) {
    Opened();
    DoneCmd cmd("RDTIM");
    link_.QueueReceipts(
        {{cmdtest::AnswerFrame("RDTIM", {{"STATUS", cmdtest::Text("0002/0000")},
                                         {"DTIME", cmdtest::Text("2026/01/02 03:04:05")}}),
          0},
         Code(-28)});
    EXPECT_TRUE(executor_.execute(cmd).isSuccess());
    EXPECT_TRUE(cmd.answer.has("DTIME"));
    EXPECT_EQ(executor_.execute(cmd).codes(), (std::vector<int>{1028, 103}));
    EXPECT_TRUE(cmd.answer.empty());
    EXPECT_EQ(cmd.judgement(), 0);
    EXPECT_FALSE(cmd.isOk());
}

}  // namespace
