#include "pages/PageRepeater844DC_ui.h"

#include <wx/button.h>
#include <wx/statbox.h>

#include "grid/DlgProperty_ui.h"
#include "pages/ListCtrlBase_ui.h"
#include "text/GlobalLoadText.h"
#include "pages/PageRemoteUnit844DC_ui.h"

namespace {

constexpr int kButtonIds[] = {kRepeatersRegister, kRepeatersDelete, kRepeatersProperties};
constexpr unsigned kButtonTexts[] = {2327, 2331, 2336};
constexpr unsigned kTextFrame = 2333;

}  // namespace

RepeatersPageWnd::RepeatersPageWnd(wxWindow* parent, std::shared_ptr<PageRepeater844DC> page)
    : wxPanel(parent, 407), pageRef_(std::move(page)), page_(*pageRef_) {
    SetFont(AppDialogFont());
    frame_ = new wxStaticBox(this, wxID_ANY, LoadText(kTextFrame));
    list_ = new LCRepeater(this);
    list_->SetFont(AppDialogFont());
    list_->LoadColumns();
    for (std::size_t i = 0; i < std::size(kButtonIds); ++i) {
        // No tab stops: the list keeps the keyboard.
        auto* b = new wxButton(this, kButtonIds[i], LoadText(kButtonTexts[i]));
        b->SetCanFocus(false);
        buttons_[kButtonIds[i]] = b;
        b->Bind(wxEVT_MOTION, [this, id = kButtonIds[i]](wxMouseEvent& e) {
            e.Skip();
            page_.OnHover(id);
        });
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnRegister(); }, kRepeatersRegister);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnDelete(); }, kRepeatersDelete);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnProperties(); }, kRepeatersProperties);
    list_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent& e) {
        e.Skip();
        page_.UpdateButtons();
    });
    description_ = new WndDescription(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutControls();
    });
    page_.SetView(this);
    page_.OnHover(kRepeatersRegister);
}

RepeatersPageWnd::~RepeatersPageWnd() { page_.SetView(nullptr); }

wxButton* RepeatersPageWnd::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void RepeatersPageWnd::LayoutControls() {
    const wxSize client = GetClientSize();
    if (client.x < 10 || client.y < 10) return;  // not placed yet
    const int w = client.x;
    const int h = client.y;
    const wxSize b = buttons_[kRepeatersRegister]->GetBestSize();
    const int bw = b.x, bh = b.y;
    const int W = std::max(w, 5 * bw + 35);
    const int descTop = h - 4 * bh - 5;
    const int buttonTop = descTop - bh - 5;
    const int frameTop = descTop - (bh + bh / 2 + 10);
    list_->SetSize(0, 5, w, std::max(0, frameTop - 10));
    frame_->SetSize(0, frameTop, W, std::max(0, h - frameTop));
    for (std::size_t i = 0; i < std::size(kButtonIds); ++i)
        buttons_[kButtonIds[i]]->SetSize(5 + static_cast<int>(i) * (bw + 5), buttonTop, bw, bh);
    description_->SetSize(5, descTop, W - 10, 4 * bh);
}

void RepeatersPageWnd::FillList(const PrmBase& prmBase) { list_->Fill(prmBase); }
int RepeatersPageWnd::RowCount() const { return list_->GetItemCount(); }
std::vector<std::uint32_t> RepeatersPageWnd::SelectedSerials() const {
    return list_->SelectedSerials();
}
void RepeatersPageWnd::SelectRow(std::uint32_t serial) {
    list_->SelectSerial(serial);
    page_.UpdateButtons();
}
void RepeatersPageWnd::EnableButton(int id, bool enable) {
    if (wxButton* b = Button(id)) b->Enable(enable);
}
bool RepeatersPageWnd::IsButtonEnabled(int id) const {
    wxButton* b = Button(id);
    return b && b->IsThisEnabled();
}
void RepeatersPageWnd::SetListBusy(int busy) { list_->busy = busy; }
int RepeatersPageWnd::ListBusy() const { return list_->busy; }
void RepeatersPageWnd::SetDescription(const std::wstring& title, const std::wstring& text) {
    description_->Set(title, text);
}
void RepeatersPageWnd::SaveColumns() { list_->SaveColumns(); }
void RepeatersPageWnd::LoadColumns() { list_->LoadColumns(); }
