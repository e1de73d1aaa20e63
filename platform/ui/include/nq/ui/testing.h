#pragma once
// For window tests: one wx application for the whole test program, started as a program starts
// it (the app base with its pump hook). A test file adds it once:
//     const auto* const env = nq::ui::testing::addWxApplication("MyProgram_gui");
// and waits for what the windows do with pumpUntil.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "nq/testing.h"
#include "nq/ui/app.h"
#include "nq/ui/comhost.h"

namespace nq::ui::testing {

class WxApplication : public ::testing::Environment {
  public:
    explicit WxApplication(const char* name) : name_(name) {}
    void SetUp() override {
        wxApp::SetInstance(new nq::ui::AppBase);
        static int argc = 1;
        static char* argv[] = {nullptr, nullptr};
        argv[0] = const_cast<char*>(name_);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override { wxEntryCleanup(); }

  private:
    const char* name_;
};

inline ::testing::Environment* addWxApplication(const char* name) {
    return ::testing::AddGlobalTestEnvironment(new WxApplication(name));
}

// Dispatches window events until done() or the time has passed; done() at the end.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    }
    return done();
}

// A control in a host window, for the tests of a control library: the library registered in the
// store in force by the nqregsvr program, a frame with a panel (a frame stretches an only child
// over its client area) and the control created on it by ProgID, shown. ok() tells whether all
// of it worked, error() what did not.
class HostedControl {
  public:
    HostedControl(const char* nqregsvr, const char* library, const char* progId, wxSize size,
                  wxWindowID id = wxID_ANY) {
        auto r = nq::testing::runProgram({nqregsvr, "/s", library});
        if (r.exitCode != 0) {
            error_ = "nqregsvr " + std::string(library) + ": " + r.err;
            return;
        }
        frame_ = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(10, 10),
                             wxSize(size.x + 40, size.y + 60));
        auto* panel = new wxPanel(frame_);
        nq::com::HRESULT hr = 0;
        host_ = nq::ui::ControlHost::create(panel, progId, id, wxPoint(0, 0), size, &hr);
        if (!host_) {
            error_ = "create " + std::string(progId) + ": " + nq::com::hresultText(hr);
            return;
        }
        frame_->Show();
        if (!pumpUntil([&] { return host_->window()->IsShownOnScreen(); }))
            error_ = "the control did not show";
    }
    ~HostedControl() {
        host_.reset();
        if (frame_) frame_->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    bool ok() const { return host_ && error_.empty(); }
    const std::string& error() const { return error_; }
    nq::ui::ControlHost& host() { return *host_; }
    wxFrame* frame() const { return frame_; }

    // The control's picture as it draws it.
    wxImage picture() {
        wxBitmap bmp(host_->window()->GetClientSize());
        {
            wxMemoryDC dc(bmp);
            host_->drawTo(dc);
        }
        return bmp.ConvertToImage();
    }
    // A mouse event handled by the control's window as if the user made it.
    void mouse(wxEventType type, wxPoint p, bool leftDown) {
        wxMouseEvent e(type);
        e.SetPosition(p);
        e.SetEventObject(host_->window());
        e.m_leftDown = leftDown;
        host_->window()->ProcessWindowEvent(e);
    }

  private:
    wxFrame* frame_ = nullptr;
    std::unique_ptr<nq::ui::ControlHost> host_;
    std::string error_;
};

// Keys and clicks through the X server (XTest), arriving as a person's do: to the window that
// has the keyboard or lies under the pointer, open menus included. The X libraries are reached
// at run time, as the toolkit itself loads them.
class XInput {
  public:
    // Key symbols of the keys the tests press.
    enum : unsigned {
        kF1 = 0xffbe,
        kF10 = 0xffc7,
        kDown = 0xff54,
        kEscape = 0xff1b,
        kReturn = 0xff0d,
        kShift = 0xffe1,
        kControl = 0xffe3,
        kAlt = 0xffe9,
    };

    XInput() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        open_ = reinterpret_cast<Open>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<Close>(dlsym(x11_, "XCloseDisplay"));
        flush_ = reinterpret_cast<Close>(dlsym(x11_, "XFlush"));
        keycode_ = reinterpret_cast<Keycode>(dlsym(x11_, "XKeysymToKeycode"));
        key_ = reinterpret_cast<FakeKey>(dlsym(xtst_, "XTestFakeKeyEvent"));
        button_ = reinterpret_cast<FakeKey>(dlsym(xtst_, "XTestFakeButtonEvent"));
        motion_ = reinterpret_cast<FakeMotion>(dlsym(xtst_, "XTestFakeMotionEvent"));
        if (open_ && close_ && flush_ && keycode_ && key_ && button_ && motion_)
            display_ = open_(nullptr);
    }
    ~XInput() {
        if (display_) close_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool ok() const { return display_ != nullptr; }

    // Presses and releases a key with modifiers held, then lets the windows take it.
    void tap(unsigned keysym, std::initializer_list<unsigned> modifiers = {}) {
        if (!ok()) return;
        for (unsigned m : modifiers) key_(display_, keycode_(display_, m), 1, 0);
        key_(display_, keycode_(display_, keysym), 1, 0);
        key_(display_, keycode_(display_, keysym), 0, 0);
        for (unsigned m : modifiers) key_(display_, keycode_(display_, m), 0, 0);
        flush_(display_);
        settle();
    }
    // A left click at a point on the screen.
    void click(wxPoint screen) {
        if (!ok()) return;
        // The pointer enters first: a button takes a click only once it knows the pointer is in.
        motion_(display_, -1, screen.x, screen.y, 0);
        flush_(display_);
        settle();
        button_(display_, 1, 1, 0);
        flush_(display_);
        settle();
        button_(display_, 1, 0, 0);
        flush_(display_);
        settle();
    }
    // A left click in the middle of a window.
    void click(wxWindow* window) {
        const wxRect r = window->GetScreenRect();
        click(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }

  private:
    static void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < end) {
            wxTheApp->ProcessPendingEvents();
            wxYield();
            wxMilliSleep(5);
        }
    }
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using Keycode = unsigned char (*)(void*, unsigned long);
    using FakeKey = int (*)(void*, unsigned, int, unsigned long);
    using FakeMotion = int (*)(void*, int, int, int, unsigned long);
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    Open open_ = nullptr;
    Close close_ = nullptr;
    Close flush_ = nullptr;
    Keycode keycode_ = nullptr;
    FakeKey key_ = nullptr;
    FakeKey button_ = nullptr;
    FakeMotion motion_ = nullptr;
};

}  // namespace nq::ui::testing
