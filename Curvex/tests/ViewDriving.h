#pragma once
// Driving a real view without a person: a prompter that joins every file into the free slots
// and answers nothing else, mouse events handed to a window as its own, and the window thread's
// events run until something holds.
#include <wx/app.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "nq/wait.h"

#include "view/CurvexView_ui.h"

namespace curvex::testing {

struct JoinEveryFile : ViewPrompter {
    LoadMode AskLoadMode(wxWindow*, const std::string&) override { return LoadMode::Join; }
    void ShowMessage(wxWindow*, const std::string&, bool) override {}
    std::optional<std::string> AskSavePath(wxWindow*, const CurvexDocUi::SaveDialog&) override {
        return std::nullopt;
    }
    bool AskTextFormat(wxWindow*, int&, int&) override { return false; }
    int AskToSave(wxWindow*, const std::string&) override { return wxNO; }
};

// A button press or release of the left button, or a motion with it held, at (x, y).
inline void Mouse(wxWindow* w, wxEventType type, int x, int y) {
    wxMouseEvent e(type);
    e.SetPosition({x, y});
    e.m_leftDown = type != wxEVT_LEFT_UP;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

// Runs the window thread's events until done holds or the deadline passes.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(20)) {
    return nq::waitUntil(
        [&] {
            wxTheApp->Yield(true);
            return done();
        },
        limit);
}

// A few event rounds for what a key or click sets off.
inline void Settle() {
    for (int i = 0; i < 20; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

}  // namespace curvex::testing
