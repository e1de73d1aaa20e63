#pragma once
// Driving a real view without a person: a prompter that joins every file into the free slots
// and answers nothing else, and mouse events handed to a window as its own.
#include <wx/window.h>

#include <optional>
#include <string>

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

}  // namespace curvex::testing
