/*
 * Builds, starts and evaluates a signal test over one group, with no window code of its own.
 * RunModal hands the dialog to the installed host, whose window calls OnInitDialog and then passes
 * on clicks and runner notices. OnStart turns the checked rows into a command list with two slots
 * per row and starts the runner; OnCmdDone maps each notice back to its row and stores the levels
 * heard, and OnRunEnd frees the buttons again. Rows, rowSerials_, ewlru_, ewlex_ and the slot
 * pairs in run_.commands share one numbering and must stay in step.
 */
#include "dialogs/DlgSignalTest.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "TextHelpers.h"
#include "app/AppHelp844DC.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "app/UiHelpers.h"
#include "dialogs/WaitForDataCollector.h"
#include "nq/codepage.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

enum : unsigned {
    kTextBaseUnit = 2015,     // "親機"
    kTextFailureCode = 2108,  // "( %s = %d )"
    kTextFailed = 2109,       // "失敗"
    kTextAborted = 2197,      // "通信を中断しました。"
    kTextFinished = 2198,     // "通信が終了しました。"
    kTextSuccess = 2365,      // "成功"
};

// The kStep values are the codes shown when building a command is refused, so they tell which
// command and which check stopped the start. kMaxBand is a limit, not a step: bands 0 to 7 pass.
enum : int {
    kStepRoute = 100,
    kStepRepeaterBand = 211,
    kStepRepeaterRelay = 230,
    kStepUnitBand = 251,
    kStepUnitRelay = 270,
    kMaxBand = 7,
};

// Guards the host slot alone; HostSlot does not lock, so its callers take this mutex first.
std::mutex hostMutex;
std::shared_ptr<SignalTestHost>& HostSlot() {
    static std::shared_ptr<SignalTestHost> host;
    return host;
}

// A missing command counts as done, so a row with only one of its two commands is judged by that
// one.
int CodeOf(const std::shared_ptr<CmdWireless>& cmd) {
    return cmd ? CmdJudgement(*cmd) : kCmdWirelessDone;
}

// Returns a pointer into the caller's vector, valid only as long as that vector is unchanged; null
// when the station did not report. With duplicates the first entry wins.
const SignalLevelEntry* FindEntry(const std::vector<SignalLevelEntry>& entries, unsigned n) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const SignalLevelEntry& e) { return e.station == n; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace

// Swaps rather than assigns, so the caller gets the previous host back and can reinstall it later.
std::shared_ptr<SignalTestHost> SetSignalTestHost(std::shared_ptr<SignalTestHost> host) {
    std::lock_guard lock(hostMutex);
    std::swap(HostSlot(), host);
    return host;
}

// When LEVEL cannot be read the list is empty, which the two store methods treat as no station
// heard. Seven bytes, for example, give two entries: the loop stops at offset 6 because 6 + 3
// exceeds 7.
std::vector<SignalLevelEntry> ReadLevelEntries(const CmdBase& command) {
    std::vector<SignalLevelEntry> out;
    TFrameBytes level;
    if (command.GetParam("LEVEL", level) != 0) return out;
    for (std::size_t at = 0; at + 3 <= level.size(); at += 3)
        out.push_back({level[at], level[at + 1], level[at + 2]});
    return out;
}

DlgSignalTest::~DlgSignalTest() = default;

int DlgSignalTest::RunModal(const norvaq::com::ConnectionInfo& connection,
                            std::shared_ptr<PrmBase> prmBase, const std::wstring& group,
                            SignalTestForward* forward) {
    connection_ = connection;
    prmBase_ = std::move(prmBase);
    group_ = group;
    forward_ = forward;
    std::shared_ptr<SignalTestHost> host;
    {
        // The lock covers only the copy of the pointer. Held through the modal run, it would block
        // SetSignalTestHost until the dialog closed; the copy keeps the host alive even if it is
        // replaced meanwhile.
        std::lock_guard lock(hostMutex);
        host = HostSlot();
    }
    return host ? host->RunModal(*this) : kSignalTestCancel;
}

// Gives 0 without a parameter set or its uinf. BuildCommands compares row serials with this value
// to recognise the base unit's row.
std::uint32_t DlgSignalTest::BaseSerial() const {
    unsigned serial = 0;
    if (prmBase_ && prmBase_->uinf) GetParamSerial(*prmBase_->uinf, serial);
    return serial;
}

// The view is stored first because UpdateButtons and UpdateProgress do nothing without one. Each
// AddRow is paired with a push to rowSerials_, row 0 being the base unit, so that a row index
// finds its station later.
bool DlgSignalTest::OnInitDialog(SignalTestView& view) {
    view_ = &view;
    rowSerials_.clear();
    view.AddRow(LoadText(kTextBaseUnit), true);
    rowSerials_.push_back(BaseSerial());
    if (prmBase_) {
        const auto [b, e] = std::as_const(*prmBase_).RepeatersOfGroup(group_);
        for (auto r = b; r != e; ++r) {
            view.AddRow(GetRepeaterLabel(*r), true);
            rowSerials_.push_back(r->serial);
        }
    }
    UpdateButtons();
    UpdateProgress(0);
    return true;
}

void DlgSignalTest::OnDestroy() {
    // A run still going is stopped and waited for before its commands go.
    // The window goes: a run still going is stopped and waited for, so that no notice is left
    // to reach it. The worker never waits for this thread, so the wait ends.
    if (run_.busy) run_.cancelRequested = true;
    while (run_.busy) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Cleared only after the wait; from here on the methods that test view_ return early.
    view_ = nullptr;
}

void DlgSignalTest::UpdateButtons() {
    if (!view_) return;
    view_->EnableControl(kSignalTestStart, !running_);
    view_->EnableControl(kSignalTestAbort, running_);
    view_->EnableControl(kSignalTestOk, !running_);
}

// Progress counts real commands, not slots, since unchecked rows leave null pairs in the list.
// With three rows and the middle one unchecked the total is 4; after slot 4, k is 5, three
// commands are done and the text reads 75%. k == 0 sets the range for a new run.
void DlgSignalTest::UpdateProgress(int k) {
    if (!view_) return;
    const auto& list = run_.commands;
    const auto total = static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const auto& c) { return c != nullptr; }));
    const std::size_t upTo = std::min(list.size(), static_cast<std::size_t>(std::max(k, 0)));
    const auto done = static_cast<int>(
        std::count_if(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(upTo),
                      [](const auto& c) { return c != nullptr; }));
    int percent = 0;
    if (k == 0)
        view_->SetProgressRange(total);
    else
        percent = total == 0 ? 0 : done * 100 / total;
    view_->SetProgress(done, FormatWString(L"%d%%", percent));
}

