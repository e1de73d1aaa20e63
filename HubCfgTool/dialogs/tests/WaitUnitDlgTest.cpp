// The wait dialog's logic through a stand-in window: the first poll before any window, the
// checking workers started by the timer, Cancel, and messages of checks on the window thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dialogs/WaitUnitDlg.h"
#include "dialogs/tests/WaitUnitTestHost.h"

namespace {

// A watcher that finds its unit at a given check (0: never), and can be held inside a check
// until the test lets it go.
class ScriptedWatcher : public WaitUnit_Impl {
  public:
    ScriptedWatcher(unsigned serial, int findAt) : serial_(serial), findAt_(findAt) {}

    bool Check(unsigned& serial) override {
        const int n = ++checks;
        threads.push_back(std::this_thread::get_id());
        if (message) ShowFromCheck([&] { ShowInfoMessage(OwnerCaption(), L"check"); });
        if (status) ShowStatusText(L"reading");
        if (n == holdAt) {
            std::unique_lock lock(mutex_);
            inside_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
            inside_ = false;
        }
        if (findAt_ == 0 || n < findAt_) return false;
        serial = serial_;
        return true;
    }
    void Cancel() override { ++cancels; }

    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    bool IsInside() {
        std::lock_guard lock(mutex_);
        return inside_;
    }

    std::atomic<int> checks{0};
    std::atomic<int> cancels{0};
    std::vector<std::thread::id> threads;  // read after the wait
    bool message = false;
    bool status = false;
    int holdAt = 0;  // this check waits for Release

