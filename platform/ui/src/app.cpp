#include "nq/ui/app.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <system_error>
#include <typeinfo>

#include "nq/codepage.h"
#include "nq/log.h"
#include "nq/pump.h"

namespace nq::ui {

namespace {

// The exception being handled, inside a catch: its type as the source names it, and its
// what() when it is a std::exception.
struct CaughtException {
    std::string type;
    std::string what;

    // For the diagnostic log: "what (type)", or "(type)" without a what().
    std::string said() const { return (what.empty() ? "(" : what + " (") + type + ")"; }
};

CaughtException describeCurrentException() {
    CaughtException caught{"unknown type", {}};
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
        caught.type = status == 0 && name ? name.get() : type->name();
    }
    if (!std::current_exception()) return caught;
    try {
        throw;
    } catch (const std::exception& e) {
        caught.what = e.what();
    } catch (...) {
    }
    return caught;
}

// While a box is up, an exception from a handler that runs under it (a repaint of the window
// that threw) is logged only: boxes must not pile up over one another.
bool boxShown = false;

// What failed, that the action is not finished, and the advice to save.
std::wstring exceptionBoxText(const CaughtException& caught) {
    std::wstring text = L"予期しないエラーが発生したため、操作を中止しました。\n\n";
    if (!caught.what.empty()) text += nq::codepage::utf8ToWide(caught.what) + L"\n";
    text += L"(" + nq::codepage::utf8ToWide(caught.type) + L")\n\n";
    text += L"作業中のデータがあれば保存し、プログラムを起動し直してください。";
    return text;
}

void showExceptionBox(const std::wstring& text) {
    if (boxShown) return;
    boxShown = true;
    try {
        wxMessageDialog box(nullptr, text, wxTheApp->GetAppDisplayName(), wxOK | wxICON_ERROR);
        box.ShowModal();
    } catch (...) {
        nq::log::write(nq::log::Level::Error, "app", "the error box could not be shown");
    }
    boxShown = false;
}

}  // namespace

bool AppBase::OnExceptionInMainLoop() {
    // Nothing may leave here: wx would end the loop on it.
    try {
        const CaughtException caught = describeCurrentException();
        nq::log::write(nq::log::Level::Error, "app", "exception in a window handler: %s",
                       caught.said().c_str());
        const std::wstring text = exceptionBoxText(caught);
        if (wxThread::IsMain())
            showExceptionBox(text);
        else
            CallAfter([text] { showExceptionBox(text); });
    } catch (...) {
        nq::log::write(nq::log::Level::Error, "app", "an exception could not be reported");
    }
    return true;
}

void AppBase::OnUnhandledException() {
    const CaughtException caught = describeCurrentException();
    nq::log::write(nq::log::Level::Error, "app", "unhandled exception: %s", caught.said().c_str());
}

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
        listener_ = std::make_unique<instance::RaiseListener>(
            windowTitle_, [this] { wxTheApp->CallAfter([this] { raiseWindow(window_.get()); }); });
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Warning, "app", "raise listener: %s", e.what());
    }
}

}  // namespace nq::ui
