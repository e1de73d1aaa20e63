#pragma once
// Dialog 314 "データ吸い上げ": the chosen data sets with a result per row, Start (1019), which
// gives its place to Cancel (1025) while a run is under way, Close (1) and a progress bar
// (1026). The run itself is DownloadRun; while it is busy the dialog cannot be closed, by its
// close box and Escape alike.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

#include "download/DownloadRun.h"

class wxButton;
class wxGauge;
class wxListCtrl;

class CDownloadDlg : public wxDialog, private DownloadRunView {
  public:
    static constexpr int kProgressTimerId = 20737;
    static constexpr int kProgressIntervalMs = 1000;

    CDownloadDlg(wxWindow* parent, StComm& comm, std::uint32_t collectorSerial, int timeZoneMinutes,
                 std::function<void(const DataSetRow&)> updateMainRow);

    void AddDataSet(const DataSetRow& row) { run_.AddDataSet(row); }
    void SetMemoStamp(const std::array<std::uint8_t, 9>& stamp) { run_.SetMemoStamp(stamp); }
    void SetSelection(std::vector<int> numbers) { run_.SetSelection(std::move(numbers)); }

    int ShowModal() override;

    // For the window tests.
    wxListCtrl* List() const { return list_; }
    wxButton* StartButton() const { return start_; }
    wxButton* CancelButton() const { return cancel_; }
    wxButton* CloseButton() const { return close_; }
    bool ProgressTimerRunning() const { return timer_.IsRunning(); }
    const DownloadRun& Run() const { return run_; }

  private:
    // DownloadRunView
    void SetResultText(int listRow, const std::wstring& text) override;
    void SetProgressPosition(int percent) override;
    void ShowMessage(const std::wstring& text, bool information) override;
    bool AskYesNo(const std::wstring& text) override;
    void CloseSoon() override;
    void RunEnded() override;
    void UpdateMainRow(const DataSetRow& row) override;

    void FillList();
    void OnStart();
    void RestoreButtons();

    DownloadRun run_;
    std::function<void(const DataSetRow&)> updateMainRow_;
    wxTimer timer_{this, kProgressTimerId};
    wxListCtrl* list_ = nullptr;
    wxButton* start_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxButton* close_ = nullptr;
    wxGauge* progress_ = nullptr;
};
