/*
 * Shows a message box and reduces its outcome to kIdOk or kIdCancel. The presenter creates one box
 * per call; the constructor turns style, text and codes into a look, creates the controls from it,
 * and Place then fits them to the measured text. The style is kept because it also decides the
 * text alignment and what the second button does.
 */
#include "main/DlgMessage844DC_ui.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/AppHelp844DC.h"
#include "app/DlgMessageLayout.h"
#include "main/HubCfgToolApp_ui.h"

namespace {

// The template in dialog units: 144 x 55, the icon, the text and the two buttons.
constexpr int kTemplateWidth = 144, kTemplateHeight = 55;
// Each is x, y, width, height in dialog units. The two buttons sit centred in the template: 19
// units lie left of the first, and 144 - (75 + 50) = 19 right of the second.
const MsgRect kIconDlu{7, 7, 20, 20};
const MsgRect kTextDlu{35, 7, 95, 20};
const MsgRect kFirstDlu{19, 34, 50, 14};
const MsgRect kSecondDlu{75, 34, 50, 14};

// Needs the window's final font: with base units of 8 by 16, kIconDlu becomes 14, 14, 40, 40.
MsgRect ToPixels(wxWindow* w, const MsgRect& r) {
    const wxPoint p = w->ConvertDialogToPixels(wxPoint(r.x, r.y));
    const wxSize s = w->ConvertDialogToPixels(wxSize(r.width, r.height));
    return {p.x, p.y, s.x, s.y};
}

void PlaceControl(wxWindow* w, const MsgRect& r) {
    w->SetSize(r.x, r.y, r.width, r.height);
}

// Every value other than the question icon gives the warning picture; the constructor does not
// call this for 0.
wxBitmap IconBitmap(int icon) {
    const wxArtID art = icon == kMessageIconQuestion ? wxART_QUESTION : wxART_WARNING;
    return wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(32, 32));
}

}  // namespace

DlgMessage844DC::DlgMessage844DC(wxWindow* parent, const std::wstring& caption,
                                 const std::wstring& text, int code1, int code2, int style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      style_(style) {
    // wxGetApp casts without a check, hence the test. The font comes before the controls, which
    // inherit it, and before Place, which converts units with it.
    if (wxTheApp && dynamic_cast<CHubCfgTool844DCJPApp*>(wxTheApp))
        SetFont(wxGetApp().DialogFont());
    const DlgMessageLook look = DlgMessageLookFor(style, text, code1, code2);

    icon_ = new wxStaticBitmap(this, kMsgIconControl, wxNullBitmap);
    text_ = new wxStaticText(this, kMsgTextControl, look.text, wxDefaultPosition, wxDefaultSize,
                             wxST_NO_AUTORESIZE);
    first_ = new wxButton(this, kMsgFirstButton, look.firstButton);
    second_ = new wxButton(this, kMsgSecondButton, look.secondButton);
    first_->SetDefault();
    // Place reads this visibility to learn whether there are two buttons, so it must be set before
    // that call.
    second_->Show(!look.secondButton.empty());
    if (look.icon)
        icon_->SetBitmap(IconBitmap(look.icon));
    else
        icon_->Hide();
    Place();

    first_->Bind(wxEVT_BUTTON, &DlgMessage844DC::OnFirst, this);
    second_->Bind(wxEVT_BUTTON, &DlgMessage844DC::OnSecond, this);
    Bind(wxEVT_CLOSE_WINDOW, &DlgMessage844DC::OnClose, this);
    SetEscapeId(wxID_CANCEL);
    SetAffirmativeId(kMsgFirstButton);
    first_->SetFocus();
}

void DlgMessage844DC::Place() {
    DlgMessageGeometry g;
    const wxSize window = ConvertDialogToPixels(wxSize(kTemplateWidth, kTemplateHeight));
    g.windowWidth = window.x;
    g.windowHeight = window.y;
    g.icon = ToPixels(this, kIconDlu);
    g.text = ToPixels(this, kTextDlu);
    g.first = ToPixels(this, kFirstDlu);
    g.second = ToPixels(this, kSecondDlu);
    g.hasSecond = second_->IsShown();

    // Measured with the text control's font, line by line as the text shows them.
    int widest = 0, height = 0;
    for (const std::wstring& line : SplitMessageLines(text_->GetLabel().ToStdWstring())) {
        wxCoord w = 0, h = 0;
        // An empty line is measured as a space so that it still adds its height: three lines of 16
        // pixels give 48 even if the middle one is blank.
        text_->GetTextExtent(line.empty() ? wxString(" ") : wxString(line), &w, &h);
        widest = std::max(widest, static_cast<int>(w));
        height += h;
    }
    const DlgMessagePlacement p = PlaceDlgMessage(g, style_, widest, height);
    SetClientSize(p.windowWidth, p.windowHeight);
    // The icon keeps its template place; the text and buttons take theirs from the computed
    // placement.
    PlaceControl(icon_, g.icon);
    PlaceControl(text_, p.text);
    PlaceControl(first_, p.first);
    PlaceControl(second_, p.second);
    // Clears the centring bit before setting it for style 0 alone; the control's other style bits
    // stay.
    text_->SetWindowStyleFlag((text_->GetWindowStyleFlag() & ~(wxALIGN_CENTRE_HORIZONTAL)) |
                              (style_ == 0 ? wxALIGN_CENTRE_HORIZONTAL : 0));
}

void DlgMessage844DC::OnFirst(wxCommandEvent&) {
    EndModal(kIdOk);
}

// Only the two question styles end the box here, as a refusal. In the explained style the button
// opens help, or does nothing without a help object; in other styles a press has no effect.
void DlgMessage844DC::OnSecond(wxCommandEvent&) {
    if (style_ == kDlgMessageExplained) {
        // The box stays open beside the help.
        if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowMessageHelp();
    } else if (style_ == kDlgMessageQuestion || style_ == kDlgMessageWarningQuestion) {
        EndModal(kIdCancel);
    }
}

void DlgMessage844DC::OnClose(wxCloseEvent&) {
    EndModal(kIdCancel);
}

// Blocks until the box ends. Any result but kIdOk is returned as kIdCancel, so callers have just
// two answers to handle.
int DlgMessagePresenter::DoModal(const std::wstring& caption, const std::wstring& text, int code1,
                                 int code2, int style) {
    DlgMessage844DC dlg(nullptr, caption, text, code1, code2, style);
    const int rc = dlg.ShowModal();
    // Esc ends a wx dialog with wxID_CANCEL.
    return rc == kIdOk ? kIdOk : kIdCancel;
}
