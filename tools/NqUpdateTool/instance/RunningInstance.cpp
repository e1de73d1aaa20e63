/*
 * Turns the single-instance lock and the window's raise listener into the answers a start needs.
 * The first instance announces its window under a name made from its title and visibility, and a
 * second start probes those same names, so both sides must build them through presenceName. A lock
 * or listener that fails to set up is logged as a warning and the program goes on.
 */
#include "instance/RunningInstance.h"

#include <system_error>

#include "nq/codepage.h"
#include "nq/log.h"

namespace {

// A hidden window answers under a name of its own, so that a second start can tell it from a
// shown one without a window list to look into.
std::string presenceName(const std::wstring& title, bool shown) {
    std::string name = nq::codepage::wideToUtf8(title);
    if (!shown)
        name +=
            "\x1f"
            "hidden";
    return name;
}

}  // namespace

InstanceClaim ClaimInstance() {
    InstanceClaim claim;
    try {
        claim.lock = nq::instance::Lock::acquire(kInstanceLockName);
        // A null lock without an exception means another instance holds it; after an exception
        // otherRunning stays false.
        claim.otherRunning = claim.lock == nullptr;
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Warning, "NqUpdateTool", "single-instance lock: %s",
                       e.what());
    }
    return claim;
}

WindowPresence::~WindowPresence() {
    withdraw();
}

void WindowPresence::announce(const std::wstring& title, bool shown,
                              std::function<void()> onRaise) {
    // The old listener goes first, so when the new one fails no window is announced at all.
    listener_.reset();
    try {
        listener_ = std::make_unique<nq::instance::RaiseListener>(
            presenceName(title, shown), shown ? std::move(onRaise) : std::function<void()>([] {}));
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Warning, "NqUpdateTool", "window presence: %s", e.what());
    }
}

void WindowPresence::withdraw() {
    listener_.reset();
}

RunningWindow RaiseRunningWindow(const std::wstring& title) {
    if (nq::instance::requestRaise(presenceName(title, true))) return RunningWindow::Shown;
    // Reached only when no shown window answered. A hidden window's callback is empty, so this
    // request merely detects it.
    if (nq::instance::requestRaise(presenceName(title, false))) return RunningWindow::Hidden;
    return RunningWindow::None;
}

SecondStartAction OnSecondStart(bool background, const std::wstring& title) {
    if (background) return SecondStartAction::EndSilently;
    return RaiseRunningWindow(title) == RunningWindow::Hidden ? SecondStartAction::ShowBusy
                                                              : SecondStartAction::EndSilently;
}
