#include "grid/DlgProperty_ui.h"

#include <wx/display.h>
#include <wx/settings.h>

#include <algorithm>

#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {
wxFont& DialogFontSlot() {
    static wxFont font;
    return font;
}
}  // namespace

const wxFont& AppDialogFont() {
    wxFont& f = DialogFontSlot();
    if (!f.IsOk()) f = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return f;
}

void SetAppDialogFont(const wxFont& font) {
    DialogFontSlot() = font;
}

DlgProperty::DlgProperty(wxWindow* parent, nq::Profile& profile, std::wstring profileSection)
    : wxDialog(parent, wxID_ANY, "Plane", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      profile_(profile),
      profileSection_(std::move(profileSection)) {
    SetClientSize(ConvertDialogToPixels(wxSize(319, 183)));
    // The template's Cancel is only the size of every button: never shown, so that it neither
    // covers the grid nor takes its clicks, and not a way out of the dialog either.
    cancel_ =
        new wxButton(this, wxID_CANCEL, LoadText(2024), ConvertDialogToPixels(wxPoint(262, 162)),
                     ConvertDialogToPixels(wxSize(50, 14)));
    cancel_->Hide();
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Start(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        RecalcLayout();
    });
}

bool DlgProperty::Start() {
    if (started_) return true;
    started_ = true;
    if (!InitWindow() || !CreateButtons() || !CreateGrid() || !AddProperties() ||
        !RestorePlacement())
        return false;
    LoadValues();
    RecalcLayout();
    return FinishInit();
}

bool DlgProperty::CreateGrid() {
    manager_ = new PUPropertyGridManager(this, wxID_ANY);
    manager_->SetDescBoxHeight(4 * manager_->Grid()->GetRowHeight() + 8);
    return true;
}

void DlgProperty::LoadPlacement() {
    placement_.Load(profile_, profileSection_);
}
void DlgProperty::SavePlacement() {
    placement_.Save(profile_, profileSection_);
}

bool DlgProperty::RestorePlacement() {
    LoadPlacement();
    if (placement_.Empty()) {
        wxRect r = GetRect();
        placement_.left = r.x;
        placement_.top = r.y;
        placement_.right = r.x + r.width;
        placement_.bottom = r.y + 2 * r.height;
    }
    // Kept on the work area of the screen the dialog opens on: the template's doubled height is
    // taller than a small screen, and a placement saved on another screen may lie off this one.
    wxRect wanted(placement_.left, placement_.top, placement_.right - placement_.left,
                  placement_.bottom - placement_.top);
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect area =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    wanted = FitInArea(wanted, area);
    SetSize(wanted);
    if (manager_) {
        int row = manager_->Grid()->GetRowHeight();
        if (placement_.descrHeight >= 0) {
            int rows = DescriptionRows(placement_.descrHeight, row);
            manager_->SetDescBoxHeight(std::max(rows, 0) * row + row / 2);
        }
        if (placement_.nameColumnWidth > 0)
            manager_->Grid()->SetSplitterPosition(placement_.nameColumnWidth);
    }
    return true;
}

wxRect FitInArea(wxRect r, const wxRect& area) {
    if (area.IsEmpty()) return r;
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    r.x = std::clamp(r.x, area.x, area.GetRight() + 1 - r.width);
    r.y = std::clamp(r.y, area.y, area.GetBottom() + 1 - r.height);
    return r;
}

void DlgProperty::KeepPlacement() {
    if (kept_) return;
    kept_ = true;
    if (manager_) {
        placement_.descrHeight = manager_->GetDescBoxHeight();
        placement_.nameColumnWidth = manager_->Grid()->GetSplitterPosition();
    }
    wxRect r = GetRect();
    placement_.left = r.x;
    placement_.top = r.y;
    placement_.right = r.x + r.width;
    placement_.bottom = r.y + r.height;
    SavePlacement();
}

void DlgProperty::EndModal(int code) {
    KeepPlacement();
    wxDialog::EndModal(code);
}

