#include "grid/DlgPopupMenu_ui.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/popupwin.h>

#include "grid/PopupHost.h"
#include "nq/ui/app.h"

namespace {

DlgPopupMenu* openPopup = nullptr;

bool IsButtonDown(wxEventType t) {
    return t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MIDDLE_DOWN ||
           t == wxEVT_AUX1_DOWN || t == wxEVT_AUX2_DOWN || t == wxEVT_LEFT_DCLICK ||
           t == wxEVT_RIGHT_DCLICK || t == wxEVT_MIDDLE_DCLICK;
}

bool IsInput(wxEventType t) {
    return t == wxEVT_KEY_DOWN || t == wxEVT_KEY_UP || t == wxEVT_CHAR || t == wxEVT_CHAR_HOOK ||
           t == wxEVT_LEFT_UP || t == wxEVT_RIGHT_UP || t == wxEVT_MIDDLE_UP ||
           t == wxEVT_MOUSEWHEEL || t == wxEVT_CONTEXT_MENU;
}

// A shown popup window (a drop-down calendar) that belongs to the popup.
bool HasOpenChildPopup(const wxWindow* w) {
    for (const wxWindow* child : w->GetChildren()) {
        if (dynamic_cast<const wxPopupWindow*>(child) && child->IsShown()) return true;
        if (HasOpenChildPopup(child)) return true;
    }
    return false;
}
}  // namespace

// GTK's modal grab would keep the clicks on the other windows from the program altogether,
// so the popup runs without it and this filter sees them first.
class DlgPopupMenu::OutsideClicks : public wxEventFilter {
  public:
    explicit OutsideClicks(DlgPopupMenu* popup) : popup_(popup) { wxEvtHandler::AddFilter(this); }
    ~OutsideClicks() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& e) override {
        const wxEventType t = e.GetEventType();
        bool down = IsButtonDown(t);
        if (!down && !IsInput(t)) return Event_Skip;
        auto* w = dynamic_cast<wxWindow*>(e.GetEventObject());
        if (!w || popup_->Contains(w)) return Event_Skip;
        if (down && popup_->IsRunning()) popup_->EndPopup(wxID_CANCEL);
        return Event_Processed;
    }

  private:
    DlgPopupMenu* popup_;
};

DlgPopupMenu::DlgPopupMenu(int templateId, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxBORDER_SIMPLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR),
      templateId_(templateId) {
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (OnOK()) EndPopup(wxID_OK);
        },
        wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndPopup(wxID_CANCEL); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndPopup(wxID_CANCEL); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            EndPopup(wxID_CANCEL);
        else
            e.Skip();
    });
    Bind(wxEVT_ACTIVATE, &DlgPopupMenu::OnActivate, this);
}

DlgPopupMenu::~DlgPopupMenu() {
    filter_.reset();
    if (openPopup == this) openPopup = nullptr;
}

DlgPopupMenu* DlgPopupMenu::OpenPopup() {
    return openPopup;
}

bool DlgPopupMenu::Contains(const wxWindow* window) const {
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == this) return true;
    return false;
}

bool DlgPopupMenu::OnInitDialog() {
    Layout();
    Fit();
    wxSize client = GetClientSize();
    PopupRect r = PlacePopup({anchorX, anchorY, alignment}, client.x, client.y, shadowDepth);
    // The window's border lies around the client area.
    wxSize outer = GetSize();
    SetSize(r.x, r.y, r.width + outer.x - client.x, r.height + outer.y - client.y);
    filter_ = std::make_unique<OutsideClicks>(this);
    openPopup = this;
    return true;
}

int DlgPopupMenu::DoModal() {
    result_ = wxID_CANCEL;
    if (!OnInitDialog()) return wxID_CANCEL;
    // A running modal dialog's grab would keep the popup, opened from it, from input.
    nq::ui::ownWindowGroup(this);
    Show();
    Raise();
    wxGUIEventLoop loop;
    loop_ = &loop;
    loop.Run();
    loop_ = nullptr;
    filter_.reset();
    Hide();
    if (openPopup == this) openPopup = nullptr;
    return result_;
}

void DlgPopupMenu::EndPopup(int code) {
    if (!loop_) return;
    result_ = code;
    loop_->Exit(code);
}

void DlgPopupMenu::OnActivate(wxActivateEvent& e) {
    e.Skip();
    if (e.GetActive()) {
        wasActive_ = true;
        return;
    }
    if (!wasActive_) return;
    // Another window took the desktop's activation (a click on its caption or border, which
    // the program never sees); the popup's own calendar does not count.
    CallAfter([this] {
        if (!IsRunning() || HasOpenChildPopup(this)) return;
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && Contains(focus)) return;
        EndPopup(wxID_CANCEL);
    });
}
