/*
 * Shows the download dialog and acts as the screen side of a DownloadRun, which does the transfer
 * and calls back here for results, progress, messages and questions. The constructor builds the
 * controls and bindings, ShowModal fills the list, and OnStart runs the download inside the
 * button's handler. Closing and Escape are refused while the run is busy.
 */
#include "download/DownloadDlg_ui.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "helpers/MessageBox_ui.h"
#include "text/LoadText.h"

namespace {
constexpr int kListId = 1018, kStartId = 1019, kCancelId = 1025, kProgressId = 1026;
constexpr int kListWidth = 520;
}  // namespace

CDownloadDlg::CDownloadDlg(wxWindow* parent, StComm& comm, std::uint32_t collectorSerial,
                           int timeZoneMinutes,
                           std::function<void(const DataSetRow&)> updateMainRow)
    : wxDialog(parent, 314, wxString::FromUTF8("データ吸い上げ")),
      run_(comm, collectorSerial, timeZoneMinutes),
      updateMainRow_(std::move(updateMainRow)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new wxListCtrl(this, kListId, wxDefaultPosition,
                           wxSize(FromDIP(kListWidth), FromDIP(220)), wxLC_REPORT);
    sizer->Add(list_, 1, wxEXPAND | wxALL, FromDIP(10));
    progress_ = new wxGauge(this, kProgressId, 100);
    sizer->Add(progress_, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    start_ = new wxButton(this, kStartId, kvx844dc::LoadText(2105));
    cancel_ = new wxButton(this, kCancelId, wxString::FromUTF8("中止"));
    close_ = new wxButton(this, wxID_OK, wxString::FromUTF8("閉じる"));
    cancel_->Hide();
    buttons->Add(start_, 0, wxRIGHT, FromDIP(8));
    buttons->Add(cancel_, 0, wxRIGHT, FromDIP(8));
    buttons->AddStretchSpacer();
    buttons->Add(close_);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(sizer);
    // Turns off the built-in mapping of Escape to a button, leaving the key to the handler below.
    SetEscapeId(wxID_NONE);

    // The columns share the list's width as the dialog template did.
    const int w = list_->GetSize().x;
    // The widths need the size set by the fit above. With a 520-pixel list they are 51, 113, 170
    // and 156, together 490, which leaves 30 pixels over.
    list_->AppendColumn(kvx844dc::LoadText(1002), wxLIST_FORMAT_LEFT,
                        static_cast<int>(0.1 * w) - 1);
    list_->AppendColumn(kvx844dc::LoadText(1003), wxLIST_FORMAT_LEFT,
                        static_cast<int>(0.22 * w) - 1);
    list_->AppendColumn(kvx844dc::LoadText(1005), wxLIST_FORMAT_LEFT,
                        static_cast<int>(0.33 * w) - 1);
    list_->AppendColumn(kvx844dc::LoadText(1022), wxLIST_FORMAT_LEFT,
                        static_cast<int>(0.32 * w) - 10);

    start_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); });
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { run_.Cancel(); });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { run_.TimerTick(*this); }, kProgressTimerId);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed goes through even during a run.
        if (run_.Busy() && event.CanVeto()) {
            event.Veto();
            return;
        }
        event.Skip();
    });
    // Escape would cancel the dialog: refused while a run is under way.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            // Returning without Skip consumes the key in both cases, so during a run Escape does
            // nothing.
            if (!run_.Busy()) EndModal(wxID_CANCEL);
            return;
        }
        event.Skip();
    });
}

// Refills the list and resets the gauge at each showing, so nothing from an earlier run remains.
int CDownloadDlg::ShowModal() {
    FillList();
    progress_->SetValue(0);
    return wxDialog::ShowModal();
}

void CDownloadDlg::FillList() {
    list_->DeleteAllItems();
    // List positions follow the order of run_.FillList(). SetResultText addresses rows by
    // position, and its column 3 stays blank here.
    long index = 0;
    for (const DownloadRun::ListRow& r : run_.FillList()) {
        const long at = list_->InsertItem(index++, std::to_wstring(r.number));
        list_->SetItem(at, 1, r.model);
        list_->SetItem(at, 2, r.unitName);
    }
}

void CDownloadDlg::OnStart() {
    // Puts the cancel button where the start button is, so the position has to be read before the
    // layout changes.
    cancel_->SetPosition(start_->GetPosition());
    cancel_->Show();
    cancel_->Raise();
    start_->Hide();
    close_->Disable();
    // The timer must start first, because Start returns here only when it is finished.
    timer_.Start(kProgressIntervalMs);
    run_.Start(*this);
    timer_.Stop();
    RestoreButtons();
}

// Does the same clean-up as the end of OnStart. Running both is harmless: stopping a stopped timer
// or hiding a hidden button changes nothing.
void CDownloadDlg::RunEnded() {
    timer_.Stop();
    RestoreButtons();
}

void CDownloadDlg::RestoreButtons() {
    cancel_->Hide();
    start_->Show();
    close_->Enable();
    // Lets the sizers place the buttons again after the manual move in OnStart.
    Layout();
}

void CDownloadDlg::SetResultText(int listRow, const std::wstring& text) {
    // Rows outside the list are ignored.
    if (listRow >= 0 && listRow < list_->GetItemCount()) list_->SetItem(listRow, 3, text);
}

void CDownloadDlg::SetProgressPosition(int percent) {
    // Keeps the value within the gauge's range of 100: 120 shows as 100, -5 as 0.
    progress_->SetValue(std::clamp(percent, 0, 100));
}

void CDownloadDlg::ShowMessage(const std::wstring& text, bool information) {
    DoMessageBox(text, wxOK | (information ? wxICON_INFORMATION : 0), this);
}

bool CDownloadDlg::AskYesNo(const std::wstring& text) {
    // Any answer other than Yes counts as no.
    return DoMessageBox(text, wxYES_NO, this) == wxID_YES;
}

void CDownloadDlg::CloseSoon() {
    // Deferred to the event loop so the handler now running can finish first. By then the dialog
    // may have been closed, hence the IsModal test.
    CallAfter([this] {
        if (IsModal()) EndModal(wxID_OK);
    });
}

void CDownloadDlg::UpdateMainRow(const DataSetRow& row) {
    // The callback may be empty, and calling an empty std::function would throw.
    if (updateMainRow_) updateMainRow_(row);
}
