/*
 * Starts recording on the units checked in a list, working through a view interface instead of
 * real controls. Changes of mode, interval or start rebuild the rows from the registration.
 * OnStart then takes the checked rows in order, applies the settings to a copy of each unit,
 * builds and sends its command, and keeps accepted settings in a working copy of the registration.
 * If at least one unit accepted, WriteRegistration sends that copy on. OnInitDialog has to come
 * first, since it stores the view the other handlers need.
 */
#include "pages/DlgRecStart844DC.h"

#include <ctime>
#include <limits>
#include <mutex>

#include "CmdRunner.h"
#include "CmdSETF.h"
#include "CmdUnitInfo.h"
#include "DateTimeFormat.h"
#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "app/SettingsBackup.h"
#include "app/UiHelpers.h"
#include "dialogs/WaitForDataCollector.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "nq/textformat.h"
#include "pages/PageRemoteUnit844DC.h"
#include "params/PrmBaseRegInfo.h"
#include "params/PrmRemoteBlock.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::BlockLayout;

enum : unsigned {
    kTextEndless = 2270,
    kTextSuccess = 2365,
    kTextFailure = 2109,
    kTextResultCode = 2108,  // "( %s = %d )"
    kTextCancelled = 2481,
};

constexpr int kNotBuilt = 310;

// The CmdJudgement code that counts as success for a unit's EWSTW; the status command in
// WriteRegistration is held against kJudgementDone instead.
constexpr int kRadioDone = 40000;
constexpr int kJudgementDone = 20000;
constexpr std::int64_t kStartStep = 600;

// The sample setting of an input module that records every `interval` seconds.
std::uint8_t SampleSetting(const PrmRemote& r, int interval) {
    // Capped before the narrowing to a byte: 3600 gives 10, where a bare cast would leave 16.
    const auto capped = static_cast<std::uint8_t>(interval <= 10 ? interval : 10);
    switch (r.inputType) {
        case norvaq::serial::kInputTC:
        case norvaq::serial::kInputPt:
            return capped;
        case norvaq::serial::kInputMilliAmpere:
            return r.measurementMode != 0 ? 1 : capped;
        case norvaq::serial::kInputVolt:
            // Tested ahead of measurementMode, so a non-zero lx keeps the present measurementCount
            // whatever the mode.
            if (r.lx != 0) return r.measurementCount;
            return r.measurementMode != 0 ? 1 : capped;
        case norvaq::serial::kInputPulse:
            return 1;
        default:
            return r.measurementCount;
    }
}

}  // namespace

namespace {

// Function-local statics are created on first use, so a host can be installed without regard to
// the order in which globals are initialised.
std::mutex& HostMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<RecStartHost>& Host() {
    static std::shared_ptr<RecStartHost> host;
    return host;
}

}  // namespace

std::shared_ptr<RecStartHost> SetRecStartHost(std::shared_ptr<RecStartHost> host) {
    std::lock_guard lock(HostMutex());
    // After the swap the parameter holds the previous host, which is what the caller gets back.
    std::swap(Host(), host);
    return host;
}

void DlgRecStart844DC::DoModal() {
    // The pointer is copied under the lock and the lock released before RunModal. The host thus
    // stays alive for the whole modal run, and SetRecStartHost is not blocked meanwhile.
    std::shared_ptr<RecStartHost> host;
    {
        std::lock_guard lock(HostMutex());
        host = Host();
    }
    if (host) host->RunModal(*this);
}

int RecordingCapacity(std::uint32_t serial) {
    switch (norvaq::serial::SettingsBlockLayout(serial)) {
        case BlockLayout::A:
        case BlockLayout::KVX848:
            return 16000;
        case BlockLayout::B:
        case BlockLayout::KVX832:
        case BlockLayout::KVX835:
            return 8000;
        case BlockLayout::Refused:
            break;
    }
    return 0;
}

std::int64_t NextRecordingStart(std::int64_t now) {
    // Adding a full step before the truncating division puts the result after now: 1199 gives
    // 1200, and 1200 gives 1800.
    return (now + kStartStep) / kStartStep * kStartStep;
}

DlgRecStart844DC::DlgRecStart844DC(std::shared_ptr<PrmBase> prmBase)
    : now([] { return static_cast<std::int64_t>(std::time(nullptr)); }),
      prmBase_(std::move(prmBase)) {}