  private:
    const unsigned serial_;
    const int findAt_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool inside_ = false;
};

class WaitUnitDlgTest : public ::testing::Test {
  protected:
    std::shared_ptr<TestWaitHost> host_ = std::make_shared<TestWaitHost>();
    WaitUnitHostScope hostScope_{host_};
    std::shared_ptr<RecordingPresenter> messages_ = std::make_shared<RecordingPresenter>();
    MessagePresenterScope messageScope_{messages_};
};

TEST_F(WaitUnitDlgTest, AUnitPluggedInAlreadyEndsTheWaitBeforeAnyWindow) {
    auto watcher = std::make_shared<ScriptedWatcher>(0x00520001, 1);
    WaitUnit_Dlg dlg(kWaitTemplatePlain);
    dlg.AddWaitUnit(watcher);
    dlg.AddWaitUnit(watcher);  // listed once
    EXPECT_EQ(watcher->owner, &dlg);
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_EQ(dlg.FoundSerial(), 0x00520001u);
    EXPECT_EQ(dlg.FoundUnit(), watcher);
    EXPECT_EQ(host_->runs, 0);
    ASSERT_EQ(watcher->threads.size(), 1u);
    EXPECT_EQ(watcher->threads[0], std::this_thread::get_id());
}

TEST_F(WaitUnitDlgTest, AWorkerThatFindsTheUnitEndsTheDialog) {
    auto first = std::make_shared<ScriptedWatcher>(0x11, 0);
    auto second = std::make_shared<ScriptedWatcher>(0x22, 3);
    WaitUnit_Dlg dlg;  // 0: the remote-unit layout
    EXPECT_EQ(dlg.TemplateId(), kWaitTemplateRemote);
    dlg.AddWaitUnit(first);
    dlg.AddWaitUnit(second);
    dlg.caption = L"題";
    dlg.message = L"接続して下さい";
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_EQ(dlg.FoundSerial(), 0x22u);
    EXPECT_EQ(dlg.FoundUnit(), second);
    EXPECT_EQ(host_->runs, 1);
    EXPECT_EQ(host_->last.caption, L"題");
    ASSERT_GE(host_->last.messages.size(), 2u);
    EXPECT_EQ(host_->last.messages[0], L"子機を接続してください。");
    EXPECT_EQ(host_->last.messages[1], L"接続して下さい");
    // Each round asks both in order; the first round ran before the window, the others on
    // workers.
    EXPECT_EQ(first->checks, 3);
    EXPECT_EQ(second->checks, 3);
    EXPECT_EQ(second->threads[0], std::this_thread::get_id());
    EXPECT_NE(second->threads[1], std::this_thread::get_id());
    EXPECT_NE(second->threads[2], std::this_thread::get_id());
    EXPECT_EQ(first->cancels, 0);
}

TEST_F(WaitUnitDlgTest, TheFirstWatcherThatFindsItsUnitWins) {
    auto first = std::make_shared<ScriptedWatcher>(0x11, 1);
    auto second = std::make_shared<ScriptedWatcher>(0x22, 1);
    WaitUnit_Dlg dlg;
    dlg.AddWaitUnit(first);
    dlg.AddWaitUnit(second);
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_EQ(dlg.FoundSerial(), 0x11u);
    EXPECT_EQ(second->checks, 0);
}

TEST_F(WaitUnitDlgTest, CancelDuringACheckEndsTheDialogAtTheFirstTickAfterIt) {
    auto first = std::make_shared<ScriptedWatcher>(0x11, 0);
    auto second = std::make_shared<ScriptedWatcher>(0x22, 0);
    // Checks 1 (before the window) and 2 (the worker the window starts) find nothing; the third
    // stays inside the first watcher.
    first->holdAt = 3;
    WaitUnit_Dlg dlg(kWaitTemplatePlain);
    dlg.AddWaitUnit(first);
    dlg.AddWaitUnit(second);
    int cancelledAt = 0, releasedAt = 0;
    host_->onTick = [&](WaitUnit_Dlg& d, int tick) {
        if (!cancelledAt && first->IsInside()) {
            d.OnCancel();
            cancelledAt = tick;
            EXPECT_FALSE(host_->current->log.cancelEnabled);  // at once
        } else if (cancelledAt && tick == cancelledAt + 3) {
            first->Release();
            releasedAt = tick;
        }
    };
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    ASSERT_GT(releasedAt, 0);
    // It waited for the check to return, then ended at the next tick with no worker running.
    EXPECT_GT(host_->last.ticks, releasedAt);
    EXPECT_LE(host_->last.ticks, releasedAt + 3);
    EXPECT_TRUE(dlg.CancelRequested());
    EXPECT_EQ(first->cancels, 1);
    EXPECT_EQ(second->cancels, 1);
    // The cancelled round ended after the first watcher, and no worker started after it.
    EXPECT_EQ(first->checks, 3);
    EXPECT_EQ(second->checks, 2);
}

TEST_F(WaitUnitDlgTest, TheTimerStartsNoWorkerWhileOneRuns) {
    auto watcher = std::make_shared<ScriptedWatcher>(0x11, 3);
    WaitUnit_Dlg dlg;
    dlg.AddWaitUnit(watcher);
    watcher->holdAt = 2;  // the worker of the window's start stays inside its check
    host_->onTick = [&](WaitUnit_Dlg&, int tick) {
        if (tick == 6) {
            EXPECT_EQ(watcher->checks, 2);
            watcher->Release();
        }
    };
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    EXPECT_EQ(watcher->checks, 3);
}

TEST_F(WaitUnitDlgTest, MessagesOfChecksAreShownOnTheWindowThread) {
    auto watcher = std::make_shared<ScriptedWatcher>(0x11, 3);
    watcher->message = true;
    watcher->status = true;
    WaitUnit_Dlg dlg(kWaitTemplatePlain);
    dlg.caption = L"題";
    dlg.AddWaitUnit(watcher);
    EXPECT_EQ(dlg.DoModal(), kIdOk);
    const auto shown = messages_->shown();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& m : shown) {
        EXPECT_EQ(m.caption, L"題");
        EXPECT_EQ(m.thread, std::this_thread::get_id());
    }
    // The reading text reaches the message line only while the window is up.
    int reading = 0;
    for (const auto& m : host_->last.messages) reading += m == L"reading";
    EXPECT_EQ(reading, 2);
}

TEST_F(WaitUnitDlgTest, WithoutAWindowAWaitThatFindsNothingEndsCancelled) {
    SetWaitUnitHost(nullptr);
    auto watcher = std::make_shared<ScriptedWatcher>(0x11, 2);
    WaitUnit_Dlg dlg;
    dlg.AddWaitUnit(watcher);
    EXPECT_EQ(dlg.DoModal(), kIdCancel);
    EXPECT_EQ(dlg.FoundSerial(), 0u);
    EXPECT_EQ(watcher->checks, 1);
}

TEST_F(WaitUnitDlgTest, TheDialogForgetsItsWatchersWhenItGoes) {
    auto watcher = std::make_shared<ScriptedWatcher>(0x11, 1);
    {
        WaitUnit_Dlg dlg;
        dlg.AddWaitUnit(watcher);
    }
    EXPECT_EQ(watcher->owner, nullptr);
}

}  // namespace
