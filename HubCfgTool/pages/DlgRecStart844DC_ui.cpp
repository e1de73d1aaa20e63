/*
 * Shows the recording-start dialog and links its controls to the logic in both directions. User
 * events go to the logic's handlers, which answer through the RecStartView methods implemented
 * here. The constructor builds the controls first, then binds events, and last lets the logic fill
 * the list and choose the starting values. InstallRecStartWindow makes this window the one that
 * DoModal opens.
 */
#include "pages/DlgRecStart844DC_ui.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/utils.h>

#include <ctime>

#include "app/AppHelp844DC.h"
#include "app/UiHelpers.h"
#include "grid/DlgProperty_ui.h"
#include "pages/ListColumnsFit_ui.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

// String ids of the headings in column order. SetRows and SetResult address columns by position,
// with the result in column 4, so a new order here needs the same change there.
constexpr unsigned kColumnTexts[] = {2393, 2135, 2288, 5011, 5012};
constexpr unsigned kTextColumnWidths = 1030;

// Lets SetColumnWidths work on a wxListCtrl through the ColumnWidthTarget interface; the list is
// borrowed and must outlive it.
class ListWidths : public ColumnWidthTarget {
  public:
    explicit ListWidths(wxListCtrl* list) : list_(list) {}
    int ColumnCount() const override { return list_->GetColumnCount(); }
    bool SetColumnWidth(int column, int width) override {
        return list_->SetColumnWidth(column, width);
    }

  private:
    wxListCtrl* list_;
};

class RecStartWindowHost : public RecStartHost {
  public:
    // The window lives on the stack until the modal loop ends. The logic keeps a plain pointer to
    // it as its view, so its handlers are meant for the time the window is open.
    void RunModal(DlgRecStart844DC& dialog) override {
        DlgRecStart844DCWnd window(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, dialog);
        window.ShowModal();
    }
};

}  // namespace

void InstallRecStartWindow() {
    SetRecStartHost(std::make_shared<RecStartWindowHost>());
}

DlgRecStart844DCWnd::DlgRecStart844DCWnd(wxWindow* parent, DlgRecStart844DC& logic)
    : wxDialog(parent, 309, LoadText(57351), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      logic_(logic) {
    SetFont(AppDialogFont());
    list_ = new wxListCtrl(this, kRecStartList, wxDefaultPosition, wxSize(620, 220), wxLC_REPORT);
    list_->EnableCheckBoxes(true);
    for (std::size_t i = 0; i < std::size(kColumnTexts); ++i)
        list_->AppendColumn(LoadText(kColumnTexts[i]));
    ListWidths widths(list_);
    SetColumnWidths(widths, LoadText(kTextColumnWidths));
    // Comes after the widths from the text resource, so those act as minimums that long headings
    // can exceed.
    WidenColumnsToTexts(list_, true);

    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, LoadText(57352));
    // These controls are children of the static box, not of the dialog; FindWindow in Control
    // searches nested children, so their ids still resolve.
    mode_ = new wxChoice(box->GetStaticBox(), kRecStartMode);
    // The order is fixed by modeSelection: index 0 is one time, index 1 endless.
    mode_->Append(LoadText(2271));
    mode_->Append(LoadText(2270));
    interval_ = new wxChoice(box->GetStaticBox(), kRecStartInterval);
    for (const std::wstring& text : logic_.IntervalTexts()) interval_->Append(text);
    date_ = new wxDatePickerCtrl(box->GetStaticBox(), kRecStartDate);
    time_ = new wxTimePickerCtrl(box->GetStaticBox(), kRecStartTime);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, LoadText(57353)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 4);
    box->Add(mode_, 0, wxALL, 4);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, LoadText(57354)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 4);
    box->Add(interval_, 0, wxALL, 4);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, LoadText(57355)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 4);
    box->Add(date_, 0, wxALL, 4);
    box->Add(time_, 0, wxALL, 4);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kRecStartRun, LoadText(57356)), 0, wxALL, 4);
    buttons->Add(new wxButton(this, kRecStartAbort, LoadText(57357)), 0, wxALL, 4);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, LoadText(2025)), 0, wxALL, 4);
    buttons->Add(new wxButton(this, kRecStartHelp, LoadText(2027)), 0, wxALL, 4);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list_, 1, wxEXPAND | wxALL, 6);
    column->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);

    mode_->SetSelection(1);
    list_->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent&) { logic_.OnListChanged(); });
    list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent&) { logic_.OnListChanged(); });
    mode_->Bind(wxEVT_CHOICE,
                [this](wxCommandEvent& e) { logic_.OnModeChanged(e.GetSelection()); });
    interval_->Bind(wxEVT_CHOICE,
                    [this](wxCommandEvent& e) { logic_.OnIntervalChanged(e.GetSelection()); });
    // Either picker holds half of the moment, so both share one handler that reads the two
    // together. An unreadable value leaves the logic's last start in place.
    auto onPicked = [this](wxDateEvent&) {
        std::int64_t t = 0;
        if (ReadPickers(t)) logic_.OnStartChanged(t);
    };
    date_->Bind(wxEVT_DATE_CHANGED, onPicked);
    time_->Bind(wxEVT_TIME_CHANGED, onPicked);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            KeepOpenWhileRunning::Run run(keepOpen_);
            logic_.OnStart();
        },
        kRecStartRun);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { logic_.OnAbort(); }, kRecStartAbort);
    Bind(
        wxEVT_BUTTON,
        [](wxCommandEvent&) {
            if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowRecStartHelp();
        },
        kRecStartHelp);

    // Has to follow the creation of the controls, because it calls straight back into SetRows and
    // EnableControl. The interval and start it chooses are then copied into the controls below.
    logic_.OnInitDialog(*this);
    interval_->SetSelection(logic_.intervalSelection);
    SetPickers(logic_.start);
    CentreOnParent();
}

