#pragma once
// What the unit-dialog tests driven by real clicks and keys (the X test extension) share: a walk
// of steps run from the event loop while a dialog is modal, a click in the middle of a window,
// and the dialog's items by their data.
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "DlgPopupMenu_ui.h"
#include "DlgRemoteSettings_ui.h"
#include "PUPGPBase.h"

// What the user does, one step after another from the event loop (the popup's own loop
// included); each step waits for its condition, the whole walk for a deadline.
class Walk : public wxTimer {
  public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Walk(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void Notify() override {
        if (done() || acting_) return;
        if (std::chrono::steady_clock::now() > deadline_) {
            // Out of time: close what is open so that the test reports instead of hanging.
            if (DlgPopupMenu* popup = DlgPopupMenu::OpenPopup()) popup->EndPopup(wxID_CANCEL);
            if (auto* dialog = Dialog()) dialog->EndModal(wxID_CANCEL);
            return;
        }
        if (!steps_[next_].ready()) return;
        acting_ = true;
        steps_[next_++].act();
        acting_ = false;
    }
    void Begin() {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        Start(30);
    }
    bool done() const { return next_ == steps_.size(); }
    std::size_t reached() const { return next_; }

    static DlgRemoteSettingsWnd* Dialog() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<DlgRemoteSettingsWnd*>(w); d && d->IsModal()) return d;
        return nullptr;
    }

  private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool acting_ = false;
    std::chrono::steady_clock::time_point deadline_;
};

// A real click in the middle of a window.
inline void Press(wxWindow* w) {
    wxUIActionSimulator input;
    input.MouseMove(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
    wxTheApp->Yield(true);
    input.MouseClick();
}

template <class T>
T* PopupControl(int id) {
    DlgPopupMenu* popup = DlgPopupMenu::OpenPopup();
    return popup && popup->IsRunning() && popup->IsShownOnScreen()
               ? dynamic_cast<T*>(popup->FindWindow(id))
               : nullptr;
}

inline PUPGPBase* ItemOf(DlgRemoteSettingsWnd* dialog, std::uintptr_t data) {
    for (PUPGPBase* item : dialog->TopLevelItems())
        if (item->GetData() == data) return item;
    return nullptr;
}
