#include "nq/ui/app.h"

#include <dlfcn.h>

#include <system_error>

#include "nq/log.h"
#include "nq/pump.h"

namespace nq::ui {

void installPumpHook() {
    // The Windows waits peek and dispatch every message, user input included; so does Yield.
    // A wait inside a handler that itself runs from a yield is skipped rather than nested.
    nq::pump::setHook([] {
        if (wxTheApp) wxTheApp->Yield(true);
    });
}

void raiseWindow(wxTopLevelWindow* window) {
    if (!window) return;
    if (window->IsIconized()) window->Iconize(false);
    window->Show();
    window->Raise();
}

void ownWindowGroup(wxWindow* window) {
    using New = void* (*)();
    using Add = void (*)(void*, void*);
    using Unref = void (*)(void*);
    // The toolkit is reached at run time: its headers are not part of the build.
    static const auto make = reinterpret_cast<New>(dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
    static const auto add =
        reinterpret_cast<Add>(dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
    static const auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (!window || !make || !add || !unref || !window->GetHandle()) return;
    void* group = make();
    add(group, window->GetHandle());
    unref(group);  // the window keeps it
}

bool AppBase::OnInit() {
    if (!wxApp::OnInit()) return false;
    installPumpHook();
    return true;
}

int AppBase::OnExit() {
    nq::pump::clearHook();
    return wxApp::OnExit();
}

SingleInstance::~SingleInstance() {
    listener_.reset();  // its thread may still post; stop it before the rest goes
}

bool SingleInstance::claim(const std::string& lockName, const std::string& windowTitle) {
    windowTitle_ = windowTitle;
    try {
        lock_ = instance::Lock::acquire(lockName);
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Warning, "app", "single-instance lock: %s", e.what());
        return true;
    }
    if (lock_) return true;
    instance::requestRaise(windowTitle);
    return false;
}

void SingleInstance::answerRaiseRequests(wxTopLevelWindow* window) {
    if (!lock_ || !wxTheApp) return;
    window_ = window;
    try {
        // The request arrives on the listener's thread; the window (and the weak reference to
        // it, which is not thread-safe) is touched on the window thread only. The app outlives
        // the listener, which the program's SingleInstance ends before wx goes.
        listener_ = std::make_unique<instance::RaiseListener>(windowTitle_, [this] {
            wxTheApp->CallAfter([this] { raiseWindow(window_.get()); });
        });
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Warning, "app", "raise listener: %s", e.what());
    }
}

}  // namespace nq::ui
