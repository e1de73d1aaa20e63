#pragma once
// A stand-in for the wait window: runs a wait dialog's modal loop on the test's thread, which
// plays the window thread. Its timer ticks every tickInterval (not every second), posted work
// runs between ticks, and the test acts on each tick (cancel, plug a unit in) through onTick.
//
//     auto host = std::make_shared<TestWaitHost>();
//     WaitUnitHostScope scope(host);
//     host->onTick = [&](WaitUnit_Dlg& dlg, int tick) { if (tick == 2) dlg.OnCancel(); };
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/MessageHelpers.h"
#include "dialogs/WaitUnitDlg.h"

// What the window showed.
struct TestWaitWindowLog {
    std::wstring caption;
    std::vector<std::wstring> messages;         // control 535, in order
    std::vector<std::pair<int, int>> pictures;  // control, bitmap
    bool cancelEnabled = true;
    int result = 0;
    int ticks = 0;
};

class TestWaitWindow : public WaitUnitWindow {
  public:
    explicit TestWaitWindow(int templateId) {
        controls_[kWaitCancelButton] = true;
        controls_[kWaitMessageControl] = true;
        controls_[kWaitProgressControl] = true;
        if (WaitUnitTemplateOf(templateId).bitmap != 0) controls_[kWaitPictureControl] = true;
        log.messages.push_back(WaitUnitTemplateOf(templateId).message);
    }
    ~TestWaitWindow() override {
        // Posted work still queued is dropped with the window, as a real window drops it.
        std::lock_guard lock(mutex_);
        queue_.clear();
    }

    void SetCaption(const std::wstring& text) override { log.caption = text; }
    void SetMessage(const std::wstring& text) override { log.messages.push_back(text); }
    void EnableCancel(bool enable) override { log.cancelEnabled = enable; }
    bool HasControl(int id) const override { return controls_.count(id) != 0; }
    void SetPicture(int controlId, int bitmapId) override {
        log.pictures.emplace_back(controlId, bitmapId);
    }
    void EndDialog(int result) override {
        log.result = result;
        ended = true;
    }
    void Post(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        }
        posted_.notify_all();
    }

    // Runs posted work until the deadline or until the dialog ended.
    void RunPostedUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        while (!ended) {
            if (queue_.empty() &&
                !posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); }))
                return;
            std::function<void()> fn = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    TestWaitWindowLog log;
    bool ended = false;

  private:
    std::map<int, bool> controls_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

class TestWaitHost : public WaitUnitHost {
  public:
    int RunModal(WaitUnit_Dlg& dialog) override {
        ++runs;
        windowThread = std::this_thread::get_id();
        TestWaitWindow window(dialog.TemplateId());
        current = &window;
        dialog.OnInitDialog(window);
        auto next = std::chrono::steady_clock::now() + tickInterval;
        int tick = 0;
        while (!window.ended) {
            window.RunPostedUntil(next);
            if (window.ended) break;
            next += tickInterval;
            dialog.OnTimer();
            window.log.ticks = ++tick;
            if (window.ended) break;
            // A wait nobody ends would hang the test; it is cancelled instead.
            if (tick == maxTicks) dialog.OnCancel();
            if (onTick) onTick(dialog, tick);
        }
        dialog.OnDestroy();
        current = nullptr;
        last = window.log;
        return window.log.result;
    }

    std::chrono::milliseconds tickInterval{20};
    int maxTicks = 1000;
    std::function<void(WaitUnit_Dlg&, int)> onTick;
    int runs = 0;
    std::thread::id windowThread;
    TestWaitWindow* current = nullptr;  // while the window is up
    TestWaitWindowLog last;
};

// Installs a wait host for the life of the scope.
class WaitUnitHostScope {
  public:
    explicit WaitUnitHostScope(std::shared_ptr<WaitUnitHost> host)
        : previous_(SetWaitUnitHost(std::move(host))) {}
    ~WaitUnitHostScope() { SetWaitUnitHost(previous_); }
    WaitUnitHostScope(const WaitUnitHostScope&) = delete;
    WaitUnitHostScope& operator=(const WaitUnitHostScope&) = delete;

  private:
    std::shared_ptr<WaitUnitHost> previous_;
};

// Records every message with the thread it was shown on.
class RecordingPresenter : public MessagePresenter {
  public:
    struct Shown {
        std::wstring caption, text;
        std::thread::id thread;
    };
    int DoModal(const std::wstring& caption, const std::wstring& text, int, int, int) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({caption, text, std::this_thread::get_id()});
        return kIdOk;
    }
    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
};

// Installs a presenter for the life of the scope.
class MessagePresenterScope {
  public:
    explicit MessagePresenterScope(std::shared_ptr<MessagePresenter> presenter)
        : previous_(SetMessagePresenter(std::move(presenter))) {}
    ~MessagePresenterScope() { SetMessagePresenter(previous_); }
    MessagePresenterScope(const MessagePresenterScope&) = delete;
    MessagePresenterScope& operator=(const MessagePresenterScope&) = delete;

  private:
    std::shared_ptr<MessagePresenter> previous_;
};