void DlgSignalTest::OnItemChanged() {
    if (!view_ || running_) return;
    bool any = false;
    for (int r = 0; r < view_->RowCount(); ++r) any = any || view_->IsRowChecked(r);
    view_->EnableControl(kSignalTestStart, any);
}

// Fills the run's list from the checked rows; false stops the start. A missing group ends it
// silently, while a failed route, band or relay check shows its step code.
bool DlgSignalTest::BuildCommands() {
    const std::wstring caption = view_->WindowText();
    const PrmGroup* group = nullptr;
    if (!prmBase_ || !std::as_const(*prmBase_).FindGroup(group_, &group)) return false;
    const auto [rb, re] = std::as_const(*prmBase_).RepeatersOfGroup(group_);
    const auto [ub, ue] = prmBase_->RemoteUnitsOfGroupConst(group_);
    run_.commands.clear();
    ewlru_.clear();
    ewlex_.clear();
    const std::uint32_t baseSerial = BaseSerial();
    const auto id = GroupIdBytes(group->groupId);
    for (int r = 0; r < view_->RowCount(); ++r) {
        std::shared_ptr<CmdEWLRU> lru;
        std::shared_ptr<CmdEWLEX> lex;
        if (view_->IsRowChecked(r)) {
            const std::uint32_t serial = rowSerials_[static_cast<std::size_t>(r)];
            // Stays empty for the base unit's own row, which is polled directly; a repeater's row
            // needs the relay route to that repeater.
            TFrameBytes route;
            if (serial != baseSerial) {
                auto rep =
                    std::find_if(rb, re, [&](const PrmRepeater& x) { return x.serial == serial; });
                if (rep == re || prmBase_->GetRelayRoute(rep->number, route, group_) != 0) {
                    ShowErrorCode(caption, kStepRoute);
                    return false;
                }
            }
            // Sets what both commands have in common: group ID, channel, band, highest number to
            // poll and relay route. The band is checked before it is copied, so a value above 7
            // never reaches the command.
            auto address = [&](CmdWireless& cmd, int bandStep, int max, int relayStep) {
                cmd.id.assign(id.begin(), id.end());
                cmd.ch = group->channel;
                if (group->band > kMaxBand) {
                    ShowErrorCode(caption, bandStep);
                    return false;
                }
                cmd.band = group->band;
                cmd.max = max;
                if (cmd.SetRelay(route) != 0) {
                    ShowErrorCode(caption, relayStep);
                    return false;
                }
                return true;
            };
            // Without repeaters in the group there is nothing for EWLRU to poll. The last record's
            // number serves as the highest, which relies on the range being ordered by number.
            if (rb != re) {
                lru = MakeCmdEWLRU(connection_);
                if (lru &&
                    !address(*lru, kStepRepeaterBand, std::prev(re)->number, kStepRepeaterRelay))
                    return false;
            }
            if (ub != ue) {
                lex = MakeCmdEWLEX(connection_);
                if (lex && !address(*lex, kStepUnitBand, prmBase_->LastRemoteUnitNumber(group_),
                                    kStepUnitRelay))
                    return false;
            }
        }
        // Added even when null: slots 2r and 2r + 1 must belong to row r, or OnCmdDone would
        // credit results to the wrong station.
        run_.AddCommand(lru);
        run_.AddCommand(lex);
        ewlru_.push_back(lru);
        ewlex_.push_back(lex);
    }
    return true;
}

