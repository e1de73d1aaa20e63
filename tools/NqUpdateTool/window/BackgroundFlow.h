#pragma once
// The update checker's background mode (start argument "1"): the window stays hidden, one check
// runs after a delay with a tray icon showing, and the window appears, after asking, only when
// the check found something newer; otherwise the program ends by itself. Whether background
// checks run at all is the "Startup" setting; when it was never set, the first background start
// asks.
//
// The flow is plain state: the window owns the timers and hands each one that fires to
// OnTimer, and reports what the check did. A desktop without a notification area runs the same
// flow without the icon; then nothing may leave the program hidden for good, since the tray
// menu's exit would be the only way out and the hidden process would hold the single-instance
// lock against every later start.
#include <cstdint>
#include <functional>
#include <string>

#include "common/UpdateToolIcons.h"
#include "control/UpdateControlValues.h"
#include "log/UpdateLog.h"
#include "registry/UpdateRegistry.h"
#include "window/UpdateResults.h"

// Timers of the main window.
enum UpdateToolTimer {
    IDT_BACKGROUND_START = 4660,  // the background check starts
    IDT_STOP_BUTTON = 4661,       // the check button becomes the stop button
    IDT_PROGRESS = 4662,          // the progress bar and the seconds counter, every second
    IDT_CLOSE = 4663,             // the tray icon goes and the program ends
    IDT_HIDE = 4664,              // the window hides (once)
    IDT_ASK_OPEN = 4665,          // something newer: ask whether to open the window
    IDT_ERROR_CLOSE = 4672,       // the connection failed in the background: end
};

// What the window does for the flow; every call on the window thread.
class BackgroundWindow {
  public:
    virtual ~BackgroundWindow() = default;
    virtual void StartTimer(int id, int milliseconds) = 0;
    // Remembers the window's rectangle and hides it (without moving it).
    virtual void HideWindow() = 0;
    // Yes (true) or No.
    virtual bool AskYesNo(const std::wstring& text) = 0;
    virtual void Inform(const std::wstring& text) = 0;
    // After the first-run questions: to the screen's top-left corner, no longer on top.
    virtual void MoveToTopLeft() = 0;
    // No taskbar button from now on.
    virtual void BecomeToolWindow() = 0;
    // False when the desktop has no notification area.
    virtual bool AddTrayIcon(int image) = 0;
    virtual void SetTrayImage(int image) = 0;
    virtual void RemoveTrayIcon() = 0;
    // The window closes, which ends the program.
    virtual void PostClose() = 0;
    // Runs one whole update check; returns when it has ended.
    virtual void StartCheck() = 0;
    // Yes to "open the window?": the remembered size, shown, an ordinary window from now on.
    virtual void ShowAsManualWindow() = 0;
};

struct StartupStore {
    std::function<StartupSetting()> read;
    std::function<bool(std::uint32_t)> write;  // false: could not be stored
};

enum class SetUpOutcome {
    Manual,      // the window opens as an ordinary window
    Background,  // hidden; the check follows on the timers
    Ends,        // the program ends without a check
};

class BackgroundFlow {
  public:
    BackgroundFlow(UpdateControlValues& values, UpdateLog& log, BackgroundWindow& window,
                   StartupStore store)
        : values_(values), log_(log), window_(window), store_(std::move(store)) {}

    // The start argument, normalised to "1" or "0", and what the background start does.
    SetUpOutcome SetUp();
    void OnTimer(int id);

    // From the check: the session closed (the tray icon is back at its idle image).
    void OnSessionClosed();
    // The check's results were shown; the step comes from BuildUpdateResults.
    void OnResults(ResultStep next);
    // Requests failed five times over.
    void OnConnectionError();
    // The tray menu's "終了".
    void OnTrayExit();

    bool Background() const { return IsBackgroundMode(values_); }
    bool TrayShown() const { return trayShown_; }
    // True once the check ended and the program waits for a timer or the tray menu.
    bool Ended() const { return ended_; }

  private:
    void GoHidden(int startDelay);
    void RunCheck();
    void Close();

    UpdateControlValues& values_;
    UpdateLog& log_;
    BackgroundWindow& window_;
    StartupStore store_;
    bool trayShown_ = false;
    bool hiddenOnce_ = false;
    bool ended_ = false;
};
