/*
 * Connects the dialog logic classes to real wxWidgets windows. A host builds the window on the
 * stack, runs it modally and reduces the outcome to OK or cancelled. While it is open, events go
 * from the controls to the logic, and the logic answers through the view methods, which address
 * controls by its own ids. Closing also starts in the logic: it asks for the end, and the window
 * carries that out once the current handler has returned.
 */
#include "dialogs/DlgRemoteSettings_ui.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "app/AppStartup.h"
#include "grid/PUGridProperty_ui.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

// Built on the first call, so the company key and title are read when a dialog first needs them;
// later dialogs share this object.
nq::Profile& AppProfile() {
    static nq::Profile profile(GetCompanyKey(), GetAppTitle());
    return profile;
}

wxWindow* TopWindow() {
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

class RemoteSettingsWindowHost : public RemoteSettingsHost {
  public:
    int RunModal(DlgRemoteSettings& dialog) override {
        DlgRemoteSettingsWnd window(TopWindow(), AppProfile(), dialog);
        // When the start fails the window is never shown, and the caller gets the same result as
        // for a cancel.
        if (!window.Start()) return kRemoteSettingsCancelled;
        return window.ShowModal() == wxID_OK ? kRemoteSettingsOk : kRemoteSettingsCancelled;
    }
};

class PreregisterWindowHost : public PreregisterHost {
  public:
    int RunModal(DlgPreregisterKVX848B& dialog) override {
        DlgPreregisterKVX848BWnd window(TopWindow(), dialog);
        return window.ShowModal() == wxID_OK ? kRemoteSettingsOk : kRemoteSettingsCancelled;
    }
};

}  // namespace

// The logic is held by reference and must outlive the window; the host ensures this by keeping the
// window local to RunModal.
DlgRemoteSettingsWnd::DlgRemoteSettingsWnd(wxWindow* parent, nq::Profile& profile,
                                           DlgRemoteSettings& logic)
    : DlgPropertyCommon(parent, profile, logic.ProfileSection()), logic_(logic) {
    // Stops command events of the controls at this window, so they do not travel on to the parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& e) {
        if (auto* p = dynamic_cast<PUGridProperty*>(e.GetProperty()))
            logic_.OnPropertyChanged(p->Item());
    });
    // Alt+B on the channel item shows BAND (when the string table allows it).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // The char hook sees the key before the focused control does. Returning without Skip
        // swallows it, which happens when OnAltB accepts it.
        if (e.AltDown() && (e.GetKeyCode() == 'B' || e.GetKeyCode() == 'b') && logic_.OnAltB())
            return;
        e.Skip();
    });
    // Copied once, so the logic must have its functor set before the window is built, as
    // DlgRepeater844DC does in its constructor.
    helpFunctor = logic_.helpFunctor;
}

// Gives the logic this window as its view. LoadValues is empty in this class because the values
// are the logic's business too.
bool DlgRemoteSettingsWnd::AddProperties() {
    return logic_.OnInitDialog(*this);
}

// The guard spans the whole call, early returns included, and ends with the scope.
bool DlgRemoteSettingsWnd::Apply() {
    KeepOpenWhileRunning::Run run(keepOpen_);
    return logic_.OnApply();
}

void DlgRemoteSettingsWnd::SetCaptionText(const std::wstring& text) {
    SetLabel(wxString(text.c_str()));
}

std::wstring DlgRemoteSettingsWnd::CaptionText() const {
    return GetLabel().ToStdWstring();
}

void DlgRemoteSettingsWnd::AddItem(PUPGPBase* item) {
    Grid()->AddProperty(item);
}

std::vector<PUPGPBase*> DlgRemoteSettingsWnd::TopLevelItems() const {
    return Grid() ? Grid()->TopLevelItems() : std::vector<PUPGPBase*>{};
}

PUPGPBase* DlgRemoteSettingsWnd::SelectedItem() const {
    auto* p = Grid() ? dynamic_cast<PUGridProperty*>(Grid()->GetSelection()) : nullptr;
    return p ? p->Item() : nullptr;
}

// Items are redrawn before the grid, and Update paints at once instead of waiting for the next
// paint event.
void DlgRemoteSettingsWnd::RedrawGrid() {
    for (PUPGPBase* item : TopLevelItems()) item->Redraw();
    if (Grid()) {
        Grid()->RefreshGrid();
        Grid()->Update();
    }
}

