#pragma once
// Once per desktop: the first instance holds the lock "Norvaq_UpdateTool_InitInstance" for its
// life, and its main window makes itself known under its title, saying whether it is shown (a
// manual window) or hidden (a background check). A second start in manual mode brings a shown
// window to the front and tells the user when the running one is busy in the background.
#include <functional>
#include <memory>
#include <string>

#include "nq/instance.h"

inline constexpr const char* kInstanceLockName = "Norvaq_UpdateTool_InitInstance";

// The lock, held for the life of the process. otherRunning when another instance holds it; a
// runtime folder that cannot be used lets the program start without the lock, as a rule that
// cannot be kept must not keep the program from running.
struct InstanceClaim {
    std::unique_ptr<nq::instance::Lock> lock;
    bool otherRunning = false;
};
InstanceClaim ClaimInstance();

// The first instance's side: its window answers under its title while it exists.
class WindowPresence {
  public:
    WindowPresence() = default;
    ~WindowPresence();
    WindowPresence(const WindowPresence&) = delete;
    WindowPresence& operator=(const WindowPresence&) = delete;

    // Announces the window, shown or hidden; onRaise runs on a listener thread when a second
    // start asks a shown window to come to the front. Announcing again replaces what was said.
    void announce(const std::wstring& title, bool shown, std::function<void()> onRaise);
    void withdraw();

  private:
    std::unique_ptr<nq::instance::RaiseListener> listener_;
};

enum class RunningWindow {
    None,    // no window of the first instance (yet)
    Shown,   // it was asked to come to the front
    Hidden,  // it runs a background check
};

// The second start's side: finds the running window by its title and asks a shown one to come
// to the front.
RunningWindow RaiseRunningWindow(const std::wstring& title);

// What a second start does: nothing more in background mode; in manual mode show "busy"
// (message 1026) when the running window is hidden.
enum class SecondStartAction { EndSilently, ShowBusy };
SecondStartAction OnSecondStart(bool background, const std::wstring& title);
