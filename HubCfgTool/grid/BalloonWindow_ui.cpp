#include "grid/BalloonWindow_ui.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// The one balloon on screen; a weak reference, since its dialog may take it along.
wxWeakRef<BalloonWindow>& CurrentSlot() {
    static wxWeakRef<BalloonWindow> current;
    return current;
}

constexpr int kShowMs = 6000;

}  // namespace

wxColour BalloonWindow::Background() {
    return wxColour(0xFF, 0xFF, 0xE1);
}
wxColour BalloonWindow::Foreground() {
    return wxColour(0x00, 0x00, 0x00);
}

BalloonWindow* BalloonWindow::Current() {
    return CurrentSlot().get();
}

void BalloonWindow::HideCurrent() {
    if (BalloonWindow* b = Current()) b->Dismiss();
}

void BalloonWindow::ShowFor(wxWindow* ctrl, const std::wstring& title, const std::wstring& text,
                            int icon) {
    HideCurrent();
    if (!ctrl || !ctrl->IsShownOnScreen()) return;
    auto* balloon = new BalloonWindow(ctrl, title, text, icon);
    CurrentSlot() = balloon;
    // Under the edit, its left end at the edit's; kept on the edit's screen.
    const wxRect edit = ctrl->GetScreenRect();
    wxPoint at(edit.x, edit.GetBottom() + 2);
    const int display = wxDisplay::GetFromWindow(ctrl);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const wxSize size = balloon->GetSize();
    if (at.x + size.x > area.GetRight()) at.x = std::max(area.x, area.GetRight() - size.x);
    if (at.y + size.y > area.GetBottom()) at.y = std::max(area.y, edit.y - size.y - 2);
    balloon->Move(at);
    // A popup window is shown without taking the focus: the edit keeps the keys.
    balloon->Show();
}

BalloonWindow::BalloonWindow(wxWindow* ctrl, const std::wstring& title, const std::wstring& text,
                             int icon)
    : wxPopupWindow(wxGetTopLevelParent(ctrl), wxBORDER_SIMPLE), ctrl_(ctrl), timer_(this) {
    // The theme's tooltip colours may pair a dark background with the ordinary (dark) text
    // colour; the balloon sets both.
    SetBackgroundColour(Background());
    SetForegroundColour(Foreground());
    const wxArtID art = icon == 3 ? wxART_ERROR : icon == 2 ? wxART_WARNING : wxART_INFORMATION;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MENU)), 0,
              wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    auto* heading = new wxStaticText(this, wxID_ANY, wxString(title.c_str()));
    heading->SetFont(heading->GetFont().Bold());
    head->Add(heading, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(head, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    auto* body = new wxStaticText(this, wxID_ANY, wxString(text.c_str()));
    top->Add(body, 0, wxALL, 6);
    for (wxWindow* child : GetChildren()) {
        child->SetBackgroundColour(Background());
        child->SetForegroundColour(Foreground());
    }
    SetSizerAndFit(top);
    // A click on the balloon only closes it.
    for (wxWindow* w : GetChildren())
        w->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { CallAfter([this] { Dismiss(); }); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { CallAfter([this] { Dismiss(); }); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Dismiss(); });
    // Bound with the balloon as the handler, so that they go when it goes.
    ctrl->Bind(wxEVT_KILL_FOCUS, &BalloonWindow::OnEditFocusLost, this);
    ctrl->Bind(wxEVT_DESTROY, &BalloonWindow::OnEditDestroyed, this);
    timer_.StartOnce(kShowMs);
}

void BalloonWindow::OnEditFocusLost(wxFocusEvent& e) {
    e.Skip();
    CallAfter([this] { Dismiss(); });
}

void BalloonWindow::OnEditDestroyed(wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetWindow() == ctrl_.get()) Dismiss();
}

void BalloonWindow::Dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    if (CurrentSlot().get() == this) CurrentSlot() = nullptr;
    timer_.Stop();
    if (wxWindow* ctrl = ctrl_.get()) {
        ctrl->Unbind(wxEVT_KILL_FOCUS, &BalloonWindow::OnEditFocusLost, this);
        ctrl->Unbind(wxEVT_DESTROY, &BalloonWindow::OnEditDestroyed, this);
    }
    Hide();
    Destroy();
}
