#pragma once
// Getting the data information: the collector manager's central read. It checks that exactly
// one KVX844DC collector is connected, stamps the collector's memo with the current time (the
// download and the delete compare it before they act), reads the data-set list and every data
// set's header, turns each into a record and a list row, and reads the collector's clock,
// warning once per collector when it is ten minutes or more off the PC's.
//
// Window thread only; every collector command dispatches the window's events while it waits, so
// the frame's close protocol can ask the read to stop between two headers.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "collector/StComm.h"
#include "helpers/AppFlags.h"
#include "list/DataSetRow.h"
#include "list/FileNameHistory.h"
#include "list/GraphPrograms.h"
#include "nq/profile.h"

// What the read shows, in the view.
class DataInfoView {
  public:
    virtual ~DataInfoView() = default;
    // A message box with an OK button, with the information icon when asked.
    virtual void ShowMessage(const std::wstring& text, bool information) = 0;
    // The progress window's text; the window is created first when create is set.
    virtual void ShowProgress(const std::wstring& text, bool create) = 0;
    virtual void DestroyProgress() = 0;
    // The list's columns made anew from the layout in force, every row deleted.
    virtual void RebuildColumns() = 0;
    virtual void AddListRow(int position, const DataSetRow& row) = 0;
};

// The message for a collector error code: its text (information icon for "no recorded data"),
// or "通信エラー(code)" for a code without one.
struct CommResultText {
    std::wstring text;
    bool information = false;
};
CommResultText CommResultMessage(int code);

inline constexpr std::uint16_t kCollectorMachineCode = 1144;
inline constexpr std::int64_t kClockWarnSeconds = 600;
inline constexpr std::size_t kDataSetListCapacity = 512;

class CollectorDataInfo {
  public:
    struct Options {
        std::function<std::int64_t()> now;             // wall clock; default time()
        std::function<GraphPrograms()> graphPrograms;  // default DetectGraphPrograms
        bool japanese = false;                         // the system's default language
        std::wstring dataFolder;                       // default folder of downloaded data
    };

    CollectorDataInfo(StComm& comm, AppFlags& flags, nq::Profile& profile,
                      const FileNameHistory& history, Options options);

    // The caller has set its busy flag and emptied the list. Reports by messages only.
    void GetDataInfo(DataInfoView& view);

    // One record per data set of the last read, in collector order.
    std::vector<DataSetRow>& Records() { return records_; }
    const std::vector<DataSetRow>& Records() const { return records_; }
    // The memo value this program last wrote into the collector, and its flag byte (0).
    const std::array<std::uint8_t, 9>& MemoStamp() const { return memoStamp_; }
    std::uint32_t CollectorSerial() const { return collectorSerial_; }
    // The collector's offset from UTC at the last clock reading; 0 when that reading failed.
    int TimeZoneMinutes() const { return timeZoneMinutes_; }
    bool ClockChecked() const { return clockChecked_ != 0; }
    const GraphPrograms& Graphs() const { return graphs_; }
    bool Japanese() const { return options_.japanese; }
    const FileNameHistory& History() const { return history_; }

    // The list order: nonzero shows the data sets from the lowest number up.
    int sort = 0;

  private:
    bool ReadRow(std::uint16_t port, int number, std::uint16_t model, DataSetRow& row);
    void CheckClock(DataInfoView& view);

    StComm& comm_;
    AppFlags& flags_;
    nq::Profile& profile_;
    const FileNameHistory& history_;
    Options options_;

    std::vector<DataSetRow> records_;
    std::array<std::uint8_t, 9> memoStamp_{};
    std::uint32_t collectorSerial_ = 0;
    std::uint32_t previousSerial_ = 0;
    int timeZoneMinutes_ = 0;
    int clockChecked_ = 0;
    GraphPrograms graphs_;
};
