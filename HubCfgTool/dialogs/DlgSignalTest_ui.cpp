/*
 * Shows the signal test in a wxWidgets dialog and connects it to the logic object. The installed
 * host creates the window, runs it modally and translates its result. Clicks go straight to the
 * logic, which answers through the view methods that fill the list, the gauge and the buttons.
 * Runner notices arrive on the worker thread and are queued to the window's thread before the
 * logic sees them.
 */
#include "dialogs/DlgSignalTest_ui.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/UiHelpers.h"
#include "grid/DlgProperty_ui.h"
#include "grid/PUListCtrl_ui.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

enum : unsigned {
    kTextCaption = 2353,  // "電波強度の確認"
    kTextWidths = 1014,   // "100,280"
};

// The window lives on the stack of RunModal, so one host can serve any number of runs.
class SignalTestWindowHost : public SignalTestHost {
  public:
    int RunModal(DlgSignalTest& dialog) override {
        DlgSignalTestWnd window(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, dialog);
        const int result = window.ShowModal() == wxID_OK ? kSignalTestOk : kSignalTestCancel;
        // Called while the window still exists: a run still going may post to it until OnDestroy
        // has waited for the worker to end.
        dialog.OnDestroy();
        return result;
    }
};

}  // namespace

// Counts only the columns from first_ on. With three columns and first_ = 1 the result is 2,
// matching the two saved widths; it never goes below 0.
int ListColumnWidths::ColumnCount() const {
    return std::max(0, static_cast<int>(list_.GetColumnCount()) - first_);
}

bool ListColumnWidths::SetColumnWidth(int column, int width) {
    wxDataViewColumn* c = list_.ColumnAt(column + first_);
    if (!c) return false;
    c->SetWidth(width);
    return true;
}

// The controls must all exist before OnInitDialog at the end, which adds the rows and sets buttons
// and gauge through this view.
DlgSignalTestWnd::DlgSignalTestWnd(wxWindow* parent, DlgSignalTest& logic)
    : wxDialog(parent, 411, LoadText(kTextCaption), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      logic_(logic) {
    SetFont(AppDialogFont());
    list_ = new PUListCtrl(
        this, kSignalTestList, wxDefaultPosition, wxSize(420, 200),
        wxDV_SINGLE | wxDV_ROW_LINES | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_NO_HEADER);
    list_->AppendToggleColumn(L"", 30);
    list_->AppendTextColumn(L"");
    list_->AppendTextColumn(L"");
    // The check column stands before the two columns the saved widths are for.
    ListColumnWidths widths(*list_, 1);
    SetColumnWidths(widths, LoadText(kTextWidths));
    progress_ = new wxGauge(this, kSignalTestProgress, 1);
    percent_ = new wxStaticText(this, kSignalTestPercent, L"0%", wxDefaultPosition, wxSize(50, -1),
                                wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    auto* start = new wxButton(this, kSignalTestStart, LoadText(57349));
    auto* abort = new wxButton(this, kSignalTestAbort, LoadText(57350));
    // OK and Cancel carry the wx standard ids, not the logic's; EnableControl translates the one
    // for OK.
    auto* ok = new wxButton(this, wxID_OK, LoadText(2257));
    auto* cancel = new wxButton(this, wxID_CANCEL, LoadText(2024));
    auto* help = new wxButton(this, kSignalTestHelp, LoadText(2027));

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(list_, 1, wxEXPAND | wxALL, 5);
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(start, 0, wxEXPAND | wxBOTTOM, 5);
    side->Add(abort, 0, wxEXPAND);
    body->Add(side, 0, wxALL, 5);
    top->Add(body, 1, wxEXPAND);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(progress_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    bar->Add(percent_, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(bar, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (wxButton* b : {ok, cancel, help}) buttons->Add(b, 0, wxLEFT, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    start->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        logic_.OnStart();
        // OnStart may refuse, so the list is locked only if a run really began.
        list_->Enable(!logic_.Running());
    });
    abort->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { logic_.OnAbort(); });
    help->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { logic_.Help(); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!logic_.Running()) EndModal(wxID_OK);
    });
    Bind(wxEVT_BUTTON, &DlgSignalTestWnd::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &DlgSignalTestWnd::OnClose, this);
    list_->Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, [this](wxDataViewEvent& e) {
        e.Skip();
        logic_.OnItemChanged();
    });
    Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& e) {
        e.SetCursor(wxCursor(logic_.Running() ? wxCURSOR_ARROWWAIT : wxCURSOR_ARROW));
    });
    logic_.OnInitDialog(*this);
    CentreOnParent();
}