DlgPropertyCommon::DlgPropertyCommon(wxWindow* parent, nq::Profile& profile,
                                     std::wstring profileSection)
    : DlgProperty(parent, profile, std::move(profileSection)) {
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, kApply);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
            cancel.SetEventObject(this);
            wxPostEvent(this, cancel);
        },
        kClose);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (helpFunctor) helpFunctor->Show();
        },
        kHelp);
    // Enter neither closes the dialog nor presses a button; Esc is the dialog's own.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) return;
        if (key == WXK_ESCAPE && !e.HasModifiers()) return OnEscape();
        e.Skip();
    });
    // While a device operation runs (Close disabled) the whole dialog shows the busy cursor.
    Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& e) {
        if (closeButton_ && !closeButton_->IsEnabled())
            e.SetCursor(*wxHOURGLASS_CURSOR);
        else
            e.Skip();
    });
}

bool DlgPropertyCommon::InitWindow() {
    return SetDialogFont() && SetCaption();
}

bool DlgPropertyCommon::SetDialogFont() {
    SetFont(AppDialogFont());
    Refresh();
    return true;
}

bool DlgPropertyCommon::CreateGrid() {
    if (!DlgProperty::CreateGrid()) return false;
    manager_->SetFont(AppDialogFont());
    manager_->Grid()->SetFont(AppDialogFont());
    return true;
}

bool DlgPropertyCommon::SetDefaultSize() {
    wxSize button = cancel_->GetClientSize();
    SetSize(6 * button.x, 20 * button.y);
    if (manager_) manager_->Grid()->SetSplitterPosition(static_cast<int>(0.55 * 6 * button.x));
    RecalcLayout();
    return true;
}

bool DlgPropertyCommon::SetCaption() {
    SetLabel(LoadText(57344));
    return true;
}

bool DlgPropertyCommon::CreateButtons() {
    return CreateApplyButton() && CreateCloseButton() && CreateHelpButton();
}

wxButton* DlgPropertyCommon::MakeButton(int id, unsigned textId) {
    return new wxButton(this, id, LoadText(textId), wxDefaultPosition, cancel_->GetSize());
}

bool DlgPropertyCommon::CreateApplyButton() {
    return (applyButton_ = MakeButton(kApply, 2023));
}
bool DlgPropertyCommon::CreateCloseButton() {
    return (closeButton_ = MakeButton(kClose, 2025));
}
bool DlgPropertyCommon::CreateHelpButton() {
    return (helpButton_ = MakeButton(kHelp, 2027));
}

bool DlgPropertyCommon::RestorePlacement() {
    DlgProperty::RestorePlacement();
    // Read-only items keep black names; only their values are grey.
    for (PUPGPBase* item : Grid()->TopLevelItems()) {
        item->readOnlyNameColor = kBlack;
        item->Redraw();
    }
    Grid()->SetFont(AppDialogFont());
    return true;
}

void DlgPropertyCommon::RecalcLayout() {
    if (!manager_) return;
    wxSize client = GetClientSize(), button = cancel_->GetSize();
    CommonButtonLayout l = LayoutCommonButtons(client.x, client.y, button.x, button.y);
    // Before the dialog has its size the grid would get a size below zero, which GTK refuses
    // with a critical; the dialog's first size event lays it out.
    if (l.gridWidth <= 0 || l.gridHeight <= 0) return;
    manager_->SetSize(0, 0, l.gridWidth, l.gridHeight);
    if (applyButton_) applyButton_->Move(l.applyX, l.y);
    if (closeButton_) closeButton_->Move(l.closeX, l.y);
    if (helpButton_) helpButton_->Move(l.helpX, l.y);
    Refresh();
}

bool DlgPropertyCommon::EditorHasFocus() const {
    PUPropertyGridCtrl* grid = Grid();
    if (!grid) return false;
    wxWindow* editor = grid->GetEditorControl();
    wxWindow* button = grid->GetEditorControlSecondary();
    for (wxWindow* w = wxWindow::FindFocus(); w && w != grid; w = w->GetParent())
        if (w == editor || w == button) return true;
    return false;
}

void DlgPropertyCommon::OnEscape() {
    // In an open edit Esc only ends the edit (what was typed in it goes, as in the grid); wx's
    // own Esc would end the whole dialog and lose everything typed in every item.
    if (EditorHasFocus()) {
        if (!Grid()->CancelEdit()) Grid()->SetFocus();
        return;
    }
    // Otherwise it is Close, as long as Close may be pressed (not while a device operation
    // runs).
    if (closeButton_ && !closeButton_->IsEnabled()) return;
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(this);
    wxPostEvent(this, cancel);
}

void DlgPropertyCommon::OnApply() {
    if (!Validate() || !Apply() || !AfterApply()) return;
    Freeze();
    LoadValues();
    Thaw();
    Refresh();
}
