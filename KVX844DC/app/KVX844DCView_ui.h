#pragma once
// The data-set list view: the list of the data sets in the collector (control 1000) and the
// close button (1001). It holds the data-set records, the file-name history and the collector
// state of the running program, runs the data-information read (by command, or by polling for
// a newly connected collector), shows the display-item dialog and answers the hidden key
// combination of the communication log.
#include <wx/panel.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collector/CommLogFile.h"
#include "helpers/AppFlags.h"
#include "list/ColumnLayout.h"
#include "list/DataInfo.h"
#include "list/DataSetCommands.h"
#include "list/FileNameHistory.h"

class wxButton;
class wxDataViewListCtrl;
class CDspMessage;
class wxDataViewEvent;
class StComm;

class CKVX844DCView : public wxPanel, private DeleteView {
  public:
    static constexpr int kPollTimerId = 20481;
    static constexpr int kPollIntervalMs = 1000;

    CKVX844DCView(wxWindow* parent, StComm& comm, AppFlags& flags);
    ~CKVX844DCView() override;

    wxDataViewListCtrl* List() const { return list_; }
    CollectorDataInfo& Info() { return info_; }
    const FileNameHistory& History() const { return history_; }
    // The progress window while it exists.
    CDspMessage* Progress() const { return progress_; }
    bool Busy() const { return busy_ != 0; }

    // Commands.
    void OnGetDataInfo();
    // The download: the checks, then the download dialog on the marked data sets.
    void OnDownload();
    void OnDelete();
    void OnDisplayItems();
    void OnProperties();
    void OnGraph();
    // The header click on a column (by its index among the list's columns).
    void SortByColumn(unsigned column);
    // The graph command's save dialog for a merged file (graph type, initial folder) -> path;
    // the shared save dialog unless replaced.
    using MergedFileChooser = std::function<std::wstring(int, const std::wstring&)>;
    void SetMergedFileChooser(MergedFileChooser chooser) {
        mergedFileChooser_ = std::move(chooser);
    }
    // Every display item back to its default, the list rebuilt in table order.
    void ResetDisplayItems();

    // The poll for a newly connected collector.
    void StartPollTimer();
    void StopPollTimer();
    bool PollTimerRunning() const { return pollTimer_.IsRunning(); }
    bool IsListEmpty() const;

    // The record of the row's number takes its save path, download status and save options, and
    // its list row shows the status; -1 when no record has that number.
    int UpdateRow(const DataSetRow& row);
    void SetRowDownloadStatus(int number, int status) override;
    // Selects and focuses every row whose number is marked, then focuses the list.
    void SelectMarkedRows(const std::vector<std::uint8_t>& marks);
    // The numbers of the selected rows, in list order.
    std::vector<int> SelectedNumbers() const;

    // The model codes of the selected rows, for the frame's menu.
    std::vector<std::uint16_t> SelectedModels() const;
    std::size_t SelectedCount() const;

    // When the program closes: the column layout (message 5002 when it cannot be written), then
    // the file-name history (5006) and, when it is on, the communication log.
    void SaveColumnLayout();
    void SaveOwnFiles();

    // The native header's drag of a column (its GTK column) has begun.
    void HeaderDragBegins(void* column);

  private:
    // DataInfoView
    void ShowMessage(const std::wstring& text, bool information) override;
    void ShowProgress(const std::wstring& text, bool create) override;
    void DestroyProgress() override;
    void RebuildColumns() override;
    void AddListRow(int position, const DataSetRow& row) override;
    // DeleteView
    bool AskYesNo(const std::wstring& text, bool information) override;
    void DeleteAllRows() override;
    // A command that must wait for the collector: 5030 while busy.
    bool RefusedWhileBusy();

    // Minimum and default widths of the columns in the list's font.
    void FitColumnWidthsToFonts(DspItemColumns& table);
    void CreateColumns(const std::vector<NewColumn>& columns);
    // Every column as the layout describes it, then the rows of the numbers in this order.
    void RebuildListFromLayout(const std::vector<int>& numbers);
    // The row of a data-set number, or -1.
    int ListRowOf(int number) const;
    // The records of the selected data sets in ascending number order.
    std::vector<DataSetRow> MarkedRecords() const;
    void BindListEvents();
    void OnContextMenu(wxDataViewEvent& event);
    void SortOnRelease();
    // The native header's drags: the number column stays first.
    void KeepNumberColumnFirst();
    void OnBeginDrag(wxDataViewEvent& event);
    std::vector<ShownColumn> ShownColumns() const;
    // The numbers of the listed rows, in list order.
    std::vector<int> ListedNumbers() const;
    void AddRowsInListOrder(const std::vector<int>& numbers);
    void AddRowsInSortOrder();
    const DataSetRow* RecordOf(int number) const;

    void OnPollTimer(wxTimerEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    StComm& comm_;
    AppFlags& flags_;
    FileNameHistory history_;
    CollectorDataInfo info_;
    int busy_ = 0;
    // The download dialog is open: its run talks to the collector, so the poll waits.
    bool downloading_ = false;
    DebugModeKeys debugKeys_;
    // A press on a column's header: it sorts once the button is up, unless it began a drag.
    struct PendingSort {
        unsigned column;
        std::chrono::steady_clock::time_point pressed;
    };
    static constexpr int kSortTimerId = 20482;
    static constexpr int kSortPollMs = 20;
    std::optional<PendingSort> pendingSort_;
    std::chrono::steady_clock::time_point headerDragStarted_{};
    void* draggedColumn_ = nullptr;  // its header's button dressed for the drag
    wxTimer sortTimer_{this, kSortTimerId};
    std::vector<int> columnIds_;  // caption string id of each list column, by column index
    MergedFileChooser mergedFileChooser_;
    wxTimer pollTimer_{this, kPollTimerId};

    wxDataViewListCtrl* list_ = nullptr;
    wxButton* close_ = nullptr;
    CDspMessage* progress_ = nullptr;
};
