#pragma once
// The signal-strength test of one group: for each chosen station (the base unit and the group's
// repeaters) the base unit polls, over that station, the group's repeaters (EWLRU) and remote
// units (EWLEX); the levels each answer reports go into the group's signal tables and the
// battery levels into the records of the shared parameter set. The opener (the route page) gets
// a copy of every progress notice to show the new levels.
//
// The commands run in order on the command runner's worker; the dialog follows them through the
// runner's notices, which its window hands back on the window thread (OnCmdDone, OnRunEnd).
// This is the dialog's logic; its window (template 411) shows it through the installed host.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CmdRunner.h"
#include "CmdWireless.h"
#include "ConnectionInfo.h"
#include "dialogs/ComRemote.h"
#include "params/PrmBase.h"

// A signal table entry: the first level byte (the low byte) and the second.
inline unsigned SignalFirst(std::uint16_t entry) {
    return entry & 0xFF;
}
inline unsigned SignalSecond(std::uint16_t entry) {
    return entry >> 8;
}
inline std::uint16_t SignalEntry(unsigned first, unsigned second) {
    return static_cast<std::uint16_t>((first & 0xFF) | (second & 0xFF) << 8);
}

// The remote unit's battery level, as the signal test reports it, is kept in the record's spare
// value: -1 (never measured) shows no warning.
inline int RemoteUnitBattery(const PrmRemote& u) {
    return u.spareValue;
}
inline void SetRemoteUnitBattery(PrmRemote& u, int level) {
    u.spareValue = level;
}

// Control ids of the dialog.
enum SignalTestControl : int {
    kSignalTestOk = 1,
    kSignalTestCancel = 2,
    kSignalTestHelp = 505,
    kSignalTestStart = 507,
    kSignalTestAbort = 508,
    kSignalTestList = 523,
    kSignalTestProgress = 524,
    kSignalTestPercent = 537,
};

// MakeCmdEWLRU / MakeCmdEWLEX live with the other commands bound to a connection
// (ConnectionCommands.h).

// What the dialog's window does for the logic.
class SignalTestView {
  public:
    virtual ~SignalTestView() = default;
    virtual void AddRow(const std::wstring& text, bool checked) = 0;
    virtual int RowCount() const = 0;
    virtual bool IsRowChecked(int row) const = 0;
    virtual void SetRowResult(int row, const std::wstring& text) = 0;
    virtual void SetProgressRange(int total) = 0;
    virtual void SetProgress(int position, const std::wstring& percentText) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual std::wstring WindowText() const = 0;
    // Where the runner's notices go: the window queues them for its own thread.
    virtual CmdNotifyWindow* Notifier() = 0;
};

// The opener's window, which gets a copy of every progress notice (posted, not handled at once).
class SignalTestForward {
  public:
    virtual ~SignalTestForward() = default;
    virtual void PostSignalProgress(std::intptr_t index) = 0;
};

class DlgSignalTest;

// Runs the dialog modally: the program's window, or a test's stand-in.
class SignalTestHost {
  public:
    virtual ~SignalTestHost() = default;
    virtual int RunModal(DlgSignalTest& dialog) = 0;
};
std::shared_ptr<SignalTestHost> SetSignalTestHost(std::shared_ptr<SignalTestHost> host);

class DlgSignalTest {
  public:
    DlgSignalTest() = default;
    virtual ~DlgSignalTest();
    DlgSignalTest(const DlgSignalTest&) = delete;
    DlgSignalTest& operator=(const DlgSignalTest&) = delete;

    // Takes the opener's connection, parameter set and group, and runs the dialog; the host's
    // result (2 without a host).
    virtual int RunModal(const norvaq::com::ConnectionInfo& connection,
                         std::shared_ptr<PrmBase> prmBase, const std::wstring& group,
                         SignalTestForward* forward);
    virtual void UpdateButtons();
    // The base unit's serial when the expected one is connected; 0 stops the start. This form
    // has no wait and never starts.
    virtual unsigned EnsureBaseUnit() { return 0; }
    virtual bool StartHook() { return true; }
    virtual void Help() {}

    // The window's handlers, on its thread.
    bool OnInitDialog(SignalTestView& view);
    void OnStart();
    void OnAbort();
    void OnCmdDone(std::intptr_t index);
    void OnRunEnd();
    // A row's check changed.
    void OnItemChanged();
    // Cancel, Esc and the close box: false (ignored) while a test runs.
    bool OnCancel() const { return !running_; }
    // While a test runs the list's clicks and keys are swallowed and the cursor shows work.
    bool Running() const { return running_; }
    void OnDestroy();

    void UpdateProgress(int k);

    const norvaq::com::ConnectionInfo& Connection() const { return connection_; }
    const std::wstring& GroupName() const { return group_; }
    SignalTestView* View() const { return view_; }
    // The run's record: the command list (two entries per row), the cancel and busy flags.
    CmdThreadParam& Run() { return run_; }

  private:
    // The table of station s (0 the base unit, n repeater n), looked up in the shared set.
    SignalTable* StationTable(unsigned s);
    std::uint32_t BaseSerial() const;
    bool BuildCommands();
    // The steps of a row's results: its result text, the station it was tested from (0 the
    // base unit, n repeater n), and the levels (and batteries) of the repeaters and the remote
    // units it heard, stored in that station's table and the group's records.
    void ShowRowResult(std::size_t r, const std::shared_ptr<CmdEWLRU>& lru,
                       const std::shared_ptr<CmdEWLEX>& lex);
    unsigned RowStation(std::size_t r) const;
    void StoreRepeaterLevels(const CmdEWLRU& lru, SignalTable* table);
    void StoreRemoteUnitLevels(const CmdEWLEX& lex, SignalTable* table);

    norvaq::com::ConnectionInfo connection_;
    std::shared_ptr<PrmBase> prmBase_;
    std::wstring group_;
    std::vector<std::uint32_t> rowSerials_;
    CmdThreadParam run_;
    std::vector<std::shared_ptr<CmdEWLRU>> ewlru_;
    std::vector<std::shared_ptr<CmdEWLEX>> ewlex_;
    SignalTestForward* forward_ = nullptr;
    SignalTestView* view_ = nullptr;
    bool running_ = false;
};

// The settings utility's form: the expected base unit must be connected, and Help opens the
// signal-test topic.
class DlgSignalTest844DC : public DlgSignalTest {
  public:
    unsigned EnsureBaseUnit() override;
    void Help() override;
};

// The LEVEL answer's entries: station number, first and second level. Only whole 3-byte
// entries count; a trailing piece is ignored.
struct SignalLevelEntry {
    unsigned station = 0, first = 0, second = 0;
};
std::vector<SignalLevelEntry> ReadLevelEntries(const CmdBase& command);
