// Tasks on a thread of their own: how each ending becomes the result, and that the calling
// thread keeps dispatching its events meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ComTextConvert.h"
#include "Executor844.h"
#include "ExecutorTestCommands.h"
#include "FakeLink.h"
#include "app/AppStuff.h"
#include "app/ExecResultText.h"
#include "nq/pump.h"
#include "nq/wait.h"

namespace {

using AppStuff::ExecuteInOtherThread;
using newcmdtest::DoneCmd;
using norvaq::com::ExecResult;
using norvaq::com::ExecResultText;
using norvaq::com::KVX844::Executor844;

TEST(ExecuteInOtherThread, TheTaskRunsOnAnotherThreadAndItsReturnIsSuccess) {
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ran;
    const ExecResult r = ExecuteInOtherThread([&] { ran = std::this_thread::get_id(); });
    EXPECT_TRUE(r.isSuccess());
    EXPECT_TRUE(r.codes().empty());
    EXPECT_NE(ran, std::thread::id());
    EXPECT_NE(ran, caller);
}

TEST(ExecuteInOtherThread, EachWayATaskEndsHasItsResult) {
    struct Case {
        const char* what;
        std::function<void()> task;
        int kind;
        std::vector<int> codes;
        std::string message;
    };
    const Case cases[] = {
        {"a thrown result, unchanged",
         [] { throw ExecResult(5, "NqKVX844_OpenUSBComm : COMOPEN_ERR(-22)", 1022, 101); },
         5,
         {1022, 101},
         "NqKVX844_OpenUSBComm : COMOPEN_ERR(-22)"},
        {"a thrown time-out", [] { throw ExecResult(3, "timeout", 0, 0); }, 3, {}, "timeout"},
        {"a standard exception",
         [] { throw std::runtime_error("no memory card"); },
         5,
         {},
         "no memory card"},
        {"an argument fault thrown by the task itself",
         [] { throw norvaq::com::ArgException(3, "EISCL.DATA"); },
         5,
         {},
         "IllegalValue \"EISCL.DATA\""},
        {"something else", [] { throw 7; }, 5, {9999}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExecResult r = ExecuteInOtherThread(c.task);
        EXPECT_EQ(r.kind(), c.kind);
        EXPECT_EQ(r.codes(), c.codes);
        EXPECT_EQ(r.message(), c.message);
    }
    // An empty task counts as a standard exception.
    const ExecResult empty = ExecuteInOtherThread({});
    EXPECT_EQ(empty.kind(), 5);
    EXPECT_TRUE(empty.codes().empty());
    EXPECT_FALSE(empty.message().empty());
}

TEST(ExecuteInOtherThread, AThrownFailedCommandIsReportedByNameAndJudgementValue) {
    cmdtest::FakeLink link;
    link.QueueReceipts({cmdtest::Status("EISCL", "0002/0001")});
    const ExecResult r = ExecuteInOtherThread([&] {
        Executor844 executor(link);
        if (auto opened = executor.openUsb(0x2A000005); !opened.isSuccess()) throw opened;
        auto cmd = std::make_shared<DoneCmd>("EISCL");
        if (auto ran = executor.execute(*cmd); !ran.isSuccess()) throw ran;
        if (!cmd->isOk()) throw *cmd;
    });
    EXPECT_EQ(r.kind(), 5);
    EXPECT_TRUE(r.codes().empty());
    EXPECT_EQ(r.message(), norvaq::com::WStringToAnsi(L"通信エラー\n( EISCL = 20001 )"));
    EXPECT_EQ(ExecResultText(r), L"通信エラー\n( EISCL = 20001 )");
    // The executor closed its link when the task ended.
    EXPECT_EQ(link.callsStartingWith("close").size(), 1u);
}

TEST(ExecuteInOtherThread, TheCallingThreadDispatchesItsEventsWhileTheTaskRuns) {
    // The task waits for two dispatches of the caller's events; a caller that only waited would
    // never get there. Events the task posts are delivered on the caller's thread.
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    int dispatches = 0;
    bool onCallerOnly = true;
    std::vector<int> posted, delivered;
    nq::pump::setHook([&] {
        std::lock_guard lock(mutex);
        ++dispatches;
        if (std::this_thread::get_id() != caller) onCallerOnly = false;
        delivered.insert(delivered.end(), posted.begin(), posted.end());
        posted.clear();
        changed.notify_all();
    });
    const ExecResult r = ExecuteInOtherThread([&] {
        std::unique_lock lock(mutex);
        posted.push_back(1);
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return dispatches >= 2; }))
            throw std::runtime_error("the caller did not dispatch its events");
        posted.push_back(2);
        const int seen = dispatches;
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return dispatches > seen; }))
            throw std::runtime_error("the caller stopped dispatching");
    });
    nq::pump::clearHook();
    EXPECT_TRUE(r.isSuccess()) << r.message();
    std::lock_guard lock(mutex);
    EXPECT_TRUE(onCallerOnly);
    EXPECT_EQ(delivered, (std::vector<int>{1, 2}));
}

TEST(ExecuteInOtherThread, TasksMayNestInsideTheEventsTheCallerDispatches) {
    // A window procedure run during the wait may start a task of its own.
    std::atomic<bool> nestedDone{false};
    std::atomic<bool> nestedStarted{false};
    ExecResult nested(9999);
    nq::pump::setHook([&] {
        if (nestedStarted.exchange(true)) return;
        nested = ExecuteInOtherThread([&] { nestedDone = true; });
    });
    const ExecResult outer = ExecuteInOtherThread([&] {
        if (!nq::waitUntil([&] { return nestedDone.load(); }, std::chrono::seconds(10),
                           std::chrono::milliseconds(5)))
            throw std::runtime_error("no nested task");
    });
    nq::pump::clearHook();
    EXPECT_TRUE(outer.isSuccess()) << outer.message();
    EXPECT_TRUE(nested.isSuccess());
}

}  // namespace