// The order matters: the base unit is checked before anything is built, and the progress range is
// taken from the finished list. The notifier must be set before the worker starts.
void DlgSignalTest::OnStart() {
    if (!view_ || running_ || run_.busy) return;
    if (EnsureBaseUnit() == 0) return;
    if (!BuildCommands()) return;
    for (int r = 0; r < view_->RowCount(); ++r) view_->SetRowResult(r, L"");
    if (!StartHook()) return;
    UpdateProgress(0);
    run_.notifyWindow = view_->Notifier();
    if (!run_.Start()) return;
    // Setting this after Start is early enough, because the window queues the notices for this
    // same thread and cannot handle one before this handler returns.
    running_ = true;
    view_->EnableControl(kSignalTestStart, false);
    view_->EnableControl(kSignalTestAbort, true);
    view_->EnableControl(kSignalTestOk, false);
}

// Only requests the stop; the other buttons come back in OnRunEnd, once the runner has reported
// its end.
void DlgSignalTest::OnAbort() {
    run_.cancelRequested = true;
    if (view_) view_->EnableControl(kSignalTestAbort, false);
}

// Station 0 has the group's own table; a repeater's is found by number, then serial, then
// nodeSerial. Null when a link of that chain is missing, and callers must allow for it.
SignalTable* DlgSignalTest::StationTable(unsigned s) {
    if (!prmBase_) return nullptr;
    if (s == 0) return prmBase_->FindSignalTable(group_);
    const auto [b, e] = prmBase_->RepeatersOfGroup(group_);
    auto rep = std::find_if(b, e, [&](const PrmRepeater& r) { return r.number == s; });
    if (rep == e) return nullptr;
    auto t = std::find_if(prmBase_->signalTables.begin(), prmBase_->signalTables.end(),
                          [&](const SignalTable& x) { return x.nodeSerial == rep->serial; });
    return t == prmBase_->signalTables.end() ? nullptr : &*t;
}

// Notices still queued when the user aborts are dropped here, so nothing more is stored after an
// abort. Slot 5, for example, is odd and completes row 2.
void DlgSignalTest::OnCmdDone(std::intptr_t index) {
    if (run_.cancelRequested || index < 0 ||
        static_cast<std::size_t>(index) >= run_.commands.size())
        return;
    UpdateProgress(static_cast<int>(index) + 1);
    // A row runs two commands; the second's notice brings the row's results.
    if (index % 2 == 1 && prmBase_ && view_) {
        const auto r = static_cast<std::size_t>(index / 2);
        const std::shared_ptr<CmdEWLRU> lru = r < ewlru_.size() ? ewlru_[r] : nullptr;
        const std::shared_ptr<CmdEWLEX> lex = r < ewlex_.size() ? ewlex_[r] : nullptr;
        if (!lru && !lex) return;
        ShowRowResult(r, lru, lex);
        SignalTable* table = StationTable(RowStation(r));
        if (lru) StoreRepeaterLevels(*lru, table);
        if (lex) StoreRemoteUnitLevels(*lex, table);
    }
    // Forwarded after storing, so the opener finds the row's new levels already in the tables.
    if (forward_) forward_->PostSignalProgress(index);
}

