#include "pages/PageBaseUnit844DC_ui.h"

#include "app/SheetKVX844DC.h"
#include "grid/DlgProperty_ui.h"
#include "grid/PUPropertyGridCtrl_ui.h"

BaseUnitPageWnd::BaseUnitPageWnd(wxWindow* parent, std::shared_ptr<PageBaseUnit844DC> page)
    : wxPanel(parent, 407), pageRef_(std::move(page)), page_(*pageRef_), timer_(this, 1) {
    SetFont(AppDialogFont());
    manager_ = new PUPropertyGridManager(this, wxID_ANY);
    manager_->Grid()->SetFont(AppDialogFont());
    manager_->SetDescBoxHeight(5 * manager_->Grid()->GetRowHeight() + 8);
    manager_->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& e) {
        if (auto* p = dynamic_cast<PUGridProperty*>(e.GetProperty()))
            page_.HandlePropertyChanged(p->Item());
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { page_.OnTimer(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutControls();
    });
    page_.OnInitDialog(this);
    LayoutControls();
}

BaseUnitPageWnd::~BaseUnitPageWnd() {
    timer_.Stop();
    page_.SetView(nullptr);
}

void BaseUnitPageWnd::LayoutControls() {
    const wxSize client = GetClientSize();
    // Until the page has its size the grid would hand its description box a width below zero,
    // which GTK refuses with a critical; the page's first size event lays it out.
    if (client.x <= 0 || client.y <= 4) return;
    manager_->SetSize(0, 4, client.x, client.y - 4);
    // The names take a third of the width, as the settings dialogs lay them out.
    manager_->Grid()->SetSplitterPosition(std::max(100, client.x / 3));
}

void BaseUnitPageWnd::AddItem(PUPGPBase* item) {
    manager_->Grid()->AddProperty(item);
}

void BaseUnitPageWnd::RedrawGrid() {
    for (PUPGPBase* item : manager_->Grid()->TopLevelItems()) item->Redraw();
    manager_->Grid()->RefreshGrid();
}

void BaseUnitPageWnd::EnableGrid(bool enable) {
    manager_->Enable(enable);
}
bool BaseUnitPageWnd::IsGridEnabled() const {
    return manager_->IsThisEnabled();
}
void BaseUnitPageWnd::StartClockTimer() {
    timer_.Start(500);
}
void BaseUnitPageWnd::StopClockTimer() {
    timer_.Stop();
}
