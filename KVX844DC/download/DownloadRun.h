#pragma once
// The download dialog's run apart from its window: it lists the chosen data sets, checks that
// the same collector with the same data-set list is still connected, copies the data sets out
// of the collector one after another, writes each one's files, and reports a result per row and
// a message at the end. Everything runs on the window thread; while a data set is fetched the
// collector worker dispatches the thread's events, so the progress timer and the Cancel button
// are served between blocks.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collector/StComm.h"
#include "download/DataSetOutput.h"
#include "list/DataSetRow.h"

// What the run shows, in the dialog and in the main view.
class DownloadRunView {
  public:
    virtual ~DownloadRunView() = default;
    virtual void SetResultText(int listRow, const std::wstring& text) = 0;
    virtual void SetProgressPosition(int percent) = 0;
    // A message box with an OK button, with the information icon when asked.
    virtual void ShowMessage(const std::wstring& text, bool information) = 0;
    virtual bool AskYesNo(const std::wstring& text) = 0;
    // The dialog closes once the current handler has returned.
    virtual void CloseSoon() = 0;
    // The run is over and its end message comes next: the dialog stops its progress timer and
    // gives back Start and Close first, so that the message never shows over a running run.
    virtual void RunEnded() {}
    // The main view's record of that number takes the row's save path, status and save options,
    // and its list row shows the status.
    virtual void UpdateMainRow(const DataSetRow& row) = 0;
};

class DownloadRun {
  public:
    struct ListRow {
        int number = 0;
        std::wstring model;
        std::wstring unitName;
    };

    DownloadRun(StComm& comm, std::uint32_t collectorSerial, int timeZoneMinutes);

    // Before the dialog runs.
    void AddDataSet(const DataSetRow& row) { rows_.push_back(row); }
    void SetMemoStamp(const std::array<std::uint8_t, 9>& stamp) { memoStamp_ = stamp; }
    void SetSelection(std::vector<int> numbers) { selection_ = std::move(numbers); }

    // The dialog's list: per selected number in selection order, every row of that number.
    const std::vector<ListRow>& FillList();

    // The Start button, once the dialog has swapped its buttons; it restores them afterwards.
    void Start(DownloadRunView& view);
    void Cancel();
    // The progress timer's tick.
    void TimerTick(DownloadRunView& view) const;

    bool Busy() const { return busy_ != 0; }
    int WrittenCount() const { return writtenCount_; }
    const std::vector<DataSetRow>& Rows() const { return rows_; }
    const std::vector<ListRow>& List() const { return list_; }

  private:
    DataSetRow* RowOf(int number);
    void SetStatus(DownloadRunView& view, int number, int status);
    // Row i of the run; false to leave the loop. r: the download's result.
    bool DownloadRow(DownloadRunView& view, std::uint16_t port, int i, int& r, bool& success,
                     bool& fileError);

    StComm& comm_;
    std::uint32_t collectorSerial_;
    int timeZoneMinutes_;
    std::vector<DataSetRow> rows_;
    St_DownloadProgress progress_;
    int writtenCount_ = 0;
    std::vector<int> selection_;
    int busy_ = 0;
    int cancel_ = 0;
    int rowCount_ = 0;
    int doneCount_ = 0;
    int currentRow_ = 0;
    std::array<std::uint8_t, 9> memoStamp_{};
    std::vector<ListRow> list_;
    std::vector<std::uint8_t> record_;
};

// The progress timer's texts: the current row's percentage once its block count is known, and
// the bar's position (0 while there are no rows).
std::optional<std::wstring> BlockProgressText(int blocksDone, int blockCount);
int RunProgressPosition(int doneCount, int rowCount);

// The result text of a written data set: "OK", with "txt=NG" and "lkz=NG" for failed files.
std::wstring DownloadResultText(const DataSetOutcome& outcome);