bool DlgRecStart844DCWnd::ReadPickers(std::int64_t& t) const {
    const wxDateTime d = date_->GetValue();
    const wxDateTime c = time_->GetValue();
    if (!d.IsValid() || !c.IsValid() || d.GetYear() < 1970) return false;
    std::tm local{};
    // std::tm counts years from 1900, so 2024 becomes 124; its months start at 0, as wxDateTime's
    // do.
    local.tm_year = d.GetYear() - 1900;
    local.tm_mon = static_cast<int>(d.GetMonth());
    local.tm_mday = d.GetDay();
    local.tm_hour = c.GetHour();
    local.tm_min = c.GetMinute();
    local.tm_sec = c.GetSecond();
    // A negative value has mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    const std::time_t value = std::mktime(&local);
    if (value == static_cast<std::time_t>(-1)) return false;
    t = static_cast<std::int64_t>(value);
    return true;
}

void DlgRecStart844DCWnd::SetPickers(std::int64_t t) {
    const wxDateTime value(static_cast<time_t>(t));
    date_->SetValue(value);
    time_->SetValue(value);
}

void DlgRecStart844DCWnd::SetRows(const std::vector<RecStartRow>& rows) {
    // Read before the items are deleted, since the check marks go with them; row numbers past the
    // end of a shorter list are dropped below.
    const std::vector<int> checked = CheckedRows();
    list_->Freeze();
    list_->DeleteAllItems();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const long row = list_->InsertItem(static_cast<long>(i), rows[i].model);
        list_->SetItem(row, 1, rows[i].group);
        list_->SetItem(row, 2, rows[i].name);
        list_->SetItem(row, 3, rows[i].end);
        list_->SetItem(row, 4, rows[i].result);
        list_->SetItemData(row, static_cast<long>(i));
    }
    for (int row : checked)
        if (row < list_->GetItemCount()) list_->CheckItem(row, true);
    WidenColumnsToTexts(list_, true);
    list_->Thaw();
}

std::vector<int> DlgRecStart844DCWnd::CheckedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        if (list_->IsItemChecked(i)) rows.push_back(i);
    return rows;
}

void DlgRecStart844DCWnd::SetResult(int row, const std::wstring& text) {
    if (row >= 0 && row < list_->GetItemCount()) list_->SetItem(row, 4, text);
    // A failure text carries a command name and a code, so the column may have to grow with each
    // result.
    WidenColumnsToTexts(list_, true);
}

wxWindow* DlgRecStart844DCWnd::Control(int id) const {
    // The close button was created with wxID_CANCEL, which wxDialog handles by itself, so the
    // logic's own id is translated here.
    return FindWindow(id == kRecStartClose ? wxID_CANCEL : id);
}

void DlgRecStart844DCWnd::EnableControl(int id, bool enable) {
    if (wxWindow* w = Control(id)) w->Enable(enable);
}

bool DlgRecStart844DCWnd::IsControlEnabled(int id) const {
    wxWindow* w = Control(id);
    // Reads the control's own flag; IsEnabled would also be false under a disabled parent, and
    // OnStart would then save and restore the wrong state.
    return w && w->IsThisEnabled();
}

void DlgRecStart844DCWnd::SetWaitCursor(bool on) {
    // Busy-cursor calls nest in wxWidgets, so a repeated request is dropped to keep each begin
    // paired with one end.
    if (on == busyCursor_) return;
    busyCursor_ = on;
    if (on)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
}

std::wstring DlgRecStart844DCWnd::CaptionText() const {
    return GetTitle().ToStdWstring();
}