const std::vector<int>& DlgRecStart844DC::IntervalSeconds() {
    static const std::vector<int> seconds = {1,   2,   5,   10,  15,   20,   30,  60,
                                             120, 300, 600, 900, 1200, 1800, 3600};
    return seconds;
}

std::vector<std::wstring> DlgRecStart844DC::IntervalTexts() const {
    std::vector<std::wstring> texts;
    for (int s : IntervalSeconds()) texts.push_back(FormatInterval(s));
    return texts;
}

int DlgRecStart844DC::Interval() const {
    const auto& seconds = IntervalSeconds();
    // A selection outside the list, such as -1 for none, counts as 600 seconds, not as the minute
    // first offered.
    return intervalSelection >= 0 && intervalSelection < static_cast<int>(seconds.size())
               ? seconds[static_cast<std::size_t>(intervalSelection)]
               : 600;
}

std::wstring DlgRecStart844DC::Caption() const {
    return view_ ? view_->CaptionText() : std::wstring();
}

void DlgRecStart844DC::OnInitDialog(RecStartView& view) {
    view_ = &view;
    modeSelection = 1;
    const auto texts = IntervalTexts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == FormatInterval(60)) intervalSelection = static_cast<int>(i);
    start = NextRecordingStart(now());
    FillList();
    // Run stays disabled until OnListChanged finds a checked row; abort is enabled by OnStart for
    // the length of a run.
    view_->EnableControl(kRecStartRun, false);
    view_->EnableControl(kRecStartAbort, false);
}

void DlgRecStart844DC::OnModeChanged(int selection) {
    modeSelection = selection;
    FillList();
}

void DlgRecStart844DC::OnIntervalChanged(int selection) {
    intervalSelection = selection;
    FillList();
}

void DlgRecStart844DC::OnStartChanged(std::int64_t t) {
    start = t;
    FillList();
}

void DlgRecStart844DC::OnListChanged() {
    if (view_) view_->EnableControl(kRecStartRun, !view_->CheckedRows().empty());
}

// Sets a flag that OnStart reads before each unit, so the command already under way is not broken
// off here.
void DlgRecStart844DC::OnAbort() {
    if (view_) view_->EnableControl(kRecStartAbort, false);
    abort_ = true;
}

void DlgRecStart844DC::FillList() {
    if (!view_) return;
    // The order must match the view's rows, because OnStart uses a checked row's number as an
    // index into this vector.
    rows = prmBase_ ? prmBase_->remoteUnits : std::vector<PrmRemote>{};
    std::wstring form;
    if (prmBase_ && prmBase_->dtim) GetParamCString(*prmBase_->dtim, "FORM", form);
    const DateTimeFormat format = MakeDateTimeFormat(form);
    std::vector<RecStartRow> shown;
    for (const PrmRemote& r : rows) {
        // The result is left empty, so a refill also clears the outcomes shown by an earlier run.
        RecStartRow row{GetRemoteUnitModelName(r), r.groupName, r.name, {}, {}};
        if (!OneTime()) {
            row.end = LoadText(kTextEndless);
        } else if (const int capacity = RecordingCapacity(r.serial); capacity > 0) {
            // When the unit's memory is full, in the PC's local time.
            const std::int64_t t =
                start + static_cast<std::int64_t>(Interval()) * (capacity - 1) - GetLocalTimeBias();
            // The first reading falls on the start itself, hence capacity - 1 intervals: 16000
            // readings a minute apart end 959940 seconds after it. A model without a capacity
            // keeps an empty end in one-time mode.
            row.end = format.Format(t).text;
        }
        shown.push_back(std::move(row));
    }
    view_->SetRows(shown);
}

void DlgRecStart844DC::ApplyRecSettings(PrmRemote& r) const {
    const int interval = Interval();
    r.recordingMode = OneTime() ? 0x80 : 0;
    // The longest choice, 3600, fits the 16 bits of this field.
    r.recordingInterval = static_cast<std::uint16_t>(interval);
    r.minuteInterval = interval;
    if (norvaq::serial::IsKVX848(r.serial) && r.inputType >= norvaq::serial::kInputTC &&
        r.inputType <= norvaq::serial::kInputPulse)
        r.measurementCount = SampleSetting(r, interval);
}

