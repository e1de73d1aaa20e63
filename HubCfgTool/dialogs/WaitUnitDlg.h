#pragma once
// The one modal wait of every unit operation: "plug in the unit", until one of its watchers
// (WaitUnitImpl.h) finds its unit or the user cancels.
//
//     WaitUnit_Dlg dlg(kWaitTemplatePlain);
//     dlg.AddWaitUnit(watcher);
//     dlg.caption = ...; dlg.message = ...;
//     if (dlg.DoModal() == kIdOk) use(dlg.FoundSerial(), *watcher);
//
// DoModal first asks the watchers once on the calling thread; a unit already plugged in ends the
// wait before any window exists. Otherwise the wait window (installed by the program through
// SetWaitUnitHost) runs modally: once a second its timer starts one checking worker unless one is
// still running, so the window never polls on its own thread. A worker that finds a unit ends the
// dialog with kIdOk and occupies the worker slot for good. Cancel disables the button, asks every
// watcher to stop, and the dialog ends with kIdCancel at the first tick with no worker running.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/MessageHelpers.h"
#include "dialogs/WaitUnitAnimation.h"
#include "dialogs/WaitUnitImpl.h"
#include "dialogs/WaitUnitWindow.h"

class WaitUnit_Dlg;

// What shows the wait window: the program's, or a stand-in in tests.
class WaitUnitHost {
  public:
    virtual ~WaitUnitHost() = default;
    // On the window thread: shows the window of dialog.TemplateId() modally and returns the
    // result it ended with. The window calls, on its own thread, dialog.OnInitDialog(window)
    // when it starts, dialog.OnTimer() every kWaitTimerMs, dialog.OnCancel() for the Cancel
    // button, Esc and the close box (none of which ends it by itself), and dialog.OnDestroy()
    // before it goes.
    virtual int RunModal(WaitUnit_Dlg& dialog) = 0;
};

// Installs the host of every wait window and returns the one installed before. Without a host
// a wait that does not find its unit at once logs that it cannot show itself and gives kIdCancel.
std::shared_ptr<WaitUnitHost> SetWaitUnitHost(std::shared_ptr<WaitUnitHost> host);

// The caption of a wait: the given text, or the application's title for null.
std::wstring WaitUnitCaption(const wchar_t* caption);

class WaitUnit_Dlg {
  public:
    // 0 selects kWaitTemplateRemote.
    explicit WaitUnit_Dlg(int templateId = 0);
    // Waits for a checking worker still running, after asking it to stop.
    ~WaitUnit_Dlg();
    WaitUnit_Dlg(const WaitUnit_Dlg&) = delete;
    WaitUnit_Dlg& operator=(const WaitUnit_Dlg&) = delete;

    // Adds a watcher once (a second add of the same one is ignored) and makes this its owner.
    void AddWaitUnit(std::shared_ptr<WaitUnit_Impl> unit);
    // kIdOk when a unit was found (FoundSerial, FoundUnit), kIdCancel otherwise.
    int DoModal();
    // Asks each watcher in turn; true at the first that found its unit. After a watcher that
    // found nothing the round ends when Cancel was pressed.
    bool CheckUnits();

    int TemplateId() const { return templateId_; }
    unsigned FoundSerial() const { return found_; }
    // The watcher that found the unit; null before.
    std::shared_ptr<WaitUnit_Impl> FoundUnit() const;
    bool CancelRequested() const { return cancel_; }

    // Set by the creator before DoModal.
    std::wstring caption;
    std::wstring message;  // empty: the template's own text stays
    WaitUnit_Animation animation;

    // The window's handlers, on its thread (WaitUnitHost).
    void OnInitDialog(WaitUnitWindow& window);
    void OnTimer();
    void OnCancel();
    void OnDestroy();

    // For the watchers during a check. Runs fn on the window thread and returns when it has
    // run; on the window thread itself (and before the window exists) it runs at once. When the
    // window goes while fn waits, fn is dropped.
    void RunOnWindowThread(const std::function<void()>& fn);
    // Shows text in the message line while the window is up, then yields for 1 ms.
    void ShowStatusText(const std::wstring& text);

  private:
    void StartWorker();
    void Worker();
    // Stops and joins a worker that did not find a unit; joins one that did.
    void StopWorker();

    const int templateId_;
    std::vector<std::shared_ptr<WaitUnit_Impl>> units_;
    bool firstPoll_ = true;
    std::atomic<bool> cancel_{false};
    std::atomic<unsigned> found_{0};
    std::atomic<int> foundIndex_{-1};

    // The worker slot: busy from the start of a worker until it found nothing; a worker that
    // found a unit leaves it busy, so that no further worker starts.
    std::thread worker_;
    std::atomic<bool> workerBusy_{false};

    // The window while it is up. Workers reach it only under the lock.
    mutable std::mutex windowMutex_;
    std::condition_variable windowChanged_;
    WaitUnitWindow* window_ = nullptr;
    std::thread::id windowThread_;
};
