#include "pages/PageRemoteUnit844DC_ui.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/statbox.h>

#include "grid/DlgProperty_ui.h"
#include "pages/ListCtrlBase_ui.h"
#include "pages/DescriptionLines.h"
#include "text/GlobalLoadText.h"
#include "pages/PageRoute844DC_ui.h"
#include "pages/PageBaseUnit844DC_ui.h"
#include "pages/PageRepeater844DC_ui.h"
#include "pages/PageTools844DC_ui.h"
#include "app/SheetKVX844DC.h"

namespace {

constexpr int kButtonIds[] = {kRemoteUnitsRegister, kRemoteUnitsDelete, kRemoteUnitsProperties,
                              kRemoteUnitsRecStart};
constexpr unsigned kButtonTexts[] = {2276, 2280, 2285, 5009};

std::shared_ptr<PageSettings> MakeRemoteUnitsPage() {
    return std::make_shared<PageRemoteUnit844DC>();
}

}  // namespace

WndDescription::WndDescription(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &WndDescription::OnPaint, this);
}

void WndDescription::Set(const std::wstring& t, const std::wstring& x) {
    title = t;
    text = x;
    Refresh(false);
}

void WndDescription::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    wxRect r = GetClientRect();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(r);
    r.Deflate(3);
    wxFont bold = AppDialogFont().Bold();
    dc.SetFont(bold);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    auto width = [&dc](const std::wstring& t) { return dc.GetTextExtent(wxString(t.c_str())).x; };
    const wxString heading(EllipsizedLine(title, r.width, width).c_str());
    dc.DrawText(heading, r.x, r.y);
    const int used = dc.GetTextExtent(heading.empty() ? wxString("X") : heading).y + 2;
    r.y += used;
    r.height -= used;
    dc.SetFont(AppDialogFont());
    // Lines of whole characters that fit; where the text goes on below the pane, its last line
    // ends in "…".
    const int lineHeight = dc.GetCharHeight();
    const auto lines = DescriptionLines(text, r.width, lineHeight > 0 ? r.height / lineHeight : 0,
                                        width);
    int y = r.y;
    for (const std::wstring& line : lines) {
        dc.DrawText(wxString(line.c_str()), r.x, y);
        y += lineHeight;
    }
}

RemoteUnitsPageWnd::RemoteUnitsPageWnd(wxWindow* parent, std::shared_ptr<PageRemoteUnit844DC> page)
    : wxPanel(parent, 407), pageRef_(std::move(page)), page_(*pageRef_) {
    SetFont(AppDialogFont());
    frame_ = new wxStaticBox(this, wxID_ANY, LoadText(2282));
    list_ = new LCRemote(this);
    list_->SetFont(AppDialogFont());
    list_->LoadColumns();
    for (std::size_t i = 0; i < std::size(kButtonIds); ++i) {
        auto* b = new wxButton(this, kButtonIds[i], LoadText(kButtonTexts[i]));
        buttons_[kButtonIds[i]] = b;
        b->Bind(wxEVT_MOTION, [this, id = kButtonIds[i]](wxMouseEvent& e) {
            e.Skip();
            page_.OnHover(id);
        });
    }
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnRegister(); }, kRemoteUnitsRegister);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnDelete(); }, kRemoteUnitsDelete);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnProperties(); }, kRemoteUnitsProperties);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnRecStart(); }, kRemoteUnitsRecStart);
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
    page_.OnHover(kRemoteUnitsRegister);
}

RemoteUnitsPageWnd::~RemoteUnitsPageWnd() {
    page_.SetView(nullptr);
}

wxButton* RemoteUnitsPageWnd::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void RemoteUnitsPageWnd::LayoutControls() {
    const wxSize client = GetClientSize();
    if (client.x < 10 || client.y < 10) return;  // not placed yet
    const int top = 4;
    const int w = client.x;
    const int h = client.y - top;
    const wxSize b = buttons_[kRemoteUnitsRegister]->GetBestSize();
    const int bw = b.x, bh = b.y;
    const int W = std::max(w, 4 * bw + 30);
    const int descTop = h - 5 * bh - 5;
    const int buttonTop = descTop - bh - 5;
    const int frameTop = descTop - (bh + bh / 2 + 10);
    list_->SetSize(0, 5, w, std::max(0, frameTop - 10));
    frame_->SetSize(0, top + frameTop, W, std::max(0, h - frameTop));
    for (std::size_t i = 0; i < std::size(kButtonIds); ++i)
        buttons_[kButtonIds[i]]->SetSize(5 + static_cast<int>(i) * (bw + 5), top + buttonTop,
                                         i == 3 ? bw + 10 : bw, bh);
    description_->SetSize(5, top + descTop, W - 10, 5 * bh);
}

void RemoteUnitsPageWnd::FillList(const std::vector<PrmRemote>& units) {
    list_->Fill(units);
}
int RemoteUnitsPageWnd::RowCount() const {
    return list_->GetItemCount();
}
std::vector<std::uint32_t> RemoteUnitsPageWnd::SelectedSerials() const {
    return list_->SelectedSerials();
}
void RemoteUnitsPageWnd::SelectRow(std::uint32_t serial) {
    list_->SelectSerial(serial);
    page_.UpdateButtons();
}
void RemoteUnitsPageWnd::EnableButton(int id, bool enable) {
    if (wxButton* b = Button(id)) b->Enable(enable);
}
bool RemoteUnitsPageWnd::IsButtonEnabled(int id) const {
    wxButton* b = Button(id);
    return b && b->IsThisEnabled();
}
void RemoteUnitsPageWnd::SetListBusy(int busy) {
    list_->busy = busy;
}
int RemoteUnitsPageWnd::ListBusy() const {
    return list_->busy;
}
void RemoteUnitsPageWnd::SetDescription(const std::wstring& title, const std::wstring& text) {
    description_->Set(title, text);
}
void RemoteUnitsPageWnd::SaveColumns() {
    list_->SaveColumns();
}
void RemoteUnitsPageWnd::LoadColumns() {
    list_->LoadColumns();
}

wxWindow* CreateSheetPageWindow(wxWindow* book, const std::shared_ptr<PageSettings>& page) {
    if (auto remote = std::dynamic_pointer_cast<PageRemoteUnit844DC>(page))
        return new RemoteUnitsPageWnd(book, std::move(remote));
    if (wxWindow* route = CreateRoutePageWindow(book, page)) return route;
    if (auto baseUnit = std::dynamic_pointer_cast<PageBaseUnit844DC>(page))
        return new BaseUnitPageWnd(book, std::move(baseUnit));
    if (auto repeaters = std::dynamic_pointer_cast<PageRepeater844DC>(page))
        return new RepeatersPageWnd(book, std::move(repeaters));
    if (auto tools = std::dynamic_pointer_cast<PageTools844DC>(page))
        return new ToolsPageWnd(book, std::move(tools));
    return nullptr;
}

void InstallSheetPages() {
    SetSheetPageMaker(kCaptionRemoteUnitsPage, &MakeRemoteUnitsPage);
    SetSheetPageMaker(kCaptionRoutePage, &MakeRoutePage);
    SetSheetPageMaker(kCaptionBaseUnitPage, [] {
        return std::shared_ptr<PageSettings>(std::make_shared<PageBaseUnit844DC>());
    });
    SetSheetPageMaker(kCaptionRepeatersPage, [] {
        return std::shared_ptr<PageSettings>(std::make_shared<PageRepeater844DC>());
    });
    SetSheetPageMaker(kCaptionToolsPage, [] {
        return std::shared_ptr<PageSettings>(std::make_shared<PageTools844DC>());
    });
}