// The checks run in the order group, route, settings block, start time, and the first to fail
// gives the reason. By then cmd may be partly filled, so it must be sent only after kBuilt.
DlgRecStart844DC::BuildFailure DlgRecStart844DC::BuildEwstw(const PrmRemote& r,
                                                            CmdEWSTW& cmd) const {
    const PrmGroup* group = nullptr;
    if (!prmBase_ || !prmBase_->FindGroup(r.groupName, &group)) return kNoGroup;
    // The low 32 bits of each of the two id words are laid out lowest byte first: 0x11223344 in
    // the first word fills id[0] to id[3] with 44 33 22 11.
    for (std::size_t w = 0; w < 2; ++w)
        for (std::size_t i = 0; i < 4; ++i)
            cmd.id[w * 4 + i] = static_cast<std::uint8_t>(group->groupId[w] >> (8 * i));
    cmd.num = r.unitNumber & 0xFF;
    cmd.ch = r.channel;
    cmd.format = 0;
    std::vector<std::uint8_t> route;
    if (prmBase_->GetRelayRoute(r.repeaterNumber & 0xFF, route, r.groupName) != 0) return kNoRoute;
    if (cmd.SetRelay(route) != 0) return kNoRoute;
    // The block builder wants an old state beside the new one. Both intervals are made to differ
    // from r's (1 becomes 2, anything else 1), so old and new never agree on them.
    PrmRemote old = r;
    old.recordingInterval = r.recordingInterval == 1 ? 2 : 1;
    old.minuteInterval = r.minuteInterval == 1 ? 2 : 1;
    SettingsBlock block;
    if (BuildRemoteSettingsBlock(*prmBase_, r, &old, block) != 0 || block.size() < 16)
        return kNoSettingsBlock;
    // Taken anew for each unit, so a unit sent later in the run gets a shorter delay to the same
    // start: with 300 seconds left for the first, one sent 20 seconds later gets 280. A delay of 0
    // is still accepted.
    const std::int64_t delay = start - now();
    // The unit counts the delay in 32 bits: a start it cannot hold is refused, never wrapped.
    if (delay < 0) return kStartInThePast;
    if (delay > std::numeric_limits<std::int32_t>::max()) return kStartTooFar;
    // The start takes bytes 2 to 9 and the delay bytes 12 to 15, which is why a block under 16
    // bytes was refused above.
    nq::le::put64(block, 2, static_cast<std::uint64_t>(start));
    block[10] = 1;
    nq::le::put32(block, 12, static_cast<std::uint32_t>(delay));
    cmd.block = block;
    return kBuilt;
}

