#pragma once
// The recording start behind the remote-units page's "記録開始" button: every registered unit
// with a check box; the user picks units, a recording mode, an interval and a start, and each
// checked unit gets its settings block with the start time over the radio (EWSTW through the
// collector), its outcome shown in its row. When any unit took its settings the registration
// data is written back, read back and backed up.
//
// This is the dialog's logic; its window sits beside it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CmdWireless.h"
#include "params/PrmBase.h"

enum RecStartControl : int {
    kRecStartList = 523,
    kRecStartMode = 1406,
    kRecStartInterval = 1407,
    kRecStartDate = 514,
    kRecStartTime = 515,
    kRecStartRun = 1408,
    kRecStartAbort = 508,
    kRecStartClose = 2,
    kRecStartHelp = 505,
};

// One row of the list.
struct RecStartRow {
    std::wstring model, group, name, end, result;
};

class RecStartView {
  public:
    virtual ~RecStartView() = default;
    // Rebuilds the rows; the rows checked before stay checked, by row number.
    virtual void SetRows(const std::vector<RecStartRow>& rows) = 0;
    virtual std::vector<int> CheckedRows() const = 0;
    virtual void SetResult(int row, const std::wstring& text) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual bool IsControlEnabled(int id) const = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual std::wstring CaptionText() const = 0;
};

// Readings a unit stores, by its model letter; 0 for a model without an estimate.
int RecordingCapacity(std::uint32_t serial);
// The first start offered: now rounded up to the next 10 minutes (a whole 10 minutes goes to
// the next one).
std::int64_t NextRecordingStart(std::int64_t now);

class DlgRecStart844DC;

// Runs the dialog modally: the program's window, or a test's stand-in.
class RecStartHost {
  public:
    virtual ~RecStartHost() = default;
    virtual void RunModal(DlgRecStart844DC& dialog) = 0;
};
// Installs the host and returns the one before; without one the dialog does not open.
std::shared_ptr<RecStartHost> SetRecStartHost(std::shared_ptr<RecStartHost> host);

class DlgRecStart844DC {
  public:
    enum Outcome { kFailure, kSuccess, kCancelled };

    explicit DlgRecStart844DC(std::shared_ptr<PrmBase> prmBase);
    void DoModal();

    // The interval choices: seconds, with FormatInterval's texts.
    static const std::vector<int>& IntervalSeconds();
    std::vector<std::wstring> IntervalTexts() const;

    // The start: the mode endless, the interval a minute, the start rounded up; the list filled.
    void OnInitDialog(RecStartView& view);
    void OnModeChanged(int selection);
    void OnIntervalChanged(int selection);
    // The pickers' local time, already converted.
    void OnStartChanged(std::int64_t start);
    void OnListChanged();
    void OnAbort();
    // 記録開始: every checked unit in order.
    void OnStart();

    void FillList();
    // The settings a start gives a unit: mode, both intervals and the module's sample setting.
    void ApplyRecSettings(PrmRemote& r) const;
    // Why a unit's EWSTW could not be built: the string id of the reason.
    enum BuildFailure : unsigned {
        kBuilt = 0,
        kStartInThePast = 57600,
        kStartTooFar = 57601,
        kNoGroup = 57602,
        kNoRoute = 57603,
        kNoSettingsBlock = 57604,
    };
    // The EWSTW of r with its start time, or why it cannot be built.
    BuildFailure BuildEwstw(const PrmRemote& r, CmdEWSTW& cmd) const;
    bool WriteRegistration();

    int modeSelection = 1;      // 0 one time, 1 endless
    int intervalSelection = 7;  // a minute
    std::int64_t start = 0;
    // The clock; tests step it.
    std::function<std::int64_t()> now;
    std::vector<PrmRemote> rows;
    Outcome lastOutcome = kFailure;

  private:
    std::wstring Caption() const;
    bool OneTime() const { return modeSelection == 0; }
    int Interval() const;

    std::shared_ptr<PrmBase> prmBase_;
    PrmBase working_;
    RecStartView* view_ = nullptr;
    std::atomic<bool> abort_{false};
};