wxWindow* DlgRemoteSettingsWnd::Control(int id) const {
    switch (id) {
        case kRemoteSettingsGrid:
            return GridManager();
        case kRemoteSettingsApply:
            return ApplyButton();
        case kRemoteSettingsClose:
            return CloseButton();
        case kRemoteSettingsHelp:
            return HelpButton();
        default:
            // Cancel is translated to the wx id; other ids are looked up unchanged, and the result
            // is null when no such child exists.
            return FindWindow(id == kRemoteSettingsCancel ? wxID_CANCEL : id);
    }
}

void DlgRemoteSettingsWnd::SetControlText(int id, const std::wstring& text) {
    if (wxWindow* w = Control(id)) w->SetLabel(wxString(text.c_str()));
}

void DlgRemoteSettingsWnd::ShowControl(int id, bool show) {
    if (wxWindow* w = Control(id)) w->Show(show);
}

void DlgRemoteSettingsWnd::EnableControl(int id, bool enable) {
    if (wxWindow* w = Control(id)) w->Enable(enable);
}

// Asks for the control's own state, since IsEnabled would also be false while a parent is
// disabled. A missing control counts as disabled.
bool DlgRemoteSettingsWnd::IsControlEnabled(int id) const {
    wxWindow* w = Control(id);
    return w && w->IsThisEnabled();
}

// EndModal is deferred with CallAfter because the logic calls this from inside a running handler;
// the guard is told first that the end is intended.
void DlgRemoteSettingsWnd::PostEnd(int result) {
    keepOpen_.Ending();
    CallAfter([this, result] { EndModal(result == kRemoteSettingsOk ? wxID_OK : wxID_CANCEL); });
}

DlgPreregisterKVX848BWnd::DlgPreregisterKVX848BWnd(wxWindow* parent, DlgPreregisterKVX848B& logic)
    : wxDialog(parent, 597, LoadText(57345)), logic_(logic) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    struct {
        int id;
        unsigned text;
    } radios[] = {
        {kPreregisterPulse, 57346}, {kPreregisterNoise, 57347}, {kPreregisterOther, 57348}};
    bool first = true;
    for (const auto& r : radios) {
        // The first button opens the radio group and the next ones join it, so exactly one can be
        // chosen.
        auto* b = new wxRadioButton(this, r.id, LoadText(r.text), wxDefaultPosition, wxDefaultSize,
                                    first ? wxRB_GROUP : 0);
        first = false;
        // The id is captured by value, as the array is gone when the handler runs.
        b->Bind(wxEVT_RADIOBUTTON, [this, id = r.id](wxCommandEvent&) { logic_.choice = id; });
        column->Add(b, 0, wxALL, 6);
    }
    // SetValue sends no event, so the logic's choice has to be set by hand to match.
    Radio(kPreregisterOther)->SetValue(true);
    logic_.choice = kPreregisterOther;
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, LoadText(2257)), 0, wxALL, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, LoadText(2024)), 0, wxALL, 6);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);
    // Without Skip the dialog's default OK handling does not run, so OK closes the window through
    // EndDialog, when the logic calls it. Cancel keeps the default handling.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            KeepOpenWhileRunning::Run run(keepOpen_);
            logic_.OnOK(*this);
        },
        wxID_OK);
    CentreOnParent();
}

wxRadioButton* DlgPreregisterKVX848BWnd::Radio(int id) const {
    return dynamic_cast<wxRadioButton*>(FindWindow(id));
}

void DlgPreregisterKVX848BWnd::EnableControl(int id, bool enable) {
    if (wxWindow* w = FindWindow(id == kPreregisterOk       ? wxID_OK
                                 : id == kPreregisterCancel ? wxID_CANCEL
                                                            : id))
        w->Enable(enable);
}

bool DlgPreregisterKVX848BWnd::IsControlEnabled(int id) const {
    wxWindow* w = FindWindow(id == kPreregisterOk       ? wxID_OK
                             : id == kPreregisterCancel ? wxID_CANCEL
                                                        : id);
    return w && w->IsThisEnabled();
}

void DlgPreregisterKVX848BWnd::EndDialog(int result) {
    keepOpen_.Ending();
    CallAfter([this, result] { EndModal(result == kRemoteSettingsOk ? wxID_OK : wxID_CANCEL); });
}

void InstallRemoteSettingsWindows() {
    SetRemoteSettingsHost(std::make_shared<RemoteSettingsWindowHost>());
    SetPreregisterHost(std::make_shared<PreregisterWindowHost>());
}