void DlgRecStart844DC::OnStart() {
    if (!view_ || !prmBase_) return;
    const std::vector<int> checked = view_->CheckedRows();
    if (checked.empty()) return;
    const std::wstring caption = Caption();
    unsigned serial = 0;
    if (prmBase_->uinf) GetParamSerial(*prmBase_->uinf, serial);
    // A result of 0 leaves before any control has been touched; otherwise the value goes into each
    // unit's command.
    const unsigned found = WaitForDataCollector(caption.c_str(), serial, nullptr);
    if (found == 0) return;

    view_->SetWaitCursor(true);
    for (int row : checked) view_->SetResult(row, L"");
    // Each control's state is noted before it is disabled, so that the end of the run restores
    // what was there instead of enabling everything. An early return added between here and that
    // restore would leave the window locked under a wait cursor.
    const int others[] = {kRecStartMode, kRecStartInterval, kRecStartDate, kRecStartTime,
                          kRecStartRun,  kRecStartClose,    kRecStartList};
    bool enabled[std::size(others)] = {};
    for (std::size_t i = 0; i < std::size(others); ++i) {
        enabled[i] = view_->IsControlEnabled(others[i]);
        view_->EnableControl(others[i], false);
    }
    const bool abortEnabled = view_->IsControlEnabled(kRecStartAbort);
    view_->EnableControl(kRecStartAbort, true);

    // Accepted settings gather in this copy, while BuildEwstw goes on reading the unchanged
    // prmBase_.
    working_ = *prmBase_;
    // Cleared so that an abort from an earlier run does not stop this one.
    abort_ = false;
    bool changed = false;
    bool anyFailed = false;
    Outcome outcome = kFailure;
    // Why the run stopped before sending, for the closing message.
    std::wstring reason;
    for (int i : checked) {
        if (abort_) {
            outcome = kCancelled;
            break;
        }
        if (i < 0 || i >= static_cast<int>(rows.size())) {
            outcome = kFailure;
            anyFailed = true;
            break;
        }
        auto cmd = std::make_shared<CmdEWSTW>(static_cast<int>(found));
        PrmRemote r = rows[static_cast<std::size_t>(i)];
        ApplyRecSettings(r);
        // A unit whose command cannot be built ends the run and gives the closing message its
        // reason. One that fails when sent only gets its row marked, and the loop goes on.
        if (const BuildFailure failure = BuildEwstw(r, *cmd); failure != kBuilt) {
            reason = LoadText(failure);
            outcome = kFailure;
            anyFailed = true;
            break;
        }
        RunCmds1(cmd);
        const int code = CmdJudgement(*cmd);
        std::wstring result;
        if (code == kRadioDone) {
            result = LoadText(kTextSuccess);
            for (PrmRemote& u : working_.remoteUnits)
                if (u.serial == r.serial) u = r;
            changed = true;
            outcome = kSuccess;
        } else {
            result = LoadText(kTextFailure) +
                     nq::text::format(LoadText(kTextResultCode),
                                      {nq::codepage::utf8ToWide(cmd->GetName()), code});
            outcome = kFailure;
            anyFailed = true;
        }
        view_->SetResult(i, result);
    }
    // Every unit's outcome stands in its row; the closing word does not hide an earlier failure.
    if (outcome == kSuccess && anyFailed) outcome = kFailure;
    lastOutcome = outcome;
    // A run that was cancelled or failed part way still writes what earlier units accepted. With
    // nothing accepted the write is skipped, and after a failed write the closing message is left
    // out.
    const bool written = !changed || WriteRegistration();
    if (written) {
        if (outcome == kSuccess)
            ShowSuccessMessage(caption);
        else if (outcome == kCancelled)
            ShowMessage(caption, LoadText(kTextCancelled));
        else
            ShowInfoMessage(caption, reason.empty() ? LoadText(kTextFailure)
                                                    : LoadText(kTextFailure) + L"\n" + reason);
    }
    for (std::size_t i = 0; i < std::size(others); ++i) view_->EnableControl(others[i], enabled[i]);
    view_->EnableControl(kRecStartAbort, abortEnabled);
    // Run now follows the rows checked at this point, overriding the state just restored.
    OnListChanged();
    view_->SetWaitCursor(false);
}

// Sends working_ and returns true once both the read-back check and the status command have
// succeeded; a failed backup does not change that.
bool DlgRecStart844DC::WriteRegistration() {
    const std::wstring caption = Caption();
    unsigned serial = 0;
    if (working_.uinf) GetParamSerial(*working_.uinf, serial);
    const int handle = static_cast<int>(serial);
    auto write = std::make_shared<CmdWSETF>(handle);
    write->chunkSize = 512;
    write->stopOnFailure = true;
    PrmBaseRegInfo codec;
    // Encodes straight into the write command's block, so a failure here returns before anything
    // is sent.
    if (codec.Build(working_, &write->block) != 0) {
        ShowErrorCode(caption, kNotBuilt);
        return false;
    }
    auto read = std::make_shared<CmdRSETF>(handle, 0);
    read->chunkSize = 2048;
    read->useStreamCheck = true;
    auto status = std::make_shared<CmdEBSTS>(static_cast<int>(prmBase_->GetSerial()), 0);
    RunCmds3(write, read, status);
    const bool ok1 = CheckWriteAndReadBack(prmBase_, caption, write, read);
    bool ok2 = false;
    if (const int code = CmdJudgement(*status); code == kJudgementDone) {
        prmBase_->SetCommand(status);
        ok2 = true;
    } else if (code != 0) {
        ShowCommError(caption, status);
    }
    // Judged only now, so that the status is stored or its error reported even when the read-back
    // check failed.
    if (!ok1 || !ok2) return false;
    // A failed backup is reported; the units record all the same.
    SaveSettingsFile(*prmBase_, caption);
    return true;
}
