#pragma once
// For window tests: one wx application for the whole test program, started as a program starts
// it (the app base with its pump hook). A test file adds it once:
//     const auto* const env = nq::ui::testing::addWxApplication("MyProgram_gui");
// and waits for what the windows do with pumpUntil.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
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

}  // namespace nq::ui::testing
