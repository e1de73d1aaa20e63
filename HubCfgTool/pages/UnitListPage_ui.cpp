/*
 * Builds the controls of a unit-list page and passes events and calls between them and the page
 * logic. Button clicks, mouse movement and selection changes go to the page, which answers through
 * the view methods that act on the list, the buttons and the description pane. Build has to run
 * before those view methods, since the list and the pane are null until then.
 */
#include "pages/UnitListPage_ui.h"

#include <wx/button.h>
#include <wx/statbox.h>

#include "grid/DlgProperty_ui.h"
#include "pages/ListCtrlBase_ui.h"
#include "pages/PageRemoteUnit844DC_ui.h"
#include "text/LoadText.h"

UnitListPageWnd::UnitListPageWnd(wxWindow* parent, UnitListPage& page)
    : wxPanel(parent, 407), page_(page) {}

UnitListPageWnd::~UnitListPageWnd() = default;

void UnitListPageWnd::Build(unsigned frameText, const std::function<ListCtrlBase*()>& makeList,
                            std::span<const ButtonSpec> buttons, const Spacing& spacing) {
    spacing_ = spacing;
    SetFont(AppDialogFont());
    frame_ = new wxStaticBox(this, wxID_ANY, hubcfgtool::LoadText(frameText));
    list_ = makeList();
    list_->SetFont(AppDialogFont());
    list_->LoadColumns();
    for (const ButtonSpec& spec : buttons) {
        auto* b = new wxButton(this, spec.id, hubcfgtool::LoadText(spec.text));
        if (!spacing.buttonsTakeFocus) b->SetCanFocus(false);
        buttons_[spec.id] = b;
        // Keeps the order of the specs for the layout; the map sorts by id instead.
        ids_.push_back(spec.id);
        b->Bind(wxEVT_MOTION, [this, id = spec.id](wxMouseEvent& e) {
            // Skipping lets the button's own mouse handling run as well.
            e.Skip();
            page_.OnHover(id);
        });
    }
    OnButton(kUnitListRegister, [this] { page_.OnRegister(); });
    OnButton(kUnitListDelete, [this] { page_.OnDelete(); });
    OnButton(kUnitListProperties, [this] { page_.OnProperties(); });
    list_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& e) {
        e.Skip();
        page_.UpdateButtons();
    });
    description_ = new WndDescription(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutControls();
    });
}

void UnitListPageWnd::OnButton(int id, std::function<void()> handler) {
    // Bound on the panel, not the button: command events travel up from the child, so a handler
    // can be attached for an id whose button doesn't exist yet.
    Bind(
        wxEVT_BUTTON, [handler = std::move(handler)](wxCommandEvent&) { handler(); }, id);
}

wxButton* UnitListPageWnd::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void UnitListPageWnd::LayoutControls() {
    const wxSize client = GetClientSize();
    if (client.x < 10 || client.y < 10 || ids_.empty()) return;  // not placed yet
    const int top = spacing_.top;
    const int w = client.x;
    const int h = client.y - top;
    const wxSize b = buttons_[ids_.front()]->GetBestSize();
    const int bw = b.x, bh = b.y;
    // In a narrow window the box and the pane keep this minimum and run past the right edge, while
    // the list stays at the window's width.
    const int W = std::max(w, spacing_.minimumButtonWidths * bw + spacing_.minimumExtra);
    const int descTop = h - spacing_.descriptionRows * bh - 5;
    const int buttonTop = descTop - bh - 5;
    // Worked upwards from the bottom: with h 390, bh 24 and 4 rows, descTop is 289, buttonTop 260
    // and frameTop 243, so the list gets 233 pixels.
    const int frameTop = descTop - (bh + bh / 2 + 10);
    list_->SetSize(0, 5, w, std::max(0, frameTop - 10));
    frame_->SetSize(0, top + frameTop, W, std::max(0, h - frameTop));
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        const bool last = i + 1 == ids_.size();
        buttons_[ids_[i]]->SetSize(5 + static_cast<int>(i) * (bw + 5), top + buttonTop,
                                   last ? bw + spacing_.lastButtonExtra : bw, bh);
    }
    description_->SetSize(5, top + descTop, W - 10, spacing_.descriptionRows * bh);
}

int UnitListPageWnd::RowCount() const {
    return list_->GetItemCount();
}
std::vector<std::uint32_t> UnitListPageWnd::SelectedSerials() const {
    return list_->SelectedSerials();
}
void UnitListPageWnd::SelectRow(std::uint32_t serial) {
    list_->SelectSerial(serial);
    // Refreshes the buttons here, so callers needn't rely on a selection event.
    page_.UpdateButtons();
}
void UnitListPageWnd::EnableButton(int id, bool enable) {
    if (wxButton* b = Button(id)) b->Enable(enable);
}
bool UnitListPageWnd::IsButtonEnabled(int id) const {
    wxButton* b = Button(id);
    // The button's own state, even while a disabled parent greys it out; an unknown id counts as
    // disabled.
    return b && b->IsThisEnabled();
}
void UnitListPageWnd::SetListBusy(int busy) {
    list_->busy = busy;
}
int UnitListPageWnd::ListBusy() const {
    return list_->busy;
}
void UnitListPageWnd::SetDescription(const std::wstring& title, const std::wstring& text) {
    description_->Set(title, text);
}
void UnitListPageWnd::SaveColumns() {
    list_->SaveColumns();
}
void UnitListPageWnd::LoadColumns() {
    list_->LoadColumns();
}