void DlgSignalTest::ShowRowResult(std::size_t r, const std::shared_ptr<CmdEWLRU>& lru,
                                  const std::shared_ptr<CmdEWLEX>& lex) {
    const int lruCode = CodeOf(lru), lexCode = CodeOf(lex);
    std::wstring result = LoadText(kTextSuccess);
    if (lruCode != kCmdWirelessDone || lexCode != kCmdWirelessDone) {
        // The first failed command names the failure. CodeOf reports a null command as done, so
        // the pointer used for the name is never null.
        const bool lruFailed = lruCode != kCmdWirelessDone;
        const std::wstring name = nq::codepage::ansiToWide(lruFailed ? lru->name : lex->name);
        result =
            LoadText(kTextFailed) + L" " +
            nq::text::format(LoadText(kTextFailureCode), {name, lruFailed ? lruCode : lexCode});
    }
    view_->SetRowResult(static_cast<int>(r), result);
}

unsigned DlgSignalTest::RowStation(std::size_t r) const {
    if (r == 0) return 0;
    const auto [rb, re] = prmBase_->RepeatersOfGroup(group_);
    const std::uint32_t serial = rowSerials_[r];
    auto rep = std::find_if(rb, re, [&](const PrmRepeater& x) { return x.serial == serial; });
    return rep != re ? rep->number : 0;
}

// Goes through the group's repeaters, not the answer's entries, so a repeater that was not heard
// gets 0 in place of an older level. Its battery value is kept in that case. A first level of 0x20
// and a second of 0x05 are stored as 0x0520.
void DlgSignalTest::StoreRepeaterLevels(const CmdEWLRU& lru, SignalTable* table) {
    const auto [rb, re] = prmBase_->RepeatersOfGroup(group_);
    const auto entries = ReadLevelEntries(lru);
    const unsigned highest = rb == re ? 0 : std::prev(re)->number;
    for (unsigned i = 1; i <= highest; ++i) {
        auto rep = std::find_if(rb, re, [&](const PrmRepeater& x) { return x.number == i; });
        if (rep == re) continue;
        const SignalLevelEntry* e = FindEntry(entries, i);
        const std::uint16_t pair = e ? SignalEntry(e->first, e->second) : 0;
        if (table && i < table->byRepeater.size()) table->byRepeater[i] = pair;
        // The second level byte doubles as the battery level.
        if (e) rep->battery = static_cast<int>(e->second);
        // Tested from the base unit: the level also stands for the repeater's own link
        // towards the base unit.
        if (lru.relay.size() == 1)
            if (SignalTable* own = StationTable(i); own && !own->byRepeater.empty())
                own->byRepeater[0] = pair;
    }
}

void DlgSignalTest::StoreRemoteUnitLevels(const CmdEWLEX& lex, SignalTable* table) {
    const auto entries = ReadLevelEntries(lex);
    const auto [ub, ue] = prmBase_->RemoteUnitsOfGroup(group_);
    const int highest = prmBase_->LastRemoteUnitNumber(group_);
    for (int i = 1; i <= highest; ++i) {
        // Only the low byte of the unit number is compared, as the answer carries one byte per
        // station: 0x0103 matches entry 3.
        auto unit =
            std::find_if(ub, ue, [&](const PrmRemote& u) { return (u.unitNumber & 0xFF) == i; });
        if (unit == ue) continue;
        const SignalLevelEntry* e = FindEntry(entries, static_cast<unsigned>(i));
        // As with repeaters, a unit not heard has its level reset to 0 and keeps its battery
        // value.
        const std::uint16_t pair = e ? SignalEntry(e->first, e->second) : 0;
        if (table && static_cast<std::size_t>(i) < table->byRemoteUnit.size())
            table->byRemoteUnit[static_cast<std::size_t>(i)] = pair;
        if (e) SetRemoteUnitBattery(*unit, static_cast<int>(e->second));
    }
}

void DlgSignalTest::OnRunEnd() {
    UpdateProgress(static_cast<int>(run_.commands.size()));
    // Must be cleared before UpdateButtons, which derives the button states from it.
    running_ = false;
    const std::wstring caption = view_ ? view_->WindowText() : std::wstring();
    ShowMessage(caption, LoadText(run_.cancelRequested ? kTextAborted : kTextFinished));
    UpdateButtons();
}

// Waits for the unit whose serial the connection names; every kind other than USB takes the LAN
// serial. A result of 0 makes OnStart give up.
unsigned DlgSignalTest844DC::EnsureBaseUnit() {
    const auto& ci = Connection();
    const int serial = ci.kind == norvaq::com::ConnectionInfo::Usb ? ci.usb.serial : ci.lan.serial;
    const std::wstring caption = View() ? View()->WindowText() : std::wstring();
    return WaitForDataCollector(caption.c_str(), static_cast<unsigned>(serial), nullptr);
}

void DlgSignalTest844DC::Help() {
    if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowSignalTestHelp();
}