DlgSignalTestWnd::~DlgSignalTestWnd() = default;

void DlgSignalTestWnd::OnCancelButton(wxCommandEvent&) {
    if (logic_.OnCancel()) EndModal(wxID_CANCEL);
}

// A running test vetoes the close. A close that cannot be vetoed goes through, and the host's
// OnDestroy call then stops the run.
void DlgSignalTestWnd::OnClose(wxCloseEvent& e) {
    if (!logic_.OnCancel() && e.CanVeto()) {
        e.Veto();
        return;
    }
    EndModal(wxID_CANCEL);
}

// The three values must match the columns in number and order: check, station label, and the
// result, empty at first.
void DlgSignalTestWnd::AddRow(const std::wstring& text, bool checked) {
    wxVector<wxVariant> values;
    values.push_back(wxVariant(checked));
    values.push_back(wxVariant(wxString(text)));
    values.push_back(wxVariant(wxString()));
    list_->AppendItem(values);
}

int DlgSignalTestWnd::RowCount() const {
    return list_->GetItemCount();
}

bool DlgSignalTestWnd::IsRowChecked(int row) const {
    return list_->GetToggleValue(static_cast<unsigned>(row), 0);
}

// Tells the logic as a user's click would, so the Start button follows checks set from code too.
void DlgSignalTestWnd::CheckRow(int row, bool checked) {
    list_->SetToggleValue(checked, static_cast<unsigned>(row), 0);
    logic_.OnItemChanged();
}

void DlgSignalTestWnd::SetRowResult(int row, const std::wstring& text) {
    list_->SetTextValue(text, static_cast<unsigned>(row), 2);
}

void DlgSignalTestWnd::SetProgressRange(int total) {
    // An empty command list gives a total of 0; the gauge keeps a range of at least 1.
    progress_->SetRange(std::max(total, 1));
}

void DlgSignalTestWnd::SetProgress(int position, const std::wstring& percentText) {
    // Limits the position to the range set at the start of the run.
    progress_->SetValue(std::min(position, progress_->GetRange()));
    percent_->SetLabel(percentText);
}

// Ids without a control in this window are ignored.
void DlgSignalTestWnd::EnableControl(int id, bool enable) {
    if (wxWindow* w = FindWindow(id == kSignalTestOk ? wxID_OK : id)) w->Enable(enable);
}

std::wstring DlgSignalTestWnd::WindowText() const {
    return GetTitle().ToStdWstring();
}

// Called on the runner's worker, so it touches no control and only queues the values, copied into
// the lambda. Nothing may be thrown out of a noexcept function, as that would end the program.
void DlgSignalTestWnd::PostCmdNotice(unsigned message, CmdThreadParam*,
                                     std::intptr_t lParam) noexcept {
    try {
        CallAfter([this, message, lParam] { OnNotice(message, lParam); });
    } catch (...) {
        // Out of memory on the worker: the notice is lost, the run's end still comes.
    }
}

// Runs on the window's thread. At the run's end the list is unlocked only after OnRunEnd returns,
// when Running is already false.
void DlgSignalTestWnd::OnNotice(unsigned message, std::intptr_t lParam) {
    if (message == CmdDoneMessage) {
        logic_.OnCmdDone(lParam);
    } else if (message == CmdRunEndMessage) {
        logic_.OnRunEnd();
        list_->Enable(true);
    }
}

// Needed before the first RunModal; with no host installed the dialog returns as cancelled without
// being shown.
void InstallSignalTestWindow() {
    SetSignalTestHost(std::make_shared<SignalTestWindowHost>());
}
