/*
 * Decides how one run proceeds after the start: as an ordinary window, hidden with a single check,
 * or not at all. SetUp picks the path and GoHidden arms the timers. The window then hands each
 * fired timer back to OnTimer, whose start timer runs the check. While that check runs, the window
 * reports through OnSessionClosed, OnResults and OnConnectionError, which do nothing outside
 * background mode.
 */
#include "window/BackgroundFlow.h"

#include "nq/codepage.h"
#include "nq/textformat.h"
#include "registry/UpdateRegistry.h"
#include "text/LoadResText.h"

SetUpOutcome BackgroundFlow::SetUp() {
    if (values_.startArgument != L"1") {
        values_.startArgument = L"0";
        return SetUpOutcome::Manual;
    }
    // Without a reader the fallback setting counts as a key that did not open, so the run turns
    // manual below.
    const StartupSetting startup = store_.read ? store_.read() : StartupSetting{false, 2, {}};
    if (!startup.keyOpened) {
        log_.AddLogLine(
            nq::text::format(L"RegCreateKeyEx Error(rtn=%d) regKey(%s)",
                             {startup.error, nq::codepage::utf8ToWide(SettingsKeyPath(values_))}));
        // The window opens for the user, so it is the ordinary window from here on: its checks
        // must not end the program as background checks do.
        values_.startArgument = L"0";
        return SetUpOutcome::Manual;
    }
    if (startup.value == 1u) {
        GoHidden(10000);
        return SetUpOutcome::Background;
    }
    if (startup.value == 0u) {
        window_.HideWindow();
        return SetUpOutcome::Ends;
    }
    // Reached when the setting is neither 1 nor 0: an unset value leads here, and so would a
    // stored 2.
    const bool yes = window_.AskYesNo(
        nq::text::format(LoadResText(1001), {values_.productName, values_.productName}));
    window_.Inform(LoadResText(1027));
    window_.MoveToTopLeft();
    // The answer holds for this run even when it cannot be kept.
    if (!store_.write || !store_.write(yes ? 1 : 0))
        log_.AddLogLine(L"Set Registory Startup Error");
    if (!yes) return SetUpOutcome::Ends;
    window_.BecomeToolWindow();
    GoHidden(1000);
    return SetUpOutcome::Background;
}

void BackgroundFlow::GoHidden(int startDelay) {
    window_.HideWindow();
    window_.StartTimer(IDT_BACKGROUND_START, startDelay);
    // Hides a second time once the timers run; OnTimer lets this happen only once.
    window_.StartTimer(IDT_HIDE, 10);
    // trayShown_ guards the later icon calls, so a desktop without an icon passes through the same
    // code.
    trayShown_ = window_.AddTrayIcon(kTrayIdle);
    if (!trayShown_) log_.AddLogLine(L"No Tray Icon: the desktop has no notification area");
}

void BackgroundFlow::OnTimer(int id) {
    switch (id) {
        case IDT_BACKGROUND_START:
            log_.AddLogLine(L"Back Ground Start");
            if (trayShown_) window_.SetTrayImage(kTrayChecking);
            RunCheck();
            break;
        case IDT_CLOSE:
            Close();
            break;
        case IDT_HIDE:
            if (!hiddenOnce_) {
                hiddenOnce_ = true;
                window_.HideWindow();
            }
            break;
        case IDT_ASK_OPEN:
            if (window_.AskYesNo(nq::text::format(LoadResText(1002), {values_.productName}))) {
                window_.ShowAsManualWindow();
                // Ends background mode, so later checks from the open window start no closing
                // timers.
                values_.startArgument = L"0";
                if (trayShown_) window_.RemoveTrayIcon();
                trayShown_ = false;
            } else {
                window_.StartTimer(IDT_CLOSE, 1000);
            }
            break;
        case IDT_ERROR_CLOSE:
            window_.StartTimer(IDT_CLOSE, 1000);
            break;
        default:
            break;
    }
}

void BackgroundFlow::RunCheck() {
    // Cleared before the call because OnResults and OnConnectionError set it while StartCheck is
    // still running. Still false afterwards means that neither came.
    ended_ = false;
    window_.StartCheck();
    if (ended_ || !Background()) return;
    // A time-out or another failure: the check closed without results. With its icon the
    // program waits for the tray menu; without one nothing could ever end it.
    ended_ = true;
    if (!trayShown_) window_.StartTimer(IDT_CLOSE, 1000);
}

void BackgroundFlow::OnSessionClosed() {
    if (Background() && trayShown_) window_.SetTrayImage(kTrayIdle);
}

void BackgroundFlow::OnResults(ResultStep next) {
    if (!Background()) return;
    ended_ = true;
    // Any other step starts no timer here; the program then stays until something else closes it.
    if (next == ResultStep::AskOpen)
        window_.StartTimer(IDT_ASK_OPEN, 10);
    else if (next == ResultStep::End)
        window_.StartTimer(IDT_CLOSE, 1000);
}

void BackgroundFlow::OnConnectionError() {
    if (!Background()) return;
    ended_ = true;
    window_.StartTimer(IDT_ERROR_CLOSE, 10);
}

void BackgroundFlow::OnTrayExit() {
    Close();
}

void BackgroundFlow::Close() {
    if (trayShown_) window_.RemoveTrayIcon();
    trayShown_ = false;
    window_.PostClose();
}
